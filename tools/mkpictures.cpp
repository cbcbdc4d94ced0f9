// Writes the placeholder pictures of the asset pack. Every file named "pictures.txt" below the
// source folder lists pictures relative to its own folder, one per line:
//     name.png  width  height  #RRGGBB[AA]  [plain]  [label]
// Each picture is its colour with a darker two-pixel outline, so screenshots stay readable; a
// fully transparent colour gives a fully transparent picture (a blank layer to paint on), and
// "plain" one of the colour alone (a shade stretched over the screen has no shape to show). The
// rest of the line, if any, is a label written across the middle from the installed font (dark
// on a light colour, white on a dark one), so a button or a mark says what it is.
// Rows are stored unfiltered: the game decodes some of these on every start.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "engine/scene/Image.h"
#include "engine/ui/FontFace.h"
#include "engine/ui/TextMetrics.h"
#include "tools/AssetManifest.h"

namespace fs = std::filesystem;

namespace {

eng::Image makePicture(int w, int h, const uint8_t rgba[4], bool plain) {
    eng::Image image;
    image.width = w;
    image.height = h;
    image.pixels.resize(static_cast<size_t>(w) * h * 4);
    const int edge = (!plain && w >= 8 && h >= 8 && rgba[3] != 0) ? 2 : 0;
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

// Writes `label` centred on the picture, as large as fits 80% of its width and 60% of its height.
bool drawLabel(eng::Image& image, eng::FontFace& face, const std::string& label,
               const uint8_t rgba[4]) {
    std::vector<uint32_t> glyphs;
    for (const eng::Glyph& g : eng::TextMetrics::decodeUtf8(label)) {
        const uint32_t id = face.glyphId(g.codePoint);
        if (id == 0)
            return false;
        glyphs.push_back(id);
    }
    const auto widthAt = [&](float size) {
        float width = 0;
        for (uint32_t id : glyphs)
            width += face.advance(id, size);
        return width;
    };
    float size = image.height * 0.6f;
    const float width = widthAt(size);
    if (width > image.width * 0.8f)
        size *= image.width * 0.8f / width;
    if (size < 4)
        return true;  // too small a picture to say anything
    // Dark on light, white on dark.
    const bool light = rgba[0] * 299 + rgba[1] * 587 + rgba[2] * 114 > 150000;
    const uint8_t ink[3] = {static_cast<uint8_t>(light ? rgba[0] / 4 : 255),
                            static_cast<uint8_t>(light ? rgba[1] / 4 : 255),
                            static_cast<uint8_t>(light ? rgba[2] / 4 : 255)};
    float penX = (image.width - widthAt(size)) / 2;
    // Rows run top down; the baseline sits so the text's extent is centred.
    const float baseline = (image.height + face.ascender(size) - face.descender(size)) / 2;
    for (uint32_t id : glyphs) {
        const eng::GlyphBitmap& glyph = face.glyph(id, size);
        const int left = static_cast<int>(std::lround(penX)) + glyph.left;
        const int top = static_cast<int>(std::lround(baseline)) - glyph.top;
        for (int row = 0; row < glyph.height; ++row) {
            for (int col = 0; col < glyph.width; ++col) {
                const int x = left + col;
                const int y = top + row;
                if (x < 0 || y < 0 || x >= image.width || y >= image.height)
                    continue;
                const int cover = glyph.coverage[static_cast<size_t>(row) * glyph.width + col];
                uint8_t* p = &image.pixels[(static_cast<size_t>(y) * image.width + x) * 4];
                for (int c = 0; c < 3; ++c)
                    p[c] = static_cast<uint8_t>((ink[c] * cover + p[c] * (255 - cover)) / 255);
                p[3] = static_cast<uint8_t>(std::max<int>(p[3], cover));
            }
        }
        penX += face.advance(id, size);
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: mkpictures SOURCE_ASSETS OUTPUT_ASSETS LABEL_FONT_FILE\n");
        return 2;
    }
    const fs::path source = argv[1];
    const fs::path output = argv[2];
    const std::string fontFile = argv[3];
    eng::FontFace* face = nullptr;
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
            std::string label;
            std::getline(fields, label);
            label.erase(0, label.find_first_not_of(" \t"));
            label.erase(label.find_last_not_of(" \t\r") + 1);
            const bool plain = label == "plain" || label.rfind("plain ", 0) == 0;
            if (plain) {
                label.erase(0, 5);
                label.erase(0, label.find_first_not_of(" \t"));
            }
            eng::Image picture = makePicture(w, h, rgba, plain);
            if (!label.empty()) {
                if (!face && !(face = eng::FontFace::get(fontFile))) {
                    std::fprintf(stderr, "mkpictures: cannot open %s\n", fontFile.c_str());
                    ++failures;
                    return;
                }
                if (!drawLabel(picture, *face, label, rgba)) {
                    std::fprintf(stderr, "%s:%d: a character of the label is not in the font\n",
                                 line.manifest.c_str(), line.number);
                    ++failures;
                    return;
                }
            }
            fs::create_directories(out.parent_path());
            if (!picture.savePng(out.string(), eng::Image::PngRows::Unfiltered)) {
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
