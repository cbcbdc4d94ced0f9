/*
 * Turns node paths into touches on the engine and checks the station after each. Every path is
 * looked up from the root callback at the moment of use, so screens may be rebuilt between calls.
 * One held touch is tracked by its id, last position and a flag: press() starts it, moveTo()
 * carries it on and release() ends it. play() runs tables of rows on top of these calls.
 */
#include "tests/support/StationDriver.h"

#include <gtest/gtest.h>

#include "engine/scene/Node.h"
#include "engine/testing/EngineHarness.h"

StationDriver::StationDriver(GameHarness& game, std::function<eng::Node*()> root)
    : game_(game), root_(std::move(root)) {}

eng::Node* StationDriver::node(const std::string& path) const {
    // An unset callback and a null root both end as a missing node, so the test fails instead of
    // crashing.
    eng::Node* root = root_ ? root_() : nullptr;
    eng::Node* found = root ? root->findByPath(path) : nullptr;
    if (!found)
        ADD_FAILURE() << "no node at \"" << path << "\"";
    return found;
}

eng::Vec2 StationDriver::centre(const std::string& path) const {
    eng::Node* found = node(path);
    return found ? GameHarness::worldCentre(found) : eng::Vec2();
}

bool StationDriver::tap(const std::string& path) {
    eng::Node* found = node(path);
    return found && game_.tapNode(found);
}

void StationDriver::press(const std::string& path) {
    press(node(path));
}

void StationDriver::press(eng::Node* at) {
    if (!at) {
        ADD_FAILURE() << "press on a missing node";
        return;
    }
    // Only one touch is held at a time, so an earlier one is lifted first. Each press then takes a
    // fresh id, starting at 7001.
    if (held_)
        release();
    at_ = GameHarness::worldCentre(at);
    game_.engine().touchBegin(++touch_, at_);
    held_ = true;
}

void StationDriver::moveTo(const std::string& path, float seconds) {
    moveTo(node(path), seconds);
}

void StationDriver::moveTo(eng::Node* target, float seconds) {
    if (!target) {
        ADD_FAILURE() << "move to a missing node";
        return;
    }
    // The target is measured once, so a node that moves meanwhile is not followed.
    const eng::Vec2 to = GameHarness::worldCentre(target);
    const int frames = std::max(1, game_.engine().framesFor(seconds));
    const eng::Vec2 from = at_;
    for (int k = 1; k <= frames; ++k) {
        game_.engine().advanceFrames(1);
        // With 4 frames the touch lands at 1/4, 1/2 and 3/4 of the way; the last move uses the
        // target itself, free of rounding. Each frame runs before its move, so no frame follows
        // the last one.
        at_ = k == frames ? to : from + (to - from) * (static_cast<float>(k) / frames);
        game_.engine().touchMove(touch_, at_);
    }
}

void StationDriver::release() {
    if (!held_)
        return;
    game_.engine().touchEnd(touch_, at_);
    held_ = false;
}

void StationDriver::drag(const std::string& from, const std::string& to, float seconds) {
    drag(node(from), node(to), seconds);
}

void StationDriver::drag(eng::Node* from, eng::Node* to, float seconds) {
    press(from);
    moveTo(to, seconds);
    release();
}

void StationDriver::play(const std::vector<Row>& rows, const std::function<int()>& step) {
    for (size_t i = 0; i < rows.size(); ++i) {
        const Row& row = rows[i];
        SCOPED_TRACE("row " + std::to_string(i) + " (" + row.node + ")");
        switch (row.act) {
            case Act::Tap:
                tap(row.node);
                break;
            case Act::Press:
                press(row.node);
                break;
            case Act::MoveTo:
                moveTo(row.node, row.seconds);
                break;
            case Act::Release:
                release();
                break;
            case Act::Drag:
                drag(row.node, row.to, row.seconds);
                break;
            case Act::Wait:
                break;
        }
        // MoveTo and Drag have already spent their seconds on the movement; waiting again would
        // double them.
        if (row.act != Act::MoveTo && row.act != Act::Drag && row.seconds > 0)
            game_.advance(row.seconds);
        if (row.step != 0 && step) {
            EXPECT_EQ(step(), row.step);
        }
        for (const NodeState& state : row.expect) {
            eng::Node* n = node(state.path);
            if (!n)
                continue;
            if (state.opacity) {
                EXPECT_EQ(n->getOpacity(), *state.opacity) << state.path;
            }
            if (state.visible) {
                EXPECT_EQ(n->isVisible(), *state.visible) << state.path;
            }
        }
    }
}
