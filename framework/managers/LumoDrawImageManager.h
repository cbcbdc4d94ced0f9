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

    // A run of pixels of one picture row (rows from the top) that the stamps of the current
    // move reach, `passes` times each.
    struct StampRun {
        int row = 0;
        int from = 0;
        int count = 0;
        int passes = 1;
    };
    // The rows and columns of the current base picture changed by the last walk, inclusive,
    // rows from the top; empty when no pixel was reached.
    struct ChangedArea {
        int left = 0;
        int top = 0;
        int right = -1;
        int bottom = -1;
        bool empty() const { return right < left || bottom < top; }
    };

    // The runs the current stamps reach inside the current base picture, row by row through
    // memory, for rules whose result depends only on how many stamps reach a pixel. With
    // `merge` each run is a stretch of pixels reached at least once (passes 1); otherwise a
    // pixel's passes summed over the runs holding it is the number of stamps that reach it.
    // Clears the changed flag first and sets it when a pixel was reached. Returns the count
    // of runs, the first ones of `runs_`.
    size_t collectStampRuns(bool merge);
    // Calls `apply(base, brush, count, passes)` on each run of collectStampRuns(merge), with
    // the run's first pixel in the base picture and the brush pixel at the same place.
    template <class ApplyRun>
    void forEachRowRun(bool merge, ApplyRun apply);

    // Walks every pixel that the stamps reach inside the current base picture, stamp by stamp,
    // one run of a row at a time, for rules where a pixel's stamps must come in order:
    // `apply(base, brush, count, stamp, x, y)` gets the first base pixel of the run, the brush
    // pixel at the same place, the run's length in pixels, the stamp, and the run's first
    // column and its row. Clears the changed flag first and sets it when a pixel was reached.
    template <class ApplyRun>
    void forEachStampRun(ApplyRun apply);

    // The columns of a stamp's row y (picture node space) that count, clipped to the stamp's
    // columns [x0, x1]; false when none does.
    bool stampSpan(const DrawRect& stamp, int y, int x0, int x1, int* from, int* to);
    // Whether the current base and brush pictures can be painted: both decoded, one size.
    bool picturesFit() const;
    void addChanged(int row, int from, int to);

    std::vector<DrawRect> drawRects_;
    std::vector<std::unique_ptr<DrawImageIcon>> initCache_;
    std::vector<std::unique_ptr<DrawImageIcon>> drawCache_;
    bool isChanged_ = false;
    ChangedArea changedArea_;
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
    // Half the width of a disc row |dy| away from its centre, -1 where the row holds none.
    int discHalfWidth(int64_t dy);
    void addRowRuns(int y, bool merge);

    // A stamp clipped to the picture, in picture node space.
    struct Clipped {
        int x0, x1, y0, y1;
        const DrawRect* stamp;
    };
    std::vector<Clipped> flat_;
    std::vector<Clipped> discs_;
    std::vector<size_t> active_;
    // Stamps starting less stamps ending at each column of the current group: all 0 between
    // groups.
    std::vector<int> depth_;
    // The runs every row of the current group of flat stamps holds, columns inclusive.
    struct Span {
        int from, to, passes;
    };
    std::vector<Span> groupSpans_;
    std::vector<Span> discSpans_;
    // Only grows, so that runs are written in place; the first `runCount_` are the current ones.
    std::vector<StampRun> runs_;
    size_t runCount_ = 0;
    // Disc half-widths by |dy|, for the radius they were worked out for.
    int64_t halfWidthRadius_ = -1;
    // The current move's radius where its half-widths are tabled, -1 where they are not.
    int64_t discRadius_ = -1;
    std::vector<int> halfWidths_;
};

template <class ApplyRun>
void LumoDrawImageManager::forEachStampRun(ApplyRun apply) {
    isChanged_ = false;
    changedArea_ = ChangedArea();
    if (!picturesFit())
        return;
    eng::Image* base = getInitImage();
    const int width = base->width;
    const int height = base->height;
    uint8_t* basePixels = base->pixels.data();
    const uint8_t* brushPixels = getDrawImage()->pixels.data();
    for (const DrawRect& stamp : drawRects_) {
        // Columns 0 .. width - 1; rows 1 .. height, row y being picture row (height - y), so
        // row 0 falls outside the picture.
        const int x0 = stamp.left < 0 ? 0 : stamp.left;
        const int x1 = stamp.right > width - 1 ? width - 1 : stamp.right;
        const int y0 = stamp.bottom < 1 ? 1 : stamp.bottom;
        const int y1 = stamp.top > height ? height : stamp.top;
        if (x0 > x1)
            continue;
        for (int y = y0; y <= y1; ++y) {
            int from = 0;
            int to = 0;
            if (!stampSpan(stamp, y, x0, x1, &from, &to))
                continue;
            const size_t at = (static_cast<size_t>(height - y) * width + from) * 4;
            apply(basePixels + at, brushPixels + at, to - from + 1, stamp, from, y);
            addChanged(height - y, from, to);
        }
    }
    isChanged_ = !changedArea_.empty();
}

template <class ApplyRun>
void LumoDrawImageManager::forEachRowRun(bool merge, ApplyRun apply) {
    const size_t count = collectStampRuns(merge);
    if (count == 0)
        return;
    const size_t width = static_cast<size_t>(getInitImage()->width);
    uint8_t* base = getInitImage()->pixels.data();
    const uint8_t* brush = getDrawImage()->pixels.data();
    for (size_t i = 0; i < count; ++i) {
        const StampRun& run = runs_[i];
        const size_t at = (static_cast<size_t>(run.row) * width + run.from) * 4;
#if defined(__GNUC__)
        // Runs lie on rows a picture's width apart: the ends of the run three ahead are fetched
        // now and arrive while this one is painted.
        if (i + 3 < count) {
            const StampRun& ahead = runs_[i + 3];
            const size_t from = (static_cast<size_t>(ahead.row) * width + ahead.from) * 4;
            const size_t end = from + static_cast<size_t>(ahead.count) * 4 - 1;
            __builtin_prefetch(base + from, 1);
            __builtin_prefetch(brush + from, 0);
            __builtin_prefetch(base + end, 1);
            __builtin_prefetch(brush + end, 0);
        }
#endif
        apply(base + at, brush + at, run.count, run.passes);
    }
}
