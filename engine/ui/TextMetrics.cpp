#include "engine/ui/TextMetrics.h"

#include <algorithm>

#include "engine/base/Utf8.h"
#include "engine/ui/FixedTextMetrics.h"

namespace eng {

namespace {

// Sums below this tolerance of the width still fit, so a run of equal advances that exactly fills
// the area is not broken by rounding.
constexpr float kFitTolerance = 1e-3f;

std::unique_ptr<TextMetrics>& currentSlot() {
    static std::unique_ptr<TextMetrics> slot = std::make_unique<FixedTextMetrics>();
    return slot;
}

}  // namespace

std::vector<Glyph> TextMetrics::decodeUtf8(const std::string& text) {
    std::vector<Glyph> glyphs;
    glyphs.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        const Utf8Sequence sequence = decodeUtf8At(text, i);
        if (sequence.valid) {
            glyphs.push_back({sequence.codePoint, i, sequence.length});
            i += sequence.length;
        } else {
            // One glyph per byte: a cut sequence shows as many replacements as it has bytes.
            glyphs.push_back({kReplacement, i, 1});
            ++i;
        }
    }
    return glyphs;
}

TextLayout TextMetrics::layout(const std::string& text, float fontSize, float maxWidth) const {
    TextLayout result;
    result.lineHeight = lineHeight(fontSize);
    if (text.empty())
        return result;

    const std::vector<Glyph> glyphs = decodeUtf8(text);
    struct Placed {
        Glyph glyph;
        float advance;
    };
    std::vector<Placed> line;
    float width = 0;

    const auto emit = [&](size_t count) {
        TextLine out;
        for (size_t k = 0; k < count; ++k) {
            out.text.append(text, line[k].glyph.offset, line[k].glyph.length);
            out.width += line[k].advance;
        }
        result.lines.push_back(std::move(out));
    };
    const auto lastSpace = [&]() -> long {
        for (size_t k = line.size(); k-- > 0;) {
            if (line[k].glyph.codePoint == U' ')
                return static_cast<long>(k);
        }
        return -1;
    };
    const auto recomputeWidth = [&]() {
        width = 0;
        for (const Placed& p : line)
            width += p.advance;
    };

    for (const Glyph& g : glyphs) {
        if (g.codePoint == U'\n') {
            emit(line.size());
            line.clear();
            width = 0;
            continue;
        }
        const float adv = advance(g.codePoint, fontSize);
        bool dropped = false;
        while (maxWidth > 0 && !line.empty() && width + adv > maxWidth + kFitTolerance) {
            if (g.codePoint == U' ') {
                // The breaking space itself is dropped; the next line starts after it.
                emit(line.size());
                line.clear();
                width = 0;
                dropped = true;
                break;
            }
            const long space = lastSpace();
            if (space >= 0) {
                emit(static_cast<size_t>(space));
                line.erase(line.begin(), line.begin() + space + 1);
            } else {
                emit(line.size());
                line.clear();
            }
            recomputeWidth();
        }
        if (dropped)
            continue;
        line.push_back({g, adv});
        width += adv;
    }
    emit(line.size());

    float widest = 0;
    for (const TextLine& l : result.lines)
        widest = std::max(widest, l.width);
    result.size = Size(widest, result.lineHeight * static_cast<float>(result.lines.size()));
    return result;
}

TextMetrics& TextMetrics::current() {
    return *currentSlot();
}

void TextMetrics::setCurrent(std::unique_ptr<TextMetrics> metrics) {
    currentSlot() = metrics ? std::move(metrics) : std::make_unique<FixedTextMetrics>();
}

}  // namespace eng
