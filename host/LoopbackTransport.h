#pragma once

#include <chrono>
#include <map>
#include <memory>
#include <string>

#include "engine/net/HttpClient.h"

namespace host {

// Requests to the host's own service on this machine, sent over plain HTTP on loopback without
// libcurl: loading libcurl and the TLS and name libraries it pulls in would take longer than
// the game's whole start, and the first frame waits for the service's replies. Any other URL
// goes to `other` (the libcurl transport, which loads its library with its first request).
class LoopbackTransport : public eng::HttpTransport {
  public:
    // `baseUrl` is the service's "http://127.0.0.1:<port>".
    LoopbackTransport(std::string baseUrl, std::unique_ptr<eng::HttpTransport> other,
                      const eng::HttpLimits& limits = eng::HttpLimits());
    ~LoopbackTransport() override;
    LoopbackTransport(const LoopbackTransport&) = delete;
    LoopbackTransport& operator=(const LoopbackTransport&) = delete;

    void start(unsigned id, const eng::HttpRequest& request,
               const std::string& resolvedUrl) override;
    void poll(const std::function<void(unsigned id, eng::HttpResponse response)>& done) override;
    size_t inFlight() const override;

    // The reply to one request read whole (status line, headers, body); an unusable one fails.
    static eng::HttpResponse parseReply(const std::string& reply, size_t maxBody);

  private:
    struct Exchange {
        int socket = -1;
        std::string request;
        size_t sent = 0;
        std::string reply;
        std::chrono::steady_clock::time_point deadline;
    };
    // True when the exchange is over (`response` then holds its outcome).
    bool advance(Exchange& exchange, eng::HttpResponse* response) const;

    std::string baseUrl_;
    int port_ = 0;
    std::unique_ptr<eng::HttpTransport> other_;
    eng::HttpLimits limits_;
    std::map<unsigned, Exchange> exchanges_;  // by request id
};

}  // namespace host
