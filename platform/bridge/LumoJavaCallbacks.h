#pragma once

#include <functional>
#include <string>

// What the Java part's native callbacks do, as plain functions; the exported JNI symbols are thin
// shims over these. Each acts at once and must run on the engine's thread: the shims hand a call
// made on any other thread to the engine's thread first.
class LumoJavaCallbacks {
  public:
    LumoJavaCallbacks() = delete;

    // The splash-closed callback leads to the title screen this much later, from the logo only.
    static constexpr float kSplashToHomeDelay = 0.3f;

    // ADBannerManager
    static void onBannerSuccess();
    static void onBannerClose();
    // ADInterstialManager: the first advertising source.
    static void onInterstitialSuccess();
    static void onInterstitialCloseComplete();
    // ADATInterstialManager: the second advertising source.
    static void onATInterstitialSuccess();
    static void onATInterstitialCloseComplete();
    // ADSplashActivity
    static void onSplashClose();
    static void closeAdIcon();
    // APPListManager: the installed package names separated by ","; stored, then the handler
    // set by the application (the cross-promotion's list requests) runs: at once, or on the
    // frame after it is set when the list came first.
    static void setAppList(const std::string& list);
    static void setAppListHandler(std::function<void()> handler);
};
