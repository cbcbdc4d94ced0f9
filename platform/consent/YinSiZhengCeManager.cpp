#include "platform/consent/YinSiZhengCeManager.h"

#include <rapidjson/document.h>
#include <rapidjson/error/en.h>

#include <cstring>

#include "engine/base/Log.h"
#include "engine/core/Engine.h"
#include "engine/net/HttpClient.h"

namespace {
constexpr const char* kLogTag = "yinsi";

// At most `limit` bytes of `text`, cut back to the start of a UTF-8 sequence.
std::string logPrefix(const std::string& text, size_t limit) {
    if (text.size() <= limit)
        return text;
    size_t end = limit;
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
        --end;
    return text.substr(0, end) + "...";
}
}  // namespace

YinSiZhengCeManager* YinSiZhengCeManager::getInstance() {
    static YinSiZhengCeManager* instance = new YinSiZhengCeManager();
    return instance;
}

void YinSiZhengCeManager::addYinSiHttp() {
    if (requestInFlight)
        return;
    requestInFlight = true;
    eng::HttpRequest request;
    request.url = kRequestPath;
    request.tag = kRequestTag;
    // The service is never destroyed, so the handler may keep `this`.
    eng::Engine::getInstance().getHttpClient().send(
        request, [this](eng::HttpClient& client, const eng::HttpResponse& response) {
            onResponseCallback(client, response);
        });
}

void YinSiZhengCeManager::onResponseCallback(eng::HttpClient& /*client*/,
                                             const eng::HttpResponse& response) {
    requestInFlight = false;
    if (!response.succeeded) {
        ENG_LOGW(kLogTag, "http fail: %s", response.error.c_str());
        return;
    }
    if (response.request.tag != kRequestTag)
        return;
    std::string content;
    if (!readContent(response.body, &content))
        return;
    ENG_LOGI(kLogTag, "http yinsizhengce neirong:%s", logPrefix(content, kLogContentBytes).c_str());
    decodeNeiRong(content);
}

bool YinSiZhengCeManager::readContent(const std::string& body, std::string* content) {
    // A NUL would end the parser's input early and let trailing garbage through.
    if (body.find('\0') != std::string::npos) {
        ENG_LOGW(kLogTag, "http yinsizhengce: the reply holds a NUL byte, text kept");
        return false;
    }
    rapidjson::Document document;
    // Iterative: deep nesting costs heap, not stack. The whole body must be one JSON value.
    document.Parse<rapidjson::kParseIterativeFlag>(body.data(), body.size());
    if (document.HasParseError()) {
        ENG_LOGW(kLogTag, "http yinsizhengce: the reply is not JSON (%s at %zu), text kept",
                 rapidjson::GetParseError_En(document.GetParseError()), document.GetErrorOffset());
        return false;
    }
    if (!document.IsObject()) {
        ENG_LOGW(kLogTag, "http yinsizhengce: the reply is not an object, text kept");
        return false;
    }
    auto data = document.FindMember("data");
    if (data == document.MemberEnd() || !data->value.IsObject()) {
        ENG_LOGW(kLogTag, "http yinsizhengce: the reply has no object \"data\", text kept");
        return false;
    }
    auto text = data->value.FindMember("p_content");
    if (text == data->value.MemberEnd() || !text->value.IsString()) {
        ENG_LOGW(kLogTag, "http yinsizhengce: \"data\" has no string \"p_content\", text kept");
        return false;
    }
    const char* chars = text->value.GetString();
    const size_t length = text->value.GetStringLength();
    if (std::memchr(chars, '\0', length) != nullptr) {
        ENG_LOGW(kLogTag, "http yinsizhengce: \"p_content\" holds a NUL character, text kept");
        return false;
    }
    content->assign(chars, length);
    return true;
}

void YinSiZhengCeManager::decodeNeiRong(const std::string& content) {
    std::string out;
    for (const std::string& paragraph : decodeNeiRongQie(content, "</p>")) {
        for (const std::string& line : decodeNeiRongQie(paragraph, "<br/>")) {
            out += decodeNeiRongQu(line);
            out += '\n';
        }
    }
    setYinSiNeiRong(out);
}

std::vector<std::string> YinSiZhengCeManager::decodeNeiRongQie(const std::string& text,
                                                               const std::string& separator) {
    std::vector<std::string> pieces;
    if (separator.empty())
        return {text};
    size_t start = 0;
    for (size_t at = text.find(separator); at != std::string::npos;
         at = text.find(separator, start)) {
        pieces.push_back(text.substr(start, at - start));
        start = at + separator.size();
    }
    if (start < text.size())
        pieces.push_back(text.substr(start));
    if (pieces.empty())
        pieces.push_back(text);
    return pieces;
}

std::string YinSiZhengCeManager::decodeNeiRongQu(const std::string& line) {
    std::string text = line;
    // Tags. A ">" before the first "<" (directly before it too) means a broken tag: the rest of
    // the line goes, so every round shortens the text.
    for (;;) {
        const size_t a = text.find('<');
        const size_t b = text.find('>');
        if (a == std::string::npos || b == std::string::npos)
            break;
        if (b > a)
            text.erase(a, b - a + 1);
        else
            text.erase(a);
    }
    // Entities become one space each; a ";" right before the "&" keeps the ";", and the next
    // round then drops the rest from the "&".
    for (;;) {
        const size_t a = text.find('&');
        const size_t b = text.find(';');
        if (a == std::string::npos || b == std::string::npos)
            break;
        if (b > a)
            text.erase(a, b - a + 1);
        else if (a - b >= 2)
            text.erase(a);
        text.insert(a, 1, ' ');
    }
    return text;
}
