/*
 * Plays the game with seeded random gestures and collects faults as text instead of failing the
 * test itself. Each frame of play may start a back press or a gesture, advances the engine, reads
 * the hint hand, then moves the held fingers along their paths. A gesture either follows that hint
 * or heads for random places off the HUD. Leaving lifts the fingers, closes open panels and
 * presses the way out until the map shows, then looks for loops still playing. Random draws depend
 * on the game's state, so a seed repeats a run only if the game behaves the same.
 */
#include "tests/support/Monkey.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <initializer_list>

#include "engine/audio/RecordingAudio.h"
#include "engine/core/Engine.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "engine/testing/EngineHarness.h"
#include "framework/managers/LumoScreenManager.h"
#include "framework/views/LumoBaseView.h"
#include "framework/views/LumoButtonLayer.h"
#include "framework/views/LumoEffectLayer.h"
#include "framework/views/LumoMainLayer.h"
#include "framework/views/LumoUiLayer.h"
#include "screens/HomeView.h"
#include "screens/MapView.h"
#include "tests/support/GameHarness.h"
#include "tests/support/VisibleArea.h"

namespace {

constexpr const char* kPointsKey = "achievementNum";
// Fingers rest a sixth of a second on average between gestures; a second finger joins a held
// one about once a second.
constexpr float kFirstFingerChance = 1.0f / 10;
constexpr float kSecondFingerChance = 1.0f / 60;
// The back key about once a minute.
constexpr float kBackKeyChance = 1.0f / 3600;
// A way out pressed and not answered is pressed again after this long.
constexpr float kPressAgain = 1.5f;
// A panel's close button is pressed again after this long, and at most this often in all.
constexpr float kCloseAgain = 1.0f;
constexpr int kMostCloses = 12;

// A node counts as shown only if it and all its ancestors are visible. Null gives true, so callers
// check for it first.
bool shownOnScreen(const eng::Node* node) {
    for (; node; node = node->getParent()) {
        if (!node->isVisible())
            return false;
    }
    return true;
}

// Gathers a visible subtree, parents before children. A hidden node cuts off its whole branch,
// while a node without area is left out but its children are still visited.
void collect(eng::Node* node, std::vector<eng::Node*>& out) {
    if (!node || !node->isVisible())
        return;
    if (node->getContentSize().width > 0 && node->getContentSize().height > 0)
        out.push_back(node);
    for (eng::Node* child : node->getChildren())
        collect(child, out);
}

CURRENTSCENE currentScene() {
    return LumoScreenManager::getInstance()->getCurrentScene();
}

}  // namespace

// The game harness must already exist: the window size and the starting points are read here, so
// points stored by an earlier run do not count as a change.
Monkey::Monkey(GameHarness& game, unsigned seed)
    : game_(game),
      seed_(seed),
      rng_(seed),
      window_(eng::Engine::getInstance().getWindow().getSize()) {
    fingers_[0].id = 0;
    fingers_[1].id = 1;
    points_ = game_.settings().getInt(kPointsKey, 0);
    const char* trace = std::getenv("MONKEY_TRACE");
    // Unset, empty and exactly "0" leave tracing off; any other value turns it on.
    trace_ = trace && *trace && std::string(trace) != "0";
}

// Fingers still down when the time is up stay down, so a following call continues their gestures
// and leave() ends them.
void Monkey::play(float seconds) {
    const int frames = game_.engine().framesFor(seconds);
    for (int frame = 0; frame < frames; ++frame) {
        Finger& first = fingers_[0];
        Finger& second = fingers_[1];
        // The back key waits until no finger is down, so it never interrupts a gesture.
        if (!first.down && !second.down && chance(kBackKeyChance)) {
            if (trace_)
                std::printf("monkey trace: scene %d back key\n", static_cast<int>(currentScene()));
            game_.pressBack();
        } else if (!first.down && !second.down && chance(kFirstFingerChance)) {
            begin(first);
        }
        // True only when exactly one finger is down. The free one joins, which may be the first
        // finger if the second outlasted it.
        if (first.down != second.down && chance(kSecondFingerChance))
            begin(first.down ? second : first);
        game_.engine().advanceFrames(1);
        watchHint();
        for (Finger& finger : fingers_) {
            if (finger.down)
                step(finger);
        }
        // Checks on frames 0, 30, 60 and so on; the check after the loop catches a drop in the
        // remaining frames.
        if (frame % 30 == 0)
            checkPoints();
    }
    checkPoints();
}

void Monkey::begin(Finger& finger) {
    finger.path.clear();
    // With a hand on screen about 40% of gestures follow it. When followHint() refuses, it has
    // changed nothing, and the random choice below fills the path.
    if (!(chance(0.4f) && followHint(finger))) {
        finger.at = pickPoint();
        // Both bounds are included, so of ten equally likely values four give a tap, four a drag
        // and two a hold.
        const int kind = uniform(0, 9);
        if (kind < 4) {  // a tap
            finger.path.emplace_back(jitter(finger.at, 8), uniform(1, 8));
        } else if (kind < 8) {  // a drag, now and then through a second place
            finger.path.emplace_back(pickPoint(), uniform(10, 90));
            if (chance(0.3f))
                finger.path.emplace_back(pickPoint(), uniform(10, 60));
        } else {  // a hold that wanders a little
            finger.path.emplace_back(jitter(finger.at, 20), uniform(20, 150));
        }
    }
    finger.cancel = chance(0.05f);
    finger.down = true;
    ++gestures_;
    // The finger runs through its path even if nobody takes the touch; claimed_ counts only the
    // taken ones against gestures_.
    const bool taken = game_.engine().touchBegin(finger.id, finger.at);
    claimed_ += taken ? 1 : 0;
    if (trace_) {
        std::printf("monkey trace: scene %d finger %d down at (%.0f, %.0f)%s, %zu places\n",
                    static_cast<int>(currentScene()), finger.id, finger.at.x, finger.at.y,
                    taken ? " taken" : "", finger.path.size());
    }
}

// Fills the start and path from the hint last seen by watchHint(), or returns false if no hand was
// on screen. The places are not tested against the HUD, unlike those from pickPoint().
bool Monkey::followHint(Finger& finger) {
    if (!hint_.hand)
        return false;
    if (!hint_.glides) {
        finger.at = jitter(hint_.to, 6);
        finger.path.emplace_back(jitter(finger.at, 4), uniform(1, 20));
        return true;
    }
    // From the tool to the target, then rubbing about it as many steps want.
    finger.at = jitter(hint_.from, 6);
    finger.path.emplace_back(jitter(hint_.to, 10), uniform(20, 80));
    // Half of the gestures rub close to the target and half sweep widely, with 0 to 40 extra
    // places, each lasting 3 to 12 frames.
    const float reach = chance(0.5f) ? 60.0f : 180.0f;
    for (int k = uniform(0, 40); k > 0; --k)
        finger.path.emplace_back(jitter(hint_.to, reach), uniform(3, 12));
    return true;
}

// Learns where a hint points by watching its hand move, one sample per frame. A gliding hand takes
// precedence over a tapping one, and with neither the hint is cleared.
void Monkey::watchHint() {
    LumoEffectLayer* effects = LumoEffectLayer::getInstance();
    const eng::Node* tap = effects->getChildByName("click_head");
    const eng::Node* glide = effects->getChildByName("move_head");
    const eng::Node* hand = glide ? glide : tap;
    if (!hand) {
        hint_ = Hint();
        return;
    }
    const eng::Vec2 at = effects->convertToWorldSpace(hand->getPosition());
    // A different node means a new hint: both ends start at its present place, and the target is
    // learnt in later frames. The stored pointer serves only for identity and is not dereferenced.
    if (hand != hint_.hand) {
        hint_.hand = hand;
        hint_.glides = hand == glide;
        hint_.from = at;
        hint_.to = at;
        return;
    }
    const eng::Vec2 far = hint_.to - hint_.from;
    const eng::Vec2 now = at - hint_.from;
    // Keeps the farthest place from the start, comparing squared distances. From (100, 100), a
    // hand at (160, 180) gives 10000 and becomes the target; on its way back at (130, 140) it
    // gives 2500, so the target stays.
    if (now.x * now.x + now.y * now.y > far.x * far.x + far.y * far.y)
        hint_.to = at;
}

void Monkey::step(Finger& finger) {
    // The lift comes one frame after the last move, so the game sees the finger at its final place
    // first.
    if (finger.path.empty()) {
        lift(finger);
        return;
    }
    auto& [to, frames] = finger.path.front();
    // Covering 1/frames of what is left while frames counts down gives an even speed: from 0 to 30
    // in 3 frames goes 10, 20, 30. The max() keeps a count of zero from dividing by zero.
    finger.at = finger.at + (to - finger.at) * (1.0f / static_cast<float>(std::max(frames, 1)));
    if (--frames <= 0) {
        // Must come before the erase, as `to` refers into the element being removed.
        finger.at = to;
        finger.path.erase(finger.path.begin());
    }
    game_.engine().touchMove(finger.id, finger.at);
}

void Monkey::lift(Finger& finger) {
    // Lets leave() call this for both fingers without sending an end for one that is up.
    if (!finger.down)
        return;
    finger.down = false;
    if (finger.cancel)
        game_.engine().touchCancel(finger.id, finger.at);
    else
        game_.engine().touchEnd(finger.id, finger.at);
}

// Returns early with a fault if the limit passes or the panels keep coming back, and then skips
// the loop check. If the map already shows, only the checks at the end run.
void Monkey::leave(float limit) {
    for (Finger& finger : fingers_)
        lift(finger);
    const float tick = 0.1f;
    // The clock of the limit starts with the first press of the way out itself; panels the
    // player opened are closed first, each in its own time.
    float sinceWayOut = -1;
    float untilPress = 0;
    int closes = 0;
    while (!mapShown()) {
        // The starting -1 means the way out has not been tried, so closing panels cannot use up a
        // non-negative limit.
        if (sinceWayOut > limit) {
            fault("the map was not reached " + std::to_string(limit) +
                  " s after pressing the way out (scene " + std::to_string(currentScene()) + ")");
            return;
        }
        if (untilPress <= 0) {
            eng::Node* target = openPanelClose();
            untilPress = kPressAgain;
            if (target) {
                untilPress = kCloseAgain;
                // Twelve presses are allowed; finding a close button for the thirteenth time is
                // the fault. The count covers all panels together, not each one.
                if (++closes > kMostCloses) {
                    fault("the panels over the screen did not close after " +
                          std::to_string(kMostCloses) + " presses on their close buttons");
                    return;
                }
            } else {
                target = wayOut();
                // Starts even if wayOut() gives null, so a screen without a button to press still
                // runs into the limit. Once started, the clock keeps running through panels that
                // open later.
                if (sinceWayOut < 0)
                    sinceWayOut = 0;
            }
            if (target) {
                const eng::Vec2 at = GameHarness::worldCentre(target);
                const bool taken = game_.tap(at);
                if (trace_) {
                    std::printf("monkey trace: way out, scene %d, \"%s\" at (%.0f, %.0f)%s\n",
                                static_cast<int>(currentScene()),
                                eng::EngineHarness::pathOf(target).c_str(), at.x, at.y,
                                taken ? " taken" : "");
                }
            }
        }
        game_.advance(tick);
        untilPress -= tick;
        if (sinceWayOut >= 0)
            sinceWayOut += tick;
    }
    // The overlay tiles away; loops of the station left must have stopped by then.
    game_.advance(1.0f);
    for (const eng::RecordingAudio::Effect& effect : game_.audio().getEffects()) {
        if (effect.loop && effect.playing)
            fault("the loop " + effect.file + " still plays on the map");
    }
    checkPoints();
}

// Null on the home screen if its view or start button is not there, and also on the map, where
// nothing needs pressing while its view is still awaited.
eng::Node* Monkey::wayOut() const {
    if (currentScene() == SCENE_HOME) {
        auto* home = dynamic_cast<HomeView*>(LumoMainLayer::getInstance()->getUINode());
        return home ? home->findUINodeOrNull("start") : nullptr;
    }
    return currentScene() == SCENE_MAP ? nullptr : LumoButtonLayer::getInstance()->getMapButton();
}

bool Monkey::mapShown() const {
    // Both the scene id and the view must match; either alone keeps leave() waiting.
    return currentScene() == SCENE_MAP &&
           dynamic_cast<MapView*>(LumoMainLayer::getInstance()->getUINode()) != nullptr;
}

eng::Node* Monkey::openPanelClose() const {
    // Panels go on the UI layer or straight onto the running scene, above the root layers.
    std::vector<eng::Node*> roots(1, LumoUiLayer::getInstance());
    if (eng::Scene* scene = game_.scene()) {
        for (eng::Node* child : scene->getChildren()) {
            // The UI layer is already the first root, and the main layer is left out so that a
            // node named "close" inside a station is not taken for a panel's button.
            if (dynamic_cast<LumoBaseView*>(child) && child != LumoUiLayer::getInstance() &&
                child != LumoMainLayer::getInstance())
                roots.push_back(child);
        }
    }
    eng::Node* found = nullptr;
    std::function<void(eng::Node*)> visit = [&](eng::Node* node) {
        if (!node || !node->isVisible())
            return;
        // Later matches replace earlier ones, so the last in visiting order wins and panels
        // directly on the scene come before those on the UI layer.
        if (node->getName() == "close" || node->getName() == "btn_close")
            found = node;
        for (eng::Node* child : node->getChildren())
            visit(child);
    };
    for (eng::Node* root : roots)
        visit(root);
    return found;
}

void Monkey::checkPoints() {
    const int now = game_.settings().getInt(kPointsKey, 0);
    if (now < points_)
        fault("the stored points went down from " + std::to_string(points_) + " to " +
              std::to_string(now));
    // Keeps the highest value seen. After 50, a drop to 40 is a fault, and a later 45 is one too,
    // because the mark stays at 50.
    points_ = std::max(points_, now);
}

void Monkey::fault(const std::string& what) {
    faults_.push_back("seed " + std::to_string(seed_) + ": " + what);
}

// Tries up to 20 points, about half of them near a visible node, and falls back to the window's
// centre without testing it. The test follows the jitter, which can push a point onto the HUD or
// out of the visible area.
eng::Vec2 Monkey::pickPoint() {
    for (int attempt = 0; attempt < 20; ++attempt) {
        eng::Vec2 point = randomPoint();
        if (chance(0.5f)) {
            if (eng::Node* node = randomVisibleNode())
                point = jitter(GameHarness::worldCentre(node), 12);
        }
        if (!onHud(point) && VisibleArea::current().containsPoint(point))
            return point;
    }
    return {window_.width / 2, window_.height / 2};
}

eng::Vec2 Monkey::randomPoint() {
    const eng::Rect area = VisibleArea::current();
    return {uniform(area.getMinX(), area.getMaxX()), uniform(area.getMinY(), area.getMaxY())};
}

// Gathers the nodes anew on each call, so no pointer outlives a frame in which the game may delete
// it.
eng::Node* Monkey::randomVisibleNode() {
    std::vector<eng::Node*> nodes;
    collect(LumoMainLayer::getInstance(), nodes);
    collect(LumoUiLayer::getInstance(), nodes);
    if (eng::Scene* scene = game_.scene()) {
        for (eng::Node* child : scene->getChildren()) {
            if (dynamic_cast<LumoBaseView*>(child) && child != LumoUiLayer::getInstance() &&
                child != LumoMainLayer::getInstance())
                collect(child, nodes);
        }
    }
    if (nodes.empty())
        return nullptr;
    // The upper bound is included, hence size minus one.
    return nodes[static_cast<size_t>(uniform(0, static_cast<int>(nodes.size()) - 1))];
}

bool Monkey::onHud(const eng::Vec2& point) const {
    LumoButtonLayer* hud = LumoButtonLayer::getInstance();
    if (!hud->isVisible())
        return false;
    const std::initializer_list<eng::Node*> buttons = {
        hud->getSetOnButton(),       hud->getSetOffButton(),  hud->getHomeButton(),
        hud->getAchievementButton(), hud->getMusicOnButton(), hud->getMusicOffButton(),
        hud->getCommonButton(),      hud->getMapButton(),     hud->getNextButton()};
    // Wider than the jitter of 8 that begin() gives a tap, so a tap picked just outside this
    // margin does not slide onto the button itself. A box of 60 by 40 is tested as 84 by 64.
    const float margin = 12;
    auto near = [&](const eng::Node* node) {
        if (!node || !shownOnScreen(node))
            return false;
        eng::Rect box = LumoScreenManager::getScreenNodeBox(node);
        box.origin = box.origin - eng::Vec2(margin, margin);
        box.size.width += 2 * margin;
        box.size.height += 2 * margin;
        return box.containsPoint(point);
    };
    for (eng::Node* button : buttons) {
        if (near(button))
            return true;
    }
    // This view is tested by its visible parts, each with the same margin, rather than as one box.
    if (LumoBaseView* more = hud->getMoreGamesBtnView()) {
        std::vector<eng::Node*> parts;
        collect(more, parts);
        for (eng::Node* part : parts) {
            if (near(part))
                return true;
        }
    }
    return false;
}

eng::Vec2 Monkey::jitter(const eng::Vec2& point, float radius) {
    return point + eng::Vec2(uniform(-radius, radius), uniform(-radius, radius));
}

// Includes both ends and needs lo <= hi. The argument types select between this and the float
// version, so uniform(0, 1) yields just 0 or 1.
int Monkey::uniform(int lo, int hi) {
    return std::uniform_int_distribution<int>(lo, hi)(rng_);
}

float Monkey::uniform(float lo, float hi) {
    return std::uniform_real_distribution<float>(lo, hi)(rng_);
}

// Each call uses up a draw, so adding or reordering calls changes what a given seed plays.
bool Monkey::chance(float p) {
    return uniform(0.0f, 1.0f) < p;
}
