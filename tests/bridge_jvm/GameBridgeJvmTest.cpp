// The game's Java bridge in a real Java VM: the game, built into a native library that Java loads
// with System.load, calls the recording helper class through JNI, and the five callback classes
// call the game's nine exported native methods. The game's state is read back through the probe.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <jni.h>

#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>

#include "engine/java/JavaBridge.h"
#include "engine/java/JniJavaBridge.h"
#include "tests/jvm/TestJavaVm.h"

namespace {

const std::string kPackage = BRIDGE_JAVA_PACKAGE;
const std::string kHelper = BRIDGE_HELPER_CLASS_PATH;
const std::string kProbe = kPackage + "/GameProbe";

// The nine native methods the app's Java classes declare.
const std::pair<const char*, const char*> kCallbacks[] = {
    {"ADBannerManager", "onBannerSuccess"},
    {"ADBannerManager", "onBannerClose"},
    {"ADInterstialManager", "onInterstitialSuccess"},
    {"ADInterstialManager", "onInterstitialCloseComplete"},
    {"ADATInterstialManager", "onInterstitialSuccess"},
    {"ADATInterstialManager", "onInterstitialCloseComplete"},
    {"ADSplashActivity", "onSplashClose"},
    {"ADSplashActivity", "CloseAdIcon"},
    {"APPListManager", "setAppList"},
};

JavaVM* javaVm() {
    return testJavaVm(BRIDGE_JAR);
}

// The game library loaded and launched with consent stored: the logo screen shows.
class GameBridgeJvmTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_NE(javaVm(), nullptr) << "JNI_CreateJavaVM failed";
        eng::setJavaVM(javaVm());
        java_ = eng::createDefaultJavaBridge();
        ASSERT_TRUE(java_->callStaticVoid({kProbe, "load", eng::kJavaVoidStringSignature},
                                          BRIDGE_PROBE_LIBRARY));
        ASSERT_TRUE(java_->callStaticVoid({kProbe, launchMethod(), eng::kJavaVoidSignature}));
        ASSERT_FALSE(exceptionPending());
        ASSERT_EQ(state("scene"), "1");
    }
    void TearDown() override { EXPECT_FALSE(exceptionPending()); }
    // The probe's launch names a service address first; "launchApp" leaves it to the game.
    virtual const char* launchMethod() const { return "launch"; }

    bool exceptionPending() {
        JNIEnv* env = eng::getJniEnv();
        return env && env->ExceptionCheck();
    }
    void run(const std::string& operation) {
        ASSERT_TRUE(
            java_->callStaticVoid({kProbe, "run", eng::kJavaVoidStringSignature}, operation));
    }
    void advance(const std::string& seconds) {
        ASSERT_TRUE(
            java_->callStaticVoid({kProbe, "advance", eng::kJavaVoidStringSignature}, seconds));
    }
    std::string allState() {
        return java_->callStaticString({kProbe, "state", eng::kJavaStringSignature}).value_or("");
    }
    std::string state(const std::string& key) {
        std::istringstream fields(allState());
        std::string field;
        while (std::getline(fields, field, ';')) {
            if (field.compare(0, key.size() + 1, key + "=") == 0)
                return field.substr(key.size() + 1);
        }
        ADD_FAILURE() << "no state " << key;
        return "";
    }
    // What the game called on the helper class, "name" or "name:argument", joined by "|".
    std::string javaLog() {
        return java_->callStaticString({kHelper, "log", eng::kJavaStringSignature}).value_or("?");
    }
    void clearJavaLog() { java_->callStaticVoid({kHelper, "clear", eng::kJavaVoidSignature}); }

    // The app's Java part calling one of the game's native methods, on this (the engine's) thread.
    void fire(const std::string& cls, const std::string& method) {
        ASSERT_TRUE(java_->callStaticVoid({kPackage + "/" + cls, method, eng::kJavaVoidSignature}))
            << cls << "." << method;
        ASSERT_FALSE(exceptionPending()) << cls << "." << method;
    }
    void fire(const std::string& cls, const std::string& method, const std::string& argument) {
        ASSERT_TRUE(java_->callStaticVoid(
            {kPackage + "/" + cls, method, eng::kJavaVoidStringSignature}, argument));
        ASSERT_FALSE(exceptionPending());
    }

    std::unique_ptr<eng::JavaBridge> java_;
};

struct TableRow {
    std::string operation;  // run by the probe
    std::string recorded;   // what the helper class saw
};

const std::string kLink = "https://store.example/app?package=p.q&n=caf\xC3\xA9\xF0\x9F\x98\x80";

TEST_F(GameBridgeJvmTest, EveryMethodOfTheJavaTableReachesTheHelperClass) {
    run("scene:4");  // the banner is wanted on a station
    const TableRow rows[] = {
        {"showBanner", "showBanner"},
        {"hideBanner", "hideBanner"},
        {"getBannerHeight", "getBannerHeight"},
        {"showInterstial", "showInterstitial"},
        {"showSplash", "showSplash"},
        {"onExit", "onExit"},
        {"showCommon", "showCommon"},
        {"onCommon", "onCommon"},
        {"getLanguage", "getLanguage"},
        {"onApp:" + kLink + "|p.q|0", "onApp:" + kLink},
        {"onApp:" + kLink + "|p.q|1", "onDownApp:p.q"},
        {"onAllInit", "onAllInit"},
        {"showAuthority", "showAuthority"},
    };
    for (const TableRow& row : rows) {
        SCOPED_TRACE(row.operation);
        clearJavaLog();
        run(row.operation);
        EXPECT_EQ(javaLog(), row.recorded);
    }
    // The second source only once it has reported a loaded interstitial.
    fire("ADATInterstialManager", "onInterstitialSuccess");
    clearJavaLog();
    run("showATInterstial");
    EXPECT_EQ(javaLog(), "showATInterstitial");

    EXPECT_EQ(state("height"), "115");  // "100" + 15
    EXPECT_EQ(state("language"), "2");  // the device's answer, taken
}

TEST_F(GameBridgeJvmTest, AMissingHelperClassDoesNothingAndGivesTheFallbacks) {
    run("scene:4");
    const std::string language = state("language");  // asked at the launch
    // Taken if the game still reached the helper class.
    ASSERT_TRUE(
        java_->callStaticVoid({kHelper, "answerLanguage", eng::kJavaVoidStringSignature}, "5"));
    clearJavaLog();
    run("helper:" + kPackage + "/NoSuchHelper");
    for (const char* operation : {"showBanner", "hideBanner", "getBannerHeight", "showInterstial",
                                  "showSplash", "onExit", "showCommon", "onCommon", "getLanguage",
                                  "onApp:x|y|0", "onApp:x|y|1", "onAllInit", "showAuthority"}) {
        run(operation);
        EXPECT_FALSE(exceptionPending()) << operation;
    }
    EXPECT_EQ(javaLog(), "");
    EXPECT_EQ(state("height"), "15");
    EXPECT_EQ(state("language"), language);
}

TEST_F(GameBridgeJvmTest, TheNineCallbacksActAtOnce) {
    run("scene:4");
    EXPECT_EQ(state("visible"), "1");
    EXPECT_EQ(state("mainY"), "0");

    fire("ADBannerManager", "onBannerSuccess");
    EXPECT_EQ(state("success"), "1");
    EXPECT_EQ(state("placeholders"), "1");
    EXPECT_EQ(state("mainY"), "115");
    EXPECT_EQ(state("effectY"), "115");

    clearJavaLog();
    fire("ADBannerManager", "onBannerClose");
    EXPECT_EQ(state("close"), "1");
    EXPECT_EQ(state("success"), "0");
    EXPECT_EQ(state("visible"), "0");
    EXPECT_EQ(state("placeholders"), "0");
    EXPECT_EQ(state("mainY"), "0");
    EXPECT_EQ(state("effectY"), "0");
    EXPECT_EQ(javaLog(), "");  // the Java part is not called back

    fire("ADInterstialManager", "onInterstitialSuccess");
    EXPECT_EQ(state("inter"), "1");
    run("volume:0.25");
    fire("ADInterstialManager", "onInterstitialCloseComplete");
    EXPECT_EQ(state("volume"), "1");

    fire("ADATInterstialManager", "onInterstitialSuccess");
    EXPECT_EQ(state("at"), "1");

    // The two that do nothing, and the splash away from the logo.
    run("volume:0.25");
    const std::string before = allState();
    fire("ADATInterstialManager", "onInterstitialCloseComplete");
    fire("ADSplashActivity", "CloseAdIcon");
    fire("ADSplashActivity", "onSplashClose");
    advance("1");
    EXPECT_EQ(allState(), before);
    EXPECT_EQ(javaLog(), "");

    fire("APPListManager", "setAppList", "com.a.b,,c\xC3\xB6m.c\xF0\x9F\x98\x80,");
    EXPECT_EQ(state("apps"), "com.a.b|c\xC3\xB6m.c\xF0\x9F\x98\x80");
    const std::string requests = state("requests");
    const std::string lists = "http_xin_app,http_huobao_app,http_tuichu_app";
    ASSERT_GE(requests.size(), lists.size());
    EXPECT_EQ(requests.substr(requests.size() - lists.size()), lists) << requests;
}

TEST_F(GameBridgeJvmTest, SplashClosedOnTheLogoLeadsToTheTitleScreen) {
    advance("0.6");
    EXPECT_NE(javaLog().find("showSplash"), std::string::npos) << javaLog();
    fire("ADSplashActivity", "onSplashClose");
    advance("0.25");
    EXPECT_EQ(state("scene"), "1");
    advance("0.1");
    EXPECT_EQ(state("scene"), "2");
}

// The advertising services call back on threads of their own: the callback waits for the
// engine's thread (the next frame here), and the first such call says so once.
TEST_F(GameBridgeJvmTest, CallbacksFromAnotherThreadRunOnTheEngineThread) {
    run("scene:4");
    const auto fireOnThread = [this](const std::string& callback) {
        ASSERT_TRUE(java_->callStaticVoid({kProbe, "fireOnThread", eng::kJavaVoidStringSignature},
                                          callback));
        ASSERT_FALSE(exceptionPending()) << callback;
    };
    fireOnThread("ADInterstialManager.onInterstitialSuccess");
    fireOnThread("ADBannerManager.onBannerSuccess");
    EXPECT_EQ(state("inter"), "0");
    EXPECT_EQ(state("success"), "0");
    advance("0.02");
    EXPECT_EQ(state("inter"), "1");
    EXPECT_EQ(state("success"), "1");
    EXPECT_EQ(state("mainY"), "115");
    fireOnThread("ADATInterstialManager.onInterstitialSuccess");
    advance("0.02");
    EXPECT_EQ(state("at"), "1");
    EXPECT_EQ(state("offThread"), "1");
    // On the engine's thread a callback still acts at once.
    fire("ADBannerManager", "onBannerClose");
    EXPECT_EQ(state("close"), "1");
}

TEST_F(GameBridgeJvmTest, AMissingJavaMethodIsLoggedOnce) {
    const int before = std::stoi(state("missing"));
    run("helper:" + kPackage + "/NoSuchHelper");
    for (int i = 0; i < 3; ++i) {
        run("showCommon");
        run("getBannerHeight");
    }
    EXPECT_EQ(std::stoi(state("missing")), before + 1);
    run("helper:" + kHelper);
    ASSERT_TRUE(java_->callStaticVoid({kHelper, "clear", eng::kJavaVoidSignature}));
    run("showCommon");
    EXPECT_EQ(javaLog(), "showCommon");
}

// As on a phone: the app's classes come from a class loader of their own, the native library is
// loaded from it, and a thread the bridge attaches itself cannot find them by name. The helper
// class found while the library loaded still serves such a thread.
TEST(GameLibraryIsolated, TheHelperClassServesThreadsThatCannotFindIt) {
    JavaVM* vm = testJavaVm(BRIDGE_ISOLATION_JAR);
    ASSERT_NE(vm, nullptr);
    eng::setJavaVM(vm);
    std::unique_ptr<eng::JavaBridge> java = eng::createDefaultJavaBridge();
    const auto call = [&java](const std::string& request) {
        ASSERT_TRUE(java->callStaticVoid(
            {"isolation/Isolation", "call", eng::kJavaVoidStringSignature}, request))
            << request;
    };
    const auto result = [&java] {
        return java->callStaticString({"isolation/Isolation", "result", eng::kJavaStringSignature})
            .value_or("?");
    };
    ASSERT_TRUE(
        java->callStaticVoid({"isolation/Isolation", "load", eng::kJavaVoidStringSignature},
                             std::string(BRIDGE_JAR) + "|" + kProbe + "|" + BRIDGE_PROBE_LIBRARY));
    call(kProbe + "|launch");

    // The fixture holds: an attached native thread finds no app class by name.
    call(kProbe + "|run|thread:finds:" + kPackage + "/ADBannerManager");
    call(kProbe + "|state");
    EXPECT_NE(result().find(";found=0"), std::string::npos) << result();

    call(kHelper + "|clear");
    call(kProbe + "|run|thread:showCommon");
    call(kProbe + "|run|thread:onApp:https://store.example/a|a.b|0");
    call(kHelper + "|log");
    EXPECT_EQ(result(), "showCommon|onApp:https://store.example/a");
}

// The library loaded (JNI_OnLoad ran) and the game not launched yet.
class GameBeforeLaunchJvmTest : public GameBridgeJvmTest {
  protected:
    void SetUp() override {
        ASSERT_NE(javaVm(), nullptr) << "JNI_CreateJavaVM failed";
        eng::setJavaVM(javaVm());
        java_ = eng::createDefaultJavaBridge();
        ASSERT_TRUE(java_->callStaticVoid({kProbe, "load", eng::kJavaVoidStringSignature},
                                          BRIDGE_PROBE_LIBRARY));
    }
    void fireOnThread(const std::string& callback) {
        ASSERT_TRUE(java_->callStaticVoid({kProbe, "fireOnThread", eng::kJavaVoidStringSignature},
                                          callback));
        ASSERT_FALSE(exceptionPending()) << callback;
    }
};

// Java threads of the app call back between the library's load and the launch: each call waits
// for the thread that launches, and the installed apps reported meanwhile lead to the three
// list requests.
TEST_F(GameBeforeLaunchJvmTest, CallbacksBeforeTheLaunchWaitForTheLaunchingThread) {
    fireOnThread("ADInterstialManager.onInterstitialSuccess");
    fireOnThread("ADATInterstialManager.onInterstitialSuccess");
    fireOnThread("APPListManager.setAppList:com.a.b,com.c.d");
    ASSERT_TRUE(java_->callStaticVoid({kProbe, "launch", eng::kJavaVoidSignature}));
    ASSERT_EQ(state("scene"), "1");
    EXPECT_EQ(state("inter"), "0") << "a callback ran on its Java thread before the launch";
    EXPECT_EQ(state("at"), "0");
    EXPECT_EQ(state("apps"), "");
    advance("0.02");
    EXPECT_EQ(state("inter"), "1");
    EXPECT_EQ(state("at"), "1");
    EXPECT_EQ(state("apps"), "com.a.b|com.c.d");
    EXPECT_EQ(state("offThread"), "1");
    const std::string requests = state("requests");
    const std::string lists = "http_xin_app,http_huobao_app,http_tuichu_app";
    ASSERT_GE(requests.size(), lists.size());
    EXPECT_EQ(requests.substr(requests.size() - lists.size()), lists) << requests;
}

// Launched as the app launches it, with no address set before: the game takes the build's.
class GameLaunchJvmTest : public GameBridgeJvmTest {
  protected:
    const char* launchMethod() const override { return "launchApp"; }
};

// Without an address (the default build) the game sends no request at all, the installed-app
// report's three lists included, and says so once; with one, its requests go there.
TEST_F(GameLaunchJvmTest, TheServiceAddressIsTheBuildsAndWithoutOneNothingIsSent) {
    advance("1");
    fire("APPListManager", "setAppList", "com.a.b,com.c.d");
    advance("1");
    const std::string address = BRIDGE_SERVICE_BASE_URL;
    EXPECT_EQ(state("service"), address);
    if (address.empty()) {
        EXPECT_EQ(state("requests"), "");
        EXPECT_EQ(state("noService"), "1");
    } else {
        EXPECT_NE(state("requests"), "");
        EXPECT_EQ(state("noService"), "0");
    }
}

// The game's own library (no probe in it) exports the nine callbacks under the build's package.
TEST(GameLibrary, ExportsTheNineCallbacks) {
    void* library = dlopen(BRIDGE_GAME_LIBRARY, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(library, nullptr) << dlerror();
    EXPECT_NE(dlsym(library, "JNI_OnLoad"), nullptr);
    for (const auto& [cls, method] : kCallbacks) {
        const std::string symbol = std::string(BRIDGE_JNI_PREFIX) + cls + "_" + method;
        EXPECT_NE(dlsym(library, symbol.c_str()), nullptr) << symbol;
    }
    dlclose(library);
}

}  // namespace
