#include "platform/bridge/LumoSDKManager.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <optional>
#include <utility>

#include "engine/base/Log.h"
#include "engine/core/Engine.h"
#include "engine/java/JavaBridge.h"
#include "engine/scene/Scene.h"
#include "engine/storage/Settings.h"
#include "framework/managers/LanguageManager.h"
#include "framework/managers/LumoData.h"
#include "framework/managers/LumoScreenManager.h"
#include "framework/views/LumoButtonLayer.h"
#include "framework/views/LumoEffectLayer.h"
#include "framework/views/LumoMainLayer.h"

namespace {

// Empty until setPolicyViewerFactory is called; onYinSiZhengCe tests for that before calling it.
LumoViewFactory& policyViewerFactory() {
    static LumoViewFactory factory;
    return factory;
}

// The leading decimal integer of `text` as atoi reads it (white space, an optional sign, digits;
// no digits read as 0), clamped to the int range instead of overflowing.
int readLeadingInt(const std::string& text) {
    size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i])))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    long long value = 0;  // magnitude, capped just past the int range
    // One more than INT_MAX, 2147483648, which is also the magnitude of INT_MIN. Capping after
    // each digit keeps the next multiplication by ten far inside long long, however many digits
    // follow. "99999999999" gives INT_MAX, and "-2147483648" reaches the cap and gives INT_MIN.
    constexpr long long kCap = static_cast<long long>(INT_MAX) + 1;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        value = value * 10 + (text[i] - '0');
        if (value > kCap)
            value = kCap;
    }
    // The cap is tested before the cast, because 2147483648 itself does not fit a positive int.
    if (negative)
        return value >= kCap ? INT_MIN : static_cast<int>(-value);
    return value >= kCap ? INT_MAX : static_cast<int>(value);
}

// Every static method of the Java helper class the game calls, with its JNI signature.
enum class JavaCall {
    ShowBanner,
    HideBanner,
    GetBannerHeight,
    ShowInterstitial,
    ShowATInterstitial,
    ShowSplash,
    OnExit,
    ShowCommon,
    OnCommon,
    GetLanguage,
    OnApp,
    OnDownApp,
    OnAllInit,
    ShowAuthority,
};

struct JavaMethodName {
    JavaCall call;
    const char* name;
    const char* signature;
};

// A new JavaCall value needs its row here, with the signature that matches the callJava or
// queryJava overload used for it. Without a row, methodOf returns an empty method.
constexpr JavaMethodName kJavaMethods[] = {
    {JavaCall::ShowBanner, "showBanner", eng::kJavaVoidSignature},
    {JavaCall::HideBanner, "hideBanner", eng::kJavaVoidSignature},
    {JavaCall::GetBannerHeight, "getBannerHeight", eng::kJavaStringSignature},
    {JavaCall::ShowInterstitial, "showInterstitial", eng::kJavaVoidSignature},
    {JavaCall::ShowATInterstitial, "showATInterstitial", eng::kJavaVoidSignature},
    {JavaCall::ShowSplash, "showSplash", eng::kJavaVoidSignature},
    {JavaCall::OnExit, "onExit", eng::kJavaVoidSignature},
    {JavaCall::ShowCommon, "showCommon", eng::kJavaVoidSignature},
    {JavaCall::OnCommon, "onCommon", eng::kJavaVoidSignature},
    {JavaCall::GetLanguage, "getLanguage", eng::kJavaStringSignature},
    {JavaCall::OnApp, "onApp", eng::kJavaVoidStringSignature},
    {JavaCall::OnDownApp, "onDownApp", eng::kJavaVoidStringSignature},
    {JavaCall::OnAllInit, "onAllInit", eng::kJavaVoidSignature},
    {JavaCall::ShowAuthority, "showAuthority", eng::kJavaVoidSignature},
};

eng::JavaBridge::Method methodOf(JavaCall call) {
    for (const JavaMethodName& entry : kJavaMethods) {
        if (entry.call == call)
            return {eng::javaHelperClassPath(), entry.name, entry.signature};
    }
    return {};  // unreachable: the table names every call
}

// A missing method makes each of these do nothing (and a query give nullopt).
void callJava(JavaCall call) {
    eng::Engine::getInstance().getJavaBridge().callStaticVoid(methodOf(call));
}

void callJava(JavaCall call, const std::string& argument) {
    eng::Engine::getInstance().getJavaBridge().callStaticVoid(methodOf(call), argument);
}

std::optional<std::string> queryJava(JavaCall call) {
    return eng::Engine::getInstance().getJavaBridge().callStaticString(methodOf(call));
}

// Either placeholder may be absent from the running scene; the one that exists is still switched.
void setBannerPlaceholdersVisible(bool visible) {
    eng::Scene* running = eng::Engine::getInstance().getRunningScene();
    if (!running)
        return;
    if (eng::Node* bg = running->getChildByName("banner_bg"))
        bg->setVisible(visible);
    if (eng::Node* ads = running->getChildByName("__ads"))
        ads->setVisible(visible);
}

std::function<bool()>& selfTypeReader() {
    static std::function<bool()> reader;
    return reader;
}

std::function<bool()>& bannerHold() {
    static std::function<bool()> hold;
    return hold;
}

// The host of a link after its scheme: up to the path, query or fragment.
bool isPlainHost(const std::string& link, size_t start) {
    const size_t end = std::min(link.find_first_of("/?#", start), link.size());
    if (end == start)
        return false;
    for (size_t i = start; i < end; ++i) {
        const unsigned char c = static_cast<unsigned char>(link[i]);
        if (!(c < 0x80 &&
              (std::isalnum(c) || c == '-' || c == '.' || c == ':' || c == '[' || c == ']')))
            return false;
    }
    return true;
}

// Both layers take the same height so that they stay aligned with each other; 0 puts them back at
// rest.
void setLiftedLayersY(float y) {
    LumoMainLayer::getInstance()->setPositionY(y);
    LumoEffectLayer::getInstance()->setPositionY(y);
}

}  // namespace

void LumoSDKManager::showBanner() {
    if (LumoScreenManager::getInstance()->getCurrentScene() < SCENE_SAUNA)
        return;
    if (bannerHold() && bannerHold()())
        return;
    LumoData* data = LumoData::getInstance();
    if (data->getBannerClose())
        return;
    if (data->getBannerSuccess())
        changeBanner();
    data->setBannerVisible(true);
    callJava(JavaCall::ShowBanner);
}

void LumoSDKManager::hideBanner() {
    setBannerPlaceholdersVisible(false);
    // With this flag down, a load that completes after hiding no longer lifts the layers. The
    // success flag is kept, so the next showBanner can lift them at once.
    LumoData::getInstance()->setBannerVisible(false);
    setLiftedLayersY(0);
    callJava(JavaCall::HideBanner);
}

void LumoSDKManager::changeBanner() {
    setBannerPlaceholdersVisible(true);
    setLiftedLayersY(getBannerHeight());
}

float LumoSDKManager::getBannerHeight() {
    // "50" gives 65 and "120px" gives 135, as reading stops at the first non-digit. No answer, an
    // empty one or "-8" gives the bare offset, 15.
    const std::optional<std::string> answer = queryJava(JavaCall::GetBannerHeight);
    // A negative height would lower the layers below the window's bottom edge.
    const int height = answer ? std::max(0, readLeadingInt(*answer)) : 0;
    // In float: a clamped INT_MAX plus the offset must not overflow int.
    return static_cast<float>(height) + kBannerHeightOffset;
}

void LumoSDKManager::showChaYeAds() {
    if (LumoScreenManager::getInstance()->getCurrentScene() != SCENE_SPA)
        return;
    showATInterstial();
}

void LumoSDKManager::showATInterstial() {
    LumoData* data = LumoData::getInstance();
    // This flag is raised by LumoJavaCallbacks::onATInterstitialSuccess. While it is down, the
    // request falls through to the first source, which has its own condition.
    if (!data->getIsATInterstitialSuccess()) {
        showInterstial();
        return;
    }
    // Each load pays for one showing: the flag is cleared before the call, so the next request
    // uses the first source until another load is reported.
    data->setIsATInterstitialSuccess(false);
    callJava(JavaCall::ShowATInterstitial);
}

void LumoSDKManager::showInterstial() {
    // The button layer's permission applies to the first source only; a loaded second source is
    // shown without asking it.
    if (!LumoButtonLayer::getInstance()->getCanBeShowFull())
        return;
    LumoData::getInstance()->setInterstitialSuccess(false);
    callJava(JavaCall::ShowInterstitial);
}

void LumoSDKManager::showSplash() {
    callJava(JavaCall::ShowSplash);
}

void LumoSDKManager::onExit() {
    // The Java part ends the process: what is stored so far reaches the file first.
    eng::Engine::getInstance().getSettings().flush();
    callJava(JavaCall::OnExit);
}

void LumoSDKManager::showCommon() {
    callJava(JavaCall::ShowCommon);
}

void LumoSDKManager::onCommon() {
    callJava(JavaCall::OnCommon);
}

void LumoSDKManager::getLanguage() {
    const std::optional<std::string> answer = queryJava(JavaCall::GetLanguage);
    if (!answer)
        return;
    // Text without leading digits also reads as 0, so it leaves the current language as it is.
    const int language = readLeadingInt(*answer);
    // A 0 handed on would make the language manager ask the device again, without end.
    if (language == 0)
        return;
    LanguageManager::getInstance()->setCurrentLanguage(static_cast<LANGUAGE_TYPE>(language));
}

void LumoSDKManager::setSelfTypeReader(std::function<bool()> reader) {
    selfTypeReader() = std::move(reader);
}

void LumoSDKManager::setBannerHold(std::function<bool()> hold) {
    bannerHold() = std::move(hold);
}

void LumoSDKManager::onApp(const std::string& link, const std::string& package, bool is_recommend) {
    const bool selfType = selfTypeReader() ? selfTypeReader()() : true;
    ENG_LOGI("LumoSDKManager", "tovra_test_download type = %d, self_type = %d",
             is_recommend ? 1 : 0, selfType ? 1 : 0);
    // Both come from the web service: only well-formed ones reach the store.
    if (is_recommend && selfType) {
        if (!isAndroidPackageName(package)) {
            ENG_LOGW("LumoSDKManager", "onDownApp not called: \"%s\" is not a package name",
                     package.c_str());
            return;
        }
        callJava(JavaCall::OnDownApp, package);
    } else {
        if (!isOpenableAppLink(link)) {
            ENG_LOGW(
                "LumoSDKManager",
                "onApp not called: \"%s\" is neither an https nor a store link with a plain host",
                link.c_str());
            return;
        }
        callJava(JavaCall::OnApp, link);
    }
}

bool LumoSDKManager::isOpenableAppLink(const std::string& link) {
    for (char c : link) {
        const unsigned char u = static_cast<unsigned char>(c);
        if (u <= 0x20 || u == 0x7F)
            return false;
    }
    for (const char* scheme : {"https://", "market://"}) {
        const size_t length = std::char_traits<char>::length(scheme);
        if (link.size() <= length)
            continue;
        bool same = true;
        for (size_t i = 0; i < length; ++i) {
            if (std::tolower(static_cast<unsigned char>(link[i])) != scheme[i])
                same = false;
        }
        // A host must follow (the store's "details" counts as one).
        if (same && isPlainHost(link, length))
            return true;
    }
    return false;
}

bool LumoSDKManager::isAndroidPackageName(const std::string& package) {
    constexpr size_t kMaxLength = 255;
    if (package.empty() || package.size() > kMaxLength)
        return false;
    size_t segments = 0;
    size_t start = 0;
    // The bound includes size() so that a trailing dot is noticed. For "a.b." the third round
    // starts at 4, finds an empty segment and fails. For "com.foo" the segments are 0 to 3 and 4
    // to 7, then start becomes 8 and the loop ends with two.
    while (start <= package.size()) {
        size_t end = package.find('.', start);
        if (end == std::string::npos)
            end = package.size();
        // The empty test comes first, so package[start] is read only when the segment has a
        // character.
        if (end == start || !std::isalpha(static_cast<unsigned char>(package[start])))
            return false;
        for (size_t i = start; i < end; ++i) {
            const unsigned char c = static_cast<unsigned char>(package[i]);
            // The range test keeps letters to ASCII whatever the locale makes of higher bytes.
            if (!(c < 0x80 && (std::isalnum(c) || c == '_')))
                return false;
        }
        ++segments;
        start = end + 1;
    }
    return segments >= 2;
}

void LumoSDKManager::onYinSiZhengCe() {
    eng::Scene* running = eng::Engine::getInstance().getRunningScene();
    if (!running)
        return;
    const LumoViewFactory& factory = policyViewerFactory();
    // A factory may return null, in which case nothing is added.
    if (LumoBaseView* viewer = factory ? factory() : nullptr)
        running->addChild(viewer);
}

void LumoSDKManager::setPolicyViewerFactory(LumoViewFactory factory) {
    policyViewerFactory() = std::move(factory);
}

void LumoSDKManager::onAllInit() {
    callJava(JavaCall::OnAllInit);
}

void LumoSDKManager::showAuthority() {
    callJava(JavaCall::ShowAuthority);
}

void LumoSDKManager::onBannerSuccess() {
    LumoData* data = LumoData::getInstance();
    data->setBannerSuccess(true);
    // Showing and loading can come in either order; whichever is second lifts the layers. A banner
    // loaded while hidden is only remembered.
    if (data->getBannerVisible())
        changeBanner();
}

void LumoSDKManager::onBannerClose() {
    setBannerPlaceholdersVisible(false);
    LumoData* data = LumoData::getInstance();
    data->setBannerVisible(false);
    // Unlike hideBanner, a close also forgets the load, so room is made again only after a fresh
    // success callback. The closed flag below makes showBanner return early while it is set. No
    // Java call is needed, since the Java part reported the close.
    data->setBannerSuccess(false);
    data->setBannerClose(true);
    setLiftedLayersY(0);
    LumoButtonLayer::getInstance()->setBannerClose();
}
