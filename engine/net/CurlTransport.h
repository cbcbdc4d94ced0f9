#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/net/HttpClient.h"

namespace eng {

class CurlLibrary;

// GET requests on libcurl's multi interface, without threads of our own: every poll runs one
// curl_multi_perform and then drains the finished transfers. libcurl is loaded with the first
// request (CurlLibrary); without it every request fails with one log line. Only http and https are
// allowed, also for redirects; bodies above the cap abort their transfer.
class CurlTransport : public HttpTransport {
  public:
    explicit CurlTransport(const HttpLimits& limits = HttpLimits());
    ~CurlTransport() override;
    CurlTransport(const CurlTransport&) = delete;
    CurlTransport& operator=(const CurlTransport&) = delete;

    void start(unsigned id, const HttpRequest& request, const std::string& resolvedUrl) override;
    void poll(const std::function<void(unsigned id, HttpResponse response)>& done) override;
    size_t inFlight() const override;
    const HttpLimits& getLimits() const { return limits_; }

  private:
    struct Transfer;
    // The multi handle, made with the first request; false when libcurl cannot be had.
    bool ready();

    const CurlLibrary* curl_ = nullptr;
    bool triedMulti_ = false;
    HttpLimits limits_;
    void* multi_ = nullptr;                                 // CURLM*
    std::map<void*, std::unique_ptr<Transfer>> transfers_;  // by easy handle
    // Transfers that could not be started; reported at the next poll.
    std::vector<std::pair<unsigned, HttpResponse>> refused_;
};

}  // namespace eng
