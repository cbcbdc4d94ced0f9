#include "framework/managers/LumoDrawManager.h"

#include <algorithm>
#include <cmath>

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
}  // namespace

LumoDrawManager* LumoDrawManager::getInstance() {
    static LumoDrawManager* instance = new LumoDrawManager();
    return instance;
}

void LumoDrawManager::onDrawBegan(const eng::Vec2& point) {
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
    if (!base->empty() && !brushFits && !brushFaultLogged_) {
        ENG_LOGW("draw", "brush %s (%dx%d) does not fit %s (%dx%d): stroke skipped",
                 brushPicture.c_str(), brush->width, brush->height, basePicture.c_str(),
                 base->width, base->height);
        brushFaultLogged_ = true;
    }

    drawRects_.clear();
    if (brushFits && sprite->hasInvertibleWorldTransform()) {
        const eng::Vec2 a = sprite->convertToNodeSpace(lastPoint_);
        const eng::Vec2 b = sprite->convertToNodeSpace(point);
        collectDrawRects(a, b, base->width, base->height);
    }
    lastPoint_ = point;
    applyDrawType();
    drawRects_.clear();

    if (isChanged_)
        markStale(basePicture, changedArea_);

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

LumoDrawManager::Painted& LumoDrawManager::paintedFor(eng::Sprite* sprite,
                                                      const std::string& basePicture) {
    painted_.erase(std::remove_if(painted_.begin(), painted_.end(),
                                  [](const Painted& p) { return !p.sprite.get(); }),
                   painted_.end());
    Painted fresh;
    fresh.sprite = sprite;
    fresh.basePicture = basePicture;
    for (Painted& p : painted_) {
        if (p.sprite == sprite) {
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
        if (p.stale.empty()) {
            p.stale = area;
            continue;
        }
        p.stale.left = std::min(p.stale.left, area.left);
        p.stale.top = std::min(p.stale.top, area.top);
        p.stale.right = std::max(p.stale.right, area.right);
        p.stale.bottom = std::max(p.stale.bottom, area.bottom);
    }
}

void LumoDrawManager::upload(Painted& painted, const eng::Image& picture) {
    eng::Sprite* sprite = painted.sprite.get();
    painted.pending = false;
    if (!sprite)
        return;
    eng::Texture* texture = painted.texture.get();
    if (texture && sprite->getTexture() == texture) {
        const ChangedArea& s = painted.stale;
        if (!s.empty()) {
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
    const float ax = a.x;
    const float ay = a.y;
    if (alongX) {
        // nx > 0 here, so dx is not 0.
        const float slope = dy / dx;
        const int step = dx > 0 ? 1 : -1;
        for (int k = k0; k <= k1; ++k) {
            const float kk = static_cast<float>(step * k);
            const float px = ax + kk;
            const float py = ay + slope * kk;
            *out++ = {truncate(px - e),
                      truncate(px + e),
                      truncate(py - r),
                      truncate(py + r),
                      truncate(px),
                      truncate(py),
                      false};
        }
    } else {
        const int step = dy > 0 ? 1 : -1;
        for (int k = k0; k <= k1; ++k) {
            const float kk = static_cast<float>(step * k);
            // k / slope, taken as 0 at k = 0 and on an upright line; k > 0 means dy is not 0.
            const float along = (k == 0 || dx == 0) ? 0.0f : kk / (dy / dx);
            const float px = ax + along;
            const float py = ay + kk;
            *out++ = {truncate(px - r),
                      truncate(px + r),
                      truncate(py - e),
                      truncate(py + e),
                      truncate(px),
                      truncate(py),
                      false};
        }
    }
}
