// The stand-in Java part: its answers, its callbacks in engine time, and the log of every call.
#include <gtest/gtest.h>
#include <stdlib.h>

#include "engine/base/Log.h"
#include "engine/core/Engine.h"
#include "engine/java/JavaBridge.h"
#include "engine/java/ScriptedJavaBridge.h"
#include "engine/testing/EngineHarness.h"
#include "host/DesktopJava.h"

namespace {

eng::JavaBridge::Method helper(const char* name, const char* signature) {
    return {eng::javaHelperClassPath(), name, signature};
}

TEST(DesktopJava, LanguageNumberFromTheLocale) {
    // The language part decides, whatever its case, region, encoding or modifier: FR_fr and
    // fr_FR@euro both give 9. A language outside the list, C, POSIX or an empty string falls back
    // to 2, the same number as English.
    const struct {
        const char* locale;
        int number;
    } rows[] = {{"zh_CN.UTF-8", 1},
                {"en_GB.UTF-8", 2},
                {"ar_EG", 3},
                {"pt_BR.UTF-8", 4},
                {"es_ES", 5},
                {"vi_VN", 6},
                {"id_ID", 7},
                {"ru_RU.KOI8-R", 8},
                {"fr_FR@euro", 9},
                {"ko_KR", 10},
                {"ja_JP", 11},
                {"th_TH", 12},
                {"FR_fr", 9},
                {"de_DE.UTF-8", 2},
                {"C", 2},
                {"POSIX", 2},
                {"", 2},
                {"C.UTF-8", 2}};
    for (const auto& row : rows)
        EXPECT_EQ(host::DesktopJava::languageForLocale(row.locale), row.number) << row.locale;
}

TEST(DesktopJava, AnswersAndCallbacksFollowEngineTime) {
    eng::EngineHarness harness;
    // All three variables are set, so the locale of the machine running the test cannot change the
    // answer.
    setenv("LC_ALL", "", 1);
    setenv("LC_MESSAGES", "fr_FR.UTF-8", 1);
    setenv("LANG", "ja_JP.UTF-8", 1);
    eng::ScriptedJavaBridge bridge;
    host::DesktopJava java(bridge, "a.b,c.d");
    java.install();
    EXPECT_EQ(java.getPendingCount(), 1u);  // the installed-apps callback, before any frame
    java.deliverDue();
    EXPECT_EQ(java.getPendingCount(), 0u);
    EXPECT_TRUE(harness.log().contains("callback setAppList"));

    EXPECT_EQ(bridge.callStaticString(helper("getBannerHeight", eng::kJavaStringSignature)), "100");
    // LC_MESSAGES comes before LANG; an empty LC_ALL counts as unset.
    EXPECT_EQ(bridge.callStaticString(helper("getLanguage", eng::kJavaStringSignature)), "9");

    // Time moves before the splash is asked for, so a delay counted from the start would show:
    // asked for at 0.5 s, the callback must still wait at 1.4 s and arrive at 1.5 s.
    harness.advance(0.5);
    EXPECT_TRUE(bridge.callStaticVoid(helper("showSplash", eng::kJavaVoidSignature)));
    harness.advance(0.9);
    java.deliverDue();
    EXPECT_EQ(java.getPendingCount(), 1u) << "the splash closes 1 s after it was asked for";
    harness.advance(0.1);
    java.deliverDue();
    EXPECT_EQ(java.getPendingCount(), 0u);
    EXPECT_TRUE(harness.log().contains("callback onSplashClose"));

    EXPECT_TRUE(bridge.callStaticVoid(helper("showBanner", eng::kJavaVoidSignature)));
    EXPECT_EQ(java.getPendingCount(), 1u) << "the banner is reported loaded between frames";
    // No time passes between the call and this delivery, so the banner's callback has to be due at
    // once.
    java.deliverDue();
    EXPECT_TRUE(harness.log().contains("callback onBannerSuccess"));

    // Every other method exists and is logged.
    for (const char* name : {"hideBanner", "showInterstitial", "showATInterstitial", "showCommon",
                             "onCommon", "onAllInit", "showAuthority"}) {
        EXPECT_TRUE(bridge.callStaticVoid(helper(name, eng::kJavaVoidSignature))) << name;
        EXPECT_TRUE(harness.log().contains(std::string(name) + "()")) << name;
    }
    EXPECT_TRUE(bridge.callStaticVoid(helper("onApp", eng::kJavaVoidStringSignature), "link://x"));
    EXPECT_TRUE(harness.log().contains("onApp(\"link://x\")"));

    // Read before the call too, which shows that onExit sets the flag and none of the calls above
    // did.
    EXPECT_FALSE(java.isExitRequested());
    EXPECT_TRUE(bridge.callStaticVoid(helper("onExit", eng::kJavaVoidSignature)));
    EXPECT_TRUE(java.isExitRequested());
}

}  // namespace
