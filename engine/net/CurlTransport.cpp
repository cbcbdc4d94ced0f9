#include "engine/net/CurlTransport.h"

#include <curl/curl.h>

#include <mutex>
#include <utility>

#include "engine/base/Log.h"

namespace eng {

namespace {

void initCurlOnce() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

HttpResponse failure(std::string error) {
    HttpResponse response;
    response.error = std::move(error);
    return response;
}

}  // namespace

struct CurlTransport::Transfer {
    unsigned id = 0;
    CURL* easy = nullptr;
    size_t maxBody = 0;
    std::string body;
    bool overCap = false;
    char errorBuffer[CURL_ERROR_SIZE] = {};

    static size_t write(char* data, size_t size, size_t count, void* user) {
        auto* t = static_cast<Transfer*>(user);
        size_t n = size * count;
        if (n > t->maxBody - t->body.size()) {
            t->overCap = true;
            return 0;  // not the byte count: curl aborts with a write error
        }
        t->body.append(data, n);
        return n;
    }
};

CurlTransport::CurlTransport(const HttpLimits& limits) : limits_(limits) {
    initCurlOnce();
    multi_ = curl_multi_init();
    if (!multi_) {
        ENG_LOGE("http", "curl_multi_init failed");
    }
}

CurlTransport::~CurlTransport() {
    for (auto& [easy, transfer] : transfers_) {
        if (multi_) {
            curl_multi_remove_handle(static_cast<CURLM*>(multi_), transfer->easy);
        }
        curl_easy_cleanup(transfer->easy);
    }
    transfers_.clear();
    if (multi_) {
        curl_multi_cleanup(static_cast<CURLM*>(multi_));
    }
}

void CurlTransport::start(unsigned id, const HttpRequest& /*request*/,
                          const std::string& resolvedUrl) {
    CURL* easy = multi_ ? curl_easy_init() : nullptr;
    if (!easy) {
        refused_.emplace_back(id, failure("cannot create a transfer"));
        return;
    }
    auto transfer = std::make_unique<Transfer>();
    transfer->id = id;
    transfer->easy = easy;
    transfer->maxBody = limits_.maxBodyBytes;

    curl_easy_setopt(easy, CURLOPT_URL, resolvedUrl.c_str());
    curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(easy, CURLOPT_MAXREDIRS, limits_.maxRedirects);
    // Redirects stay on http(s); an https request may not be redirected down to plain http.
    const bool secure = hasUrlScheme(resolvedUrl, "https");
#if LIBCURL_VERSION_NUM >= 0x075500
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, secure ? "https" : "http,https");
#else
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS, static_cast<long>(CURLPROTO_HTTP | CURLPROTO_HTTPS));
    curl_easy_setopt(
        easy, CURLOPT_REDIR_PROTOCOLS,
        static_cast<long>(secure ? CURLPROTO_HTTPS : CURLPROTO_HTTP | CURLPROTO_HTTPS));
#endif
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, limits_.connectTimeoutMs);
    curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, limits_.totalTimeoutMs);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &Transfer::write);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, transfer.get());
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, transfer->errorBuffer);
    curl_easy_setopt(easy, CURLOPT_PRIVATE, transfer.get());

    if (curl_multi_add_handle(static_cast<CURLM*>(multi_), easy) != CURLM_OK) {
        curl_easy_cleanup(easy);
        refused_.emplace_back(id, failure("cannot start a transfer"));
        return;
    }
    transfers_[easy] = std::move(transfer);
}

void CurlTransport::poll(const std::function<void(unsigned id, HttpResponse response)>& done) {
    std::vector<std::pair<unsigned, HttpResponse>> refused;
    refused.swap(refused_);
    for (auto& [id, response] : refused) {
        done(id, std::move(response));
    }
    if (!multi_ || transfers_.empty()) {
        return;
    }
    auto* multi = static_cast<CURLM*>(multi_);
    int running = 0;
    curl_multi_perform(multi, &running);
    int queued = 0;
    while (CURLMsg* msg = curl_multi_info_read(multi, &queued)) {
        if (msg->msg != CURLMSG_DONE) {
            continue;
        }
        CURL* easy = msg->easy_handle;
        CURLcode code = msg->data.result;
        auto it = transfers_.find(easy);
        if (it == transfers_.end()) {
            continue;
        }
        std::unique_ptr<Transfer> transfer = std::move(it->second);
        transfers_.erase(it);

        HttpResponse response;
        curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &response.status);
        if (code != CURLE_OK) {
            if (transfer->overCap) {
                response.error = "body larger than " + std::to_string(transfer->maxBody) + " bytes";
            } else if (transfer->errorBuffer[0] != '\0') {
                response.error = transfer->errorBuffer;
            } else {
                response.error = curl_easy_strerror(code);
            }
        } else {
            applyHttpStatus(response, response.status);
            response.body = std::move(transfer->body);  // never a partial one
        }
        curl_multi_remove_handle(multi, easy);
        curl_easy_cleanup(easy);
        done(transfer->id, std::move(response));
    }
}

size_t CurlTransport::inFlight() const {
    return transfers_.size() + refused_.size();
}

std::unique_ptr<HttpTransport> createDefaultHttpTransport() {
    return std::make_unique<CurlTransport>();
}

std::unique_ptr<HttpTransport> createDefaultHttpTransport(const HttpLimits& limits) {
    return std::make_unique<CurlTransport>(limits);
}

}  // namespace eng
