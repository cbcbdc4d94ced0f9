#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/scene/Image.h"

namespace eng {

// Reads the TIFF pictures image editors embed, through libtiff (loaded on first use): the first
// image of the file, 8 bits a sample, grey or RGB with or without alpha, chunky, in strips, in
// any compression libtiff decodes. Anything else is refused with a reason; so is a picture over
// Image::kMaxSide on a side.
class TiffDecoder {
  public:
    static bool isTiff(const uint8_t* data, size_t size);
    static bool decode(const uint8_t* data, size_t size, Image& out, std::string* why = nullptr);
};

}  // namespace eng
