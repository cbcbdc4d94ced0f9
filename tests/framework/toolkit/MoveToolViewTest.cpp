// The paged tool bar: swipes, the page dots and drags off a page.
#include <gtest/gtest.h>

#include <vector>

#include "engine/scene/Sprite.h"
#include "framework/views/LumoEffectLayer.h"
#include "tests/framework/toolkit/TestViews.h"
#include "tests/framework/toolkit/ToolkitFixture.h"

namespace toolkit_test {
namespace {

class MoveToolViewTest : public ToolkitTest {
  protected:
    void SetUp() override {
        ToolkitTest::SetUp();
        bar = eng::createView<TestPagedBar>();
        LumoMainLayer::getInstance()->addChild(bar);
        pages = bar->getToolNode();
    }
    // The dots from left to right: x, and whether it is the current page's picture.
    std::vector<std::pair<float, bool>> dots() const {
        std::vector<std::pair<float, bool>> out;
        for (eng::Node* dot : bar->getDotsNode()->getChildren()) {
            out.emplace_back(dot->getPositionX(),
                             static_cast<eng::Sprite*>(dot)->getFile() == "common/page_c.png");
        }
        return out;
    }
    void swipe(const eng::Vec2& from, const eng::Vec2& to) {
        press(5, from);
        move(5, to);
        release(5, to);
    }
    TestPagedBar* bar = nullptr;
    eng::Node* pages = nullptr;
};

TEST_F(MoveToolViewTest, SwipesTurnAtMostOnePageAndTheDotsFollow) {
    using Dots = std::vector<std::pair<float, bool>>;
    // Built on page 1 after an elastic slide past every page.
    EXPECT_EQ(pages->getPositionX(), -1360);
    EXPECT_EQ(dots(), (Dots{{295, true}, {325, false}, {355, false}}));
    EXPECT_EQ(bar->getDotsNode()->getChildren()[0]->getPositionY(), 15);
    game->advance(0.6f);
    EXPECT_EQ(pages->getPosition(), eng::Vec2(0, 0));
    EXPECT_TRUE(bar->pagesDecoded.empty());
    EXPECT_EQ(bar->getDropType(), TOOL_DROP_ON_MOVE);

    struct Step {
        const char* what;
        float from, to;  // x on the background strip
        int page;
    };
    const Step steps[] = {
        {"right on page 1 springs back", 300, 500, 1},
        {"97 units is too short", 400, 303, 1},
        {"98 units to the left: next page", 400, 302, 2},
        {"a long one still turns one page", 600, 50, 3},
        {"left on the last page springs back", 600, 100, 3},
        {"right: previous page", 100, 300, 2},
    };
    std::vector<int> decoded;
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        press(5, {s.from, 20});
        move(5, {s.to, 20});
        // The pages follow the finger while it is down.
        EXPECT_FLOAT_EQ(pages->getPositionX(), (s.to - s.from) - (bar->getCurrentPage() - 1) * 680);
        release(5, {s.to, 20});
        EXPECT_EQ(bar->getCurrentPage(), s.page);
        if (decoded.empty() ? s.page != 1 : decoded.back() != s.page)
            decoded.push_back(s.page);
        EXPECT_EQ(bar->pagesDecoded, decoded);
        game->advance(0.2f);
        EXPECT_EQ(pages->getPosition(), eng::Vec2((1 - s.page) * 680.0f, 0));
        EXPECT_TRUE(dots()[s.page - 1].second);
    }
}

TEST_F(MoveToolViewTest, SwipeOnAToolPansAndAnUpwardMoveDragsIt) {
    game->advance(0.6f);
    // Sideways from the tool: the pages pan, then up by 60 the tool leaves the bar.
    press(6, {200, 100});
    move(6, {170, 100});
    EXPECT_EQ(pages->getPositionX(), -30);
    move(6, {170, 160});
    EXPECT_EQ(bar->began, 1);
    ASSERT_NE(LumoEffectLayer::getInstance()->getChildByName("drop_view"), nullptr);
    game->advance(0.2f);
    EXPECT_EQ(pages->getPositionX(), 0);
    move(6, {100, 400});
    EXPECT_EQ(pages->getPositionX(), 0);
    EXPECT_EQ(bar->moved, 1);
    release(6, {100, 400});
    EXPECT_EQ(bar->ended, 1);
    EXPECT_EQ(bar->getCurrentPage(), 1);
    game->advance(0.3f);

    // A tap on a tool is a tap, and the pages settle back.
    press(7, {200, 100});
    move(7, {180, 110});
    release(7, {180, 110});
    EXPECT_EQ(bar->clicks, std::vector<std::string>{"shuazi"});
    game->advance(0.2f);
    EXPECT_EQ(pages->getPositionX(), 0);
}

}  // namespace
}  // namespace toolkit_test
