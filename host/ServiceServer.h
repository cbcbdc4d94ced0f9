#pragma once

#include <atomic>
#include <string>
#include <thread>

namespace host {

// The stand-in for the maker's web service: a small HTTP/1.1 server on 127.0.0.1 (a free port)
// that answers from a folder of canned replies, on a background thread of its own.
//
//   GET /port/api/appList?type=1|2|5   appList_type<N>.json
//   GET /port/api/protocal?p_type=1    protocal_p_type1.json
//   GET /icons/<name>.png               icons/<name>.png
//
// The JSON replies may write "{{base}}" for the server's own base URL, so icon links are
// absolute as a real service would give them. Anything else is answered 404; nothing outside
// the folder can be named. It speaks plain HTTP only, one request per connection, which is all
// the game's client on this machine needs; it links no HTTP or TLS library.
class ServiceServer {
  public:
    struct Reply {
        int status = 404;
        std::string type;
        std::string body;
    };

    explicit ServiceServer(std::string folder);
    ~ServiceServer();
    ServiceServer(const ServiceServer&) = delete;
    ServiceServer& operator=(const ServiceServer&) = delete;

    // Binds and starts serving; false (and `error`) when it cannot.
    bool start(std::string* error);
    void stop();
    bool isRunning() const { return port_ > 0; }
    int getPort() const { return port_; }
    // "http://127.0.0.1:<port>", empty while stopped.
    std::string getBaseUrl() const;

    // A file name below the icons folder that a request may name.
    static bool isValidIconName(const std::string& name);
    // The reply to a GET of `target` (path and query as sent).
    Reply answer(const std::string& target) const;
    // The whole reply, status line to body, to the bytes of one request's head.
    std::string respond(const std::string& request) const;

  private:
    void serve();
    void handle(int socket) const;

    std::string folder_;
    std::thread thread_;
    int listener_ = -1;
    int wake_[2] = {-1, -1};  // a pipe whose write end stops the loop
    std::atomic<int> port_{0};
};

}  // namespace host
