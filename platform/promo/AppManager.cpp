#include "platform/promo/AppManager.h"

#include <algorithm>

#include "engine/base/Log.h"
#include "engine/core/Engine.h"
#include "engine/net/HttpClient.h"
#include "framework/managers/LumoData.h"

namespace {
constexpr const char* kTuiChuTag = "http_tuichu_app";
constexpr const char* kXinTag = "http_xin_app";
constexpr const char* kHuoBaoTag = "http_huobao_app";
}  // namespace

AppManager* AppManager::getInstance() {
    static AppManager* instance = new AppManager();
    return instance;
}

void AppManager::addTuiChuAppHttp() {
    addAppHttp(1, kTuiChuTag);
}

void AppManager::addXinAppHttp() {
    addAppHttp(2, kXinTag);
}

void AppManager::addHuoBaoAppHttp() {
    addAppHttp(5, kHuoBaoTag);
}

void AppManager::addAppHttp(int type, const std::string& tag) {
    if (std::find(requestedListTags.begin(), requestedListTags.end(), tag) !=
        requestedListTags.end())
        return;
    eng::HttpRequest request;
    request.url = "/port/api/appList?type=" + std::to_string(type);
    request.tag = tag;
    eng::Engine::getInstance().getHttpClient().send(
        request, [this](eng::HttpClient& client, const eng::HttpResponse& response) {
            onResponseCallback(client, response);
        });
    requestedListTags.push_back(tag);
}

void AppManager::onResponseCallback(eng::HttpClient& /*client*/,
                                    const eng::HttpResponse& response) {
    const std::string& tag = response.request.tag;
    if (!response.succeeded) {
        requestedListTags.erase(
            std::remove(requestedListTags.begin(), requestedListTags.end(), tag),
            requestedListTags.end());
        if (tag == kTuiChuTag)
            addTuiChuAppHttp();
        if (tag == kXinTag)
            addXinAppHttp();
        if (tag == kHuoBaoTag)
            addHuoBaoAppHttp();
        ENG_LOGW("AppManager", "http fail: %s", response.error.c_str());
        return;
    }
    // The replies' apps are read by the promotion views' own service, which comes with them.
    LumoData::getInstance()->setISAPPQUEST(true);
}
