#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "framework/loaders/DragonBonesView.h"
#include "screens/AchievementSocreView.h"
#include "tests/stations/hair/HairSalonFixture.h"

namespace hair_test {

// The tips of the style bars' tools, as fractions of their copies.
constexpr Tip kStyleCombTip{-0.7f, 0.7f};
constexpr Tip kOrnamentTip{-0.3f, 0.3f};
constexpr Tip kCurlerTip{-0.8f, 0.8f};

// A style's bar past the cut, with the style's hair shown, played stroke by stroke.
class StyleBarTest : public HairSalonTest {
  protected:
    void toStyle(int style) {
        toCut(style);
        cut();
        ASSERT_EQ(salon->getMakeStep(), MakeHairMakeToolView::getFirstStep(style));
        game->advance(1.0f);
    }

    eng::Node* hair(const std::string& name) const {
        eng::Node* node = salon->getTouFa()->getChildByName(name);
        EXPECT_NE(node, nullptr) << name;
        return node;
    }
    std::vector<eng::Node*> hairAll(const std::string& name) const {
        std::vector<eng::Node*> found;
        for (eng::Node* child : salon->getTouFa()->getChildren()) {
            if (child->getName() == name)
                found.push_back(child);
        }
        return found;
    }
    eng::Node* tool(const std::string& name) const { return item(styleBar(), name); }

    // Holds `name` and passes the tip over every mark of each path in turn; `missLast` leaves
    // the last marker of the last path unlit. The tool stays held.
    void trace(const std::string& name, const std::vector<std::string>& paths,
               Tip tip = kStyleCombTip, bool missLast = false) {
        pick(styleBar(), name);
        for (size_t p = 0; p < paths.size(); ++p) {
            const std::vector<eng::Node*>& marks = hair(paths[p])->getChildren();
            size_t count = marks.size();
            if (missLast && p + 1 == paths.size())
                --count;
            for (size_t i = 0; i < count; ++i)
                aimAt(styleBar(), marks[i], tip.x, tip.y);
        }
    }
    void stroke(const std::string& name, const std::vector<std::string>& paths,
                Tip tip = kStyleCombTip) {
        trace(name, paths, tip);
        release();
    }
    // Drags `name` over each spot and lets it go.
    void place(const std::string& name, const std::vector<eng::Node*>& spots) {
        pick(styleBar(), name);
        for (eng::Node* spot : spots)
            aimAt(styleBar(), spot, kOrnamentTip.x, kOrnamentTip.y);
        release();
    }
    // Presses `name` and answers whether a drag started; the press is let go at once.
    bool drags(const std::string& name) {
        const eng::Vec2 at = GameHarness::worldCentre(tool(name));
        game->engine().touchBegin(kFinger, at);
        game->advance(0.02f);
        const bool started = styleBar()->getDropingView() != nullptr;
        game->engine().touchEnd(kFinger, at);
        game->advance(0.35f);
        return started;
    }
    // Rows of a step, a tool and whether pressing it there starts a drag, which the tool's
    // light (white or grey) says too; the step is entered before each row, so rows go in the
    // order of the steps.
    struct GateRow {
        MAKE_HAIR_STEP step;
        const char* tool;
        bool drags;
    };
    void expectGates(const std::vector<GateRow>& rows) {
        for (const GateRow& row : rows) {
            salon->changeStep(row.step);
            EXPECT_EQ(tool(row.tool)->getColor().r, row.drags ? 255 : 166)
                << row.step << " " << row.tool;
            EXPECT_EQ(drags(row.tool), row.drags) << row.step << " " << row.tool;
        }
    }
    int awards() const {
        int n = 0;
        for (eng::Node* child : salon->getChildren())
            n += dynamic_cast<AchievementSocreView*>(child) != nullptr;
        return n;
    }
    // Skeletal animations among the children of `node`.
    static int armatures(const eng::Node* node);
    // Whether `top` is drawn after `below`, two children of one parent.
    static ::testing::AssertionResult drawnOver(const eng::Node* top, const eng::Node* below);
};

inline ::testing::AssertionResult StyleBarTest::drawnOver(const eng::Node* top,
                                                          const eng::Node* below) {
    if (!top || !below || top->getParent() != below->getParent())
        return ::testing::AssertionFailure() << "not two children of one parent";
    const auto& children = top->getParent()->getChildren();
    const auto order = [&children](const eng::Node* node) {
        const auto at = std::find(children.begin(), children.end(), node);
        return std::make_pair(node->getLocalZOrder(), at - children.begin());
    };
    if (order(top) > order(below))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << top->getName() << " is drawn under " << below->getName();
}

inline int StyleBarTest::armatures(const eng::Node* node) {
    int n = 0;
    for (eng::Node* child : node->getChildren())
        n += dynamic_cast<const DragonBonesView*>(child) != nullptr;
    return n;
}

}  // namespace hair_test
