/*
 * Exercises the log's formatting, its entry limit and its escaping by writing lines and reading
 * them back from getEntries, where the newest entry is last. The first test goes through the
 * engine's shared log, the other two through a Log of their own.
 */
#include "engine/base/Log.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/core/Engine.h"

namespace eng {
namespace {

TEST(LogTest, FormatsIntoTheEngineLogWithLevelAndTag) {
    Log& log = Engine::getInstance().getLog();
    // Entries are counted and indexed from 0 below, so whatever was logged earlier has to go
    // first.
    log.clear();
    std::string longWord(2000, 'w');  // beyond any fixed buffer
    ENG_LOGW("net", "http fail: %s (%d)", longWord.c_str(), 404);
    ENG_LOGI(kAssetLogTag, "%s", "plain");
    ASSERT_EQ(log.getEntries().size(), 2u);
    EXPECT_EQ(log.getEntries()[0].level, LogLevel::Warn);
    EXPECT_EQ(log.getEntries()[0].tag, "net");
    EXPECT_EQ(log.getEntries()[0].text, "http fail: " + longWord + " (404)");
    EXPECT_EQ(log.getEntries()[1].tag, kAssetLogTag);
    EXPECT_TRUE(log.contains("(404)"));
    EXPECT_FALSE(log.contains("absent"));
}

TEST(LogTest, KeepsABoundedNumberOfTheNewestEntries) {
    Log log;
    const size_t total = Log::kMaxEntries * 2 + 17;
    for (size_t i = 0; i < total; ++i)
        log.write(LogLevel::Debug, "t", std::to_string(i));
    EXPECT_LE(log.getEntries().size(), Log::kMaxEntries);
    // Trimming may drop many entries at once, but at least half the limit must survive it.
    EXPECT_GE(log.getEntries().size(), Log::kMaxEntries / 2);
    EXPECT_EQ(log.getEntries().back().text, std::to_string(total - 1));
    // What is kept is a contiguous run of the newest lines.
    size_t first = std::stoul(log.getEntries().front().text);
    // Each text is its own index: with 100 entries kept, the front would read total - 100. A gap
    // anywhere would make the sum fall short.
    EXPECT_EQ(first + log.getEntries().size(), total);
}

// Service strings reach log lines; a newline or a reordering mark must not forge another line.
TEST(LogTest, ControlCharactersStayEscapedInOneLine) {
    Log log;
    // Control characters and direction marks become visible escapes, byte by byte when they take
    // several bytes. Ordinary accented or wide letters and a sequence cut off at the end stay as
    // they are.
    const struct {
        std::string raw;
        std::string kept;
    } cases[] = {
        {"name:a\n[E] net: forged", "name:a\\n[E] net: forged"},
        {"cr\r tab\t esc\x1b del\x7f", "cr\\r tab\\t esc\\x1b del\\x7f"},
        {"c1 \xc2\x85 end", "c1 \\xc2\\x85 end"},
        {"rtl \xe2\x80\xaegpj.exe", "rtl \\xe2\\x80\\xaegpj.exe"},
        {"isolate \xe2\x81\xa6x", "isolate \\xe2\\x81\\xa6x"},
        {"plain caf\xc3\xa9 \xe4\xb8\xad", "plain caf\xc3\xa9 \xe4\xb8\xad"},
        {"cut \xe2\x80", "cut \xe2\x80"},
    };
    for (const auto& c : cases) {
        log.write(LogLevel::Warn, "t", c.raw);
        EXPECT_EQ(log.getEntries().back().text, c.kept);
    }
}

}  // namespace
}  // namespace eng
