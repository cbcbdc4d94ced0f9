#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "engine/base/WeakPtr.h"
#include "engine/scene/Texture.h"

namespace eng {

// One glyph of a bitmap font: its place on a page picture and how it sits on the line.
struct BitmapGlyph {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    int xOffset = 0;
    int yOffset = 0;  // from the line's top down to the glyph's top
    int xAdvance = 0;
    int page = 0;

    bool operator==(const BitmapGlyph& o) const {
        return x == o.x && y == o.y && width == o.width && height == o.height &&
               xOffset == o.xOffset && yOffset == o.yOffset && xAdvance == o.xAdvance &&
               page == o.page;
    }
};

// A font in the AngelCode BMFont format, text or binary (version 3): glyphs, kerning pairs and
// the page pictures they are cut from.
class BitmapFont {
  public:
    // The font file (found through the file locator) with its pages, read once per process;
    // null, with one log line the first time, when it is missing, broken or a page picture does
    // not read.
    static const BitmapFont* get(const std::string& file);

    // Reads either form; false with the reason on a malformed file.
    bool parse(const std::string& data, std::string* why);

    int getLineHeight() const { return lineHeight_; }
    int getBase() const { return base_; }
    const std::vector<std::string>& getPageFiles() const { return pageFiles_; }
    const std::map<char32_t, BitmapGlyph>& getGlyphs() const { return glyphs_; }
    const BitmapGlyph* glyph(char32_t codePoint) const;
    // The advance adjustment between two neighbours (0 without a pair).
    int kerning(char32_t first, char32_t second) const;
    size_t kerningCount() const { return kerning_.size(); }
    Texture* page(int index) const;

  private:
    bool parseText(const std::string& data, std::string* why);
    bool parseBinary(const std::string& data, std::string* why);
    bool check(std::string* why) const;
    bool loadPages(const std::string& folder, std::string* why);

    int lineHeight_ = 0;
    int base_ = 0;
    int pageCount_ = 0;
    std::vector<std::string> pageFiles_;
    std::map<char32_t, BitmapGlyph> glyphs_;
    std::map<uint64_t, int> kerning_;
    std::vector<RefPtr<Texture>> pages_;
};

}  // namespace eng
