// The wrapping of embedded pictures: base64 text (first byte even) or a gzip or zlib stream
// (odd) inflated under a limit.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/base/Base64.h"
#include "engine/base/Inflate.h"
#include "tests/fuzz/FuzzInput.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::FuzzInput input_scope;
    if (size == 0)
        return 0;
    if (data[0] % 2 == 0) {
        const std::string text = fuzz::textAfter(data, size, 1);
        std::vector<uint8_t> out;
        // Four characters give at most three bytes.
        if (eng::Base64::decode(text, out) && out.size() > (text.size() / 4 + 1) * 3)
            __builtin_trap();
        return 0;
    }
    constexpr size_t kLimit = 1 << 20;
    std::vector<uint8_t> out;
    std::string why;
    if (eng::Inflate::decompress(data + 1, size - 1, kLimit, out, &why)) {
        if (out.size() > kLimit)
            __builtin_trap();
    } else if (why.empty()) {
        __builtin_trap();  // a refusal says why
    }
    return 0;
}
