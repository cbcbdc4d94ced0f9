#include "host/ServiceServer.h"

#include <httplib.h>

#include <cctype>
#include <chrono>
#include <fstream>
#include <optional>
#include <sstream>

#include "engine/base/Log.h"

namespace host {

namespace {

constexpr const char* kHost = "127.0.0.1";

std::optional<std::string> readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return std::nullopt;
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string replaceAll(std::string text, const std::string& from, const std::string& to) {
    for (size_t pos = text.find(from); pos != std::string::npos;
         pos = text.find(from, pos + to.size())) {
        text.replace(pos, from.size(), to);
    }
    return text;
}

void notFound(httplib::Response& response) {
    response.status = 404;
    response.set_content("{\"code\":404,\"msg\":\"not found\"}", "application/json");
}

}  // namespace

ServiceServer::ServiceServer(std::string folder) : folder_(std::move(folder)) {}

ServiceServer::~ServiceServer() {
    stop();
}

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
    return port_ > 0 ? std::string("http://") + kHost + ":" + std::to_string(port_) : "";
}

void ServiceServer::addRoutes(httplib::Server& server) const {
    // Replies are read at each request, so the canned files can be edited while the game runs.
    // The handlers run on the server's threads: they touch no engine object (the log included);
    // a missing file shows in the game as a failed request.
    auto json = [this](const std::string& file, httplib::Response& response) {
        const std::optional<std::string> body = readFile(folder_ + "/" + file);
        if (!body) {
            notFound(response);
            return;
        }
        response.set_content(replaceAll(*body, "{{base}}", getBaseUrl()),
                             "application/json; charset=utf-8");
    };

    server.Get("/port/api/appList",
               [json](const httplib::Request& request, httplib::Response& response) {
                   const std::string type = request.get_param_value("type");
                   if (type == "1" || type == "2" || type == "5")
                       json("appList_type" + type + ".json", response);
                   else
                       notFound(response);
               });
    server.Get("/port/api/protocal",
               [json](const httplib::Request& request, httplib::Response& response) {
                   if (request.get_param_value("p_type") == "1")
                       json("protocal_p_type1.json", response);
                   else
                       notFound(response);
               });
    server.Get(R"(/icons/([^/]+))",
               [this](const httplib::Request& request, httplib::Response& response) {
                   const std::string name = request.matches[1];
                   const std::optional<std::string> body =
                       isValidIconName(name) ? readFile(folder_ + "/icons/" + name) : std::nullopt;
                   if (!body) {
                       notFound(response);
                       return;
                   }
                   response.set_content(*body, "image/png");
               });
    server.set_error_handler([](const httplib::Request&, httplib::Response& response) {
        if (response.status == 404 && response.body.empty())
            notFound(response);
    });
}

bool ServiceServer::start(std::string* error) {
    if (isRunning())
        return true;
    server_ = std::make_unique<httplib::Server>();
    httplib::Server& server = *server_;
    addRoutes(server);

    const int port = server.bind_to_any_port(kHost);
    if (port <= 0) {
        if (error)
            *error = std::string("cannot bind the service to ") + kHost;
        server_.reset();
        return false;
    }
    port_ = port;
    thread_ = std::thread([&server] { server.listen_after_bind(); });
    // stop() only takes effect once the loop runs; wait for it so a quick stop cannot be lost.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!server.is_running() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ENG_LOGI("service", "serving %s at %s", folder_.c_str(), getBaseUrl().c_str());
    return true;
}

void ServiceServer::stop() {
    if (!server_)
        return;
    server_->stop();
    if (thread_.joinable())
        thread_.join();
    server_.reset();
    port_ = 0;
}

}  // namespace host
