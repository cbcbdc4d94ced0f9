// The Java part's text answers read as numbers: the banner height and the device language. The
// answer is the input; the result must be what strtol reads from it, clamped to int (and for
// the height to 0 and above).
#include <cerrno>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "engine/core/Engine.h"
#include "engine/java/JavaBridge.h"
#include "engine/java/ScriptedJavaBridge.h"
#include "framework/managers/LanguageManager.h"
#include "platform/bridge/LumoSDKManager.h"
#include "tests/fuzz/FuzzInput.h"

namespace {

std::string g_answer;

eng::ScriptedJavaBridge& bridge() {
    static eng::ScriptedJavaBridge* installed = [] {
        auto scripted = std::make_unique<eng::ScriptedJavaBridge>();
        eng::ScriptedJavaBridge* raw = scripted.get();
        for (const char* name : {"getBannerHeight", "getLanguage"})
            raw->defineString(eng::javaHelperClassPath(), name, [] { return g_answer; });
        eng::Engine::getInstance().setJavaBridge(std::move(scripted));
        return raw;
    }();
    return *installed;
}

// atoi's reading without its overflow: strtol on the text up to its first NUL, clamped.
int expectedNumber(const std::string& text) {
    errno = 0;
    const long value = std::strtol(text.c_str(), nullptr, 10);
    if (value > INT_MAX)
        return INT_MAX;
    if (value < INT_MIN)
        return INT_MIN;
    return static_cast<int>(value);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::FuzzInput input_scope;
    g_answer.assign(reinterpret_cast<const char*>(data), size);
    bridge().clearCalls();
    // Text after a NUL never reaches the game: Java strings carry it, atoi stops there.
    const int expected = expectedNumber(g_answer);
    // A negative height counts as 0: the layers never drop below the window.
    const int height = expected < 0 ? 0 : expected;
    if (LumoSDKManager::getBannerHeight() !=
        static_cast<float>(height) + LumoSDKManager::kBannerHeightOffset)
        __builtin_trap();

    LanguageManager* languages = LanguageManager::getInstance();
    languages->setCurrentLanguage(LANGUAGE_YINGYU);
    LumoSDKManager::getLanguage();
    const int language = expected == 0 ? LANGUAGE_YINGYU : expected;
    if (languages->getCurrentLanguage() != language)
        __builtin_trap();
    return 0;
}
