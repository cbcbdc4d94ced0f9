/*
 * Reads the host's command line in one pass from left to right and gives back either filled
 * options or a message for the user. An option that needs an operand takes the following word
 * during the pass, so a repeated option keeps its last value. Checks that depend on the whole
 * line, such as whether there is anything to run, wait until the pass is over, which lets options
 * come in any order. The two folders not named by then are looked up from the environment and from
 * the executable's place on disk.
 */
#include "host/HostOptions.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <filesystem>

#include "engine/net/HttpClient.h"

namespace host {

namespace fs = std::filesystem;

std::string HostOptions::usage() {
    return "usage: velmora-host [options]\n"
           "  --script FILE          play a script (see host/README.md)\n"
           "  --seconds N            run N seconds of frames (after the script, if any)\n"
           "  --window               open a window and play; closes with the window\n"
           "  --settings-dir DIR     folder of the stored progress (default: "
           "$XDG_STATE_HOME/velmora or ~/.local/state/velmora)\n"
           "  --assets DIR           the staged asset pack (default: next to the executable)\n"
           "  --service-url URL      use this web service instead of the embedded one\n"
           "  --installed-apps LIST  package names the Java part reports installed (a,b,c)\n"
           "  --out DIR              where shots are written (default: out)\n"
           "  --quiet                no log lines\n"
           "  --first-frame          print the time from launch to the first drawn frame\n"
           "  --scale N              draw at N pixels a point (1-4): headless, every frame, timed\n"
           "                         (median, p99, worst); with --window, the window's picture\n"
           "  --help                 this text\n";
}

std::optional<HostOptions> HostOptions::parse(const std::vector<std::string>& args,
                                              std::string* error) {
    HostOptions options;
    // Stores the message only when the caller gave a place for it. The nullopt converts to parse's
    // own result, so a refusal is a single return statement.
    auto fail = [error](const std::string& message) {
        if (error)
            *error = message;
        return std::nullopt;
    };
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // Moves the loop's own index on, so the operand is not read again as an option. An empty
        // operand counts as a missing one, which lets the code after the loop take an empty string
        // to mean "not given".
        auto value = [&](std::string* out) {
            if (i + 1 >= args.size() || args[i + 1].empty())
                return false;
            *out = args[++i];
            return true;
        };
        std::string text;
        if (arg == "--help" || arg == "-h") {
            options.help = true;
        } else if (arg == "--window") {
            options.window = true;
        } else if (arg == "--quiet") {
            options.quiet = true;
        } else if (arg == "--first-frame") {
            options.firstFrame = true;
        } else if (arg == "--script") {
            if (!value(&options.script))
                return fail("--script needs a file");
        } else if (arg == "--settings-dir") {
            if (!value(&options.settingsDir))
                return fail("--settings-dir needs a folder");
        } else if (arg == "--assets") {
            if (!value(&options.assets))
                return fail("--assets needs a folder");
        } else if (arg == "--out") {
            if (!value(&options.outDir))
                return fail("--out needs a folder");
        } else if (arg == "--installed-apps") {
            // Does not go through value(), because an empty list is a valid answer here: no
            // package is reported installed.
            if (i + 1 >= args.size())
                return fail("--installed-apps needs a list (may be empty)");
            options.installedApps = args[++i];
        } else if (arg == "--service-url") {
            if (!value(&options.serviceUrl))
                return fail("--service-url needs a URL");
            if (!eng::hasHttpScheme(options.serviceUrl))
                return fail("--service-url must start with http:// or https://");
        } else if (arg == "--seconds") {
            if (!value(&text))
                return fail("--seconds needs a number");
            // strtod sets errno on a range error but does not clear it on success, so an old value
            // would refuse a good number.
            errno = 0;
            char* end = nullptr;
            const double seconds = std::strtod(text.c_str(), &end);
            // The end check refuses "5s", and also a word with no number in it, where end stays at
            // the first character. strtod accepts "inf" and "nan", hence isfinite. The upper bound
            // is one day, 86400 seconds.
            if (errno != 0 || *end != '\0' || !std::isfinite(seconds) || seconds < 0 ||
                seconds > 24 * 3600) {
                return fail("--seconds needs a number of seconds, not \"" + text + "\"");
            }
            options.seconds = seconds;
        } else if (arg == "--scale") {
            if (!value(&text))
                return fail("--scale needs a number");
            // Exactly one character is accepted, so "10", "2.0" and "+2" are refused, and '3' -
            // '0' below gives 3 without a conversion that could fail.
            if (text.size() != 1 || text[0] < '1' || text[0] > '4')
                return fail("--scale needs a whole number from 1 to 4, not \"" + text + "\"");
            options.scale = text[0] - '0';
        } else {
            return fail("unknown option \"" + arg + "\"");
        }
    }
    // seconds is an optional, so this asks whether the option was given and not whether it is
    // above zero: --seconds 0 passes.
    if (!options.help && !options.window && options.script.empty() && !options.seconds)
        return fail("nothing to do: give --script, --seconds or --window");
    if (options.settingsDir.empty()) {
        options.settingsDir = defaultSettingsDir();
        if (options.settingsDir.empty())
            return fail("no state folder found (HOME unset): give --settings-dir");
    }
    // Existence is not checked here; HostSession::start() refuses a folder that is not there.
    if (options.assets.empty())
        options.assets = defaultAssetDir();
    return options;
}

std::string HostOptions::defaultSettingsDir() {
    // Relative values are invalid by the XDG rules and ignored.
    const char* state = std::getenv("XDG_STATE_HOME");
    // With /var/state the result is /var/state/velmora. An unset, empty or relative value falls
    // through to HOME, which must be absolute as well.
    if (state && state[0] == '/')
        return (fs::path(state) / "velmora").string();
    const char* home = std::getenv("HOME");
    if (home && home[0] == '/')
        return (fs::path(home) / ".local" / "state" / "velmora").string();
    // Empty tells parse() to ask for --settings-dir.
    return "";
}

std::string HostOptions::defaultAssetDir() {
    std::error_code ec;
    // The error_code overload reports a failed read through ec instead of throwing, and the
    // fallback below then applies.
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (!ec) {
        // The first parent_path drops the file name and the second its folder: /b/debug/bin/host
        // gives /b/debug/assets.
        const fs::path beside = exe.parent_path().parent_path() / "assets";
        // Looks for the "service" subfolder, which the embedded web service is started on, so an
        // assets folder without it is passed over.
        if (fs::is_directory(beside / "service", ec))
            return beside.string();
    }
#ifdef VELMORA_HOST_ASSET_DIR
    return VELMORA_HOST_ASSET_DIR;
#else
    // Relative, so it depends on the working directory.
    return "assets";
#endif
}

}  // namespace host
