/*
 * Shares two streams between log lines, messages and a progress line that, on a terminal, is
 * rewritten in place. progressShown_ records whether such a line is standing, and whatever prints
 * something else erases it first, so that text never lands behind it. The log is pulled rather
 * than pushed: drainLog() has to be called often enough that entries are read before the log drops
 * them.
 */
#include "host/HostConsole.h"

#include <cmath>
#include <cstdio>

#include "engine/base/Log.h"

namespace host {

namespace {

const char* levelLetter(eng::LogLevel level) {
    switch (level) {
        case eng::LogLevel::Debug:
            return "D";
        case eng::LogLevel::Info:
            return "I";
        case eng::LogLevel::Warn:
            return "W";
        case eng::LogLevel::Error:
            return "E";
    }
    return "?";
}

std::string progressText(int scene, double seconds) {
    char text[64];
    std::snprintf(text, sizeof text, "scene %d  %.2f s", scene, seconds);
    return text;
}

}  // namespace

HostConsole::HostConsole(std::ostream& out, std::ostream& err, bool terminal, bool echoLog)
    : out_(out), err_(err), terminal_(terminal), echoLog_(echoLog) {}

void HostConsole::clearProgress() {
    if (terminal_ && progressShown_) {
        // Carriage return, then the terminal code that erases to the end of the line. The next
        // progress() call redraws at once, because progressShown_ is false.
        out_ << "\r\x1b[K" << std::flush;
        progressShown_ = false;
    }
}

void HostConsole::drainLog(const eng::Log& log) {
    const auto& entries = log.getEntries();
    const uint64_t written = log.getWrittenCount();
    const uint64_t first = written - entries.size();
    if (logSeen_ < first)
        logSeen_ = first;  // dropped before we saw them
    if (logSeen_ >= written)
        return;
    if (echoLog_) {
        clearProgress();
        for (uint64_t i = logSeen_; i < written; ++i) {
            const eng::Log::Entry& entry = entries[static_cast<size_t>(i - first)];
            err_ << '[' << levelLetter(entry.level) << "] " << entry.tag << ": " << entry.text
                 << '\n';
        }
        err_ << std::flush;
    }
    // Moves on even when echoing is off, so the position always follows the log.
    logSeen_ = written;
}

void HostConsole::progress(int scene, double seconds) {
    if (terminal_) {
        // Four redraws a game second are plenty, however fast the frames run.
        if (scene == lastScene_ && progressShown_ && seconds - lastProgress_ < 0.25)
            return;
        out_ << "\r\x1b[K" << progressText(scene, seconds) << std::flush;
        progressShown_ = true;
    } else {
        // Compares whole seconds: going from 1.98 to 2.01 writes a line, 2.01 to 2.03 doesn't. A
        // scene change writes at once. The starting values of -1 let the first call through.
        if (scene == lastScene_ && std::floor(seconds) <= std::floor(lastProgress_))
            return;
        out_ << progressText(scene, seconds) << '\n' << std::flush;
    }
    lastScene_ = scene;
    lastProgress_ = seconds;
}

void HostConsole::message(const std::string& text) {
    clearProgress();
    out_ << text << '\n' << std::flush;
}

void HostConsole::error(const std::string& text) {
    clearProgress();
    err_ << text << '\n' << std::flush;
}

// Unlike clearProgress(), this leaves the last progress text on screen and moves below it.
void HostConsole::finish() {
    if (terminal_ && progressShown_) {
        out_ << '\n' << std::flush;
        progressShown_ = false;
    }
}

}  // namespace host
