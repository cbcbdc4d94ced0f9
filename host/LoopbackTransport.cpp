/*
 * Speaks just enough HTTP to fetch from the host's own service without blocking. start() opens a
 * socket and queues the request, and poll() later moves the exchanges on as far as their sockets
 * allow, until the service closes the connection or something fails. The collected bytes then
 * become a response in parseReply(), and failures travel the same way, as a response with its
 * error set. URLs outside the service's base go to the wrapped transport, which is polled and
 * counted along.
 */
#include "host/LoopbackTransport.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace host {

namespace {

eng::HttpResponse failure(std::string error) {
    eng::HttpResponse response;
    response.error = std::move(error);
    return response;
}

std::string lower(std::string text) {
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

}  // namespace

// The port is what follows the last colon: a base ending in ":8080" gives 8080. Without a number
// there it stays 0, and start() then passes every request to `other`.
LoopbackTransport::LoopbackTransport(std::string baseUrl, std::unique_ptr<eng::HttpTransport> other,
                                     const eng::HttpLimits& limits)
    : baseUrl_(std::move(baseUrl)), other_(std::move(other)), limits_(limits) {
    const size_t colon = baseUrl_.rfind(':');
    if (colon != std::string::npos)
        port_ = std::atoi(baseUrl_.c_str() + colon + 1);
}

LoopbackTransport::~LoopbackTransport() {
    for (auto& [id, exchange] : exchanges_)
        ::close(exchange.socket);
}

void LoopbackTransport::start(unsigned id, const eng::HttpRequest& request,
                              const std::string& resolvedUrl) {
    // The character after the base has to be checked too, or a base ending in ":80" would also
    // claim ":8080/x".
    const bool ours =
        port_ > 0 && resolvedUrl.compare(0, baseUrl_.size(), baseUrl_) == 0 &&
        (resolvedUrl.size() == baseUrl_.size() || resolvedUrl[baseUrl_.size()] == '/');
    if (!ours) {
        other_->start(id, request, resolvedUrl);
        return;
    }
    std::string target = resolvedUrl.substr(baseUrl_.size());
    if (target.empty())
        target = "/";
    Exchange exchange;
    exchange.request = "GET " + target + " HTTP/1.1\r\nHost: " + baseUrl_.substr(7) +
                       "\r\nConnection: close\r\n\r\n";
    // One deadline covers connecting, sending and receiving together.
    exchange.deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(limits_.totalTimeoutMs);
    exchange.socket = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (exchange.socket >= 0) {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<uint16_t>(port_));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::connect(exchange.socket, reinterpret_cast<sockaddr*>(&address), sizeof address) !=
                0 &&
            errno != EINPROGRESS) {
            ::close(exchange.socket);
            exchange.socket = -1;
        }
    }
    // A socket that could not even start reports at the next poll, as every reply does.
    exchanges_[id] = std::move(exchange);
}

// Works until the socket would block, then returns false and resumes at the next poll from `sent`
// and `reply`. Closing the socket is left to poll().
bool LoopbackTransport::advance(Exchange& exchange, eng::HttpResponse* response) const {
    if (exchange.socket < 0) {
        *response = failure("cannot connect to the service");
        return true;
    }
    if (std::chrono::steady_clock::now() > exchange.deadline) {
        *response = failure("no reply within " + std::to_string(limits_.totalTimeoutMs) + " ms");
        return true;
    }
    while (exchange.sent < exchange.request.size()) {
        // MSG_NOSIGNAL turns a write to a closed connection into an error return instead of a
        // SIGPIPE, which by default would end the process.
        const ssize_t n = ::send(exchange.socket, exchange.request.data() + exchange.sent,
                                 exchange.request.size() - exchange.sent, MSG_NOSIGNAL);
        if (n > 0) {
            exchange.sent += static_cast<size_t>(n);
            continue;
        }
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR))
            return false;  // still connecting, or the buffer is full
        *response = failure(std::string("cannot send to the service: ") + std::strerror(errno));
        return true;
    }
    char buffer[16384];
    for (;;) {
        const ssize_t n = ::recv(exchange.socket, buffer, sizeof buffer, 0);
        if (n > 0) {
            // The head on top of the body's cap: a longer reply is refused, not buffered.
            if (exchange.reply.size() + static_cast<size_t>(n) > limits_.maxBodyBytes + 65536) {
                *response =
                    failure("body larger than " + std::to_string(limits_.maxBodyBytes) + " bytes");
                return true;
            }
            exchange.reply.append(buffer, static_cast<size_t>(n));
            continue;
        }
        if (n == 0) {
            *response = parseReply(exchange.reply, limits_.maxBodyBytes);
            return true;
        }
        if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)
            return false;
        *response =
            failure(std::string("cannot read the service's reply: ") + std::strerror(errno));
        return true;
    }
}

eng::HttpResponse LoopbackTransport::parseReply(const std::string& reply, size_t maxBody) {
    const size_t headEnd = reply.find("\r\n\r\n");
    if (reply.compare(0, 9, "HTTP/1.1 ") != 0 && reply.compare(0, 9, "HTTP/1.0 ") != 0)
        return failure("not an HTTP reply");
    if (headEnd == std::string::npos || reply.size() < 12)
        return failure("reply cut short");
    // The version and its space take 9 characters, so in "HTTP/1.1 200 OK" the status stands at 9
    // to 11.
    const std::string digits = reply.substr(9, 3);
    for (char c : digits) {
        if (c < '0' || c > '9')
            return failure("not an HTTP reply");
    }
    eng::HttpResponse response;
    const long status = std::atol(digits.c_str());
    std::string body = reply.substr(headEnd + 4);
    // The length, when given, must match what came before the connection closed.
    const std::string head = lower(reply.substr(0, headEnd + 2));
    // Searching with the line break in front keeps a name such as "x-content-length" from
    // matching. The pattern is 17 characters long, hence the offset below. A length of 10 with 7
    // bytes of body is a cut reply; without the field the body is taken as it came.
    const size_t field = head.find("\r\ncontent-length:");
    if (field != std::string::npos) {
        const long long length = std::atoll(head.c_str() + field + 17);
        if (length < 0 || static_cast<unsigned long long>(length) != body.size())
            return failure("reply cut short");
    }
    // advance() allows 65536 bytes extra for the head, so a body somewhat over the cap can get
    // this far.
    if (body.size() > maxBody)
        return failure("body larger than " + std::to_string(maxBody) + " bytes");
    eng::applyHttpStatus(response, status);
    response.body = std::move(body);
    return response;
}

// Callbacks run after the walk, so one that starts a new request does not change exchanges_ while
// it is being iterated. Finished exchanges are already removed by then, and inFlight() no longer
// counts them.
void LoopbackTransport::poll(
    const std::function<void(unsigned id, eng::HttpResponse response)>& done) {
    other_->poll(done);
    std::vector<std::pair<unsigned, eng::HttpResponse>> finished;
    for (auto it = exchanges_.begin(); it != exchanges_.end();) {
        eng::HttpResponse response;
        if (advance(it->second, &response)) {
            if (it->second.socket >= 0)
                ::close(it->second.socket);
            finished.emplace_back(it->first, std::move(response));
            it = exchanges_.erase(it);
        } else {
            ++it;
        }
    }
    for (auto& [id, response] : finished)
        done(id, std::move(response));
}

size_t LoopbackTransport::inFlight() const {
    return exchanges_.size() + other_->inFlight();
}

}  // namespace host
