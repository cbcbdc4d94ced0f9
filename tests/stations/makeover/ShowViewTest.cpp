// The show as a player meets it: the finished look on the stage, the celebration particles, the
// you-may-also-like panel holding the show still, the drum-roll of grade pictures ending in the
// grade, the girl dragged and mirrored, and the look carried from the make-up table through the
// dressing room to the show.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/base/WeakPtr.h"
#include "engine/particles/ParticleSystem.h"
#include "engine/render/RenderTarget.h"
#include "framework/managers/LumoData.h"
#include "framework/managers/LumoSoundManager.h"
#include "framework/views/LumoButtonLayer.h"
#include "framework/views/LumoEffectLayer.h"
#include "framework/views/LumoUiLayer.h"
#include "platform/promo/CaiNiXiHuanView.h"
#include "stations/makeover/DressUpListView.h"
#include "stations/makeover/DressUpView.h"
#include "stations/makeover/MakeUpListView.h"
#include "stations/makeover/ShowView.h"
#include "tests/stations/makeover/MakeoverFixture.h"

namespace {

using makeover_test::MakeoverTest;

constexpr float kFrame = 1.0f / 60;

// What a container shows; "" when it is empty.
std::string shown(eng::Node* container) {
    if (!container || container->getChildrenCount() == 0)
        return "";
    return makeover_test::describe(container->getChildren().front());
}

class ShowTest : public MakeoverTest {
  protected:
    void open() {
        start();
        enter(SCENE_SHOW);
        ASSERT_NE(show(), nullptr);
    }
    static ShowView* show() {
        return dynamic_cast<ShowView*>(LumoMainLayer::getInstance()->getUINode());
    }
    static CaiNiXiHuanView* panel() {
        return static_cast<CaiNiXiHuanView*>(
            LumoUiLayer::getInstance()->getChildByName("cai_view"));
    }
    eng::Node* girl() const { return show()->getUINode()->getChildByName("girl"); }
    eng::Node* group() const { return show()->getUINode()->getChildByName("pingfen"); }
    // The tags of the grade pictures on screen, in child order.
    std::vector<int> gradesShown() const {
        std::vector<int> tags;
        for (eng::Node* child : group()->getChildren()) {
            if (child->getName() == "pingfen" && child->isVisible())
                tags.push_back(child->getTag());
        }
        return tags;
    }
    // Frames pass until `done` holds; the time that took, or -1 past `limit` seconds.
    float until(const std::function<bool()>& done, float limit) {
        for (float t = 0; t <= limit; t += kFrame) {
            if (done())
                return t;
            game->advance(kFrame);
        }
        return -1;
    }
    // Waits for the panel, closes it and waits until it has slid away; the show is running again.
    void closePanel() {
        ASSERT_GE(until([] { return panel() != nullptr; }, 2), 0);
        game->advance(0.6f);
        ASSERT_TRUE(game->tapNode(panel()->findUINode("bg/btn_close")));
        ASSERT_GE(until([] { return panel() == nullptr; }, 2), 0);
    }
    bool drumRollLooping() const {
        for (const auto& effect : game->audio().getPlayingEffects()) {
            if (effect.loop && effect.file.find("defen.mp3") != std::string::npos)
                return true;
        }
        return false;
    }
    static std::vector<eng::ParticleSystem*> particles() {
        std::vector<eng::ParticleSystem*> found;
        for (eng::Node* child : LumoEffectLayer::getInstance()->getChildren()) {
            if (auto* particle = dynamic_cast<eng::ParticleSystem*>(child))
                found.push_back(particle);
        }
        return found;
    }
    static void setCounted(int erhuan, int dress, int held, int head, int shoes, int eyes) {
        LumoData* data = LumoData::getInstance();
        data->setDressErHuan(erhuan);
        data->setDressLianYiQun(dress);
        data->setDressShouChi(held);
        data->setDressTouShi(head);
        data->setDressXieZi(shoes);
        data->setDressYanShi(eyes);
    }
};

TEST_F(ShowTest, TheStageShowsTheWholeLookWithTheGradeHiddenAndCheers) {
    start();
    LumoData* data = LumoData::getInstance();
    data->setDressTouFa(3);
    data->setDressTouShi(3);
    data->setDressErHuan(0);
    data->setDressXiangLian(2);
    data->setDressLianYiQun(-1);
    data->setDressXieZi(1);
    data->setDressWaZi(10);
    data->setDressShouChi(11);
    data->setDressYanShi(2);
    enter(SCENE_SHOW);
    ASSERT_NE(show(), nullptr);

    const std::pair<const char*, const char*> worn[] = {
        {"toufa_qian", "5/1/toufa_qian3.png"},
        {"toushi", "5/1/toushi3.png"},
        {"erhuan", ""},
        {"xianglian", "5/1/xianglian2.png"},
        {"lianyiqun_qian", ""},
        {"lianyiqun_hou", ""},
        {"xie", "5/1/xie1.png"},
        {"wazi", "5/1/wazi10.png"},
        {"shouchi", "armature shouchi11"},
        {"yanshi", "5/1/yanshi2.png"},
    };
    for (const auto& [name, file] : worn)
        EXPECT_EQ(shown(girl()->getChildByName(name)), file) << name;
    // No make-up visit yet: the face is the layout's own.
    EXPECT_EQ(shown(girl()->getChildByName("face")), "6/face.png");
    EXPECT_EQ(makeover_test::describe(show()->getUIBgNode()->getChildByName("bg")),
              "6/show_bj.png");
    EXPECT_FALSE(group()->isVisible());
    EXPECT_EQ(sounds("hecai.mp3"), 1u);
    EXPECT_EQ(particles().size(), 1u);
    EXPECT_TRUE(game->missingAssetLines().empty());
}

TEST_F(ShowTest, ACelebrationEveryThreeSecondsAndFinishedOnesGo) {
    open();
    closePanel();
    // The first came at once; then one every 3 s of the show's running time.
    std::vector<eng::WeakPtr<eng::ParticleSystem>> seen;
    std::vector<float> arrivals;
    size_t most = 0;
    for (float t = 0; t < 30; t += kFrame) {
        for (eng::ParticleSystem* particle : particles()) {
            bool known = false;
            for (const auto& old : seen)
                known = known || old.get() == particle;
            if (!known) {
                seen.emplace_back(particle);
                arrivals.push_back(t);
            }
            EXPECT_EQ(particle->getParent(), LumoEffectLayer::getInstance());
        }
        most = std::max(most, particles().size());
        game->advance(kFrame);
    }
    ASSERT_EQ(arrivals.size(), 10u);
    for (size_t i = 1; i < arrivals.size(); ++i)
        EXPECT_NEAR(arrivals[i] - arrivals[i - 1], 3, 2 * kFrame) << i;
    // A long stay does not pile them up.
    EXPECT_LE(most, 2u);
}

TEST_F(ShowTest, ThePanelHoldsTheDrumRollBackByExactlyTheTimeItWasOpen) {
    setCounted(0, 0, 0, 0, 0, 0);
    open();
    const float opened = until([] { return panel() != nullptr; }, 2) + 0.05f;
    EXPECT_NEAR(opened, ShowView::kPanelDelay, 2 * kFrame);
    game->advance(2);
    EXPECT_FALSE(group()->isVisible());
    EXPECT_FALSE(drumRollLooping());
    closePanel();

    // Resumed with 0.2 s left before the drum-roll.
    const float rays = until([this] { return group()->isVisible(); }, 1);
    EXPECT_NEAR(rays, ShowView::kGradeDelay - ShowView::kPanelDelay, 2 * kFrame);
    EXPECT_TRUE(drumRollLooping());
    // Every flicker shows the pictures of one grade and leaves the rays alone.
    std::vector<int> last = gradesShown();
    int changes = 0;
    const float graded = until(
        [&] {
            const std::vector<int> now = gradesShown();
            EXPECT_TRUE(group()->getChildByName("guang")->isVisible());
            if (now != last)
                ++changes;
            last = now;
            return !drumRollLooping();
        },
        4);
    EXPECT_NEAR(graded, ShowView::kFlickers * ShowView::kFlickerInterval, 2 * kFrame);
    EXPECT_GT(changes, 3);
    // Nothing counted: grade 1, and it stays, pulsing, while the rays turn.
    EXPECT_EQ(gradesShown(), std::vector<int>{1});
    eng::Node* grade = group()->getChildByTag(1);
    game->advance(0.25f);
    const float scale = grade->getScale();
    const float turn = group()->getChildByName("guang")->getRotation();
    game->advance(5);
    EXPECT_EQ(gradesShown(), std::vector<int>{1});
    EXPECT_NE(grade->getScale(), scale);
    EXPECT_NE(group()->getChildByName("guang")->getRotation(), turn);
}

TEST_F(ShowTest, TheScoreDrawsOnceForEachCountedPartAndFollowsTheTable) {
    open();
    // Score boundaries.
    const std::pair<int, int> table[] = {{0, 1},  {40, 1}, {41, 2}, {60, 2},
                                         {61, 3}, {80, 3}, {81, 4}, {200, 4}};
    for (const auto& [score, grade] : table)
        EXPECT_EQ(ShowView::gradeForScore(score), grade) << score;

    // Earrings and the eye ornament off: four draws; hair, necklace and socks do not count.
    struct Look {
        int erhuan, dress, held, head, shoes, eyes;
    };
    const Look looks[] = {{0, 6, 3, 2, 1, 0}, {4, 6, 3, 2, 1, 5}, {0, 0, 0, 0, 0, 0}};
    for (unsigned seed = 1; seed <= 40; ++seed) {
        for (const Look& look : looks) {
            setCounted(look.erhuan, look.dress, look.held, look.head, look.shoes, look.eyes);
            std::srand(seed);
            int score = 0;
            for (int n : {look.erhuan, look.dress, look.held, look.head, look.shoes, look.eyes}) {
                if (n >= 1)
                    score += std::rand() % 9 + 1;
            }
            const int next = std::rand();
            std::srand(seed);
            show()->addPingFen();
            EXPECT_EQ(std::rand(), next) << seed;
            EXPECT_EQ(gradesShown(), std::vector<int>{ShowView::gradeForScore(score)}) << seed;
        }
    }
}

TEST_F(ShowTest, AMissingGradePictureShowsNoGrade) {
    setCounted(0, 0, 0, 0, 0, 0);
    open();
    // Grade 1 is certain; its picture is gone, then every picture.
    group()->removeChild(group()->getChildByTag(1));
    show()->addPingFen();
    EXPECT_TRUE(gradesShown().empty());
    // The layout error of a group without its rays is logged.
    game->allowMissingAsset("has no node guang");
    group()->removeAllChildren();
    closePanel();
    game->advance(4);
    EXPECT_TRUE(group()->isVisible());
    EXPECT_FALSE(drumRollLooping());
    EXPECT_EQ(group()->getChildrenCount(), 0u);
}

TEST_F(ShowTest, ATapMirrorsTheGirlADragMovesHerAndATouchOffHerIsNotTaken) {
    open();
    closePanel();
    eng::Node* her = girl();
    const eng::Vec2 on(300, 500);
    // Releases within 10 whole units of the start on both axes mirror her; 11 do not.
    const std::pair<eng::Vec2, bool> releases[] = {
        {{10.9f, 0}, true}, {{-10.9f, 10.9f}, true}, {{0, -10.5f}, true},
        {{11, 0}, false},   {{0, -11}, false},       {{-11.2f, 3}, false},
    };
    for (const auto& [offset, mirrors] : releases) {
        const float scaleX = her->getScaleX();
        const eng::Vec2 at = her->getPosition();
        engine().touchBegin(1, on);
        engine().touchMove(1, on + offset);
        engine().touchEnd(1, on + offset);
        game->advance(0.05f);
        EXPECT_FLOAT_EQ(her->getScaleX(), mirrors ? -scaleX : scaleX) << offset.x << offset.y;
        EXPECT_NEAR(her->getPositionX(), at.x + offset.x, 0.01f);
        EXPECT_NEAR(her->getPositionY(), at.y + offset.y, 0.01f);
        // Back where she was for the next row.
        her->setPosition(at);
    }

    // A long drag that comes back near its start mirrors her too; one that ends away moves her
    // out of the window, where she stays.
    const float scaleX = her->getScaleX();
    engine().drag({on, {500, 200}, {305, 497}}, 0.5f);
    game->advance(0.05f);
    EXPECT_FLOAT_EQ(her->getScaleX(), -scaleX);
    const eng::Vec2 at = her->getPosition();
    engine().drag({on + eng::Vec2(5, -3), {900, 100}}, 0.5f);
    game->advance(1);
    EXPECT_NEAR(her->getPositionX(), at.x + 595, 0.5f);
    EXPECT_NEAR(her->getPositionY(), at.y - 397, 0.5f);
    EXPECT_FLOAT_EQ(her->getScaleX(), -scaleX);

    // Off her: she neither moves nor turns, and the show stays.
    her->setPosition(at);
    engine().drag({{640, 560}, {560, 520}}, 0.3f);
    engine().touchBegin(2, {640, 560});
    engine().touchEnd(2, {640, 560});
    game->advance(0.05f);
    EXPECT_EQ(her->getPosition().x, at.x);
    EXPECT_EQ(her->getPosition().y, at.y);
    EXPECT_FLOAT_EQ(her->getScaleX(), -scaleX);
    EXPECT_EQ(LumoScreenManager::getInstance()->getCurrentScene(), SCENE_SHOW);
}

TEST_F(ShowTest, OnADoubleSizeWindowSheFollowsTheFingerOneToOne) {
    start(eng::Size(1360, 2048));
    enter(SCENE_SHOW);
    ASSERT_NE(show(), nullptr);
    closePanel();
    eng::Node* her = girl();
    const eng::Vec2 before = her->getWorldPosition();
    const float scaleX = her->getScaleX();
    const eng::Vec2 on(600, 1000);
    const eng::Vec2 by(200, -120);
    engine().drag({on, on + by * 0.5f, on + by}, 0.3f);
    game->advance(0.05f);
    EXPECT_NEAR(her->getWorldPosition().x, before.x + by.x, 0.5f);
    EXPECT_NEAR(her->getWorldPosition().y, before.y + by.y, 0.5f);
    EXPECT_FLOAT_EQ(her->getScaleX(), scaleX);
}

// While one finger drags her, another finger, put down off her or tapping her, neither moves
// nor mirrors her.
TEST_F(ShowTest, ASecondFingerNeitherMovesNorMirrorsTheGirlTheFirstOneDrags) {
    open();
    closePanel();
    eng::Node* her = girl();
    const eng::Vec2 at = her->getPosition();
    const float scaleX = her->getScaleX();
    game->touchDown(1, {300, 500});
    game->touchMove(1, {320, 500});
    game->touchDown(2, {640, 560});
    game->touchMove(1, {330, 500});
    EXPECT_NEAR(her->getPositionX(), at.x + 30, 0.01f);
    EXPECT_NEAR(her->getPositionY(), at.y, 0.01f);
    game->touchMove(2, {100, 100});
    game->touchUp(2);
    game->touchDown(3, {330, 500});
    game->touchUp(3);
    EXPECT_FLOAT_EQ(her->getScaleX(), scaleX);
    game->touchMove(1, {340, 510});
    game->touchUp(1);
    game->advance(0.05f);
    EXPECT_NEAR(her->getPositionX(), at.x + 40, 0.01f);
    EXPECT_NEAR(her->getPositionY(), at.y + 10, 0.01f);
    EXPECT_FLOAT_EQ(her->getScaleX(), scaleX);
}

TEST_F(ShowTest, LeavingMidDrumRollStopsIt) {
    open();
    closePanel();
    game->advance(0.5f);
    ASSERT_TRUE(drumRollLooping());
    enter(SCENE_MAP);
    EXPECT_FALSE(drumRollLooping());
    for (const LOOPEFFECT& loop : LumoSoundManager::getInstance()->getLoopEffects())
        EXPECT_NE(loop.name, "defen.mp3");
}

TEST_F(ShowTest, TheLookFromTheMakeUpTableAndTheDressingRoomIsTheShowsLook) {
    start();
    LumoData* data = LumoData::getInstance();
    enter(SCENE_MAKE_UP);
    game->advance(1);
    MakeUpListView* makeUpList = makeUp()->getListView();
    // Hair 3 and eye ornament 2 from the make-up lists.
    for (const auto& [category, index] : {std::pair{MAKE_UP_TOUFA, 3}, {MAKE_UP_YANSHI, 2}}) {
        makeUpList->onAddList(category);
        game->advance(0.7f);
        ASSERT_TRUE(game->tapNode(makeUpList->getIcons().at(index)));
        game->advance(0.7f);
    }
    ASSERT_TRUE(game->tapNode(LumoButtonLayer::getInstance()->getNextButton()));
    game->advance(3);
    eng::RenderTarget* face = data->getSaveFace();
    ASSERT_NE(face, nullptr);

    // The dressing room: a dress and earrings.
    auto* room = enterScene<DressUpView>(*game, SCENE_DRESS_UP);
    ASSERT_NE(room, nullptr);
    game->advance(1);
    for (const auto& [category, index] : {std::pair{DRESS_UP_LIANYIQUN, 2}, {DRESS_UP_ERHUAN, 3}}) {
        room->getListView()->setVisible(true);
        room->getListView()->onAddList(category);
        game->advance(0.7f);
        ASSERT_TRUE(game->tapNode(room->getListView()->getIcons().at(index)));
        game->advance(0.7f);
    }
    std::vector<std::pair<std::string, std::string>> worn;
    eng::Node* roomGirl = room->getUINode()->getChildByName("girl");
    for (eng::Node* container : roomGirl->getChildren()) {
        if (container->getName() != "face" && container->getName() != "shenti")
            worn.emplace_back(container->getName(), shown(container));
    }
    EXPECT_EQ(data->getDressLianYiQun(), 2);
    EXPECT_EQ(data->getDressErHuan(), 3);

    enter(SCENE_MAP);
    enter(SCENE_SHOW);
    ASSERT_NE(show(), nullptr);
    for (const auto& [name, file] : worn)
        EXPECT_EQ(shown(girl()->getChildByName(name)), file) << name;
    EXPECT_EQ(shown(girl()->getChildByName("toufa_qian")), "5/1/toufa_qian3.png");
    ASSERT_EQ(girl()->getChildByName("face")->getChildrenCount(), 1u);
    EXPECT_EQ(girl()->getChildByName("face")->getChildren().front(), static_cast<eng::Node*>(face));
}

}  // namespace
