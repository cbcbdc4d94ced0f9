#include "engine/render/PictureHulls.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace eng {

namespace {

constexpr int kWedges = 128;
// A run of wedges is cut every quarter turn, so that its hull stays near its texels.
constexpr int kLongestRun = kWedges / 4;
// How far the hulls reach past the squares, well past the painter's rounding in mapping them to
// pixels.
constexpr double kMargin = 1.0 / 64;
// How much a hull may grow, as a share of its area, to lose corners: a corner passed costs the
// walk about as much as a few dozen pixels painted.
constexpr double kMostGrowth = 1.0 / 128;

// The wedge of direction dx, dy: equal steps of the angle's diamond form, |dx| + |dy| = 1, which
// needs no arc tangent (any split into wedges is sound; this one is near even).
int wedgeOf(double dx, double dy) {
    const double sum = std::fabs(dx) + std::fabs(dy);
    if (sum == 0)
        return 0;
    const double p = dy / sum;
    const double turn = dx >= 0 ? (dy >= 0 ? p : 4 + p) : 2 - p;  // 0 .. 4
    return std::min(kWedges - 1, static_cast<int>(turn * (kWedges / 4)));
}

// Wedges first .. first + length - 1, round the turn.
struct Run {
    int first, length;
};

// The runs of wedges that hold texels, each at most kLongestRun long, at most `most` of them;
// gaps of fewer than `narrowest` empty wedges are let be.
std::vector<Run> runsOf(bool* used, int narrowest, int most) {
    std::vector<Run> runs;
    int empty = static_cast<int>(std::find(used, used + kWedges, false) - used);
    const int held = static_cast<int>(std::find(used, used + kWedges, true) - used);
    if (empty < kWedges && held < kWedges) {
        // Each gap, from the wedge after one that holds texels.
        for (int i = 1, gap = 0; i <= kWedges; ++i) {
            const int w = (held + i) % kWedges;
            if (!used[w]) {
                ++gap;
                continue;
            }
            if (gap > 0 && gap < narrowest) {
                for (int k = 1; k <= gap; ++k)
                    used[(w - k + kWedges) % kWedges] = true;
            }
            gap = 0;
        }
        empty = static_cast<int>(std::find(used, used + kWedges, false) - used);
    }
    if (empty == kWedges) {
        for (int k = 0; k < kWedges; k += kLongestRun)
            runs.push_back({k, kLongestRun});
        return runs;
    }
    // From just past an empty wedge, so that no run wraps round to the first.
    for (int i = 1; i <= kWedges; ++i) {
        const int w = (empty + i) % kWedges;
        if (!used[w])
            continue;
        if (!runs.empty() && (runs.back().first + runs.back().length) % kWedges == w)
            ++runs.back().length;
        else
            runs.push_back({w, 1});
    }
    std::vector<Run> cut;
    for (const Run& run : runs) {
        const int pieces = (run.length + kLongestRun - 1) / kLongestRun;
        for (int k = 0, at = 0; k < pieces; ++k) {
            const int length = run.length * (k + 1) / pieces - at;
            cut.push_back({(run.first + at) % kWedges, length});
            at += length;
        }
    }
    // Too many: the runs with the narrowest gap between them join.
    while (static_cast<int>(cut.size()) > most) {
        size_t best = 0;
        int least = INT_MAX;
        for (size_t k = 0; k < cut.size(); ++k) {
            const Run& next = cut[(k + 1) % cut.size()];
            const int gap =
                ((next.first - cut[k].first - cut[k].length) % kWedges + kWedges) % kWedges;
            if (gap < least) {
                least = gap;
                best = k;
            }
        }
        const size_t next = (best + 1) % cut.size();
        cut[best].length += least + cut[next].length;
        cut.erase(cut.begin() + static_cast<std::ptrdiff_t>(next));
    }
    return cut;
}

double cross(const PictureHulls::Point& o, const PictureHulls::Point& a,
             const PictureHulls::Point& b) {
    return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
}

bool before(const PictureHulls::Point& a, const PictureHulls::Point& b) {
    return a.y < b.y || (a.y == b.y && a.x < b.x);
}

double areaOf(const std::vector<PictureHulls::Point>& corners) {
    double twice = 0;  // the shoelace sum round the hull
    for (size_t i = 0; i < corners.size(); ++i) {
        const PictureHulls::Point& p = corners[i];
        const PictureHulls::Point& q = corners[(i + 1) % corners.size()];
        twice += p.x * q.y - q.x * p.y;
    }
    return std::fabs(twice) / 2;
}

// Fewer corners for a convex hull, each step taking out the edge whose neighbours, drawn on
// until they meet, add the least area, while the hull grows by no more than kMostGrowth: it
// stays convex and holds all it held, and its walk has fewer corners to pass.
void fewerCorners(std::vector<PictureHulls::Point>* hull) {
    using Point = PictureHulls::Point;
    std::vector<Point>& v = *hull;
    const double most = areaOf(v) * kMostGrowth;
    double added = 0;
    while (v.size() > 4) {
        const size_t n = v.size();
        size_t best = n;
        double least = HUGE_VAL;
        Point meet{};
        for (size_t i = 0; i < n; ++i) {
            const Point& a = v[(i + n - 1) % n];
            const Point& b = v[i];
            const Point& c = v[(i + 1) % n];
            const Point& d = v[(i + 2) % n];
            // b + t (b - a) = c + s (c - d), t and s positive.
            const double ux = b.x - a.x, uy = b.y - a.y, wx = c.x - d.x, wy = c.y - d.y;
            const double denominator = ux * wy - uy * wx;
            if (!(std::fabs(denominator) > 1e-12))
                continue;
            const double t = ((c.x - b.x) * wy - (c.y - b.y) * wx) / denominator;
            const double s = ((c.x - b.x) * uy - (c.y - b.y) * ux) / denominator;
            if (!(t > 0 && s > 0))
                continue;
            const Point p{b.x + t * ux, b.y + t * uy};
            const double area = std::fabs(cross(b, p, c)) / 2;
            if (area < least) {
                least = area;
                best = i;
                meet = p;
            }
        }
        if (best == n || added + least > most)
            return;
        added += least;
        v[best] = meet;
        v.erase(v.begin() + static_cast<std::ptrdiff_t>((best + 1) % n));
    }
}

}  // namespace

PictureHulls::PictureHulls(const uint32_t* bits, int stride, int width, int height) {
    if (!bits || width <= 0 || height <= 0)
        return;
    // Hulls can pass over no more than the clear texels: a picture with few needs none.
    constexpr double kFewestClear = 0.25;
    int64_t clear = 0;
    for (int y = 0; y < height; ++y) {
        const uint32_t* row = bits + static_cast<std::ptrdiff_t>(y) * stride;
        for (int x = 0; x < width; ++x)
            clear += row[x] == 0;
    }
    if (clear < kFewestClear * width * height) {
        const double left = -0.5 - kMargin, top = -0.5 - kMargin;
        const double right = width + 0.5 + kMargin, bottom = height + 0.5 + kMargin;
        add({{left, top}, {right, top}, {right, bottom}, {left, bottom}});
        finish(width, height);
        return;
    }
    // Per wedge and row, the first and last column of its non-clear texels.
    const size_t cells = static_cast<size_t>(kWedges) * height;
    std::vector<int> firsts(cells, INT_MAX), lasts(cells, -1);
    bool used[kWedges] = {};
    const double cx = width / 2.0, cy = height / 2.0;
    for (int y = 0; y < height; ++y) {
        const uint32_t* row = bits + static_cast<std::ptrdiff_t>(y) * stride;
        const double dy = y + 0.5 - cy;
        for (int x = 0; x < width; ++x) {
            if (row[x] == 0)
                continue;
            const int w = wedgeOf(x + 0.5 - cx, dy);
            const size_t at = static_cast<size_t>(w) * height + y;
            firsts[at] = std::min(firsts[at], x);
            lasts[at] = x;
            used[w] = true;
        }
    }
    std::vector<Point> tops, bottoms, sorted, hull;
    // A gap narrower than a few texels at the picture's rim saves too little to part hulls.
    constexpr double kNarrowestGap = 4;
    const double rim = std::hypot(cx, cy) * (2 * M_PI / kWedges);
    const int narrowest = static_cast<int>(std::ceil(kNarrowestGap / rim));
    for (const Run& run : runsOf(used, narrowest, kMostHulls)) {
        // Each row's texels reach the squares 2 texels wide about their centres (a bilinear
        // sample reads the texels within a texel of it, a nearest one less): the corners of
        // the row's outermost squares, from the top down.
        tops.clear();
        bottoms.clear();
        for (int y = 0; y < height; ++y) {
            int first = INT_MAX, last = -1;
            for (int k = 0; k < run.length; ++k) {
                const size_t at = static_cast<size_t>((run.first + k) % kWedges) * height + y;
                first = std::min(first, firsts[at]);
                last = std::max(last, lasts[at]);
            }
            if (last < 0)
                continue;
            const double left = first - 0.5 - kMargin, right = last + 1.5 + kMargin;
            tops.push_back({left, y - 0.5 - kMargin});
            tops.push_back({right, y - 0.5 - kMargin});
            bottoms.push_back({left, y + 1.5 + kMargin});
            bottoms.push_back({right, y + 1.5 + kMargin});
        }
        if (tops.empty())
            continue;
        sorted.resize(tops.size() + bottoms.size());
        std::merge(tops.begin(), tops.end(), bottoms.begin(), bottoms.end(), sorted.begin(),
                   before);
        // The monotone chain: one side of the hull down the sorted corners, the other back up.
        hull.assign(2 * sorted.size(), Point{});
        size_t k = 0;
        for (const Point& p : sorted) {
            while (k >= 2 && cross(hull[k - 2], hull[k - 1], p) <= 0)
                --k;
            hull[k++] = p;
        }
        for (size_t i = sorted.size() - 1, lower = k + 1; i-- > 0;) {
            while (k >= lower && cross(hull[k - 2], hull[k - 1], sorted[i]) <= 0)
                --k;
            hull[k++] = sorted[i];
        }
        hull.resize(k - 1);
        fewerCorners(&hull);
        add(hull);
    }
    finish(width, height);
}

void PictureHulls::add(const std::vector<Point>& corners) {
    points_.insert(points_.end(), corners.begin(), corners.end());
    starts_.push_back(static_cast<int>(points_.size()));
    share_ += areaOf(corners);
}

void PictureHulls::finish(int width, int height) {
    share_ /= (width + 1.0) * (height + 1.0);
}

}  // namespace eng
