/*
 * Takes the program from its arguments to an exit status. Options are parsed first, then the
 * script is loaded and checked, so a mistake in either returns kUsage before a session exists. The
 * session then starts, may time its first frame, plays the script and, if that held, goes on for
 * the given seconds or until the session should end. The frame times and the reason for ending are
 * reported last.
 */
#include "host/HostMain.h"

#include <chrono>
#include <optional>
#include <sstream>

#include "host/FrameTimes.h"
#include "host/GameProbe.h"
#include "host/HostConsole.h"
#include "host/HostOptions.h"
#include "host/HostSession.h"
#include "host/PlayScript.h"
#include "host/ScriptRunner.h"

namespace host {

namespace {

// The scenes come from a set, so each is named once, by rising scene number and not in the order
// visited.
std::string summaryLine(const HostSession& session, const ScriptReport& report) {
    std::ostringstream line;
    const std::set<int>& visited = session.getVisitedScenes();
    line << "summary: screens visited " << visited.size();
    if (!visited.empty()) {
        line << " (";
        bool first = true;
        for (int scene : visited) {
            line << (first ? "" : ", ") << GameProbe::sceneName(scene);
            first = false;
        }
        line << ")";
    }
    line << ", expectations met " << report.expectationsMet << " of " << report.expectationsTotal
         << ", points stored " << GameProbe::storedPoints(session.getSettings());
    return line.str();
}

}  // namespace

int HostMain::run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
                  bool terminal) {
    // Taken before parsing, so the first-frame time also covers reading the script and starting
    // the session.
    const auto entered = std::chrono::steady_clock::now();
    std::string error;
    const std::optional<HostOptions> options = HostOptions::parse(args, &error);
    if (!options) {
        err << "velmora-host: " << error << "\n" << HostOptions::usage();
        return kUsage;
    }
    if (options->help) {
        out << HostOptions::usage();
        return kOk;
    }

    // The whole script is checked before the game starts.
    std::optional<PlayScript> script;
    if (!options->script.empty()) {
        script = PlayScript::load(options->script, &error);
        if (!script) {
            err << "velmora-host: " << error << "\n";
            return kUsage;
        }
        if (!script->ok()) {
            for (const ScriptError& e : script->getErrors())
                err << options->script << ":" << e.line << ": " << e.message << "\n";
            return kUsage;
        }
    }

    // Declared before the session that is handed it, so it is destroyed after the session.
    HostConsole console(out, err, terminal, !options->quiet);
    HostSession session(*options, console);
    if (!session.start(&error)) {
        console.error("velmora-host: " + error);
        return kFailed;
    }

    if (options->firstFrame) {
        // This step belongs to the run: a script played afterwards starts one frame later than
        // without the option.
        session.stepFrame();
        if (!options->window)
            session.drawPicture();
        const double ms =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - entered)
                .count();
        // The wall clock too, so a caller can add the loading before main.
        const long long wallNs = std::chrono::duration_cast<std::chrono::nanoseconds>(
                                     std::chrono::system_clock::now().time_since_epoch())
                                     .count();
        std::ostringstream line;
        line << "first frame: " << ms << " ms after main, wall clock " << wallNs << " ns";
        console.message(line.str());
    }

    int status = kOk;
    if (script) {
        ScriptRunner runner(session, options->script);
        const ScriptReport report = runner.run(*script);
        // Closes the in-place progress line so the failure and the summary start on lines of their
        // own.
        console.finish();
        if (!report.ok) {
            console.error("FAILED " + report.failure);
            status = kFailed;
        }
        console.message(summaryLine(session, report));
    }
    // Given seconds take precedence over an open-ended window run. After a failed script neither
    // happens, and with neither option the run stops where the script did.
    if (status == kOk && options->seconds)
        session.advance(*options->seconds);
    else if (status == kOk && options->window)
        while (!session.shouldEnd())
            session.stepFrame();
    console.finish();
    if (const FrameTimes* times = session.getFrameTimes()) {
        console.message("at " + std::to_string(options->scale) +
                        "x: " + times->summary(options->script.empty() ? "-" : options->script));
    }
    // An ending is just reported here; the status keeps what the script decided.
    if (session.shouldEnd())
        console.message("ended: " + session.endReason());
    return status;
}

}  // namespace host
