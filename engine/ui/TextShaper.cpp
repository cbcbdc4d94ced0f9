/*
 * Splits a paragraph into runs of one font, script and direction, shapes each with HarfBuzz and
 * gathers the glyphs from left to right. shape() first settles script and direction per code
 * point, then picks fonts through faceFor(), puts the runs in visual order and shapes them in that
 * order, so the glyphs can simply be appended. Results per code point stay in logical order, tied
 * to the glyphs by cluster index. Fonts open on demand through faceAt(), and one buffer serves all
 * runs, so calls on the same shaper must not overlap.
 */
#include "engine/ui/TextShaper.h"

#include <hb.h>

#include <algorithm>

namespace eng {

namespace {

enum class Dir { Neutral, Ltr, Rtl };

// A script for which HarfBuzz reports no fixed direction counts as left to right.
bool isRtlScript(hb_script_t script) {
    return hb_script_get_horizontal_direction(script) == HB_DIRECTION_RTL;
}

// Marks, joiners and selectors belong to the character before them and never start a run.
bool clingsToPrevious(char32_t c, hb_script_t script) {
    return script == HB_SCRIPT_INHERITED || c == 0x200C || c == 0x200D ||
           (c >= 0xFE00 && c <= 0xFE0F) || (c >= 0xE0100 && c <= 0xE01EF);
}

// A stretch of code points shaped in one go. `start` stays a logical index after the runs are
// reordered.
struct Run {
    size_t start = 0;
    size_t length = 0;
    FontFace* face = nullptr;
    hb_script_t script = HB_SCRIPT_COMMON;
    bool rtl = false;
};

// Reverses each maximal stretch of runs for which `pick` holds.
template <typename Pick>
void reverseStretches(std::vector<Run>& runs, Pick pick) {
    for (size_t i = 0; i < runs.size();) {
        if (!pick(runs[i])) {
            ++i;
            continue;
        }
        size_t j = i;
        while (j < runs.size() && pick(runs[j]))
            ++j;
        std::reverse(runs.begin() + static_cast<long>(i), runs.begin() + static_cast<long>(j));
        i = j;
    }
}

}  // namespace

// files_ is declared first and so initialised first, which lets the other members use its size. No
// font opens yet.
TextShaper::TextShaper(std::vector<std::string> fontFiles)
    : files_(std::move(fontFiles)),
      faces_(files_.size(), nullptr),
      opened_(files_.size(), false),
      buffer_(hb_buffer_create()) {}

// Only the buffer is released; the faces come from FontFace::get and are not deleted here.
TextShaper::~TextShaper() {
    hb_buffer_destroy(buffer_);
}

std::vector<std::string> TextShaper::defaultFontFiles() {
    return {
        "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",  // fonts-dejavu-core
        "/usr/share/fonts/opentype/tlwg/Loma.otf",          // fonts-tlwg-loma-otf
        // fonts-droid-fallback: the full face has more ideographs, the other one Hangul.
        "/usr/share/fonts/truetype/droid/DroidSansFallbackFull.ttf",
        "/usr/share/fonts-droid-fallback/truetype/DroidSansFallback.ttf",
    };
}

FontFace* TextShaper::faceAt(size_t index) {
    if (!opened_[index]) {
        // Set before the attempt, so a file that fails to open gives null from then on without
        // another try.
        opened_[index] = true;
        faces_[index] = FontFace::get(files_[index]);
    }
    return faces_[index];
}

FontFace* TextShaper::primary() {
    for (size_t i = 0; i < files_.size(); ++i) {
        if (FontFace* face = faceAt(i))
            return face;
    }
    return nullptr;
}

// The font in use is asked before the chain, so a space it has does not split the run. When no
// font has the character, the current or primary one is returned, which makes the result non-null
// whenever primary() is.
FontFace* TextShaper::faceFor(char32_t codePoint, FontFace* current) {
    if (current && current->hasGlyph(codePoint))
        return current;
    // Later fonts open only when an earlier one lacks a character, so Latin text never loads the
    // large CJK font.
    for (size_t i = 0; i < files_.size(); ++i) {
        FontFace* face = faceAt(i);
        if (face && face->hasGlyph(codePoint))
            return face;
    }
    return current ? current : primary();
}

ShapedText TextShaper::shape(const std::u32string& text, float fontSize) {
    ShapedText out;
    out.advances.assign(text.size(), 0.0f);
    out.clusterStarts.assign(text.size(), true);
    const size_t n = text.size();
    // Without a font the advances stay zero and each code point counts as its own cluster, but
    // both arrays still match the text's length.
    if (n == 0 || !primary())
        return out;

    hb_unicode_funcs_t* unicode = hb_unicode_funcs_get_default();
    std::vector<hb_script_t> scripts(n);
    std::vector<Dir> dirs(n, Dir::Neutral);
    for (size_t i = 0; i < n; ++i) {
        const hb_script_t script = hb_unicode_script(unicode, text[i]);
        scripts[i] = script;
        // Digits have the common script and would stay neutral, so they are tested first.
        if (text[i] >= U'0' && text[i] <= U'9')
            dirs[i] = Dir::Ltr;
        else if (script != HB_SCRIPT_COMMON && script != HB_SCRIPT_INHERITED &&
                 script != HB_SCRIPT_UNKNOWN)
            dirs[i] = isRtlScript(script) ? Dir::Rtl : Dir::Ltr;
    }
    const auto firstStrong =
        std::find_if(dirs.begin(), dirs.end(), [](Dir d) { return d != Dir::Neutral; });
    out.rightToLeft = firstStrong != dirs.end() && *firstStrong == Dir::Rtl;
    const Dir base = out.rightToLeft ? Dir::Rtl : Dir::Ltr;

    // Neutrals between two strong characters of one direction take it, others the paragraph's;
    // common and inherited characters take the script of the letters before (or after) them.
    {
        std::vector<Dir> next(n, base);
        Dir seen = base;
        // next[i] becomes the nearest strong direction after i, or the paragraph's if none
        // follows. This pass must finish before the forward one, which overwrites dirs.
        for (size_t i = n; i-- > 0;) {
            next[i] = seen;
            if (dirs[i] != Dir::Neutral)
                seen = dirs[i];
        }
        Dir prev = base;
        for (size_t i = 0; i < n; ++i) {
            // In a left-to-right paragraph a space between two Arabic letters becomes Rtl, one
            // between a Latin and an Arabic letter Ltr.
            if (dirs[i] == Dir::Neutral)
                dirs[i] = prev == next[i] ? prev : base;
            else
                prev = dirs[i];
        }
        hb_script_t last = HB_SCRIPT_COMMON;
        for (size_t i = 0; i < n; ++i) {
            const bool weak = scripts[i] == HB_SCRIPT_COMMON || scripts[i] == HB_SCRIPT_INHERITED ||
                              scripts[i] == HB_SCRIPT_UNKNOWN;
            if (weak)
                scripts[i] = last;
            else
                last = scripts[i];
        }
        // Only characters ahead of the first letter are still common here: in "(abc" the bracket
        // takes Latin. A text without letters stays common.
        hb_script_t following = HB_SCRIPT_COMMON;
        for (size_t i = n; i-- > 0;) {
            if (scripts[i] == HB_SCRIPT_COMMON)
                scripts[i] = following;
            else
                following = scripts[i];
        }
    }

    std::vector<Run> runs;
    FontFace* face = nullptr;
    for (size_t i = 0; i < n; ++i) {
        const char32_t c = text[i];
        // HarfBuzz is asked again because scripts[i] no longer says inherited by now.
        const bool clings = i > 0 && clingsToPrevious(c, hb_unicode_script(unicode, c));
        if (!clings)
            face = faceFor(c, face);
        const bool rtl = dirs[i] == Dir::Rtl;
        // A clinging character joins the run whatever its own script or direction, so a mark is
        // shaped together with its base.
        if (clings && !runs.empty()) {
            ++runs.back().length;
            continue;
        }
        if (runs.empty() || runs.back().face != face || runs.back().script != scripts[i] ||
            runs.back().rtl != rtl) {
            runs.push_back(Run{i, 0, face, scripts[i], rtl});
        }
        ++runs.back().length;
    }

    // In a right-to-left paragraph, logical R1 L1 L2 R2 becomes R1 L2 L1 R2 here, and the second
    // call turns the whole into R2 L1 L2 R1, keeping L1 before L2. In a left-to-right one only the
    // second call acts, on stretches of rtl runs.
    if (out.rightToLeft)
        reverseStretches(runs, [](const Run& r) { return !r.rtl; });
    reverseStretches(runs, [&](const Run& r) { return out.rightToLeft || r.rtl; });

    std::vector<bool> started(n, false);
    for (const Run& run : runs) {
        hb_buffer_clear_contents(buffer_);
        // The whole text is the context, so joining at a run's edges is right.
        hb_buffer_add_utf32(buffer_, reinterpret_cast<const uint32_t*>(text.data()),
                            static_cast<int>(n), static_cast<unsigned>(run.start),
                            static_cast<int>(run.length));
        // Clearing the buffer drops these properties, so each run sets them. Right-to-left runs
        // come back from HarfBuzz already in visual order.
        hb_buffer_set_direction(buffer_, run.rtl ? HB_DIRECTION_RTL : HB_DIRECTION_LTR);
        hb_buffer_set_script(buffer_, run.script);
        hb_buffer_set_language(buffer_, hb_language_get_default());
        hb_shape(run.face->getShapingFont(), buffer_, nullptr, 0);
        unsigned count = 0;
        const hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buffer_, &count);
        const hb_glyph_position_t* pos = hb_buffer_get_glyph_positions(buffer_, &count);
        // Font units to pixels: at size 24 with 2048 units per em, an advance of 1024 becomes 12.
        const float scale = fontSize / run.face->getUnitsPerEm();
        for (unsigned k = 0; k < count; ++k) {
            ShapedGlyph g;
            g.face = run.face;
            // After shaping, `codepoint` holds a glyph index of the font, not a character.
            g.id = info[k].codepoint;
            // Clusters index the whole text, since all of it was passed in, so run.start is not
            // added.
            g.cluster = std::min<size_t>(info[k].cluster, n - 1);
            g.advance = static_cast<float>(pos[k].x_advance) * scale;
            g.offsetX = static_cast<float>(pos[k].x_offset) * scale;
            g.offsetY = static_cast<float>(pos[k].y_offset) * scale;
            // Summed because a cluster may yield several glyphs. If "fi" becomes one ligature, its
            // first index gets the full advance; the second keeps zero and is not marked as
            // started.
            out.advances[g.cluster] += g.advance;
            started[g.cluster] = true;
            out.width += g.advance;
            out.glyphs.push_back(g);
        }
    }
    out.clusterStarts = std::move(started);
    return out;
}

}  // namespace eng
