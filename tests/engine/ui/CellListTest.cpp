/*
 * Checks a scrolling list that asks a data source for its cells: which cells exist at a given
 * offset, where they sit, and when a touch counts as a tap. Source plays both data source and
 * delegate, recording the list's questions and reports. ListScene puts such a list into a running
 * scene and reads back the shown cells and their screen positions. Some tests set offsets or call
 * the touch methods directly, while one sends touches through the dispatcher by way of an owner's
 * listener. With ten 40-unit cells in a 100-unit view, the content is 400 units long.
 */
#include "engine/ui/CellList.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/input/TouchDispatcher.h"
#include "engine/input/TouchListener.h"
#include "engine/scene/Scene.h"
#include "engine/testing/EngineHarness.h"

namespace eng {
namespace {

// Ten cells of `cell` size; records what it is asked and what it is told.
struct Source : CellListDataSource, CellListDelegate {
    size_t count = 10;
    Size cell = Size(100, 40);
    int countAsked = 0;
    // Indexes for which a new cell had to be created; a cell that was already shown does not add
    // an entry.
    std::vector<size_t> cellsMade;
    std::vector<size_t> taps;
    int scrolls = 0;
    // Optional extra step run inside the tap report, which lets a test change the list while the
    // list is still handling the touch.
    std::function<void(CellList*)> onTap;

    size_t numberOfCells(CellList*) override {
        ++countAsked;
        return count;
    }
    Size cellSize(CellList*, size_t) override { return cell; }
    // Hands back the cell already shown at this index if there is one and creates a cell
    // otherwise, so a repeated request does not produce a duplicate.
    Cell* cellAt(CellList* list, size_t index) override {
        if (Cell* shown = list->cellShownAt(index))
            return shown;
        cellsMade.push_back(index);
        Cell* c = Cell::create();
        c->setName("cell" + std::to_string(index));
        return c;
    }
    void cellTouched(CellList* list, Cell* c) override {
        taps.push_back(c->getIndex());
        if (onTap)
            onTap(list);
    }
    void scrolled(CellList*) override { ++scrolls; }
};

// A running 100 x 100 list at the scene's origin.
struct ListScene {
    // Must come before `scene`, whose initializer calls it.
    EngineHarness harness;
    Source source;
    Scene* scene = harness.scene();
    CellList* list = nullptr;

    explicit ListScene(ScrollDirection direction = ScrollDirection::Vertical,
                       FillOrder order = FillOrder::TopDown) {
        // The cell size has to be right before CellList::create, which already asks the source. A
        // row takes cells 40 wide and as high as the view.
        if (direction == ScrollDirection::Horizontal)
            source.cell = Size(40, 100);
        list = CellList::create(&source, Size(100, 100));
        list->setDirection(direction);
        list->setFillOrder(order);
        list->setDelegate(&source);
        scene->addChild(list);
        harness.advanceFrames(1);
    }
    // Collects shown indexes in ascending order by probing 0 to count - 1, so tests can compare
    // the result with a plain list.
    std::vector<size_t> shown() const {
        std::vector<size_t> out;
        for (size_t i = 0; i < source.count; ++i) {
            if (list->cellShownAt(i))
                out.push_back(i);
        }
        return out;
    }
    // Cell i's lower-left corner on screen, or (-1, -1) when it is not shown.
    Vec2 worldCorner(size_t i) const {
        Cell* c = list->cellShownAt(i);
        return c ? c->convertToWorldSpace(Vec2(0, 0)) : Vec2(-1, -1);
    }
};

// The data source is asked while the list is created (owners rely on this), before any setter.
TEST(CellListTest, AsksItsDataSourceWhileCreated) {
    Source source;
    CellList* list = CellList::create(&source, Size(100, 100));
    // Exactly one question during creation; a second one would show up here.
    EXPECT_EQ(source.countAsked, 1);
    EXPECT_EQ(list->getNumberOfCells(), 10u);
    // The width is that of the view and the height is 10 cells x 40 = 400.
    EXPECT_EQ(list->getContentSize(), Size(100, 400));
    EXPECT_FALSE(source.cellsMade.empty());
}

// One layout with the offsets at its two ends. The start offset is the one that shows cell 0 at
// its edge of the view, and the list is expected to be there without being scrolled.
struct FillCase {
    const char* name;
    ScrollDirection direction;
    FillOrder order;
    Vec2 firstCorner;  // cell 0 on screen
    Vec2 startOffset;
    Vec2 endOffset;
};

void PrintTo(const FillCase& c, std::ostream* os) {
    *os << c.name;
}

class FillOrderTest : public testing::TestWithParam<FillCase> {};

TEST_P(FillOrderTest, FirstCellSitsAtTheStartEdge) {
    const FillCase& c = GetParam();
    ListScene s(c.direction, c.order);
    EXPECT_EQ(s.list->getContentOffset(), c.startOffset);
    EXPECT_EQ(s.list->getStartOffset(), c.startOffset);
    EXPECT_EQ(s.list->getEndOffset(), c.endOffset);
    EXPECT_EQ(s.worldCorner(0), c.firstCorner);
    // 40-unit cells in a 100-unit view: three meet it, the rest are not built.
    EXPECT_EQ(s.shown(), (std::vector<size_t>{0, 1, 2}));
    EXPECT_EQ(s.list->cellShownAt(3), nullptr);
    EXPECT_EQ(s.list->cellShownAt(0)->getContentSize(), s.source.cell);
}

// The 400-unit content overhangs the 100-unit view by 300. Top down, cell 0 spans y 360 to 400 in
// the content, so offset -300 puts its corner at 60 on screen. Bottom up, cell 0 lies at content y
// 0, so the list starts at offset 0 and ends at -300. A row does the same along x.
INSTANTIATE_TEST_SUITE_P(
    Cases, FillOrderTest,
    testing::Values(FillCase{"TopDown", ScrollDirection::Vertical, FillOrder::TopDown, Vec2(0, 60),
                             Vec2(0, -300), Vec2(0, 0)},
                    FillCase{"BottomUp", ScrollDirection::Vertical, FillOrder::BottomUp, Vec2(0, 0),
                             Vec2(0, 0), Vec2(0, -300)},
                    FillCase{"Row", ScrollDirection::Horizontal, FillOrder::TopDown, Vec2(0, 0),
                             Vec2(0, 0), Vec2(-300, 0)}),
    [](const testing::TestParamInfo<FillCase>& info) { return std::string(info.param.name); });

TEST(CellListTest, CellsComeAndGoWithScrolling) {
    ListScene s;
    const int scrollsBefore = s.source.scrolls;
    // The view now covers content y 200 to 300. Counting from the top, cell 2 spans 280 to 320,
    // cell 3 spans 240 to 280 and cell 4 spans 200 to 240. Cell 5 ends at exactly 200 and merely
    // touches the view, so it is not shown.
    s.list->setContentOffset(Vec2(0, -200));
    EXPECT_EQ(s.shown(), (std::vector<size_t>{2, 3, 4}));
    EXPECT_EQ(s.worldCorner(4), Vec2(0, 0));
    EXPECT_GT(s.source.scrolls, scrollsBefore);
    s.list->setContentOffset(Vec2(0, 0));  // the end of the list
    EXPECT_EQ(s.shown(), (std::vector<size_t>{7, 8, 9}));
}

TEST(CellListTest, ReloadKeepsTheOffsetInRange) {
    ListScene s;
    s.list->setContentOffset(Vec2(0, -200));
    s.source.count = 4;  // 160 units: offsets from -60 to 0
    s.list->reloadData();
    // The old offset of -200 lies below the new minimum of 100 - 160 = -60, so the reload moves it
    // there. That is the start of the shorter list, hence cells 0 to 2.
    EXPECT_EQ(s.list->getContentOffset(), Vec2(0, -60));
    EXPECT_EQ(s.shown(), (std::vector<size_t>{0, 1, 2}));
    s.source.count = 0;
    s.list->reloadData();
    EXPECT_TRUE(s.shown().empty());
}

// Emptying the list by hand keeps its container; the next reload builds the cells again.
TEST(CellListTest, RemovingAllChildrenEmptiesTheContainer) {
    ListScene s;
    Node* container = s.list->getContainer();
    s.list->removeAllChildren();
    EXPECT_EQ(s.list->getContainer(), container);
    EXPECT_TRUE(container->getChildren().empty());
    EXPECT_TRUE(s.shown().empty());
    // Moving the offset is enough to fill the container again here, without a call to reloadData.
    // The view covers content y 250 to 350, which cells 1 (320 to 360), 2 and 3 (240 to 280) meet.
    s.list->setContentOffset(Vec2(0, -250));
    EXPECT_EQ(s.shown(), (std::vector<size_t>{1, 2, 3}));
}

struct TapCase {
    const char* name;
    Vec2 move;  // finger displacement before the release
    bool tapped;
};

void PrintTo(const TapCase& c, std::ostream* os) {
    *os << c.name;
}

class TapThresholdTest : public testing::TestWithParam<TapCase> {};

// A touch on cell 0 (the top 40 units of the view) is a tap unless it scrolled the list.
TEST_P(TapThresholdTest, ReportsATapOnlyWithoutAScroll) {
    ListScene s;
    // Cell 0 spans y 60 to 100 on screen, so the finger starts well inside it. The touch methods
    // are called directly and need no event.
    Touch touch(1, Vec2(50, 85));
    ASSERT_TRUE(s.list->onTouchBegan(&touch, nullptr));
    EXPECT_EQ(s.list->getTouchedCell(), s.list->cellShownAt(0));
    touch.moveTo(Vec2(50, 85) + GetParam().move);
    s.list->onTouchMoved(&touch, nullptr);
    s.list->onTouchEnded(&touch, nullptr);
    EXPECT_EQ(s.source.taps, GetParam().tapped ? std::vector<size_t>{0} : std::vector<size_t>{});
    // The touched cell is cleared at the end of the touch whether or not a tap was reported.
    EXPECT_EQ(s.list->getTouchedCell(), nullptr);
}

// A movement of 8 units along the scroll axis turns the touch into a scroll: 7.5 is still a tap, 8
// is not. Movement across the axis does not count as scrolling, so 30 sideways is still a tap.
// Sixty sideways ends at x = 110, outside the 100-unit cell, and is refused for that reason
// although nothing scrolled.
INSTANTIATE_TEST_SUITE_P(
    Cases, TapThresholdTest,
    testing::Values(TapCase{"Still", Vec2(0, 0), true}, TapCase{"JustBelow", Vec2(0, -7.5f), true},
                    TapCase{"AtThreshold", Vec2(0, -8), false}, TapCase{"Far", Vec2(0, -30), false},
                    TapCase{"AcrossTheAxis", Vec2(30, 0), true},
                    TapCase{"OffTheCell", Vec2(60, 0), false}),
    [](const testing::TestParamInfo<TapCase>& info) { return std::string(info.param.name); });

TEST(CellListTest, ForgottenOrCancelledTouchReportsNothing) {
    ListScene s;
    Touch touch(1, Vec2(50, 85));
    ASSERT_TRUE(s.list->onTouchBegan(&touch, nullptr));
    // Drops the cell while the finger is still down. The touch itself goes on, so its end still
    // has to be passed to the list.
    s.list->forgetTouchedCell();
    s.list->onTouchEnded(&touch, nullptr);
    Touch second(2, Vec2(50, 85));
    // Being taken shows that the first touch was fully finished despite the forgotten cell.
    ASSERT_TRUE(s.list->onTouchBegan(&second, nullptr));
    s.list->onTouchCancelled(&second, nullptr);
    EXPECT_TRUE(s.source.taps.empty());
}

// The way an owner drives the list: its own swallowing fixed-priority listener hands every touch
// over and claims what the list takes.
TEST(CellListTest, OwnerListenerFeedsTheList) {
    ListScene s;
    RefPtr<TouchListener> listener(TouchListener::create());
    listener->setSwallowTouches(true);
    CellList* list = s.list;
    // The list's answer becomes the listener's own, so a touch the list refuses is not swallowed
    // either.
    listener->onTouchBegan = [list](Touch* t, Event* e) { return list->onTouchBegan(t, e); };
    listener->onTouchMoved = [list](Touch* t, Event* e) { list->onTouchMoved(t, e); };
    listener->onTouchEnded = [list](Touch* t, Event* e) { list->onTouchEnded(t, e); };
    listener->onTouchCancelled = [list](Touch* t, Event* e) { list->onTouchCancelled(t, e); };
    s.harness.engine().getTouchDispatcher().addListenerWithFixedPriority(listener.get(), -1);

    // At the start offset of -300, cell 1 spans y 20 to 60 on screen.
    EXPECT_TRUE(s.harness.tap(Vec2(50, 45)));  // cell 1
    EXPECT_EQ(s.source.taps, std::vector<size_t>{1});

    s.harness.drag({Vec2(50, 45), Vec2(50, 25), Vec2(50, 15)}, 0.2f);  // 30 down: past the top
    // Still the one entry from the tap above, so the drag added none.
    EXPECT_EQ(s.source.taps, std::vector<size_t>{1});
    // The list lets itself be pulled 30 beyond its start of -300 and, once released, returns there
    // within the next quarter second.
    EXPECT_FLOAT_EQ(s.list->getContentOffset().y, -330);
    s.harness.advance(0.25f);
    EXPECT_FLOAT_EQ(s.list->getContentOffset().y, -300);

    EXPECT_FALSE(s.harness.tap(Vec2(50, 150)));  // outside the view
    // The callbacks hold a plain pointer to the list, so the listener is removed while the list
    // still exists.
    s.harness.engine().getTouchDispatcher().removeListener(listener.get());
}

// A tap handler may rebuild its list; the list survives its own report.
TEST(CellListTest, DelegateMayRemoveTheListOnTap) {
    ListScene s;
    // Runs inside onTouchEnded and drops the tree's reference, so the list has to keep itself
    // alive until that call returns. The checks afterwards go through the source and the scene,
    // not through s.list, which may be gone.
    s.source.onTap = [](CellList* list) { list->removeFromParent(); };
    Touch touch(1, Vec2(50, 85));
    ASSERT_TRUE(s.list->onTouchBegan(&touch, nullptr));
    s.list->onTouchEnded(&touch, nullptr);
    EXPECT_EQ(s.source.taps, std::vector<size_t>{0});
    EXPECT_TRUE(s.scene->getChildren().empty());
}

}  // namespace
}  // namespace eng
