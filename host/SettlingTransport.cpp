/*
 * Wraps another transport and turns its polling into a bounded wait. start() notes the time of
 * each request before passing it on; poll() delivers replies, then naps and polls again while a
 * noted request is younger than the limit.
 */
#include "host/SettlingTransport.h"

#include <thread>

#include "engine/base/Log.h"

namespace host {

SettlingTransport::SettlingTransport(std::unique_ptr<eng::HttpTransport> inner,
                                     std::chrono::milliseconds limit)
    : inner_(std::move(inner)), limit_(limit) {}

void SettlingTransport::start(unsigned id, const eng::HttpRequest& request,
                              const std::string& resolvedUrl) {
    started_[id] = std::chrono::steady_clock::now();
    inner_->start(id, request, resolvedUrl);
}

void SettlingTransport::poll(
    const std::function<void(unsigned id, eng::HttpResponse response)>& done) {
    // The entry goes before the handler runs: a handler that starts a request under the same id
    // would otherwise lose its new start time.
    auto finish = [&](unsigned id, eng::HttpResponse response) {
        started_.erase(id);
        done(id, std::move(response));
    };
    inner_->poll(finish);
    for (;;) {
        const auto now = std::chrono::steady_clock::now();
        bool waiting = false;
        for (auto it = started_.begin(); it != started_.end();) {
            if (now - it->second < limit_) {
                waiting = true;
                ++it;
            } else {
                // Only the waiting ends here. The inner transport still holds the request and a
                // later poll can deliver it.
                ENG_LOGW("host", "no reply within %lld ms to request %u; frames go on",
                         static_cast<long long>(limit_.count()), it->first);
                it = started_.erase(it);
            }
        }
        if (!waiting || inner_->inFlight() == 0)
            break;
        // A loopback reply takes well under a millisecond: short naps keep the wait near it.
        std::this_thread::sleep_for(std::chrono::microseconds(100));
        inner_->poll(finish);
    }
}

size_t SettlingTransport::inFlight() const {
    return inner_->inFlight();
}

}  // namespace host
