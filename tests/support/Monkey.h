#pragma once

#include <random>
#include <string>
#include <utility>
#include <vector>

#include "engine/base/Types.h"

class GameHarness;
namespace eng {
class Node;
}

// A seeded random player: one or two fingers (touch ids 0 and 1, reused as a phone does) go
// down at random places and times, on random points of the window off the banner's strip, on the
// centres of visible nodes or along the hint hand, and tap, drag and hold; now and then the back
// key. The HUD's buttons are never touched. Then it leaves the way a player does: the HUD's map
// button (the title's start button), closing first a promotion or customer-service panel that is in
// front of it. Faults are collected as lines, each naming the seed, and the same seed plays the
// same game.
class Monkey {
  public:
    Monkey(GameHarness& game, unsigned seed);

    // Plays for `seconds` of game time, a frame at a time; checks that the stored points never
    // go down.
    void play(float seconds);
    // Lifts the fingers that are down, presses the way out and waits until the map is built,
    // for `limit` seconds at most; then checks that no loop effect still plays.
    void leave(float limit);

    const std::vector<std::string>& faults() const { return faults_; }
    // Gestures begun, by either finger.
    int gestures() const { return gestures_; }
    // Gestures whose press a listener took.
    int claimed() const { return claimed_; }

  private:
    struct Finger {
        int id = 0;
        bool down = false;
        eng::Vec2 at;
        // Places still to reach, each with the frames to get there; the release at the last.
        std::vector<std::pair<eng::Vec2, int>> path;
        bool cancel = false;
    };
    // The hint hand as a player reads it: where the tapping hand points, or where the gliding
    // hand starts and how far it gets.
    struct Hint {
        const eng::Node* hand = nullptr;
        bool glides = false;
        eng::Vec2 from;
        eng::Vec2 to;
    };

    void begin(Finger& finger);
    void step(Finger& finger);
    void lift(Finger& finger);
    void watchHint();
    bool followHint(Finger& finger);
    void checkPoints();
    void fault(const std::string& what);

    eng::Vec2 pickPoint();
    eng::Vec2 randomPoint();
    eng::Node* randomVisibleNode();
    bool onHud(const eng::Vec2& point) const;
    eng::Vec2 jitter(const eng::Vec2& point, float radius);
    int uniform(int lo, int hi);
    float uniform(float lo, float hi);
    bool chance(float p);

    // A visible close button of a panel over the screen, null when none is up.
    eng::Node* openPanelClose() const;
    // The title's start button, the HUD's map button elsewhere; null on the map.
    eng::Node* wayOut() const;
    bool mapShown() const;

    GameHarness& game_;
    unsigned seed_;
    std::mt19937 rng_;
    Finger fingers_[2];
    Hint hint_;
    eng::Size window_;
    int points_ = 0;
    int gestures_ = 0;
    int claimed_ = 0;
    // MONKEY_TRACE set: every press and way-out step is printed.
    bool trace_ = false;
    std::vector<std::string> faults_;
};
