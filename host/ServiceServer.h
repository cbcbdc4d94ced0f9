#pragma once

#include <memory>
#include <string>
#include <thread>

namespace httplib {
class Server;
}

namespace host {

// The stand-in for the maker's web service: a small HTTP server on 127.0.0.1 (a free port) that
// answers from a folder of canned replies, on a background thread of its own.
//
//   GET /port/api/appList?type=1|2|5   appList_type<N>.json
//   GET /port/api/protocal?p_type=1    protocal_p_type1.json
//   GET /icons/<name>.png               icons/<name>.png
//
// The JSON replies may write "{{base}}" for the server's own base URL, so icon links are
// absolute as a real service would give them. Anything else is answered 404; nothing outside
// the folder can be named.
class ServiceServer {
  public:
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
    // Installs the service's handlers on `server` (start() does so on its own server).
    void addRoutes(httplib::Server& server) const;

  private:
    std::string folder_;
    std::unique_ptr<httplib::Server> server_;
    std::thread thread_;
    int port_ = 0;
};

}  // namespace host
