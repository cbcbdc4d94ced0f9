/*
 * Opens font files for both HarfBuzz and FreeType and caches the results. FontFace::get looks a
 * path up in a process-wide registry and opens it on the first request. Advances and extents come
 * from unscaled font units, multiplied by size over units per em; glyph rasterises through
 * FreeType at a set size and stores the coverage by size and glyph id. The caches and the FreeType
 * face's current size are shared state without locking, so calls must not overlap across threads.
 */
#include "engine/ui/FontFace.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include <hb.h>

#include <cmath>
#include <map>
#include <memory>

#include "engine/base/Log.h"

namespace eng {

namespace {

constexpr const char* kTag = "font";
// Rasterised glyphs kept per face before the cache starts over; a long multilingual text stays
// well below both.
constexpr size_t kMaxCachedGlyphs = 8192;
// The limit, 16 MiB of coverage, is tested before a glyph is added, so the last one may carry the
// total past it.
constexpr size_t kMaxCachedBytes = 16 << 20;

// The FreeType library and every face opened, torn down together at exit, faces first.
struct FaceRegistry {
    FT_Library library = nullptr;
    std::map<std::string, std::unique_ptr<FontFace>> faces;  // null: did not open
    FaceRegistry() {
        if (FT_Init_FreeType(&library) != 0) {
            library = nullptr;
            ENG_LOGE(kTag, "FreeType did not start");
        }
    }
    ~FaceRegistry() {
        // Members are destroyed only after this body, which would be after FT_Done_FreeType; each
        // face needs the library still alive for its FT_Done_Face.
        faces.clear();
        if (library)
            FT_Done_FreeType(library);
    }
};

FaceRegistry& registry() {
    static FaceRegistry instance;
    return instance;
}

}  // namespace

FontFace* FontFace::get(const std::string& path) {
    FaceRegistry& reg = registry();
    auto found = reg.faces.find(path);
    if (found != reg.faces.end())
        return found->second.get();
    // The null entry is made before opening. Each failure below leaves it in place, so later calls
    // for this path return null without another try or log line.
    std::unique_ptr<FontFace>& slot = reg.faces[path];
    FT_Face face = nullptr;
    if (!reg.library || FT_New_Face(reg.library, path.c_str(), 0, &face) != 0) {
        ENG_LOGW(kTag, "font \"%s\" did not open", path.c_str());
        return nullptr;
    }
    if (!FT_IS_SCALABLE(face)) {
        ENG_LOGW(kTag, "font \"%s\" is not scalable", path.c_str());
        FT_Done_Face(face);
        return nullptr;
    }
    // HarfBuzz reads the file on its own, so shaping never depends on the size FreeType is set
    // to; its default scale is one unit per font unit.
    hb_blob_t* blob = hb_blob_create_from_file_or_fail(path.c_str());
    hb_face_t* shapingFace = blob ? hb_face_create(blob, 0) : nullptr;
    // hb_face_create takes its own reference to the blob, so this one is given up; a null blob is
    // accepted.
    hb_blob_destroy(blob);
    // HarfBuzz yields an empty face, not null, for data it cannot read as a font, hence the glyph
    // count test.
    if (!shapingFace || hb_face_get_glyph_count(shapingFace) == 0) {
        ENG_LOGW(kTag, "font \"%s\" cannot be shaped", path.c_str());
        hb_face_destroy(shapingFace);
        FT_Done_Face(face);
        return nullptr;
    }
    hb_font_t* font = hb_font_create(shapingFace);
    // The font keeps its own reference to the face.
    hb_face_destroy(shapingFace);
    slot.reset(new FontFace(path, face, font));
    return slot.get();
}

FontFace::FontFace(std::string path, FT_FaceRec_* face, hb_font_t* font)
    : path_(std::move(path)), face_(face), font_(font) {
    const unsigned upem = hb_face_get_upem(hb_font_get_face(font_));
    unitsPerEm_ = upem > 0 ? static_cast<float>(upem) : 1000.0f;
    hb_font_extents_t extents{};
    if (hb_font_get_h_extents(font_, &extents)) {
        ascender_ = static_cast<float>(extents.ascender);
        // HarfBuzz gives the descender as negative below the baseline; the sign is turned here, so
        // -200 becomes 200.
        descender_ = static_cast<float>(-extents.descender);
        lineGap_ = static_cast<float>(extents.line_gap);
    } else {
        ascender_ = static_cast<float>(face_->ascender);
        descender_ = static_cast<float>(-face_->descender);
        // FreeType's height spans ascender, descender and gap: height 1100, ascender 800 and
        // descender -200 leave a gap of 100.
        lineGap_ = static_cast<float>(face_->height - face_->ascender + face_->descender);
    }
}

FontFace::~FontFace() {
    hb_font_destroy(font_);
    FT_Done_Face(face_);
}

bool FontFace::hasGlyph(char32_t codePoint) const {
    return glyphId(codePoint) != 0;
}

uint32_t FontFace::glyphId(char32_t codePoint) const {
    hb_codepoint_t id = 0;
    return hb_font_get_nominal_glyph(font_, codePoint, &id) ? id : 0;
}

float FontFace::advance(uint32_t glyphId, float size) const {
    // An advance of 600 units in a 1000 unit em gives 12 pixels at size 20.
    return static_cast<float>(hb_font_get_glyph_h_advance(font_, glyphId)) * size / unitsPerEm_;
}

// The returned reference holds only until a later call empties the cache, so callers must not keep
// it across further glyph calls.
const GlyphBitmap& FontFace::glyph(uint32_t glyphId, float size) {
    // The size is limited to 1 to 4096 pixels and rounded to 1/64 pixel: 12.5 becomes 800. The key
    // holds that number in its upper 32 bits and the glyph id in the lower.
    const long size26 = std::lround(std::fmax(1.0f, std::fmin(size, 4096.0f)) * 64.0f);
    const uint64_t key = (static_cast<uint64_t>(size26) << 32) | glyphId;
    auto found = glyphs_.find(key);
    if (found != glyphs_.end())
        return found->second;
    if (glyphs_.size() >= kMaxCachedGlyphs || cachedBytes_ >= kMaxCachedBytes) {
        glyphs_.clear();
        cachedBytes_ = 0;
    }
    // The entry exists before rasterising, so a blank or failing glyph is remembered as an empty
    // bitmap and not tried again.
    GlyphBitmap& out = glyphs_[key];
    if (currentSize_ != size26) {
        // At 72 dpi a point equals a pixel, so size26 is a pixel size. currentSize_ changes only
        // on success.
        if (FT_Set_Char_Size(face_, 0, size26, 72, 72) != 0)
            return out;
        currentSize_ = size26;
    }
    if (FT_Load_Glyph(face_, glyphId, FT_LOAD_DEFAULT | FT_LOAD_TARGET_LIGHT) != 0 ||
        FT_Render_Glyph(face_->glyph, FT_RENDER_MODE_NORMAL) != 0)
        return out;
    const FT_Bitmap& bitmap = face_->glyph->bitmap;
    if (bitmap.pixel_mode != FT_PIXEL_MODE_GRAY || bitmap.width == 0 || bitmap.rows == 0)
        return out;
    out.width = static_cast<int>(bitmap.width);
    out.height = static_cast<int>(bitmap.rows);
    out.left = face_->glyph->bitmap_left;
    out.top = face_->glyph->bitmap_top;
    out.coverage.resize(static_cast<size_t>(out.width) * out.height);
    cachedBytes_ += out.coverage.size();
    for (int y = 0; y < out.height; ++y) {
        // Rows in FreeType's buffer may be padded, so each is found by pitch and copied into the
        // tightly packed coverage.
        const unsigned char* row = bitmap.buffer + static_cast<ptrdiff_t>(y) * bitmap.pitch;
        std::copy(row, row + out.width,
                  out.coverage.begin() + static_cast<ptrdiff_t>(y) * out.width);
    }
    return out;
}

}  // namespace eng
