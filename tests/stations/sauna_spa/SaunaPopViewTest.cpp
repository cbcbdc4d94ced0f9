// The stove and bucket pop-ups: grown out of their object, they take every touch; each drop on
// the target makes the item the choice until "sure" runs the 2 s sequence and the pop-up leaves.
#include <gtest/gtest.h>

#include "framework/managers/LumoData.h"
#include "framework/views/LumoEffectLayer.h"
#include "tests/stations/sauna_spa/SaunaFixture.h"

namespace {

class SaunaPopViewTest : public sauna_test::SaunaFixture {};

TEST_F(SaunaPopViewTest, TheStoveTakesEveryTouchAndTheLastStoneDroppedIsHeated) {
    playTo(SAUNA_STEP_STOVE);
    ASSERT_TRUE(tap(node("luzi/luzi")));
    auto* stove = popup<SaunaLuZiView>();
    ASSERT_NE(stove, nullptr);
    eng::Node* ui = stove->getUINode();
    EXPECT_FLOAT_EQ(ui->getScale(), 0);  // it grows out of the stove
    game->advance(SaunaView::kPopupOpenDuration + kSlack);
    EXPECT_FLOAT_EQ(ui->getScale(), 1);
    EXPECT_NE(LumoEffectLayer::getInstance()->getChildByName("move_head"), nullptr);

    EXPECT_TRUE(game->tap(eng::Vec2(20, 40)));  // on nothing, yet taken
    eng::Node* sure = child(ui, "sure");
    EXPECT_FALSE(sure->isVisible());

    const int chimes = sounds("dress.mp3");
    drag(trayItem(ui, 1), child(ui, "huopen"));
    EXPECT_EQ(picture(child(ui, "shitou")), "1/1/shitou1.png");
    EXPECT_TRUE(sure->isVisible());
    EXPECT_EQ(sounds("dress.mp3"), chimes + 2);  // the stones and "sure"
    game->advance(0.35f);
    EXPECT_TRUE(trayItem(ui, 1)->isVisible());  // never used up
    drag(trayItem(ui, 3), child(ui, "huopen"));
    EXPECT_EQ(LumoData::getInstance()->getShiTouNum(), 3);
    EXPECT_EQ(sounds("dress.mp3"), chimes + 3);
    game->advance(0.35f);

    ASSERT_TRUE(tap(sure));
    EXPECT_FALSE(sure->isVisible());
    EXPECT_TRUE(child(ui, "shitou_hong")->isVisible());
    drag(trayItem(ui, 2), child(ui, "huopen"));  // no drags once confirmed
    EXPECT_EQ(LumoData::getInstance()->getShiTouNum(), 3);
    game->advance(SaunaPopView::kConfirmDuration);
    EXPECT_EQ(picture(node("luzi/shitou")), "1/1/shitou_hong3.png");
    EXPECT_TRUE(stove->getIsClose());
    EXPECT_TRUE(tap(node("luzi/luzi")));  // swallowed while it pops out
    game->advance(0.5f);
    EXPECT_EQ(popup<SaunaLuZiView>(), nullptr);
    EXPECT_EQ(step(), SAUNA_STEP_BUCKET);
}

TEST_F(SaunaPopViewTest, TheBucketShowsTheBottleAndPoursItsLotionForTwoSeconds) {
    playTo(SAUNA_STEP_BUCKET);
    ASSERT_TRUE(tap(node("shuitong/shuitong")));
    game->advance(SaunaView::kPopupOpenDuration + kSlack);
    auto* bucket = popup<SaunaShuiTongView>();
    ASSERT_NE(bucket, nullptr);
    eng::Node* ui = bucket->getUINode();
    drag(trayItem(ui, 3), child(ui, "tong"));
    eng::Node* bottle = child(ui, "baoyangyeping");
    EXPECT_EQ(picture(bottle), "1/1/baoyangye03.png");
    game->advance(0.35f);

    ASSERT_TRUE(tap(child(ui, "sure")));
    EXPECT_EQ(bottle->getOpacity(), 0);
    EXPECT_TRUE(playing("daoshui.mp3"));
    EXPECT_EQ(picture(child(ui, "tong/baoyangye")), "1/2/shui3.png");
    game->advance(SaunaPopView::kConfirmDuration + kSlack);
    EXPECT_FALSE(playing("daoshui.mp3"));
    EXPECT_EQ(picture(node("shuitong/shui")), "1/1/shui3.png");
    EXPECT_EQ(step(), SAUNA_STEP_BUCKET);
    game->advance(0.5f);
    EXPECT_EQ(step(), SAUNA_STEP_LADLE);
}

}  // namespace
