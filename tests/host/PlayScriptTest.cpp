// The play-script language: what each line parses to, and the errors with their line numbers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/PlayScript.h"

namespace {

using host::PlayScript;
using host::ScriptCommand;
using Kind = ScriptCommand::Kind;
using State = ScriptCommand::NodeState;

// Parses a script of one line and hands back its single command. The checks are EXPECT and not
// ASSERT because a fatal assertion returns without a value, which a function with a result can't
// do. When nothing was parsed, a default command comes back, so the caller's field checks run
// without indexing an empty vector.
ScriptCommand parseOne(const std::string& line) {
    const PlayScript script = PlayScript::parse(line);
    EXPECT_TRUE(script.ok()) << line << ": "
                             << (script.getErrors().empty() ? "" : script.getErrors()[0].message);
    EXPECT_EQ(script.getCommands().size(), 1u) << line;
    return script.getCommands().empty() ? ScriptCommand() : script.getCommands()[0];
}

// Every row spells out all the fields, so a command is also held to leaving the fields it doesn't
// use at their defaults: "expect scene 3" must give scene 3, and also 0 seconds, zero points, an
// empty name and an empty value.
TEST(PlayScript, EachCommandParsesToItsFields) {
    struct Row {
        const char* line;
        Kind kind;
        double seconds;
        eng::Vec2 from, to;
        const char* name;
        // Blanks before the value and at the end of the line are dropped, those inside it stay:
        // "note  two  words " gives "two  words" with both inner blanks.
        const char* value;
        int scene;
        // Compared for ExpectNode rows only; the other rows hold Visible as a filler.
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
        // A script of one line: numbering starts at 1, not 0.
        EXPECT_EQ(c.line, 1);
        // Relies on the order of the enum: the expectation kinds stand together at its end,
        // starting with ExpectScene. An action kind added behind ExpectScene would count as an
        // expectation here.
        EXPECT_EQ(c.isExpectation(), row.kind >= Kind::ExpectScene);
    }
}

TEST(PlayScript, BadLinesAreReportedWithTheirNumbersAndNothingElseIsLost) {
    // The literals join into one string, so the numbers at the right are real line numbers. A line
    // inserted in the middle shifts all those after it, in the expected vector and in the checks
    // of the last command too.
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
    // Comparing whole vectors also proves the order of the errors and that no line is reported
    // twice.
    EXPECT_EQ(lines, (std::vector<int>{4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15,
                                       16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27}));
    // Fatal, because the next lines index both commands.
    ASSERT_EQ(script.getCommands().size(), 2u);
    EXPECT_EQ(script.getCommands()[0].line, 3);
    EXPECT_EQ(script.getCommands()[1].line, 28);
    // Of the two commands kept, "wait 1" is an action and only "expect scene 2" counts.
    EXPECT_EQ(script.getExpectationCount(), 1u);
    EXPECT_NE(script.getErrors()[0].message.find("jump"), std::string::npos);
}

// Without a finger number, tap and drag carry finger 0, while down, move and up mean finger 1. A
// down stores its point in from; a move stores its target in to and leaves from at zero.
TEST(PlayScript, TouchCommandsTakeAFingerNumber) {
    struct Row {
        const char* line;
        Kind kind;
        int finger;
        eng::Vec2 from, to;
        const char* name;
        double seconds;
    };
    // Each line runs with finger 1 down (and finger 3 for a line that lifts it), so a tap or
    // drag of another finger and moves of a down one are all allowed.
    const Row rows[] = {
        {"tap a/b", Kind::TapNode, 0, {}, {}, "a/b", 0},
        {"tap a/b finger 2", Kind::TapNode, 2, {}, {}, "a/b", 0},
        {"tap 10 20 finger 10", Kind::TapPoint, 10, {10, 20}, {}, "", 0},
        {"drag 1 2 3 4 0.5 finger 4", Kind::Drag, 4, {1, 2}, {3, 4}, "", 0.5},
        {"down a/b finger 3", Kind::Down, 3, {}, {}, "a/b", 0},
        {"down 7 8 finger 3", Kind::Down, 3, {7, 8}, {}, "", 0},
        {"move 5 6", Kind::Move, 1, {}, {5, 6}, "", 0},
        {"move 5 6 0.25 finger 1", Kind::Move, 1, {}, {5, 6}, "", 0.25},
        {"up", Kind::Up, 1, {}, {}, "", 0},
    };
    // The row's line is wrapped so that the whole script is valid, since a finger left down at the
    // end is an error. "down a/b finger 3" becomes "down 1 1", the row, "up finger 3", "up". The
    // "up" row gets no closing "up", as a second one would lift a finger that is no longer down.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.line);
        const std::string lifts = row.kind == Kind::Down ? "\nup finger 3" : "";
        const std::string ends = row.kind == Kind::Up ? "" : "\nup";
        const PlayScript script =
            PlayScript::parse("down 1 1\n" + std::string(row.line) + lifts + ends);
        // Fatal, because a refused line would leave no command at index 1. The message is built
        // only on failure, when there is an error to read.
        ASSERT_TRUE(script.ok()) << script.getErrors()[0].message;
        // Index 0 is the "down 1 1" put in front, which is also why the line number checked below
        // is 2.
        const ScriptCommand& c = script.getCommands()[1];
        EXPECT_EQ(c.kind, row.kind);
        EXPECT_EQ(c.finger, row.finger);
        EXPECT_EQ(c.from, row.from);
        EXPECT_EQ(c.to, row.to);
        EXPECT_EQ(c.name, row.name);
        EXPECT_DOUBLE_EQ(c.seconds, row.seconds);
        EXPECT_EQ(c.line, 2);
        EXPECT_FALSE(c.isExpectation());
    }
}

TEST(PlayScript, ABadFingerIsReportedOnItsLine) {
    struct Row {
        const char* script;
        int line;
        // Looked for inside the reported message, so a row may give just the part that matters.
        const char* message;
    };
    const Row rows[] = {
        {"tap 1 2 finger 0", 1, "\"0\" is not a finger number, expected: 1 to 10"},
        {"tap 1 2 finger 11", 1, "\"11\" is not a finger number"},
        {"down a finger two", 1, "\"two\" is not a finger number"},
        {"down 1 2 finger 1.5", 1, "\"1.5\" is not a finger number"},
        {"tap a/b finger", 1, "\"finger\" without its number"},
        {"up finger 2", 1, "finger 2 is not down"},
        {"move 3 4", 1, "finger 1 is not down"},
        {"down 1 2\nup\nup", 3, "finger 1 is not down"},
        {"down 1 2\ndown 3 4\nup", 2, "finger 1 is already down (line 1)"},
        {"down 1 2 finger 2\ntap 3 4 finger 2\nup finger 2", 2,
         "finger 2 is down (line 1): a tap or drag needs a finger that is up"},
        {"wait 1\ndown 1 2 finger 3\nwait 1", 2, "finger 3 goes down here and never up"},
        {"down 1 2 3", 1, "too many arguments"},
        {"move 1\n", 1, "missing arguments"},
        {"down 1 2\nmove 1 2 soon\nup", 2, "\"soon\" is not a number of seconds"},
        {"up 5", 1, "too many arguments"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.script);
        const PlayScript script = PlayScript::parse(row.script);
        ASSERT_EQ(script.getErrors().size(), 1u);
        EXPECT_EQ(script.getErrors()[0].line, row.line);
        EXPECT_NE(script.getErrors()[0].message.find(row.message), std::string::npos)
            << script.getErrors()[0].message;
    }
}

TEST(PlayScript, ADragPassesThroughThePointsBetweenItsEnds) {
    const PlayScript script = PlayScript::parse("drag 1 2 3 4 5 6 7 8 0.5\ndrag 1 2 3 4 5 0.5\n");
    // The refused second line adds no command, not even a shortened drag.
    ASSERT_EQ(script.getCommands().size(), 1u);
    const ScriptCommand& drag = script.getCommands()[0];
    EXPECT_EQ(drag.from, eng::Vec2(1, 2));
    EXPECT_EQ(drag.through, (std::vector<eng::Vec2>{{3, 4}, {5, 6}}));
    EXPECT_EQ(drag.to, eng::Vec2(7, 8));
    EXPECT_DOUBLE_EQ(drag.seconds, 0.5);
    ASSERT_EQ(script.getErrors().size(), 1u);
    EXPECT_EQ(script.getErrors()[0].line, 2);
}

// With Windows line ends, the "\r" before each "\n" must not stick to the last word, or "1\r"
// would have to pass as a number.
TEST(PlayScript, CarriageReturnsAndAMissingFileAreHandled) {
    const PlayScript script = PlayScript::parse("wait 1\r\nexpect scene 1\r\n");
    EXPECT_TRUE(script.ok());
    EXPECT_EQ(script.getCommands().size(), 2u);

    std::string error;
    // A file that can't be read is told apart from a script with bad lines: load gives a false
    // result and puts the path into the error text.
    EXPECT_FALSE(PlayScript::load("/nonexistent/demo.play", &error));
    EXPECT_NE(error.find("/nonexistent/demo.play"), std::string::npos);
}

}  // namespace
