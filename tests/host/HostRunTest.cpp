// The host as the README's command runs it: a script played against the real game, its exit
// status, its messages and its shots.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "engine/scene/Image.h"
#include "host/HostMain.h"
#include "tests/engine/TempDir.h"

namespace {

struct HostResult {
    int status = -1;
    std::string out;
    std::string err;
};

class HostRun : public ::testing::Test {
  protected:
    HostResult play(const std::string& script) {
        const std::string path = dir_.write("test.play", script);
        std::ostringstream out, err;
        HostResult run;
        run.status = host::HostMain::run(
            {"--script", path, "--settings-dir", settingsDir(), "--out", outDir(), "--quiet"}, out,
            err);
        run.out = out.str();
        run.err = err.str();
        return run;
    }
    std::string settingsDir() const { return dir_ / "state"; }
    std::string outDir() const { return dir_ / "out"; }
    std::string scriptPath() const { return dir_ / "test.play"; }

    eng::test::TempDir dir_;
};

bool contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// Agreeing takes two steps: the dialog (open after 0.5 s), then its permission panel.
constexpr const char* kConsent =
    "wait 0.6\n"
    "tap yinsi/di/agree\n"
    "wait 0.4\n"
    "tap yinsi/quanxian_root/btn_ok\n";

TEST_F(HostRun, ConsentThenLogoThenTitleWithTheSplashClosingOneGameSecondLater) {
    const HostResult run = play(std::string("expect node yinsi/di/agree visible\n") + kConsent +
                                "expect setting yinsi_agree true\n"
                                // The logo comes 0.5 s after the panel's button, at 1.5 s.
                                "wait 0.55\n"
                                "expect scene 1\n"
                                "expect node logo_quil visible\n"
                                // The splash is asked for at 2.0 s and closes at 3.0 s; the title
                                // follows 0.3 s later, built behind the overlay at 4.2 s.
                                "wait 1.7\n"
                                "expect java showSplash\n"
                                "expect scene 1\n"
                                "wait 0.1\n"
                                "expect scene 2\n"
                                "wait 1.1\n"
                                "expect node kaichang/start visible\n"
                                "shot title\n");
    EXPECT_EQ(run.status, 0) << run.out << run.err;
    EXPECT_TRUE(contains(run.out,
                         "summary: screens visited 2 (logo, title), expectations met 8 "
                         "of 8, points stored 0"))
        << run.out;

    // The shot is the whole window, drawn over opaque black.
    eng::Image shot;
    ASSERT_TRUE(shot.loadPng(outDir() + "/title.png"));
    EXPECT_EQ(shot.width, 680);
    EXPECT_EQ(shot.height, 1024);
    bool opaque = true;
    for (size_t i = 3; i < shot.pixels.size(); i += 4)
        opaque = opaque && shot.pixels[i] == 255;
    EXPECT_TRUE(opaque);
    EXPECT_TRUE(contains(run.out, "shot " + outDir() + "/title.png"));
}

TEST_F(HostRun, AFailedExpectationEndsTheRunNamingItsLine) {
    const HostResult run = play(std::string(kConsent) +
                                "wait 0.55\n"
                                "\n"
                                "expect scene 4\n"
                                "shot never\n"
                                "expect scene 1\n");
    EXPECT_EQ(run.status, 1);
    EXPECT_TRUE(contains(run.err, scriptPath() + ":7: expect scene 4: the scene is 1 (logo)"))
        << run.err;
    EXPECT_TRUE(contains(run.out, "expectations met 0 of 2")) << run.out;
    EXPECT_FALSE(std::filesystem::exists(outDir() + "/never.png"));
}

TEST_F(HostRun, DisagreeingEndsTheProgramThroughOnExit) {
    const HostResult run = play(
        "wait 0.6\n"
        "tap yinsi/di/disagree\n"
        "wait 1\n"
        "expect scene 1\n");
    EXPECT_EQ(run.status, 1);
    EXPECT_TRUE(contains(run.err, ":4: expect scene 1: not run, the game called onExit"))
        << run.err;
}

// One run per case: the game's singletons start fresh only in a new process.
TEST_F(HostRun, AMissingNodeFailsWithItsReason) {
    const HostResult run = play("expect node yinsi/disagree_not_there exists\n");
    EXPECT_EQ(run.status, 1);
    EXPECT_TRUE(contains(run.err, ":1: expect node yinsi/disagree_not_there exists: no such node"))
        << run.err;
}

TEST_F(HostRun, AnUnstoredSettingFailsWithItsReason) {
    const HostResult run = play("expect setting yinsi_agree true\n");
    EXPECT_EQ(run.status, 1);
    EXPECT_TRUE(contains(run.err, ":1: expect setting yinsi_agree true: not stored")) << run.err;
}

// A second finger on "disagree" while the first is on "agree": the first one's press agrees.
TEST_F(HostRun, TwoFingersDownAtOnceAndTheFirstOnesPressActs) {
    const HostResult run = play(
        "wait 0.6\n"
        "down yinsi/di/agree\n"
        "down yinsi/di/disagree finger 2\n"
        "move 20 20 0.1 finger 2\n"
        "up finger 2\n"
        "up\n"
        "wait 0.4\n"
        "tap yinsi/quanxian_root/btn_ok\n"
        "expect setting yinsi_agree true\n");
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(contains(run.out, "expectations met 1 of 1")) << run.out;
}

TEST_F(HostRun, ABadFingerIsRefusedBeforeTheGameStartsNamingItsLine) {
    const HostResult run = play("wait 1\ndown 10 10 finger 2\nup finger 3\ntap 5 5 finger 0\n");
    EXPECT_EQ(run.status, 2);
    EXPECT_TRUE(contains(run.err, scriptPath() + ":2: finger 2 goes down here and never up"))
        << run.err;
    EXPECT_TRUE(contains(run.err, scriptPath() + ":3: finger 3 is not down")) << run.err;
    EXPECT_TRUE(contains(run.err, scriptPath() + ":4: \"0\" is not a finger number")) << run.err;
    EXPECT_FALSE(std::filesystem::exists(settingsDir()));
}

TEST_F(HostRun, AScriptWithErrorsIsRefusedBeforeTheGameStarts) {
    // A line of only a form feed or a vertical tab once crashed the parser.
    const HostResult run = play("wait 1\nwiat 2\nexpect scene\n\f\n\v\n");
    EXPECT_EQ(run.status, 2);
    EXPECT_TRUE(contains(run.err, scriptPath() + ":2: unknown command \"wiat\"")) << run.err;
    EXPECT_TRUE(contains(run.err, scriptPath() + ":3: ")) << run.err;
    EXPECT_TRUE(contains(run.err, scriptPath() + ":4: ")) << run.err;
    EXPECT_TRUE(contains(run.err, scriptPath() + ":5: ")) << run.err;
    EXPECT_FALSE(std::filesystem::exists(settingsDir()));
}

}  // namespace
