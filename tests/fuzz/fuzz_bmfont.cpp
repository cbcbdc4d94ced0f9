// Bitmap-font files, text or binary (BitmapFont::parse).
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/ui/BitmapFont.h"
#include "tests/fuzz/FuzzInput.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::FuzzInput input_scope;
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    eng::BitmapFont font;
    std::string why;
    if (!font.parse(bytes, &why)) {
        if (why.empty())
            __builtin_trap();
        return 0;
    }
    // A font that reads names every page its glyphs are on, and only pages beside it.
    const size_t pages = font.getPageFiles().size();
    for (const auto& [id, glyph] : font.getGlyphs()) {
        if (glyph.page < 0 || static_cast<size_t>(glyph.page) >= pages || id > 0x10FFFF)
            __builtin_trap();
    }
    for (const std::string& page : font.getPageFiles()) {
        if (page.empty() || page[0] == '/' || page.find("..") != std::string::npos)
            __builtin_trap();
    }
    return 0;
}
