// Layout files (".layout.json").
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/layout/LayoutParser.h"
#include "tests/fuzz/FuzzInput.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::FuzzInput input_scope;
    // Copied by length, so a NUL byte does not cut the text short. An accepted layout gets no
    // further check; only a null result is tested.
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::string error;
    auto layout = eng::LayoutParser::parse(text, error);
    if (!layout && error.empty())
        __builtin_trap();  // a refusal always says why
    return 0;
}
