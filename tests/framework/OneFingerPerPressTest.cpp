// One finger per press: the touch a view claimed keeps its press; a touch that began elsewhere
// neither replaces, moves nor ends it, and a pop-up does not let it through to the screen below.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/scene/Node.h"
#include "engine/testing/EngineHarness.h"
#include "framework/managers/LumoScreenManager.h"
#include "framework/views/LumoBaseView.h"
#include "framework/views/LumoMainLayer.h"
#include "framework/views/LumoUiLayer.h"
#include "framework/views/SUIView.h"
#include "tests/support/GameHarness.h"

namespace {

// Two 100 x 100 buttons, "a" centred at (200, 500) and "b" at (480, 500). It claims every touch
// (a pop-up) or only touches on a button (a screen), and records what its hooks hear.
template <class Base>
class Buttons : public Base {
  public:
    void onRun() override {
        eng::Node* ui = eng::Node::create();
        this->addChild(ui);
        this->setUINode(ui);
        for (const auto& [name, x] : {std::pair<const char*, float>{"a", 200}, {"b", 480}}) {
            eng::Node* button = eng::Node::create();
            button->setName(name);
            button->setAnchorPoint({0.5f, 0.5f});
            button->setContentSize({100, 100});
            button->setPosition(x, 500);
            ui->addChild(button);
        }
    }
    bool onTouchBegan(eng::Touch* touch, eng::Event*) override {
        this->setClickNode(nullptr);
        for (eng::Node* button : this->getUINode()->getChildren()) {
            if (LumoBaseView::getIsClickNode(button, touch->getLocation()))
                this->setClickNode(button);
        }
        heard.push_back("began " + std::to_string(touch->getId()));
        return modal || this->getClickNode();
    }
    void onTouchMoved(eng::Touch* touch, eng::Event*) override {
        heard.push_back("moved " + std::to_string(touch->getId()));
    }
    void onTouchEnded(eng::Touch* touch, eng::Event*) override {
        eng::Node* pressed = this->getClickNode();
        heard.push_back("ended " + std::to_string(touch->getId()) + " " +
                        (pressed ? pressed->getName() : "-"));
    }
    bool modal = true;
    std::vector<std::string> heard;
};
using PopUp = Buttons<SUIView>;
using Screen = Buttons<LumoBaseView>;

class OneFingerPerPress : public ::testing::Test {
  protected:
    void SetUp() override {
        game = std::make_unique<GameHarness>(GameHarness::withConsent());
        game->launch();
        LumoScreenManager::getInstance()->changeScene(SCENE_MAP, false);
        game->advance(1);
        screen = eng::createView<Screen>();
        screen->modal = false;
        LumoMainLayer::getInstance()->addChild(screen);
        popUp = eng::createView<PopUp>();
        LumoUiLayer::getInstance()->addChild(popUp);
        game->advance(0.1f);
    }
    static constexpr eng::Vec2 kA{200, 500};
    static constexpr eng::Vec2 kB{480, 500};
    static constexpr eng::Vec2 kOff{340, 800};
    using Heard = std::vector<std::string>;
    std::unique_ptr<GameHarness> game;
    Screen* screen = nullptr;
    PopUp* popUp = nullptr;
};

TEST_F(OneFingerPerPress, ASecondFingerNeitherReplacesMovesNorEndsThePressAndStaysOnThePopUp) {
    struct Case {
        const char* what;
        std::vector<int> order;  // finger 1 down, finger 2 down, then the fingers lifted in order
        eng::Vec2 second;
    };
    const Case cases[] = {
        {"the first finger lifts first", {1, 2}, kB},
        {"the second finger lifts first", {2, 1}, kB},
        {"the second finger off every button", {2, 1}, kOff},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        popUp->heard.clear();
        ASSERT_TRUE(game->touchDown(1, kA));
        EXPECT_TRUE(game->touchDown(2, c.second));  // the pop-up's, so nothing below gets it
        game->touchMove(2, kA);
        game->touchMove(1, kA + eng::Vec2(5, 0));
        for (int finger : c.order)
            game->touchUp(finger);
        EXPECT_EQ(popUp->heard, (Heard{"began 1", "moved 1", "ended 1 a"}));
        EXPECT_TRUE(screen->heard.empty());
    }
    // Once the press is over a finger presses again.
    popUp->heard.clear();
    game->touchDown(3, kB);
    game->touchUp(3);
    EXPECT_EQ(popUp->heard, (Heard{"began 3", "ended 3 b"}));
}

TEST_F(OneFingerPerPress, AScreenKeepsItsPressAndACancelEndsItLikeARelease) {
    popUp->removeFromParent();
    ASSERT_TRUE(game->touchDown(1, kB));
    EXPECT_TRUE(game->touchDown(2, kA));
    game->engine().touchCancel(2, kA);
    game->engine().touchCancel(1, kB);
    EXPECT_EQ(screen->heard, (Heard{"began 1", "ended 1 b"}));
    // A touch the screen does not claim holds no press.
    screen->heard.clear();
    game->touchDown(3, kOff);
    game->touchDown(4, kA);
    game->touchUp(4);
    game->touchUp(3);
    EXPECT_EQ(screen->heard, (Heard{"began 3", "began 4", "ended 4 a"}));
}

TEST_F(OneFingerPerPress, APressWhoseEndTheViewMissedIsOverOnceItsFingerIsUp) {
    game->touchDown(1, kA);
    // The listener is off while the finger lifts: the end never reaches the pop-up.
    popUp->clearEvent(true);
    game->touchUp(1);
    popUp->clearEvent(false);
    popUp->heard.clear();
    game->touchDown(2, kB);
    game->touchUp(2);
    EXPECT_EQ(popUp->heard, (Heard{"began 2", "ended 2 b"}));

    // A repeated id is a new touch: it presses anew.
    popUp->heard.clear();
    game->touchDown(5, kA);
    game->touchDown(5, kB);
    game->touchUp(5);
    EXPECT_EQ(popUp->heard, (Heard{"began 5", "began 5", "ended 5 b"}));
}

}  // namespace
