#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/Types.h"
#include "engine/scene/Image.h"

// The pixel rule of a stroke.
enum DRAWTYPE : int {
    DRAW_COPY = 0,   // new = brush
    DRAW_COVER = 1,  // new = (1 - w) current + w brush, w falling from 1 at the centre to 0 at r
    DRAW_CLEAR = 2,  // new = 0.6 current + 0.4 brush
};

// One decoded picture, kept under its file name.
struct DrawImageIcon {
    std::string name;
    eng::Image image;
};

// One stamp of a stroke in the picture node's space (one unit a pixel, y up), whole numbers,
// bounds inclusive. A circular stamp counts only inside the disc of the current radius.
struct DrawRect {
    int left = 0;
    int right = 0;
    int bottom = 0;
    int top = 0;
    int centreX = 0;
    int centreY = 0;
    bool circular = false;
};

// State of the painting chain: the stamps of the current move, the two picture caches (every
// picture decoded once stays for the run) and the stroke's settings.
class LumoDrawImageManager {
  public:
    virtual ~LumoDrawImageManager() = default;

    virtual eng::Image* getInitImage() const { return initImage_; }
    virtual void setInitImage(eng::Image* image) { initImage_ = image; }
    virtual eng::Image* getDrawImage() const { return drawImage_; }
    virtual void setDrawImage(eng::Image* image) { drawImage_ = image; }
    virtual bool getIsAuto() const { return isAuto_; }
    virtual void setIsAuto(bool automatic) { isAuto_ = automatic; }
    virtual int getRadius() const { return radius_; }
    virtual void setRadius(int radius) { radius_ = radius; }
    virtual DRAWTYPE getDrawType() const { return drawType_; }
    virtual void setDrawType(DRAWTYPE type) { drawType_ = type; }
    virtual int getDrawLockNum() const { return drawLockNum_; }
    virtual void setDrawLockNum(int count) { drawLockNum_ = count; }

    const std::vector<DrawRect>& getDrawRects() const { return drawRects_; }

  protected:
    // The cached picture of `file`, decoded on a miss (empty when it cannot be read).
    eng::Image* getInitCacheImage(const std::string& file);
    eng::Image* getDrawCacheImage(const std::string& file);
    // Decodes the picture file; an empty picture and one log line when that fails.
    static eng::Image decodeImage(const std::string& file);
    // The base cache's entries for `file`, decoded again.
    void reloadInitCacheImage(const std::string& file);

    // Walks every pixel that the stamps reach inside the current base picture, stamp by stamp,
    // one run of a row at a time: `apply(base, brush, count, stamp, x, y)` gets the first base
    // pixel of the run, the brush pixel at the same place, the run's length in pixels, the
    // stamp, and the run's first column and its row. Clears the changed flag first and sets it
    // when a pixel was reached.
    template <class ApplyRun>
    void forEachStampRun(ApplyRun apply);

    std::vector<DrawRect> drawRects_;
    std::vector<std::unique_ptr<DrawImageIcon>> initCache_;
    std::vector<std::unique_ptr<DrawImageIcon>> drawCache_;
    bool isChanged_ = false;
    eng::Image* initImage_ = nullptr;
    eng::Image* drawImage_ = nullptr;
    bool isAuto_ = false;
    int radius_ = 0;
    DRAWTYPE drawType_ = DRAW_COPY;
    int drawLockNum_ = 0;
    eng::Vec2 lastPoint_;

  private:
    static eng::Image* findOrDecode(std::vector<std::unique_ptr<DrawImageIcon>>& cache,
                                    const std::string& file);
};

template <class ApplyRun>
void LumoDrawImageManager::forEachStampRun(ApplyRun apply) {
    isChanged_ = false;
    eng::Image* base = getInitImage();
    eng::Image* brush = getDrawImage();
    if (!base || !brush || base->empty() || brush->width != base->width ||
        brush->height != base->height)
        return;
    const int width = base->width;
    const int height = base->height;
    const int64_t r = getRadius();
    const int64_t r2 = r * r;
    uint8_t* basePixels = base->pixels.data();
    const uint8_t* brushPixels = brush->pixels.data();
    for (const DrawRect& stamp : drawRects_) {
        // Columns 0 .. width - 1; rows 1 .. height, row y being picture row (height - y), so
        // row 0 falls outside the picture.
        const int x0 = stamp.left < 0 ? 0 : stamp.left;
        const int x1 = stamp.right > width - 1 ? width - 1 : stamp.right;
        const int y0 = stamp.bottom < 1 ? 1 : stamp.bottom;
        const int y1 = stamp.top > height ? height : stamp.top;
        // Row by row through memory: each pixel of a stamp is reached once, so the order
        // within a stamp does not change the result.
        for (int y = y0; y <= y1; ++y) {
            const int64_t dy = static_cast<int64_t>(y) - stamp.centreY;
            int from = x0;
            int to = x1;
            if (stamp.circular) {
                // Columns strictly inside the disc on this row.
                const auto inside = [&](int x) {
                    const int64_t dx = static_cast<int64_t>(x) - stamp.centreX;
                    return dx * dx + dy * dy < r2;
                };
                while (from <= to && !inside(from))
                    ++from;
                while (to >= from && !inside(to))
                    --to;
            }
            if (from > to)
                continue;
            const size_t at = (static_cast<size_t>(height - y) * width + from) * 4;
            apply(basePixels + at, brushPixels + at, to - from + 1, stamp, from, y);
            isChanged_ = true;
        }
    }
}
