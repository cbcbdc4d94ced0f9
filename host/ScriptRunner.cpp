/*
 * Carries out the commands of a parsed script in order against a session. The text execute returns
 * is empty on success and otherwise the reason that stops the run. Waits and glides step the
 * session themselves, so the next command meets the state they left. A finger held down across
 * commands lives in fingers_, which ties the script's finger number to the session's touch id and
 * last point; taps and drags begin and end a touch of their own.
 */
#include "host/ScriptRunner.h"

#include <algorithm>
#include <optional>

#include "engine/java/ScriptedJavaBridge.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "host/GameProbe.h"
#include "host/HostConsole.h"
#include "host/HostSession.h"
#include "host/NodePath.h"

namespace host {

ScriptRunner::ScriptRunner(HostSession& session, std::string scriptName)
    : session_(session), scriptName_(std::move(scriptName)) {}

// The session is tested before each command but not after the last, so a session that ends during
// the final command leaves the report ok.
ScriptReport ScriptRunner::run(const PlayScript& script) {
    ScriptReport report;
    report.expectationsTotal = script.getExpectationCount();
    const auto fail = [&](const ScriptCommand& at, const std::string& why) {
        report.ok = false;
        report.failedLine = at.line;
        report.failure = scriptName_ + ":" + std::to_string(at.line) + ": " + at.text + ": " + why;
    };
    const std::vector<ScriptCommand>& commands = script.getCommands();
    for (size_t i = 0; i < commands.size(); ++i) {
        const ScriptCommand& command = commands[i];
        if (session_.shouldEnd()) {
            // Lines left over count only when they would have checked something.
            const auto unchecked =
                std::find_if(commands.begin() + static_cast<long>(i), commands.end(),
                             [](const ScriptCommand& c) { return c.isExpectation(); });
            // With "expect scene 2" and "tap 5 5" left over, the expectation is reported as
            // failed; with only the tap left, the report stays ok.
            if (unchecked != commands.end())
                fail(*unchecked, "not run, " + session_.endReason());
            return report;
        }
        const std::string why = execute(command, report);
        if (!why.empty()) {
            fail(command, why);
            return report;
        }
        if (command.isExpectation())
            ++report.expectationsMet;
    }
    return report;
}

std::string ScriptRunner::execute(const ScriptCommand& command, ScriptReport& report) {
    using Kind = ScriptCommand::Kind;
    switch (command.kind) {
        case Kind::Wait:
            session_.advance(command.seconds);
            return "";
        case Kind::TapNode: {
            // The path is looked up when the command runs, and before a touch id is taken, so a
            // missing node fails without leaving a touch begun.
            eng::Node* node = NodePath::find(session_.getScene(), command.name);
            if (!node)
                return "no such node";
            const eng::Vec2 point = NodePath::worldCentre(node);
            const int id = session_.newTouchId();
            session_.touchBegan(id, point);
            session_.touchEnded(id, point);
            return "";
        }
        case Kind::TapPoint: {
            const int id = session_.newTouchId();
            session_.touchBegan(id, command.from);
            session_.touchEnded(id, command.from);
            return "";
        }
        case Kind::Drag: {
            // The list holds both ends as well, since glide works on pairs of neighbours: one
            // point in between makes two legs.
            std::vector<eng::Vec2> points = {command.from};
            points.insert(points.end(), command.through.begin(), command.through.end());
            points.push_back(command.to);
            const int id = session_.newTouchId();
            session_.touchBegan(id, command.from);
            glide(id, points, command.seconds);
            session_.touchEnded(id, command.to);
            return "";
        }
        case Kind::Down: {
            eng::Vec2 point = command.from;
            if (!command.name.empty()) {
                eng::Node* node = NodePath::find(session_.getScene(), command.name);
                if (!node)
                    return "no such node";
                point = NodePath::worldCentre(node);
            }
            const Finger finger{session_.newTouchId(), point};
            fingers_[command.finger] = finger;
            session_.touchBegan(finger.id, point);
            return "";
        }
        case Kind::Move: {
            // The script was checked: a finger moved is down.
            Finger& finger = fingers_[command.finger];
            // The reference stays valid while frames run, because a std::map does not move its
            // elements. The old position starts the path, so it is replaced only afterwards.
            glide(finger.id, {finger.at, command.to}, command.seconds);
            finger.at = command.to;
            return "";
        }
        case Kind::Up: {
            // A copy, because erase destroys the entry while its id and point are still needed to
            // end the touch.
            const Finger finger = fingers_[command.finger];
            fingers_.erase(command.finger);
            session_.touchEnded(finger.id, finger.at);
            return "";
        }
        case Kind::KeyBack:
            session_.pressBack();
            return "";
        case Kind::Background:
            session_.enterBackground();
            return "";
        case Kind::Foreground:
            session_.enterForeground();
            return "";
        case Kind::Shot: {
            std::string error;
            const std::string path = session_.shot(command.name, &error);
            if (path.empty())
                return error;
            report.shots.push_back(path);
            session_.getConsole().message("shot " + path);
            return "";
        }
        case Kind::Tree:
            session_.getConsole().message(NodePath::describeTree(session_.getScene()));
            return "";
        case Kind::ExpectScene: {
            const int scene = session_.getCurrentScene();
            if (scene == command.scene)
                return "";
            return "the scene is " + std::to_string(scene) + " (" + GameProbe::sceneName(scene) +
                   ")";
        }
        case Kind::ExpectNode:
            return expectNode(command);
        case Kind::ExpectSetting:
            return expectSetting(command);
        case Kind::ExpectJava:
            if (session_.getJava().countCallsTo(command.name) > 0)
                return "";
            return "the game has not called " + command.name;
    }
    return "unknown command";
}

// The touch must have begun already, and fewer than two points make no leg to move along. When the
// session should end, the glide stops where it is.
void ScriptRunner::glide(int id, const std::vector<eng::Vec2>& points, double seconds) {
    // One move a frame, the frames shared out over the legs; each point is reached.
    const size_t legs = points.size() - 1;
    const int frames = std::max(1, session_.framesFor(seconds));
    for (size_t leg = 0; leg < legs && !session_.shouldEnd(); ++leg) {
        // Subtracting rounded-down shares makes the legs add up to the whole: 10 frames over 3
        // legs give 3, 3 and 4. Each leg gets at least one step, so 2 frames over 3 legs take 3
        // steps.
        const int steps = std::max(
            1, static_cast<int>(frames * (leg + 1) / legs) - static_cast<int>(frames * leg / legs));
        const eng::Vec2 from = points[leg], to = points[leg + 1];
        for (int k = 1; k <= steps && !session_.shouldEnd(); ++k) {
            if (seconds > 0)
                session_.stepFrame();
            const float f = static_cast<float>(k) / static_cast<float>(steps);
            // The last step uses the end point itself, so float rounding cannot leave the touch
            // beside it. Four steps from x 0 to 100 go to 25, 50, 75 and 100.
            session_.touchMoved(id, k == steps ? to : from + (to - from) * f);
        }
    }
}

// Missing is the one state an absent node satisfies; Hidden needs the node to exist, so a mistyped
// path does not pass as hidden.
std::string ScriptRunner::expectNode(const ScriptCommand& command) {
    using State = ScriptCommand::NodeState;
    eng::Node* node = NodePath::find(session_.getScene(), command.name);
    switch (command.nodeState) {
        case State::Exists:
            return node ? "" : "no such node";
        case State::Missing:
            return node ? "the node exists" : "";
        case State::Visible:
            if (!node)
                return "no such node";
            return NodePath::isShown(node) ? "" : "the node is hidden";
        case State::Hidden:
            if (!node)
                return "no such node";
            return NodePath::isShown(node) ? "the node is shown" : "";
    }
    return "";
}

// A key with nothing stored fails whatever value was expected, and a mismatch reports the stored
// text.
std::string ScriptRunner::expectSetting(const ScriptCommand& command) {
    const std::optional<std::string> stored =
        GameProbe::settingText(session_.getSettings(), command.name);
    if (!stored)
        return "not stored";
    if (GameProbe::settingMatches(*stored, command.value))
        return "";
    return "stored " + *stored;
}

}  // namespace host
