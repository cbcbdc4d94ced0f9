#pragma once

#include <map>
#include <string>
#include <vector>

#include "engine/base/Types.h"
#include "host/PlayScript.h"

namespace host {

class HostSession;

// What a script run came to.
struct ScriptReport {
    bool ok = true;
    std::string failure;  // "<script>:<line>: <command>: <why>", empty when ok
    int failedLine = 0;
    size_t expectationsMet = 0;
    size_t expectationsTotal = 0;
    std::vector<std::string> shots;  // files written
};

// Plays a script against a running session. Time advances in whole frames; taps and keys land
// between two frames. The first failed expectation (or a command that cannot be carried out)
// ends the run.
class ScriptRunner {
  public:
    ScriptRunner(HostSession& session, std::string scriptName);
    ScriptReport run(const PlayScript& script);

  private:
    // Empty when the command held; otherwise why not.
    std::string execute(const ScriptCommand& command, ScriptReport& report);
    std::string expectNode(const ScriptCommand& command);
    std::string expectSetting(const ScriptCommand& command);
    // Moves the touch once a frame over `seconds` (in one move without a frame for 0) along the
    // points, each reached.
    void glide(int id, const std::vector<eng::Vec2>& points, double seconds);

    // A finger that is down: its touch and where it is.
    struct Finger {
        int id = 0;
        eng::Vec2 at;
    };

    HostSession& session_;
    std::string scriptName_;
    std::map<int, Finger> fingers_;
};

}  // namespace host
