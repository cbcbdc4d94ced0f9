/*
 * Answers a few fixed HTTP paths from files in a folder, listening on the loopback address only.
 * start() opens the listener and a wake pipe, then runs serve() on a thread of its own, which
 * takes one connection at a time through handle(). handle() reads the request head, respond()
 * checks the request line and builds the reply bytes, and answer() maps the path to a file. stop()
 * writes to the pipe, joins the thread and only then closes the descriptors.
 */
#include "host/ServiceServer.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fstream>
#include <optional>
#include <sstream>

#include "engine/base/Log.h"

namespace host {

namespace {

constexpr const char* kHost = "127.0.0.1";
// A request head longer than this is refused; the service's own are well under 1 KiB.
constexpr size_t kMaxHead = 8192;
// A connection that sends no complete head in this time is dropped, so one idle client cannot
// hold up the others.
constexpr int kReadTimeoutMs = 2000;
constexpr const char* kNotFound = "{\"code\":404,\"msg\":\"not found\"}";

// An empty file gives an empty string; nullopt means the file could not be opened.
std::optional<std::string> readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return std::nullopt;
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The search resumes after the inserted text, so a replacement that contains the pattern is not
// expanded again. The pattern must not be empty, as an empty one matches at every position and the
// loop would not end.
std::string replaceAll(std::string text, const std::string& from, const std::string& to) {
    for (size_t pos = text.find(from); pos != std::string::npos;
         pos = text.find(from, pos + to.size())) {
        text.replace(pos, from.size(), to);
    }
    return text;
}

int hexDigit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// A query component with %XX and '+' decoded; a broken escape stays as it was.
std::string decodeComponent(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '+') {
            out += ' ';
        } else if (c == '%' && i + 2 < text.size() && hexDigit(text[i + 1]) >= 0 &&
                   hexDigit(text[i + 2]) >= 0) {
            // "%41" gives 4 * 16 + 1 = 65, the letter A. The loop's own increment steps over the
            // third character.
            out += static_cast<char>(hexDigit(text[i + 1]) * 16 + hexDigit(text[i + 2]));
            i += 2;
        } else {
            out += c;
        }
    }
    return out;
}

// The first value of `key` in a query string, empty when it is not there.
std::string queryValue(const std::string& query, const std::string& key) {
    // The query is split on '&' and '=' before decoding, so an escaped %26 or %3D inside a value
    // does not cut it. For "type=1&type=2" the first pair wins and the result is "1". The last
    // pair sets begin to size + 1, which ends the loop.
    size_t begin = 0;
    while (begin <= query.size()) {
        size_t end = query.find('&', begin);
        if (end == std::string::npos)
            end = query.size();
        const std::string pair = query.substr(begin, end - begin);
        const size_t equals = pair.find('=');
        if (decodeComponent(pair.substr(0, equals)) == key)
            return equals == std::string::npos ? "" : decodeComponent(pair.substr(equals + 1));
        begin = end + 1;
    }
    return "";
}

const char* reason(int status) {
    switch (status) {
        case 200:
            return "OK";
        case 400:
            return "Bad Request";
        case 405:
            return "Method Not Allowed";
        default:
            return "Not Found";
    }
}

ServiceServer::Reply notFound() {
    return {404, "application/json", kNotFound};
}

bool sendAll(int socket, const std::string& bytes) {
    size_t sent = 0;
    while (sent < bytes.size()) {
        // send() may take only part of the bytes, hence the loop. MSG_NOSIGNAL turns a write to a
        // closed connection into an error return; without it SIGPIPE would by default end the
        // process.
        const ssize_t n = ::send(socket, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        sent += static_cast<size_t>(n);
    }
    return true;
}

}  // namespace

ServiceServer::ServiceServer(std::string folder) : folder_(std::move(folder)) {}

// The thread uses this object, and destroying a std::thread that is still joinable terminates the
// program, so it is joined first.
ServiceServer::~ServiceServer() {
    stop();
}

// Before the suffix only letters, digits, "_" and "-" pass, so a name has no slash and no second
// dot and cannot point outside the icons folder. A bare ".png" is refused.
bool ServiceServer::isValidIconName(const std::string& name) {
    const std::string suffix = ".png";
    if (name.size() <= suffix.size() || name.size() > 128 ||
        name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0) {
        return false;
    }
    for (size_t i = 0; i < name.size() - suffix.size(); ++i) {
        const char c = name[i];
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_' && c != '-')
            return false;
    }
    return true;
}

std::string ServiceServer::getBaseUrl() const {
    // Read once, so the test and the text use the same value.
    const int port = port_;
    return port > 0 ? std::string("http://") + kHost + ":" + std::to_string(port) : "";
}

ServiceServer::Reply ServiceServer::answer(const std::string& target) const {
    // Replies are read at each request, so the canned files can be edited while the game runs.
    // This runs on the server's thread: it touches no engine object (the log included); a
    // missing file shows in the game as a failed request.
    const size_t mark = target.find('?');
    const std::string path = target.substr(0, mark);
    const std::string query = mark == std::string::npos ? "" : target.substr(mark + 1);
    auto json = [this](const std::string& file) {
        const std::optional<std::string> body = readFile(folder_ + "/" + file);
        if (!body)
            return notFound();
        // The port is picked at each start, so the files hold a placeholder that is replaced here
        // by the current address.
        return Reply{200, "application/json; charset=utf-8",
                     replaceAll(*body, "{{base}}", getBaseUrl())};
    };

    if (path == "/port/api/appList") {
        const std::string type = queryValue(query, "type");
        // The value becomes part of a file name, so only these exact strings are let through.
        if (type == "1" || type == "2" || type == "5")
            return json("appList_type" + type + ".json");
        return notFound();
    }
    if (path == "/port/api/protocal")
        return queryValue(query, "p_type") == "1" ? json("protocal_p_type1.json") : notFound();
    const std::string icons = "/icons/";
    if (path.compare(0, icons.size(), icons) == 0) {
        const std::string name = path.substr(icons.size());
        if (!isValidIconName(name))
            return notFound();
        const std::optional<std::string> body = readFile(folder_ + "/icons/" + name);
        return body ? Reply{200, "image/png", *body} : notFound();
    }
    return notFound();
}

std::string ServiceServer::respond(const std::string& request) const {
    // The request line: METHOD SP TARGET SP HTTP/1.x, ended by CRLF (a bare LF is taken too).
    const size_t lineEnd = request.find('\n');
    std::string line = request.substr(0, lineEnd);
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    const size_t space1 = line.find(' ');
    const size_t space2 = space1 == std::string::npos ? space1 : line.find(' ', space1 + 1);
    Reply reply;
    bool head = false;
    // The tests run in this order because the later ones index by space1 and space2, which must
    // have been found. In "GET /a HTTP/1.1" the spaces are at 3 and 6 and the length is 15 = 6 +
    // 9, the 9 being the space and eight characters of version. An empty request lands here as
    // well, which handle() uses for a head that is too long.
    if (lineEnd == std::string::npos || space2 == std::string::npos ||
        line.find(' ', space2 + 1) != std::string::npos ||
        line.compare(space2 + 1, 7, "HTTP/1.") != 0 || line.size() != space2 + 9 ||
        space2 == space1 + 1 || line[space1 + 1] != '/') {
        reply = {400, "application/json", "{\"code\":400,\"msg\":\"bad request\"}"};
    } else {
        const std::string method = line.substr(0, space1);
        head = method == "HEAD";
        if (method == "GET" || head)
            reply = answer(line.substr(space1 + 1, space2 - space1 - 1));
        else
            reply = {405, "application/json", "{\"code\":405,\"msg\":\"method not allowed\"}"};
    }
    std::string out = "HTTP/1.1 " + std::to_string(reply.status) + " " + reason(reply.status) +
                      "\r\nContent-Type: " + reply.type +
                      "\r\nContent-Length: " + std::to_string(reply.body.size()) +
                      "\r\nConnection: close\r\n\r\n";
    // A HEAD reply keeps the Content-Length of the body it leaves out.
    if (!head)
        out += reply.body;
    return out;
}

void ServiceServer::handle(int socket) const {
    std::string request;
    char buffer[2048];
    // Fixed once for the whole head, so a client that sends a byte now and then cannot extend its
    // time.
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(kReadTimeoutMs);
    while (request.find("\r\n\r\n") == std::string::npos &&
           request.find("\n\n") == std::string::npos) {
        // Checked before each read, so the text can grow to 8192 + 2048 = 10240 bytes, and a head
        // completed by that last read is still answered.
        if (request.size() > kMaxHead) {
            sendAll(socket, respond(""));
            // What the client still sends is read away for a moment, since closing on unread
            // bytes resets the connection and may take the reply with it.
            ::shutdown(socket, SHUT_WR);
            pollfd more{socket, POLLIN, 0};
            size_t drained = 0;
            ssize_t n = 0;
            // Draining stops after about 1 MiB, after 100 ms of silence, or when the client
            // closes.
            while (drained < (1u << 20) && ::poll(&more, 1, 100) > 0 &&
                   (n = ::recv(socket, buffer, sizeof buffer, 0)) > 0) {
                drained += static_cast<size_t>(n);
            }
            return;
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                              deadline - std::chrono::steady_clock::now())
                              .count();
        pollfd ready{socket, POLLIN, 0};
        if (left <= 0 || ::poll(&ready, 1, static_cast<int>(left)) <= 0)
            return;
        const ssize_t n = ::recv(socket, buffer, sizeof buffer, 0);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return;
        request.append(buffer, static_cast<size_t>(n));
    }
    sendAll(socket, respond(request));
}

void ServiceServer::serve() {
    // Watching the pipe next to the listener lets stop() end a poll that has no timeout.
    pollfd watched[2] = {{listener_, POLLIN, 0}, {wake_[0], POLLIN, 0}};
    for (;;) {
        if (::poll(watched, 2, -1) < 0) {
            if (errno == EINTR)
                continue;
            return;
        }
        // Looked at before the listener, so a stop goes ahead of a waiting client. A connection
        // already in handle() is finished first.
        if (watched[1].revents != 0)
            return;
        if (watched[0].revents == 0)
            continue;
        const int client = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0)
            continue;
        handle(client);
        ::shutdown(client, SHUT_WR);
        ::close(client);
    }
}

bool ServiceServer::start(std::string* error) {
    if (isRunning())
        return true;
    // The message is built from errno before stop() runs, whose close calls could change it.
    // stop() also releases whatever a half-done start has opened.
    auto fail = [&](const std::string& why) {
        if (error)
            *error = "cannot bind the service to " + std::string(kHost) + ": " + why;
        stop();
        return false;
    };
    listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (listener_ < 0)
        return fail(std::strerror(errno));
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = 0;  // any free port
    ::inet_pton(AF_INET, kHost, &address.sin_addr);
    socklen_t length = sizeof address;
    if (::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(listener_, SOMAXCONN) != 0 ||
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        return fail(std::strerror(errno));
    }
    if (::pipe2(wake_, O_CLOEXEC) != 0)
        return fail(std::strerror(errno));
    // Set before the thread starts, because replies contain the base URL made from it. Clients
    // that connect before then wait in the listen queue.
    port_ = ntohs(address.sin_port);
    thread_ = std::thread([this] { serve(); });
    ENG_LOGI("service", "serving %s at %s", folder_.c_str(), getBaseUrl().c_str());
    return true;
}

// Also works after a failed start or a second call: without a thread the join is skipped, and
// descriptors already at -1 are passed over.
void ServiceServer::stop() {
    if (thread_.joinable()) {
        const char stopByte = 1;
        while (::write(wake_[1], &stopByte, 1) < 0 && errno == EINTR) {
        }
        // Joined before anything is closed; otherwise the thread could still poll a descriptor
        // whose number has been reused.
        thread_.join();
    }
    for (int* fd : {&listener_, &wake_[0], &wake_[1]}) {
        if (*fd >= 0)
            ::close(*fd);
        *fd = -1;
    }
    port_ = 0;
}

}  // namespace host
