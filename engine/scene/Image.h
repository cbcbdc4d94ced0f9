#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace eng {

// Straight-alpha RGBA pixels, rows top first.
struct Image {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> pixels;  // width * height * 4

    // The widest and tallest picture read: the texture limit of most phones.
    static constexpr int kMaxSide = 4096;

    bool empty() const { return width <= 0 || height <= 0 || pixels.empty(); }
    // Decodes a PNG file or buffer through libpng; false (and the image left empty) on failure,
    // with the reason in `why` when one is given. A picture wider or taller than kMaxSide is
    // refused from its header, before anything is decoded.
    bool loadPng(const std::string& path, std::string* why = nullptr);
    bool loadPngData(const uint8_t* data, size_t size, std::string* why = nullptr);
    // As loadPngData, scaled down on decode so that neither side exceeds `maxSide` (each pixel
    // the alpha-weighted average of the pixels it covers, the aspect kept); a picture that fits
    // is read as it is. The full-size pixels are never held at once, except for an interlaced
    // picture, whose passes need them.
    bool loadPngDataFitting(const uint8_t* data, size_t size, int maxSide,
                            std::string* why = nullptr);
    // The size a PNG file's header gives, without decoding it: false (with the reason) for a
    // file that cannot be read, is no PNG, or is larger than kMaxSide. Its pixels may still
    // turn out damaged when decoded.
    static bool readPngSize(const std::string& path, int* width, int* height,
                            std::string* why = nullptr);
    // How rows are filtered before compression. Adaptive filters make smaller files of
    // gradients and photos; unfiltered rows decode with a plain copy (libpng undoes the other
    // filters a byte at a time), which suits flat pictures read on every start.
    enum class PngRows { Filtered, Unfiltered };
    bool savePng(const std::string& path, PngRows rows = PngRows::Filtered) const;
    std::vector<uint8_t> encodePng(PngRows rows = PngRows::Filtered) const;
};

}  // namespace eng
