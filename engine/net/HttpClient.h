#pragma once

#include <functional>
#include <memory>
#include <string>

namespace eng {

struct HttpRequest {
    std::string url;  // absolute http(s) URL, or a path starting with "/" joined to the base URL
    std::string tag;
};

struct HttpResponse {
    bool succeeded = false;  // no transport error and a 2xx status
    long status = 0;
    std::string body;
    std::string error;  // curl's message or "HTTP <status>"
    HttpRequest request;
};

// True when `url` starts with `scheme` and "://" in any case ("HTTPS://", "Https://"), followed
// by something.
bool hasUrlScheme(const std::string& url, const std::string& scheme);
bool hasHttpScheme(const std::string& url);  // http or https

// Takes the HTTP status of a reply that arrived whole: success for a 2xx status, otherwise the
// error "HTTP <status>".
void applyHttpStatus(HttpResponse& response, long status);

class HttpClient;
using HttpCallback = std::function<void(HttpClient&, const HttpResponse&)>;

// Moves requests; the real one is libcurl's multi interface, tests use a scripted one.
class HttpTransport {
  public:
    virtual ~HttpTransport() = default;
    virtual void start(unsigned id, const HttpRequest& request, const std::string& resolvedUrl) = 0;
    // Reports finished requests through `done`, in completion order.
    virtual void poll(const std::function<void(unsigned id, HttpResponse response)>& done) = 0;
    virtual size_t inFlight() const = 0;
};

// Asynchronous GET client driven from the frame loop. Completions are delivered on the engine's
// thread during a frame, never inside send(). A service path sent while no service address is
// set goes nowhere and never completes (so no handler re-sends it); the first one logs a line.
class HttpClient {
  public:
    explicit HttpClient(std::unique_ptr<HttpTransport> transport);
    ~HttpClient();
    void send(const HttpRequest& request, HttpCallback callback);
    void setServiceBaseUrl(const std::string& base) { base_ = base; }
    const std::string& getServiceBaseUrl() const { return base_; }
    std::string resolve(const std::string& urlOrPath) const;
    // Called once per frame by the engine.
    void poll();
    size_t inFlight() const;
    HttpTransport& getTransport() { return *transport_; }

    // Limits applied by the real transport.
    static constexpr long kConnectTimeoutMs = 10000;
    static constexpr long kTotalTimeoutMs = 30000;
    static constexpr long kMaxRedirects = 5;
    static constexpr size_t kMaxBodyBytes = 1 << 20;

  private:
    struct Pending;
    std::unique_ptr<HttpTransport> transport_;
    std::string base_;
    bool reportedNoBase_ = false;
    unsigned nextId_ = 1;
    std::unique_ptr<Pending> pending_;
};

// Per-transport limits; the defaults are the client's constants, tests shorten them.
struct HttpLimits {
    long connectTimeoutMs = HttpClient::kConnectTimeoutMs;
    long totalTimeoutMs = HttpClient::kTotalTimeoutMs;
    long maxRedirects = HttpClient::kMaxRedirects;
    size_t maxBodyBytes = HttpClient::kMaxBodyBytes;
    // A certificate bundle to verify servers against instead of the system's; empty: the system's.
    std::string caBundle;
};

// The libcurl transport.
std::unique_ptr<HttpTransport> createDefaultHttpTransport();
std::unique_ptr<HttpTransport> createDefaultHttpTransport(const HttpLimits& limits);

}  // namespace eng
