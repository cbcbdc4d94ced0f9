// The string conversions of the JNI bridge and the scripted bridge; the JNI backend against a
// real VM is tests/jvm.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "engine/java/JavaBridge.h"
#include "engine/java/JniJavaBridge.h"
#include "engine/java/JniStrings.h"
#include "engine/java/ScriptedJavaBridge.h"

namespace eng {
namespace {

// Each maximal invalid subpart becomes one U+FFFD. F0 9F 98 before an a is a valid start of a
// four-byte sequence, so it gives one; in E0 80 AF the 80 cannot follow E0, so each byte fails
// alone and gives three.
TEST(JniStringsTest, Utf8ToUtf16ReplacesEachInvalidSubpart) {
    struct Case {
        const char* name;
        // A string rather than a char pointer, so that the embedded nul row can pass its length of
        // 3; built from the bare literal it would end after the a.
        std::string utf8;
        std::u16string utf16;
    } cases[] = {
        {"ascii", "abc", u"abc"},
        {"two and three bytes", "\xC3\xA9\xE6\x97\xA5", u"\u00e9\u65e5"},
        {"supplementary", "\xF0\x9F\x98\x80", u"\xD83D\xDE00"},
        {"highest", "\xF4\x8F\xBF\xBF", u"\xDBFF\xDFFF"},
        {"stray continuation",
         "a\x80"
         "b",
         u"a\uFFFDb"},
        {"bad lead bytes", "\xC0\xAF\xFF", u"\uFFFD\uFFFD\uFFFD"},
        {"overlong three", "\xE0\x80\xAF", u"\uFFFD\uFFFD\uFFFD"},
        {"surrogate encoded", "\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},
        {"above U+10FFFF", "\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},
        {"truncated then ascii",
         "\xF0\x9F\x98"
         "a",
         u"\uFFFDa"},
        {"truncated at end", "a\xE6\x97", u"a\uFFFD"},
        {"embedded nul", std::string("a\0b", 3), std::u16string(u"a\0b", 3)},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(utf8ToUtf16(c.utf8), c.utf16) << c.name;
    }
}

TEST(JniStringsTest, Utf16ToUtf8RoundTripsAndReplacesLoneSurrogates) {
    // Holds sequences of one, two, three and four bytes, so the round trip passes through every
    // UTF-8 length and a surrogate pair.
    const std::string text = "caf\xC3\xA9 \xE6\x97\xA5 \xF0\x9F\x98\x80";
    EXPECT_EQ(utf16ToUtf8(utf8ToUtf16(text)), text);
    // EF BF BD is U+FFFD in UTF-8. Here the high surrogate is the last unit, so the converter must
    // not look for its partner past the end.
    EXPECT_EQ(utf16ToUtf8(u"a\xD83D"), "a\xEF\xBF\xBD");
    EXPECT_EQ(utf16ToUtf8(u"\xDE00z"), "\xEF\xBF\xBDz");
    // The first high surrogate meets another high one and is replaced alone. The second must not
    // be consumed with it, since it still pairs with DE00.
    EXPECT_EQ(utf16ToUtf8(u"\xD83D\xD83D\xDE00"), "\xEF\xBF\xBD\xF0\x9F\x98\x80");
}

TEST(JavaBridgeFactoryTest, WithoutAVmEveryMethodIsNotFound) {
    // The rest of the test only means something while no VM is registered in this process, so stop
    // here if one is.
    ASSERT_EQ(getJavaVM(), nullptr);
    std::unique_ptr<JavaBridge> bridge = createDefaultJavaBridge();
    const JavaBridge::Method ping{javaHelperClassPath(), "showBanner", kJavaVoidSignature};
    EXPECT_FALSE(bridge->hasStaticMethod(ping));
    EXPECT_FALSE(bridge->callStaticVoid(ping));
    EXPECT_EQ(
        bridge->callStaticString({javaHelperClassPath(), "getLanguage", kJavaStringSignature}),
        std::nullopt);
    EXPECT_FALSE(javaHelperClassPath().empty());
}

// The bridge is built anew for each test, so its registrations and its call log start empty.
class ScriptedJavaBridgeTest : public ::testing::Test {
  protected:
    ScriptedJavaBridge bridge;
    const std::string cls = "org/example/Helper";
};

TEST_F(ScriptedJavaBridgeTest, OnlyRegisteredMethodsExistAndCallsAreLogged) {
    std::string received;
    bridge.defineVoid(cls, "ping");
    bridge.defineVoidString(cls, "open", [&](const std::string& s) { received = s; });
    bridge.defineString(cls, "height", std::optional<std::string>("100"));
    // An empty optional registers a method that exists and answers null. The result looks like
    // that of a missing method, but this call is logged.
    bridge.defineString(cls, "nothing", std::optional<std::string>());

    EXPECT_TRUE(bridge.hasStaticMethod({cls, "ping", kJavaVoidSignature}));
    // Class, name and signature must all match for a method to be found.
    EXPECT_FALSE(bridge.hasStaticMethod({cls, "ping", kJavaStringSignature}));
    EXPECT_FALSE(bridge.hasStaticMethod({"other/Class", "ping", kJavaVoidSignature}));

    EXPECT_TRUE(bridge.callStaticVoid({cls, "ping", kJavaVoidSignature}));
    EXPECT_TRUE(bridge.callStaticVoid({cls, "open", kJavaVoidStringSignature}, "market://x"));
    EXPECT_EQ(received, "market://x");
    EXPECT_EQ(bridge.callStaticString({cls, "height", kJavaStringSignature}), "100");
    EXPECT_EQ(bridge.callStaticString({cls, "nothing", kJavaStringSignature}), std::nullopt);
    // Not found: nothing logged.
    EXPECT_FALSE(bridge.callStaticVoid({cls, "missing", kJavaVoidSignature}));
    EXPECT_EQ(bridge.callStaticString({cls, "missing", kJavaStringSignature}), std::nullopt);
    // A registered method used with another kind of call is refused.
    EXPECT_FALSE(bridge.callStaticVoid({cls, "open", kJavaVoidStringSignature}));

    // The four are ping, open, height and nothing; the two missing calls and the refused open left
    // no entry. ASSERT, because the entries are indexed next.
    ASSERT_EQ(bridge.getCalls().size(), 4u);
    EXPECT_EQ(bridge.getCalls()[1].method.name, "open");
    EXPECT_EQ(bridge.getCalls()[1].argument, "market://x");
    EXPECT_EQ(bridge.getCalls()[0].argument, std::nullopt);
    EXPECT_EQ(bridge.countCallsTo("ping"), 1u);
    bridge.undefine({cls, "ping", kJavaVoidSignature});
    EXPECT_FALSE(bridge.callStaticVoid({cls, "ping", kJavaVoidSignature}));
    // Removing a method keeps the log of its earlier calls, and the failed call after it adds
    // nothing.
    EXPECT_EQ(bridge.countCallsTo("ping"), 1u);
}

// Java answering a call with a callback into native code, which calls Java again.
TEST_F(ScriptedJavaBridgeTest, HandlersMayCallBackIntoTheBridge) {
    bridge.defineVoid(cls, "showSplash", [&] {
        bridge.defineVoid(cls, "showSplash");  // replaces the running handler
        // This line still reads the closure's captures after the registration was replaced, so the
        // bridge must keep the running handler alive until it returns.
        bridge.callStaticVoid({cls, "hideBanner", kJavaVoidSignature});
    });
    bridge.defineVoid(cls, "hideBanner");
    EXPECT_TRUE(bridge.callStaticVoid({cls, "showSplash", kJavaVoidSignature}));
    EXPECT_TRUE(bridge.callStaticVoid({cls, "showSplash", kJavaVoidSignature}));
    // Two entries come from the first call and one from the second, whose replacement handler does
    // not call hideBanner. A call is logged before its handler runs, so showSplash precedes the
    // hideBanner it causes.
    ASSERT_EQ(bridge.getCalls().size(), 3u);
    EXPECT_EQ(bridge.getCalls()[0].method.name, "showSplash");
    EXPECT_EQ(bridge.getCalls()[1].method.name, "hideBanner");
    EXPECT_EQ(bridge.getCalls()[2].method.name, "showSplash");
}

}  // namespace
}  // namespace eng
