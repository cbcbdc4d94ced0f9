#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/ui/TextMetrics.h"
#include "engine/ui/TextShaper.h"

namespace eng {

// Text measured, broken and drawn from real fonts: HarfBuzz shapes each paragraph through the
// shaper's chain of fonts and FreeType rasterises the glyphs. Lines are the primary font's
// ascender, descender and gap apart.
class ShapedTextMetrics : public TextMetrics {
  public:
    // The fonts Debian installs for the game's languages.
    ShapedTextMetrics();
    explicit ShapedTextMetrics(std::vector<std::string> fontFiles);

    // False when no font of the chain opened (the metrics then measure nothing).
    bool isUsable() const;
    TextShaper& getShaper() const { return *shaper_; }
    // Shapes a UTF-8 string (invalid bytes as U+FFFD) at `fontSize`.
    ShapedText shape(const std::string& text, float fontSize) const;

    float advance(char32_t codePoint, float fontSize) const override;
    float lineHeight(float fontSize) const override;
    void drawLine(const TextLine& line, float fontSize, float lineHeight, float x, float y,
                  TextMask& mask) const override;

  protected:
    void measure(const std::vector<Glyph>& glyphs, size_t begin, size_t end, float fontSize,
                 std::vector<float>& advances, std::vector<bool>& continues) const override;

  private:
    // Shaping keeps a buffer and opens fonts lazily; neither changes what is measured.
    std::unique_ptr<TextShaper> shaper_;
};

}  // namespace eng
