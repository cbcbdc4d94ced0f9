#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace host {

// The whole program: parses the command line, starts the game and plays the script, the
// seconds or the window. Exit status: 0 when everything asked for held, 1 when an expectation
// failed or the game could not be started, 2 for a bad command line or script.
class HostMain {
  public:
    static constexpr int kOk = 0;
    static constexpr int kFailed = 1;
    static constexpr int kUsage = 2;

    // `terminal`: the output stream is a terminal (the progress line is redrawn in place).
    static int run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
                   bool terminal = false);
};

}  // namespace host
