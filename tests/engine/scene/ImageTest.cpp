/*
 * Checks that PNG bytes decode to 8-bit RGBA with straight alpha, that pixels survive encoding and
 * decoding, and that damaged or oversized input is refused with the image left empty. Input comes
 * from two sources: fixtures written directly through libpng in many colour layouts, and the
 * image's own encoder, whose output is then cut or patched for the failure cases. Pixel
 * comparisons are exact, so a rounding change in the decoder shows up here. One helper looks below
 * the decoder at the inflated rows, because equal pixels alone cannot tell whether rows were
 * filtered. The tests share no state; those that need files write them to a temporary directory of
 * their own.
 */
#include "engine/scene/Image.h"

#include <gtest/gtest.h>
#include <png.h>
#include <zlib.h>

#include <algorithm>
#include <csetjmp>
#include <cstring>
#include <string>
#include <vector>

#include "tests/engine/TempDir.h"

namespace eng {
namespace {

// A PNG written straight through libpng in a chosen format, to feed the decoder layouts our own
// encoder never produces.
struct Fixture {
    const char* name;
    int width;
    int height;
    int colorType;
    // Bits per sample, not per pixel: 16-bit RGBA takes 8 bytes a pixel, while a 2-bit palette row
    // packs four pixels into one byte.
    int bitDepth;
    std::vector<uint8_t> packedRows;  // rows back to back, in the file's own layout
    std::vector<png_color> palette;
    std::vector<uint8_t> paletteAlpha;  // tRNS for palette pictures
    bool interlaced;
    // Left empty where a test compares against its own pixels, since encoding a fixture does not
    // read it.
    std::vector<uint8_t> expected;  // RGBA
};

// libpng calls this many times for one picture, each time with the next piece of the file, so it
// appends. The I/O pointer is the output vector registered through png_set_write_fn.
void writeBytes(png_structp png, png_bytep data, png_size_t length) {
    auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

// Needs `rows` already sized to the picture's height. The vectors belong to the caller because
// libpng reports an error by a longjmp back to the setjmp below, and a jump over a local with a
// destructor is undefined behaviour. That is also why everything arrives by pointer and the locals
// here are plain values.
bool writeFixture(png_structp png, png_infop info, const Fixture* f, std::vector<uint8_t>* out,
                  std::vector<png_bytep>* rows) {
    // setjmp returns 0 when first called and nonzero when libpng jumps back after an error. It has
    // to come before the other libpng calls, which would otherwise have no valid place to return
    // to.
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_set_write_fn(png, out, writeBytes, nullptr);
    png_set_IHDR(png, info, f->width, f->height, f->bitDepth, f->colorType,
                 f->interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (!f->palette.empty()) {
        png_set_PLTE(png, info, f->palette.data(), static_cast<int>(f->palette.size()));
    }
    // The alpha list may be shorter than the palette; entries past its end count as opaque. The
    // last argument is a transparent colour for pictures without a palette, so it is null here.
    if (!f->paletteAlpha.empty()) {
        png_set_tRNS(png, info, f->paletteAlpha.data(), static_cast<int>(f->paletteAlpha.size()),
                     nullptr);
    }
    png_write_info(png, info);
    // The row length follows from the data, so it holds for depths below 8 bits too: the 2 x 2
    // palette picture has 4 / 2 = 2 bytes a row, the 3 x 3 RGB one 27 / 3 = 9. This relies on each
    // row filling whole bytes and on a height above zero.
    size_t stride = f->packedRows.size() / static_cast<size_t>(f->height);
    for (int y = 0; y < f->height; ++y) {
        (*rows)[static_cast<size_t>(y)] = const_cast<png_bytep>(f->packedRows.data() + y * stride);
    }
    // Takes the whole picture at once and runs the seven Adam7 passes itself when interlacing is
    // on, so both kinds of fixture share this path.
    png_write_image(png, rows->data());
    png_write_end(png, nullptr);
    return true;
}

// Owns what must outlive a jump out of the writer: the libpng structs, the output and the row
// pointers. The structs are therefore released here, on success and failure alike.
std::vector<uint8_t> encodeFixture(const Fixture& f) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    std::vector<uint8_t> out;
    std::vector<png_bytep> rows(static_cast<size_t>(f.height));
    bool ok = writeFixture(png, info, &f, &out, &rows);
    png_destroy_write_struct(&png, &info);
    // EXPECT rather than ASSERT, because ASSERT returns without a value and cannot be used in a
    // function that returns one. After a failure the caller gets whatever bytes were written so
    // far.
    EXPECT_TRUE(ok) << f.name;
    return out;
}

std::vector<Fixture> fixtures() {
    std::vector<Fixture> list;
    // 2 x 2 palette, 8 bit, entry 2 half transparent, entry 3 without a tRNS value (opaque).
    list.push_back({"palette 8 bit with tRNS",
                    2,
                    2,
                    PNG_COLOR_TYPE_PALETTE,
                    8,
                    {0, 1, 2, 3},
                    {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {9, 8, 7}},
                    {0, 255, 128},
                    false,
                    {255, 0, 0, 0, 0, 255, 0, 255, 0, 0, 255, 128, 9, 8, 7, 255}});
    // 4 x 1 palette, 2 bits per pixel: indices 3 2 1 0 packed in one byte.
    list.push_back({"palette 2 bit",
                    4,
                    1,
                    PNG_COLOR_TYPE_PALETTE,
                    2,
                    {0b11100100},
                    {{10, 10, 10}, {20, 20, 20}, {30, 30, 30}, {40, 40, 40}},
                    {},
                    false,
                    {40, 40, 40, 255, 30, 30, 30, 255, 20, 20, 20, 255, 10, 10, 10, 255}});
    // A grey sample is repeated into red, green and blue, and a picture without transparency gets
    // alpha 255.
    list.push_back({"grey 8 bit",
                    2,
                    1,
                    PNG_COLOR_TYPE_GRAY,
                    8,
                    {0, 200},
                    {},
                    {},
                    false,
                    {0, 0, 0, 255, 200, 200, 200, 255}});
    // 8 x 1 grey, 1 bit: 10110000.
    list.push_back({"grey 1 bit",
                    8,
                    1,
                    PNG_COLOR_TYPE_GRAY,
                    1,
                    {0b10110000},
                    {},
                    {},
                    false,
                    {255, 255, 255, 255, 0, 0, 0, 255, 255, 255, 255, 255, 255, 255, 255, 255,
                     0,   0,   0,   255, 0, 0, 0, 255, 0,   0,   0,   255, 0,   0,   0,   255}});
    // One pixel wide and two high, so the order of rows matters: a decoder that put the bottom row
    // first would give 60 before 50.
    list.push_back({"grey with alpha",
                    1,
                    2,
                    PNG_COLOR_TYPE_GRAY_ALPHA,
                    8,
                    {50, 0, 60, 255},
                    {},
                    {},
                    false,
                    {50, 50, 50, 0, 60, 60, 60, 255}});
    list.push_back({"rgb 8 bit",
                    2,
                    1,
                    PNG_COLOR_TYPE_RGB,
                    8,
                    {1, 2, 3, 4, 5, 6},
                    {},
                    {},
                    false,
                    {1, 2, 3, 255, 4, 5, 6, 255}});
    // 16 bit samples scale to 8 bit: 0xffff -> 255, 0x8080 -> 128, 0 -> 0.
    list.push_back({"rgba 16 bit",
                    1,
                    1,
                    PNG_COLOR_TYPE_RGB_ALPHA,
                    16,
                    {0xff, 0xff, 0x80, 0x80, 0, 0, 0x80, 0x80},
                    {},
                    {},
                    false,
                    {255, 128, 0, 128}});
    // 0x8080 is 32896, and 32896 / 257 is exactly 128, as 65535 / 255 is 257.
    list.push_back({"grey 16 bit",
                    1,
                    1,
                    PNG_COLOR_TYPE_GRAY,
                    16,
                    {0x80, 0x80},
                    {},
                    {},
                    false,
                    {128, 128, 128, 255}});
    // Interlaced 3 x 3 RGB, pixel i has colour (i, 2i, 3i).
    Fixture interlaced{"rgb interlaced", 3, 3, PNG_COLOR_TYPE_RGB, 8, {}, {}, {}, true, {}};
    // Pixels run row by row, so the last pixel of the middle row is i = 5 with colour (5, 10, 15).
    // Nine distinct colours reveal a pixel put in the wrong place by an interlace pass. The
    // largest value is 3 * 8 = 24, so nothing wraps; the casts are there because a braced list
    // does not allow narrowing from int.
    for (uint8_t i = 0; i < 9; ++i) {
        interlaced.packedRows.insert(interlaced.packedRows.end(),
                                     {i, uint8_t(2 * i), uint8_t(3 * i)});
        interlaced.expected.insert(interlaced.expected.end(),
                                   {i, uint8_t(2 * i), uint8_t(3 * i), 255});
    }
    list.push_back(interlaced);
    return list;
}

TEST(ImageTest, DecodesEveryLayoutToStraightRgbaTopRowFirst) {
    for (const Fixture& f : fixtures()) {
        SCOPED_TRACE(f.name);
        std::vector<uint8_t> png = encodeFixture(f);
        Image image;
        // A failed load ends the whole test here, so later fixtures are not tried; the trace names
        // the layout that failed.
        ASSERT_TRUE(image.loadPngData(png.data(), png.size()));
        EXPECT_EQ(image.width, f.width);
        EXPECT_EQ(image.height, f.height);
        EXPECT_EQ(image.pixels, f.expected);
    }
}

TEST(ImageTest, EncodeDecodeRoundTripKeepsStraightAlpha) {
    Image image;
    image.width = 3;
    image.height = 2;
    // Top row red, green, blue at varied alpha; bottom row keeps colour under zero alpha.
    image.pixels = {255, 0,  0,  255, 0,   255, 0,  128, 0, 0, 255, 1,
                    17,  34, 51, 0,   200, 100, 50, 0,   0, 0, 0,   255};
    test::TempDir dir;
    std::string path = dir / "round.png";
    ASSERT_TRUE(image.savePng(path));
    Image back;
    ASSERT_TRUE(back.loadPng(path));
    EXPECT_EQ(back.width, 3);
    EXPECT_EQ(back.height, 2);
    EXPECT_EQ(back.pixels, image.pixels);

    // The same picture again through memory instead of a file, so both ways in and out are held to
    // the same pixels.
    std::vector<uint8_t> encoded = image.encodePng();
    Image fromMemory;
    ASSERT_TRUE(fromMemory.loadPngData(encoded.data(), encoded.size()));
    EXPECT_EQ(fromMemory.pixels, image.pixels);

    // A 3 x 2 picture needs 24 bytes; with 23 the encoder must return nothing rather than read
    // past the end. An image with no pixels likewise encodes to nothing.
    Image wrongSize = image;
    wrongSize.pixels.pop_back();
    EXPECT_TRUE(wrongSize.encodePng().empty());
    EXPECT_TRUE(Image().encodePng().empty());
}

// The filter byte that starts each row of an 8-bit RGBA PNG's inflated data.
std::vector<int> rowFilters(const std::vector<uint8_t>& png, int width, int height) {
    std::vector<uint8_t> deflated;
    // Chunks start after the 8-byte signature. Each has 12 bytes besides its data: a 4-byte
    // length, a 4-byte type and a 4-byte CRC.
    for (size_t at = 8; at + 12 <= png.size();) {
        // PNG stores the length with its highest byte first, and it counts the data alone.
        const size_t length = (size_t{png[at]} << 24) | (size_t{png[at + 1]} << 16) |
                              (size_t{png[at + 2]} << 8) | png[at + 3];
        // The compressed data may be split over several IDAT chunks that form one zlib stream, so
        // they are joined before inflating.
        if (std::memcmp(&png[at + 4], "IDAT", 4) == 0)
            deflated.insert(deflated.end(), png.begin() + at + 8, png.begin() + at + 8 + length);
        at += 12 + length;
    }
    // Four bytes a pixel plus the filter byte: a row 16 pixels wide takes 65 bytes, and 12 such
    // rows 780. This holds only for 8-bit RGBA that is not interlaced.
    const size_t stride = static_cast<size_t>(width) * 4 + 1;
    std::vector<uint8_t> raw(stride * height);
    // Carries the buffer's capacity into uncompress and the number of bytes produced back out. A
    // result of any other size gives an empty list, which the caller's comparisons reject.
    uLongf rawSize = raw.size();
    if (uncompress(raw.data(), &rawSize, deflated.data(), deflated.size()) != Z_OK ||
        rawSize != raw.size())
        return {};
    std::vector<int> filters;
    for (int y = 0; y < height; ++y)
        filters.push_back(raw[y * stride]);
    return filters;
}

TEST(ImageTest, UnfilteredRowsDecodeToTheSamePixels) {
    // A gradient, on which the adaptive encoder filters rows.
    Image image;
    image.width = 16;
    image.height = 12;
    // The four channels stay within 0 to 255 over the whole picture (the largest are 240, 220, 148
    // and 255), so the cast never wraps and the gradient stays smooth.
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x)
            for (int c : {x * 16, y * 20, x * 4 + y * 8, 255 - y * 10})
                image.pixels.push_back(static_cast<uint8_t>(c));
    const std::vector<uint8_t> filtered = image.encodePng();
    const std::vector<uint8_t> plain = image.encodePng(Image::PngRows::Unfiltered);
    const std::vector<int> filteredRows = rowFilters(filtered, image.width, image.height);
    ASSERT_EQ(filteredRows.size(), 12u);
    // Without at least one filtered row here, the comparison with the unfiltered encoding would
    // prove nothing.
    EXPECT_TRUE(std::any_of(filteredRows.begin(), filteredRows.end(), [](int f) { return f; }));
    // Filter type 0 means the row is stored as it is, and all 12 rows must have it.
    EXPECT_EQ(rowFilters(plain, image.width, image.height), std::vector<int>(12, 0));
    for (const std::vector<uint8_t>* bytes : {&filtered, &plain}) {
        Image back;
        ASSERT_TRUE(back.loadPngData(bytes->data(), bytes->size()));
        EXPECT_EQ(back.pixels, image.pixels);
    }
    test::TempDir dir;
    ASSERT_TRUE(image.savePng(dir / "plain.png", Image::PngRows::Unfiltered));
    Image fromFile;
    ASSERT_TRUE(fromFile.loadPng(dir / "plain.png"));
    EXPECT_EQ(fromFile.pixels, image.pixels);
}

TEST(ImageTest, CorruptDataFailsAndLeavesTheImageEmpty) {
    Image source;
    source.width = 8;
    source.height = 8;
    source.pixels.assign(8 * 8 * 4, 0);
    for (size_t i = 0; i < source.pixels.size(); ++i)
        source.pixels[i] = uint8_t(i * 7);
    const std::vector<uint8_t> good = source.encodePng();
    // The cases below index into these bytes and compare the first 33, so the encoding must be
    // long enough for that.
    ASSERT_GT(good.size(), 60u);

    std::vector<uint8_t> truncated(good.begin(), good.begin() + good.size() / 2);
    std::vector<uint8_t> signatureOnly(good.begin(), good.begin() + 8);
    std::vector<uint8_t> flipped = good;
    flipped[45] ^= 0xff;  // inside the compressed image data
    std::vector<uint8_t> badHeader = good;
    // The width starts at byte 16, after the signature and the header chunk's length and type.
    // Setting its highest byte turns 8 into 0xff000008, which is 4278190088.
    badHeader[16] = 0xff;  // width of 4 billion
    std::vector<uint8_t> text{'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd'};
    struct Case {
        const char* name;
        std::vector<uint8_t> data;
    };
    const Case cases[] = {{"empty", {}},
                          {"not a png", text},
                          {"signature only", signatureOnly},
                          {"truncated", truncated},
                          {"flipped byte", flipped},
                          {"bad header", badHeader}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Image image;
        image.width = 5;  // stale contents must not survive a failed load
        image.pixels.assign(4, 1);
        EXPECT_FALSE(image.loadPngData(c.data.data(), c.data.size()));
        EXPECT_TRUE(image.empty());
        EXPECT_EQ(image.width, 0);
        EXPECT_TRUE(image.pixels.empty());
    }
    Image missing;
    EXPECT_FALSE(missing.loadPng("/nonexistent/picture.png"));

    // The header's size is read without decoding: damage after the header passes unseen, a
    // damaged or missing header is refused.
    test::TempDir dir;
    auto sizeOf = [&dir](const char* name, const std::vector<uint8_t>& data, int* width,
                         int* height) {
        return Image::readPngSize(dir.write(name, std::string(data.begin(), data.end())), width,
                                  height);
    };
    int width = 0, height = 0;
    EXPECT_TRUE(sizeOf("good.png", good, &width, &height));
    EXPECT_EQ(width, 8);
    EXPECT_EQ(height, 8);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The signature and the header chunk take 8 + 25 = 33 bytes. The verdict is worked out
        // from the data rather than listed per case, since whether the truncated file keeps its
        // header depends on how long the encoding is. The size is tested first so that a short
        // case is not read past its end.
        const bool headerIntact =
            c.data.size() >= 33 && std::equal(good.begin(), good.begin() + 33, c.data.begin());
        // Cleared on each pass, or the 8 read from an earlier case would hide a refusal that
        // leaves the outputs alone.
        width = height = 0;
        EXPECT_EQ(sizeOf("case.png", c.data, &width, &height), headerIntact);
        EXPECT_EQ(width, headerIntact ? 8 : 0);
    }
    std::string why;
    EXPECT_FALSE(Image::readPngSize("/nonexistent/picture.png", &width, &height, &why));
    EXPECT_EQ(why, "cannot be opened");
}

// A picture above the limit on either side is refused from its header with the reason: the
// header of a 130 KB file can claim 8192 x 4096, whose pixels alone would take 128 MB.
TEST(ImageTest, APictureLargerThanTheLimitIsRefusedBeforeDecoding) {
    // Builds a valid encoded picture of the given size with all bytes the same, so even the sides
    // just past the limit stay small.
    auto picture = [](int width, int height) {
        Image image;
        image.width = width;
        image.height = height;
        image.pixels.assign(static_cast<size_t>(width) * static_cast<size_t>(height) * 4, 9);
        return image.encodePng();
    };
    std::vector<uint8_t> claimsHuge = picture(2, 1);
    const uint8_t huge[8] = {0, 0, 0x20, 0, 0, 0, 0x10, 0};  // 8192 x 4096, the CRC left stale
    // Overwrites width and height, which lie side by side at bytes 16 to 23: 0x2000 is 8192 and
    // 0x1000 is 4096. The size must be given as the reason even though the checksum no longer
    // matches.
    std::copy(huge, huge + 8, claimsHuge.begin() + 16);
    struct Case {
        const char* name;
        std::vector<uint8_t> data;
        const char* reason;
    };
    const Case cases[] = {
        {"8192 x 4096 in the header", claimsHuge, "8192 x 4096 is larger than 4096 on a side"},
        {"one column too wide", picture(Image::kMaxSide + 1, 1), "4097 x 1 is larger"},
        {"one row too tall", picture(1, Image::kMaxSide + 1), "1 x 4097 is larger"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Image image;
        std::string why;
        EXPECT_FALSE(image.loadPngData(c.data.data(), c.data.size(), &why));
        EXPECT_TRUE(image.empty());
        EXPECT_NE(why.find(c.reason), std::string::npos) << why;
    }
    // The header alone gives the same verdict without decoding.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempDir dir;
        const std::string path = dir.write("huge.png", std::string(c.data.begin(), c.data.end()));
        int width = 0, height = 0;
        std::string why;
        EXPECT_FALSE(Image::readPngSize(path, &width, &height, &why));
        EXPECT_NE(why.find(c.reason), std::string::npos) << why;
    }
    // The limit itself is allowed: 4096 on a side loads, 4097 does not. A successful load must
    // also clear the reason left by an earlier call.
    const std::vector<uint8_t> atTheLimit = picture(Image::kMaxSide, 2);
    Image image;
    std::string why = "stale";
    ASSERT_TRUE(image.loadPngData(atTheLimit.data(), atTheLimit.size(), &why));
    EXPECT_EQ(image.width, Image::kMaxSide);
    EXPECT_EQ(why, "");
}

// Scaled down on decode, each pixel averages the block it covers weighted by alpha: a
// transparent pixel lends no colour. Rows streamed and an interlaced picture read whole agree.
TEST(ImageTest, AFittingDecodeAveragesEachBlockByAlphaAndKeepsTheAspect) {
    // 4 x 2 RGBA: the left 2 x 2 block opaque red beside transparent blue, the right one grey
    // levels 0, 100, 200, 255.
    const std::vector<uint8_t> rows = {
        255, 0, 0, 255, 0, 0, 255, 0, 0,   0,   0,   255, 100, 100, 100, 255,
        255, 0, 0, 255, 0, 0, 255, 0, 200, 200, 200, 255, 255, 255, 255, 255,
    };
    // Left block: alpha averages (255 + 0 + 255 + 0) / 4 = 127.5, rounded to 128, and the colour
    // stays pure red because the blue pixels weigh nothing. Right block: all opaque, so (0 + 100 +
    // 200 + 255) / 4 = 138.75, rounded to 139.
    const std::vector<uint8_t> shrunk = {255, 0, 0, 128, 139, 139, 139, 255};
    for (bool interlaced : {false, true}) {
        SCOPED_TRACE(interlaced ? "interlaced" : "rows");
        const Fixture f{"4 x 2", 4, 2, PNG_COLOR_TYPE_RGB_ALPHA, 8, rows, {}, {}, interlaced, {}};
        const std::vector<uint8_t> png = encodeFixture(f);
        Image image;
        std::string why = "stale";
        ASSERT_TRUE(image.loadPngDataFitting(png.data(), png.size(), 2, &why));
        EXPECT_EQ(why, "");
        EXPECT_EQ(image.width, 2);
        EXPECT_EQ(image.height, 1);
        EXPECT_EQ(image.pixels, shrunk);
        // A picture that fits is read as it is.
        ASSERT_TRUE(image.loadPngDataFitting(png.data(), png.size(), 4));
        EXPECT_EQ(image.width, 4);
        EXPECT_EQ(image.pixels, rows);
    }
    struct Size {
        int width, height, maxSide, fitWidth, fitHeight;
    };
    // The longer side becomes the limit and the other follows in proportion: 300 x 200 within 150
    // gives 200 * 150 / 300 = 100. A side never drops below one pixel, as 2000 x 1 within 96
    // shows, and a picture that already fits is not enlarged, as 96 x 96 within 140 shows.
    const Size sizes[] = {{1024, 1024, 140, 140, 140}, {1000, 10, 100, 100, 1},
                          {10, 1000, 100, 1, 100},     {300, 200, 150, 150, 100},
                          {2000, 1, 96, 96, 1},        {96, 96, 140, 96, 96}};
    for (const Size& size : sizes) {
        Image source;
        source.width = size.width;
        source.height = size.height;
        // Colour and alpha are both 77, so weighting by alpha and dividing it out again must
        // return exactly 77 however unevenly the blocks divide.
        source.pixels.assign(static_cast<size_t>(size.width) * size.height * 4, 77);
        const std::vector<uint8_t> png = source.encodePng();
        Image image;
        ASSERT_TRUE(image.loadPngDataFitting(png.data(), png.size(), size.maxSide));
        EXPECT_EQ(image.width, size.fitWidth) << size.width << " x " << size.height;
        EXPECT_EQ(image.height, size.fitHeight) << size.width << " x " << size.height;
        // The expected length is taken from the result itself, so this checks values only; the two
        // checks above cover the size.
        EXPECT_EQ(image.pixels, std::vector<uint8_t>(image.pixels.size(), 77));
    }
    // Damage found while shrinking leaves the image empty.
    Image big;
    big.width = big.height = 64;
    big.pixels.assign(64 * 64 * 4, 5);
    std::vector<uint8_t> png = big.encodePng();
    png.resize(png.size() / 2);
    Image image;
    EXPECT_FALSE(image.loadPngDataFitting(png.data(), png.size(), 8));
    EXPECT_TRUE(image.empty());
    EXPECT_EQ(image.width, 0);
}

}  // namespace
}  // namespace eng
