/*
 * Pairs each request with its callback and delivers the outcome later, from poll(). send() files
 * the callback under a new id, then either passes the resolved URL to the transport or queues a
 * refusal. poll() gathers refusals and transport completions into one list and only then runs the
 * handlers, looking each one up by id. Handlers may therefore call send() freely, since nothing
 * they touch is being walked.
 */
#include "engine/net/HttpClient.h"

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "engine/base/Log.h"

namespace eng {

bool hasUrlScheme(const std::string& url, const std::string& scheme) {
    const std::string prefix = scheme + "://";
    if (url.size() <= prefix.size())
        return false;
    for (size_t i = 0; i < prefix.size(); ++i) {
        const char c = url[i];
        const char lower = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
        if (lower != prefix[i])
            return false;
    }
    return true;
}

bool hasHttpScheme(const std::string& url) {
    return hasUrlScheme(url, "http") || hasUrlScheme(url, "https");
}

void applyHttpStatus(HttpResponse& response, long status) {
    response.status = status;
    response.succeeded = status >= 200 && status < 300;
    response.error = response.succeeded ? "" : "HTTP " + std::to_string(status);
}

struct HttpClient::Pending {
    struct Entry {
        HttpRequest request;
        HttpCallback callback;
    };
    std::map<unsigned, Entry> byId;
    // Requests refused before reaching the transport; reported at the next poll like any other
    // completion, so a handler that re-sends from its completion never recurses.
    std::vector<std::pair<unsigned, HttpResponse>> refused;
    bool polling = false;
};

HttpClient::HttpClient(std::unique_ptr<HttpTransport> transport)
    : transport_(std::move(transport)), pending_(std::make_unique<Pending>()) {}

// Defined here because the header only declares Pending, and deleting it needs the full type.
// Callbacks still waiting are destroyed without being called.
HttpClient::~HttpClient() = default;

std::string HttpClient::resolve(const std::string& urlOrPath) const {
    if (urlOrPath.empty() || urlOrPath[0] != '/') {
        return urlOrPath;
    }
    if (base_.empty()) {
        return "";
    }
    std::string base = base_;
    while (!base.empty() && base.back() == '/') {
        base.pop_back();
    }
    return base + urlOrPath;
}

void HttpClient::send(const HttpRequest& request, HttpCallback callback) {
    if (base_.empty() && !request.url.empty() && request.url[0] == '/') {
        if (!reportedNoBase_) {
            reportedNoBase_ = true;
            ENG_LOGW("http", "no web service address set: no request to the service is sent (%s)",
                     request.url.c_str());
        }
        return;
    }
    unsigned id = nextId_++;
    // After the unsigned counter wraps, 0 is skipped, so no request gets id 0.
    if (nextId_ == 0) {
        nextId_ = 1;
    }
    pending_->byId[id] = Pending::Entry{request, std::move(callback)};
    std::string url = resolve(request.url);
    if (!hasHttpScheme(url)) {
        HttpResponse response;
        response.error = "unsupported URL: " + request.url;
        pending_->refused.emplace_back(id, std::move(response));
        return;
    }
    transport_->start(id, request, url);
}

void HttpClient::poll() {
    Pending& p = *pending_;
    if (p.polling) {
        return;  // a completion handler drove the loop again; its turn comes next frame
    }
    p.polling = true;
    std::vector<std::pair<unsigned, HttpResponse>> finished;
    finished.swap(p.refused);
    transport_->poll([&](unsigned id, HttpResponse response) {
        finished.emplace_back(id, std::move(response));
    });
    // Everything collected above is delivered now; whatever the handlers send waits for the
    // next poll.
    for (auto& [id, response] : finished) {
        auto it = p.byId.find(id);
        if (it == p.byId.end()) {
            continue;
        }
        // Moved out and erased before the call, so the handler sees an inFlight() without this
        // request, and a second completion with the same id is ignored.
        Pending::Entry entry = std::move(it->second);
        p.byId.erase(it);
        response.request = std::move(entry.request);
        if (entry.callback) {
            entry.callback(*this, response);
        }
    }
    p.polling = false;
}

size_t HttpClient::inFlight() const {
    return pending_->byId.size();
}

}  // namespace eng
