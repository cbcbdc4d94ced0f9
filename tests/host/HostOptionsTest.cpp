// The host's command line and its default folders.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>
#include <vector>

#include "host/HostOptions.h"

namespace {

using host::HostOptions;

// A successful parse gives a filled optional; a refused one gives an empty optional and writes its
// reason to the error string.
TEST(HostOptions, FlagsAreReadAndBadOnesRefused) {
    std::string error;
    const auto options =
        HostOptions::parse({"--script", "a.play", "--seconds", "2.5", "--settings-dir", "/tmp/s",
                            "--assets", "/tmp/a", "--service-url", "https://svc.example",
                            "--installed-apps", "x.y,z", "--out", "shots", "--quiet"},
                           &error);
    ASSERT_TRUE(options) << error;
    EXPECT_EQ(options->script, "a.play");
    EXPECT_EQ(options->seconds, 2.5);
    EXPECT_EQ(options->settingsDir, "/tmp/s");
    EXPECT_EQ(options->assets, "/tmp/a");
    EXPECT_EQ(options->serviceUrl, "https://svc.example");
    EXPECT_EQ(options->installedApps, "x.y,z");
    EXPECT_EQ(options->outDir, "shots");
    EXPECT_TRUE(options->quiet);
    EXPECT_FALSE(options->window);
    // 0 means that no scale was given. It cannot be mistaken for a choice, because "--scale 0" is
    // refused below.
    EXPECT_EQ(options->scale, 0);
    const auto dense = HostOptions::parse({"--seconds", "1", "--scale", "2"}, &error);
    ASSERT_TRUE(dense) << error;
    EXPECT_EQ(dense->scale, 2);
    // In a window it is the window's picture.
    const auto window = HostOptions::parse({"--window", "--scale", "2"}, &error);
    ASSERT_TRUE(window) << error;
    EXPECT_EQ(window->scale, 2);

    // The scale cases carry "--seconds 1", which is enough to run on, so that the refusal comes
    // from the scale value and not from having nothing to do.
    const std::vector<std::vector<std::string>> bad = {
        {},                                       // nothing to do
        {"--seconds"},                            // no value
        {"--seconds", "-1"},                      // negative
        {"--seconds", "3x"},                      // not a number
        {"--service-url", "file:///etc/passwd"},  // not http(s)
        {"--service-url", "127.0.0.1:80", "--window"},
        {"--script"},
        {"--window", "--frobnicate"},
        {"--seconds", "1", "--scale", "0"},
        {"--seconds", "1", "--scale", "5"},
        {"--seconds", "1", "--scale", "1.5"},
        {"--seconds", "1", "--scale"},
    };
    for (const auto& args : bad) {
        // Cleared for each case, or the message of the case before would satisfy the check that a
        // reason was given.
        error.clear();
        EXPECT_FALSE(HostOptions::parse(args, &error)) << (args.empty() ? "" : args[0]);
        EXPECT_FALSE(error.empty());
    }
}

// The order matters, since the environment belongs to the whole process: first both variables are
// set, then XDG_STATE_HOME is unusable, then unset, and last HOME goes too.
TEST(HostOptions, TheSettingsFolderDefaultsToTheUsersStateFolder) {
    setenv("HOME", "/home/someone", 1);
    setenv("XDG_STATE_HOME", "/var/state", 1);
    EXPECT_EQ(HostOptions::defaultSettingsDir(), "/var/state/velmora");
    // A relative XDG value is invalid and ignored.
    setenv("XDG_STATE_HOME", "relative/state", 1);
    EXPECT_EQ(HostOptions::defaultSettingsDir(), "/home/someone/.local/state/velmora");
    unsetenv("XDG_STATE_HOME");
    EXPECT_EQ(HostOptions::defaultSettingsDir(), "/home/someone/.local/state/velmora");
    // The error pointer may be null when the caller does not want the reason.
    const auto options = HostOptions::parse({"--window"}, nullptr);
    ASSERT_TRUE(options);
    EXPECT_EQ(options->settingsDir, "/home/someone/.local/state/velmora");
    unsetenv("HOME");
    // With neither variable there is no default, so a window run is refused with a message that
    // names the flag to give.
    EXPECT_EQ(HostOptions::defaultSettingsDir(), "");
    std::string error;
    EXPECT_FALSE(HostOptions::parse({"--window"}, &error));
    EXPECT_NE(error.find("--settings-dir"), std::string::npos);
}

}  // namespace
