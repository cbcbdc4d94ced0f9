/*
 * Writes through the logging macros and through Log directly, then checks formatting, tags, search
 * and the limit on stored entries. The macros go to the engine's shared log, so that test clears
 * it first, while the limit is tried on a separate Log.
 */
#include "engine/base/Log.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/core/Engine.h"

namespace eng {
namespace {

TEST(LogTest, FormatsIntoTheEngineLogWithLevelAndTag) {
    Log& log = Engine::getInstance().getLog();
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
    // More than twice the limit, so old entries have to be dropped repeatedly.
    const size_t total = Log::kMaxEntries * 2 + 17;
    for (size_t i = 0; i < total; ++i)
        log.write(LogLevel::Debug, "t", std::to_string(i));
    EXPECT_LE(log.getEntries().size(), Log::kMaxEntries);
    // Dropping may take up to half the entries at once, so the exact size is left open.
    EXPECT_GE(log.getEntries().size(), Log::kMaxEntries / 2);
    EXPECT_EQ(log.getEntries().back().text, std::to_string(total - 1));
    // What is kept is a contiguous run of the newest lines.
    size_t first = std::stoul(log.getEntries().front().text);
    // Each text is its own index, so if the kept run starts at first and has n entries, first + n
    // is the total.
    EXPECT_EQ(first + log.getEntries().size(), total);
}

}  // namespace
}  // namespace eng
