// The native methods of the app's Java classes, exported under their JNI names (the Java package
// is the build's). Each is a thin shim over LumoJavaCallbacks, run through runJavaCallback: on
// the engine's thread at once, from any other thread queued for it, and never letting a C++
// exception reach Java. Only setAppList reads its argument, on the calling thread, while its
// JNI environment is valid. The second parameter is the class of a static native method or the
// object of an instance one; neither is used.
#include <jni.h>

#include <string>
#include <utility>

#include "engine/java/JavaCallback.h"
#include "engine/java/JniExport.h"
#include "engine/java/JniStrings.h"
#include "platform/bridge/LumoJavaCallbacks.h"

extern "C" {

JNIEXPORT void JNICALL ENG_JNI_FUNCTION(ADBannerManager, onBannerSuccess)(JNIEnv*, jobject) {
    eng::runJavaCallback("ADBannerManager.onBannerSuccess", &LumoJavaCallbacks::onBannerSuccess);
}

JNIEXPORT void JNICALL ENG_JNI_FUNCTION(ADBannerManager, onBannerClose)(JNIEnv*, jobject) {
    eng::runJavaCallback("ADBannerManager.onBannerClose", &LumoJavaCallbacks::onBannerClose);
}

JNIEXPORT void JNICALL ENG_JNI_FUNCTION(ADInterstialManager, onInterstitialSuccess)(JNIEnv*,
                                                                                    jobject) {
    eng::runJavaCallback("ADInterstialManager.onInterstitialSuccess",
                         &LumoJavaCallbacks::onInterstitialSuccess);
}

JNIEXPORT void JNICALL ENG_JNI_FUNCTION(ADInterstialManager, onInterstitialCloseComplete)(JNIEnv*,
                                                                                          jobject) {
    eng::runJavaCallback("ADInterstialManager.onInterstitialCloseComplete",
                         &LumoJavaCallbacks::onInterstitialCloseComplete);
}

JNIEXPORT void JNICALL ENG_JNI_FUNCTION(ADATInterstialManager, onInterstitialSuccess)(JNIEnv*,
                                                                                      jobject) {
    eng::runJavaCallback("ADATInterstialManager.onInterstitialSuccess",
                         &LumoJavaCallbacks::onATInterstitialSuccess);
}

JNIEXPORT void JNICALL ENG_JNI_FUNCTION(ADATInterstialManager,
                                        onInterstitialCloseComplete)(JNIEnv*, jobject) {
    eng::runJavaCallback("ADATInterstialManager.onInterstitialCloseComplete",
                         &LumoJavaCallbacks::onATInterstitialCloseComplete);
}

JNIEXPORT void JNICALL ENG_JNI_FUNCTION(ADSplashActivity, onSplashClose)(JNIEnv*, jobject) {
    eng::runJavaCallback("ADSplashActivity.onSplashClose", &LumoJavaCallbacks::onSplashClose);
}

JNIEXPORT void JNICALL ENG_JNI_FUNCTION(ADSplashActivity, CloseAdIcon)(JNIEnv*, jobject) {
    eng::runJavaCallback("ADSplashActivity.CloseAdIcon", &LumoJavaCallbacks::closeAdIcon);
}

JNIEXPORT void JNICALL ENG_JNI_FUNCTION(APPListManager, setAppList)(JNIEnv* env, jobject,
                                                                    jstring list) {
    std::string text;
    try {
        text = eng::javaStringToUtf8(env, list);
    } catch (...) {
        return;  // out of memory: nothing of the call may reach Java
    }
    eng::runJavaCallback("APPListManager.setAppList",
                         [text = std::move(text)] { LumoJavaCallbacks::setAppList(text); });
}

}  // extern "C"
