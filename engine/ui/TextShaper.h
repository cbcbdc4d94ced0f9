#pragma once

#include <string>
#include <vector>

#include "engine/ui/FontFace.h"

struct hb_buffer_t;

namespace eng {

// One shaped glyph, in pixels at the size shaped for.
struct ShapedGlyph {
    FontFace* face = nullptr;
    uint32_t id = 0;
    size_t cluster = 0;  // index of the first code point it stands for
    float advance = 0;
    float offsetX = 0;
    float offsetY = 0;  // upwards
};

struct ShapedText {
    std::vector<ShapedGlyph> glyphs;  // visual order, left to right
    // Per code point, logical order: a cluster's whole advance sits on its first code point.
    std::vector<float> advances;
    // Per code point: false inside a cluster (after its first code point), where no line breaks.
    std::vector<bool> clusterStarts;
    float width = 0;
    bool rightToLeft = false;  // the paragraph's direction, from its first strong character
};

// Shapes runs of code points with HarfBuzz through a chain of fonts: each code point takes the
// first font that has it, marks and joiners stay with the character before them. Runs are split
// by font, script and direction; right-to-left runs are ordered by a reduced bidirectional
// algorithm (strong letters by script, European digits left to right, neutrals from their
// neighbours or the paragraph).
class TextShaper {
  public:
    explicit TextShaper(std::vector<std::string> fontFiles);
    ~TextShaper();
    TextShaper(const TextShaper&) = delete;
    TextShaper& operator=(const TextShaper&) = delete;

    // The fonts Debian's packages install for the game's languages: Latin, Cyrillic, Vietnamese
    // and Arabic, Thai, Chinese and Japanese, Korean.
    static std::vector<std::string> defaultFontFiles();

    // The first font of the chain that opens; null when none does.
    FontFace* primary();
    ShapedText shape(const std::u32string& text, float fontSize);

  private:
    FontFace* faceAt(size_t index);
    FontFace* faceFor(char32_t codePoint, FontFace* current);

    std::vector<std::string> files_;
    std::vector<FontFace*> faces_;
    std::vector<bool> opened_;
    hb_buffer_t* buffer_ = nullptr;
};

}  // namespace eng
