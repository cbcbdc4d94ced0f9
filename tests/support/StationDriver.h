#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/base/Types.h"
#include "framework/managers/LumoScreenManager.h"
#include "framework/views/LumoMainLayer.h"
#include "tests/support/GameHarness.h"

namespace eng {
class Node;
}

// Switches to `scene` without the transition overlay and returns its screen, the main layer's
// current one, as a View (null when it is not one).
template <class View>
View* enterScene(GameHarness& game, CURRENTSCENE scene) {
    LumoScreenManager::getInstance()->changeScene(scene, false);
    game.advance(0);
    return dynamic_cast<View*>(LumoMainLayer::getInstance()->getUINode());
}

// Drives a station the way a player does, by node paths below a root the test gives (the
// station's UI node), and plays tables of rows: what the player does, then the step the station
// must be in and the states its nodes must have.
//
//   StationDriver station(game, [&] { return view->getUINode(); });
//   station.play({{Act::Tap, "luzi/luzi"},
//                 {Act::Wait, "", "", 2.5f, SAUNA_STEP_BUCKET},
//                 {Act::Drag, "shuitong/shao", "luzi/shitou", 0.5f, 0, {{"shuitong/shao", 0}}}},
//                [&] { return view->getStep(); });
// Paths are looked up when a row runs, so rows may name nodes that appear on the way.
class StationDriver {
  public:
    enum class Act {
        Tap,      // press and release on the centre of `node`
        Press,    // press on `node` and hold
        MoveTo,   // the held touch moves to the centre of `node` over `seconds`
        Release,  // the held touch lifts where it is
        Drag,     // press on `node`, move to `to` over `seconds`, release there
        Wait,     // `seconds` pass
    };
    // A node's expected state after a row; unset fields are not checked.
    struct NodeState {
        std::string path;
        std::optional<uint8_t> opacity;
        std::optional<bool> visible;
    };
    struct Row {
        Act act = Act::Wait;
        std::string node;
        std::string to;
        float seconds = 0;
        int step = 0;  // the station's step after the row; 0 is not checked
        std::vector<NodeState> expect;
    };

    StationDriver(GameHarness& game, std::function<eng::Node*()> root);

    // The node at `path` below the root; a missing one fails the test and gives null.
    eng::Node* node(const std::string& path) const;
    eng::Vec2 centre(const std::string& path) const;

    bool tap(const std::string& path);
    void press(const std::string& path);
    void moveTo(const std::string& path, float seconds);
    void release();
    // From one node's centre to another's over `seconds`, one move a frame, then the release.
    void drag(const std::string& from, const std::string& to, float seconds);
    // The same on nodes found otherwise (items told apart by tag, nodes of pop-ups); a null node
    // fails the test. A move over 0 s reaches its node in one frame.
    void press(eng::Node* node);
    void moveTo(eng::Node* node, float seconds);
    void drag(eng::Node* from, eng::Node* to, float seconds);

    // Runs the rows in order; a failed check names the row.
    void play(const std::vector<Row>& rows, const std::function<int()>& step);

  private:
    GameHarness& game_;
    std::function<eng::Node*()> root_;
    int touch_ = 7000;
    eng::Vec2 at_;
    bool held_ = false;
};
