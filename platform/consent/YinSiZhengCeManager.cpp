#include "platform/consent/YinSiZhengCeManager.h"

#include <rapidjson/document.h>

#include <cstring>

#include "engine/base/JsonReader.h"
#include "engine/base/Log.h"
#include "engine/base/Utf8.h"
#include "engine/core/Engine.h"
#include "engine/net/HttpClient.h"

namespace {
constexpr const char* kLogTag = "yinsi";

// At most `limit` bytes of `text`, cut back to the start of a UTF-8 sequence.
std::string logPrefix(const std::string& text, size_t limit) {
    if (text.size() <= limit)
        return text;
    return eng::utf8Prefix(text, limit) + "...";
}
}  // namespace

YinSiZhengCeManager* YinSiZhengCeManager::getInstance() {
    static YinSiZhengCeManager* instance = new YinSiZhengCeManager();
    return instance;
}

void YinSiZhengCeManager::addYinSiHttp() {
    if (requestInFlight_)
        return;
    requestInFlight_ = true;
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
    requestInFlight_ = false;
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
    rapidjson::Document document;
    std::string error;
    if (!eng::JsonReader::parse(body, &document, &error)) {
        ENG_LOGW(kLogTag, "http yinsizhengce: the reply %s, text kept", error.c_str());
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
    // Each pass works as if it erased one tag (or entity) at a time from the front and searched
    // again, but in one scan: the text before a removed tag holds neither delimiter, so the next
    // search can start after the tag. Erasing in place would take quadratic time on a long reply.
    //
    // Tags. A ">" before the first "<" (directly before it too) means a broken tag: the rest of
    // the line goes.
    std::string text;
    text.reserve(line.size());
    for (size_t at = 0;;) {
        const size_t a = line.find('<', at);
        const size_t b = line.find('>', at);
        if (a == std::string::npos || b == std::string::npos) {
            text.append(line, at, std::string::npos);
            break;
        }
        text.append(line, at, a - at);
        if (b < a)
            break;
        at = b + 1;
    }
    // Entities become one space each. A ";" before the first "&" ends the pass with the rest from
    // the "&" made one space, or two when the ";" is right before it (the ";" is kept).
    std::string out;
    out.reserve(text.size());
    for (size_t at = 0;;) {
        const size_t a = text.find('&', at);
        const size_t b = text.find(';', at);
        if (a == std::string::npos || b == std::string::npos) {
            out.append(text, at, std::string::npos);
            break;
        }
        out.append(text, at, a - at);
        if (b < a) {
            out.append(a - b >= 2 ? " " : "  ");
            break;
        }
        out += ' ';
        at = b + 1;
    }
    return out;
}
