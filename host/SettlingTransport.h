#pragma once

#include <chrono>
#include <map>
#include <memory>

#include "engine/net/HttpClient.h"

namespace host {

// Makes headless runs repeatable: each poll waits (in wall time, up to a limit) until every
// request in flight has finished, so a reply always reaches the game in the frame after its
// request, however fast the frames run. Requests sent by the completion handlers wait for the
// next poll, so a handler that re-sends on failure cannot hold a poll for ever. A request slower
// than the limit is no longer waited for; it arrives whenever it finishes.
class SettlingTransport : public eng::HttpTransport {
  public:
    SettlingTransport(std::unique_ptr<eng::HttpTransport> inner,
                      std::chrono::milliseconds limit = std::chrono::seconds(10));

    void start(unsigned id, const eng::HttpRequest& request,
               const std::string& resolvedUrl) override;
    void poll(const std::function<void(unsigned id, eng::HttpResponse response)>& done) override;
    size_t inFlight() const override;

  private:
    std::unique_ptr<eng::HttpTransport> inner_;
    std::chrono::milliseconds limit_;
    // When each request in flight started.
    std::map<unsigned, std::chrono::steady_clock::time_point> started_;
};

}  // namespace host
