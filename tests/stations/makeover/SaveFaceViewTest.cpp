// The girl figure: what each builder puts into its containers for a number, the face carried
// from the make-up table into the dressing room on any window size, and who holds that face.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "engine/base/WeakPtr.h"
#include "engine/particles/ParticleSystem.h"
#include "engine/render/RenderTarget.h"
#include "engine/scene/Sprite.h"
#include "engine/skeleton/Armature.h"
#include "framework/loaders/DragonBonesView.h"
#include "framework/managers/LumoData.h"
#include "framework/views/LumoEffectLayer.h"
#include "stations/makeover/DressUpView.h"
#include "stations/makeover/GirlPartTable.h"
#include "stations/makeover/MakeUpListIconView.h"
#include "tests/stations/makeover/MakeoverFixture.h"

namespace {

using makeover_test::describe;
using makeover_test::MakeoverTest;
using makeover_test::near;
using makeover_test::pixelAt;

// Counts the particle systems directly under the effect layer, whoever put them there. Tests
// therefore compare a count before with a count after and do not rely on the total.
size_t particles() {
    size_t n = 0;
    for (eng::Node* child : LumoEffectLayer::getInstance()->getChildren())
        n += dynamic_cast<eng::ParticleSystem*>(child) != nullptr;
    return n;
}

class FigureTest : public MakeoverTest {
  protected:
    // The make-up table for the make-up art, the dressing room for the dress-up art.
    SaveFaceView* figureFor(const GirlPart& row) {
        // The part's art decides the screen, and the screen is entered only when another one is
        // showing, so repeated calls keep the figure and what was built on it. The pointer belongs
        // to the current screen and must not be used after the next change of scene.
        const CURRENTSCENE scene = row.art == GIRL_ART_MAKE_UP ? SCENE_MAKE_UP : SCENE_DRESS_UP;
        if (LumoScreenManager::getInstance()->getCurrentScene() != scene)
            enter(scene);
        return dynamic_cast<SaveFaceView*>(LumoMainLayer::getInstance()->getUINode());
    }
    // The container is a path below the figure's UI node, such as "girl/face", and not just a
    // direct child's name.
    static eng::Node* container(SaveFaceView* figure, const GirlPiece& piece) {
        return eng::EngineHarness::find(figure->getUINode(), piece.container);
    }
};

// One part with one number, and what its containers should then hold. Entries of `shown` are in
// the form describe() returns, in the same order as the part's pieces.
struct BuildCase {
    // Also the test's name suffix, so it must be unique and made of letters, digits or
    // underscores.
    const char* name;
    GIRL_PART part;
    int number;
    std::vector<std::string> shown;  // front container first
};
void PrintTo(const BuildCase& c, std::ostream* os) {
    *os << c.name;
}

class BuildTest : public FigureTest, public ::testing::WithParamInterface<BuildCase> {};

TEST_P(BuildTest, OnePictureOrArmatureCentredPerContainerAndOneSparkleOnTheFront) {
    const BuildCase& c = GetParam();
    start();
    const GirlPart& row = *GirlPartTable::get(c.part);
    SaveFaceView* figure = figureFor(row);
    ASSERT_NE(figure, nullptr);
    (LumoData::getInstance()->*row.setter)(c.number);
    // Both baselines are taken after the screen has been entered, so sounds and particles from
    // entering it do not count.
    const size_t chimes = sounds("dress.mp3");
    const size_t sparkles = particles();

    // The second round builds over the first. A builder that added without emptying the container
    // would leave two children and fail the count.
    for (int build = 0; build < 2; ++build) {
        // The number is not passed in: addGirlPart reads it from the game state, which the row's
        // setter has just filled. Without an icon there is no flight, so the result can be checked
        // at once.
        figure->addGirlPart(c.part, true, nullptr, eng::Vec2());
        // Has to stop the test on a mismatch, because c.shown is indexed by the row's pieces
        // below.
        ASSERT_EQ(row.pieces.size(), c.shown.size());
        for (size_t i = 0; i < row.pieces.size(); ++i) {
            eng::Node* box = container(figure, row.pieces[i]);
            ASSERT_NE(box, nullptr) << row.pieces[i].container;
            ASSERT_EQ(box->getChildrenCount(), 1u) << row.pieces[i].container;
            eng::Node* shown = box->getChildren().front();
            EXPECT_EQ(describe(shown), c.shown[i]);
            const eng::Size& size = box->getContentSize();
            // The middle of the container's own space: a box of 240 x 300 puts its content at
            // (120, 150).
            EXPECT_EQ(shown->getPosition(), eng::Vec2(size.width / 2, size.height / 2));
        }
    }
    // Two builds give two chimes and two sparkles, also for parts with a front and a back
    // container, so the effect belongs to the build and not to the container.
    EXPECT_EQ(sounds("dress.mp3"), chimes + 2);
    EXPECT_EQ(particles(), sparkles + 2);

    // Taken off: every container empties and nothing sparkles, even when asked to.
    (LumoData::getInstance()->*row.setter)(0);
    // Number 0 means nothing is worn. The sparkle is still requested here, to show that the number
    // overrules the flag.
    figure->addGirlPart(c.part, true, nullptr, eng::Vec2());
    for (const GirlPiece& piece : row.pieces)
        EXPECT_EQ(container(figure, piece)->getChildrenCount(), 0u) << piece.container;
    EXPECT_EQ(sounds("dress.mp3"), chimes + 2);
    EXPECT_EQ(particles(), sparkles + 2);
}

// Hair and dresses have a front and a back piece, and either can be a picture or an armature. The
// cases cover the four mixes: make-up hair 3 is two pictures, 4 has an armature behind, 6 has one
// in front, and dress-up hair 1 is armatures on both sides.
INSTANTIATE_TEST_SUITE_P(
    Parts, BuildTest,
    ::testing::Values(
        BuildCase{
            "MakeUpHair3", GIRL_MAKEUP_TOUFA, 3, {"4/1/toufa_qian3.png", "4/1/toufa_hou3.png"}},
        BuildCase{
            "MakeUpHair4", GIRL_MAKEUP_TOUFA, 4, {"4/1/toufa_qian4.png", "armature toufa_hou4"}},
        BuildCase{
            "MakeUpHair6", GIRL_MAKEUP_TOUFA, 6, {"armature toufa_qian6", "4/1/toufa_hou6.png"}},
        BuildCase{"DressUpHair3", GIRL_TOUFA, 3, {"5/1/toufa_qian3.png", "5/1/toufa_hou3.png"}},
        BuildCase{"DressUpHair1", GIRL_TOUFA, 1, {"armature toufa_qian1", "armature toufa_hou1"}},
        BuildCase{"Dress7", GIRL_LIANYIQUN, 7, {"armature yifu7", "armature yifu_hou7"}},
        BuildCase{"Dress5", GIRL_LIANYIQUN, 5, {"5/1/yifu_qian5.png", "5/1/yifu_hou5.png"}},
        BuildCase{"Dress1", GIRL_LIANYIQUN, 1, {"armature yifu1", "5/1/yifu_hou1.png"}},
        BuildCase{"HandHeld10", GIRL_SHOUCHI, 10, {"armature shouchi10"}},
        BuildCase{"HandHeld3", GIRL_SHOUCHI, 3, {"5/1/shouchi3.png"}},
        BuildCase{"Ornament1", GIRL_YANSHI, 1, {"armature x_yanshi1"}},
        BuildCase{"Ornament2", GIRL_YANSHI, 2, {"5/1/yanshi2.png"}},
        BuildCase{"MakeUpOrnament12", GIRL_MAKEUP_YANSHI, 12, {"armature d_yanshi12"}},
        BuildCase{"MakeUpOrnament13", GIRL_MAKEUP_YANSHI, 13, {"4/1/zhuangshi13.png"}},
        BuildCase{"Eyes7", GIRL_MAKEUP_YANJING, 7, {"4/1/tongkong7.png"}},
        BuildCase{"HeadOrnament3", GIRL_TOUSHI, 3, {"5/1/toushi3.png"}},
        BuildCase{"Earrings11", GIRL_ERHUAN, 11, {"5/1/erhuan11.png"}},
        BuildCase{"Necklace2", GIRL_XIANGLIAN, 2, {"5/1/xianglian2.png"}},
        BuildCase{"Shoes4", GIRL_XIEZI, 4, {"5/1/xie4.png"}},
        BuildCase{"Socks10", GIRL_WAZI, 10, {"5/1/wazi10.png"}}),
    [](const ::testing::TestParamInfo<BuildCase>& info) { return std::string(info.param.name); });

TEST_F(FigureTest, EveryNumberTheListsOfferHasItsArt) {
    start();
    // The last item of each part's list; the harness fails the test on any missing file.
    const std::pair<GIRL_PART, int> lists[] = {
        {GIRL_TOUFA, 6},        {GIRL_TOUSHI, 11},         {GIRL_ERHUAN, 11},
        {GIRL_XIANGLIAN, 11},   {GIRL_XIEZI, 11},          {GIRL_LIANYIQUN, 17},
        {GIRL_SHOUCHI, 11},     {GIRL_WAZI, 10},           {GIRL_YANSHI, 13},
        {GIRL_MAKEUP_TOUFA, 6}, {GIRL_MAKEUP_YANJING, 12}, {GIRL_MAKEUP_YANSHI, 13},
    };
    // The dressing room's parts come first and the make-up table's last, so figureFor changes the
    // screen just once on the way through.
    for (const auto& [part, last] : lists) {
        const GirlPart& row = *GirlPartTable::get(part);
        EXPECT_EQ(row.part, part);
        // Comparing addresses shows that a flight key leads back to its own row; two parts sharing
        // a key would fail here for one of them.
        EXPECT_EQ(GirlPartTable::findByFlightKey(row.flightKey), &row);
        SaveFaceView* figure = figureFor(row);
        // Starts at 1, since 0 stands for a part taken off and would leave the containers empty.
        for (int n = 1; n <= last; ++n) {
            (LumoData::getInstance()->*row.setter)(n);
            figure->addGirlPart(part, false, nullptr, eng::Vec2());
            for (const GirlPiece& piece : row.pieces) {
                eng::Node* box = container(figure, piece);
                ASSERT_EQ(box->getChildrenCount(), 1u) << row.flightKey << " " << n;
                // A container can have its one child and still show nothing, when the armature
                // view was made but its armature was not found; describe() reports that case in
                // words.
                EXPECT_NE(describe(box->getChildren().front()), "armature missing")
                    << row.flightKey << " " << n;
            }
        }
    }
    EXPECT_EQ(GirlPartTable::findByFlightKey("nothing"), nullptr);
}

TEST_F(FigureTest, AnIconForAPartTheLayoutLacksFliesNowhere) {
    start();
    // The harness fails a test on missing assets, so the one message this test provokes is allowed
    // beforehand.
    game->allowMissingAsset("5.csb has no node toufa_");
    enter(SCENE_DRESS_UP);
    auto* figure = dynamic_cast<SaveFaceView*>(LumoMainLayer::getInstance()->getUINode());
    ASSERT_NE(figure, nullptr);
    // The test owns the icon through this RefPtr, since it is not added to any screen.
    eng::RefPtr<MakeUpListIconView> icon(eng::createView<MakeUpListIconView>());
    icon->addFile("5/2/toufa_ui2.png");
    const size_t before = LumoEffectLayer::getInstance()->getChildrenCount();
    // The dressing room has no make-up hair containers.
    figure->addMakeUpTouFa(true, icon.get(), eng::Vec2(300, 300));
    // Checked before any frame runs, so a copy that was added and soon removed would still be
    // seen. The second that follows would let a landing sound play.
    EXPECT_EQ(LumoEffectLayer::getInstance()->getChildrenCount(), before);
    game->advance(1);
    EXPECT_EQ(sounds("dress.mp3"), 0u);
}

// The face as the make-up table shows it reappears in the dressing room's face container, at
// that container's place and size, whatever the window.
class CarriedFaceTest : public FigureTest, public ::testing::WithParamInterface<eng::Size> {};
}  // namespace
namespace eng {
// Declared in eng because gtest finds PrintTo through the namespace of the argument's type; that
// is why the unnamed namespace is closed and opened again around it.
void PrintTo(const Size& size, std::ostream* os) {
    *os << size.width << " x " << size.height;
}
}  // namespace eng
namespace {

TEST_P(CarriedFaceTest, TheDressingRoomShowsTheMadeUpFaceInItsFaceContainer) {
    start(GetParam());
    enter(SCENE_MAKE_UP);
    eng::Node* face = makeUp()->getUINode()->getChildByName("face");
    ASSERT_NE(face, nullptr);
    // Skin, eyes and lips of the face, in the face's own space.
    const eng::Vec2 points[] = {{120, 168}, {120, 62}, {60, 120}, {200, 130}};
    // Drawn without the HUD, which could otherwise cover the face. The colours are read before the
    // next scene is entered, because the face node belongs to the make-up screen.
    const eng::Image before = screen();
    std::vector<eng::Color4B> expected;
    for (const eng::Vec2& p : points)
        expected.push_back(pixelAt(before, face->convertToWorldSpace(p)));

    enter(SCENE_DRESS_UP);
    auto* room = dynamic_cast<SaveFaceView*>(LumoMainLayer::getInstance()->getUINode());
    ASSERT_NE(room, nullptr);
    eng::Node* box = eng::EngineHarness::find(room->getUINode(), "girl/face");
    ASSERT_NE(box, nullptr);
    ASSERT_EQ(box->getChildrenCount(), 1u);
    // The container holds the very object kept in the game state, not a copy of it.
    EXPECT_EQ(box->getChildren().front(), LumoData::getInstance()->getSaveFace());
    const eng::Image after = screen();
    const eng::Size faceSize(240, 300);
    const eng::Size& boxSize = box->getContentSize();
    for (size_t i = 0; i < expected.size(); ++i) {
        // Scales each point from the 240 x 300 face to the container: in a box of 120 x 150, (120,
        // 168) becomes (60, 84). Both pictures are read through world space, so the face's place
        // on either screen does not matter.
        const eng::Vec2 inBox(points[i].x * boxSize.width / faceSize.width,
                              points[i].y * boxSize.height / faceSize.height);
        EXPECT_TRUE(near(pixelAt(after, box->convertToWorldSpace(inBox)), expected[i]))
            << "point " << i;
    }
}

// The second window is exactly twice the first in both directions, so a capture that mixed up
// window and face scale would show different pixels there.
INSTANTIATE_TEST_SUITE_P(Windows, CarriedFaceTest,
                         ::testing::Values(eng::Size(680, 1024), eng::Size(1360, 2048)),
                         [](const ::testing::TestParamInfo<eng::Size>& info) {
                             return std::to_string(static_cast<int>(info.param.width)) + "x" +
                                    std::to_string(static_cast<int>(info.param.height));
                         });

TEST_F(FigureTest, OneFaceAliveHeldByTheGameStateAndLentToTheScreenShowingIt) {
    start();
    LumoData* data = LumoData::getInstance();
    enter(SCENE_MAKE_UP);
    enter(SCENE_DRESS_UP);
    // A weak pointer does not add to the reference count, so the counts below are those of the
    // real holders, and it turns null once the face is gone.
    eng::WeakPtr<eng::RenderTarget> first(data->getSaveFace());
    ASSERT_NE(first.get(), nullptr);
    EXPECT_EQ(first->getReferenceCount(), 2u);  // the game state and the face container

    enter(SCENE_MAP);
    ASSERT_EQ(first.get(), data->getSaveFace());
    EXPECT_EQ(first->getParent(), nullptr);
    // Leaving the dressing room takes the face out of its container, but the game state's
    // reference keeps it alive for the next visit.
    EXPECT_EQ(first->getReferenceCount(), 1u);

    // The dressing room again, then a new visit to the make-up table: the first face goes.
    enter(SCENE_DRESS_UP);
    EXPECT_EQ(first->getReferenceCount(), 2u);
    // Leaving the make-up table again stores a new face in the game state, which drops the last
    // reference to the first one.
    enter(SCENE_MAKE_UP);
    enter(SCENE_MAP);
    game->advance(0.1f);
    EXPECT_EQ(first.get(), nullptr);
    ASSERT_NE(data->getSaveFace(), nullptr);
    EXPECT_EQ(data->getSaveFace()->getReferenceCount(), 1u);
}

}  // namespace
