#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace eng {

// Deflate streams through zlib.
class Inflate {
  public:
    // True when the bytes open with a gzip or zlib header.
    static bool isCompressed(const uint8_t* data, size_t size);
    // Inflates a gzip or zlib stream into `out`; false, with the reason in `why`, on a corrupt
    // stream or one that would grow past `limit` bytes.
    static bool decompress(const uint8_t* data, size_t size, size_t limit,
                           std::vector<uint8_t>& out, std::string* why = nullptr);
};

}  // namespace eng
