#pragma once

#include <cstdint>
#include <ostream>
#include <string>

namespace eng {
class Log;
}

namespace host {

// The host's terminal output: the engine's log lines on the error stream, a progress line with
// the scene and the time on the output stream, and messages. On a terminal the progress line is
// redrawn in place (and moved out of the way of other lines); otherwise a progress line is
// written once per second of game time.
class HostConsole {
  public:
    HostConsole(std::ostream& out, std::ostream& err, bool terminal, bool echoLog);

    // Writes the log lines written since the last call.
    void drainLog(const eng::Log& log);
    void progress(int scene, double seconds);
    // A line of its own on the output stream (or the error stream).
    void message(const std::string& text);
    void error(const std::string& text);
    // Ends an in-place progress line.
    void finish();

  private:
    void clearProgress();

    std::ostream& out_;
    std::ostream& err_;
    bool terminal_;
    bool echoLog_;
    uint64_t logSeen_ = 0;
    bool progressShown_ = false;
    double lastProgress_ = -1;
    int lastScene_ = -1;
};

}  // namespace host
