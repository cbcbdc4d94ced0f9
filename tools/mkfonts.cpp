// Writes the placeholder bitmap fonts of the asset pack from an installed font, so the repository
// holds no font binaries. Every file named "fonts.txt" below the source folder lists fonts
// relative to its own folder, one per line:
//     name.fnt  size  characters  [#RRGGBB]
// Each becomes an AngelCode BMFont text file with one page picture, "name_0.png", holding the
// characters (and a space) rasterised at `size` pixels in the colour (white by default), with the
// kerning the font's shaping applies between them.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/base/Utf8.h"
#include "engine/scene/Image.h"
#include "engine/ui/FontFace.h"
#include "engine/ui/TextMetrics.h"
#include "engine/ui/TextShaper.h"
#include "tools/AssetManifest.h"

namespace fs = std::filesystem;

namespace {

constexpr int kPageWidth = 256;
constexpr int kGap = 2;  // between glyphs on the page, so filtering never bleeds

// The rounded advance goes into the font file; the exact one is kept for working out kerning,
// where rounding each glyph first would distort the result.
struct Placed {
    char32_t codePoint = 0;
    eng::GlyphBitmap bitmap;  // a copy: the face's cache may start over
    int x = 0, y = 0, advance = 0;
    float exactAdvance = 0;
};

// Packs the glyphs, draws and saves the page, and writes the .fnt last. That order matters because
// main() judges freshness by the .fnt alone: if the page fails, no new .fnt makes the font look
// finished.
bool writeFont(eng::FontFace& face, const std::string& fontFile, const fs::path& out, int size,
               const std::u32string& characters, const uint8_t rgb[4]) {
    const float px = static_cast<float>(size);
    const int base = static_cast<int>(std::lround(face.ascender(px)));
    const int lineHeight =
        static_cast<int>(std::lround(face.ascender(px) + face.descender(px) + face.lineGap(px)));

    // Shelf packing, left to right and down.
    std::vector<Placed> placed;
    int x = kGap, y = kGap, shelf = 0;
    for (char32_t c : characters) {
        const uint32_t id = face.glyphId(c);
        // Glyph 0 is the font's "missing character" shape, so the font is given up rather than
        // filled with placeholder boxes.
        if (id == 0) {
            std::fprintf(stderr, "%s: U+%04X not in the font\n", out.c_str(),
                         static_cast<unsigned>(c));
            return false;
        }
        Placed p;
        p.codePoint = c;
        p.bitmap = face.glyph(id, px);
        p.exactAdvance = face.advance(id, px);
        p.advance = static_cast<int>(std::lround(p.exactAdvance));
        // Starts a new shelf when the glyph and its gap would pass the right edge. Widths 100, 100
        // and 60 go to x = 2 and 104; the third would end at 206 + 60 + 2 = 268, over 256, so it
        // returns to x = 2. With a tallest glyph of 30, y goes from 2 to 34.
        if (x + p.bitmap.width + kGap > kPageWidth) {
            x = kGap;
            y += shelf + kGap;
            shelf = 0;
        }
        p.x = x;
        p.y = y;
        x += p.bitmap.width + kGap;
        shelf = std::max(shelf, p.bitmap.height);
        placed.push_back(p);
    }
    // The height doubles until the last shelf and its gap fit: a need of 70 rows goes 16, 32, 64,
    // 128.
    int height = 16;
    while (height < y + shelf + kGap)
        height *= 2;
    if (height > eng::Image::kMaxSide) {
        std::fprintf(stderr, "%s: too many characters for one page\n", out.c_str());
        return false;
    }

    eng::Image page;
    page.width = kPageWidth;
    page.height = height;
    // Starting from zeros leaves the gaps and unused space fully transparent.
    page.pixels.assign(static_cast<size_t>(kPageWidth) * height * 4, 0);
    for (const Placed& p : placed) {
        for (int row = 0; row < p.bitmap.height; ++row) {
            for (int col = 0; col < p.bitmap.width; ++col) {
                uint8_t* px4 =
                    &page.pixels[(static_cast<size_t>(p.y + row) * kPageWidth + p.x + col) * 4];
                // Every glyph pixel gets the full colour and the coverage becomes its alpha, so
                // smooth edges live in alpha alone. The fourth byte of the manifest's colour is
                // not used.
                px4[0] = rgb[0];
                px4[1] = rgb[1];
                px4[2] = rgb[2];
                px4[3] = p.bitmap.coverage[static_cast<size_t>(row) * p.bitmap.width + col];
            }
        }
    }
    const std::string pageName = out.stem().string() + "_0.png";
    if (!page.savePng((out.parent_path() / pageName).string()))
        return false;

    std::ostringstream fnt;
    fnt << "info face=\"" << fs::path(fontFile).stem().string() << "\" size=" << size
        << " bold=0 italic=0 charset=\"\" unicode=1 stretchH=100 smooth=1 aa=1 padding=0,0,0,0"
        << " spacing=" << kGap << "," << kGap << "\n";
    fnt << "common lineHeight=" << lineHeight << " base=" << base << " scaleW=" << kPageWidth
        << " scaleH=" << height << " pages=1 packed=0\n";
    fnt << "page id=0 file=\"" << pageName << "\"\n";
    fnt << "chars count=" << placed.size() << "\n";
    for (const Placed& p : placed) {
        // A glyph without pixels, such as the space, gets an empty rectangle at 0,0 and keeps only
        // its advance.
        const bool blank = p.bitmap.width == 0;
        // yoffset runs down from the top of the line: with a base of 20 and a glyph top 15 above
        // the baseline it is 5.
        fnt << "char id=" << static_cast<unsigned>(p.codePoint) << " x=" << (blank ? 0 : p.x)
            << " y=" << (blank ? 0 : p.y) << " width=" << p.bitmap.width
            << " height=" << p.bitmap.height << " xoffset=" << p.bitmap.left
            << " yoffset=" << (blank ? 0 : base - p.bitmap.top) << " xadvance=" << p.advance
            << " page=0 chnl=15\n";
    }
    // Kerning as the font's shaping applies it to each pair.
    eng::TextShaper shaper({fontFile});
    // Collected before writing, because the count line has to come ahead of the pairs.
    std::vector<std::string> pairs;
    for (const Placed& a : placed) {
        for (const Placed& b : placed) {
            // Kerning is what shaping adds to or takes from the two plain advances. A pair 18.1
            // wide with advances of 10.4 and 9.3 gives -1.6, stored as -2. Every ordered pair is
            // shaped, also a character with itself, so 30 characters take 900 calls.
            const float pair = shaper.shape(std::u32string{a.codePoint, b.codePoint}, px).width;
            const int amount =
                static_cast<int>(std::lround(pair - a.exactAdvance - b.exactAdvance));
            if (amount != 0) {
                pairs.push_back("kerning first=" + std::to_string(a.codePoint) + " second=" +
                                std::to_string(b.codePoint) + " amount=" + std::to_string(amount));
            }
        }
    }
    fnt << "kernings count=" << pairs.size() << "\n";
    for (const std::string& line : pairs)
        fnt << line << "\n";
    std::ofstream file(out, std::ios::binary);
    file << fnt.str();
    return static_cast<bool>(file);
}

}  // namespace

// Exit code 2 means wrong arguments and 1 means at least one entry failed; other entries are still
// tried after a failure.
int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: mkfonts SOURCE_ASSETS OUTPUT_ASSETS FONT_FILE\n");
        return 2;
    }
    const fs::path source = argv[1];
    const fs::path output = argv[2];
    const std::string fontFile = argv[3];
    int failures = 0;
    int written = 0;
    // Opened by the first font that needs writing, so a run where everything is current does not
    // need the font file at all.
    eng::FontFace* face = nullptr;
    bool noFont = false;
    tools::forEachManifestLine(source, output, "fonts.txt", [&](const tools::ManifestLine& line) {
        std::istringstream fields(line.text);
        std::string name, characters, colour;
        int size = 0;
        uint8_t rgba[4];
        // Fields are split at white space, so the character list cannot contain a space; one is
        // added further down.
        const bool read = static_cast<bool>(fields >> name >> size >> characters);
        if (!(fields >> colour))
            colour = "#ffffff";
        // The colour is parsed last, once the other checks have passed, and rgba is read only
        // after it succeeded. Sizes 4 and 256 are themselves allowed, and ".." is refused anywhere
        // in the name.
        if (!read || size < 4 || size > 256 || fs::path(name).extension() != ".fnt" ||
            name.find("..") != std::string::npos || !tools::parseColour(colour, rgba)) {
            std::fprintf(stderr, "%s:%d: bad font line\n", line.manifest.c_str(), line.number);
            ++failures;
            return;
        }
        const fs::path out = line.folder / name;
        // Once the font has failed to open, later entries are passed over, so the problem is
        // reported and counted once. argv[0] is the tool whose age is compared.
        if (noFont || tools::upToDate(out, line.manifest, argv[0]))
            return;
        if (!face && !(face = eng::FontFace::get(fontFile))) {
            std::fprintf(stderr, "mkfonts: cannot open %s\n", fontFile.c_str());
            noFont = true;
            ++failures;
            return;
        }
        // Starts with the space and drops repeats, so "ABBA" becomes space, A, B; a repeat would
        // yield two entries for one character.
        std::u32string codePoints = U" ";
        for (const eng::Glyph& g : eng::TextMetrics::decodeUtf8(characters)) {
            if (codePoints.find(g.codePoint) == std::u32string::npos)
                codePoints.push_back(g.codePoint);
        }
        // The staged folder may not exist yet, and neither the page nor the .fnt creates it.
        fs::create_directories(out.parent_path());
        if (!writeFont(*face, fontFile, out, size, codePoints, rgba)) {
            std::fprintf(stderr, "%s: cannot write\n", out.c_str());
            ++failures;
            return;
        }
        ++written;
    });
    if (written)
        std::printf("mkfonts: %d fonts written\n", written);
    return failures ? 1 : 0;
}
