// Item lists: cells, taps against scrolls, dragging an icon out and the panel slide.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/base/WeakPtr.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/CellList.h"
#include "framework/views/LumoBaseView.h"
#include "framework/views/LumoEffectLayer.h"
#include "tests/framework/toolkit/TestViews.h"
#include "tests/framework/toolkit/ToolkitFixture.h"

namespace toolkit_test {
namespace {

// A screen below the list that claims every touch it is offered.
class Catcher : public LumoBaseView {
  public:
    // The count goes up just when a touch gets past the list, so 0 after a tap means the list
    // swallowed it.
    bool onTouchBegan(eng::Touch*, eng::Event*) override {
        ++touches;
        return true;
    }
    int touches = 0;
};

class ListViewTest : public ToolkitTest {
  protected:
    void SetUp() override {
        ToolkitTest::SetUp();
        picture("icon_s.png", 62, 62, eng::Color4B(255, 200, 0, 255));  // an icon 79.36 tall
        picture("icon_l.png", 94, 94, eng::Color4B(0, 200, 255, 255));  // an icon 120.32 tall
        catcher = eng::createView<Catcher>();
        LumoMainLayer::getInstance()->addChild(catcher);
        list = eng::createView<TestListView>();
        LumoMainLayer::getInstance()->addChild(list);
    }
    // Even indexes are small icons and odd ones large. The 0.5 s lets the opening scroll finish,
    // since a position read during it would be stale by the time of the press.
    void buildSix(int firstNumber = 0) {
        list->build(
            {"icon_s.png", "icon_l.png", "icon_s.png", "icon_l.png", "icon_s.png", "icon_l.png"},
            firstNumber);
        game->advance(0.5f);
    }
    eng::Vec2 centreOf(size_t i) const { return GameHarness::worldCentre(list->icon(i)); }
    eng::Color3B tint(size_t i) const { return list->icon(i)->getChildByName("icon")->getColor(); }

    Catcher* catcher = nullptr;
    TestListView* list = nullptr;
};

TEST_F(ListViewTest, BeforeItsIconsTheListTakesNoTouch) {
    EXPECT_TRUE(engine().tap({580, 500}));
    EXPECT_EQ(catcher->touches, 1);
    list->onListVisible(true);  // no table view yet: nothing moves
    EXPECT_EQ(list->getUINode()->getNumberOfRunningActions(), 0u);
}

TEST_F(ListViewTest, CellsFitTheirIconsAndATapChoosesOne) {
    buildSix();
    eng::CellList* table = list->getTableView();
    ASSERT_NE(table, nullptr);
    // Cell height follows the icon but has a floor: 62 * 1.28 = 79.36 is raised to 100, while 94 *
    // 1.28 = 120.32 stands as it is.
    EXPECT_FLOAT_EQ(table->getCellRect(0).size.height, 100);
    EXPECT_FLOAT_EQ(table->getCellRect(1).size.height, 94 * 1.28f);
    EXPECT_FLOAT_EQ(table->getCellRect(0).size.width, 160);
    // Shown from the end, then back at the first icon 0.5 s later.
    EXPECT_EQ(table->getContentOffset(), table->getStartOffset());
    EXPECT_EQ(list->icon(0)->getContentSize(), eng::Size(62 * 1.28f, 62 * 1.28f));

    EXPECT_TRUE(engine().tap(centreOf(1)));
    EXPECT_EQ(catcher->touches, 0);  // the list's -1 listener comes first and swallows
    EXPECT_EQ(list->icon(1)->clicked, 1);
    EXPECT_EQ(tint(1), eng::Color3B(166, 166, 166));
    EXPECT_EQ(tint(0), eng::Color3B::WHITE);
    EXPECT_EQ(tint(2), eng::Color3B::WHITE);

    // A touch outside the list area passes on.
    EXPECT_TRUE(engine().tap({300, 500}));
    EXPECT_EQ(catcher->touches, 1);
}

TEST_F(ListViewTest, ScrollingIsNoTapAndMakeUpListsNeverDragOut) {
    buildSix();
    eng::CellList* table = list->getTableView();
    const eng::Vec2 start = table->getContentOffset();
    const eng::Vec2 at = centreOf(0);
    press(3, at);
    move(3, at + eng::Vec2(0, 50));
    // This move ends 80 units sideways, more than the 60 that count for dragging out, so the
    // checks below cover a list on which setIsDroped was not called.
    move(3, at + eng::Vec2(80, 100));  // far sideways too, but dragging out is off
    release(3, at + eng::Vec2(80, 100));
    EXPECT_NE(table->getContentOffset(), start);
    EXPECT_EQ(LumoEffectLayer::getInstance()->getChildByName("drop_view"), nullptr);
    for (size_t i = 0; i < 6; ++i)
        EXPECT_EQ(list->icon(i)->clicked, 0);
}

TEST_F(ListViewTest, AnIconDraggedOutPast60UnitsIsChosenWhereverItIsDropped) {
    buildSix();
    list->setIsDroped(true);
    eng::CellList* table = list->getTableView();
    const eng::Vec2 start = table->getContentOffset();
    TestIcon* icon = list->icon(0);
    const eng::Vec2 at = centreOf(0);

    press(4, at);
    // The threshold is exclusive: exactly 60 units sideways still leaves the icon in the list, and
    // 61 starts the drag.
    move(4, at + eng::Vec2(-60, 0));
    EXPECT_FALSE(list->isDragging());
    move(4, at + eng::Vec2(-61, 0));
    ASSERT_TRUE(list->isDragging());
    eng::Node* copy = LumoEffectLayer::getInstance()->getChildByName("drop_view");
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(static_cast<eng::Sprite*>(copy)->getFile(), "icon_s.png");
    EXPECT_FALSE(icon->isVisible());
    // The list no longer scrolls for this touch.
    move(4, at + eng::Vec2(-200, -150));
    // With scale 1 and the effect layer at the origin, the copy's position equals the finger's
    // world position without conversion.
    EXPECT_EQ(copy->getPosition(), at + eng::Vec2(-200, -150));
    EXPECT_EQ(table->getContentOffset(), start);
    release(4, at + eng::Vec2(-200, -150));

    EXPECT_EQ(icon->clicked, 1);
    // At the moment of the click the copy still exists but is already hidden, so a click handler
    // can find it without it being seen.
    EXPECT_TRUE(icon->copyAtClick);
    EXPECT_FALSE(icon->copyVisibleAtClick);
    EXPECT_EQ(tint(0), eng::Color3B(166, 166, 166));
    EXPECT_EQ(tint(1), eng::Color3B::WHITE);
    game->advance(0.3f);
    EXPECT_EQ(LumoEffectLayer::getInstance()->getChildByName("drop_view"), nullptr);
    EXPECT_TRUE(icon->isVisible());
}

TEST_F(ListViewTest, ACancelledTouchIsNoTapButACancelledDragStillEndsAsADrop) {
    buildSix();
    list->setIsDroped(true);
    // The finger does not move, so lifting it would have been a tap. Cancelling leaves the count
    // at 0, which makes the 1 below the drag's own click.
    engine().touchBegin(4, centreOf(0));
    engine().touchCancel(4, centreOf(0));
    EXPECT_EQ(list->icon(0)->clicked, 0);

    press(5, centreOf(0));
    move(5, centreOf(0) + eng::Vec2(-100, 0));
    ASSERT_TRUE(list->isDragging());
    // Once the icon is out, a cancel ends the drag as a release does: the icon is clicked, the
    // copy goes and the icon shows again.
    engine().touchCancel(5, centreOf(0) + eng::Vec2(-100, 0));
    EXPECT_FALSE(list->isDragging());
    EXPECT_EQ(list->icon(0)->clicked, 1);
    game->advance(0.3f);
    EXPECT_EQ(LumoEffectLayer::getInstance()->getChildByName("drop_view"), nullptr);
    EXPECT_TRUE(list->icon(0)->isVisible());
}

TEST_F(ListViewTest, AnIconWithANegativeNumberStaysInTheList) {
    // Numbering from -1 gives icon 0 a negative number. The move is the same 100 units that start
    // a drag in the test above, so the number is what holds the icon back.
    buildSix(-1);
    list->setIsDroped(true);
    press(4, centreOf(0));
    move(4, centreOf(0) + eng::Vec2(-100, 0));
    EXPECT_FALSE(list->isDragging());
    release(4, centreOf(0) + eng::Vec2(-100, 0));
    EXPECT_EQ(LumoEffectLayer::getInstance()->getChildByName("drop_view"), nullptr);
}

TEST_F(ListViewTest, ThePanelSlidesInFromTheRightAndOut) {
    eng::Node* panel = list->getUINode();
    list->build({"icon_s.png", "icon_l.png"});
    // Hidden to the right by the width of "bg" at first, then in place in 0.5 s.
    EXPECT_EQ(panel->getPosition(), eng::Vec2(200, 0));
    game->advance(0.5f);
    EXPECT_EQ(panel->getPosition(), eng::Vec2(0, 0));

    list->onListVisible(false);
    game->advance(0.6f);
    // 880 is 680 beyond the 200 from which the panel first came in, and at the end of the slide
    // the list itself is hidden.
    EXPECT_EQ(panel->getPosition(), eng::Vec2(880, 0));
    EXPECT_FALSE(list->isVisible());

    // Out and at once back in: the slide out is cancelled.
    list->onListVisible(true);
    game->advance(0.2f);
    // No time passes between the two calls, so the slide out is still pending when the list is
    // shown again.
    list->onListVisible(false);
    list->onListVisible(true);
    EXPECT_TRUE(list->isVisible());
    game->advance(0.5f);
    EXPECT_EQ(panel->getPosition(), eng::Vec2(0, 0));
    // A leftover hide would strike at the end of the slide out, within 0.6 s, so another second is
    // given for it to show.
    game->advance(1);
    EXPECT_TRUE(list->isVisible());
}

TEST_F(ListViewTest, NewIconsReplaceTheOldOnesWhichAreReleased) {
    list->build({"icon_s.png", "icon_l.png"});
    // A weak pointer does not keep the icon alive, so it turns null once the last owner lets go.
    eng::WeakPtr<LumoListIconView> old(list->getIcons()[0]);
    list->build({"icon_l.png"});
    game->advance(0.1f);
    EXPECT_EQ(old.get(), nullptr);
    ASSERT_EQ(list->getIcons().size(), 1u);
    game->advance(0.5f);
    EXPECT_TRUE(engine().tap(centreOf(0)));
    EXPECT_EQ(list->icon(0)->clicked, 1);
}

}  // namespace
}  // namespace toolkit_test
