// The toolkit on a phone-sized window: 1360 x 2048 (fit scale 2), layouts fitted to it as the
// stations fit theirs, and the main and effect layers lifted by a banner. At scale 1 at the
// origin a missing conversion between the finger, a layout and the effect layer passes unseen.
#include <gtest/gtest.h>

#include <string>

#include "engine/base/Ref.h"
#include "engine/scene/Sprite.h"
#include "framework/managers/LumoHeadManager.h"
#include "framework/managers/LumoScreenManager.h"
#include "framework/views/LumoEffectLayer.h"
#include "platform/bridge/LumoSDKManager.h"
#include "tests/framework/toolkit/TestViews.h"
#include "tests/framework/toolkit/ToolkitFixture.h"

namespace toolkit_test {
namespace {

constexpr float kFit = 2;
constexpr float kBannerLift = 50 + LumoSDKManager::kBannerHeightOffset;

eng::Vec2 worldOf(const eng::Node* child) {
    return child->getParent()->convertToWorldSpace(child->getPosition());
}

void expectNear(const eng::Vec2& actual, const eng::Vec2& expected, const char* what) {
    EXPECT_NEAR(actual.x, expected.x, 0.01f) << what;
    EXPECT_NEAR(actual.y, expected.y, 0.01f) << what;
}

class RealScaleTest : public ToolkitTest {
  protected:
    GameHarness::Options harnessOptions() const override {
        GameHarness::Options options = GameHarness::withConsent();
        options.window = eng::Size(1360, 2048);
        return options;
    }
    void SetUp() override {
        layoutFit() = {ALIGN_BOTTOM_MIDDLE, SCALE_FIT};
        ToolkitTest::SetUp();
        picture("icon_s.png", 62, 62, eng::Color4B(255, 200, 0, 255));
        // The banner as a station shows it: the Java part answers 50 for its height.
        game->defineJavaString("getBannerHeight", std::string("50"));
        game->defineJavaVoid("showBanner");
        LumoScreenManager::getInstance()->setCurrentScene(SCENE_SAUNA);
        LumoSDKManager::onBannerSuccess();
        LumoSDKManager::showBanner();
    }
    void TearDown() override {
        layoutFit() = {};
        ToolkitTest::TearDown();
    }
};

TEST_F(RealScaleTest, CopiesThresholdsAndHintHandsMeetTheFingerAndTheLayout) {
    ASSERT_EQ(LumoScreenManager::getScreenSmallScale680_1024(), kFit);
    ASSERT_EQ(LumoEffectLayer::getInstance()->getPositionY(), kBannerLift);
    ASSERT_EQ(LumoMainLayer::getInstance()->getPositionY(), kBannerLift);

    enum class Kind { ToolBarOnTouch, ToolBarOnMove, PagedBar, List };
    struct Case {
        const char* what;
        Kind kind;
        // The drag starts once the finger has gone this far along `way` from the press, in
        // window units (60 design units fitted), and not one unit short of it.
        float start;
        eng::Vec2 way;
    };
    const Case cases[] = {
        {"tool bar, drag on touch", Kind::ToolBarOnTouch, 0, {0, 1}},
        {"tool bar, drag on an upward move", Kind::ToolBarOnMove, 60 * kFit, {0, 1}},
        {"paged bar", Kind::PagedBar, 60 * kFit, {0, 1}},
        {"list, drag out sideways", Kind::List, 60 * kFit + 1, {-1, 0}},
    };
    int id = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        eng::RefPtr<LumoDropView> view;
        eng::Node* item = nullptr;
        switch (c.kind) {
            case Kind::ToolBarOnTouch:
            case Kind::ToolBarOnMove: {
                auto* bar = eng::createView<TestToolView>();
                view = bar;
                LumoMainLayer::getInstance()->addChild(bar);
                if (c.kind == Kind::ToolBarOnMove)
                    bar->setDropType(TOOL_DROP_ON_MOVE);
                item = bar->item("g1", "shuzi");
                break;
            }
            case Kind::PagedBar: {
                auto* bar = eng::createView<TestPagedBar>();
                view = bar;
                LumoMainLayer::getInstance()->addChild(bar);
                item = bar->item("tool1", "shuazi");
                break;
            }
            case Kind::List: {
                auto* list = eng::createView<TestListView>();
                view = list;
                LumoMainLayer::getInstance()->addChild(list);
                list->build({"icon_s.png", "icon_s.png"});
                list->setIsDroped(true);
                item = list->icon(0);
                break;
            }
        }
        ASSERT_NE(item, nullptr);
        game->advance(1);  // the pages and the list settle

        const eng::Vec2 at = GameHarness::worldCentre(item);
        press(id, at);
        if (c.start > 0) {
            move(id, at + c.way * (c.start - 1));
            EXPECT_EQ(view->getDropingView(), nullptr) << "one unit short of the threshold";
            move(id, at + c.way * c.start);
        }
        eng::RefPtr<eng::Sprite> copy(view->getDropingView());
        ASSERT_NE(copy.get(), nullptr) << "the drag did not start at the threshold";
        const eng::Vec2 started = at + c.way * c.start;
        expectNear(worldOf(copy.get()), started, "the copy is under the finger");
        game->advance(0.5f);
        EXPECT_FLOAT_EQ(copy->getScale(), kFit);
        const eng::Vec2 dropped = started + eng::Vec2(-150, 300);
        move(id, dropped);
        expectNear(worldOf(copy.get()), dropped, "the copy follows the finger");

        // Home again onto the dragged node, wherever the layout put it.
        const eng::Vec2 home = worldOf(item);
        release(id, dropped);
        game->advance(0.35f);
        EXPECT_EQ(copy->getParent(), nullptr);
        expectNear(LumoEffectLayer::getInstance()->convertToWorldSpace(copy->getPosition()), home,
                   "the copy flew back to the node");
        EXPECT_TRUE(item->isVisible());

        // The hint hands stand on the drawn item at the window's scale.
        LumoHeadManager::getInstance()->addClickHead(item, HEAD_CENTER);
        eng::Node* tap = LumoEffectLayer::getInstance()->getChildByName("click_head");
        ASSERT_NE(tap, nullptr);
        expectNear(worldOf(tap), GameHarness::worldCentre(item), "the tap hand is on the item");
        EXPECT_FLOAT_EQ(tap->getScale(), kFit);
        LumoHeadManager::getInstance()->addMoveHead(item, item);
        eng::Node* glide = LumoEffectLayer::getInstance()->getChildByName("move_head");
        ASSERT_NE(glide, nullptr);
        expectNear(worldOf(glide), home, "the moving hand starts on the item");
        EXPECT_FLOAT_EQ(glide->getScale(), kFit);
        LumoHeadManager::getInstance()->removeMoveHead(MOVEHEAD_REMOVE);

        view->removeFromParent();
        ++id;
    }
}

}  // namespace
}  // namespace toolkit_test
