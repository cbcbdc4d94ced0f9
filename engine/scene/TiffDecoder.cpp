/*
 * Turns a TIFF held in memory into straight-alpha RGBA with 8 bits a channel, by giving libtiff a
 * set of callbacks that read from a byte buffer. decode() checks the signature, opens the picture,
 * refuses layouts it does not handle, and then converts one row at a time. The callbacks share a
 * MemoryFile that lives on decode()'s stack and holds the read position and the first error. On
 * failure the output picture is empty and the reason goes to the caller's string, if there is one.
 */
#include "engine/scene/TiffDecoder.h"

#include <algorithm>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "engine/scene/TiffLibrary.h"

namespace eng {

namespace {

// The bytes libtiff reads from, and the first complaint it made about them.
struct MemoryFile {
    // Borrowed from the caller of decode(), which must keep the bytes alive until it returns.
    const uint8_t* data = nullptr;
    uint64_t size = 0;
    // May lie beyond size after a seek; readBytes() checks for that before it subtracts.
    uint64_t at = 0;
    std::string error;
};

tmsize_t readBytes(thandle_t handle, void* buffer, tmsize_t count) {
    auto* file = static_cast<MemoryFile*>(handle);
    // The position test comes first because size - at would wrap round for a position past the
    // end. A read across the end is shortened: with size 100 and at 90, a request for 20 bytes
    // copies 10, and the next one returns 0.
    if (count <= 0 || file->at >= file->size)
        return 0;
    const uint64_t n = std::min<uint64_t>(static_cast<uint64_t>(count), file->size - file->at);
    std::memcpy(buffer, file->data + file->at, n);
    file->at += n;
    return static_cast<tmsize_t>(n);
}

tmsize_t writeBytes(thandle_t, void*, tmsize_t) {
    return -1;
}

toff_t seekTo(thandle_t handle, toff_t offset, int whence) {
    auto* file = static_cast<MemoryFile*>(handle);
    if (whence == SEEK_SET) {
        file->at = offset;
        return offset;
    }
    if (whence != SEEK_CUR && whence != SEEK_END)
        return static_cast<toff_t>(-1);
    // Relative moves may go back: the offset is a signed distance. A seek past the end is
    // allowed and reads nothing.
    const int64_t base = static_cast<int64_t>(whence == SEEK_CUR ? file->at : file->size);
    // libtiff passes a backward move as a wrapped unsigned value, which the cast turns negative
    // again. From the end of 100 bytes, a distance of -8 leads to 92. A move to before the start,
    // or one whose sum would overflow, fails and leaves the position unchanged.
    const int64_t distance = static_cast<int64_t>(offset);
    if ((distance < 0 && base + distance < 0) || (distance > 0 && base > INT64_MAX - distance))
        return static_cast<toff_t>(-1);
    file->at = static_cast<uint64_t>(base + distance);
    return file->at;
}

int closeFile(thandle_t) {
    // Nothing to release: the buffer belongs to the caller.
    return 0;
}

toff_t fileSize(thandle_t handle) {
    return static_cast<MemoryFile*>(handle)->size;
}

int noMap(thandle_t, void**, toff_t*) {
    // Zero tells libtiff that no mapping is available, so it reads through readBytes().
    return 0;
}

void noUnmap(thandle_t, void*, toff_t) {}

int keepError(TIFF*, void* user, const char* module, const char* format, va_list args) {
    auto* file = static_cast<MemoryFile*>(user);
    // Only the first message is kept, as later ones are often just its consequences. Text that
    // does not fit the buffer is cut by vsnprintf.
    if (file->error.empty()) {
        char text[256];
        std::vsnprintf(text, sizeof text, format, args);
        file->error = std::string(module ? module : "TIFF") + ": " + text;
    }
    return 1;  // handled: nothing goes to stderr
}

int dropWarning(TIFF*, void*, const char*, const char*, va_list) {
    return 1;
}

// Returns false throughout, so a caller can store the reason and leave in one statement; why may
// be null.
bool fail(std::string* why, const std::string& reason) {
    if (why)
        *why = reason;
    return false;
}

}  // namespace

bool TiffDecoder::isTiff(const uint8_t* data, size_t size) {
    if (!data || size < 4)
        return false;
    // The first two bytes give the byte order and the number 42 follows in that order. BigTIFF,
    // which has 43 there, is not accepted.
    return (data[0] == 'I' && data[1] == 'I' && data[2] == 42 && data[3] == 0) ||
           (data[0] == 'M' && data[1] == 'M' && data[2] == 0 && data[3] == 42);
}

bool TiffDecoder::decode(const uint8_t* data, size_t size, Image& out, std::string* why) {
    out = Image();
    if (!isTiff(data, size))
        return fail(why, "not a TIFF picture");
    const TiffLibrary* tiff = TiffLibrary::get();
    if (!tiff)
        return fail(why, "libtiff is not available");

    MemoryFile file;
    file.data = data;
    file.size = size;
    TIFFOpenOptions* options = tiff->openOptionsAlloc();
    if (!options)
        return fail(why, "out of memory");
    // No single buffer beyond a whole picture of the largest size.
    tiff->openOptionsSetMaxSingleMemAlloc(
        options, static_cast<tmsize_t>(Image::kMaxSide) * Image::kMaxSide * 4);
    // keepError gets this MemoryFile as its user pointer, so complaints made while opening,
    // reading or closing all land in file.error.
    tiff->openOptionsSetErrorHandler(options, keepError, &file);
    tiff->openOptionsSetWarningHandler(options, dropWarning, nullptr);
    // "m": read through the callbacks, never a mapping libtiff could write into.
    TIFF* image = tiff->clientOpen("embedded picture", "rm", &file, readBytes, writeBytes, seekTo,
                                   closeFile, fileSize, noMap, noUnmap, options);
    // libtiff copies the settings when it opens, so the options can go at once, whether or not the
    // open succeeded.
    tiff->openOptionsFree(options);
    if (!image)
        return fail(why, file.error.empty() ? "TIFF damaged" : file.error);
    // Closes the picture on every return below. It is declared after file and so destroyed before
    // it, which matters because closing may still use the callbacks and the error handler.
    struct Closer {
        const TiffLibrary* tiff;
        TIFF* image;
        ~Closer() { tiff->close(image); }
    } closer{tiff, image};

    uint32_t width = 0;
    uint32_t height = 0;
    uint16_t bits = 0;
    uint16_t samples = 0;
    uint16_t photometric = 0;
    uint16_t planar = 0;
    uint16_t extraCount = 0;
    uint16_t* extra = nullptr;
    if (!tiff->getFieldDefaulted(image, TIFFTAG_IMAGEWIDTH, &width) ||
        !tiff->getFieldDefaulted(image, TIFFTAG_IMAGELENGTH, &height) ||
        !tiff->getFieldDefaulted(image, TIFFTAG_PHOTOMETRIC, &photometric)) {
        return fail(why, "TIFF without its size or colour space");
    }
    // Absent tags take libtiff's defaults, such as 1 bit and 1 sample, and are then judged by the
    // checks below. The extra array belongs to libtiff: it must not be freed, nor used after the
    // close.
    tiff->getFieldDefaulted(image, TIFFTAG_BITSPERSAMPLE, &bits);
    tiff->getFieldDefaulted(image, TIFFTAG_SAMPLESPERPIXEL, &samples);
    tiff->getFieldDefaulted(image, TIFFTAG_PLANARCONFIG, &planar);
    tiff->getFieldDefaulted(image, TIFFTAG_EXTRASAMPLES, &extraCount, &extra);
    if (width == 0 || height == 0 || width > static_cast<uint32_t>(Image::kMaxSide) ||
        height > static_cast<uint32_t>(Image::kMaxSide)) {
        return fail(why, "TIFF size outside 1 to " + std::to_string(Image::kMaxSide));
    }
    // Scanline reading does not work on tiled pictures, and the loop below expects the samples of
    // a pixel side by side.
    if (samples < 1 || samples > 4 || planar != PLANARCONFIG_CONTIG || tiff->isTiled(image))
        return fail(why, "TIFF sample layout not supported");
    if (bits != 8)
        return fail(why, "TIFF with other than 8 bits a sample not supported");
    const bool grey =
        photometric == PHOTOMETRIC_MINISWHITE || photometric == PHOTOMETRIC_MINISBLACK;
    if (!(grey || (photometric == PHOTOMETRIC_RGB && samples >= 3)))
        return fail(why, "TIFF colour space " + std::to_string(photometric) + " not supported");
    const size_t rowBytes = static_cast<size_t>(width) * samples;
    // readScanline() fills a whole scanline as libtiff counts it, so any difference from the row
    // buffer's size could make it write past the end.
    if (tiff->scanlineSize(image) != static_cast<uint64_t>(rowBytes))
        return fail(why, "TIFF row size unexpected");

    const size_t colour = grey ? 1 : 3;
    // The first sample after the colour is taken as alpha, and further ones are skipped. A grey
    // picture with 2 samples has its alpha at p[1], an RGB one with 4 at p[3].
    const bool alpha = samples > colour;
    const bool associated = alpha && extraCount > 0 && extra && extra[0] == EXTRASAMPLE_ASSOCALPHA;
    Image picture;
    picture.width = static_cast<int>(width);
    picture.height = static_cast<int>(height);
    picture.pixels.resize(static_cast<size_t>(width) * height * 4);
    std::vector<uint8_t> row(rowBytes);
    for (uint32_t y = 0; y < height; ++y) {
        if (tiff->readScanline(image, row.data(), y, 0) < 0)
            return fail(why,
                        file.error.empty() ? "TIFF strip data corrupt or cut short" : file.error);
        uint8_t* q = picture.pixels.data() + static_cast<size_t>(y) * width * 4;
        for (size_t x = 0; x < width; ++x, q += 4) {
            const uint8_t* p = row.data() + x * samples;
            const uint8_t a = alpha ? p[colour] : 255;
            for (size_t c = 0; c < 3; ++c) {
                uint32_t v = grey ? p[0] : p[c];
                if (photometric == PHOTOMETRIC_MINISWHITE)
                    v = 255 - v;
                // Associated alpha means the colour was already multiplied by it, so it is divided
                // out with rounding: v = 64 and a = 128 give (16320 + 64) / 128 = 128. Zero alpha
                // would divide by zero and gives black instead; a colour above its alpha is held
                // at 255.
                if (associated)
                    v = a == 0 ? 0 : std::min<uint32_t>(255, (v * 255 + a / 2) / a);
                q[c] = static_cast<uint8_t>(v);
            }
            q[3] = a;
        }
    }
    // libtiff reports some damage only as a complaint while a row still decodes.
    if (!file.error.empty())
        return fail(why, file.error);
    // Assigned only after all rows have passed, so a caller never sees a half-decoded picture.
    out = std::move(picture);
    return true;
}

}  // namespace eng
