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
    std::string name;                // node path, shot name, setting key or Java method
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
//   background | foreground
//   shot NAME                        tree                     expect scene N
//   expect node NODE-PATH visible|hidden|exists|missing
//   expect setting KEY VALUE         expect java METHOD
//
// Every line is checked before anything runs, so a typo near the end is reported at once.
class PlayScript {
  public:
    // Longest wait or drag a line may ask for, in seconds.
    static constexpr double kMaxSeconds = 3600;
    // Largest script file read; the demo is a few KiB.
    static constexpr size_t kMaxBytes = 1024 * 1024;

    static PlayScript parse(const std::string& text);
    // Reads and parses a regular file of at most kMaxBytes; nullopt (and `error`) otherwise.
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
