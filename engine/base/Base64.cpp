/*
 * Decodes base64 text by shifting six bits per character into an accumulator and taking out a byte
 * whenever eight are ready.
 */
#include "engine/base/Base64.h"

namespace eng {

namespace {

int value(char c) {
    if (c >= 'A' && c <= 'Z')
        return c - 'A';
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 26;
    if (c >= '0' && c <= '9')
        return c - '0' + 52;
    if (c == '+')
        return 62;
    if (c == '/')
        return 63;
    return -1;
}

}  // namespace

// On failure, `out` keeps the bytes decoded before the bad character.
bool Base64::decode(const std::string& text, std::vector<uint8_t>& out) {
    out.clear();
    out.reserve(text.size() / 4 * 3);
    uint32_t acc = 0;
    int bits = 0;
    int chars = 0;
    bool padded = false;
    for (char c : text) {
        if (c == ' ' || c == '\n' || c == '\r' || c == '\t')
            continue;
        if (c == '=') {
            padded = true;
            continue;
        }
        int v = value(c);
        // Once padding has been seen, only whitespace or more padding may follow.
        if (v < 0 || padded)
            return false;
        acc = (acc << 6) | static_cast<uint32_t>(v);
        bits += 6;
        ++chars;
        // Two characters hold 12 bits: one byte goes out and 4 bits wait for the next character.
        if (bits >= 8) {
            bits -= 8;
            out.push_back(static_cast<uint8_t>(acc >> bits));
            acc &= (1u << bits) - 1;
        }
    }
    // A last group of one character carries 6 bits, too few for a byte; two or three give one or
    // two bytes.
    return chars % 4 != 1;
}

}  // namespace eng
