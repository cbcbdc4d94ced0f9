/*
 * Checks that utf8Prefix cuts a string to a byte limit without splitting a character.
 */
#include "engine/base/Utf8.h"

#include <gtest/gtest.h>

namespace {

TEST(Utf8Prefix, NeverEndsInsideASequence) {
    struct Row {
        std::string text;
        size_t limit;
        std::string prefix;
    };
    const std::string seven =
        "\xE5\xA5\xBD\xE5\xA5\xBD\xE5\xA5\xBD\xE5\xA5\xBD\xE5\xA5\xBD\xE5\xA5"
        "\xBD\xE5\xA5\xBD";  // seven three-byte characters
    // With limit 17 the sixth three-byte character would end at byte 18, so the cut falls back to
    // 15. The four-byte character after "ab" would end at 6, past limit 5, so only "ab" remains.
    const Row rows[] = {
        {"eighteen bytes!!!!", 18, "eighteen bytes!!!!"},
        {"nineteen bytes!!!!!", 18, "nineteen bytes!!!!"},
        {seven, 18, seven.substr(0, 18)},
        {seven, 17, seven.substr(0, 15)},
        {"ab\xF0\x9F\x98\x80", 5, "ab"},
        {"", 3, ""},
        {"\xE5\xA5\xBD", 0, ""},
    };
    for (const Row& row : rows)
        EXPECT_EQ(eng::utf8Prefix(row.text, row.limit), row.prefix) << row.text << row.limit;
}

}  // namespace
