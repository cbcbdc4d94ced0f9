// The app-list service's replies. First byte even: the rest is a list reply, read into entries
// (AppManager::readApps) whose package, link and icon address go through the checks the game
// applies before the Java part or the network sees them. Odd: the rest is an icon body, decoded
// to fit a side of 1 + byte 1 (AppManager::decodeIcon).
#include <algorithm>
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/net/HttpClient.h"
#include "platform/bridge/LumoSDKManager.h"
#include "platform/promo/AppManager.h"
#include "tests/fuzz/FuzzInput.h"

namespace {

bool startsWithIgnoringCase(const std::string& text, const char* prefix) {
    for (size_t i = 0; prefix[i]; ++i) {
        if (i >= text.size() || std::tolower(static_cast<unsigned char>(text[i])) !=
                                    static_cast<unsigned char>(prefix[i]))
            return false;
    }
    return true;
}

// What an accepted link must be: no space or control character, https or a store link, a host
// of plain ASCII characters.
void checkAcceptedLink(const std::string& link) {
    for (char c : link) {
        const unsigned char u = static_cast<unsigned char>(c);
        if (u <= 0x20 || u == 0x7F)
            __builtin_trap();
    }
    size_t start = 0;
    if (startsWithIgnoringCase(link, "https://"))
        start = 8;
    else if (startsWithIgnoringCase(link, "market://"))
        start = 9;
    else
        __builtin_trap();
    const size_t end = std::min(link.find_first_of("/?#", start), link.size());
    if (end == start)
        __builtin_trap();
    for (size_t i = start; i < end; ++i) {
        const unsigned char c = static_cast<unsigned char>(link[i]);
        if (!std::isalnum(c) && c != '-' && c != '.' && c != ':' && c != '[' && c != ']')
            __builtin_trap();
    }
}

void checkAcceptedPackage(const std::string& package) {
    if (package.empty() || package.size() > 255 || package.find('.') == std::string::npos ||
        !std::isalpha(static_cast<unsigned char>(package[0])))
        __builtin_trap();
    for (size_t i = 0; i < package.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(package[i]);
        const bool segmentStart = i == 0 || package[i - 1] == '.';
        if (c == '.'
                ? segmentStart || i + 1 == package.size()
                : !(c < 0x80 && (segmentStart ? std::isalpha(c) : std::isalnum(c) || c == '_')))
            __builtin_trap();
    }
}

void readReply(const std::string& body) {
    std::vector<APP_TYPE> apps;
    if (!AppManager::readApps(body, &apps)) {
        if (!apps.empty())
            __builtin_trap();
        return;
    }
    if (apps.size() > AppManager::kMaxListEntries)
        __builtin_trap();
    for (const APP_TYPE& app : apps) {
        if (app.icon || app.package != AppManager::packageOfLink(app.app_link))
            __builtin_trap();
        if (LumoSDKManager::isOpenableAppLink(app.app_link))
            checkAcceptedLink(app.app_link);
        if (LumoSDKManager::isAndroidPackageName(app.package))
            checkAcceptedPackage(app.package);
        // The icon address the fetcher would send: http(s) only.
        if (eng::hasHttpScheme(app.app_image) &&
            !startsWithIgnoringCase(app.app_image, "http://") &&
            !startsWithIgnoringCase(app.app_image, "https://"))
            __builtin_trap();
    }
}

void decodeIcon(int side, const std::string& body) {
    const std::shared_ptr<const eng::Image> icon = AppManager::decodeIcon(body, "fuzz", side);
    if (!icon || icon->empty() ||
        icon->pixels.size() != static_cast<size_t>(icon->width) * icon->height * 4)
        __builtin_trap();
    if (icon == AppManager::placeholderIcon())
        return;
    // A decoded icon fits the side asked for and came from a PNG.
    if (icon->width > side || icon->height > side || body.compare(0, 4, "\x89PNG") != 0)
        __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::FuzzInput input_scope;
    if (size == 0)
        return 0;
    if (data[0] & 1) {
        if (size < 2)
            return 0;
        decodeIcon(1 + data[1], fuzz::textAfter(data, size, 2));
        return 0;
    }
    readReply(fuzz::textAfter(data, size, 1));
    return 0;
}
