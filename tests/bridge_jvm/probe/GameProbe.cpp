// Test hooks built into a copy of the game's native library: the Java side of the VM test
// launches the game through them, runs frames, runs one operation of the bridge at a time and
// reads the state the callbacks change. The library's own Java bridge is the real JNI one.
#include <jni.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <utility>

#include "engine/app/Application.h"
#include "engine/audio/Audio.h"
#include "engine/base/Log.h"
#include "engine/core/Engine.h"
#include "engine/java/JavaBridge.h"
#include "engine/java/JniExport.h"
#include "engine/java/JniJavaBridge.h"
#include "engine/java/JniStrings.h"
#include "engine/net/HttpClient.h"
#include "engine/net/ScriptedHttpTransport.h"
#include "engine/scene/Scene.h"
#include "engine/storage/FileLocator.h"
#include "engine/storage/Settings.h"
#include "framework/managers/LanguageManager.h"
#include "framework/managers/LumoData.h"
#include "framework/managers/LumoScreenManager.h"
#include "framework/managers/LumoSoundManager.h"
#include "framework/views/LumoEffectLayer.h"
#include "framework/views/LumoMainLayer.h"
#include "platform/bridge/LumoSDKManager.h"

namespace {

eng::ScriptedHttpTransport* g_http = nullptr;
float g_height = -1;
std::string g_found = "?";

// "name:argument" → the argument; "" when there is none.
std::string argumentOf(const std::string& operation) {
    const size_t colon = operation.find(':');
    return colon == std::string::npos ? "" : operation.substr(colon + 1);
}

void runOperation(const std::string& operation) {
    const std::string name = operation.substr(0, operation.find(':'));
    const std::string argument = argumentOf(operation);
    if (name == "thread") {
        // "thread:operation": on a native thread of its own, which the bridge attaches itself.
        std::thread worker([argument] { runOperation(argument); });
        worker.join();
    } else if (name == "finds") {
        // "finds:class": whether this thread finds the class by name (an attached native
        // thread sees only the system's classes).
        JNIEnv* env = eng::getJniEnv();
        jclass found = env ? env->FindClass(argument.c_str()) : nullptr;
        if (env && env->ExceptionCheck())
            env->ExceptionClear();
        g_found = found ? "1" : "0";
        if (found)
            env->DeleteLocalRef(found);
    } else if (name == "scene") {
        LumoScreenManager::getInstance()->changeScene(
            static_cast<CURRENTSCENE>(std::atoi(argument.c_str())), false);
    } else if (name == "helper") {
        eng::setJavaHelperClassPath(argument);
    } else if (name == "volume") {
        eng::Engine::getInstance().getAudio().setMusicVolume(
            std::strtof(argument.c_str(), nullptr));
    } else if (name == "soundOff") {
        LumoSoundManager::getInstance()->onStopSound();
    } else if (name == "showBanner") {
        LumoSDKManager::showBanner();
    } else if (name == "hideBanner") {
        LumoSDKManager::hideBanner();
    } else if (name == "getBannerHeight") {
        g_height = LumoSDKManager::getBannerHeight();
    } else if (name == "showInterstial") {
        LumoSDKManager::showInterstial();
    } else if (name == "showATInterstial") {
        LumoSDKManager::showATInterstial();
    } else if (name == "showSplash") {
        LumoSDKManager::showSplash();
    } else if (name == "onExit") {
        LumoSDKManager::onExit();
    } else if (name == "showCommon") {
        LumoSDKManager::showCommon();
    } else if (name == "onCommon") {
        LumoSDKManager::onCommon();
    } else if (name == "getLanguage") {
        LumoSDKManager::getLanguage();
    } else if (name == "onApp") {
        // "onApp:link|package|recommended"
        std::istringstream parts(argument);
        std::string link, package, recommended;
        std::getline(parts, link, '|');
        std::getline(parts, package, '|');
        std::getline(parts, recommended, '|');
        LumoSDKManager::onApp(link, package, recommended == "1");
    } else if (name == "onAllInit") {
        LumoSDKManager::onAllInit();
    } else if (name == "showAuthority") {
        LumoSDKManager::showAuthority();
    } else {
        ENG_LOGE("probe", "unknown operation %s", operation.c_str());
    }
}

std::string state() {
    eng::Engine& engine = eng::Engine::getInstance();
    LumoData* data = LumoData::getInstance();
    std::ostringstream out;
    out << "scene=" << LumoScreenManager::getInstance()->getCurrentScene();
    out << ";visible=" << data->getBannerVisible() << ";success=" << data->getBannerSuccess()
        << ";close=" << data->getBannerClose() << ";inter=" << data->getInterstitialSuccess()
        << ";at=" << data->getIsATInterstitialSuccess();
    bool placeholders = false;
    if (eng::Scene* running = engine.getRunningScene()) {
        eng::Node* bg = running->getChildByName("banner_bg");
        eng::Node* ads = running->getChildByName("__ads");
        placeholders = bg && ads && bg->isVisible() && ads->isVisible();
    }
    out << ";placeholders=" << placeholders;
    out << ";mainY=" << LumoMainLayer::getInstance()->getPositionY()
        << ";effectY=" << LumoEffectLayer::getInstance()->getPositionY();
    out << ";volume=" << engine.getAudio().getMusicVolume();
    out << ";language=" << LanguageManager::getInstance()->getCurrentLanguage();
    out << ";height=" << g_height;
    out << ";found=" << g_found;
    // Lines of the game's log: callbacks handed to the engine's thread, Java lookups that failed.
    size_t offThread = 0, missing = 0;
    for (const eng::Log::Entry& entry : engine.getLog().getEntries()) {
        offThread += entry.text.find("came from another thread") != std::string::npos;
        missing += entry.text.rfind("no class", 0) == 0 || entry.text.rfind("no method", 0) == 0;
    }
    out << ";offThread=" << offThread << ";missing=" << missing;
    out << ";service=" << engine.getHttpClient().getServiceBaseUrl();
    size_t noService = 0;
    for (const eng::Log::Entry& entry : engine.getLog().getEntries())
        noService += entry.text.find("no web service address") != std::string::npos;
    out << ";noService=" << noService;
    out << ";apps=";
    const std::vector<std::string> apps = data->getAppList();
    for (size_t i = 0; i < apps.size(); ++i)
        out << (i ? "|" : "") << apps[i];
    out << ";requests=";
    if (g_http) {
        const auto& requests = g_http->getRequests();
        for (size_t i = 0; i < requests.size(); ++i)
            out << (i ? "," : "") << requests[i].request.tag;
    }
    return out.str();
}

// Consent stored, a scripted HTTP transport, the staged assets; then the platform's launch of
// the application that the library-load hook created. `serviceBaseUrl` is set first unless null,
// which leaves the address to the game's launch as on a phone.
void launchGame(const char* serviceBaseUrl) {
    eng::Engine& engine = eng::Engine::getInstance();
    engine.getFileLocator().setResourceRoot(VELMORA_ASSET_DIR);
    engine.getSettings().setBool("yinsi_agree", true);
    auto http = std::make_unique<eng::ScriptedHttpTransport>();
    g_http = http.get();
    engine.setHttpClient(std::make_unique<eng::HttpClient>(std::move(http)));
    if (serviceBaseUrl)
        engine.getHttpClient().setServiceBaseUrl(serviceBaseUrl);
    if (eng::Application* application = eng::Application::getInstance())
        application->launch();
}

}  // namespace

extern "C" {

JNIEXPORT void JNICALL ENG_JNI_FUNCTION(GameProbe, launch)(JNIEnv*, jclass) {
    launchGame("https://service.example");
}

// As the app's launch: the service address is the build's.
JNIEXPORT void JNICALL ENG_JNI_FUNCTION(GameProbe, launchApp)(JNIEnv*, jclass) {
    launchGame(nullptr);
}

JNIEXPORT void JNICALL ENG_JNI_FUNCTION(GameProbe, advance)(JNIEnv* env, jclass, jstring seconds) {
    eng::Engine& engine = eng::Engine::getInstance();
    const float duration = std::strtof(eng::javaStringToUtf8(env, seconds).c_str(), nullptr);
    const int frames = static_cast<int>(std::ceil(duration / engine.getFrameInterval() - 1e-4f));
    for (int i = 0; i < frames; ++i)
        engine.stepFrame();
}

JNIEXPORT void JNICALL ENG_JNI_FUNCTION(GameProbe, run)(JNIEnv* env, jclass, jstring operation) {
    runOperation(eng::javaStringToUtf8(env, operation));
}

JNIEXPORT jstring JNICALL ENG_JNI_FUNCTION(GameProbe, state)(JNIEnv* env, jclass) {
    return eng::newJavaString(env, state());
}

}  // extern "C"
