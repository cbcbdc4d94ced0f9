// The desktop host's embedded web service (host/ServiceServer): raw request bytes go through
// the HTTP server's request handling and the service's handlers, without a socket. Nothing from
// outside the reply folder may reach a reply: a file beside the folder holds a marker.
#include <httplib.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "host/ServiceServer.h"
#include "tests/fuzz/FuzzInput.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* kMarker = "OUTSIDE-THE-SERVICE-FOLDER";

// One request read from the input, the reply collected.
class BufferStream : public httplib::Stream {
  public:
    BufferStream(const uint8_t* data, size_t size) : data_(data), size_(size) {}
    bool is_readable() const override { return true; }
    bool is_writable() const override { return true; }
    ssize_t read(char* ptr, size_t size) override {
        const size_t count = std::min(size, size_ - offset_);
        std::memcpy(ptr, data_ + offset_, count);
        offset_ += count;
        return static_cast<ssize_t>(count);
    }
    ssize_t write(const char* ptr, size_t size) override {
        out_.append(ptr, size);
        return static_cast<ssize_t>(size);
    }
    void get_remote_ip_and_port(std::string& ip, int& port) const override {
        ip = "127.0.0.1";
        port = 50000;
    }
    void get_local_ip_and_port(std::string& ip, int& port) const override {
        ip = "127.0.0.1";
        port = 8080;
    }
    socket_t socket() const override { return -1; }
    const std::string& written() const { return out_; }

  private:
    const uint8_t* data_;
    size_t size_;
    size_t offset_ = 0;
    std::string out_;
};

class FuzzServer : public httplib::Server {
  public:
    void handle(httplib::Stream& stream) {
        bool closed = false;
        process_request(stream, true, closed, nullptr);
    }
};

// The staged replies copied next to a file holding the marker.
std::string makeFolder() {
    const fs::path root =
        fs::temp_directory_path() / ("velmora-fuzz-service-" + std::to_string(getpid()));
    std::error_code ec;
    fs::remove_all(root, ec);
    fs::create_directories(root, ec);
    fs::copy(VELMORA_ASSET_DIR "/service", root / "service", fs::copy_options::recursive, ec);
    std::ofstream(root / "secret.json") << kMarker;
    std::ofstream(root / "service" / "icons" / ".." / ".." / "secret.png") << kMarker;
    return (root / "service").string();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::FuzzInput input_scope;
    static host::ServiceServer* service = new host::ServiceServer(makeFolder());
    static FuzzServer* server = [] {
        auto* created = new FuzzServer();
        service->addRoutes(*created);
        return created;
    }();
    BufferStream stream(data, size);
    server->handle(stream);
    if (stream.written().find(kMarker) != std::string::npos)
        __builtin_trap();
    return 0;
}
