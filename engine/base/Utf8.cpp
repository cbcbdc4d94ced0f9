/*
 * Decodes, encodes and shortens UTF-8 held in byte strings. Decoding takes one sequence per call
 * and reports how many bytes it used, so a caller advances by that length even over malformed
 * input. Encoding picks the byte count from the size of the code point, and shortening needs no
 * decoding because continuation bytes can be recognised on their own.
 */
#include "engine/base/Utf8.h"

namespace eng {

Utf8Sequence decodeUtf8At(const std::string& text, size_t at) {
    const auto byte = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
    Utf8Sequence result;
    const unsigned char lead = byte(at);
    if (lead < 0x80) {
        result.codePoint = lead;
        result.valid = true;
        return result;
    }
    size_t length = 0;
    char32_t value = 0;
    // The second byte's range narrows for overlongs, surrogates and values above U+10FFFF.
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    // C0 and C1 are left out because they could only begin overlong forms of ASCII.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        value = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        value = lead & 0x0F;
        if (lead == 0xE0)
            low = 0xA0;
        if (lead == 0xED)
            high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        value = lead & 0x07;
        if (lead == 0xF0)
            low = 0x90;
        if (lead == 0xF4)
            high = 0x8F;
    } else {
        return result;  // not a lead byte
    }
    size_t k = 1;
    // Stops at the first unfit byte or at the end of the text. E2 82 AC builds 0x2, 0x82, then
    // 0x20AC.
    for (; k < length && at + k < text.size(); ++k) {
        const unsigned char next = byte(at + k);
        const bool fits = k == 1 ? (next >= low && next <= high) : (next & 0xC0) == 0x80;
        if (!fits)
            break;
        value = (value << 6) | (next & 0x3F);
    }
    // For E2 82 41 this is 2 with valid still false, so the next call starts at 41 and no good
    // character is swallowed.
    result.length = k;
    if (k == length) {
        result.codePoint = value;
        result.valid = true;
    }
    return result;
}

void appendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

std::string utf8Prefix(const std::string& text, size_t maxBytes) {
    if (text.size() <= maxBytes)
        return text;
    // text[end] is the first byte left out, and it exists because the text is longer than
    // maxBytes. With 61 E2 82 AC and a limit of 3, end steps back from 3 to 1, leaving just 61.
    size_t end = maxBytes;
    // A continuation byte at the cut means the cut falls inside a sequence: drop its start too.
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
        --end;
    return text.substr(0, end);
}

}  // namespace eng
