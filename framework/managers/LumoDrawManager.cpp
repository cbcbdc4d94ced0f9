#include "framework/managers/LumoDrawManager.h"

#include <algorithm>
#include <cmath>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "engine/base/Log.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/Texture.h"

namespace {
// Truncation toward zero, held inside int's range (and NaN read as 0).
int truncate(double value) {
    constexpr double kLimit = 1 << 30;
    if (!(value == value))
        return 0;
    return static_cast<int>(std::clamp(value, -kLimit, kLimit));
}

// The same for a single-precision value, with one test on the usual path.
inline int truncate(float value) {
    constexpr float kLimit = 1 << 30;
    if (value >= -kLimit && value <= kLimit)
        return static_cast<int>(value);
    return truncate(static_cast<double>(value));
}

// A strip of half-width x half-height around (x, y), each bound truncated.
void writeStrip(DrawRect* out, float x, float y, int halfWidth, int halfHeight) {
    *out = {truncate(x - halfWidth),
            truncate(x + halfWidth),
            truncate(y - halfHeight),
            truncate(y + halfHeight),
            truncate(x),
            truncate(y),
            false};
}

#if defined(__SSE2__)
// Four strips around the points of xs and ys; false, with nothing written, when a value falls
// outside the range where truncation is a plain conversion.
bool writeStrips(DrawRect* out, __m128 xs, __m128 ys, int halfWidth, int halfHeight) {
    const __m128 limit = _mm_set1_ps(1 << 30);
    const __m128 least = _mm_set1_ps(-(1 << 30));
    const __m128 hw = _mm_set1_ps(static_cast<float>(halfWidth));
    const __m128 hh = _mm_set1_ps(static_cast<float>(halfHeight));
    const __m128 values[6] = {
        _mm_sub_ps(xs, hw), _mm_add_ps(xs, hw), _mm_sub_ps(ys, hh), _mm_add_ps(ys, hh), xs, ys};
    __m128 fits = _mm_cmpeq_ps(xs, xs);
    __m128i v[6];
    for (int i = 0; i < 6; ++i) {
        // Comparisons with NaN are false, so NaN does not fit.
        fits = _mm_and_ps(
            fits, _mm_and_ps(_mm_cmpge_ps(values[i], least), _mm_cmple_ps(values[i], limit)));
        v[i] = _mm_cvttps_epi32(values[i]);
    }
    if (_mm_movemask_ps(fits) != 0xf)
        return false;
    // Each strip's left, right, bottom and top side by side, then its centre.
    const __m128i lr01 = _mm_unpacklo_epi32(v[0], v[1]);
    const __m128i lr23 = _mm_unpackhi_epi32(v[0], v[1]);
    const __m128i bt01 = _mm_unpacklo_epi32(v[2], v[3]);
    const __m128i bt23 = _mm_unpackhi_epi32(v[2], v[3]);
    const __m128i sides[4] = {_mm_unpacklo_epi64(lr01, bt01), _mm_unpackhi_epi64(lr01, bt01),
                              _mm_unpacklo_epi64(lr23, bt23), _mm_unpackhi_epi64(lr23, bt23)};
    const __m128i c01 = _mm_unpacklo_epi32(v[4], v[5]);
    const __m128i c23 = _mm_unpackhi_epi32(v[4], v[5]);
    const __m128i centres[4] = {c01, _mm_srli_si128(c01, 8), c23, _mm_srli_si128(c23, 8)};
    for (int i = 0; i < 4; ++i) {
        int words[6];
        _mm_storeu_si128(reinterpret_cast<__m128i*>(words), sides[i]);
        _mm_storel_epi64(reinterpret_cast<__m128i*>(words + 4), centres[i]);
        out[i] = {words[0], words[1], words[2], words[3], words[4], words[5], false};
    }
    return true;
}
#endif
}  // namespace

LumoDrawManager* LumoDrawManager::getInstance() {
    static LumoDrawManager* instance = new LumoDrawManager();
    return instance;
}

void LumoDrawManager::onDrawBegan(const eng::Vec2& point) {
    // Without this the first auto line would run from the end of the previous stroke to the new
    // one.
    lastPoint_ = point;
    brushFaultLogged_ = false;
}

void LumoDrawManager::reset() {
    drawRects_.clear();
    initCache_.clear();
    drawCache_.clear();
    isChanged_ = false;
    initImage_ = nullptr;
    drawImage_ = nullptr;
    isAuto_ = false;
    radius_ = 0;
    drawType_ = DRAW_COPY;
    drawLockNum_ = 0;
    lastPoint_ = eng::Vec2();
    brushFaultLogged_ = false;
    painted_.clear();
}

void LumoDrawManager::onClearDrawImage(const std::string& basePicture) {
    // Marking the area stale does not set pending, so a sprite with nothing else pending waits for
    // its next changing move; onUploadPending passes it by.
    reloadInitCacheImage(basePicture);
    // The whole picture may differ from what its textures show.
    markStale(basePicture, {0, 0, eng::Image::kMaxSide, eng::Image::kMaxSide});
}

void LumoDrawManager::onDrawImage(eng::Sprite* sprite, const eng::Vec2& point,
                                  const std::string& basePicture, const std::string& brushPicture,
                                  DRAWTYPE type, int radius, bool autoLine) {
    if (!sprite)
        return;
    setIsAuto(autoLine);
    setRadius(radius);
    setDrawType(type);
    setInitImage(getInitCacheImage(basePicture));
    setDrawImage(getDrawCacheImage(brushPicture));
    eng::Image* base = getInitImage();
    eng::Image* brush = getDrawImage();

    // Reading the brush at the base's places needs a brush of the base's size.
    const bool brushFits =
        !brush->empty() && brush->width == base->width && brush->height == base->height;
    // This runs on each move, so the flag keeps one bad brush from filling the log. An empty base
    // is skipped without a message.
    if (!base->empty() && !brushFits && !brushFaultLogged_) {
        ENG_LOGW("draw", "brush %s (%dx%d) does not fit %s (%dx%d): stroke skipped",
                 brushPicture.c_str(), brush->width, brush->height, basePicture.c_str(),
                 base->width, base->height);
        brushFaultLogged_ = true;
    }

    // applyDrawType runs below even when no stamp is collected, so stamps left in the list would
    // be drawn again.
    drawRects_.clear();
    if (brushFits && sprite->hasInvertibleWorldTransform()) {
        // The last point is kept in world space and converted anew, so both ends use the sprite's
        // present transform. That needs its inverse, which a node scaled to 0 does not have.
        const eng::Vec2 a = sprite->convertToNodeSpace(lastPoint_);
        const eng::Vec2 b = sprite->convertToNodeSpace(point);
        collectDrawRects(a, b, base->width, base->height);
    }
    // Moves on even when the stroke was skipped, so a later move does not draw a line across the
    // skipped stretch.
    lastPoint_ = point;
    applyDrawType();
    drawRects_.clear();

    // Has to follow applyDrawType, which settles isChanged_ for this move. A sprite first listed
    // by paintedFor below misses this mark, but it has no texture yet and gets the whole picture.
    if (isChanged_)
        markStale(basePicture, changedArea_);

    // Moves that change nothing count too. With three changing moves from 0, the first two see 0
    // and 1 and are left pending, the third sees 2, uploads and resets. If the third changes
    // nothing, the count goes to 3 and the next changing move uploads.
    const int before = getDrawLockNum();
    setDrawLockNum(before + 1);
    if (!isChanged_)
        return;
    Painted& painted = paintedFor(sprite, basePicture);
    if (before >= 2) {
        setDrawLockNum(0);
        upload(painted, *base);
    } else {
        painted.pending = true;
    }
}

// Finds or adds the entry of a sprite. The reference points into painted_, so it holds only until
// the next call, which may erase or reallocate.
LumoDrawManager::Painted& LumoDrawManager::paintedFor(eng::Sprite* sprite,
                                                      const std::string& basePicture) {
    // The weak pointers of destroyed sprites read as null; dropping them here keeps the list from
    // growing with every screen painted on.
    painted_.erase(std::remove_if(painted_.begin(), painted_.end(),
                                  [](const Painted& p) { return !p.sprite.get(); }),
                   painted_.end());
    Painted fresh;
    fresh.sprite = sprite;
    fresh.basePicture = basePicture;
    for (Painted& p : painted_) {
        if (p.sprite == sprite) {
            // The sprite now shows another picture. Replacing the entry also forgets the old
            // texture, so the next upload makes a new one from the whole picture.
            if (p.basePicture != basePicture)
                p = fresh;
            return p;
        }
    }
    painted_.push_back(fresh);
    return painted_.back();
}

void LumoDrawManager::markStale(const std::string& basePicture, const ChangedArea& area) {
    for (Painted& p : painted_) {
        if (p.basePicture != basePicture)
            continue;
        // An empty area takes the new bounds as they are; joining would let its own bounds into
        // the result.
        if (p.stale.empty()) {
            p.stale = area;
            continue;
        }
        // The result is one box around both areas, bounds included: columns 10 to 20 joined with
        // 50 to 60 give 10 to 60, the untouched ones between them too.
        p.stale.left = std::min(p.stale.left, area.left);
        p.stale.top = std::min(p.stale.top, area.top);
        p.stale.right = std::max(p.stale.right, area.right);
        p.stale.bottom = std::max(p.stale.bottom, area.bottom);
    }
}

// The picture has to be the one named by painted.basePicture, since the stale area is measured in
// it.
void LumoDrawManager::upload(Painted& painted, const eng::Image& picture) {
    eng::Sprite* sprite = painted.sprite.get();
    painted.pending = false;
    if (!sprite)
        return;
    eng::Texture* texture = painted.texture.get();
    // Updating in place is right only while the sprite still shows the texture made here. If
    // something else has set another one, the other branch replaces it.
    if (texture && sprite->getTexture() == texture) {
        const ChangedArea& s = painted.stale;
        if (!s.empty()) {
            // Right and bottom are inside the area, hence the + 1: columns 10 to 14 are 5 wide.
            texture->updateRectWithImage(picture, s.left, s.top, s.right - s.left + 1,
                                         s.bottom - s.top + 1);
        }
    } else if ((texture = eng::Texture::createWithImage(picture))) {
        // The sprite may show a texture other pictures share; it gets its own.
        sprite->setTexture(texture);
        painted.texture = texture;
    }
    painted.stale = ChangedArea();
}

void LumoDrawManager::onUploadPending() {
    for (Painted& p : painted_) {
        // Each picture is looked up by its own name, because pending sprites may show other
        // pictures than the last one drawn on.
        if (p.pending)
            upload(p, *getInitCacheImage(p.basePicture));
    }
}

void LumoDrawManager::applyDrawType() {
    switch (getDrawType()) {
        case DRAW_COPY:
            drawCopyData();
            break;
        case DRAW_COVER:
            drawCoverData();
            break;
        case DRAW_CLEAR:
            drawClearData();
            break;
        default:
            // An unknown rule draws nothing; without the reset, the flag of an earlier move would
            // cause another upload.
            isChanged_ = false;
            break;
    }
}

void LumoDrawManager::collectDrawRects(const eng::Vec2& a, const eng::Vec2& b, int width,
                                       int height) {
    const int r = getRadius();
    const int e = getDrawType() == DRAW_COPY ? kCopyStripHalfWidth : 0;
    drawRects_.push_back({truncate(b.x - r), truncate(b.x + r), truncate(b.y - r),
                          truncate(b.y + r), truncate(b.x), truncate(b.y), true});
    if (!getIsAuto())
        return;

    const float dx = b.x - a.x;
    const float dy = b.y - a.y;
    const int nx = truncate(std::fabs(dx));
    const int ny = truncate(std::fabs(dy));
    // Only the k whose strip can meet the picture along the line's long axis matter: columns
    // 0 .. width - 1 across, rows 1 .. height up and down. A margin keeps the cut conservative.
    const auto kRange = [](double from, int step, double lo, double hi, int n, int* k0, int* k1) {
        const double first = step > 0 ? lo - from : from - hi;
        const double last = step > 0 ? hi - from : from - lo;
        *k0 = std::max(0, truncate(std::floor(first)) - 2);
        *k1 = std::min(n, truncate(std::ceil(last)) + 2);
    };
    int k0 = 0;
    int k1 = 0;
    const bool alongX = nx > ny;
    if (alongX)
        kRange(a.x, dx > 0 ? 1 : -1, -1.0 - e, width + e, nx, &k0, &k1);
    else
        kRange(a.y, dy > 0 ? 1 : -1, 0.0 - e, height + 1.0 + e, ny, &k0, &k1);
    if (k1 < k0)
        return;
    // The strips written in place: a move holds a hundred or more.
    const size_t first = drawRects_.size();
    drawRects_.resize(first + static_cast<size_t>(k1 - k0 + 1));
    DrawRect* out = drawRects_.data() + first;
    // Along x a strip is 2 e + 1 columns wide and 2 r + 1 rows high; along y the other way.
    const int halfX = alongX ? e : r;
    const int halfY = alongX ? r : e;
    const int step = (alongX ? dx : dy) > 0 ? 1 : -1;
    // nx > 0 along x, so dx is not 0 there; along y an upright line takes no slope.
    const float slope = dx != 0 ? dy / dx : 0.0f;
    const bool upright = !alongX && dx == 0;
    int k = k0;
#if defined(__SSE2__)
    // Four strips at a time, each value worked out by the same single-precision steps.
    const __m128 zero = _mm_setzero_ps();
    for (; k + 3 <= k1; k += 4, out += 4) {
        __m128i ks = _mm_setr_epi32(k, k + 1, k + 2, k + 3);
        if (step < 0)
            ks = _mm_sub_epi32(_mm_setzero_si128(), ks);
        const __m128 kk = _mm_cvtepi32_ps(ks);
        __m128 px;
        __m128 py;
        if (alongX) {
            px = _mm_add_ps(_mm_set1_ps(a.x), kk);
            py = _mm_add_ps(_mm_set1_ps(a.y), _mm_mul_ps(_mm_set1_ps(slope), kk));
        } else {
            // 0 at k = 0 (kk is 0 there only) and on an upright line.
            const __m128 along =
                upright ? zero
                        : _mm_andnot_ps(_mm_cmpeq_ps(kk, zero), _mm_div_ps(kk, _mm_set1_ps(slope)));
            px = _mm_add_ps(_mm_set1_ps(a.x), along);
            py = _mm_add_ps(_mm_set1_ps(a.y), kk);
        }
        if (writeStrips(out, px, py, halfX, halfY))
            continue;
        alignas(16) float xs[4];
        alignas(16) float ys[4];
        _mm_store_ps(xs, px);
        _mm_store_ps(ys, py);
        for (int i = 0; i < 4; ++i)
            writeStrip(out + i, xs[i], ys[i], halfX, halfY);
    }
#endif
    for (; k <= k1; ++k, ++out) {
        const float kk = static_cast<float>(step * k);
        float px = 0;
        float py = 0;
        if (alongX) {
            px = a.x + kk;
            py = a.y + slope * kk;
        } else {
            // k / slope, taken as 0 at k = 0 and on an upright line; k > 0 means dy is not 0.
            const float along = (k == 0 || upright) ? 0.0f : kk / slope;
            px = a.x + along;
            py = a.y + kk;
        }
        writeStrip(out, px, py, halfX, halfY);
    }
}
