// Text handling: UTF-8 decoding, glyph metrics, shaping and line breaking, UTF-8 <-> UTF-16.
// The first 8 bytes give the font size and wrap width.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "engine/base/Utf8.h"
#include "engine/java/JniStrings.h"
#include "engine/ui/ShapedTextMetrics.h"
#include "engine/ui/TextMetrics.h"
#include "tests/fuzz/FuzzInput.h"

namespace {

bool isValidUtf8(const std::string& s) {
    for (size_t i = 0; i < s.size();) {
        const eng::Utf8Sequence seq = eng::decodeUtf8At(s, i);
        if (!seq.valid)
            return false;
        i += seq.length;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::FuzzInput input_scope;
    if (size < 8)
        return 0;
    float fontSize, maxWidth;
    std::memcpy(&fontSize, data, 4);
    std::memcpy(&maxWidth, data + 4, 4);
    const std::string text(reinterpret_cast<const char*>(data + 8), size - 8);

    // Decoding covers every byte exactly once, in order.
    size_t next = 0;
    for (const eng::Glyph& g : eng::TextMetrics::decodeUtf8(text)) {
        if (g.offset != next || g.length == 0 || g.offset + g.length > text.size())
            __builtin_trap();
        next += g.length;
    }
    if (next != text.size())
        __builtin_trap();

    // Layout never shows more bytes than it was given, with either metrics; a shaped line draws
    // inside its mask.
    static eng::ShapedTextMetrics shaped;
    const eng::TextMetrics* both[] = {&eng::TextMetrics::current(), &shaped};
    for (const eng::TextMetrics* metrics : both) {
        const eng::TextLayout layout = metrics->layout(text, fontSize, maxWidth);
        size_t shown = 0;
        for (const eng::TextLine& line : layout.lines)
            shown += line.text.size();
        if (shown > text.size())
            __builtin_trap();
        if (metrics == &shaped && !layout.lines.empty()) {
            eng::TextMask mask(64, 32);
            metrics->drawLine(layout.lines[0], fontSize, layout.lineHeight, 0, 0, mask);
        }
    }

    // UTF-8 -> UTF-16 -> UTF-8 gives valid UTF-8 that survives another round unchanged.
    const std::string once = eng::utf16ToUtf8(eng::utf8ToUtf16(text));
    if (!isValidUtf8(once) || eng::utf16ToUtf8(eng::utf8ToUtf16(once)) != once)
        __builtin_trap();
    if (isValidUtf8(text) && once != text)
        __builtin_trap();

    // Raw UTF-16 (lone surrogates included) always gives valid UTF-8.
    std::u16string units(text.size() / 2, u'\0');
    std::memcpy(units.data(), text.data(), units.size() * 2);
    if (!isValidUtf8(eng::utf16ToUtf8(units)))
        __builtin_trap();
    return 0;
}
