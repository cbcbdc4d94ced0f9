// The native methods of the app's Java classes, exported under their JNI names (the Java package
// is the build's). Each is a thin shim over LumoJavaCallbacks; only setAppList reads its
// argument. The second parameter is the class of a static native method or the object of an
// instance one; neither is used.
#include <jni.h>

#include "engine/java/JniExport.h"
#include "engine/java/JniStrings.h"
#include "platform/bridge/LumoJavaCallbacks.h"

extern "C" {

JNIEXPORT void JNICALL ENG_JNI_FUNCTION(ADBannerManager, onBannerSuccess)(JNIEnv*, jobject) {
    LumoJavaCallbacks::onBannerSuccess();
}

JNIEXPORT void JNICALL ENG_JNI_FUNCTION(ADBannerManager, onBannerClose)(JNIEnv*, jobject) {
    LumoJavaCallbacks::onBannerClose();
}

JNIEXPORT void JNICALL ENG_JNI_FUNCTION(ADInterstialManager, onInterstitialSuccess)(JNIEnv*,
                                                                                    jobject) {
    LumoJavaCallbacks::onInterstitialSuccess();
}

JNIEXPORT void JNICALL ENG_JNI_FUNCTION(ADInterstialManager, onInterstitialCloseComplete)(JNIEnv*,
                                                                                          jobject) {
    LumoJavaCallbacks::onInterstitialCloseComplete();
}

JNIEXPORT void JNICALL ENG_JNI_FUNCTION(ADATInterstialManager, onInterstitialSuccess)(JNIEnv*,
                                                                                      jobject) {
    LumoJavaCallbacks::onATInterstitialSuccess();
}

JNIEXPORT void JNICALL ENG_JNI_FUNCTION(ADATInterstialManager,
                                        onInterstitialCloseComplete)(JNIEnv*, jobject) {
    LumoJavaCallbacks::onATInterstitialCloseComplete();
}

JNIEXPORT void JNICALL ENG_JNI_FUNCTION(ADSplashActivity, onSplashClose)(JNIEnv*, jobject) {
    LumoJavaCallbacks::onSplashClose();
}

JNIEXPORT void JNICALL ENG_JNI_FUNCTION(ADSplashActivity, CloseAdIcon)(JNIEnv*, jobject) {
    LumoJavaCallbacks::closeAdIcon();
}

JNIEXPORT void JNICALL ENG_JNI_FUNCTION(APPListManager, setAppList)(JNIEnv* env, jobject,
                                                                    jstring list) {
    LumoJavaCallbacks::setAppList(eng::javaStringToUtf8(env, list));
}

}  // extern "C"
