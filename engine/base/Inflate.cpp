/*
 * Recognises and unpacks gzip or zlib data held in memory. Decompression goes through a fixed
 * stack buffer, and the size limit is checked before each append, so a small input cannot make the
 * output grow without bound.
 */
#include "engine/base/Inflate.h"

#include <zlib.h>

#include <algorithm>

namespace eng {

// The bytes 0x78 0x9c pass as zlib: the low nibble is 8, the high one 7, and 0x789c is 30876, or
// 31 * 996.
bool Inflate::isCompressed(const uint8_t* data, size_t size) {
    if (size < 2)
        return false;
    if (data[0] == 0x1f && data[1] == 0x8b)
        return true;
    // zlib: deflate method, a window of at most 32K and the header check.
    return (data[0] & 0x0f) == 8 && (data[0] >> 4) <= 7 && ((data[0] << 8) | data[1]) % 31 == 0;
}

bool Inflate::decompress(const uint8_t* data, size_t size, size_t limit, std::vector<uint8_t>& out,
                         std::string* why) {
    // Each failure empties `out`, so a caller does not see partial data.
    auto fail = [&](const char* reason) {
        if (why)
            *why = reason;
        out.clear();
        return false;
    };
    out.clear();
    // Zeroed fields make zlib use its default allocator.
    z_stream zs{};
    // 15 + 32: a window of 32K, gzip or zlib header detected.
    if (inflateInit2(&zs, 15 + 32) != Z_OK)
        return fail("inflate could not start");
    zs.next_in = const_cast<Bytef*>(data);
    // avail_in is narrower than size_t on 64-bit platforms, so the size is capped rather than
    // wrapped.
    zs.avail_in = static_cast<uInt>(std::min<size_t>(size, 0xffffffffu));
    int result = Z_OK;
    uint8_t chunk[16384];
    while (result != Z_STREAM_END) {
        zs.next_out = chunk;
        zs.avail_out = sizeof(chunk);
        result = inflate(&zs, Z_NO_FLUSH);
        if (result != Z_OK && result != Z_STREAM_END) {
            inflateEnd(&zs);
            return fail("corrupt compressed data");
        }
        size_t produced = sizeof(chunk) - zs.avail_out;
        // With a limit of 20000, a first full chunk of 16384 fits and a second would make 32768,
        // so it fails before being copied.
        if (out.size() + produced > limit) {
            inflateEnd(&zs);
            return fail("compressed data grows past the limit");
        }
        out.insert(out.end(), chunk, chunk + produced);
        if (result != Z_STREAM_END && produced == 0 && zs.avail_in == 0) {
            inflateEnd(&zs);
            return fail("compressed data is cut short");
        }
    }
    // Input left after the end of the stream is ignored.
    inflateEnd(&zs);
    return true;
}

}  // namespace eng
