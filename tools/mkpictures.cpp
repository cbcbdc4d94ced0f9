// Writes the placeholder pictures of the asset pack. Every file named "pictures.txt" below the
// source folder lists pictures relative to its own folder, one per line:
//     name.png  width  height  #RRGGBB[AA]
// Each picture is its colour with a darker two-pixel outline, so screenshots stay readable; a
// fully transparent colour gives a fully transparent picture (a blank layer to paint on).
// Rows are stored unfiltered: the game decodes some of these on every start.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>

#include "engine/scene/Image.h"
#include "tools/AssetManifest.h"

namespace fs = std::filesystem;

namespace {

eng::Image makePicture(int w, int h, const uint8_t rgba[4]) {
    eng::Image image;
    image.width = w;
    image.height = h;
    image.pixels.resize(static_cast<size_t>(w) * h * 4);
    const int edge = (w >= 8 && h >= 8 && rgba[3] != 0) ? 2 : 0;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            uint8_t* p = &image.pixels[(static_cast<size_t>(y) * w + x) * 4];
            bool border = x < edge || y < edge || x >= w - edge || y >= h - edge;
            for (int c = 0; c < 3; ++c)
                p[c] = border ? rgba[c] / 2 : rgba[c];
            p[3] = border ? 255 : rgba[3];
        }
    }
    return image;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: mkpictures SOURCE_ASSETS OUTPUT_ASSETS\n");
        return 2;
    }
    const fs::path source = argv[1];
    const fs::path output = argv[2];
    int failures = 0;
    int written = 0;
    tools::forEachManifestLine(
        source, output, "pictures.txt", [&](const tools::ManifestLine& line) {
            std::istringstream fields(line.text);
            std::string name, colour;
            int w = 0, h = 0;
            uint8_t rgba[4];
            if (!(fields >> name >> w >> h >> colour) || w <= 0 || h <= 0 || w > 4096 || h > 4096 ||
                !tools::parseColour(colour, rgba) || name.find("..") != std::string::npos) {
                std::fprintf(stderr, "%s:%d: bad picture line\n", line.manifest.c_str(),
                             line.number);
                ++failures;
                return;
            }
            const fs::path out = line.folder / name;
            if (tools::upToDate(out, line.manifest, argv[0]))
                return;
            fs::create_directories(out.parent_path());
            if (!makePicture(w, h, rgba).savePng(out.string(), eng::Image::PngRows::Unfiltered)) {
                std::fprintf(stderr, "%s: cannot write\n", out.c_str());
                ++failures;
                return;
            }
            ++written;
        });
    if (written)
        std::printf("mkpictures: %d pictures written\n", written);
    return failures ? 1 : 0;
}
