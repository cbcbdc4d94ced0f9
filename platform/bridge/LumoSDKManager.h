#pragma once

#include <functional>
#include <string>

#include "framework/views/LumoBaseView.h"

// The one place from which the game calls the app's Java part, and the advertising rules those
// calls implement. Static functions only: the advertising state lives in LumoData and in the
// HUD layer's timers. Everything runs on the engine's thread.
class LumoSDKManager {
  public:
    LumoSDKManager() = delete;

    // Offset added to the Java part's banner height, also the height when it gives none.
    static constexpr float kBannerHeightOffset = 15.0f;

    // Banner: requested from the station screens on (scene 4 and above) unless the player closed
    // it less than 120 s ago or the hold below says a view over the screen keeps it hidden; the
    // screen makes room only for a banner the Java part has loaded.
    static void showBanner();
    // Set by the application: true while a view open over the screen (a promotion page, dialog
    // or panel) keeps the banner hidden. Without one nothing holds it.
    static void setBannerHold(std::function<bool()> hold);
    static void hideBanner();
    // Shows the placeholders and lifts the main and effect layers by the banner height.
    static void changeBanner();
    // The Java part's answer read as a decimal integer, at least 0, plus 15.
    static float getBannerHeight();

    // The scene-entry interstitial: only on entering the spa.
    static void showChaYeAds();
    // Second source when one is loaded, otherwise the throttled first source.
    static void showATInterstial();
    static void showInterstial();

    static void showSplash();
    static void onExit();
    static void showCommon();
    static void onCommon();
    // Asks the device language and hands a non-zero answer to the language manager.
    static void getLanguage();
    // Opens a promoted app: by package in the store when both it and this game are recommended,
    // otherwise by its link. A link or package that fails its check below is not handed on; one
    // log line says why.
    static void onApp(const std::string& link, const std::string& package, bool is_recommend);
    // Whether this game's own entry in the app lists is marked as recommended: the reader set by
    // the application (the cross-promotion's service), true without one.
    static void setSelfTypeReader(std::function<bool()> reader);
    // An https link with a host, or a store link ("market://"), without spaces or control
    // characters, whose host holds only ASCII letters, digits, '-', '.', a ':' port or an IPv6
    // address in brackets: no look-alike or reordering characters, no user part before an '@'.
    static bool isOpenableAppLink(const std::string& link);
    // Android's package-name grammar: two or more dot-separated segments, each a letter followed
    // by letters, digits or underscores.
    static bool isAndroidPackageName(const std::string& package);
    // Opens the policy text viewer on the running scene, above every root layer; no Java call.
    static void onYinSiZhengCe();
    static void onAllInit();
    static void showAuthority();

    // The policy text viewer lives on the floor above the bridge; the app registers it at
    // launch. Without a factory onYinSiZhengCe opens nothing.
    static void setPolicyViewerFactory(LumoViewFactory factory);

    // Banner callbacks of the Java part.
    static void onBannerSuccess();
    static void onBannerClose();
};
