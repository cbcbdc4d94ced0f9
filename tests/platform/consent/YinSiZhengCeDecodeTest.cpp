// The policy text decoding: paragraphs and line breaks to lines, tags dropped, entities spaced.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/consent/YinSiZhengCeManager.h"

namespace {

std::string decode(const std::string& content) {
    YinSiZhengCeManager* service = YinSiZhengCeManager::getInstance();
    service->decodeNeiRong(content);
    return service->getYinSiNeiRong();
}

TEST(YinSiZhengCeDecode, ContentToLines) {
    struct Row {
        const char* content;
        const char* text;
    };
    const Row rows[] = {
        // Two paragraphs, the second with a line break; the entity between words is one space.
        {"<p>Hello&nbsp;world</p><p>first<br/>second</p>", "Hello world\nfirst\nsecond\n"},
        {"", "\n"},
        {"a</p></p>b", "a\n\nb\n"},
        {"a</p>b</p>", "a\nb\n"},
        {"<p>a</p>\n<p>b</p>", "a\n\nb\n"},
        {"plain text", "plain text\n"},
        {"1 < 2", "1 < 2\n"},
        {"x>y<b>z", "x>y\n"},
        {"ab;&cd", "ab;  \n"},
        {"ab;c&d", "ab;c \n"},
        {"<br/>", "\n"},
        {"a<br/><br/>b", "a\n\nb\n"},
        {"<p><b>bold</b> &amp; <i>it</i></p>", "bold   it\n"},
        {"&lt;b&gt;", " b \n"},
        {"a&b", "a&b\n"},
        {"a;b", "a;b\n"},
        // A ">" directly before the first "<": the broken tag takes the rest of the line.
        {"x><b>y</p>z", "x>\nz\n"},
        {"><", ">\n"},
    };
    for (const Row& row : rows)
        EXPECT_EQ(decode(row.content), row.text) << '"' << row.content << '"';
}

TEST(YinSiZhengCeDecode, SplitKeepsEmptyPiecesButNoEmptyTail) {
    struct Row {
        const char* text;
        const char* separator;
        std::vector<std::string> pieces;
    };
    const Row rows[] = {
        {"", "</p>", {""}},
        {"abc", "</p>", {"abc"}},
        {"a</p>b", "</p>", {"a", "b"}},
        {"a</p>b</p>", "</p>", {"a", "b"}},
        {"</p>a", "</p>", {"", "a"}},
        {"</p>", "</p>", {""}},
        {"</p></p>", "</p>", {"", ""}},
        {"a</p></p>b", "</p>", {"a", "", "b"}},
        {"a<br/b", "<br/>", {"a<br/b"}},
        {"x<br/>", "<br/>", {"x"}},
        {"<br/><br/>y", "<br/>", {"", "", "y"}},
    };
    for (const Row& row : rows)
        EXPECT_EQ(YinSiZhengCeManager::decodeNeiRongQie(row.text, row.separator), row.pieces)
            << '"' << row.text << "\" at \"" << row.separator << '"';
}

// A reply as large as the client takes, one line of tags and entities: the stripping is one scan,
// where erasing each tag in place took seconds on the engine's thread.
TEST(YinSiZhengCeDecode, FullSizeLineStripsInOneScan) {
    std::string line;
    std::string expected;
    while (line.size() + 8 <= (1u << 20)) {
        line += "<b>x&a;y";
        expected += "x y";
    }
    EXPECT_EQ(YinSiZhengCeManager::decodeNeiRongQu(line), expected);
    // A broken tag after the first and an entity cut by a ";" before it.
    EXPECT_EQ(YinSiZhengCeManager::decodeNeiRongQu(line + "><tail"), expected + ">");
    EXPECT_EQ(YinSiZhengCeManager::decodeNeiRongQu(line + ";&tail"), expected + ";  ");
}

// The stripping exactly as the rules read, each pass repeated until it finds nothing. The tag
// pass of a ">" directly before the first "<" would repeat without end: the guard notes it and
// applies the recorded rule (remove from that "<" to the end), the round that stalls.
struct Reference {
    std::string text;
    bool stalled = false;
};

Reference referenceStrip(const std::string& line) {
    Reference out{line, false};
    std::string& s = out.text;
    for (int guard = 0;; ++guard) {
        if (guard > 1000) {
            ADD_FAILURE() << "tag pass did not end for \"" << line << '"';
            return out;
        }
        const size_t a = s.find('<');
        const size_t b = s.find('>');
        if (a == std::string::npos || b == std::string::npos)
            break;
        const std::string before = s;
        if (b > a)
            s.erase(a, b - a + 1);
        else if (b + 2 <= a)
            s.erase(a);
        if (s == before) {  // b == a - 1: the text as read removes nothing
            out.stalled = true;
            s.erase(a);
        }
    }
    for (int guard = 0;; ++guard) {
        if (guard > 1000) {
            ADD_FAILURE() << "entity pass did not end for \"" << line << '"';
            return out;
        }
        const size_t a = s.find('&');
        const size_t b = s.find(';');
        if (a == std::string::npos || b == std::string::npos)
            break;
        if (b > a)
            s.erase(a, b - a + 1);
        else if (b + 2 <= a)
            s.erase(a);
        s.insert(a, " ");
    }
    return out;
}

// xorshift32: the same strings on every run and platform.
struct Random {
    uint32_t state;
    uint32_t next() {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return state;
    }
};

TEST(YinSiZhengCeDecode, StrippingMatchesTheRulesOnRandomLines) {
    const char alphabet[] = {'<', '>', '&', ';', 'a', ' '};
    Random random{0x9e3779b9u};
    int stalled = 0;
    int changed = 0;
    for (int i = 0; i < 20000; ++i) {
        std::string line;
        const uint32_t length = random.next() % 13;
        for (uint32_t k = 0; k < length; ++k)
            line += alphabet[random.next() % sizeof alphabet];
        const Reference expected = referenceStrip(line);
        const std::string actual = YinSiZhengCeManager::decodeNeiRongQu(line);
        ASSERT_EQ(actual, expected.text) << '"' << line << '"';
        stalled += expected.stalled ? 1 : 0;
        changed += actual != line ? 1 : 0;
    }
    // Both kinds of line were drawn often.
    EXPECT_GT(stalled, 1000);
    EXPECT_GT(changed, 10000);
}

}  // namespace
