// The Java calls of the bridge and the advertising rules, driven through a launched game with a
// scripted Java part and time advanced by the test.
#include "platform/bridge/LumoSDKManager.h"

#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "engine/base/Log.h"
#include "engine/core/Engine.h"
#include "engine/java/JavaBridge.h"
#include "engine/scene/Scene.h"
#include "framework/managers/LanguageManager.h"
#include "framework/managers/LumoData.h"
#include "framework/managers/LumoScreenManager.h"
#include "framework/views/LumoButtonLayer.h"
#include "framework/views/LumoEffectLayer.h"
#include "framework/views/LumoMainLayer.h"
#include "platform/bridge/LumoJavaCallbacks.h"
#include "platform/promo/AppManager.h"
#include "tests/support/GameHarness.h"

namespace {

// The Java methods here take no argument and return nothing, so one loop can define them. Those
// that answer with a string or take one are defined separately in defineJavaTable.
const char* const kVoidMethods[] = {
    "showBanner", "hideBanner", "showInterstitial", "showATInterstitial", "showSplash",
    "onExit",     "showCommon", "onCommon",         "onAllInit",          "showAuthority"};

// The launched game on the logo screen (consent stored), with the whole Java table present:
// the banner height answers "100", the language "2".
class BridgeTest : public ::testing::Test {
  protected:
    // The Java table is defined before launch so that calls made while the game starts already
    // find their methods. If the scene check fails, gtest skips the test body. The final clear
    // drops the calls made by the launch itself, so tests count from zero.
    void SetUp() override {
        game_ = std::make_unique<GameHarness>(GameHarness::withConsent());
        defineJavaTable();
        game_->launch();
        ASSERT_EQ(scene(), SCENE_LOGO);
        java().clearCalls();
    }

    void defineJavaTable() {
        for (const char* name : kVoidMethods)
            game_->defineJavaVoid(name);
        game_->defineJavaString("getBannerHeight", "100");
        game_->defineJavaString("getLanguage", "2");
        const std::string& helper = eng::javaHelperClassPath();
        java().defineVoidString(helper, "onApp");
        java().defineVoidString(helper, "onDownApp");
    }

    eng::ScriptedJavaBridge& java() { return game_->java(); }
    // Counts calls by Java name since the last clearCalls, so a test that wants the calls of one
    // step clears just before it.
    size_t calls(const std::string& name) const { return game_->javaCalls(name); }
    static CURRENTSCENE scene() { return LumoScreenManager::getInstance()->getCurrentScene(); }
    static LumoData* data() { return LumoData::getInstance(); }

    // A scene switch without the overlay, then past the 0.5 s after which the scene-entry
    // interstitial is asked for.
    void enter(CURRENTSCENE target) {
        // Each use costs 0.6 s of game time, which tests with a time limit must add to their own
        // waits: after advance(110), an entry ends at 110.6 s.
        LumoScreenManager::getInstance()->changeScene(target, false);
        game_->advance(0.6f);
    }

    // The banner's room as the player sees it.
    struct Room {
        bool placeholders;  // "banner_bg" and "__ads" (always both alike)
        float mainY;
        float effectY;
    };
    // The EXPECT checks do not stop the function, so the null guards are needed to report a
    // missing node as a failure instead of crashing. A missing node counts as hidden.
    Room room() const {
        eng::Node* bg = game_->scene()->getChildByName("banner_bg");
        eng::Node* ads = game_->scene()->getChildByName("__ads");
        EXPECT_NE(bg, nullptr);
        EXPECT_NE(ads, nullptr);
        EXPECT_EQ(bg && bg->isVisible(), ads && ads->isVisible());
        return {bg && bg->isVisible(), LumoMainLayer::getInstance()->getPositionY(),
                LumoEffectLayer::getInstance()->getPositionY()};
    }
    // 115 is the fixture's Java answer of 100 plus the 15 units that getBannerHeight adds. A test
    // that changes the answer has to compare positions itself, as the one with "40" does: 40 + 15
    // = 55.
    void expectRoom(bool lifted) const {
        const Room now = room();
        EXPECT_EQ(now.placeholders, lifted);
        EXPECT_FLOAT_EQ(now.mainY, lifted ? 115.0f : 0.0f);
        EXPECT_FLOAT_EQ(now.effectY, lifted ? 115.0f : 0.0f);
    }

    std::unique_ptr<GameHarness> game_;
};

// --- the Java table ---------------------------------------------------------------------------

struct JavaRow {
    const char* label;
    // A function rather than a bare name, so that a row can prepare state before its call or
    // choose its arguments.
    std::function<void()> call;
    // The Java name, which can differ from the label: the C++ showInterstial calls the Java
    // showInterstitial.
    const char* method;
    const char* signature;
    // Stays empty for a method without a parameter, and is compared with the recorded argument, so
    // an unexpected argument fails the test too.
    std::optional<std::string> argument;
};
// gtest finds this by the row's type and prints the label in its messages instead of the raw bytes
// of the struct.
void PrintTo(const JavaRow& row, std::ostream* os) {
    *os << row.label;
}

// No time is advanced here, so the delayed interstitial request of a scene entry cannot mix with
// the calls under test.
void toSauna() {
    LumoScreenManager::getInstance()->changeScene(SCENE_SAUNA, false);
}

// Signatures use the JNI notation: "()V" takes and returns nothing, "()Ljava/lang/String;" returns
// a string, which is how the two numbers arrive. onApp has two rows because its last argument
// selects the Java method: false sends the link to onApp, true sends the package to onDownApp. The
// package row also relies on self_type being on after launch, since both flags are needed for that
// path.
std::vector<JavaRow> javaTable() {
    return {
        {"showBanner", [] { LumoSDKManager::showBanner(); }, "showBanner", "()V", {}},
        {"hideBanner", [] { LumoSDKManager::hideBanner(); }, "hideBanner", "()V", {}},
        {"getBannerHeight",
         [] { LumoSDKManager::getBannerHeight(); },
         "getBannerHeight",
         "()Ljava/lang/String;",
         {}},
        {"showInterstial", [] { LumoSDKManager::showInterstial(); }, "showInterstitial", "()V", {}},
        {"showATInterstial",
         [] {
             // A spa entry turns to this source once it has reported a loaded ad, so the row sets
             // that state first. The report must not call Java itself, because the test allows
             // exactly one call.
             LumoJavaCallbacks::onATInterstitialSuccess();
             LumoSDKManager::showATInterstial();
         },
         "showATInterstitial",
         "()V",
         {}},
        {"showSplash", [] { LumoSDKManager::showSplash(); }, "showSplash", "()V", {}},
        {"onExit", [] { LumoSDKManager::onExit(); }, "onExit", "()V", {}},
        {"showCommon", [] { LumoSDKManager::showCommon(); }, "showCommon", "()V", {}},
        {"onCommon", [] { LumoSDKManager::onCommon(); }, "onCommon", "()V", {}},
        {"getLanguage",
         [] { LumoSDKManager::getLanguage(); },
         "getLanguage",
         "()Ljava/lang/String;",
         {}},
        {"onAppLink", [] { LumoSDKManager::onApp("market://details?id=a.b", "a.b", false); },
         "onApp", "(Ljava/lang/String;)V", std::string("market://details?id=a.b")},
        {"onAppPackage", [] { LumoSDKManager::onApp("market://details?id=a.b", "a.b", true); },
         "onDownApp", "(Ljava/lang/String;)V", std::string("a.b")},
        {"onAllInit", [] { LumoSDKManager::onAllInit(); }, "onAllInit", "()V", {}},
        {"showAuthority", [] { LumoSDKManager::showAuthority(); }, "showAuthority", "()V", {}},
    };
}

// BridgeTest already derives from ::testing::Test, so the parameter comes from WithParamInterface.
// TestWithParam would bring in a second Test base.
class JavaTableTest : public BridgeTest, public ::testing::WithParamInterface<JavaRow> {};

TEST_P(JavaTableTest, CallsItsMethodOnceWithSignatureAndArgument) {
    const JavaRow& row = GetParam();
    toSauna();  // the banner is wanted here
    // Entering the sauna has itself asked for the banner, and that request must not be counted for
    // the row.
    java().clearCalls();
    row.call();
    // Counts calls of all names, so a side call fails the test as well. The showBanner row stays
    // at one because no banner has been reported as loaded: nothing is lifted, and the height is
    // not asked for.
    ASSERT_EQ(java().getCalls().size(), 1u);
    const eng::ScriptedJavaBridge::Call& call = java().getCalls()[0];
    EXPECT_EQ(call.method.classPath, eng::javaHelperClassPath());
    EXPECT_EQ(call.method.name, row.method);
    EXPECT_EQ(call.method.signature, row.signature);
    EXPECT_EQ(call.argument, row.argument);
}

TEST_P(JavaTableTest, MissingMethodDoesNothing) {
    const JavaRow& row = GetParam();
    toSauna();
    // A method is identified by class path, name and signature together, so all three must match
    // the definition for undefine to remove it.
    eng::JavaBridge::Method method{eng::javaHelperClassPath(), row.method, row.signature};
    java().undefine(method);
    java().clearCalls();
    row.call();
    EXPECT_EQ(calls(row.method), 0u);
    // A missing Java method is passed over silently: its name must not appear in the log. This
    // differs from a refused link or package, which is logged as "not called".
    EXPECT_FALSE(eng::Engine::getInstance().getLog().contains(row.method));
}

// The label becomes part of the test name, so it has to be unique and made of letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(Bridge, JavaTableTest, ::testing::ValuesIn(javaTable()),
                         [](const auto& info) { return std::string(info.param.label); });

// --- the two number answers -------------------------------------------------------------------

struct NumberRow {
    const char* label;
    // When false, the method is never defined and the answer of the row goes unused. This is a
    // different case from a method that exists and returns null, though both read as 0.
    bool present;
    std::optional<std::string> answer;  // nullopt: Java returns null
    // The number read from the answer, raised to 0 if negative, plus 15.
    float height;
    int language;  // 0: none is set, the current one stays 1 and nothing is stored
};
void PrintTo(const NumberRow& row, std::ostream* os) {
    *os << row.label;
}

class NumberAnswerTest : public ::testing::TestWithParam<NumberRow> {};

// Read like atoi, clamped on overflow; a banner height below 0 counts as 0.
std::vector<NumberRow> numberRows() {
    // For " \t+42px" the blanks are skipped, the plus sign is accepted and reading stops at "p",
    // giving 42 and a height of 57. "-20" gives a height of 0 + 15 = 15, while the language keeps
    // -20, because no range is applied to it. In the overflow row the added 15 vanishes in float
    // rounding, as neighbouring floats near INT_MAX are more than 100 apart; the expected value is
    // computed the same way and so still matches.
    return {
        {"plain", true, "100", 115.0f, 100},
        {"two", true, "2", 17.0f, 2},
        {"outsideTheTable", true, "13", 28.0f, 13},
        {"spacesSignTrailing", true, " \t+42px", 57.0f, 42},
        {"negative", true, "-20", 15.0f, -20},  // no height below 0
        {"empty", true, "", 15.0f, 0},
        {"zero", true, "0", 15.0f, 0},
        {"notANumber", true, "abc", 15.0f, 0},
        {"null", true, std::nullopt, 15.0f, 0},
        {"missing", false, "7", 15.0f, 0},
        {"overflow", true, "99999999999999999999", static_cast<float>(INT_MAX) + 15.0f, INT_MAX},
        {"underflow", true, "-99999999999999999999", 15.0f, INT_MIN},
    };
}

// Builds its own harness instead of using BridgeTest, whose table already fixes the answers. The
// game is not launched, so the counted calls are just the two made here.
TEST_P(NumberAnswerTest, BannerHeight) {
    const NumberRow& row = GetParam();
    GameHarness game;
    if (row.present)
        game.defineJavaString("getBannerHeight", row.answer);
    EXPECT_FLOAT_EQ(LumoSDKManager::getBannerHeight(), row.height);
    EXPECT_FLOAT_EQ(LumoSDKManager::getBannerHeight(), row.height);
    // Each call asks the Java part again.
    EXPECT_EQ(game.javaCalls("getBannerHeight"), row.present ? 2u : 0u);
}

TEST_P(NumberAnswerTest, DeviceLanguage) {
    const NumberRow& row = GetParam();
    GameHarness game;
    if (row.present)
        game.defineJavaString("getLanguage", row.answer);
    // Setting LANGUAGE_UNSET is what makes the manager ask the device for its language; the Java
    // method is not called directly by the test.
    LanguageManager::getInstance()->setCurrentLanguage(LANGUAGE_UNSET);
    // Asked once, also when the answer reads as 0.
    EXPECT_EQ(game.javaCalls("getLanguage"), row.present ? 1u : 0u);
    if (row.language == 0) {
        EXPECT_EQ(LanguageManager::getInstance()->getCurrentLanguage(), LANGUAGE_ZHONGWEN);
        // Checks that the key is absent, since reading a number back could not tell a missing
        // entry from a stored default.
        EXPECT_FALSE(game.settings().has("language"));
    } else {
        EXPECT_EQ(LanguageManager::getInstance()->getCurrentLanguage(), row.language);
        EXPECT_EQ(game.settings().getInt("language"), row.language);
    }
}

INSTANTIATE_TEST_SUITE_P(Bridge, NumberAnswerTest, ::testing::ValuesIn(numberRows()),
                         [](const auto& info) { return std::string(info.param.label); });

// --- the banner -------------------------------------------------------------------------------

struct BannerRow {
    const char* label;
    CURRENTSCENE scene;
    bool closed;  // the player closed a banner just before
    bool loaded;  // the Java part has reported a loaded banner
    // One expectation for two effects: the Java call and the wanted flag in LumoData go together
    // on a scene change.
    bool asked;   // Java showBanner called and the banner wanted
    // True in the rows where the banner is both asked for and loaded. A request alone, as in
    // saunaNotLoaded, leaves the layers down.
    bool lifted;
};
void PrintTo(const BannerRow& row, std::ostream* os) {
    *os << row.label;
}

class BannerRuleTest : public BridgeTest, public ::testing::WithParamInterface<BannerRow> {};

TEST_P(BannerRuleTest, ScreenBuildAsksForTheBanner) {
    const BannerRow& row = GetParam();
    // The close must be reported before the load, because closing clears the loaded flag. In the
    // other order dressClosedThenLoaded would start without a loaded banner and would no longer
    // show that a recent close outweighs a loaded one.
    if (row.closed)
        LumoJavaCallbacks::onBannerClose();
    if (row.loaded)
        LumoJavaCallbacks::onBannerSuccess();
    expectRoom(false);  // nothing is wanted on the logo screen
    java().clearCalls();

    // No time passes between this change and the checks, so the request and the lift have to
    // happen while the new screen is built.
    LumoScreenManager::getInstance()->changeScene(row.scene, false);
    EXPECT_EQ(calls("showBanner"), row.asked ? 1u : 0u);
    EXPECT_EQ(data()->getBannerVisible(), row.asked);
    // The scene change leaves both reports as they were: refusing to show a banner neither uses up
    // the loaded flag nor ends the wait after a close.
    EXPECT_EQ(data()->getBannerSuccess(), row.loaded);
    EXPECT_EQ(data()->getBannerClose(), row.closed);
    expectRoom(row.lifted);
}

INSTANTIATE_TEST_SUITE_P(
    Bridge, BannerRuleTest,
    ::testing::Values(BannerRow{"home", SCENE_HOME, false, true, false, false},
                      BannerRow{"map", SCENE_MAP, false, true, false, false},
                      BannerRow{"saunaNotLoaded", SCENE_SAUNA, false, false, true, false},
                      BannerRow{"saunaLoaded", SCENE_SAUNA, false, true, true, true},
                      BannerRow{"showLoaded", SCENE_SHOW, false, true, true, true},
                      BannerRow{"spaClosed", SCENE_SPA, true, false, false, false},
                      BannerRow{"dressClosedThenLoaded", SCENE_DRESS_UP, true, true, false, false}),
    [](const auto& info) { return std::string(info.param.label); });

TEST_F(BridgeTest, BannerLoadedOnStationLiftsAtOnceAndOnMapOnlyAtTheNextStation) {
    enter(SCENE_SAUNA);
    expectRoom(false);
    // The sauna has already asked for the banner, so the report alone is enough to lift the
    // layers, without another scene change.
    LumoJavaCallbacks::onBannerSuccess();
    expectRoom(true);

    enter(SCENE_MAP);
    expectRoom(false);
    EXPECT_TRUE(data()->getBannerSuccess());  // hiding keeps it
    // On the map no banner is wanted. A new report is remembered but must neither make room nor
    // mark the banner as visible.
    LumoJavaCallbacks::onBannerSuccess();
    expectRoom(false);
    EXPECT_FALSE(data()->getBannerVisible());

    // No new report arrives here. The lift comes from the loaded flag that was kept through the
    // map.
    enter(SCENE_SPA);
    expectRoom(true);
}

TEST_F(BridgeTest, ClosedBannerIsNotAskedForDuring120Seconds) {
    enter(SCENE_SAUNA);
    LumoJavaCallbacks::onBannerSuccess();
    java().clearCalls();

    LumoJavaCallbacks::onBannerClose();
    expectRoom(false);
    EXPECT_FALSE(data()->getBannerVisible());
    EXPECT_FALSE(data()->getBannerSuccess());
    EXPECT_TRUE(data()->getBannerClose());
    EXPECT_TRUE(java().getCalls().empty());  // closing is the Java part's own news

    // The waits approach the limit from below: 110 + 0.6 for the entry is 110.6 s, 9.2 more is
    // 119.8 s with the close still in force, and 0.3 more is 120.1 s, just past 120.
    game_->advance(110);
    enter(SCENE_SPA);  // 110.6 s after the close
    EXPECT_EQ(calls("showBanner"), 0u);
    game_->advance(9.2f);  // 119.8 s
    EXPECT_TRUE(data()->getBannerClose());
    game_->advance(0.3f);
    EXPECT_FALSE(data()->getBannerClose());
    expectRoom(false);  // nothing is shown by itself

    // The end of the wait only clears the flag. It takes the next station to ask Java again, and
    // then a new loaded report to lift the layers.
    enter(SCENE_MAKE_HAIR);
    EXPECT_EQ(calls("showBanner"), 1u);
    expectRoom(false);  // the close dropped the loaded banner
    LumoJavaCallbacks::onBannerSuccess();
    expectRoom(true);
}

TEST_F(BridgeTest, HideBannerAlwaysCallsJavaAndLowersTheLayers) {
    LumoSDKManager::hideBanner();  // nothing was shown
    // Java is called even though no banner was shown, so callers need not check the state first.
    // The count is taken before a scene change can add calls of its own.
    EXPECT_EQ(calls("hideBanner"), 1u);
    expectRoom(false);

    enter(SCENE_SAUNA);
    LumoJavaCallbacks::onBannerSuccess();
    expectRoom(true);
    LumoSDKManager::hideBanner();
    expectRoom(false);
    EXPECT_FALSE(data()->getBannerVisible());
    EXPECT_TRUE(data()->getBannerSuccess());
    // Hiding kept the loaded flag, so showing again needs no new report from the Java part before
    // the layers rise.
    LumoSDKManager::showBanner();  // makes room at once
    expectRoom(true);
}

TEST_F(BridgeTest, BannerHeightIsAskedAtEachLift) {
    enter(SCENE_SAUNA);
    // The answer changes after launch and after the scene entry, yet the next lift uses it: 40 +
    // 15 = 55. A height kept from launch would give 115.
    game_->defineJavaString("getBannerHeight", "40");
    LumoJavaCallbacks::onBannerSuccess();
    EXPECT_FLOAT_EQ(LumoMainLayer::getInstance()->getPositionY(), 55.0f);
    EXPECT_FLOAT_EQ(LumoEffectLayer::getInstance()->getPositionY(), 55.0f);
    // The background, HUD and pop-up layers never move.
    for (eng::Node* layer : game_->scene()->getChildren()) {
        if (layer == LumoMainLayer::getInstance() || layer == LumoEffectLayer::getInstance())
            continue;
        // This node is placed at the banner height itself, so it is not expected at 0 like the
        // other layers.
        if (layer->getName() == "__ads")
            continue;
        EXPECT_FLOAT_EQ(layer->getPositionY(), 0.0f) << layer->getName();
    }
}

// The answer has to be in place before launch, because the strip is scaled while the scene is set
// up; the fixture would launch with "100". The height is 0 + 15, so the scale is 15 / 10 = 1.5.
// Without the lower bound it would be -40 + 15 = -25, which gives a scale of -2.5 and pushes the
// layers below their resting place.
TEST(BannerHeight, ANegativeAnswerNeitherFlipsTheStripNorLowersTheLayers) {
    GameHarness game(GameHarness::withConsent());
    game.defineJavaVoid("showBanner");
    game.defineJavaString("getBannerHeight", "-40");
    game.launch();
    eng::Node* strip = game.scene()->getChildByName("banner_bg");
    ASSERT_NE(strip, nullptr);
    EXPECT_FLOAT_EQ(strip->getScaleY(), 1.5f);  // 15 units of the 10-unit picture
    EXPECT_FLOAT_EQ(game.scene()->getChildByName("__ads")->getPositionY(), 15.0f);
    LumoScreenManager::getInstance()->changeScene(SCENE_SAUNA, false);
    game.advance(0.6f);
    LumoJavaCallbacks::onBannerSuccess();
    // The layers are already up at this point. The position must still be 15 afterwards, so
    // showing twice may not add the height twice.
    LumoSDKManager::showBanner();
    EXPECT_FLOAT_EQ(LumoMainLayer::getInstance()->getPositionY(), 15.0f);
    EXPECT_FLOAT_EQ(LumoEffectLayer::getInstance()->getPositionY(), 15.0f);
}

// --- the interstitials ------------------------------------------------------------------------

struct InterstitialRow {
    const char* label;
    CURRENTSCENE scene;
    bool secondLoaded;    // the second source reported one before the entry
    // At 0 or more, a real request is made first and this much time passes, so the row starts
    // inside or outside the 30 s limit. A negative value leaves the first source without an
    // earlier request.
    float firstAskedAgo;  // seconds since the first source was last asked; < 0: never
    int second;           // Java showATInterstitial calls
    int first;            // Java showInterstitial calls
};
void PrintTo(const InterstitialRow& row, std::ostream* os) {
    *os << row.label;
}

class InterstitialRuleTest : public BridgeTest,
                             public ::testing::WithParamInterface<InterstitialRow> {};

TEST_P(InterstitialRuleTest, SceneEntryAsksOnlyInTheSpa) {
    const InterstitialRow& row = GetParam();
    if (row.firstAskedAgo >= 0) {
        LumoSDKManager::showInterstial();
        game_->advance(row.firstAskedAgo);
    }
    // Reported after the earlier request, because asking a source clears its loaded flag. The flag
    // therefore shows at the end whether the scene entry asked again.
    LumoJavaCallbacks::onInterstitialSuccess();
    if (row.secondLoaded)
        LumoJavaCallbacks::onATInterstitialSuccess();
    // Drops the request made as preparation, so the counts below belong to the scene entry.
    java().clearCalls();

    LumoScreenManager::getInstance()->changeScene(row.scene, false);
    // The two waits enclose the 0.5 s delay: nothing may be asked at 0.45 s, and the request must
    // have been made by 0.55 s.
    game_->advance(0.45f);
    EXPECT_EQ(calls("showATInterstitial") + calls("showInterstitial"), 0u);
    game_->advance(0.1f);
    EXPECT_EQ(calls("showATInterstitial"), static_cast<size_t>(row.second));
    EXPECT_EQ(calls("showInterstitial"), static_cast<size_t>(row.first));
    // Each source's loaded flag is cleared by asking that source.
    EXPECT_EQ(data()->getIsATInterstitialSuccess(), row.secondLoaded && row.second == 0);
    EXPECT_EQ(data()->getInterstitialSuccess(), row.first == 0);
}

INSTANTIATE_TEST_SUITE_P(
    Bridge, InterstitialRuleTest,
    ::testing::Values(InterstitialRow{"spaNothingAskedYet", SCENE_SPA, false, -1, 0, 1},
                      InterstitialRow{"spaSecondLoaded", SCENE_SPA, true, 10, 1, 0},
                      InterstitialRow{"spaFirstAsked10sAgo", SCENE_SPA, false, 10, 0, 0},
                      InterstitialRow{"spaFirstAsked31sAgo", SCENE_SPA, false, 31, 0, 1},
                      InterstitialRow{"saunaSecondLoaded", SCENE_SAUNA, true, -1, 0, 0},
                      InterstitialRow{"saunaNothingAskedYet", SCENE_SAUNA, false, -1, 0, 0},
                      InterstitialRow{"map", SCENE_MAP, true, -1, 0, 0},
                      InterstitialRow{"showSecondLoaded", SCENE_SHOW, true, -1, 0, 0}),
    [](const auto& info) { return std::string(info.param.label); });

// Follows one game through four spa entries, because the 30 s limit must count from requests to
// the first source and not from those to the second.
TEST_F(BridgeTest, SecondSourceLeavesTheThrottleOfTheFirstUntouched) {
    LumoJavaCallbacks::onATInterstitialSuccess();
    enter(SCENE_SPA);
    EXPECT_EQ(calls("showATInterstitial"), 1u);

    enter(SCENE_MAP);
    enter(SCENE_SPA);  // nothing loaded from the second source: the first, never asked yet
    EXPECT_EQ(calls("showATInterstitial"), 1u);
    // The first source is asked here although it has reported no loaded ad; its limit, not its
    // flag, decides. The second stays at one call because its flag was cleared by the earlier
    // request.
    EXPECT_EQ(calls("showInterstitial"), 1u);

    game_->advance(10);
    enter(SCENE_MAP);
    // The request comes about 0.5 s into an entry, so roughly 0.1 + 10 + 0.6 + 0.5 = 11.2 s have
    // passed since the first one.
    enter(SCENE_SPA);  // within 30 s of the first request: refused
    EXPECT_EQ(calls("showInterstitial"), 1u);

    game_->advance(20);
    enter(SCENE_MAP);
    // About 32.4 s after the first request, but only some 21 s after the refused one. The request
    // goes through, so a refusal must not restart the 30 s.
    enter(SCENE_SPA);  // over 30 s after it: allowed again
    EXPECT_EQ(calls("showInterstitial"), 2u);
}

TEST_F(BridgeTest, LeavingTheSpaWithinHalfASecondAsksForNothing) {
    LumoJavaCallbacks::onATInterstitialSuccess();
    LumoScreenManager::getInstance()->changeScene(SCENE_SPA, false);
    game_->advance(0.2f);
    // The scene changes 0.2 s after the entry, before the request is due. The following second
    // goes well past the 0.5 s mark, so a request left pending would show up in the counts.
    LumoScreenManager::getInstance()->changeScene(SCENE_MAP, false);
    game_->advance(1);
    EXPECT_EQ(calls("showATInterstitial") + calls("showInterstitial"), 0u);
    // The loaded ad has not been used up and is still there for a later visit to the spa.
    EXPECT_TRUE(data()->getIsATInterstitialSuccess());
}

// --- the promoted app ---------------------------------------------------------------------------

struct AppRow {
    bool recommended;
    // Written to AppManager::self_type before the call, while the other flag is passed to onApp as
    // an argument.
    bool selfRecommended;
    const char* method;
    // The package name for onDownApp and the full link for onApp.
    const char* argument;
    // The log line shows both flags as 1 or 0, so it differs in each row and also serves as the
    // printed text of the row.
    const char* log;
};
void PrintTo(const AppRow& row, std::ostream* os) {
    *os << row.log;
}

class OnAppTest : public BridgeTest, public ::testing::WithParamInterface<AppRow> {};

TEST_P(OnAppTest, OpensByPackageOnlyWhenBothAreRecommended) {
    const AppRow& row = GetParam();
    AppManager::getInstance()->self_type = row.selfRecommended;
    LumoSDKManager::onApp("https://store.example/app?package=p.q", "p.q", row.recommended);
    ASSERT_EQ(java().getCalls().size(), 1u);
    EXPECT_EQ(java().getCalls()[0].method.name, row.method);
    EXPECT_EQ(java().getCalls()[0].argument, std::string(row.argument));
    EXPECT_TRUE(eng::Engine::getInstance().getLog().contains(row.log));
}

INSTANTIATE_TEST_SUITE_P(
    Bridge, OnAppTest,
    ::testing::Values(AppRow{true, true, "onDownApp", "p.q",
                             "tovra_test_download type = 1, self_type = 1"},
                      AppRow{true, false, "onApp", "https://store.example/app?package=p.q",
                             "tovra_test_download type = 1, self_type = 0"},
                      AppRow{false, true, "onApp", "https://store.example/app?package=p.q",
                             "tovra_test_download type = 0, self_type = 1"},
                      AppRow{false, false, "onApp", "https://store.example/app?package=p.q",
                             "tovra_test_download type = 0, self_type = 0"}),
    [](const auto& info) {
        // The rows carry no label, so the name is built from the two flags, for example
        // "recommendedSelfPlain". The four combinations give four different names.
        return std::string(info.param.recommended ? "recommended" : "plain") +
               (info.param.selfRecommended ? "SelfRecommended" : "SelfPlain");
    });

// The service's link and package reach the Java part only when well formed.
TEST_F(BridgeTest, OnlyWellFormedLinksAndPackagesReachTheJavaPart) {
    struct Row {
        const char* link;
        const char* package;
        bool recommended;
        const char* method;  // null: no call
    };
    // Accepted links use https, in upper or lower case, or market; https needs a host. A port,
    // query, fragment and bracketed IPv6 host pass, while blanks, control characters, non-ASCII
    // bytes, and "@" or "%" in the host are refused. A package needs at least two parts joined by
    // single dots, beginning with a letter. The right-to-left literal is split because the "e"
    // after \xAE would otherwise be read as another hex digit.
    const Row rows[] = {
        {"https://store.example/app?id=1", "", false, "onApp"},
        {"HTTPS://store.example/app", "", false, "onApp"},
        {"market://details?id=a.b", "", false, "onApp"},
        {"http://store.example/app", "", false, nullptr},
        {"https:///path", "", false, nullptr},
        {"https://", "", false, nullptr},
        {"javascript:alert(1)", "", false, nullptr},
        {"file:///data/x", "", false, nullptr},
        {"https://a.example/x y", "", false, nullptr},
        {"https://a.example/x\n", "", false, nullptr},
        {"https://store.example:443/app?id=1#top", "", false, "onApp"},
        {"https://[2001:db8::1]/app", "", false, "onApp"},
        {"https://store.exa\xE2\x80\xAE"
         "elpmaxe/app",
         "", false, nullptr},  // right-to-left override
        {"https://st\xC3\xB6re.example/app", "", false, nullptr},
        {"https://store.example@evil.example/app", "", false, nullptr},
        {"https://store.example%2Eevil/app", "", false, nullptr},
        {"https://?id=1", "", false, nullptr},
        {"market://details\xE2\x80\x8B?id=a.b", "", false, nullptr},
        {"", "a.b", true, "onDownApp"},
        {"", "com.example_1.App2", true, "onDownApp"},
        {"", "ab", true, nullptr},
        {"", "a..b", true, nullptr},
        {"", ".a.b", true, nullptr},
        {"", "a.b.", true, nullptr},
        {"", "1a.b", true, nullptr},
        {"", "a.b;rm", true, nullptr},
        {"", "a.b/../c", true, nullptr},
        {"", "", true, nullptr},
    };
    // With this flag on, the recommended value of a row alone decides whether its link or its
    // package is used. The unused one is left empty and must not block the call.
    AppManager::getInstance()->self_type = true;
    for (const Row& row : rows) {
        java().clearCalls();
        LumoSDKManager::onApp(row.link, row.package, row.recommended);
        if (!row.method) {
            EXPECT_TRUE(java().getCalls().empty()) << row.link << row.package;
            EXPECT_TRUE(eng::Engine::getInstance().getLog().contains(
                row.recommended ? "onDownApp not called" : "onApp not called"));
            continue;
        }
        ASSERT_EQ(java().getCalls().size(), 1u) << row.link << row.package;
        EXPECT_EQ(java().getCalls()[0].method.name, row.method);
    }
}

}  // namespace
