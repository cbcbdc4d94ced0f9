// Action keys as the exporters write them, played as the reference runtime plays them: a fade-in
// of the named animation on a nested armature or on the armature itself. Poses worked out by
// hand, at 10 frames a second.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/skeleton/Armature.h"
#include "engine/skeleton/SkeletonParser.h"
#include "tests/engine/fixtures/LoaderAssets.h"

namespace eng {
namespace {

std::shared_ptr<SkeletonData> parse(const std::string& json) {
    auto data = std::make_shared<SkeletonData>();
    std::string error;
    EXPECT_TRUE(SkeletonParser::parseSkeleton(json, *data, error)) << error;
    return data;
}

// The nested armature "dots": bone "d" slides 0 -> 10 along x over "idle" (a loop of 10 frames,
// its slot at half alpha) and "hide" holds it 20 below its place, transparent. Both fade in over
// 0.4 s.
const char* const kDots = R"({"name": "dots", "frameRate": 10,
    "bone": [{"name": "root"}, {"name": "d", "parent": "root"}],
    "slot": [{"name": "dot", "parent": "d"}],
    "animation": [
      {"name": "idle", "duration": 10, "playTimes": 0, "fadeInTime": 0.4,
       "bone": [{"name": "d", "translateFrame": [{"duration": 10, "tweenEasing": 0},
                                                  {"duration": 0, "x": 10}]}],
       "slot": [{"name": "dot", "colorFrame": [{"duration": 10, "value": {"aM": 50}}]}]},
      {"name": "hide", "duration": 0, "playTimes": 0, "fadeInTime": 0.4,
       "bone": [{"name": "d", "translateFrame": [{"duration": 0, "y": 20}]}],
       "slot": [{"name": "dot", "colorFrame": [{"duration": 0, "value": {"aM": 0}}]}]}],
    "defaultActions": [{"gotoAndPlay": "idle"}]})";

struct Nesting : test::LoaderAssets {
    // A 5.5 armature "bar" showing "dots" in slot "s": "run" hides the dots at frame 5, "show"
    // plays their idle from its first frame.
    Armature* build() {
        Armature* bar = Armature::create(parse(std::string(R"({"name": "bar", "version": "5.5",
            "frameRate": 10, "armature": [{"name": "bar", "bone": [{"name": "root"}],
            "slot": [{"name": "s", "parent": "root"}],
            "skin": [{"slot": [{"name": "s", "display": [{"type": "armature", "name": "dots"}]}]}],
            "animation": [
              {"name": "run", "duration": 10, "slot": [{"name": "s", "displayFrame": [
                {"duration": 5}, {"duration": 5, "actions": [{"gotoAndPlay": "hide"}]}]}]},
              {"name": "show", "duration": 10, "slot": [{"name": "s", "displayFrame": [
                {"duration": 10, "actions": [{"gotoAndPlay": "idle"}]}]}]}]}, )") +
                                               kDots + "]}"),
                                         0, nullptr);
        EXPECT_NE(bar, nullptr);
        return bar;
    }
};

Armature* dotsOf(Armature* bar) {
    return dynamic_cast<Armature*>(bar->getSlotDisplayNode("s", 0));
}

// The old animation pauses where it stood and fades out while the new one fades in: bone "d" is
// their weighted sum; its slot's alpha moves by the fourth power of the fade's progress.
TEST(SkeletonActions, SlotActionFadesTheNestedArmatureIntoTheAnimation) {
    Nesting n;
    Armature* bar = n.build();
    ASSERT_NE(bar, nullptr);
    Armature* dots = dotsOf(bar);
    ASSERT_NE(dots, nullptr);
    ASSERT_TRUE(bar->play("run", 1));
    for (int i = 0; i < 4; ++i)
        bar->advance(0.1f);  // idle at frame 4: d at x 4
    EXPECT_NEAR(dots->getBoneTransform("d").tx, 4, 1e-3);
    // The step reaching frame 5 plays "hide" before it moves the dots: idle paused at frame 4
    // weighs 0.75, hide 0.25.
    bar->advance(0.1f);
    EXPECT_EQ(dots->getCurrentAnimation(), "hide");
    EXPECT_NEAR(dots->getBoneTransform("d").tx, 3, 1e-3);
    EXPECT_NEAR(dots->getBoneTransform("d").ty, -5, 1e-3);
    bar->advance(0.1f);  // 0.5 and 0.5
    EXPECT_NEAR(dots->getBoneTransform("d").tx, 2, 1e-3);
    EXPECT_NEAR(dots->getBoneTransform("d").ty, -10, 1e-3);
    // Alpha 0.5 towards 0: by 0.25^4, then by 0.5^4 of what was left.
    EXPECT_EQ(dots->getSlot("dot")->getOpacity(), 119);
    for (int i = 0; i < 4; ++i)
        bar->advance(0.1f);  // the fade is over
    EXPECT_NEAR(dots->getBoneTransform("d").tx, 0, 1e-3);
    EXPECT_NEAR(dots->getBoneTransform("d").ty, -20, 1e-3);
    EXPECT_TRUE(test::LoaderAssets::assetLines().empty());
}

// While it fades in, the new animation stays on its first frame; the step that ends the fade
// moves it by the whole step.
TEST(SkeletonActions, AFadeInHoldsThePlayheadAtItsStart) {
    Nesting n;
    Armature* bar = n.build();
    ASSERT_NE(bar, nullptr);
    Armature* dots = dotsOf(bar);
    ASSERT_NE(dots, nullptr);
    ASSERT_TRUE(bar->play("run", 1));
    for (int i = 0; i < 10; ++i)
        bar->advance(0.1f);  // hidden
    ASSERT_TRUE(bar->play("show", 1));
    bar->advance(0.1f);
    bar->advance(0.1f);  // idle weighs 0.5 at frame 0, hide 0.5
    EXPECT_EQ(dots->getCurrentAnimation(), "idle");
    EXPECT_NEAR(dots->getCurrentFrame(), 0, 1e-4);
    EXPECT_NEAR(dots->getBoneTransform("d").tx, 0, 1e-3);
    EXPECT_NEAR(dots->getBoneTransform("d").ty, -10, 1e-3);
    bar->advance(0.3f);  // ends the fade: idle moves 3 frames, hide is gone
    EXPECT_NEAR(dots->getCurrentFrame(), 3, 1e-3);
    EXPECT_NEAR(dots->getBoneTransform("d").tx, 3, 1e-3);
    EXPECT_NEAR(dots->getBoneTransform("d").ty, 0, 1e-3);
}

// 4.5: an "action" on a bone's key plays on the nested armatures of every slot on that bone, and
// on no other.
TEST(SkeletonActions, BoneKeyActionPlaysOnTheSlotsOfThatBone) {
    test::LoaderAssets assets;
    Armature* bar = Armature::create(parse(std::string(R"({"name": "bar", "version": "4.5",
        "frameRate": 10, "armature": [{"name": "bar",
        "bone": [{"name": "root"}, {"name": "b", "parent": "root"}],
        "slot": [{"name": "s1", "parent": "b"}, {"name": "s2", "parent": "b"},
                 {"name": "s3", "parent": "root"}],
        "skin": [{"name": "", "slot": [
          {"name": "s1", "display": [{"type": "armature", "name": "dots"}]},
          {"name": "s2", "display": [{"type": "armature", "name": "dots"}]},
          {"name": "s3", "display": [{"type": "armature", "name": "dots"}]}]}],
        "animation": [{"name": "run", "duration": 4, "bone": [{"name": "b", "frame": [
          {"duration": 2, "transform": {}}, {"duration": 2, "action": "hide", "transform": {}},
          {"duration": 0, "action": {"playTimes": 0}, "transform": {}}]}]}]}, )") +
                                           kDots + "]}"),
                                     0, nullptr);
    ASSERT_NE(bar, nullptr);
    ASSERT_TRUE(bar->play("run", 1));
    bar->advance(0.1f);
    bar->advance(0.1f);
    for (const char* slot : {"s1", "s2", "s3"}) {
        auto* dots = dynamic_cast<Armature*>(bar->getSlotDisplayNode(slot, 0));
        ASSERT_NE(dots, nullptr);
        EXPECT_EQ(dots->getCurrentAnimation(), std::string(slot) == "s3" ? "idle" : "hide") << slot;
    }
}

// The animation's own action hands the armature over: the play it asked for completes there,
// once, and the new animation fades in from it.
TEST(SkeletonActions, OwnActionHandsOverAndCompletesThePlay) {
    test::LoaderAssets assets;
    Armature* a = Armature::create(parse(R"({"name": "boy", "version": "5.5", "frameRate": 10,
        "armature": [{"name": "boy", "bone": [{"name": "root"}],
        "animation": [
          {"name": "land", "duration": 4, "frame": [{"duration": 2}, {"action": "stand"}],
           "bone": [{"name": "root", "translateFrame": [{"duration": 4, "x": 100}]}]},
          {"name": "stand", "duration": 10, "playTimes": 0, "fadeInTime": 0.2,
           "bone": [{"name": "root", "translateFrame": [
             {"duration": 10, "tweenEasing": 0}, {"duration": 0, "x": 10}]}]}]}]})"),
                                   0, nullptr);
    ASSERT_NE(a, nullptr);
    int completions = 0;
    a->setCompleteCallback([&](Armature*) { ++completions; });
    ASSERT_TRUE(a->play("land", 1));
    a->advance(0.1f);
    a->advance(0.1f);  // frame 2: the action
    EXPECT_EQ(completions, 1);
    EXPECT_TRUE(a->isComplete());
    EXPECT_TRUE(a->isPlaying());
    EXPECT_EQ(a->getCurrentAnimation(), "stand");
    a->advance(0.1f);  // land paused at frame 2 and stand at 0, each 0.5
    EXPECT_NEAR(a->getBoneTransform("root").tx, 50, 1e-3);
    a->advance(0.1f);  // the fade ends: stand at frame 1
    EXPECT_NEAR(a->getBoneTransform("root").tx, 1, 1e-3);
    for (int i = 0; i < 30; ++i)
        a->advance(0.1f);
    EXPECT_EQ(completions, 1);
}

// A 4.5 animation's scale slows its fade-in as it slows its frames; the animation fading out
// keeps its own pace.
TEST(SkeletonActions, AScaledAnimationFadesInOnItsOwnClock) {
    test::LoaderAssets assets;
    Armature* a = Armature::create(parse(R"({"name": "boy", "version": "4.5", "frameRate": 10,
        "armature": [{"name": "boy", "bone": [{"name": "root"}],
        "animation": [
          {"name": "land", "duration": 4, "frame": [{"duration": 2}, {"action": "stand"}],
           "bone": [{"name": "root", "frame": [{"duration": 4, "transform": {"x": 100}}]}]},
          {"name": "stand", "duration": 10, "playTimes": 0, "fadeInTime": 0.2, "scale": 2,
           "bone": [{"name": "root", "frame": [{"duration": 10, "transform": {"x": 20}}]}]}]}]})"),
                                   0, nullptr);
    ASSERT_NE(a, nullptr);
    ASSERT_TRUE(a->play("land", 1));
    a->advance(0.1f);
    a->advance(0.1f);  // frame 2: the action
    ASSERT_EQ(a->getCurrentAnimation(), "stand");
    a->advance(0.1f);  // land at 1 - 0.1 / 0.2, stand at (0.1 / 2) / 0.2
    EXPECT_NEAR(a->getBoneTransform("root").tx, 100 * 0.5f + 20 * 0.25f, 1e-3);
    a->advance(0.1f);  // land faded out, stand half in
    EXPECT_NEAR(a->getBoneTransform("root").tx, 20 * 0.5f, 1e-3);
}

// Keys on the first and on the last frame of a play: each passed once, the last one as the play
// ends, and none of a next play that does not follow.
TEST(SkeletonActions, KeysOnTheFirstAndLastFrameArePassedOnce) {
    test::LoaderAssets assets;
    Armature* a = Armature::create(parse(R"({"name": "k", "version": "5.5", "frameRate": 24,
        "armature": [{"name": "k", "bone": [{"name": "root"}],
        "animation": [{"name": "go", "duration": 100, "frame": [
          {"duration": 100, "events": [{"name": "first"}]},
          {"duration": 0, "events": [{"name": "last"}]}]}]}]})"),
                                   0, nullptr);
    ASSERT_NE(a, nullptr);
    std::vector<std::string> heard;
    a->setEventCallback([&](Armature*, const SkeletonEvent& e) { heard.push_back(e.name); });
    ASSERT_TRUE(a->play("go", 1));
    a->advance(0.5f / 24);
    EXPECT_EQ(heard, std::vector<std::string>{"first"});
    // 100 frames at 24 a second do not add up exactly in floats.
    for (int i = 0; i < 200; ++i)
        a->advance(1.0f / 48);
    EXPECT_TRUE(a->isComplete());
    EXPECT_EQ(heard, (std::vector<std::string>{"first", "last"}));
}

// An animation without length, looping, passes its keys once, by its first step.
TEST(SkeletonActions, KeysOfAnAnimationWithoutLengthArePassedOnce) {
    test::LoaderAssets assets;
    Armature* a = Armature::create(parse(R"({"name": "k", "version": "5.5", "frameRate": 24,
        "armature": [{"name": "k", "bone": [{"name": "root"}],
        "animation": [{"name": "pose", "duration": 0, "playTimes": 0,
          "frame": [{"duration": 0, "events": [{"name": "set"}]}]}]}]})"),
                                   0, nullptr);
    ASSERT_NE(a, nullptr);
    std::vector<std::string> heard;
    a->setEventCallback([&](Armature*, const SkeletonEvent& e) { heard.push_back(e.name); });
    ASSERT_TRUE(a->play("pose"));
    for (int i = 0; i < 5; ++i)
        a->advance(0.1f);
    EXPECT_EQ(heard, std::vector<std::string>{"set"});
}

}  // namespace
}  // namespace eng
