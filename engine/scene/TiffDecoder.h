#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/scene/Image.h"

namespace eng {

// Reads the baseline TIFF pictures image editors embed: the first image of the file, 8 bits a
// sample, grey or RGB with or without alpha, chunky, in strips, uncompressed, LZW (with or without
// the horizontal predictor) or PackBits. Anything else is refused with a reason.
class TiffDecoder {
  public:
    static bool isTiff(const uint8_t* data, size_t size);
    static bool decode(const uint8_t* data, size_t size, Image& out, std::string* why = nullptr);
};

}  // namespace eng
