// The policy text service through the scripted transport: the launch request, usable replies and
// every kind of reply that must leave the text as it was.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/base/Log.h"
#include "engine/core/Engine.h"
#include "platform/consent/YinSiZhengCeManager.h"
#include "tests/support/GameHarness.h"

namespace {

// The scripted transport looks up the open request by this tag, so every respondTo and failTo
// below fails its assertion when the service has nothing on its way under it.
constexpr const char* kTag = "http_yinsizhengce";

// Collects the service's log lines from index from onwards. Callers read the log's size just
// before the reply is delivered, so lines of the launch or of earlier rows are not counted.
std::vector<std::string> serviceLines(size_t from) {
    std::vector<std::string> lines;
    const auto& entries = eng::Engine::getInstance().getLog().getEntries();
    for (size_t i = from; i < entries.size(); ++i)
        if (entries[i].tag == "yinsi")
            lines.push_back(entries[i].text);
    return lines;
}

std::string reply(const std::string& content) {
    return "{\"code\":0,\"data\":{\"p_id\":1,\"p_content\":\"" + content + "\"}}";
}

TEST(YinSiZhengCeService, LaunchAsksOnceAndAUsableReplyReplacesTheText) {
    GameHarness game;
    game.launch();
    YinSiZhengCeManager* service = YinSiZhengCeManager::getInstance();
    ASSERT_EQ(game.http().getRequests().size(), 1u);
    EXPECT_EQ(game.http().getRequests()[0].request.url, "/port/api/protocal?p_type=1");
    EXPECT_EQ(game.http().getRequests()[0].request.tag, kTag);
    EXPECT_EQ(service->getYinSiNeiRong(), "");

    // Nothing more is sent while the request is on its way.
    service->addYinSiHttp();
    // A full second passes without a reply, so a second request that was merely delayed would also
    // show up in the count.
    game.advance(1);
    EXPECT_EQ(game.http().getRequests().size(), 1u);

    // The reply is followed by a short step before the text is read. Each closed paragraph must
    // come out as its own line, the last one included.
    ASSERT_TRUE(game.http().respondTo(kTag, 200, reply("<p>one</p><p>two</p>")));
    game.advance(0.05f);
    EXPECT_EQ(service->getYinSiNeiRong(), "one\ntwo\n");

    // A later reply replaces the text; the log line carries a bounded prefix of the content.
    std::string longText(3000, 'x');
    // The character takes bytes 254 to 256, so a cut after 255 or 256 bytes would split it. The
    // expected log line therefore ends at byte 254, in front of the character, while the stored
    // text keeps all 3000 bytes.
    longText.replace(254, 3, "\xe4\xb8\x80");  // a three-byte character across the cut
    service->addYinSiHttp();
    const size_t from = eng::Engine::getInstance().getLog().getEntries().size();
    ASSERT_TRUE(game.http().respondTo(kTag, 200, reply(longText)));
    game.advance(0.05f);
    EXPECT_EQ(service->getYinSiNeiRong(), longText + "\n");
    const std::vector<std::string> lines = serviceLines(from);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], "http yinsizhengce neirong:" + longText.substr(0, 254) + "...");
}

TEST(YinSiZhengCeService, MalformedRepliesKeepTheTextWithOneLogLine) {
    GameHarness game;
    game.launch();
    YinSiZhengCeManager* service = YinSiZhengCeManager::getInstance();
    ASSERT_TRUE(game.http().respondTo(kTag, 200, reply("kept")));
    game.advance(0.05f);
    ASSERT_EQ(service->getYinSiNeiRong(), "kept\n");

    // The brackets balance, so this is valid JSON whose "data" is an array 200000 levels deep. It
    // has to end as an ordinary refusal, although a parser that recursed once per level could run
    // out of stack.
    const std::string deep =
        "{\"data\":" + std::string(200000, '[') + std::string(200000, ']') + "}";
    struct Row {
        std::string name;
        long status;  // 0: a transport failure
        std::string body;
        // A fragment that must occur in the single line logged for the row, not the whole line.
        const char* logged;
    };
    const Row rows[] = {
        {"not JSON", 200, "<html>busy</html>", "not JSON"},
        {"empty body", 200, "", "not JSON"},
        {"trailing garbage", 200, reply("new") + " x", "not JSON"},
        {"cut short", 200, "{\"data\":{\"p_content\":\"new", "not JSON"},
        {"array", 200, "[1,2]", "not an object"},
        {"no data", 200, "{\"code\":0}", "no object \"data\""},
        {"data a string", 200, "{\"data\":\"new\"}", "no object \"data\""},
        {"deeply nested data", 200, deep, "no object \"data\""},
        {"no content", 200, "{\"data\":{}}", "no string \"p_content\""},
        {"content a number", 200, "{\"data\":{\"p_content\":5}}", "no string \"p_content\""},
        {"content null", 200, "{\"data\":{\"p_content\":null}}", "no string \"p_content\""},
        {"content an object", 200, "{\"data\":{\"p_content\":{}}}", "no string \"p_content\""},
        {"NUL byte after the value", 200, reply("new") + std::string(1, '\0') + "x", "NUL byte"},
        {"NUL character in the content", 200, reply("ne\\u0000w"), "NUL character"},
        {"HTTP error", 500, reply("new"), "http fail: HTTP 500"},
        {"transport failure", 0, "", "http fail: connection refused"},
    };
    for (const Row& row : rows) {
        // A reply uses up its request, so each row asks again first. If a refused reply left the
        // service believing it was still waiting, nothing would be sent and the next row's
        // assertion on the transport would fail.
        service->addYinSiHttp();
        const size_t from = eng::Engine::getInstance().getLog().getEntries().size();
        if (row.status == 0)
            ASSERT_TRUE(game.http().failTo(kTag, "connection refused")) << row.name;
        else
            ASSERT_TRUE(game.http().respondTo(kTag, row.status, row.body)) << row.name;
        game.advance(0.05f);
        EXPECT_EQ(service->getYinSiNeiRong(), "kept\n") << row.name;
        const std::vector<std::string> lines = serviceLines(from);
        ASSERT_EQ(lines.size(), 1u) << row.name;
        EXPECT_NE(lines[0].find(row.logged), std::string::npos) << row.name << ": " << lines[0];
    }
    // Each reply cleared the in-flight flag: the next ask is sent.
    const size_t sent = game.http().getRequests().size();
    // The last row was a transport failure, so this also shows that a failure, like a reply, lets
    // the next request through.
    service->addYinSiHttp();
    EXPECT_EQ(game.http().getRequests().size(), sent + 1);
}

}  // namespace
