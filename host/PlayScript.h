#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/base/Types.h"

namespace host {

// One line of a play script, as parsed.
struct ScriptCommand {
    enum class Kind {
        Wait,
        TapNode,
        TapPoint,
        Drag,
        Down,
        Move,
        Up,
        KeyBack,
        Background,
        Foreground,
        Shot,
        Tree,
        ExpectScene,
        ExpectNode,
        ExpectSetting,
        ExpectJava,
    };
    enum class NodeState { Visible, Hidden, Exists, Missing };

    Kind kind = Kind::Wait;
    int line = 0;
    std::string text;                // the line as written, without surrounding blanks
    double seconds = 0;              // wait, drag
    eng::Vec2 from;                  // tap X Y, drag start (world points, origin bottom-left)
    eng::Vec2 to;                    // drag end
    std::vector<eng::Vec2> through;  // drag: the points passed between start and end
    std::string name;                // node path (tap, down), shot name, setting key or Java method
    int finger = 0;                  // touch commands: the finger's number, 0 when not given
    std::string value;               // expected setting value (the rest of the line)
    int scene = 0;
    NodeState nodeState = NodeState::Visible;

    bool isExpectation() const { return kind >= Kind::ExpectScene; }
};

struct ScriptError {
    int line = 0;
    std::string message;
};

// A play script: one command per line, blank lines and lines starting with "#" ignored.
//
//   wait SECONDS                     tap NODE-PATH            tap X Y
//   drag X1 Y1 X2 Y2 [X Y ...] SECONDS                        key back
//   down NODE-PATH | down X Y        move X Y [SECONDS]       up
//   background | foreground
//   shot NAME                        tree                     expect scene N
//   expect node NODE-PATH visible|hidden|exists|missing
//   expect setting KEY VALUE         expect java METHOD
//
// A touch command (tap, drag, down, move, up) may end in "finger N", N from 1 to kMaxFinger; down,
// move and up are finger 1 without it, a tap or drag any finger that is up. A finger goes down,
// moves and goes up while others are down; a tap or drag is down and up within its line.
//
// Every line is checked before anything runs, so a typo near the end is reported at once, and so
// are the fingers: one that goes down while down, moves or goes up while up, taps while down or is
// still down at the end.
class PlayScript {
  public:
    // Longest wait or drag a line may ask for, in seconds.
    static constexpr double kMaxSeconds = 3600;
    // Fingers a script may use at once, numbered from 1.
    static constexpr int kMaxFinger = 10;

    static PlayScript parse(const std::string& text);
    // Reads and parses a file; nullopt (and `error`) when it cannot be read.
    static std::optional<PlayScript> load(const std::string& path, std::string* error);

    bool ok() const { return errors_.empty(); }
    const std::vector<ScriptCommand>& getCommands() const { return commands_; }
    const std::vector<ScriptError>& getErrors() const { return errors_; }
    size_t getExpectationCount() const;

    // A shot name is a plain file name: letters, digits, "_", "-" and ".", not starting with ".".
    static bool isValidShotName(const std::string& name);

  private:
    std::vector<ScriptCommand> commands_;
    std::vector<ScriptError> errors_;
};

}  // namespace host
