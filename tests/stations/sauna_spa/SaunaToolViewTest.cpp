// The sauna's pickers as a player taps them: nothing before the button comes in, the tap hint at
// the end of the entrance, the items' fly-out, the grey tint of the choice, "sure" only after a
// choice, and the exit after which the group takes no more taps.
#include <gtest/gtest.h>

#include "framework/managers/LumoData.h"
#include "framework/toolkit/Marker.h"
#include "framework/views/LumoEffectLayer.h"
#include "tests/stations/sauna_spa/SaunaFixture.h"

namespace {

const eng::Color3B kGrey = Marker::kGrey;

class SaunaToolViewTest : public sauna_test::SaunaFixture {
  protected:
    eng::Node* tapHint() const {
        return LumoEffectLayer::getInstance()->getChildByName("click_head");
    }
};

TEST_F(SaunaToolViewTest, NothingOnTheBarCanBeTappedBeforeTheButtonComesIn) {
    for (const char* group : {"tool1", "tool2", "tool3"}) {
        for (eng::Node* item : bar()->getToolNode()->getChildByName(group)->getChildren()) {
            EXPECT_FALSE(item->isVisible());
            EXPECT_FALSE(game->tap(centre(item))) << group << "/" << item->getName();
        }
    }
    EXPECT_EQ(LumoData::getInstance()->getYuPaoNum(), 0);
}

TEST_F(SaunaToolViewTest, TheRobePickerFromEntranceToExit) {
    eng::Node* button = barNode("tool1", "yifu");
    const eng::Vec2 home = button->getPosition();
    game->advance(SaunaView::kFirstStepDelay + kSlack);
    EXPECT_GT(button->getPositionX(), home.x);
    EXPECT_EQ(tapHint(), nullptr);
    game->advance(Picker::kMove);
    EXPECT_EQ(button->getPosition(), home);
    ASSERT_NE(tapHint(), nullptr);

    ASSERT_TRUE(tap(button));
    EXPECT_EQ(tapHint(), nullptr);
    EXPECT_FLOAT_EQ(button->getScale(), 1);  // the pulse stops
    game->advance(Picker::kMove + kSlack);
    eng::Node* sure = barNode("tool1", "sure");
    EXPECT_FALSE(sure->isVisible());
    EXPECT_FALSE(game->tap(centre(sure)));  // no confirming without a choice

    eng::Node* first = barNode("tool1", "yifu_ui", 1);
    eng::Node* second = barNode("tool1", "yifu_ui", 2);
    ASSERT_TRUE(tap(first));
    EXPECT_EQ(first->getColor(), kGrey);
    EXPECT_TRUE(sure->isVisible());
    EXPECT_EQ(picture(node("ren/yifu")), "1/1/yuyi1.png");
    const int sparkles = sounds("dress.mp3");
    ASSERT_TRUE(tap(second));
    EXPECT_EQ(first->getColor(), eng::Color3B::WHITE);
    EXPECT_EQ(second->getColor(), kGrey);
    EXPECT_EQ(LumoData::getInstance()->getYuPaoNum(), 2);
    EXPECT_EQ(picture(node("ren/yifu")), "1/1/yuyi2.png");
    // The robe sparkles again; "sure", already up, does not.
    EXPECT_EQ(sounds("dress.mp3"), sparkles + 1);

    ASSERT_TRUE(tap(sure));
    EXPECT_EQ(step(), SAUNA_STEP_STOVE);
    eng::Node* group = bar()->getToolNode()->getChildByName("tool1");
    tap(first);  // a group on its way out takes no more taps
    EXPECT_EQ(LumoData::getInstance()->getYuPaoNum(), 2);
    game->advance(Picker::kMove + kSlack);
    EXPECT_FALSE(group->isVisible());
    EXPECT_EQ(group->getPosition(), eng::Vec2(0, -300));
    EXPECT_FALSE(game->tap(centre(first)));
    EXPECT_EQ(LumoData::getInstance()->getYuPaoNum(), 2);
    EXPECT_EQ(step(), SAUNA_STEP_STOVE);
}

TEST_F(SaunaToolViewTest, ACupButtonTappedWhileComingInStopsThereAndNoHintFollows) {
    playTo(SAUNA_STEP_CUP);
    eng::Node* button = barNode("tool2", "beizi");
    game->advance(0.2f);
    const eng::Vec2 stopped = button->getPosition();
    ASSERT_TRUE(tap(button));
    game->advance(Picker::kMove + kSlack);
    EXPECT_EQ(button->getPosition(), stopped);
    EXPECT_EQ(tapHint(), nullptr);
    EXPECT_TRUE(barNode("tool2", "beizi_ui", 1)->isVisible());

    // A second tap on the button flies nothing out again.
    eng::Node* cup = barNode("tool2", "beizi_ui", 3);
    const eng::Vec2 place = cup->getPosition();
    ASSERT_TRUE(tap(button));
    EXPECT_EQ(cup->getPosition(), place);
}

TEST_F(SaunaToolViewTest, EachFruitTapDropsTheNewFruitIntoTheJugFromAbove) {
    playTo(SAUNA_STEP_FRUIT);
    game->advance(Picker::kMove + kSlack);
    ASSERT_TRUE(tap(barNode("tool3", "shuiguo")));
    game->advance(Picker::kMove + kSlack);
    eng::Node* fruit = jug()->getChildByName("shuiguo");
    EXPECT_FALSE(fruit->isVisible());
    const eng::Vec2 place = fruit->getPosition();
    for (int tag : {3, 1}) {
        ASSERT_TRUE(tap(barNode("tool3", "shuiguo_ui", tag)));
        EXPECT_TRUE(fruit->isVisible());
        EXPECT_EQ(fruit->getPosition(), place + eng::Vec2(0, 300));
        EXPECT_EQ(picture(fruit), SaunaPictures::numbered("1/1/shuiguo", tag));
        game->advance(SaunaZhaZhiView::kFruitFall + kSlack);
        EXPECT_EQ(fruit->getPosition(), place);
    }
    EXPECT_EQ(LumoData::getInstance()->getShuiGuoNum(), 1);
}

}  // namespace
