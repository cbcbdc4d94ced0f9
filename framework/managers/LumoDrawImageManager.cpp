#include "framework/managers/LumoDrawImageManager.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "engine/base/Log.h"
#include "engine/core/Engine.h"
#include "engine/storage/FileLocator.h"

eng::Image LumoDrawImageManager::decodeImage(const std::string& file) {
    eng::Image image;
    const std::string path = eng::Engine::getInstance().getFileLocator().fullPathForFilename(file);
    if (path.empty()) {
        ENG_LOGW(eng::kAssetLogTag, "missing picture to paint on: %s", file.c_str());
        return image;
    }
    std::string why;
    if (!image.loadPng(path, &why)) {
        ENG_LOGW(eng::kAssetLogTag, "unreadable picture to paint on: %s (%s)", file.c_str(),
                 why.c_str());
        // Discards whatever the failed load left behind, so that picturesFit sees an empty picture
        // and refuses it.
        image = eng::Image();
    }
    return image;
}

eng::Image* LumoDrawImageManager::findOrDecode(std::vector<std::unique_ptr<DrawImageIcon>>& cache,
                                               const std::string& file) {
    for (const std::unique_ptr<DrawImageIcon>& icon : cache) {
        if (icon->name == file)
            return &icon->image;
    }
    auto icon = std::make_unique<DrawImageIcon>();
    icon->name = file;
    icon->image = decodeImage(file);
    // A picture that failed to decode is kept too, so later requests return the empty image
    // without trying the file again. Each icon has its own allocation, so image pointers handed
    // out earlier survive the growth of the list.
    cache.push_back(std::move(icon));
    return &cache.back()->image;
}

eng::Image* LumoDrawImageManager::getInitCacheImage(const std::string& file) {
    return findOrDecode(initCache_, file);
}

eng::Image* LumoDrawImageManager::getDrawCacheImage(const std::string& file) {
    return findOrDecode(drawCache_, file);
}

// Decodes into the existing entry, so image pointers already handed out show the new picture. A
// file that is not cached is ignored.
void LumoDrawImageManager::reloadInitCacheImage(const std::string& file) {
    for (const std::unique_ptr<DrawImageIcon>& icon : initCache_) {
        if (icon->name == file)
            icon->image = decodeImage(file);
    }
}

// Guarantees that one byte offset is valid in both pictures, which the walks rely on when they
// index base and brush alike.
bool LumoDrawImageManager::picturesFit() const {
    const eng::Image* base = getInitImage();
    const eng::Image* brush = getDrawImage();
    return base && brush && !base->empty() && brush->width == base->width &&
           brush->height == base->height &&
           base->pixels.size() >= static_cast<size_t>(base->width) * base->height * 4 &&
           brush->pixels.size() == base->pixels.size();
}

void LumoDrawImageManager::addChanged(int row, int from, int to) {
    // The first run must set the area outright: taking the minimum with the empty area's zeros
    // would stretch it to column 0 and row 0.
    if (changedArea_.empty()) {
        changedArea_ = {from, row, to, row};
        return;
    }
    changedArea_.left = std::min(changedArea_.left, from);
    changedArea_.right = std::max(changedArea_.right, to);
    changedArea_.top = std::min(changedArea_.top, row);
    changedArea_.bottom = std::max(changedArea_.bottom, row);
}

namespace {
// The largest radius whose disc half-widths are tabled.
constexpr int64_t kTabledRadius = 4096;
}  // namespace

int LumoDrawImageManager::discHalfWidth(int64_t dy) {
    const int64_t r = std::llabs(static_cast<int64_t>(getRadius()));
    const int64_t r2 = r * r;
    dy = std::llabs(dy);
    if (dy >= r)
        return -1;
    // Largest d with d^2 + dy^2 < r^2; worked out once a radius for the usual brush sizes.
    if (r > kTabledRadius) {
        const int64_t room = r2 - dy * dy;  // > 0
        auto d = static_cast<int64_t>(std::sqrt(static_cast<double>(room)));
        while (d * d >= room)
            --d;
        while ((d + 1) * (d + 1) < room)
            ++d;
        return static_cast<int>(d);
    }
    if (halfWidthRadius_ != r) {
        halfWidthRadius_ = r;
        halfWidths_.assign(static_cast<size_t>(r), 0);
        int64_t d = r;
        for (int64_t t = 0; t < r; ++t) {
            while (d * d + t * t >= r2)
                --d;
            halfWidths_[static_cast<size_t>(t)] = static_cast<int>(d);
        }
    }
    return halfWidths_[static_cast<size_t>(dy)];
}

namespace {
// The columns within `half` of the disc's centre column, clipped to [x0, x1]; false when none
// is left or the row holds none of the disc (`half` < 0).
inline bool discColumns(const DrawRect& disc, int half, int x0, int x1, int* from, int* to) {
    if (half < 0)
        return false;
    const int64_t left = static_cast<int64_t>(disc.centreX) - half;
    const int64_t right = static_cast<int64_t>(disc.centreX) + half;
    *from = static_cast<int>(std::max<int64_t>(x0, left));
    *to = static_cast<int>(std::min<int64_t>(x1, right));
    return *from <= *to;
}
}  // namespace

bool LumoDrawImageManager::stampSpan(const DrawRect& stamp, int y, int x0, int x1, int* from,
                                     int* to) {
    if (!stamp.circular) {
        *from = x0;
        *to = x1;
        return true;
    }
    // Columns strictly inside the disc on this row.
    const int half = discHalfWidth(static_cast<int64_t>(y) - stamp.centreY);
    return discColumns(stamp, half, x0, x1, from, to);
}

size_t LumoDrawImageManager::collectStampRuns(bool merge) {
    isChanged_ = false;
    changedArea_ = ChangedArea();
    runCount_ = 0;
    if (!picturesFit())
        return 0;
    const int width = getInitImage()->width;
    const int height = getInitImage()->height;

    // Columns 0 .. width - 1; rows 1 .. height, row y being picture row (height - y), so row 0
    // falls outside the picture.
    discs_.clear();
    if (depth_.size() < static_cast<size_t>(width) + 1)
        depth_.resize(static_cast<size_t>(width) + 1, 0);
    int low = height + 1;
    int high = 0;
    // The flat stamps, a hundred or more a move, written in place.
    flat_.resize(drawRects_.size());
    Clipped* flat = flat_.data();
    size_t flats = 0;
    for (const DrawRect& stamp : drawRects_) {
        // Field by field into the next free place, which a stamp left out leaves free.
        Clipped& c = flat[flats];
        c.x0 = std::max(stamp.left, 0);
        c.x1 = std::min(stamp.right, width - 1);
        c.y0 = std::max(stamp.bottom, 1);
        c.y1 = std::min(stamp.top, height);
        c.stamp = &stamp;
        if (c.x0 > c.x1 || c.y0 > c.y1)
            continue;
        low = std::min(low, c.y0);
        high = std::max(high, c.y1);
        if (stamp.circular)
            discs_.push_back(c);
        else
            ++flats;
    }
    flat_.resize(flats);
    // The discs' half-widths looked up row by row in the radius's table, made here.
    const int64_t radius = std::llabs(static_cast<int64_t>(getRadius()));
    discRadius_ = radius <= kTabledRadius ? radius : -1;
    if (!discs_.empty() && radius > 0 && radius <= kTabledRadius)
        discHalfWidth(0);
    // The flat stamps by first row; a move's stamps come in order along it, so this is
    // usually a check or a reversal.
    const auto byFirstRow = [](const Clipped& a, const Clipped& b) { return a.y0 < b.y0; };
    if (!std::is_sorted(flat_.begin(), flat_.end(), byFirstRow)) {
        if (std::is_sorted(flat_.rbegin(), flat_.rend(), byFirstRow))
            std::reverse(flat_.begin(), flat_.end());
        else
            std::stable_sort(flat_.begin(), flat_.end(), byFirstRow);
    }

    // Rows fall into groups that the same flat stamps reach; each group's spans are worked out
    // once and the discs, whose spans change every row, are added row by row.
    // When their last rows come in the same order too, as along a straight move, the stamps
    // reaching a row are the stretch from the first not yet ended to the last begun.
    const bool window = std::is_sorted(
        flat_.begin(), flat_.end(), [](const Clipped& a, const Clipped& b) { return a.y1 < b.y1; });
    active_.clear();
    size_t first = 0;
    size_t next = 0;
    for (int y = low; y <= high;) {
        while (next < flat_.size() && flat_[next].y0 <= y) {
            if (!window)
                active_.push_back(next);
            ++next;
        }
        if (window) {
            while (first < next && flat_[first].y1 < y)
                ++first;
        } else {
            active_.erase(std::remove_if(active_.begin(), active_.end(),
                                         [&](size_t i) { return flat_[i].y1 < y; }),
                          active_.end());
        }
        int last = high;
        if (next < flat_.size())
            last = std::min(last, flat_[next].y0 - 1);
        // How many stamps reach each column: +1 where one starts, -1 past its end, summed
        // from the left; the sums go back to 0 as they are read.
        int from = width;
        int to = 0;
        const auto count = [&](const Clipped& c) {
            last = std::min(last, c.y1);
            ++depth_[static_cast<size_t>(c.x0)];
            --depth_[static_cast<size_t>(c.x1) + 1];
            from = std::min(from, c.x0);
            to = std::max(to, c.x1 + 1);
        };
        if (window) {
            for (size_t i = first; i < next; ++i)
                count(flat_[i]);
        } else {
            for (size_t i : active_)
                count(flat_[i]);
        }
        groupSpans_.clear();
        int* counts = depth_.data();
        Span open{0, -2, 0};  // the span being extended, none yet
        int depth = 0;
        for (int x = from; x < to; ++x) {
            depth += counts[x];
            counts[x] = 0;
            if (depth == 0)
                continue;
            const int passes = merge ? 1 : depth;
            if (open.to == x - 1 && open.passes == passes) {
                open.to = x;
                continue;
            }
            if (open.to >= open.from)
                groupSpans_.push_back(open);
            open = {x, x, passes};
        }
        if (open.to >= open.from)
            groupSpans_.push_back(open);
        if (to > from)
            counts[to] = 0;
        for (int row = y; row <= last; ++row)
            addRowRuns(row, merge);
        y = last + 1;
    }
    if (runCount_ > 0) {
        changedArea_ = {width, height, -1, -1};
        for (size_t i = 0; i < runCount_; ++i) {
            const StampRun& run = runs_[i];
            changedArea_.left = std::min(changedArea_.left, run.from);
            changedArea_.right = std::max(changedArea_.right, run.from + run.count - 1);
            changedArea_.top = std::min(changedArea_.top, run.row);
            changedArea_.bottom = std::max(changedArea_.bottom, run.row);
        }
    }
    isChanged_ = runCount_ > 0;
    return runCount_;
}

void LumoDrawImageManager::addRowRuns(int y, bool merge) {
    const int row = getInitImage()->height - y;
    // The buffers only grow, so that a row's spans and runs are written in place.
    if (discSpans_.size() < discs_.size())
        discSpans_.resize(discs_.size());
    Span* const discSpans = discSpans_.data();
    size_t discCount = 0;
    // The radius's half-widths were tabled when the move's discs were clipped, unless it is
    // too large for a table (-1).
    const int64_t radius = discRadius_;
    const int* halves = halfWidths_.data();
    for (const Clipped& disc : discs_) {
        if (y < disc.y0 || y > disc.y1)
            continue;
        const int64_t dy = std::llabs(static_cast<int64_t>(y) - disc.stamp->centreY);
        const int half = radius < 0 ? discHalfWidth(dy) : dy < radius ? halves[dy] : -1;
        Span& span = discSpans[discCount];
        span.passes = 1;
        if (discColumns(*disc.stamp, half, disc.x0, disc.x1, &span.from, &span.to))
            ++discCount;
    }
    // At most a run for each span.
    const size_t needed = runCount_ + groupSpans_.size() + discCount;
    if (runs_.size() < needed)
        runs_.resize(std::max(needed, 2 * runs_.size()));
    StampRun* out = runs_.data() + runCount_;
    const auto add = [&out, row](int from, int to, int passes) {
        out->row = row;
        out->from = from;
        out->count = to - from + 1;
        out->passes = passes;
        ++out;
    };
    if (!merge || discCount == 0) {
        for (const Span& span : groupSpans_)
            add(span.from, span.to, span.passes);
        for (size_t d = 0; d < discCount; ++d)
            add(discSpans[d].from, discSpans[d].to, discSpans[d].passes);
    } else {
        // Any pixel reached once is enough: the group's spans and the discs', both in column
        // order, joined where they meet or overlap.
        const auto byFrom = [](const Span& a, const Span& b) { return a.from < b.from; };
        if (discCount > 1)
            std::sort(discSpans, discSpans + discCount, byFrom);
        size_t g = 0;
        size_t d = 0;
        int from = 0;
        int to = -2;  // none yet
        while (g < groupSpans_.size() || d < discCount) {
            const bool fromGroup =
                d == discCount || (g < groupSpans_.size() && byFrom(groupSpans_[g], discSpans[d]));
            const Span& next = fromGroup ? groupSpans_[g++] : discSpans[d++];
            if (to >= from && next.from <= to + 1) {
                to = std::max(to, next.to);
                continue;
            }
            if (to >= from)
                add(from, to, 1);
            from = next.from;
            to = next.to;
        }
        add(from, to, 1);
    }
    runCount_ = static_cast<size_t>(out - runs_.data());
}
