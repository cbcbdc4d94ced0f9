/*
 * Answers the game's Java calls from handlers registered on the scripted bridge and plays back the
 * native callbacks that follow from them. A handler either answers at once or puts an entry in
 * pending_, so no callback runs from inside the Java call that caused it. deliverDue() later runs
 * the entries whose engine time has come, which means install() has to come first and deliverDue()
 * has to be called repeatedly while the game runs. An exit request is only a flag: it stops
 * further delivery and can be read from outside, but ends nothing by itself.
 */
#include "host/DesktopJava.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <optional>

#include "engine/base/Log.h"
#include "engine/base/Types.h"
#include "engine/core/Engine.h"
#include "engine/java/ScriptedJavaBridge.h"
#include "framework/managers/LanguageManager.h"
#include "platform/bridge/LumoJavaCallbacks.h"

namespace host {

namespace {

double engineTime() {
    return eng::Engine::getInstance().getTotalTime();
}

}  // namespace

DesktopJava::DesktopJava(eng::ScriptedJavaBridge& bridge, std::string installedApps)
    : bridge_(bridge), installedApps_(std::move(installedApps)) {}

// The due time is absolute, fixed from the engine's clock at the moment of the call: a delay of
// 1.0 queued at 12.5 s falls due at 13.5 s. A delay of 0 still waits for the next deliverDue().
void DesktopJava::queue(double delay, const std::string& name, std::function<void()> run) {
    pending_.push_back({engineTime() + delay, name, std::move(run)});
}

void DesktopJava::install() {
    const std::string& helper = eng::javaHelperClassPath();
    auto logCall = [](const char* name) { ENG_LOGI("java", "%s()", name); };
    auto plain = [&](const char* name) {
        // The handler keeps the bare name pointer, so plain and withLink must be given string
        // literals or other text that outlives the bridge's handlers.
        bridge_.defineVoid(helper, name, [logCall, name] { logCall(name); });
    };
    auto withLink = [&](const char* name) {
        bridge_.defineVoidString(helper, name, [name](const std::string& argument) {
            ENG_LOGI("java", "%s(\"%s\")", name, argument.c_str());
        });
    };

    // This handler and the others that capture this need the object to stay alive for as long as
    // the bridge may call them.
    bridge_.defineVoid(helper, "showSplash", [this, logCall] {
        logCall("showSplash");
        queue(kSplashSeconds, "onSplashClose", [] { LumoJavaCallbacks::onSplashClose(); });
    });
    bridge_.defineVoid(helper, "showBanner", [this, logCall] {
        logCall("showBanner");
        queue(0, "onBannerSuccess", [] { LumoJavaCallbacks::onBannerSuccess(); });
    });
    bridge_.defineString(helper, "getBannerHeight", [] {
        ENG_LOGI("java", "getBannerHeight() = \"%s\"", kBannerHeight);
        return std::optional<std::string>(kBannerHeight);
    });
    bridge_.defineString(helper, "getLanguage", [] {
        const std::string locale = environmentLocale();
        const std::string answer = std::to_string(languageForLocale(locale));
        ENG_LOGI("java", "getLanguage() = \"%s\" (locale \"%s\")", answer.c_str(), locale.c_str());
        return std::optional<std::string>(answer);
    });
    bridge_.defineVoid(helper, "onExit", [this] {
        ENG_LOGI("java", "onExit(): the program ends");
        exitRequested_ = true;
    });
    for (const char* name : {"hideBanner", "showInterstitial", "showATInterstitial", "showCommon",
                             "onCommon", "onAllInit", "showAuthority"}) {
        plain(name);
    }
    withLink("onApp");
    withLink("onDownApp");

    // The callback carries its own copy of the list, so it doesn't depend on the member when it
    // runs.
    const std::string apps = installedApps_;
    queue(0, "setAppList", [apps] { LumoJavaCallbacks::setAppList(apps); });
}

void DesktopJava::deliverDue() {
    const double now = engineTime();
    // Taken out first: a callback may make the game call Java again, which queues more.
    std::vector<Pending> due;
    std::vector<Pending> later;
    for (Pending& entry : pending_)
        (entry.due <= now + eng::kTimeEpsilon ? due : later).push_back(std::move(entry));
    pending_ = std::move(later);
    // Stable, so callbacks with equal due times run in the order they were queued.
    std::stable_sort(due.begin(), due.end(),
                     [](const Pending& a, const Pending& b) { return a.due < b.due; });
    for (Pending& entry : due) {
        // Checked before each entry because the previous callback may have asked to exit. The
        // remaining due entries are then dropped, as they are no longer in pending_.
        if (exitRequested_)
            return;
        ENG_LOGI("java", "callback %s", entry.name.c_str());
        entry.run();
    }
}

int DesktopJava::languageForLocale(const std::string& locale) {
    std::string language;
    for (char c : locale) {
        // Stops at the first non-letter, so "pt-BR" and "pt_BR.UTF-8" both give "pt". The cast
        // matters: isalpha is undefined for negative char values.
        if (!std::isalpha(static_cast<unsigned char>(c)))
            break;
        language += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    static const struct {
        const char* code;
        LANGUAGE_TYPE number;
    } kLanguages[] = {
        {"zh", LANGUAGE_ZHONGWEN},  {"en", LANGUAGE_YINGYU},    {"ar", LANGUAGE_ALABOYU},
        {"pt", LANGUAGE_PUTAOYAYU}, {"es", LANGUAGE_XIBANYAYU}, {"vi", LANGUAGE_YUENANYU},
        {"id", LANGUAGE_YINNIYU},   {"in", LANGUAGE_YINNIYU},   {"ru", LANGUAGE_EYU},
        {"fr", LANGUAGE_FAYU},      {"ko", LANGUAGE_HANYU},     {"ja", LANGUAGE_RIYU},
        {"th", LANGUAGE_TAIYU}};
    for (const auto& entry : kLanguages) {
        // The whole code has to match: "fra" is not "fr" and ends up as English, as do "C" and an
        // empty locale.
        if (language == entry.code)
            return entry.number;
    }
    return LANGUAGE_YINGYU;
}

std::string DesktopJava::environmentLocale() {
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(name);
        // A variable set to nothing counts as unset: with LC_ALL empty and LANG "ja_JP.UTF-8", the
        // answer comes from LANG.
        if (value && *value)
            return value;
    }
    return "";
}

}  // namespace host
