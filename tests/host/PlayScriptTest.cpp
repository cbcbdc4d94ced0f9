// The play-script language: what each line parses to, and the errors with their line numbers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/PlayScript.h"
#include "tests/engine/TempDir.h"

namespace {

using host::PlayScript;
using host::ScriptCommand;
using Kind = ScriptCommand::Kind;
using State = ScriptCommand::NodeState;

ScriptCommand parseOne(const std::string& line) {
    const PlayScript script = PlayScript::parse(line);
    EXPECT_TRUE(script.ok()) << line << ": "
                             << (script.getErrors().empty() ? "" : script.getErrors()[0].message);
    EXPECT_EQ(script.getCommands().size(), 1u) << line;
    return script.getCommands().empty() ? ScriptCommand() : script.getCommands()[0];
}

TEST(PlayScript, EachCommandParsesToItsFields) {
    struct Row {
        const char* line;
        Kind kind;
        double seconds;
        eng::Vec2 from, to;
        const char* name;
        const char* value;
        int scene;
        State state;
    };
    const Row rows[] = {
        {"wait 1.5", Kind::Wait, 1.5, {}, {}, "", "", 0, State::Visible},
        {"wait 0", Kind::Wait, 0, {}, {}, "", "", 0, State::Visible},
        {"tap yinsi/agree", Kind::TapNode, 0, {}, {}, "yinsi/agree", "", 0, State::Visible},
        {"tap 340 512.5", Kind::TapPoint, 0, {340, 512.5f}, {}, "", "", 0, State::Visible},
        {"tap -4 7", Kind::TapPoint, 0, {-4, 7}, {}, "", "", 0, State::Visible},
        {"drag 10 20 300 400 0.75",
         Kind::Drag,
         0.75,
         {10, 20},
         {300, 400},
         "",
         "",
         0,
         State::Visible},
        {"key back", Kind::KeyBack, 0, {}, {}, "", "", 0, State::Visible},
        {"background", Kind::Background, 0, {}, {}, "", "", 0, State::Visible},
        {"foreground", Kind::Foreground, 0, {}, {}, "", "", 0, State::Visible},
        {"shot 01-consent", Kind::Shot, 0, {}, {}, "01-consent", "", 0, State::Visible},
        {"expect scene 3", Kind::ExpectScene, 0, {}, {}, "", "", 3, State::Visible},
        {"expect node a/b visible", Kind::ExpectNode, 0, {}, {}, "a/b", "", 0, State::Visible},
        {"expect node a hidden", Kind::ExpectNode, 0, {}, {}, "a", "", 0, State::Hidden},
        {"expect node a exists", Kind::ExpectNode, 0, {}, {}, "a", "", 0, State::Exists},
        {"expect node a/b/c missing", Kind::ExpectNode, 0, {}, {}, "a/b/c", "", 0, State::Missing},
        {"expect setting yinsi_agree true",
         Kind::ExpectSetting,
         0,
         {},
         {},
         "yinsi_agree",
         "true",
         0,
         State::Visible},
        // A value is the rest of the line, blanks inside kept.
        {"expect setting note  two  words ",
         Kind::ExpectSetting,
         0,
         {},
         {},
         "note",
         "two  words",
         0,
         State::Visible},
        {"expect java showSplash",
         Kind::ExpectJava,
         0,
         {},
         {},
         "showSplash",
         "",
         0,
         State::Visible},
        {"   wait 2   ", Kind::Wait, 2, {}, {}, "", "", 0, State::Visible},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.line);
        const ScriptCommand c = parseOne(row.line);
        EXPECT_EQ(c.kind, row.kind);
        EXPECT_DOUBLE_EQ(c.seconds, row.seconds);
        EXPECT_EQ(c.from, row.from);
        EXPECT_EQ(c.to, row.to);
        EXPECT_EQ(c.name, row.name);
        EXPECT_EQ(c.value, row.value);
        EXPECT_EQ(c.scene, row.scene);
        if (row.kind == Kind::ExpectNode) {
            EXPECT_EQ(c.nodeState, row.state);
        }
        EXPECT_EQ(c.line, 1);
        EXPECT_EQ(c.isExpectation(), row.kind >= Kind::ExpectScene);
    }
}

TEST(PlayScript, BadLinesAreReportedWithTheirNumbersAndNothingElseIsLost) {
    const char* text =
        "# a comment\n"
        "\n"
        "wait 1\n"                  // 3 fine
        "jump 3\n"                  // 4
        "wait\n"                    // 5
        "wait soon\n"               // 6
        "wait -1\n"                 // 7
        "wait 99999\n"              // 8
        "tap 1 2 3\n"               // 9
        "tap 1 y\n"                 // 10
        "drag 1 2 3 4\n"            // 11
        "key home\n"                // 12
        "background now\n"          // 13
        "shot ../escape\n"          // 14
        "shot a/b\n"                // 15
        "shot .hidden\n"            // 16
        "expect scene two\n"        // 17
        "expect node a shiny\n"     // 18
        "expect node a\n"           // 19
        "expect setting key\n"      // 20
        "expect java not-a-name\n"  // 21
        "expect weather sunny\n"    // 22
        "expect\n"                  // 23
        "wait nan\n"                // 24
        "tap inf 3\n"               // 25
        "\f\n"                      // 26 only blanks that are not a line's own
        "\v \f\t\n"                 // 27
        "expect scene 2\n";         // 28 fine
    const PlayScript script = PlayScript::parse(text);
    EXPECT_FALSE(script.ok());
    std::vector<int> lines;
    for (const auto& error : script.getErrors()) {
        lines.push_back(error.line);
        EXPECT_FALSE(error.message.empty()) << "line " << error.line;
    }
    EXPECT_EQ(lines, (std::vector<int>{4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15,
                                       16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27}));
    ASSERT_EQ(script.getCommands().size(), 2u);
    EXPECT_EQ(script.getCommands()[0].line, 3);
    EXPECT_EQ(script.getCommands()[1].line, 28);
    EXPECT_EQ(script.getExpectationCount(), 1u);
    EXPECT_NE(script.getErrors()[0].message.find("jump"), std::string::npos);
}

TEST(PlayScript, ADragPassesThroughThePointsBetweenItsEnds) {
    const PlayScript script = PlayScript::parse("drag 1 2 3 4 5 6 7 8 0.5\ndrag 1 2 3 4 5 0.5\n");
    ASSERT_EQ(script.getCommands().size(), 1u);
    const ScriptCommand& drag = script.getCommands()[0];
    EXPECT_EQ(drag.from, eng::Vec2(1, 2));
    EXPECT_EQ(drag.through, (std::vector<eng::Vec2>{{3, 4}, {5, 6}}));
    EXPECT_EQ(drag.to, eng::Vec2(7, 8));
    EXPECT_DOUBLE_EQ(drag.seconds, 0.5);
    ASSERT_EQ(script.getErrors().size(), 1u);
    EXPECT_EQ(script.getErrors()[0].line, 2);
}

TEST(PlayScript, CarriageReturnsAndAMissingFileAreHandled) {
    const PlayScript script = PlayScript::parse("wait 1\r\nexpect scene 1\r\n");
    EXPECT_TRUE(script.ok());
    EXPECT_EQ(script.getCommands().size(), 2u);

    std::string error;
    EXPECT_FALSE(PlayScript::load("/nonexistent/demo.play", &error));
    EXPECT_NE(error.find("/nonexistent/demo.play"), std::string::npos);
}

// A directory used to run as an empty script and a device read without end.
TEST(PlayScript, OnlyARegularFileWithinTheLimitIsRead) {
    eng::test::TempDir dir;
    const std::string big = dir.write("big.play", std::string(PlayScript::kMaxBytes + 1, '#'));
    const std::string fits =
        dir.write("fits.play", std::string(PlayScript::kMaxBytes - 7, '#') + "\nwait 1");
    const struct {
        std::string path;
        const char* why;
    } refused[] = {
        {dir.path(), "not a regular file"},
        {"/dev/zero", "not a regular file"},
        {big, "larger than 1024 KiB"},
    };
    for (const auto& c : refused) {
        std::string error;
        EXPECT_FALSE(PlayScript::load(c.path, &error)) << c.path;
        EXPECT_NE(error.find(c.path), std::string::npos) << error;
        EXPECT_NE(error.find(c.why), std::string::npos) << error;
    }
    std::string error;
    const auto script = PlayScript::load(fits, &error);
    ASSERT_TRUE(script) << error;
    EXPECT_EQ(script->getCommands().size(), 1u);
}

}  // namespace
