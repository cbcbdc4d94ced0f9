#pragma once

#include <string>
#include <vector>

namespace eng {
class HttpClient;
struct HttpResponse;
}  // namespace eng

// The privacy-policy text service: fetches the policy from the maker's web service, turns its
// HTML-like markup into plain lines and keeps the result for the policy text viewer. Runs on the
// engine's thread only.
class YinSiZhengCeManager {
  public:
    static constexpr const char* kRequestPath = "/port/api/protocal?p_type=1";
    static constexpr const char* kRequestTag = "http_yinsizhengce";
    // Most bytes of the policy text written to the log line of a reply.
    static constexpr size_t kLogContentBytes = 256;

    static YinSiZhengCeManager* getInstance();

    // Sends the request unless one is already on its way.
    void addYinSiHttp();
    void onResponseCallback(eng::HttpClient& client, const eng::HttpResponse& response);

    // Decodes a reply's content and stores it, replacing the previous text.
    void decodeNeiRong(const std::string& content);
    // Pieces of `text` between occurrences of `separator` (which must not be empty): empty
    // stretches count, the one after the last separator only when it is not empty; an empty text
    // gives itself as the one piece.
    static std::vector<std::string> decodeNeiRongQie(const std::string& text,
                                                     const std::string& separator);
    // The line with its tags ("<" to ">") dropped and its entities ("&" to ";") made spaces.
    static std::string decodeNeiRongQu(const std::string& line);

    // Empty until the first usable reply.
    virtual std::string getYinSiNeiRong() const { return yinSiNeiRong_; }
    virtual void setYinSiNeiRong(const std::string& text) { yinSiNeiRong_ = text; }

  private:
    YinSiZhengCeManager() = default;
    virtual ~YinSiZhengCeManager() = default;

    // The reply's "data"."p_content", or false (with one log line) when the body does not hold
    // it as a string.
    static bool readContent(const std::string& body, std::string* content);

    bool requestInFlight_ = false;
    std::string yinSiNeiRong_;
};
