#pragma once

#include <functional>
#include <ostream>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/base/Types.h"
#include "engine/scene/Image.h"
#include "engine/scene/Texture.h"

namespace eng::test {

// A straight-alpha picture whose pixel (x, y), rows top first, is `at(x, y)`.
inline Image makeImage(int w, int h, const std::function<Color4B(int, int)>& at) {
    Image image;
    image.width = w;
    image.height = h;
    image.pixels.resize(static_cast<size_t>(w) * h * 4);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            Color4B c = at(x, y);
            uint8_t* p = &image.pixels[(static_cast<size_t>(y) * w + x) * 4];
            p[0] = c.r;
            p[1] = c.g;
            p[2] = c.b;
            p[3] = c.a;
        }
    }
    return image;
}

inline Image solidImage(int w, int h, const Color4B& color) {
    return makeImage(w, h, [&](int, int) { return color; });
}

// Every pixel of a small picture told apart by its colour.
inline Color4B numbered(int x, int y) {
    return Color4B(static_cast<uint8_t>(10 + x * 40), static_cast<uint8_t>(10 + y * 40), 99, 255);
}

inline Color4B pixelAt(const Image& image, int x, int y) {
    const uint8_t* p = &image.pixels[(static_cast<size_t>(y) * image.width + x) * 4];
    return Color4B(p[0], p[1], p[2], p[3]);
}

}  // namespace eng::test

namespace eng {
inline void PrintTo(const Color4B& c, std::ostream* os) {
    *os << "(" << int(c.r) << ", " << int(c.g) << ", " << int(c.b) << ", " << int(c.a) << ")";
}
}  // namespace eng
