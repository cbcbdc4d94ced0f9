// Picture files through libpng.
#include <cstddef>
#include <cstdint>

#include "engine/scene/Image.h"
#include "tests/fuzz/FuzzInput.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::FuzzInput input_scope;
    eng::Image image;
    if (image.loadPngData(data, size)) {
        if (image.pixels.size() !=
            static_cast<size_t>(image.width) * static_cast<size_t>(image.height) * 4)
            __builtin_trap();
    } else if (!image.empty()) {
        __builtin_trap();  // a failed load leaves the image empty
    }
    return 0;
}
