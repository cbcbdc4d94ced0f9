/*
 * Reads PNG data into 8-bit RGBA pixels, at full size or averaged down, and writes such pixels
 * back as PNG. Loading from a file or a buffer ends in loadPngDataFitting, which checks signature
 * and size, creates the libpng structs and calls decode; that reads straight into the image or
 * goes through readShrunk. libpng reports failure by a jump to the setjmp in decode or encode, so
 * structs and buffers belong to their callers, which outlive the jump. The reason text starts as a
 * general failure and is narrowed, or emptied on success.
 */
#include "engine/scene/Image.h"

#include <png.h>
#include <zlib.h>

#include <algorithm>
#include <csetjmp>
#include <cstring>
#include <fstream>
#include <iterator>
#include <new>

namespace eng {

namespace {

// Each byte is widened before its shift: a plain uint8_t would become a signed int, and 0x80 or
// more shifted by 24 would not fit it. Bytes 00 00 10 00 give 4096.
uint32_t readBigEndian(const uint8_t* bytes) {
    return static_cast<uint32_t>(bytes[0]) << 24 | static_cast<uint32_t>(bytes[1]) << 16 |
           static_cast<uint32_t>(bytes[2]) << 8 | static_cast<uint32_t>(bytes[3]);
}

// The size in the header chunk, which a PNG holds first, right after its signature; false when
// it is too large to decode.
bool headerSizeFits(const uint8_t* data, size_t size, std::string* why) {
    // Signature (8), chunk length (4), chunk type (4), width (4) and height (4) make 24 bytes,
    // hence the offsets 12, 16 and 20 here.
    if (size < 24 || std::memcmp(data + 12, "IHDR", 4) != 0)
        return true;  // libpng reports the damage
    const uint32_t width = readBigEndian(data + 16);
    const uint32_t height = readBigEndian(data + 20);
    // Compared unsigned, so a claimed side of 0xffffffff counts as huge and not as -1.
    if (width <= static_cast<uint32_t>(Image::kMaxSide) &&
        height <= static_cast<uint32_t>(Image::kMaxSide)) {
        return true;
    }
    if (why) {
        *why = std::to_string(width) + " x " + std::to_string(height) + " is larger than " +
               std::to_string(Image::kMaxSide) + " on a side";
    }
    return false;
}

void setReason(std::string* why, const char* reason) {
    if (why)
        *why = reason;
}

// Borrows the caller's buffer for the length of one decode. offset never passes size, which
// readFromMemory relies on for its subtraction.
struct ReadSource {
    const uint8_t* data;
    size_t size;
    size_t offset;
};

void readFromMemory(png_structp png, png_bytep out, png_size_t length) {
    auto* source = static_cast<ReadSource*>(png_get_io_ptr(png));
    // Comparing with what is left cannot wrap, whereas offset + length could. png_error does not
    // return, so the copy runs only when all of `length` is there.
    if (length > source->size - source->offset)
        png_error(png, "truncated data");
    std::memcpy(out, source->data + source->offset, length);
    source->offset += length;
}

void writeToVector(png_structp png, png_bytep data, png_size_t length) {
    auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

// The vector already holds each byte as it is written, so there is nothing to flush.
void flushNothing(png_structp) {}

// libpng reports errors through longjmp; it must not print to stderr on its own.
[[noreturn]] void onPngError(png_structp png, png_const_charp) {
    png_longjmp(png, 1);
}
void onPngWarning(png_structp, png_const_charp) {}

// Everything that owns memory lives in the caller's frame, so a longjmp out of libpng skips no
// destructor: this frame holds only plain values.
// Sums of the source pixels that fall on one row of a picture scaled down: per target pixel the
// colour weighted by alpha and the alpha, so transparent pixels lend no colour to the average.
struct ShrinkRows {
    int maxSide = 0;                // 0: read at full size
    std::vector<uint8_t> source;    // one source row, or the whole picture when interlaced
    std::vector<uint64_t> sums;     // 4 per target pixel
    std::vector<uint32_t> columns;  // source columns falling on each target column
};

// Turns the sums of one target row into pixels, rounding to nearest, and zeroes them for the next
// row. A pixel of red 200, alpha 255 averaged with a fully transparent one has sums 51000 and 255:
// red stays 200, while alpha becomes (255 + 1) / 2 = 128.
void flushShrunkRow(ShrinkRows* shrink, uint32_t sourceRows, uint8_t* out, uint32_t width) {
    for (uint32_t x = 0; x < width; ++x) {
        uint64_t* sum = &shrink->sums[static_cast<size_t>(x) * 4];
        const uint64_t count = static_cast<uint64_t>(shrink->columns[x]) * sourceRows;
        const uint64_t alpha = sum[3];
        uint8_t* pixel = out + static_cast<size_t>(x) * 4;
        for (int c = 0; c < 3; ++c)
            pixel[c] = alpha ? static_cast<uint8_t>((sum[c] + alpha / 2) / alpha) : 0;
        pixel[3] = count ? static_cast<uint8_t>((alpha + count / 2) / count) : 0;
        sum[0] = sum[1] = sum[2] = sum[3] = 0;
    }
}

void addShrunkRow(ShrinkRows* shrink, const uint8_t* row, uint32_t sourceWidth, uint32_t width) {
    for (uint32_t x = 0; x < sourceWidth; ++x) {
        const uint8_t* pixel = row + static_cast<size_t>(x) * 4;
        // Must match the mapping that fills `columns` in readShrunk, or the averages divide by the
        // wrong count. Shrinking 5 columns to 2 sends columns 0 to 2 to target 0 and columns 3 and
        // 4 to target 1.
        const size_t to = static_cast<size_t>(static_cast<uint64_t>(x) * width / sourceWidth);
        uint64_t* sum = &shrink->sums[to * 4];
        const uint64_t alpha = pixel[3];
        sum[0] += pixel[0] * alpha;
        sum[1] += pixel[1] * alpha;
        sum[2] += pixel[2] * alpha;
        sum[3] += alpha;
    }
}

// Reads the rows of a picture of `width` x `height` into `image` at its (smaller) size.
void readShrunk(png_structp png, png_infop info, ShrinkRows* shrink, Image* image, uint32_t width,
                uint32_t height, std::vector<png_bytep>* rows) {
    // decode has set the image's size and sized its pixels before this call.
    const uint32_t targetWidth = static_cast<uint32_t>(image->width);
    const uint32_t targetHeight = static_cast<uint32_t>(image->height);
    const size_t rowBytes = static_cast<size_t>(width) * 4;
    shrink->sums.assign(static_cast<size_t>(targetWidth) * 4, 0);
    shrink->columns.assign(targetWidth, 0);
    // Counted once for all rows, since the columns falling on a target pixel are the same in each
    // row.
    for (uint32_t x = 0; x < width; ++x)
        ++shrink->columns[static_cast<uint64_t>(x) * targetWidth / width];
    const bool interlaced = png_get_interlace_type(png, info) != PNG_INTERLACE_NONE;
    if (interlaced) {
        // Each pass fills in pixels all over the picture: it is read whole, then shrunk.
        shrink->source.resize(rowBytes * height);
        rows->resize(height);
        for (uint32_t y = 0; y < height; ++y)
            (*rows)[y] = shrink->source.data() + static_cast<size_t>(y) * rowBytes;
        png_read_image(png, rows->data());
    } else {
        // Rows of a picture without interlacing arrive top to bottom, so one row buffer is enough
        // and is overwritten each time.
        shrink->source.resize(rowBytes);
    }
    uint32_t target = 0;
    uint32_t sourceRows = 0;
    for (uint32_t y = 0; y < height; ++y) {
        // The target is never taller than the source, so `to` grows by at most one per row and no
        // target row is left out. With 5 rows shrunk to 2, rows 0 to 2 go to target 0, and row 3
        // triggers its flush with sourceRows = 3.
        const uint32_t to = static_cast<uint32_t>(static_cast<uint64_t>(y) * targetHeight / height);
        if (to != target) {
            flushShrunkRow(shrink, sourceRows,
                           image->pixels.data() + static_cast<size_t>(target) * targetWidth * 4,
                           targetWidth);
            target = to;
            sourceRows = 0;
        }
        const uint8_t* row = shrink->source.data();
        if (interlaced)
            row += static_cast<size_t>(y) * rowBytes;
        else
            png_read_row(png, shrink->source.data(), nullptr);
        addShrunkRow(shrink, row, width, targetWidth);
        ++sourceRows;
    }
    // The last target row has no following row to trigger its flush.
    flushShrunkRow(shrink, sourceRows,
                   image->pixels.data() + static_cast<size_t>(target) * targetWidth * 4,
                   targetWidth);
}

// The size of a `width` x `height` picture scaled down to fit `maxSide`, at least 1 x 1.
void fittedSize(uint32_t width, uint32_t height, int maxSide, uint32_t* fitWidth,
                uint32_t* fitHeight) {
    const uint64_t side = static_cast<uint64_t>(maxSide);
    // The longer side becomes maxSide and the other follows in proportion, rounded: 1000 x 300
    // fitted to 256 gives 256 x 77. A very thin picture such as 4000 x 2 would round to a height
    // of 0, so 1 is the floor.
    const uint64_t longest = std::max(width, height);
    *fitWidth = width;
    *fitHeight = height;
    // Zero or less means no limit, which is how loadPngData asks for full size. The test also
    // covers a negative maxSide, which turns into a huge `side` above.
    if (maxSide <= 0 || longest <= side)
        return;
    *fitWidth =
        static_cast<uint32_t>(std::max<uint64_t>(1, (width * side + longest / 2) / longest));
    *fitHeight =
        static_cast<uint32_t>(std::max<uint64_t>(1, (height * side + longest / 2) / longest));
}

bool decode(png_structp png, png_infop info, ReadSource* source, Image* image,
            std::vector<png_bytep>* rows, ShrinkRows* shrink) {
    // An error in the libpng calls below lands here a second time with a nonzero value. The image
    // may be half filled by then; the caller resets it.
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_set_read_fn(png, source, readFromMemory);
    png_set_user_limits(png, Image::kMaxSide, Image::kMaxSide);
#ifdef PNG_IGNORE_ADLER32
    // Each data chunk's CRC already guards the compressed bytes; zlib's own checksum of the
    // inflated ones costs about a quarter of a decode.
    png_set_option(png, PNG_IGNORE_ADLER32, PNG_OPTION_ON);
#endif
    png_read_info(png, info);

    png_uint_32 width = 0, height = 0;
    int bitDepth = 0, colorType = 0;
    png_get_IHDR(png, info, &width, &height, &bitDepth, &colorType, nullptr, nullptr, nullptr);
    // The conversions up to the filler bring each colour type to 8-bit RGBA. The tests use the
    // type and depth stored in the file, not the result of earlier conversions: a palette picture
    // without transparency becomes RGB here and gets its fourth byte from the filler.
    if (colorType == PNG_COLOR_TYPE_PALETTE)
        png_set_palette_to_rgb(png);
    if (colorType == PNG_COLOR_TYPE_GRAY && bitDepth < 8)
        png_set_expand_gray_1_2_4_to_8(png);
    if (png_get_valid(png, info, PNG_INFO_tRNS))
        png_set_tRNS_to_alpha(png);
    if (bitDepth == 16)
        png_set_scale_16(png);
    if (colorType == PNG_COLOR_TYPE_GRAY || colorType == PNG_COLOR_TYPE_GRAY_ALPHA) {
        png_set_gray_to_rgb(png);
    }
    // An opaque alpha byte is added only when neither the colour type nor a tRNS chunk supplies
    // one; otherwise the pixel would already have four channels.
    if (!(colorType & PNG_COLOR_MASK_ALPHA) && !png_get_valid(png, info, PNG_INFO_tRNS)) {
        png_set_filler(png, 0xff, PNG_FILLER_AFTER);
    }
    png_set_interlace_handling(png);
    // Applies the conversions to `info`, so it has to follow them and precede png_get_rowbytes.
    png_read_update_info(png, info);
    // The buffers below are sized for four bytes a pixel; a longer row would be written past their
    // end. The error jumps back to the setjmp above.
    if (png_get_rowbytes(png, info) != static_cast<png_size_t>(width) * 4) {
        png_error(png, "unexpected row layout");
    }

    uint32_t fitWidth = 0, fitHeight = 0;
    fittedSize(width, height, shrink->maxSide, &fitWidth, &fitHeight);
    if (fitWidth != width || fitHeight != height) {
        image->width = static_cast<int>(fitWidth);
        image->height = static_cast<int>(fitHeight);
        image->pixels.resize(static_cast<size_t>(fitWidth) * fitHeight * 4);
        readShrunk(png, info, shrink, image, width, height, rows);
        return true;
    }
    image->pixels.resize(static_cast<size_t>(width) * height * 4);
    rows->resize(height);
    for (png_uint_32 y = 0; y < height; ++y) {
        (*rows)[y] = image->pixels.data() + static_cast<size_t>(y) * width * 4;
    }
    png_read_image(png, rows->data());
    image->width = static_cast<int>(width);
    image->height = static_cast<int>(height);
    return true;
}

bool encode(png_structp png, png_infop info, const Image* image, Image::PngRows filtering,
            std::vector<uint8_t>* out, std::vector<png_bytep>* rows) {
    // After a jump `out` may hold the start of a file, which encodePng clears.
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_set_write_fn(png, out, writeToVector, flushNothing);
    png_set_IHDR(png, info, static_cast<png_uint_32>(image->width),
                 static_cast<png_uint_32>(image->height), 8, PNG_COLOR_TYPE_RGB_ALPHA,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    // Screenshots and test pictures: the fastest level, a little larger files.
    png_set_compression_level(png, 1);
    // Like the compression level, the filter choice is made before any row is written.
    if (filtering == Image::PngRows::Unfiltered)
        png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
    png_write_info(png, info);
    rows->resize(static_cast<size_t>(image->height));
    for (int y = 0; y < image->height; ++y) {
        // libpng's row pointers are non-const, but writing only reads them.
        (*rows)[static_cast<size_t>(y)] = const_cast<png_bytep>(
            image->pixels.data() + static_cast<size_t>(y) * static_cast<size_t>(image->width) * 4);
    }
    png_write_image(png, rows->data());
    png_write_end(png, nullptr);
    return true;
}

}  // namespace

bool Image::loadPng(const std::string& path, std::string* why) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        *this = Image();
        setReason(why, "cannot be opened");
        return false;
    }
    std::vector<uint8_t> data((std::istreambuf_iterator<char>(in)),
                              std::istreambuf_iterator<char>());
    // Reaching the end of the file does not set the bad state; only a failed read does.
    if (in.bad()) {
        *this = Image();
        setReason(why, "cannot be read");
        return false;
    }
    return loadPngData(data.data(), data.size(), why);
}

bool Image::readPngSize(const std::string& path, int* width, int* height, std::string* why) {
    // The signature, then the header chunk: length, type, 13 bytes of data, checksum.
    uint8_t head[33];
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        setReason(why, "cannot be opened");
        return false;
    }
    in.read(reinterpret_cast<char*>(head), sizeof head);
    setReason(why, "not a PNG picture or damaged");
    // A file shorter than 33 bytes fails on the count, before the unread part of `head` is looked
    // at.
    if (in.gcount() != static_cast<std::streamsize>(sizeof head) || png_sig_cmp(head, 0, 8) != 0 ||
        readBigEndian(head + 8) != 13 || std::memcmp(head + 12, "IHDR", 4) != 0) {
        return false;
    }
    // The size first, as a full decode checks it: a huge claim is named as such.
    if (!headerSizeFits(head, sizeof head, why))
        return false;
    // The checksum covers the chunk's type and data, 4 + 13 = 17 bytes from offset 12, and is
    // stored right after them at 29. The inner crc32 call yields the starting value.
    if (readBigEndian(head + 29) != crc32(crc32(0, nullptr, 0), head + 12, 17))
        return false;
    const uint32_t w = readBigEndian(head + 16);
    const uint32_t h = readBigEndian(head + 20);
    // Outputs are written only once all checks have passed, so on failure the caller's width and
    // height keep their values.
    if (w == 0 || h == 0)
        return false;
    *width = static_cast<int>(w);
    *height = static_cast<int>(h);
    setReason(why, "");
    return true;
}

bool Image::loadPngData(const uint8_t* data, size_t size, std::string* why) {
    return loadPngDataFitting(data, size, 0, why);
}

bool Image::loadPngDataFitting(const uint8_t* data, size_t size, int maxSide, std::string* why) {
    *this = Image();
    // `data` must not point into this image's own pixels, which the reset above has dropped.
    setReason(why, "not a PNG picture or damaged");
    if (!data || size < 8 || png_sig_cmp(data, 0, 8) != 0)
        return false;
    if (!headerSizeFits(data, size, why))
        return false;
    png_structp png =
        png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, onPngError, onPngWarning);
    if (!png)
        return false;
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        return false;
    }
    // The signature check consumed nothing, so libpng starts at offset 0 and reads the signature
    // itself.
    ReadSource source{data, size, 0};
    std::vector<png_bytep> rows;
    ShrinkRows shrink;
    shrink.maxSide = maxSide;
    bool ok = false;
    // A failed resize inside decode throws instead of jumping; catching it here lets the libpng
    // structs be destroyed in both cases.
    try {
        ok = decode(png, info, &source, this, &rows, &shrink);
    } catch (const std::bad_alloc&) {
        ok = false;
    }
    png_destroy_read_struct(&png, &info, nullptr);
    if (!ok)
        *this = Image();
    else
        setReason(why, "");
    return ok;
}

std::vector<uint8_t> Image::encodePng(PngRows filtering) const {
    std::vector<uint8_t> out;
    // encode builds row pointers from width and height alone, so a pixel vector of another size
    // would be read out of bounds. An empty result is the sign of failure here.
    if (empty() || pixels.size() != static_cast<size_t>(width) * static_cast<size_t>(height) * 4) {
        return out;
    }
    png_structp png =
        png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, onPngError, onPngWarning);
    if (!png)
        return out;
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        return out;
    }
    std::vector<png_bytep> rows;
    bool ok = encode(png, info, this, filtering, &out, &rows);
    png_destroy_write_struct(&png, &info);
    if (!ok)
        out.clear();
    return out;
}

bool Image::savePng(const std::string& path, PngRows filtering) const {
    // Encoding comes before the file is opened with truncation, so a picture that cannot be
    // encoded leaves an existing file untouched.
    std::vector<uint8_t> data = encodePng(filtering);
    if (data.empty())
        return false;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out)
        return false;
    out.write(reinterpret_cast<const char*>(data.data()),
              static_cast<std::streamsize>(data.size()));
    // Closing writes out what is still buffered, so the failure test has to come after it to
    // notice a full disk.
    out.close();
    return !out.fail();
}

}  // namespace eng
