/*
 * Checks that a layout asked for by its editor name becomes a node tree with the stored values,
 * and that its timeline moves that tree when run as an action. Tests that need pictures create
 * LayoutAssets first, load the tree, and for animation add it to the scene and step frames before
 * comparing. Bad input must still give an empty node named after the request, a timeline that is
 * not null and one log line. Parsed files stay cached across loads until the engine purges its
 * caches.
 */
#include "engine/layout/LayoutLoader.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/particles/ParticleSystem.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/BitmapLabel.h"
#include "engine/ui/ProgressBar.h"
#include "engine/ui/TextBox.h"
#include "tests/engine/fixtures/LoaderAssets.h"

namespace eng {
namespace {

constexpr const char* kEveryKind = "layout/every_kind.csb";

struct LayoutAssets : test::LoaderAssets {
    LayoutAssets() {
        // The picture's size matters: a sprite without a size of its own takes it, and bg is later
        // expected to be 8 by 8.
        picture("pic/bg.png", 8, 8, Color4B(0, 0, 255, 255));
        picture("pic/icon.png", 4, 4, Color4B(255, 0, 0, 255));
        picture("pic/icon2.png", 6, 6, Color4B(0, 255, 0, 255));
        picture("pic/bar.png", 10, 2, Color4B(255, 255, 0, 255));
        picture("dot.png", 2, 2, Color4B(255, 255, 255, 255));
        // The font has a glyph only for id 51, the digit 3. The label later shows 3/10, and the
        // load must still log no asset line.
        write("font/num.fnt",
              "common lineHeight=10 base=8 scaleW=8 scaleH=8 pages=1\n"
              "page id=0 file=\"num_0.png\"\n"
              "char id=51 x=0 y=0 width=4 height=6 xoffset=0 yoffset=2 xadvance=5 page=0\n");
        picture("font/num_0.png", 8, 8, Color4B(255, 255, 255, 255));
    }
};

// Only one trailing .csb is exchanged, so a.csb.csb becomes a.csb.layout.json. A name already
// ending in .layout.json stays as it is, a name without either ending gets it appended, and
// directories are kept.
TEST(LayoutLoader, MapsEditorNamesToOurFiles) {
    const struct {
        const char* name;
        const char* file;
    } cases[] = {
        {"3.csb", "3.layout.json"},
        {"kefu/kefu_shu.csb", "kefu/kefu_shu.layout.json"},
        {"pingfen_res/PingFen_node.csb", "pingfen_res/PingFen_node.layout.json"},
        {"yinsizhengcekuang/yinsizhengcekuang_shu_bj.csb",
         "yinsizhengcekuang/yinsizhengcekuang_shu_bj.layout.json"},
        {"a.csb.csb", "a.csb.layout.json"},
        {"ditu.layout.json", "ditu.layout.json"},
        {"plain", "plain.layout.json"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(LayoutLoader::fileForName(c.name), c.file) << c.name;
}

TEST(LayoutLoader, BuildsEveryKindWithItsValues) {
    LayoutAssets assets;
    Node* root = LayoutLoader::load(kEveryKind);
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->getName(), "Scene");
    EXPECT_EQ(root->getContentSize(), Size(680, 1024));
    EXPECT_EQ(root->getPosition(), Vec2(0, 0));
    // The six are bg, panel, title, num, progress and sparkle; icon hangs under panel and does not
    // count here.
    ASSERT_EQ(root->getChildrenCount(), 6u);

    // The cast gives null for a missing child and for one of the wrong type, so the ASSERT after
    // it covers both.
    auto* bg = dynamic_cast<Sprite*>(root->getChildByName("bg"));
    ASSERT_NE(bg, nullptr);
    EXPECT_EQ(bg->getLocalZOrder(), -1);
    EXPECT_EQ(bg->getContentSize(), Size(8, 8));
    EXPECT_EQ(bg->getAnchorPoint(), Vec2(0.5f, 0.5f));  // the sprite's own default

    // Found by tag here and checked by name after, so both identifiers are tested.
    Node* panel = root->getChildByTag(7);
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->getName(), "panel");
    EXPECT_EQ(panel->getPosition(), Vec2(100, 200));
    EXPECT_EQ(panel->getAnchorPoint(), Vec2(0.5f, 0.5f));
    EXPECT_EQ(panel->getContentSize(), Size(200, 100));
    EXPECT_FLOAT_EQ(panel->getScaleX(), 0.5f);
    EXPECT_FLOAT_EQ(panel->getScaleY(), 0.5f);
    EXPECT_FLOAT_EQ(panel->getRotation(), 30);
    EXPECT_EQ(panel->getOpacity(), 128);
    EXPECT_EQ(panel->getColor(), Color3B(255, 0, 0));

    auto* icon = dynamic_cast<Sprite*>(panel->getChildByName("icon"));
    ASSERT_NE(icon, nullptr);
    EXPECT_FALSE(icon->isVisible());
    EXPECT_FLOAT_EQ(icon->getScaleX(), 2);
    EXPECT_FLOAT_EQ(icon->getScaleY(), 3);
    EXPECT_EQ(icon->getFile(), "pic/icon.png");

    auto* title = dynamic_cast<TextBox*>(root->getChildByName("title"));
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->getString(), "Hello");
    EXPECT_FLOAT_EQ(title->getFontSize(), 32);

    auto* num = dynamic_cast<BitmapLabel*>(root->getChildByName("num"));
    ASSERT_NE(num, nullptr);
    EXPECT_EQ(num->getString(), "3/10");
    EXPECT_EQ(num->getFontFile(), "font/num.fnt");

    auto* bar = dynamic_cast<ProgressBar*>(root->getChildByName("progress"));
    ASSERT_NE(bar, nullptr);
    EXPECT_FLOAT_EQ(bar->getPercent(), 40);
    EXPECT_EQ(bar->getFile(), "pic/bar.png");

    auto* sparkle = dynamic_cast<ParticleSystem*>(root->getChildByName("sparkle"));
    ASSERT_NE(sparkle, nullptr);
    // Emission is on straight after loading, without a call to start it.
    EXPECT_TRUE(sparkle->isActive());
    EXPECT_EQ(sparkle->getPosition(), Vec2(5, 6));

    EXPECT_TRUE(test::LoaderAssets::assetLines().empty());

    // Every load is a fresh tree.
    Node* again = LayoutLoader::load(kEveryKind);
    EXPECT_NE(again, root);
    // Comparing a child as well rules out a new root placed over shared children.
    EXPECT_NE(again->getChildByName("panel"), panel);
}

// The animated values of the tree at one frame of the timeline, compared by expectFrame.
struct Expected {
    int frame;
    Vec2 panelPosition;
    // Steps instead of blending: 0 until frame 30, then 255.
    int panelOpacity;
    // Grows as 255 * frame / 60, rounded to the nearest whole number: frame 15 gives 63.75, so 64,
    // and frame 45 gives 191.25, so 191.
    int panelRed;
    bool iconVisible;
    const char* iconPicture;
    // Eased in and out, not linear. At frame 15 a quarter of the time has passed and 2 * 0.25 *
    // 0.25 = 0.125 of the way is done, so x from 1 to 2 is at 1.125 and y from 1 to 3 at 1.25.
    // Frame 45 mirrors this at 0.875.
    float titleScaleX, titleScaleY;
    // Three degrees a frame, up to 90 at frame 30 and back to 0 at frame 60.
    float titleRotation;
};

// The tree must hold panel, icon and title: the pointers are used without a null check, so a
// missing node would crash instead of failing an expectation.
void expectFrame(Node* root, const Expected& e) {
    SCOPED_TRACE("frame " + std::to_string(e.frame));
    Node* panel = root->getChildByName("panel");
    auto* icon = dynamic_cast<Sprite*>(panel->getChildByName("icon"));
    Node* title = root->getChildByName("title");
    // Interpolated floats get a small tolerance; opacity and colour are whole numbers and must
    // match exactly.
    EXPECT_NEAR(panel->getPositionX(), e.panelPosition.x, 1e-3);
    EXPECT_NEAR(panel->getPositionY(), e.panelPosition.y, 1e-3);
    EXPECT_EQ(panel->getOpacity(), e.panelOpacity);
    EXPECT_EQ(panel->getColor().r, e.panelRed);
    EXPECT_EQ(icon->isVisible(), e.iconVisible);
    EXPECT_EQ(icon->getFile(), e.iconPicture);
    EXPECT_NEAR(title->getScaleX(), e.titleScaleX, 1e-4);
    EXPECT_NEAR(title->getScaleY(), e.titleScaleY, 1e-4);
    EXPECT_NEAR(title->getRotation(), e.titleRotation, 1e-3);
}

// Frame values of the fixture's timeline (60 frames at 60 fps).
const Expected kFrames[] = {
    {15, Vec2(115, 215), 0, 64, false, "pic/icon.png", 1.125f, 1.25f, 45},
    {30, Vec2(130, 230), 255, 128, true, "pic/icon.png", 1.5f, 2, 90},
    {45, Vec2(145, 245), 255, 191, true, "pic/icon2.png", 1.875f, 2.75f, 45},
    {60, Vec2(160, 260), 255, 255, true, "pic/icon2.png", 2, 3, 0},
};

TEST(LayoutLoader, TimelinePlaysFromFrameZeroAtChosenFrames) {
    LayoutAssets assets;
    Node* root = LayoutLoader::load(kEveryKind);
    assets.scene->addChild(root);
    // The file leaves the panel where the first key puts it; playing starts from frame 0.
    root->getChildByName("panel")->setPosition(Vec2(-1, -1));
    // The reference held here keeps the action alive after it has finished, so its track count can
    // still be read after the last frame.
    RefPtr<ActionInterval> action(LayoutLoader::timeline(kEveryKind, false));
    auto* once = dynamic_cast<LayoutTimeline*>(action.get());
    ASSERT_NE(once, nullptr);
    root->runAction(action.get());
    int at = 0;
    for (const Expected& e : kFrames) {
        // Steps only the difference to the previous row, since the action keeps its own time: four
        // times 15 frames reach frame 60.
        test::LoaderAssets::frames(e.frame - at);
        at = e.frame;
        expectFrame(root, e);
    }
    // The track of a node path that is not in the tree was skipped, the others bound.
    EXPECT_EQ(once->getBoundTrackCount(), 7u);
    EXPECT_TRUE(test::LoaderAssets::assetLines().empty());
}

TEST(LayoutLoader, OnceHoldsItsLastFrameWhileLoopedStartsAgain) {
    LayoutAssets assets;
    Node* once = LayoutLoader::load(kEveryKind);
    Node* looped = LayoutLoader::load(kEveryKind);
    assets.scene->addChild(once);
    assets.scene->addChild(looped);
    RefPtr<ActionInterval> onceAction(LayoutLoader::timeline(kEveryKind, false));
    RefPtr<ActionInterval> loopAction(LayoutLoader::timeline(kEveryKind, true));
    once->runAction(onceAction.get());
    looped->runAction(loopAction.get());

    // Ninety frames are one and a half cycles of 60: the single run ended at frame 60, while the
    // looped one is at 90 - 60 = 30 and so shows the values of the second row.
    test::LoaderAssets::frames(90);
    expectFrame(once, kFrames[3]);
    expectFrame(looped,
                {90, kFrames[1].panelPosition, 255, 128, true, "pic/icon.png", 1.5f, 2, 90});
    EXPECT_TRUE(onceAction->isDone());
    EXPECT_FALSE(loopAction->isDone());
    // The node has let go of the finished action; only the reference held by the test makes the
    // isDone call above valid.
    EXPECT_EQ(once->getNumberOfRunningActions(), 0u);
    EXPECT_EQ(looped->getNumberOfRunningActions(), 1u);

    // Into the second cycle: before frame 30 the step key holds opacity 0 again.
    test::LoaderAssets::frames(45);
    EXPECT_EQ(looped->getChildByName("panel")->getOpacity(), 0);
    // 90 + 45 = 135 frames, less two cycles of 60, is frame 15, where the first row of kFrames has
    // x at 115.
    EXPECT_NEAR(looped->getChildByName("panel")->getPositionX(), 115, 1e-3);
    expectFrame(once, kFrames[3]);
}

TEST(LayoutLoader, NodeRemovedWhilePlayingIsLeftAlone) {
    LayoutAssets assets;
    Node* root = LayoutLoader::load(kEveryKind);
    assets.scene->addChild(root);
    root->runAction(LayoutLoader::timeline(kEveryKind, true));
    test::LoaderAssets::frames(10);
    root->getChildByName("panel")->removeFromParent();
    // These frames cross the loop point at 60, so the timeline both plays on and starts again
    // while the panel and its icon are out of the tree.
    test::LoaderAssets::frames(100);
    // Frame 110 of the loop is frame 50: the other tracks play on.
    EXPECT_NEAR(root->getChildByName("title")->getRotation(), 30, 1e-3);
}

TEST(LayoutLoader, MissingFileGivesAnEmptyNamedNodeAndOneLogLine) {
    test::LoaderAssets assets;
    Node* node = LayoutLoader::load("kefu/kefu_shu.csb");
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->getName(), "kefu/kefu_shu.csb");
    EXPECT_EQ(node->getChildrenCount(), 0u);
    RefPtr<ActionInterval> action(LayoutLoader::timeline("kefu/kefu_shu.csb", true));
    // Callers may run the result without a null check, even when there is nothing to play.
    ASSERT_NE(action.get(), nullptr);
    assets.scene->addChild(node);
    node->runAction(action.get());
    test::LoaderAssets::frames(1);
    // Though asked to loop, an empty timeline ends within one frame instead of running forever.
    EXPECT_TRUE(action->isDone());
    auto lines = test::LoaderAssets::assetLines();
    // The file was asked for twice, by load and by timeline, but its absence is reported once.
    ASSERT_EQ(lines.size(), 1u);
    // The line names the mapped file, not the editor name that was asked for.
    EXPECT_NE(lines[0].find("kefu/kefu_shu.layout.json"), std::string::npos) << lines[0];
}

TEST(LayoutLoader, UnreadableFilesGiveEmptyNamedNodes) {
    // Builds a hundred nested children arrays around an empty object. The text is balanced, valid
    // JSON, so its depth is the only reason to refuse it.
    std::string deep = "{\"root\": ";
    for (int i = 0; i < 100; ++i)
        deep += "{\"children\": [";
    deep += "{}";
    for (int i = 0; i < 100; ++i)
        deep += "]}";
    deep += "}";
    // One bad value rejects the whole file; nothing is skipped or clamped. For example, a key at
    // frame 11 is past a length of 10, and frame 3 may not follow frame 5.
    const struct {
        const char* why;
        std::string text;
    } cases[] = {
        {"not JSON", "{\"root\": {"},
        {"not an object", "[]"},
        {"root of the wrong type", "{\"root\": 5}"},
        {"no root", "{\"timeline\": {}}"},
        {"unknown kind", "{\"root\": {\"kind\": \"widget\"}}"},
        {"short position", "{\"root\": {\"position\": [1]}}"},
        {"text position", "{\"root\": {\"position\": [\"1\", 2]}}"},
        {"opacity out of range", "{\"root\": {\"opacity\": 300}}"},
        {"unknown key", "{\"root\": {\"colour\": [1, 2, 3]}}"},
        {"child not an object", "{\"root\": {\"children\": [3]}}"},
        {"unsupported version", "{\"version\": 2, \"root\": {}}"},
        {"keys out of order",
         "{\"root\": {}, \"timeline\": {\"length\": 10, \"tracks\": [{\"property\": \"rotation\", "
         "\"keys\": [{\"frame\": 5, \"value\": 1}, {\"frame\": 3, \"value\": 2}]}]}}"},
        {"key past the end",
         "{\"root\": {}, \"timeline\": {\"length\": 10, \"tracks\": [{\"property\": \"rotation\", "
         "\"keys\": [{\"frame\": 11, \"value\": 1}]}]}}"},
        {"unknown property",
         "{\"root\": {}, \"timeline\": {\"length\": 10, \"tracks\": [{\"property\": \"skew\", "
         "\"keys\": [{\"frame\": 0, \"value\": 1}]}]}}"},
        {"nested too deeply", deep},
    };
    test::LoaderAssets assets;
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        // Each row gets its own name, so a result cached for an earlier row cannot answer for this
        // one.
        std::string name = "bad" + std::to_string(n++) + ".csb";
        assets.write(LayoutLoader::fileForName(name), c.text);
        // Lines pile up across the rows, so each row is measured against the count before it. The
        // one new line covers both the load and the timeline call.
        size_t before = test::LoaderAssets::assetLines().size();
        Node* node = LayoutLoader::load(name);
        ASSERT_NE(node, nullptr);
        EXPECT_EQ(node->getName(), name);
        EXPECT_EQ(node->getChildrenCount(), 0u);
        EXPECT_NE(LayoutLoader::timeline(name, false), nullptr);
        EXPECT_EQ(test::LoaderAssets::assetLines().size(), before + 1);
    }
}

TEST(LayoutLoader, ParsedFilesAreCachedUntilThePurge) {
    LayoutAssets assets;
    auto first = LayoutLoader::getData(kEveryKind);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(LayoutLoader::getData(kEveryKind), first);
    // The exact count needs a cache that holds no other layout when the test begins.
    EXPECT_EQ(LayoutLoader::getCacheSize(), 1u);
    Engine::getInstance().purgeCaches();
    EXPECT_EQ(LayoutLoader::getCacheSize(), 0u);
    // The cache is empty here, so this parses the file again and puts it back.
    EXPECT_NE(LayoutLoader::getData(kEveryKind), nullptr);
    EXPECT_EQ(LayoutLoader::getCacheSize(), 1u);
}

}  // namespace
}  // namespace eng
