// TIFF pictures as particle descriptions embed them, through libtiff.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/scene/TiffDecoder.h"
#include "tests/fuzz/FuzzInput.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::FuzzInput input_scope;
    eng::Image image;
    std::string why;
    if (eng::TiffDecoder::decode(data, size, image, &why)) {
        if (image.width <= 0 || image.height <= 0 || image.width > eng::Image::kMaxSide ||
            image.height > eng::Image::kMaxSide ||
            image.pixels.size() !=
                static_cast<size_t>(image.width) * static_cast<size_t>(image.height) * 4)
            __builtin_trap();
    } else if (!image.empty() || why.empty()) {
        __builtin_trap();  // a refusal leaves the image empty and says why
    }
    return 0;
}
