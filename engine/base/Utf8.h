#pragma once

#include <cstddef>
#include <string>

namespace eng {

// U+FFFD, shown for bytes that are not UTF-8 and for lone surrogates.
inline constexpr char32_t kReplacementCharacter = 0xFFFD;

// One step of UTF-8 decoding.
struct Utf8Sequence {
    char32_t codePoint = kReplacementCharacter;
    // Bytes taken: the whole sequence when valid; otherwise the maximal invalid subpart, the lead
    // byte and those continuation bytes that could still have begun a valid sequence (at least 1).
    size_t length = 1;
    // A complete, shortest-form sequence of a scalar value (no surrogate, at most U+10FFFF).
    bool valid = false;
};

// Decodes the sequence starting at byte `at` of `text` (at < text.size()).
Utf8Sequence decodeUtf8At(const std::string& text, size_t at);

// Appends the UTF-8 form of a scalar value.
void appendUtf8(std::string& out, char32_t codePoint);

// The first `maxBytes` bytes of `text`, cut back so the prefix never ends inside a multi-byte
// sequence; the text itself when it is not longer.
std::string utf8Prefix(const std::string& text, size_t maxBytes);

}  // namespace eng
