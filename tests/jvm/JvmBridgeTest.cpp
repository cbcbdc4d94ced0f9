// The JNI Java bridge against a real Java VM: the helper class jvmprobe.Recorder records what it
// is called with, and a native library loaded by System.load calls back into C++.
#include <gtest/gtest.h>
#include <jni.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "engine/base/Log.h"
#include "engine/core/Engine.h"
#include "engine/java/JavaBridge.h"
#include "engine/java/JniJavaBridge.h"
#include "tests/jvm/TestJavaVm.h"

namespace eng {
namespace {

constexpr const char* kRecorder = "jvmprobe/Recorder";

// One VM per process (JNI_CreateJavaVM cannot be called twice); each case runs in its own
JavaVM* javaVm() {
    return testJavaVm(VELMORA_PROBE_JAR);
}

class JvmBridgeTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_NE(javaVm(), nullptr) << "JNI_CreateJavaVM failed";
        setJavaVM(javaVm());
        bridge = createDefaultJavaBridge();
        ASSERT_NE(dynamic_cast<JniJavaBridge*>(bridge.get()), nullptr);
    }
    static JavaBridge::Method voidMethod(const std::string& name) {
        return {kRecorder, name, kJavaVoidSignature};
    }
    static JavaBridge::Method takesString(const std::string& name) {
        return {kRecorder, name, kJavaVoidStringSignature};
    }
    static JavaBridge::Method givesString(const std::string& name) {
        return {kRecorder, name, kJavaStringSignature};
    }
    std::string javaLog() { return bridge->callStaticString(givesString("log")).value_or("?"); }
    bool exceptionPending() {
        JNIEnv* env = getJniEnv();
        return env && env->ExceptionCheck();
    }
    std::unique_ptr<JavaBridge> bridge;
};

TEST_F(JvmBridgeTest, CallsEachSignatureKind) {
    EXPECT_TRUE(bridge->hasStaticMethod(voidMethod("ping")));
    EXPECT_TRUE(bridge->hasStaticMethod(takesString("take")));
    EXPECT_TRUE(bridge->hasStaticMethod(givesString("give")));

    EXPECT_TRUE(bridge->callStaticVoid(voidMethod("ping")));
    EXPECT_TRUE(bridge->callStaticVoid(takesString("take"), "plain text"));
    EXPECT_EQ(bridge->callStaticString(givesString("give")), "plain text");
    EXPECT_TRUE(bridge->callStaticVoid(takesString("take"), ""));
    EXPECT_EQ(bridge->callStaticString(givesString("give")), "");
    EXPECT_EQ(javaLog(), "ping|take:plain text|give|take:|give");
    EXPECT_FALSE(exceptionPending());
}

TEST_F(JvmBridgeTest, MissingMethodsAreNotFoundAndLeaveNoException) {
    const JavaBridge::Method missing[] = {
        {"jvmprobe/NoSuchClass", "ping", kJavaVoidSignature},
        {kRecorder, "noSuchMethod", kJavaVoidSignature},
        {kRecorder, "ping", kJavaStringSignature},        // exists with another signature
        {kRecorder, "notAString", kJavaStringSignature},  // returns int
        {kRecorder, "take", kJavaVoidSignature},
        {"", "ping", kJavaVoidSignature},
    };
    const auto missingLines = [] {
        size_t count = 0;
        for (const Log::Entry& entry : Engine::getInstance().getLog().getEntries())
            count += entry.text.rfind("no class", 0) == 0 || entry.text.rfind("no method", 0) == 0;
        return count;
    };
    size_t linesAfterFirstRound = 0;
    for (int round = 0; round < 2; ++round) {
        for (const JavaBridge::Method& m : missing) {
            SCOPED_TRACE(m.classPath + "." + m.name + m.signature);
            EXPECT_FALSE(bridge->hasStaticMethod(m));
            EXPECT_FALSE(exceptionPending());
            if (m.signature == kJavaVoidSignature) {
                EXPECT_FALSE(bridge->callStaticVoid(m));
            } else {
                EXPECT_EQ(bridge->callStaticString(m), std::nullopt);
            }
            EXPECT_FALSE(exceptionPending());
        }
        if (round == 0)
            linesAfterFirstRound = missingLines();
    }
    // Each missing method is logged the first time only.
    EXPECT_GT(linesAfterFirstRound, 0u);
    EXPECT_EQ(missingLines(), linesAfterFirstRound);
    // An existing method used with the wrong call is refused before reaching Java.
    EXPECT_FALSE(bridge->callStaticVoid(takesString("take")));
    EXPECT_FALSE(bridge->callStaticVoid(voidMethod("ping"), "x"));
    EXPECT_EQ(bridge->callStaticString(voidMethod("ping")), std::nullopt);
    EXPECT_EQ(javaLog(), "");
}

TEST_F(JvmBridgeTest, ThrowingMethodsAreClearedAndTheBridgeKeepsWorking) {
    EXPECT_TRUE(bridge->callStaticVoid(voidMethod("boom")));
    EXPECT_FALSE(exceptionPending());
    EXPECT_EQ(bridge->callStaticString(givesString("boomString")), std::nullopt);
    EXPECT_FALSE(exceptionPending());
    EXPECT_TRUE(bridge->callStaticVoid(voidMethod("ping")));
    EXPECT_EQ(javaLog(), "ping");
    EXPECT_TRUE(Engine::getInstance().getLog().contains("java.lang.IllegalStateException: boom"));
}

TEST_F(JvmBridgeTest, NullResultIsNoResult) {
    EXPECT_EQ(bridge->callStaticString(givesString("giveNull")), std::nullopt);
    EXPECT_EQ(bridge->callStaticString(givesString("give")), std::nullopt) << "nothing taken yet";
    EXPECT_FALSE(exceptionPending());
}

// Characters outside the basic plane are where modified UTF-8 and UTF-8 differ.
TEST_F(JvmBridgeTest, NonAsciiAndSupplementaryCharactersBothWays) {
    const std::string text =
        "caf\xC3\xA9 \xE6\x97\xA5\xE6\x9C\xAC \xF0\x9F\x98\x80\xF0\x9F\x8E\x89";
    EXPECT_EQ(bridge->callStaticString(givesString("giveFixed")), text);

    ASSERT_TRUE(bridge->callStaticVoid(takesString("take"), text));
    EXPECT_EQ(bridge->callStaticString(givesString("describeLast")),
              "12 10 63 61 66 e9 20 65e5 672c 20 1f600 1f389");
    EXPECT_EQ(bridge->callStaticString(givesString("give")), text);

    // Invalid UTF-8 reaches Java as U+FFFD instead of aborting the checked VM.
    ASSERT_TRUE(bridge->callStaticVoid(takesString("take"),
                                       "a\xFF"
                                       "b\xF0\x9F"));
    EXPECT_EQ(bridge->callStaticString(givesString("describeLast")), "4 4 61 fffd 62 fffd");
    EXPECT_FALSE(exceptionPending());
}

TEST_F(JvmBridgeTest, CallsFromAnUnattachedThreadAttachIt) {
    bool pinged = false;
    std::thread worker([&] {
        JavaVM* vm = getJavaVM();
        void* env = nullptr;
        EXPECT_EQ(vm->GetEnv(&env, JNI_VERSION_1_6), JNI_EDETACHED);
        pinged = bridge->callStaticVoid(voidMethod("ping"));
        EXPECT_EQ(vm->GetEnv(&env, JNI_VERSION_1_6), JNI_OK);
    });
    worker.join();  // the thread detaches itself as it ends
    EXPECT_TRUE(pinged);
    EXPECT_EQ(javaLog(), "ping");
}

// The shared-library mechanism of the game's callbacks: System.load runs JNI_OnLoad (the VM is
// stored and the entry point runs), and a Java native method reaches C++ on the calling thread.
TEST_F(JvmBridgeTest, LoadedLibraryRunsItsEntryPointAndTakesNativeCalls) {
    const std::string probe = std::string(VELMORA_JAVA_PACKAGE) + "/NativeProbe";
    ASSERT_TRUE(
        bridge->callStaticVoid({probe, "load", kJavaVoidStringSignature}, VELMORA_PROBE_LIBRARY));
    EXPECT_FALSE(exceptionPending());
    EXPECT_EQ(javaLog(), "take:entry point ran|take:loaded");

    const std::string text = "\xC3\xBC\xF0\x9F\x98\x80";  // ü😀
    ASSERT_TRUE(bridge->callStaticVoid({probe, "callNative", kJavaVoidStringSignature}, text));
    long tid = static_cast<long>(syscall(SYS_gettid));
    EXPECT_EQ(javaLog(),
              "take:entry point ran|take:loaded|take:native " + std::to_string(tid) + " " + text);
    EXPECT_FALSE(exceptionPending());
}

// The game's own library loads into a VM: every symbol resolves and its JNI_OnLoad succeeds.
TEST_F(JvmBridgeTest, GameLibraryLoads) {
    const std::string probe = std::string(VELMORA_JAVA_PACKAGE) + "/NativeProbe";
    ASSERT_TRUE(
        bridge->callStaticVoid({probe, "load", kJavaVoidStringSignature}, VELMORA_GAME_LIBRARY));
    EXPECT_EQ(javaLog(), "take:loaded");
}

}  // namespace
}  // namespace eng
