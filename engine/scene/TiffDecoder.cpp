/*
 * Turns a TIFF held in memory into a picture of four bytes a pixel, or refuses it with a reason
 * and an empty result. The directory's tags are first read into local settings, which are then
 * checked against what is supported. The strips are unpacked one after another into a single
 * buffer of interleaved samples, and that buffer is converted to red, green, blue and alpha. A
 * range of the file has to pass the reader's has() before its bytes are read. The unpackers may
 * stop early without an error, so the decoder itself compares each strip's size with what it
 * needs.
 */
#include "engine/scene/TiffDecoder.h"

#include <algorithm>
#include <vector>

namespace eng {

namespace {

constexpr uint16_t kNone = 1, kLzw = 5, kPackBits = 32773;

struct Reader {
    const uint8_t* data;
    size_t size;
    bool little;

    // Subtracting instead of adding keeps the test right for huge offsets, where at + n could wrap
    // round to a small number.
    bool has(size_t at, size_t n) const { return at <= size && n <= size - at; }
    // Neither this nor u32() checks bounds: the caller must have passed the range to has(). The
    // bytes 01 02 read as 0x0201 when little is set and as 0x0102 otherwise.
    uint32_t u16(size_t at) const {
        return little ? data[at] | (data[at + 1] << 8) : (data[at] << 8) | data[at + 1];
    }
    uint32_t u32(size_t at) const {
        uint32_t b0 = data[at], b1 = data[at + 1], b2 = data[at + 2], b3 = data[at + 3];
        return little ? b0 | (b1 << 8) | (b2 << 16) | (b3 << 24)
                      : (b0 << 24) | (b1 << 16) | (b2 << 8) | b3;
    }
};

// One directory entry's values (BYTE, SHORT or LONG), read in full.
bool entryValues(const Reader& r, size_t entry, std::vector<uint32_t>& out) {
    // An entry takes 12 bytes: the tag at 0, the type at 2, the count at 4, and at 8 either the
    // values or their offset. The caller has checked that all 12 lie in the file.
    uint32_t type = r.u16(entry + 2);
    uint32_t count = r.u32(entry + 4);
    size_t width = type == 1 ? 1 : type == 3 ? 2 : type == 4 ? 4 : 0;
    // Refusing an empty entry guarantees that v[0] exists in decode() whenever this returns true.
    // The cap on count bounds the allocation to 4 MiB of file data.
    if (width == 0 || count == 0 || count > (1u << 20))
        return false;
    size_t bytes = width * count;
    // Values of up to four bytes sit in the entry itself: two SHORTs just fit, while three take 6
    // bytes and are reached through the offset.
    size_t at = bytes <= 4 ? entry + 8 : r.u32(entry + 8);
    if (!r.has(at, bytes))
        return false;
    out.resize(count);
    for (uint32_t i = 0; i < count; ++i) {
        size_t p = at + i * width;
        out[i] = width == 1 ? r.data[p] : width == 2 ? r.u16(p) : r.u32(p);
    }
    return true;
}

// A run is written whole, so out can end up longer than expected, and input that ends between runs
// still returns true. decode() trims the first and rejects the second if bytes are lacking.
bool packBits(const uint8_t* in, size_t n, size_t expected, std::vector<uint8_t>& out) {
    size_t i = 0;
    while (i < n && out.size() < expected) {
        // The header is signed: 2 copies the next 3 bytes, 0xFE is -2 and repeats the next byte 1
        // + 2 = 3 times, and -128 is skipped.
        int8_t h = static_cast<int8_t>(in[i++]);
        if (h >= 0) {
            size_t run = static_cast<size_t>(h) + 1;
            if (run > n - i)
                return false;
            out.insert(out.end(), in + i, in + i + run);
            i += run;
        } else if (h != -128) {
            if (i >= n)
                return false;
            out.insert(out.end(), static_cast<size_t>(1 - h), in[i++]);
        }
    }
    return true;
}

// TIFF's LZW: codes of 9 to 12 bits, most significant bit first, the width growing one code
// early; 256 clears the table and 257 ends the strip.
bool lzw(const uint8_t* in, size_t n, size_t expected, std::vector<uint8_t>& out) {
    // A code's string is kept as its last byte (suffix) and the code of all that comes before it
    // (prefix). first and length save walking that chain for the first byte and the size.
    std::vector<uint16_t> prefix(4096);
    std::vector<uint8_t> suffix(4096), first(4096);
    std::vector<uint16_t> length(4096);
    for (int i = 0; i < 256; ++i) {
        suffix[i] = first[i] = static_cast<uint8_t>(i);
        length[i] = 1;
    }
    size_t pos = 0;
    uint32_t acc = 0;
    int bits = 0;
    int width = 9;
    int next = 258;
    int prev = -1;
    std::vector<uint8_t> word;
    auto emit = [&](int code) {
        size_t len = length[code];
        size_t at = out.size();
        out.resize(at + len);
        // The chain leads from the last byte to the first, so the string is filled in from its
        // end.
        for (size_t k = len; k > 0; --k) {
            out[at + k - 1] = suffix[code];
            code = prefix[code];
        }
    };
    while (out.size() < expected) {
        while (bits < width) {
            if (pos >= n)
                return true;  // a strip may end without its end code
            // At most 11 + 8 = 19 unread bits are held, so the bits that shift out at the top of
            // acc have already been used.
            acc = (acc << 8) | in[pos++];
            bits += 8;
        }
        int code = static_cast<int>((acc >> (bits - width)) & ((1u << width) - 1));
        bits -= width;
        if (code == 257)
            break;
        if (code == 256) {
            next = 258;
            width = 9;
            prev = -1;
            continue;
        }
        // After a clear there is no previous string to extend, so the code must be a plain byte,
        // and it adds no table entry.
        if (prev < 0) {
            if (code > 255)
                return false;
            emit(code);
            prev = code;
            continue;
        }
        uint8_t head;
        if (code < next) {
            head = first[code];
        } else if (code == next) {
            // The code names the entry about to be made: the previous string plus that string's
            // own first byte. After "ab" it stands for "aba".
            head = first[prev];
        } else {
            return false;
        }
        // The entry must be stored before emit(), which reads it when code == next. A full table
        // stays unchanged until a clear code.
        if (next < 4096) {
            prefix[next] = static_cast<uint16_t>(prev);
            suffix[next] = head;
            first[next] = first[prev];
            length[next] = static_cast<uint16_t>(std::min<int>(length[prev] + 1, 4096));
            ++next;
        }
        emit(code);
        prev = code;
        // Nine-bit codes end when next reaches 511, since 511 + 1 = 512.
        if (next + 1 >= (1 << width) && width < 12)
            ++width;
    }
    return true;
}

}  // namespace

bool TiffDecoder::isTiff(const uint8_t* data, size_t size) {
    return size >= 4 && ((data[0] == 'I' && data[1] == 'I' && data[2] == 42 && data[3] == 0) ||
                         (data[0] == 'M' && data[1] == 'M' && data[2] == 0 && data[3] == 42));
}

bool TiffDecoder::decode(const uint8_t* data, size_t size, Image& out, std::string* why) {
    auto fail = [&](const std::string& reason) {
        if (why)
            *why = reason;
        out = Image();
        return false;
    };
    if (!isTiff(data, size) || size < 8)
        return fail("not a TIFF file");
    Reader r{data, size, data[0] == 'I'};
    size_t ifd = r.u32(4);
    if (!r.has(ifd, 2))
        return fail("TIFF directory outside the file");
    uint32_t entries = r.u16(ifd);
    if (!r.has(ifd + 2, static_cast<size_t>(entries) * 12))
        return fail("TIFF directory outside the file");
    // These values stand when a tag is absent. Without tag 258 the depth stays at 1 bit and is
    // refused below; without tag 278 one strip covers the whole height.
    uint32_t width = 0, height = 0, compression = kNone, photometric = 2, samples = 1;
    uint32_t rowsPerStrip = 0xffffffffu, planar = 1, predictor = 1;
    std::vector<uint32_t> bitsPerSample{1}, offsets, counts, extra;
    for (uint32_t e = 0; e < entries; ++e) {
        size_t entry = ifd + 2 + e * 12;
        uint32_t tag = r.u16(entry);
        std::vector<uint32_t> v;
        // This list must match the switch below, or a tag handled there is never reached. Other
        // tags are skipped unread, so a value type that entryValues() refuses does no harm in
        // them.
        bool known = tag == 256 || tag == 257 || tag == 258 || tag == 259 || tag == 262 ||
                     tag == 273 || tag == 277 || tag == 278 || tag == 279 || tag == 284 ||
                     tag == 317 || tag == 338;
        if (!known)
            continue;
        if (!entryValues(r, entry, v))
            return fail("TIFF tag " + std::to_string(tag) + " unreadable");
        switch (tag) {
            case 256:
                width = v[0];
                break;
            case 257:
                height = v[0];
                break;
            case 258:
                bitsPerSample = v;
                break;
            case 259:
                compression = v[0];
                break;
            case 262:
                photometric = v[0];
                break;
            case 273:
                offsets = v;
                break;
            case 277:
                samples = v[0];
                break;
            case 278:
                rowsPerStrip = v[0];
                break;
            case 279:
                counts = v;
                break;
            case 284:
                planar = v[0];
                break;
            case 317:
                predictor = v[0];
                break;
            case 338:
                extra = v;
                break;
            default:
                break;
        }
    }
    if (width == 0 || height == 0 || width > static_cast<uint32_t>(Image::kMaxSide) ||
        height > static_cast<uint32_t>(Image::kMaxSide)) {
        return fail("TIFF size outside 1 to " + std::to_string(Image::kMaxSide));
    }
    if (samples < 1 || samples > 4 || planar != 1)
        return fail("TIFF sample layout not supported");
    for (uint32_t b : bitsPerSample) {
        if (b != 8)
            return fail("TIFF with other than 8 bits a sample not supported");
    }
    bool grey = photometric == 0 || photometric == 1;
    if (!(grey || (photometric == 2 && samples >= 3)))
        return fail("TIFF colour space " + std::to_string(photometric) + " not supported");
    if (compression != kNone && compression != kLzw && compression != kPackBits)
        return fail("TIFF compression " + std::to_string(compression) + " not supported");
    if (predictor != 1 && predictor != 2)
        return fail("TIFF predictor not supported");
    if (offsets.empty() || offsets.size() != counts.size())
        return fail("TIFF strips missing");
    rowsPerStrip = std::max(1u, std::min(rowsPerStrip, height));

    const size_t rowBytes = static_cast<size_t>(width) * samples;
    const size_t total = rowBytes * height;
    std::vector<uint8_t> raw;
    raw.reserve(total);
    for (size_t s = 0; s < offsets.size() && raw.size() < total; ++s) {
        if (!r.has(offsets[s], counts[s]))
            return fail("TIFF strip outside the file");
        const uint8_t* in = data + offsets[s];
        // The last strip may hold fewer rows: 10 rows at 4 a strip give 4, 4 and 2.
        size_t stripBytes = std::min(total - raw.size(), rowBytes * rowsPerStrip);
        std::vector<uint8_t> strip;
        bool ok = true;
        if (compression == kNone) {
            strip.assign(in, in + std::min<size_t>(counts[s], stripBytes));
        } else if (compression == kPackBits) {
            ok = packBits(in, counts[s], stripBytes, strip);
        } else {
            ok = lzw(in, counts[s], stripBytes, strip);
        }
        if (!ok || strip.size() < stripBytes)
            return fail("TIFF strip data corrupt or cut short");
        // Surplus bytes of an overlong run would shift all the rows that follow.
        strip.resize(stripBytes);
        raw.insert(raw.end(), strip.begin(), strip.end());
    }
    if (raw.size() < total)
        return fail("TIFF strips cut short");
    if (predictor == 2) {
        for (size_t y = 0; y < height; ++y) {
            uint8_t* row = raw.data() + y * rowBytes;
            // Samples are stored as differences from the pixel to the left, so the row is summed
            // from left to right, modulo 256. With 3 samples, 10 20 30 then 1 1 1 becomes 10 20 30
            // then 11 21 31.
            for (size_t i = samples; i < rowBytes; ++i)
                row[i] = static_cast<uint8_t>(row[i] + row[i - samples]);
        }
    }
    size_t colour = grey ? 1 : 3;
    bool alpha = samples > colour;
    bool associated = alpha && !extra.empty() && extra[0] == 1;
    Image image;
    image.width = static_cast<int>(width);
    image.height = static_cast<int>(height);
    image.pixels.resize(static_cast<size_t>(width) * height * 4);
    for (size_t i = 0; i < static_cast<size_t>(width) * height; ++i) {
        const uint8_t* p = raw.data() + i * samples;
        uint8_t* q = image.pixels.data() + i * 4;
        uint8_t a = alpha ? p[colour] : 255;
        for (int c = 0; c < 3; ++c) {
            uint32_t v = grey ? p[0] : p[c];
            if (photometric == 0)
                v = 255 - v;
            // Colour already multiplied by alpha is divided back, rounded: 64 at alpha 128 gives
            // (16320 + 64) / 128 = 128. Zero alpha would divide by zero, and a colour above its
            // alpha would pass 255.
            if (associated)
                v = a == 0 ? 0 : std::min<uint32_t>(255, (v * 255 + a / 2) / a);
            q[c] = static_cast<uint8_t>(v);
        }
        q[3] = a;
    }
    out = std::move(image);
    return true;
}

}  // namespace eng
