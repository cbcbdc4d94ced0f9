#include "engine/net/CurlTransport.h"

#include <utility>

#include "engine/base/Log.h"
#include "engine/net/CurlLibrary.h"

namespace eng {

namespace {

HttpResponse failure(std::string error) {
    HttpResponse response;
    response.error = std::move(error);
    return response;
}

}  // namespace

// libcurl holds raw pointers into this object (write target and error buffer), so it stays at one
// heap address and is freed only after its easy handle is cleaned up.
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
        // The body never exceeds maxBody, so the subtraction cannot wrap, and comparing with the
        // room left avoids an overflowing sum. With a cap of 1048576 and 1048000 bytes held, a
        // chunk of 576 fits and one of 577 ends the transfer.
        if (n > t->maxBody - t->body.size()) {
            t->overCap = true;
            return 0;  // not the byte count: curl aborts with a write error
        }
        t->body.append(data, n);
        return n;
    }
};

CurlTransport::CurlTransport(const HttpLimits& limits) : limits_(limits) {}

bool CurlTransport::ready() {
    if (multi_)
        return true;
    // One attempt per transport: after a failure, later requests are refused here without trying
    // again.
    if (triedMulti_)
        return false;
    // libcurl is loaded with the first request, not with the transport.
    triedMulti_ = true;
    curl_ = CurlLibrary::get();
    if (!curl_)
        return false;
    multi_ = curl_->multiInit();
    if (!multi_) {
        ENG_LOGE("http", "curl_multi_init failed");
    }
    return multi_ != nullptr;
}

CurlTransport::~CurlTransport() {
    // Unfinished transfers are dropped without a report. Each easy handle leaves the multi handle
    // before its own cleanup, and the multi handle goes last, the order libcurl asks for.
    for (auto& [easy, transfer] : transfers_) {
        if (multi_) {
            curl_->multiRemoveHandle(static_cast<CURLM*>(multi_), transfer->easy);
        }
        curl_->easyCleanup(transfer->easy);
    }
    transfers_.clear();
    if (multi_) {
        curl_->multiCleanup(static_cast<CURLM*>(multi_));
    }
}

void CurlTransport::start(unsigned id, const HttpRequest& /*request*/,
                          const std::string& resolvedUrl) {
    CURL* easy = ready() ? curl_->easyInit() : nullptr;
    if (!easy) {
        refused_.emplace_back(id, failure("cannot create a transfer"));
        return;
    }
    auto transfer = std::make_unique<Transfer>();
    transfer->id = id;
    transfer->easy = easy;
    transfer->maxBody = limits_.maxBodyBytes;

    curl_->easySetopt(easy, CURLOPT_URL, resolvedUrl.c_str());
    curl_->easySetopt(easy, CURLOPT_HTTPGET, 1L);
    curl_->easySetopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_->easySetopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
    curl_->easySetopt(easy, CURLOPT_MAXREDIRS, limits_.maxRedirects);
    // Redirects stay on http(s); an https request may not be redirected down to plain http.
    const bool secure = hasUrlScheme(resolvedUrl, "https");
#if LIBCURL_VERSION_NUM >= 0x075500
    curl_->easySetopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_->easySetopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, secure ? "https" : "http,https");
#else
    curl_->easySetopt(easy, CURLOPT_PROTOCOLS, static_cast<long>(CURLPROTO_HTTP | CURLPROTO_HTTPS));
    curl_->easySetopt(
        easy, CURLOPT_REDIR_PROTOCOLS,
        static_cast<long>(secure ? CURLPROTO_HTTPS : CURLPROTO_HTTP | CURLPROTO_HTTPS));
#endif
    if (!limits_.caBundle.empty())
        curl_->easySetopt(easy, CURLOPT_CAINFO, limits_.caBundle.c_str());
    curl_->easySetopt(easy, CURLOPT_CONNECTTIMEOUT_MS, limits_.connectTimeoutMs);
    curl_->easySetopt(easy, CURLOPT_TIMEOUT_MS, limits_.totalTimeoutMs);
    curl_->easySetopt(easy, CURLOPT_WRITEFUNCTION, &Transfer::write);
    curl_->easySetopt(easy, CURLOPT_WRITEDATA, transfer.get());
    curl_->easySetopt(easy, CURLOPT_ERRORBUFFER, transfer->errorBuffer);
    curl_->easySetopt(easy, CURLOPT_PRIVATE, transfer.get());

    if (curl_->multiAddHandle(static_cast<CURLM*>(multi_), easy) != CURLM_OK) {
        curl_->easyCleanup(easy);
        refused_.emplace_back(id, failure("cannot start a transfer"));
        return;
    }
    transfers_[easy] = std::move(transfer);
}

void CurlTransport::poll(const std::function<void(unsigned id, HttpResponse response)>& done) {
    std::vector<std::pair<unsigned, HttpResponse>> refused;
    // Swapped out first, so a start() made from `done` adds to an empty list instead of the one
    // being walked.
    refused.swap(refused_);
    for (auto& [id, response] : refused) {
        done(id, std::move(response));
    }
    if (!multi_ || transfers_.empty()) {
        return;
    }
    auto* multi = static_cast<CURLM*>(multi_);
    int running = 0;
    curl_->multiPerform(multi, &running);
    int queued = 0;
    while (CURLMsg* msg = curl_->multiInfoRead(multi, &queued)) {
        if (msg->msg != CURLMSG_DONE) {
            continue;
        }
        // Both values are copied out because libcurl's message is no longer valid once the handle
        // is removed or cleaned up.
        CURL* easy = msg->easy_handle;
        CURLcode code = msg->data.result;
        auto it = transfers_.find(easy);
        if (it == transfers_.end()) {
            continue;
        }
        // Out of the map before `done` runs, so inFlight() no longer counts it; the local pointer
        // keeps the error buffer alive past easyCleanup.
        std::unique_ptr<Transfer> transfer = std::move(it->second);
        transfers_.erase(it);

        HttpResponse response;
        curl_->easyGetinfo(easy, CURLINFO_RESPONSE_CODE, &response.status);
        if (code != CURLE_OK) {
            // Passing the cap reaches us as libcurl's general write error, so the flag is tested
            // first to name the real cause.
            if (transfer->overCap) {
                response.error = "body larger than " + std::to_string(transfer->maxBody) + " bytes";
            } else if (transfer->errorBuffer[0] != '\0') {
                response.error = transfer->errorBuffer;
            } else {
                response.error = curl_->easyStrerror(code);
            }
        } else {
            // A complete reply with a status such as 404 lands here too: it is marked failed but
            // keeps its body.
            applyHttpStatus(response, response.status);
            response.body = std::move(transfer->body);  // never a partial one
        }
        curl_->multiRemoveHandle(multi, easy);
        curl_->easyCleanup(easy);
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
