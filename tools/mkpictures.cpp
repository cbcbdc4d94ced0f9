// Writes the placeholder pictures of the asset pack. Every file named "pictures.txt" below the
// source folder lists pictures relative to its own folder, one per line:
//     name.png  width  height  #RRGGBB[AA]
// Each picture is its colour with a darker two-pixel outline, so screenshots stay readable; a
// fully transparent colour gives a fully transparent picture (a blank layer to paint on).
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "engine/scene/Image.h"

namespace fs = std::filesystem;

namespace {

bool parseColour(const std::string& text, uint8_t rgba[4]) {
    if (text.size() != 7 && text.size() != 9)
        return false;
    if (text[0] != '#')
        return false;
    rgba[3] = 255;
    for (size_t i = 1, c = 0; i < text.size(); i += 2, ++c) {
        char* end = nullptr;
        std::string pair = text.substr(i, 2);
        long v = std::strtol(pair.c_str(), &end, 16);
        if (*end != '\0')
            return false;
        rgba[c] = static_cast<uint8_t>(v);
    }
    return true;
}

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

bool upToDate(const fs::path& out, const fs::path& manifest) {
    std::error_code ec;
    return fs::exists(out, ec) && fs::last_write_time(out, ec) >= fs::last_write_time(manifest, ec);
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
    for (const auto& entry : fs::recursive_directory_iterator(source)) {
        if (!entry.is_regular_file() || entry.path().filename() != "pictures.txt")
            continue;
        const fs::path manifest = entry.path();
        const fs::path folder = output / fs::relative(manifest.parent_path(), source);
        std::ifstream in(manifest);
        std::string line;
        int lineNo = 0;
        while (std::getline(in, line)) {
            ++lineNo;
            if (line.empty() || line[0] == '#')
                continue;
            std::istringstream fields(line);
            std::string name, colour;
            int w = 0, h = 0;
            uint8_t rgba[4];
            if (!(fields >> name >> w >> h >> colour) || w <= 0 || h <= 0 || w > 4096 || h > 4096 ||
                !parseColour(colour, rgba) || name.find("..") != std::string::npos) {
                std::fprintf(stderr, "%s:%d: bad picture line\n", manifest.c_str(), lineNo);
                ++failures;
                continue;
            }
            const fs::path out = folder / name;
            if (upToDate(out, manifest))
                continue;
            fs::create_directories(out.parent_path());
            if (!makePicture(w, h, rgba).savePng(out.string())) {
                std::fprintf(stderr, "%s: cannot write\n", out.c_str());
                ++failures;
                continue;
            }
            ++written;
        }
    }
    if (written)
        std::printf("mkpictures: %d pictures written\n", written);
    return failures ? 1 : 0;
}
