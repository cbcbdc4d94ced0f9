#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

struct FT_FaceRec_;
struct hb_font_t;

namespace eng {

// One rasterised glyph: 8-bit coverage, rows top first, placed by its offset from the pen on
// the baseline (left to the right, top upwards).
struct GlyphBitmap {
    int width = 0;
    int height = 0;
    int left = 0;
    int top = 0;
    std::vector<uint8_t> coverage;
};

// A font file opened for shaping (HarfBuzz) and rasterising (FreeType). Faces are opened once per
// process and live until it ends; rasterised glyphs are kept per size, within a bound.
class FontFace {
  public:
    // The face in `path`; null, with one log line the first time, when it does not open.
    static FontFace* get(const std::string& path);

    ~FontFace();
    FontFace(const FontFace&) = delete;
    FontFace& operator=(const FontFace&) = delete;

    const std::string& getPath() const { return path_; }
    bool hasGlyph(char32_t codePoint) const;
    // The font's glyph for a code point, 0 when it has none.
    uint32_t glyphId(char32_t codePoint) const;
    // Horizontal advance of a glyph at `size` pixels per em.
    float advance(uint32_t glyphId, float size) const;
    // Shaping font at a scale of one unit per font unit.
    hb_font_t* getShapingFont() const { return font_; }
    float getUnitsPerEm() const { return unitsPerEm_; }
    // Extents at `size` pixels per em; the descender is positive below the baseline.
    float ascender(float size) const { return ascender_ * size / unitsPerEm_; }
    float descender(float size) const { return descender_ * size / unitsPerEm_; }
    float lineGap(float size) const { return lineGap_ * size / unitsPerEm_; }

    // The glyph at `size` pixels per em; an empty bitmap for a blank or failing glyph.
    const GlyphBitmap& glyph(uint32_t glyphId, float size);

  private:
    FontFace(std::string path, FT_FaceRec_* face, hb_font_t* font);

    std::string path_;
    FT_FaceRec_* face_ = nullptr;
    hb_font_t* font_ = nullptr;
    float unitsPerEm_ = 1000;
    float ascender_ = 0;
    float descender_ = 0;
    float lineGap_ = 0;
    long currentSize_ = 0;  // 26.6 pixels the FreeType face is set to
    std::unordered_map<uint64_t, GlyphBitmap> glyphs_;
    size_t cachedBytes_ = 0;
};

}  // namespace eng
