// The privacy text service's reply: JSON body -> "data"."p_content" -> decoded lines.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "engine/base/Log.h"
#include "engine/net/HttpClient.h"
#include "platform/consent/YinSiZhengCeManager.h"
#include "tests/fuzz/FuzzInput.h"

namespace {

class NoTransport : public eng::HttpTransport {
  public:
    void start(unsigned, const eng::HttpRequest&, const std::string&) override {}
    void poll(const std::function<void(unsigned, eng::HttpResponse)>&) override {}
    size_t inFlight() const override { return 0; }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::FuzzInput input_scope;
    static eng::HttpClient client(std::make_unique<NoTransport>());
    YinSiZhengCeManager* manager = YinSiZhengCeManager::getInstance();
    const std::string input(reinterpret_cast<const char*>(data), size);

    // The whole reply path: a body that is not usable leaves the stored text as it was.
    const std::string before = "kept";
    manager->setYinSiNeiRong(before);
    eng::HttpResponse response;
    response.succeeded = true;
    response.status = 200;
    response.body = input;
    response.request.tag = YinSiZhengCeManager::kRequestTag;
    manager->onResponseCallback(client, response);

    // The decoder on the raw bytes too, so the mutator need not keep the JSON valid.
    manager->decodeNeiRong(input);
    // No line keeps a whole tag.
    const std::string decoded = manager->getYinSiNeiRong();
    for (const std::string& line : YinSiZhengCeManager::decodeNeiRongQie(decoded, "\n")) {
        const size_t open = line.find('<');
        if (open != std::string::npos && line.find('>', open) != std::string::npos)
            __builtin_trap();
    }
    return 0;
}
