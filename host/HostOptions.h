#pragma once

#include <optional>
#include <string>
#include <vector>

namespace host {

// The host's command line.
struct HostOptions {
    std::string assets;             // resource root: the staged asset pack
    std::string settingsDir;        // writable folder of the settings store
    std::string serviceUrl;         // another web service; empty: the embedded one
    std::string installedApps;      // package names for the installed-apps callback, ","-separated
    std::string script;             // play script to run
    std::optional<double> seconds;  // seconds of frames to run (after the script)
    bool window = false;
    std::string outDir = "out";  // where shots go
    bool quiet = false;          // no log lines on the error stream
    bool firstFrame = false;     // report the time from launch to the first drawn frame
    int scale =
        0;  // pixels a point: headless, every frame drawn so and timed; the window's; 0: off
    bool help = false;

    // Parses the arguments after the program name; nullopt and `error` on a bad command line.
    static std::optional<HostOptions> parse(const std::vector<std::string>& args,
                                            std::string* error);
    static std::string usage();

    // $XDG_STATE_HOME/velmora when it is an absolute path, else ~/.local/state/velmora; empty
    // when neither can be found.
    static std::string defaultSettingsDir();
    // The staged asset pack: next to the executable (build/<preset>/assets), else the one this
    // build staged.
    static std::string defaultAssetDir();
};

}  // namespace host
