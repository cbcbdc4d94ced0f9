#include "engine/ui/TextMetrics.h"

#include <algorithm>
#include <cmath>

#include "engine/base/Utf8.h"
#include "engine/ui/FixedTextMetrics.h"

namespace eng {

namespace {

// Sums below this tolerance of the width still fit, so a run of equal advances that exactly fills
// the area is not broken by rounding.
constexpr float kFitTolerance = 1e-3f;
// Share of a glyph's advance its stand-in box covers, so neighbouring glyphs stay apart.
constexpr float kBoxShare = 0.8f;

std::unique_ptr<TextMetrics>& currentSlot() {
    static std::unique_ptr<TextMetrics> slot = std::make_unique<FixedTextMetrics>();
    return slot;
}

// Chinese and Japanese text has no spaces: a line may break next to any of these characters.
bool breaksAround(char32_t c) {
    return (c >= 0x2E80 && c <= 0x9FFF) || (c >= 0xF900 && c <= 0xFAFF) ||
           (c >= 0xFF00 && c <= 0xFF60) || (c >= 0x20000 && c <= 0x3FFFF);
}

}  // namespace

TextMask::TextMask(int w, int h)
    : width(std::max(0, w)),
      height(std::max(0, h)),
      coverage(static_cast<size_t>(width) * static_cast<size_t>(height), 0) {}

void TextMask::fillRect(float x, float y, float w, float h) {
    // Clamped before the conversions: a rectangle may lie far outside the mask.
    const auto clamp = [](float v, int high) {
        return static_cast<int>(std::min(static_cast<float>(high), std::max(0.0f, v)));
    };
    const int x0 = clamp(std::floor(x), width);
    const int y0 = clamp(std::floor(y), height);
    const int x1 = clamp(std::ceil(x + w), width);
    const int y1 = clamp(std::ceil(y + h), height);
    for (int py = y0; py < y1; ++py) {
        const float cy = std::min(y + h, py + 1.0f) - std::max(y, static_cast<float>(py));
        for (int px = x0; px < x1; ++px) {
            const float cx = std::min(x + w, px + 1.0f) - std::max(x, static_cast<float>(px));
            uint8_t& cell = coverage[static_cast<size_t>(py) * width + px];
            const int add = static_cast<int>(std::lround(255.0f * cx * cy));
            cell = static_cast<uint8_t>(std::min(255, cell + add));
        }
    }
}

void TextMask::blend(const uint8_t* source, int sourceWidth, int sourceHeight, int x, int y) {
    const int x0 = std::max(0, x);
    const int y0 = std::max(0, y);
    const int x1 = std::min(width, x + sourceWidth);
    const int y1 = std::min(height, y + sourceHeight);
    for (int py = y0; py < y1; ++py) {
        const uint8_t* from = source + static_cast<size_t>(py - y) * sourceWidth - x;
        uint8_t* to = &coverage[static_cast<size_t>(py) * width];
        for (int px = x0; px < x1; ++px)
            to[px] = static_cast<uint8_t>(std::min(255, to[px] + from[px]));
    }
}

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

void TextMetrics::measure(const std::vector<Glyph>& glyphs, size_t begin, size_t end,
                          float fontSize, std::vector<float>& advances,
                          std::vector<bool>& continues) const {
    for (size_t i = begin; i < end; ++i) {
        advances[i] = advance(glyphs[i].codePoint, fontSize);
        continues[i] = false;
    }
}

TextLayout TextMetrics::layout(const std::string& text, float fontSize, float maxWidth) const {
    TextLayout result;
    result.lineHeight = lineHeight(fontSize);
    if (text.empty())
        return result;

    const std::vector<Glyph> glyphs = decodeUtf8(text);
    std::vector<float> advances(glyphs.size(), 0.0f);
    std::vector<bool> continues(glyphs.size(), false);
    for (size_t begin = 0; begin <= glyphs.size();) {
        size_t end = begin;
        while (end < glyphs.size() && glyphs[end].codePoint != U'\n')
            ++end;
        if (end > begin)
            measure(glyphs, begin, end, fontSize, advances, continues);
        begin = end + 1;
    }

    // The current line is glyphs [first, next) of the text, `width` wide.
    size_t first = 0;
    float width = 0;
    const auto emit = [&](size_t end) {
        TextLine out;
        if (end > first) {
            const size_t from = glyphs[first].offset;
            out.text.assign(text, from, glyphs[end - 1].offset + glyphs[end - 1].length - from);
        }
        for (size_t k = first; k < end; ++k)
            out.width += advances[k];
        result.lines.push_back(std::move(out));
    };
    const auto widthOf = [&](size_t from, size_t to) {
        float sum = 0;
        for (size_t k = from; k < to; ++k)
            sum += advances[k];
        return sum;
    };
    // The latest place the line [first, next) may break: a space (dropped), or a place next to a
    // Chinese or Japanese character.
    struct Break {
        bool found = false;
        size_t at = 0;
        bool dropsSpace = false;
    };
    const auto lastBreak = [&](size_t next) -> Break {
        for (size_t k = next; k > first; --k) {
            if (k < next && glyphs[k].codePoint == U' ')
                return {true, k, true};
            if (!continues[k] &&
                (breaksAround(glyphs[k].codePoint) || breaksAround(glyphs[k - 1].codePoint)))
                return {true, k, false};
        }
        if (glyphs[first].codePoint == U' ')
            return {true, first, true};
        return {};
    };

    for (size_t i = 0; i < glyphs.size(); ++i) {
        const Glyph& g = glyphs[i];
        if (g.codePoint == U'\n') {
            emit(i);
            first = i + 1;
            width = 0;
            continue;
        }
        const float adv = advances[i];
        bool dropped = false;
        while (maxWidth > 0 && i > first && width + adv > maxWidth + kFitTolerance) {
            if (g.codePoint == U' ') {
                // The breaking space itself is dropped; the next line starts after it.
                emit(i);
                first = i + 1;
                width = 0;
                dropped = true;
                break;
            }
            const Break at = lastBreak(i);
            if (at.found) {
                emit(at.at);
                first = at.dropsSpace ? at.at + 1 : at.at;
            } else {
                // No place to break: before this glyph, or before the cluster it continues.
                size_t cut = i;
                while (cut > first && continues[cut])
                    --cut;
                // A line that is one cluster stays whole, however wide.
                if (cut == first)
                    break;
                emit(cut);
                first = cut;
            }
            width = widthOf(first, i);
        }
        if (!dropped)
            width += adv;
    }
    emit(glyphs.size());

    float widest = 0;
    for (const TextLine& l : result.lines)
        widest = std::max(widest, l.width);
    result.size = Size(widest, result.lineHeight * static_cast<float>(result.lines.size()));
    return result;
}

void TextMetrics::drawLine(const TextLine& line, float fontSize, float lineHeight, float x, float y,
                           TextMask& mask) const {
    const float top = y + (lineHeight - fontSize) * 0.5f;
    for (const Glyph& g : decodeUtf8(line.text)) {
        if (x > static_cast<float>(mask.width))
            break;
        const float adv = advance(g.codePoint, fontSize);
        if (g.codePoint > U' ') {
            const float w = adv * kBoxShare;
            mask.fillRect(x + (adv - w) * 0.5f, top, w, fontSize);
        }
        x += adv;
    }
}

TextMetrics& TextMetrics::current() {
    return *currentSlot();
}

void TextMetrics::setCurrent(std::unique_ptr<TextMetrics> metrics) {
    currentSlot() = metrics ? std::move(metrics) : std::make_unique<FixedTextMetrics>();
}

}  // namespace eng
