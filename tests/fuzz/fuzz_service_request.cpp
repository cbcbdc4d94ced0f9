// The desktop host's embedded web service (host/ServiceServer): raw request bytes go through
// the server's request reading and the service's handlers, without a socket. Nothing from
// outside the reply folder may reach a reply: a file beside the folder holds a marker.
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
    const std::string reply = service->respond(fuzz::textAfter(data, size, 0));
    if (reply.find(kMarker) != std::string::npos)
        __builtin_trap();
    return 0;
}
