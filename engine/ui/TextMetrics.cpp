#include "engine/ui/TextMetrics.h"

#include <algorithm>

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

bool isContinuation(unsigned char c) {
    return (c & 0xC0) == 0x80;
}

// Length of the valid sequence starting at text[i], or 0 when the byte is invalid there.
size_t sequenceLength(const std::string& text, size_t i, char32_t* codePoint) {
    const auto at = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char lead = at(i);
    if (lead < 0x80) {
        *codePoint = lead;
        return 1;
    }
    size_t length = 0;
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    char32_t value = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        value = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        value = lead & 0x0F;
        if (lead == 0xE0)
            low = 0xA0;  // overlong
        if (lead == 0xED)
            high = 0x9F;  // surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        value = lead & 0x07;
        if (lead == 0xF0)
            low = 0x90;  // overlong
        if (lead == 0xF4)
            high = 0x8F;  // above U+10FFFF
    } else {
        return 0;
    }
    if (i + length > text.size())
        return 0;
    for (size_t k = 1; k < length; ++k) {
        const unsigned char c = at(i + k);
        if (!isContinuation(c))
            return 0;
        if (k == 1 && (c < low || c > high))
            return 0;
        value = (value << 6) | (c & 0x3F);
    }
    *codePoint = value;
    return length;
}

}  // namespace

std::vector<Glyph> TextMetrics::decodeUtf8(const std::string& text) {
    std::vector<Glyph> glyphs;
    glyphs.reserve(text.size());
    size_t i = 0;
    while (i < text.size()) {
        char32_t cp = 0;
        const size_t length = sequenceLength(text, i, &cp);
        if (length == 0) {
            glyphs.push_back({kReplacement, i, 1});
            ++i;
        } else {
            glyphs.push_back({cp, i, length});
            i += length;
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
