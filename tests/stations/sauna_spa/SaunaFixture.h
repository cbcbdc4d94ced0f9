/*
 * Launches a game, enters the sauna scene and plays it through real touches and advances of the
 * game clock. `playTo` waits for the first step, then hands the current step to `playStep` until
 * the wanted one is reached. `playStep` turns a step into one move made of `pick`, `dropInPopup`
 * or a drag, and then lets enough time pass for the following step to begin. The helpers reach
 * nodes through `sauna`, which belongs to the game opened last, so a node pointer kept from before
 * another `open()` must not be used.
 */
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/scene/Node.h"
#include "engine/scene/Sprite.h"
#include "engine/testing/EngineHarness.h"
#include "framework/managers/LumoSoundManager.h"
#include "stations/sauna_spa/SaunaLuZiView.h"
#include "stations/sauna_spa/SaunaPictures.h"
#include "stations/sauna_spa/SaunaShuiTongView.h"
#include "stations/sauna_spa/SaunaToolView.h"
#include "stations/sauna_spa/SaunaView.h"
#include "stations/sauna_spa/SaunaZhaZhiView.h"
#include "tests/support/GameHarness.h"
#include "tests/support/StationDriver.h"

namespace sauna_test {

// The five choices of one play, by item number.
struct Choices {
    // A number is both the tag of the item to tap or drag and the ending of its picture name: robe
    // 2 taps the `yifu_ui` child tagged 2 and shows 1/1/yuyi2.png.
    int robe = 1;
    int stones = 1;
    int lotion = 1;
    int cup = 1;
    int fruit = 1;
};

// The sauna opened straight from a launched game, and the moves of a player through its steps.
class SaunaFixture : public ::testing::Test {
  protected:
    // A few frames past a timed end.
    static constexpr float kSlack = 0.05f;

    // Read by `open()`, which first runs from `SetUp()` and not from a constructor, so an override
    // in a derived fixture takes effect.
    virtual GameHarness::Options harnessOptions() const { return GameHarness::withConsent(); }
    // Can be called again in the middle of a test to start over with a new game, scene and driver.
    // The driver's lambda reads `sauna` at each call instead of keeping a copy of the pointer.
    void open() {
        game = std::make_unique<GameHarness>(harnessOptions());
        game->launch();
        sauna = enterScene<SaunaView>(*game, SCENE_SAUNA);
        ASSERT_NE(sauna, nullptr);
        driver = std::make_unique<StationDriver>(*game, [this] { return sauna->getUINode(); });
    }
    void SetUp() override { open(); }

    // A missing path is recorded as a failure and null is still returned, because the fatal ASSERT
    // macros work only in functions returning void.
    eng::Node* node(const char* path) const {
        eng::Node* found = sauna->findUINodeOrNull(path);
        EXPECT_NE(found, nullptr) << path;
        return found;
    }
    SaunaToolView* bar() const { return sauna->getToolView(); }
    // Items of one picker share a name and differ by tag. With the default of -1 the tag is
    // ignored and the first child of that name is returned.
    eng::Node* barNode(const char* group, const char* name, int tag = -1) const {
        eng::Node* g = bar()->getToolNode()->getChildByName(group);
        for (eng::Node* child : g->getChildren())
            if (child->getName() == name && (tag < 0 || child->getTag() == tag))
                return child;
        ADD_FAILURE() << group << "/" << name << " " << tag;
        return nullptr;
    }
    SaunaZhaZhiView* juicer() const {
        return dynamic_cast<SaunaZhaZhiView*>(sauna->getChildByName("zhazhi"));
    }
    // Null is an ordinary answer here, meaning that no such pop-up is a direct child of the sauna,
    // so no failure is recorded.
    template <class Popup>
    Popup* popup() const {
        for (eng::Node* child : sauna->getChildren())
            if (auto* found = dynamic_cast<Popup*>(child))
                return found;
        return nullptr;
    }
    static eng::Node* child(eng::Node* root, const char* path) {
        eng::Node* found = root->findByPath(path);
        EXPECT_NE(found, nullptr) << path;
        return found;
    }
    static eng::Node* trayItem(eng::Node* popupUi, int tag) {
        for (eng::Node* item : popupUi->getChildByName("tool")->getChildren())
            if (item->getTag() == tag)
                return item;
        ADD_FAILURE() << "no tray item " << tag;
        return nullptr;
    }
    // A node that is null or no sprite gives a text that equals no file name, so a comparison
    // fails with a readable message instead of crashing.
    static std::string picture(eng::Node* node) {
        auto* sprite = dynamic_cast<eng::Sprite*>(node);
        return sprite ? sprite->getFile() : "(not a picture)";
    }
    static eng::Vec2 centre(const eng::Node* node) { return GameHarness::worldCentre(node); }
    SAUNA_STEP step() const { return sauna->getStep(); }
    bool tap(eng::Node* target) { return game->tapNode(target); }

    // Presses on `from` and moves onto `to` in the next frame, the finger still down: the target
    // is reached as this returns.
    void press(eng::Node* from, eng::Node* to) {
        driver->press(from);
        driver->moveTo(to, 0);
    }
    void release() { driver->release(); }
    void drag(eng::Node* from, eng::Node* to) { driver->drag(from, to, 0); }

    size_t playingLoops() const { return LumoSoundManager::getInstance()->getLoopEffects().size(); }
    // Effects that have ended still count: after the juicer's run `sounds("jiaobanji.mp3")` stays
    // 1 while `playing` returns false.
    int sounds(const std::string& file) const { return game->audio().countEffects(file); }
    bool playing(const std::string& file) const {
        for (const auto& effect : game->audio().getPlayingEffects())
            if (effect.file == file)
                return true;
        return false;
    }

    // --- the player's moves, one step each; each ends once the next step has begun ---
    void pick(const char* group, const char* button, const char* item, int tag) {
        game->advance(0.55f);  // the button's entrance
        ASSERT_TRUE(tap(barNode(group, button)));
        game->advance(0.55f);  // the items' fly-out
        ASSERT_TRUE(tap(barNode(group, item, tag)));
        ASSERT_TRUE(tap(barNode(group, "sure")));
        game->advance(0.55f);  // the group's exit
    }
    // Serves the stove and the bucket alike, taking whichever pop-up the opener brought up. The
    // last wait covers the 2 s sequence, 0.5 s of pop-out and 0.05 s of slack; the step changes
    // only once the pop-up has left.
    void dropInPopup(eng::Node* opener, const char* target, int tag) {
        ASSERT_TRUE(tap(opener));
        game->advance(0.55f);  // the zoom
        LumoBaseView* view = popup<SaunaLuZiView>();
        if (!view)
            view = popup<SaunaShuiTongView>();
        ASSERT_NE(view, nullptr);
        eng::Node* ui = view->getUINode();
        drag(trayItem(ui, tag), child(ui, target));
        game->advance(0.35f);  // the fly-back
        ASSERT_TRUE(tap(child(ui, "sure")));
        game->advance(2.55f);  // the confirm sequence and the pop-out
    }
    void playTo(SAUNA_STEP last, const Choices& with = Choices()) {
        game->advance(SaunaView::kFirstStepDelay + kSlack);
        // Ties `playTo` to a freshly opened sauna: a second call in the same game fails here, as
        // the play is then past the robe.
        ASSERT_EQ(step(), SAUNA_STEP_ROBE);
        while (step() < last) {
            const SAUNA_STEP before = step();
            playStep(before, with);
            // A fatal assertion inside `playStep` leaves only that helper. Without this check a
            // move that failed to advance the step would be repeated forever.
            ASSERT_GT(step(), before) << "after playing step " << before;
        }
        ASSERT_EQ(step(), last);
    }
    void playStep(SAUNA_STEP s, const Choices& with) {
        switch (s) {
            case SAUNA_STEP_ROBE:
                return pick("tool1", "yifu", "yifu_ui", with.robe);
            case SAUNA_STEP_STOVE:
                return dropInPopup(node("luzi/luzi"), "huopen", with.stones);
            case SAUNA_STEP_BUCKET:
                return dropInPopup(node("shuitong/shuitong"), "tong", with.lotion);
            case SAUNA_STEP_LADLE:
            case SAUNA_STEP_LADLE_AGAIN:
                drag(node("shuitong/shao"), node("luzi/shitou"));
                return game->advance(SaunaView::kPourDuration + kSlack);
            case SAUNA_STEP_CUP:
                pick("tool2", "beizi", "beizi_ui", with.cup);
                return game->advance(1.0f);  // the juicer pops in and its jug hops
            // No move ends on this step, since the wait after the cup carries the play on to the
            // fruit. `playTo` therefore cannot stop here.
            case SAUNA_STEP_JUICER:
                return;  // entered and left by the juicer's hop
            case SAUNA_STEP_FRUIT:
                return pick("tool3", "shuiguo", "shuiguo_ui", with.fruit);
            case SAUNA_STEP_JUG_BACK:
                // The jug is a child of the juicer's body and both are named `zhazhiji`; the drop
                // target is the body.
                drag(jug(), child(juicer()->getUINode(), "zhazhiji"));
                return game->advance(0.35f);
            case SAUNA_STEP_SWITCH:
                ASSERT_TRUE(tap(child(juicer()->getUINode(), "zhazhiji/kaiguan")));
                return game->advance(SaunaZhaZhiView::kJuiceDuration + kSlack);
            case SAUNA_STEP_POUR_JUICE:
                drag(jug(), node("beizi"));
                return game->advance(SaunaView::kJuiceSettleDelay + kSlack);
            case SAUNA_STEP_DRINK:
                drag(node("beizi"), node("beizi_zui"));
                return game->advance(SaunaView::kDrinkDuration + SaunaView::kAfterDrinkDelay +
                                     kSlack);
            default:
                FAIL() << "no move for step " << s;
        }
    }
    eng::Node* jug() const { return child(juicer()->getUINode(), "zhazhiji/zhazhiji"); }

    std::unique_ptr<GameHarness> game;
    // Declared after `game` so that it is destroyed first, as it was built on a reference to it.
    std::unique_ptr<StationDriver> driver;
    SaunaView* sauna = nullptr;
};

}  // namespace sauna_test
