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

    bool empty() const { return width <= 0 || height <= 0 || pixels.empty(); }
    // Decodes a PNG file or buffer through libpng; false (and the image left empty) on failure.
    bool loadPng(const std::string& path);
    bool loadPngData(const uint8_t* data, size_t size);
    bool savePng(const std::string& path) const;
    std::vector<uint8_t> encodePng() const;
};

}  // namespace eng
