#include "engine/render/Renderer.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

#include "engine/base/Log.h"
#include "engine/render/AxisScaler.h"
#include "engine/render/PixmanImage.h"
#include "engine/render/SpanPainter.h"
#include "engine/scene/Node.h"
#include "engine/scene/Texture.h"

namespace eng {

namespace {

constexpr const char* kTag = "render";
// Rows drawAxisScaled samples at a time: short enough to stay in cache between sampling and
// blending.
constexpr int kStripRows = 32;
constexpr double kEpsilon = 1e-6;

// Drops what went more than `keep` renders undrawn, or whose texture is gone.
template <typename Kept>
void dropUnused(Kept& kept, uint64_t renders, uint64_t keep) {
    for (auto it = kept.begin(); it != kept.end();) {
        if (it->second.lastUse + keep < renders || !it->second.texture)
            it = kept.erase(it);
        else
            ++it;
    }
}
// Float positions near 1024 carry about 1e-4 of rounding.
constexpr double kOffsetSnap = 2e-4;

// A point maps to (a x + c y + tx, b x + d y + ty). The order matters: a shift by 10 composed with
// a scale by 2 sends x = 3 to 16, and the other way round to 26.
template <class L, class R>
L compose(const L& l, const R& r) {
    // l after r
    L out = l;
    out.a = l.a * r.a + l.c * r.b;
    out.b = l.b * r.a + l.d * r.b;
    out.c = l.a * r.c + l.c * r.d;
    out.d = l.b * r.c + l.d * r.d;
    out.tx = l.a * r.tx + l.c * r.ty + l.tx;
    out.ty = l.b * r.tx + l.d * r.ty + l.ty;
    return out;
}

// 257 is 65535 / 255, so 0 stays 0 and 255 becomes exactly 65535.
inline uint16_t channel16(uint32_t v8) {
    return static_cast<uint16_t>(v8 * 257);
}

// Rounds just as the picture conversion in PixmanImage.cpp does, so solid colours and texels
// premultiply alike.
inline uint32_t mulUn8(uint32_t x, uint32_t a) {
    uint32_t t = x * a + 128;
    return (t + (t >> 8)) >> 8;
}

// Pixman's sampling map (target pixel to image texel) of an image-to-pixel placement; false when
// the placement cannot be inverted.
bool pixelToImage(double a, double b, double c, double d, double tx, double ty,
                  pixman_transform_t* out) {
    // Pixman's matrix is indexed by row first, so the pair (a, b) goes down the first column and
    // (c, d) down the second.
    pixman_f_transform forward;
    pixman_f_transform_init_identity(&forward);
    forward.m[0][0] = a;
    forward.m[0][1] = c;
    forward.m[0][2] = tx;
    forward.m[1][0] = b;
    forward.m[1][1] = d;
    forward.m[1][2] = ty;
    pixman_f_transform inverse;
    // The second step fails when an entry of the inverse does not fit 16.16 fixed point, as for a
    // picture shrunk to almost nothing.
    return pixman_f_transform_invert(&inverse, &forward) &&
           pixman_transform_from_pixman_f_transform(out, &inverse);
}

// A straight colour premultiplied by `a` into one a8r8g8b8 word.
uint32_t premultipliedArgb(uint32_t r, uint32_t g, uint32_t b, uint32_t a) {
    return (a << 24) | (mulUn8(r, a) << 16) | (mulUn8(g, a) << 8) | mulUn8(b, a);
}

pixman_op_t blendOp(BlendMode blend) {
    switch (blend) {
        case BlendMode::Normal:
            break;
        case BlendMode::Additive:
            return PIXMAN_OP_ADD;
        case BlendMode::Multiply:
            return PIXMAN_OP_MULTIPLY;
        case BlendMode::Screen:
            return PIXMAN_OP_SCREEN;
        case BlendMode::Overlay:
            return PIXMAN_OP_OVERLAY;
        case BlendMode::Darken:
            return PIXMAN_OP_DARKEN;
        case BlendMode::Lighten:
            return PIXMAN_OP_LIGHTEN;
        case BlendMode::Difference:
            return PIXMAN_OP_DIFFERENCE;
        case BlendMode::HardLight:
            return PIXMAN_OP_HARD_LIGHT;
        case BlendMode::Erase:
            return PIXMAN_OP_OUT_REVERSE;
    }
    return PIXMAN_OP_OVER;
}

// The blends whose tint cannot ride on the mask: a component-alpha mask would change the
// picture's coverage per channel, not only its colour.
bool tintedInCopy(BlendMode blend) {
    return blend != BlendMode::Normal && blend != BlendMode::Additive;
}

// The texels `region` of the premultiplied `image` with a colour transform applied (straight
// colour multiplied by `mult` (r, g, b, a of 255), then `offset` added), premultiplied again.
// Null when out of memory.
pixman_image_t* transformedCopy(pixman_image_t* image, int x0, int y0, int x1, int y1,
                                const int mult[4], const int16_t offset[4]) {
    int vw = x1 - x0, vh = y1 - y0;
    pixman_image_t* scratch = pixman_image_create_bits(PIXMAN_a8r8g8b8, vw, vh, nullptr, 0);
    if (!scratch)
        return nullptr;
    const int stride = pixman_image_get_stride(image) / 4;
    const uint32_t* in = pixman_image_get_data(image) + static_cast<size_t>(y0) * stride + x0;
    uint32_t* out = pixman_image_get_data(scratch);
    for (int y = 0; y < vh; ++y) {
        for (int x = 0; x < vw; ++x) {
            uint32_t p = in[static_cast<size_t>(y) * stride + x];
            int a = static_cast<int>(p >> 24);
            int c[4] = {static_cast<int>((p >> 16) & 255), static_cast<int>((p >> 8) & 255),
                        static_cast<int>(p & 255), a};
            uint32_t q = 0;
            int alpha = 0;
            int straight[3];
            for (int k = 0; k < 4; ++k) {
                // Straight colour from premultiplied, then multiplied and offset.
                int v = k < 3 ? (a ? (c[k] * 255 + a / 2) / a : 0) : a;
                v = std::min(255, std::max(0, (v * mult[k] + 127) / 255 + offset[k]));
                if (k < 3)
                    straight[k] = v;
                else
                    alpha = v;
            }
            q = static_cast<uint32_t>(alpha) << 24;
            for (int k = 0; k < 3; ++k)
                q |= mulUn8(static_cast<uint32_t>(straight[k]), static_cast<uint32_t>(alpha))
                     << (16 - 8 * k);
            out[static_cast<size_t>(y) * vw + x] = q;
        }
    }
    return scratch;
}

// The colour has to be premultiplied already; the channels are only widened here.
pixman_image_t* solid(uint32_t r, uint32_t g, uint32_t b, uint32_t a) {
    pixman_color_t color{channel16(r), channel16(g), channel16(b), channel16(a)};
    return pixman_image_create_solid_fill(&color);
}

// std::round (halves away from zero) without the library call; past 2^52 every double is whole.
inline double roundHalfAway(double v) {
    // The negated test also lets NaN and infinity out here, since casting them to an integer is
    // undefined.
    if (!(std::fabs(v) < 4503599627370496.0))
        return v;
    double whole = static_cast<double>(static_cast<int64_t>(v));  // toward zero
    // The cast drops the fraction, so -2.5 gives whole = -2 and rest = -0.5, and the step below
    // makes it -3.
    double rest = v - whole;
    if (rest >= 0.5)
        whole += 1;
    else if (rest <= -0.5)
        whole -= 1;
    // Keeps the sign of a zero result: -0.3 gives -0.0.
    return std::copysign(whole, v);
}

// True, with the pixel, when every pixel of the w x h picture at `bits` is the same; only small
// pictures are looked at (a shade stretched over the screen is a few texels).
bool oneColour(const uint32_t* bits, int stride, int w, int h, uint32_t* only) {
    if (static_cast<int64_t>(w) * h > 64 * 64)
        return false;
    const uint32_t first = bits[0];
    for (int y = 0; y < h; ++y) {
        const uint32_t* row = bits + static_cast<size_t>(y) * stride;
        for (int x = 0; x < w; ++x) {
            if (row[x] != first)
                return false;
        }
    }
    *only = first;
    return true;
}

// The corners of the triangle whose indices start at `first`; false when one lies outside the
// `corners` given.
bool triangleAt(const std::vector<int>& indices, size_t first, size_t corners, size_t out[3]) {
    for (int k = 0; k < 3; ++k) {
        const int index = indices[first + k];
        if (index < 0 || static_cast<size_t>(index) >= corners)
            return false;
        out[k] = static_cast<size_t>(index);
    }
    return true;
}

}  // namespace

Renderer::Renderer(int width, int height) {
    if (width < 1 || height < 1) {
        ENG_LOGW(kTag, "renderer of size %d x %d draws nothing", width, height);
        return;
    }
    target_ = pixman_image_create_bits(PIXMAN_a8r8g8b8, width, height, nullptr, 0);
    if (!target_) {
        ENG_LOGE(kTag, "no memory for a %d x %d target", width, height);
        return;
    }
    // The size is stored only once the image exists, so a failed constructor returns before
    // reaching this.
    width_ = width;
    height_ = height;
}

// Draws into an image supplied by the caller and takes its own reference, so the caller may drop
// theirs. Other formats are refused because the code here packs and reads pixels as a8r8g8b8
// words.
Renderer::Renderer(pixman_image_t* target) {
    if (!target || pixman_image_get_format(target) != PIXMAN_a8r8g8b8) {
        ENG_LOGE(kTag, "render target must be an a8r8g8b8 image");
        return;
    }
    target_ = pixman_image_ref(target);
    width_ = pixman_image_get_width(target);
    height_ = pixman_image_get_height(target);
}

Renderer::~Renderer() {
    // The target outlives its renderer: a clear still waiting is done now.
    if (target_)
        applyClear();
    for (pixman_image_t* pushed : targets_)
        pixman_image_unref(pushed);
    if (target_)
        pixman_image_unref(target_);
    // Passes left pushed keep the draws beneath them waiting.
    for (const std::vector<Draw>& draws : beneath_) {
        for (const Draw& d : draws) {
            if (d.image)
                pixman_image_unref(d.image);
        }
    }
    forgetEnded();
    for (Scratch& scratch : scratch_) {
        for (const auto& [key, image] : scratch.solids)
            pixman_image_unref(image);
        if (scratch.strip)
            pixman_image_unref(scratch.strip);
    }
    for (auto& [source, copy] : scaledCopies_)
        dropScaledCopy(copy);
    releaseSpares(renders_ + 1);
}

pixman_image_t* Renderer::getTarget() const {
    if (targets_.empty()) {
        applyClear();
        return target_;
    }
    return targets_.back();
}

void Renderer::applyClear() const {
    if (!clearPending_)
        return;
    clearPending_ = false;
    fillBox(target_, clearColour_, Box{0, 0, width_, height_});
}

void Renderer::fillBox(pixman_image_t* target, const pixman_color_t& colour, const Box& box) {
    pixman_rectangle16_t rect{static_cast<int16_t>(box.x0), static_cast<int16_t>(box.y0),
                              static_cast<uint16_t>(box.x1 - box.x0),
                              static_cast<uint16_t>(box.y1 - box.y0)};
    pixman_image_fill_rectangles(PIXMAN_OP_SRC, target, &colour, 1, &rect);
}

void Renderer::clear(const Color4B& color) {
    if (!target_)
        return;
    if (!root_)
        flush();
    const pixman_color_t fill{channel16(mulUn8(color.r, color.a)),
                              channel16(mulUn8(color.g, color.a)),
                              channel16(mulUn8(color.b, color.a)), channel16(color.a)};
    if (targets_.empty() && !root_) {
        // The screen's clear waits for the next render, where a picture over all of it leaves
        // it out; anything that looks at the target before fills it first.
        clearPending_ = true;
        clearColour_ = fill;
        return;
    }
    // Painted as a draw, so that a screen's fill is shared among the lanes (on a new target the
    // first touch of its pages costs more than the fill itself); within a render it waits with
    // the pictures, which may leave it out where an opaque one covers it.
    pending_.push_back(clearing(fill));
    if (!root_)
        flush();
}

Renderer::Draw Renderer::clearing(const pixman_color_t& colour) const {
    Draw fill{nullptr, Box{},          Affine{},          Box{},   Box{0, 0, width_, height_},
              255,     Color3B::WHITE, BlendMode::Normal, nullptr, filter_,
              false,   false};
    fill.clearColour = colour;
    fill.clear = true;
    return fill;
}

void Renderer::render(Node* root, const AffineTransform& rootParent) {
    if (!root || !target_)
        return;
    Node* savedRoot = root_;
    Affine savedParent = rootParent_;
    size_t savedBase = framesBase_;
    root_ = root;
    rootParent_ = Affine{rootParent.a, rootParent.b,  rootParent.c,
                         rootParent.d, rootParent.tx, rootParent.ty};
    framesBase_ = frames_.size();
    if (!savedRoot) {
        forgetEnded();
        // Copies of pictures no longer drawn as they were are let go a frame later.
        ++renders_;
        freshBytes_ = 0;
        for (auto it = placements_.begin(); it != placements_.end();) {
            if (it->second.drawn + 1 < renders_)
                it = placements_.erase(it);
            else
                ++it;
        }
        for (auto it = scaledCopies_.begin(); it != scaledCopies_.end();) {
            if (it->second.lastUse + 1 < renders_ || !it->second.texture) {
                dropScaledCopy(it->second);
                it = scaledCopies_.erase(it);
            } else {
                ++it;
            }
        }
        // Hulls are cheap to hold and dearer to find: a pop-up's light shown again a while later
        // keeps its own.
        dropUnused(hulls_, renders_, 600);
        dropUnused(opacities_, renders_, 60);
        // Spares serve the copies of a screen that replaces another; ten seconds unused, they
        // go back to the system.
        constexpr uint64_t kSpareRenders = 600;
        if (renders_ > kSpareRenders)
            releaseSpares(renders_ - kSpareRenders);
    }
    if (!savedRoot && clearPending_ && targets_.empty()) {
        clearPending_ = false;
        pending_.push_back(clearing(clearColour_));
    }
    root->visit(*this);
    if (!savedRoot) {
        flush();
        forgetEnded();
    }
    root_ = savedRoot;
    rootParent_ = savedParent;
    framesBase_ = savedBase;
}

Renderer::Affine Renderer::toParentOf(const Node* node) {
    AffineTransform t = node->getNodeToParentTransform();
    return {t.a, t.b, t.c, t.d, t.tx, t.ty};
}

// Takes the top frame when it belongs to the node or to its parent, which needs at most one more
// composition once that frame is known. Other nodes are walked up through their parents. A null
// node also goes to the walk and gets the base transform alone.
Renderer::Affine Renderer::nodeToPixel(const Node* node) const {
    const size_t top = frames_.size();
    if (node && top > framesBase_) {
        if (frames_[top - 1].node == node)
            return frameToPixel(top - 1);
        if (frames_[top - 1].node == node->getParent())
            return compose(frameToPixel(top - 1), toParentOf(node));
    }
    return walkToPixel(node);
}

// Works out a frame's transform at its first use and keeps it, so a node that draws nothing costs
// no matrix work. The recursion goes down the stack until it meets a known frame or one that has
// to walk. The first frame of a render walks, and that is where the root's parent transform comes
// in.
Renderer::Affine Renderer::frameToPixel(size_t index) const {
    Frame& frame = frames_[index];
    if (!frame.known) {
        // Visits that skip a level (a slot drawn through bones that are not visited) walk.
        frame.toPixel = index > framesBase_ && frames_[index - 1].node == frame.node->getParent()
                            ? compose(frameToPixel(index - 1), toParentOf(frame.node))
                            : walkToPixel(frame.node);
        frame.known = true;
    }
    return frame.toPixel;
}

// Collects the node and its parents up to the root. If the root is met, rootParent_ stands in for
// whatever lies above it; a node outside the root's tree uses its full chain of ancestors without
// rootParent_. The base transform sends y = 10 in a target 600 pixels high to 590.
Renderer::Affine Renderer::walkToPixel(const Node* node) const {
    // A member used as scratch space, so its storage is reused from walk to walk.
    chain_.clear();
    bool underRoot = false;
    for (const Node* n = node; n; n = n->getParent()) {
        chain_.push_back(n);
        if (n == root_) {
            underRoot = true;
            break;
        }
    }
    // Composed from the top down, as the visit's frames are, so both give the same bits.
    Affine m{1, 0, 0, -1, 0, static_cast<double>(height_)};
    if (underRoot)
        m = compose(m, rootParent_);
    // The chain was filled from the node upwards, so it is read backwards to start at the top.
    for (auto it = chain_.rbegin(); it != chain_.rend(); ++it)
        m = compose(m, toParentOf(*it));
    return m;
}

// The transform is composed in double and narrowed to float only here. Its y runs down, as pixel
// rows do.
AffineTransform Renderer::getNodeToPixelTransform(const Node* node) const {
    Affine m = nodeToPixel(node);
    AffineTransform out;
    out.a = static_cast<float>(m.a);
    out.b = static_cast<float>(m.b);
    out.c = static_cast<float>(m.c);
    out.d = static_cast<float>(m.d);
    out.tx = static_cast<float>(m.tx);
    out.ty = static_cast<float>(m.ty);
    return out;
}

namespace {

struct Bounds {
    double x0, y0, x1, y1;
};

// The smallest upright box around the mapped rectangle; min and max sort the corners, so negative
// sizes and mirrored maps work.
template <class M>
Bounds mapBounds(const M& m, double x, double y, double w, double h) {
    const double xs[4] = {x, x + w, x, x + w};
    const double ys[4] = {y, y, y + h, y + h};
    // std::min and std::max keep their first argument when the second is NaN. If no corner is a
    // number, the box stays inside out and is later found empty.
    Bounds b{INFINITY, INFINITY, -INFINITY, -INFINITY};
    for (int i = 0; i < 4; ++i) {
        double px = m.a * xs[i] + m.c * ys[i] + m.tx;
        double py = m.b * xs[i] + m.d * ys[i] + m.ty;
        b.x0 = std::min(b.x0, px);
        b.y0 = std::min(b.y0, py);
        b.x1 = std::max(b.x1, px);
        b.y1 = std::max(b.y1, py);
    }
    return b;
}

// Integer pixel range clamped well inside int and pixman's 16-bit coordinates.
int clampCoord(double v) {
    // Written as a negation so that NaN also takes the lower bound instead of reaching the cast,
    // where it is undefined.
    if (!(v > -30000.0))
        return -30000;
    if (v > 30000.0)
        return 30000;
    return static_cast<int>(v);
}

struct Point {
    double x, y;
};

// A convex polygon of a rectangle's corners and the points where box sides cut it: four sides
// add at most one corner each.
struct Polygon {
    Point points[8];
    size_t size = 0;
};

// The part of a convex polygon inside the pixel box x0..x1, y0..y1 (one pass per side); empty
// when none is, or when a corner is not a finite number.
Polygon clipPolygon(const Polygon& polygon, int x0, int y0, int x1, int y1) {
    // Checked before cutting, because a NaN fails both inside tests and an infinite corner would
    // spoil the crossing points.
    for (size_t i = 0; i < polygon.size; ++i) {
        if (!std::isfinite(polygon.points[i].x) || !std::isfinite(polygon.points[i].y))
            return {};
    }
    struct Side {
        bool vertical;  // a side at constant x
        double at;
        // Which half survives: values at or above `at` when true, at or below it when false.
        bool keepAbove;
    };
    const Side sides[] = {{true, static_cast<double>(x0), true},
                          {true, static_cast<double>(x1), false},
                          {false, static_cast<double>(y0), true},
                          {false, static_cast<double>(y1), false}};
    Polygon current = polygon;
    for (const Side& side : sides) {
        auto inside = [&](const Point& p) {
            const double v = side.vertical ? p.x : p.y;
            return side.keepAbove ? v >= side.at : v <= side.at;
        };
        // Called only when the two points lie on different sides, so the divisor is not zero. The
        // cut from (-10, 0) to (30, 20) at x = 0 has t = 0.25 and gives (0, 5). The side's own
        // coordinate is taken over exactly, so rounding cannot put the point outside the box.
        auto cross = [&](const Point& a, const Point& b) {
            const double t =
                side.vertical ? (side.at - a.x) / (b.x - a.x) : (side.at - a.y) / (b.y - a.y);
            return side.vertical ? Point{side.at, a.y + t * (b.y - a.y)}
                                 : Point{a.x + t * (b.x - a.x), side.at};
        };
        Polygon kept;
        // Walks the edges in order: an inside corner is kept, and an edge that changes sides adds
        // its crossing, so the winding is preserved. The modulo closes the ring from the last
        // corner to the first.
        for (size_t i = 0; i < current.size; ++i) {
            const Point& a = current.points[i];
            const Point& b = current.points[(i + 1) % current.size];
            // The size tests keep the writes within the eight points of the array.
            if (inside(a) && kept.size < 8)
                kept.points[kept.size++] = a;
            if (inside(a) != inside(b) && kept.size < 8)
                kept.points[kept.size++] = cross(a, b);
        }
        current = kept;
    }
    return current;
}

}  // namespace

// Gives the pixels the rectangle touches, rounded outwards, whereas clips and upright drawing go
// by pixel centres. Bounds from 2.3 to 5.6 give x = 2 and width 4. The clip is not applied.
Rect Renderer::getPixelBounds(const Node* node, const Rect& rect) const {
    Affine m = nodeToPixel(node);
    Bounds b = mapBounds(m, rect.origin.x, rect.origin.y, rect.size.width, rect.size.height);
    double x0 = std::floor(b.x0 + kEpsilon), y0 = std::floor(b.y0 + kEpsilon);
    double x1 = std::ceil(b.x1 - kEpsilon), y1 = std::ceil(b.y1 - kEpsilon);
    return Rect(static_cast<float>(x0), static_cast<float>(y0), static_cast<float>(x1 - x0),
                static_cast<float>(y1 - y0));
}

bool Renderer::isRectilinear(const Affine& m) {
    return (m.b == 0 && m.c == 0) || (m.a == 0 && m.d == 0);
}

Renderer::Box Renderer::clipBox() const {
    // Each box was cut to the one below it when pushed, so the top entry alone is enough.
    if (!clips_.empty())
        return clips_.back();
    return Box{0, 0, width_, height_};
}

// Clips that do not overlap can leave x1 below x0; such a box is reported with size zero.
Rect Renderer::getClipRect() const {
    Box b = clipBox();
    return Rect(static_cast<float>(b.x0), static_cast<float>(b.y0),
                static_cast<float>(std::max(0, b.x1 - b.x0)),
                static_cast<float>(std::max(0, b.y1 - b.y0)));
}

// Clips to whole pixels: bounds from 2.6 to 5.4 give 3 up to but not including 5, since of the
// centres only 3.5 and 4.5 lie inside. A turned rectangle clips to its upright bounds, not to its
// own outline.
void Renderer::pushClip(const Node* node, const Rect& rect) {
    Affine m = nodeToPixel(node);
    Bounds b = mapBounds(m, rect.origin.x, rect.origin.y, rect.size.width, rect.size.height);
    // Pixels whose centres lie inside the bounds.
    Box box{clampCoord(std::floor(b.x0 + 0.5)), clampCoord(std::floor(b.y0 + 0.5)),
            clampCoord(std::floor(b.x1 + 0.5)), clampCoord(std::floor(b.y1 + 0.5))};
    // Cutting to the outer clip means a nested one can only shrink the area. An empty result is
    // pushed too, so that the matching popClip stays balanced.
    Box outer = clipBox();
    box.x0 = std::max(box.x0, outer.x0);
    box.y0 = std::max(box.y0, outer.y0);
    box.x1 = std::min(box.x1, outer.x1);
    box.y1 = std::min(box.y1, outer.y1);
    clips_.push_back(box);
}

void Renderer::popClip() {
    if (clips_.empty()) {
        ENG_LOGW(kTag, "clip stack underflow");
        return;
    }
    clips_.pop_back();
}

bool Renderer::pushTarget(pixman_image_t* target) {
    if (!target || pixman_image_get_width(target) != width_ ||
        pixman_image_get_height(target) != height_ ||
        pixman_image_get_format(target) != PIXMAN_a8r8g8b8) {
        ENG_LOGE(kTag, "off-screen target must be a %d x %d a8r8g8b8 image", width_, height_);
        return false;
    }
    // Painted into again: what was known of it no longer holds.
    for (auto it = ended_.begin(); it != ended_.end();) {
        if (it->first == target) {
            pixman_image_unref(it->first);
            it = ended_.erase(it);
        } else {
            ++it;
        }
    }
    targets_.push_back(pixman_image_ref(target));
    opaqueIn_.push_back(Box{});
    beneath_.push_back(std::move(pending_));
    pending_.clear();
    return true;
}

void Renderer::popTarget() {
    if (targets_.empty()) {
        ENG_LOGW(kTag, "target stack underflow");
        return;
    }
    flush();
    if (root_ && !opaqueIn_.back().empty())
        ended_.emplace_back(pixman_image_ref(targets_.back()), opaqueIn_.back());
    pixman_image_unref(targets_.back());
    targets_.pop_back();
    opaqueIn_.pop_back();
    pending_ = std::move(beneath_.back());
    beneath_.pop_back();
    if (!root_)
        flush();
}

void Renderer::forgetEnded() {
    for (auto& [image, opaque] : ended_)
        pixman_image_unref(image);
    ended_.clear();
}

void Renderer::noteOpacity(const Draw& d) {
    Box& opaque = opaqueIn_.back();
    auto area = [](const Box& b) { return b.empty() ? 0 : int64_t{b.x1 - b.x0} * (b.y1 - b.y0); };
    if (d.clear) {
        opaque = d.clearColour.alpha == 0xffff ? d.box : Box{};
    } else if (d.blend == BlendMode::Erase) {
        // Every other blend leaves an opaque pixel opaque.
        if (!Box{std::max(opaque.x0, d.box.x0), std::max(opaque.y0, d.box.y0),
                 std::min(opaque.x1, d.box.x1), std::min(opaque.y1, d.box.y1)}
                 .empty())
            opaque = Box{};
    } else if (area(d.box) > area(opaque) && covers(d)) {
        opaque = d.box;
    }
}

Image Renderer::readPixels() const {
    return imageFromPremultiplied(getTarget());
}

void Renderer::drawImage(pixman_image_t* image, const AffineTransform& imageToPixel,
                         uint8_t opacity, const Color3B& color) {
    if (!image)
        return;
    drawImageRegion(image, 0, 0, pixman_image_get_width(image), pixman_image_get_height(image),
                    imageToPixel, opacity, color);
}

void Renderer::drawImageRegion(pixman_image_t* image, int x0, int y0, int x1, int y1,
                               const AffineTransform& regionToPixel, uint8_t opacity,
                               const Color3B& color) {
    if (!image)
        return;
    if (x0 < 0 || y0 < 0 || x1 > pixman_image_get_width(image) ||
        y1 > pixman_image_get_height(image)) {
        ENG_LOGE(kTag, "region %d,%d - %d,%d outside a %d x %d image", x0, y0, x1, y1,
                 pixman_image_get_width(image), pixman_image_get_height(image));
        return;
    }
    composite(image, Box{x0, y0, x1, y1},
              Affine{regionToPixel.a, regionToPixel.b, regionToPixel.c, regionToPixel.d,
                     regionToPixel.tx, regionToPixel.ty},
              opacity, color);
}

pixman_image_t* Renderer::solidFill(Scratch& scratch, uint32_t argb, bool componentAlpha) {
    std::vector<std::pair<uint64_t, pixman_image_t*>>& solids = scratch.solids;
    const uint64_t key = (static_cast<uint64_t>(componentAlpha) << 32) | argb;
    for (const auto& [k, image] : solids)
        if (k == key)
            return image;
    // A few colours serve a frame (opacities, tints); the oldest gives way beyond that.
    constexpr size_t kKept = 32;
    if (solids.size() >= kKept) {
        pixman_image_unref(solids.front().second);
        solids.erase(solids.begin());
    }
    pixman_image_t* image =
        solid((argb >> 16) & 255, (argb >> 8) & 255, argb & 255, (argb >> 24) & 255);
    if (!image)
        return nullptr;
    if (componentAlpha)
        pixman_image_set_component_alpha(image, 1);
    solids.emplace_back(key, image);
    return image;
}

void Renderer::composite(pixman_image_t* image, const Box& region, const Affine& placement,
                         uint8_t opacity, const Color3B& color, BlendMode blend, Texture* texture,
                         const Node* node) {
    // Float node transforms leave quarter turns and whole-pixel offsets a hair off; snapping
    // them keeps exact placements exact and lets pixman take its fast paths.
    Affine m = placement;
    auto snap = [](double& v, double within) {
        const double whole = roundHalfAway(v);
        if (std::fabs(v - whole) >= within)
            return false;
        v = whole;
        return true;
    };
    for (double* v : {&m.a, &m.b, &m.c, &m.d})
        snap(*v, kEpsilon);
    bool wholeX = snap(m.tx, kOffsetSnap);
    bool wholeY = snap(m.ty, kOffsetSnap);
    const bool sliding =
        wholePixelMotion_ && node && m.b == 0 && m.c == 0 && isSliding(node, m.a, m.d, m.tx, m.ty);
    if (sliding) {
        // A picture on the move draws at whole pixels: a blit of the picture, or of its kept
        // copy, rather than a new resampling every frame. At rest it draws where it is.
        m.tx = roundHalfAway(m.tx);
        m.ty = roundHalfAway(m.ty);
        wholeX = wholeY = true;
    }
    const bool waiting = !image && root_ && texture && texture->waitsForFile();
    if ((!image && !waiting) || !getTarget() || opacity == 0 || region.empty())
        return;
    const int iw = region.x1 - region.x0;
    const int ih = region.y1 - region.y0;
    const Box clip = clipBox();
    Draw d{image, region, m, {}, {}, opacity, color, blend, texture, filter_, sliding, false};
    if (wholeX && wholeY && m.a == 1 && m.d == 1 && m.b == 0 && m.c == 0) {
        d.blit = true;
        d.box =
            Box{std::max(clampCoord(m.tx), clip.x0), std::max(clampCoord(m.ty), clip.y0),
                std::min(clampCoord(m.tx + iw), clip.x1), std::min(clampCoord(m.ty + ih), clip.y1)};
    } else {
        double det = m.a * m.d - m.b * m.c;
        if (!std::isfinite(det) || std::fabs(det) < 1e-12)
            return;
        Bounds b = mapBounds(m, 0, 0, iw, ih);
        // A picture kept square to the pixel grid covers the pixels whose centres it holds, and
        // its edge texels are padded outwards, so scaled pictures keep hard edges. A turned one
        // is drawn over its whole bounds with transparency outside, which smooths its edges.
        if (isRectilinear(m)) {
            d.placed = Box{clampCoord(std::floor(b.x0 + 0.5)), clampCoord(std::floor(b.y0 + 0.5)),
                           clampCoord(std::floor(b.x1 + 0.5)), clampCoord(std::floor(b.y1 + 0.5))};
        } else {
            d.placed = Box{
                clampCoord(std::floor(b.x0 + kEpsilon)), clampCoord(std::floor(b.y0 + kEpsilon)),
                clampCoord(std::ceil(b.x1 - kEpsilon)), clampCoord(std::ceil(b.y1 - kEpsilon))};
        }
        d.box = Box{std::max(d.placed.x0, clip.x0), std::max(d.placed.y0, clip.y0),
                    std::min(d.placed.x1, clip.x1), std::min(d.placed.y1, clip.y1)};
    }
    if (d.box.empty())
        return;
    // Within a render the draws are gathered, so that those hidden under an opaque picture drawn
    // later are left out; outside one a draw is painted at once, the same way.
    if (image)
        pixman_image_ref(image);
    pending_.push_back(std::move(d));
    if (!root_)
        flush();
}

Renderer::Pixels Renderer::pixelsOf(pixman_image_t* image) {
    return Pixels{pixman_image_get_format(image), pixman_image_get_width(image),
                  pixman_image_get_height(image), pixman_image_get_data(image),
                  pixman_image_get_stride(image)};
}

pixman_image_t* Renderer::viewOf(const Pixels& pixels) {
    return pixman_image_create_bits(pixels.format, pixels.width, pixels.height, pixels.bits,
                                    pixels.stride);
}

Renderer::Parts Renderer::Parts::rows(int y0, int y1) const {
    Parts out;
    for (const Box& box : *this) {
        const Box cut{box.x0, std::max(box.y0, y0), box.x1, std::min(box.y1, y1)};
        if (!cut.empty())
            out.boxes_[out.count_++] = cut;
    }
    return out;
}

bool Renderer::settle(const Draw& d, const Parts& parts, Plan* plan) {
    using Path = Plan::Path;
    if (parts.begin() == parts.end())
        return false;
    if (d.clear) {
        plan->path = Path::Clear;
        return true;
    }
    if (d.blit) {
        // Whole-pixel placement: no resampling, pixman's plain blit straight from the texels.
        plan->path = Path::Blit;
        return true;
    }
    pixman_image_t* image = d.image;
    const Box& region = d.region;
    plan->image = pixelsOf(image);
    plan->stride = plan->image.stride / 4;
    plan->width = region.x1 - region.x0;
    plan->height = region.y1 - region.y0;
    plan->regionBits = reinterpret_cast<uint32_t*>(
        reinterpret_cast<uint8_t*>(plan->image.bits) +
        static_cast<size_t>(region.y0) * plan->image.stride + static_cast<size_t>(region.x0) * 4);
    const Affine& m = d.m;
    if (!pixelToImage(m.a, m.b, m.c, m.d, m.tx, m.ty, &plan->fixed))
        return false;
    const bool rectilinear = isRectilinear(m);
    const bool argb = plan->image.format == PIXMAN_a8r8g8b8;
    if (rectilinear && argb) {
        // A picture of one colour (a stretched shade) samples that colour everywhere.
        if (oneColour(plan->regionBits, plan->stride, plan->width, plan->height, &plan->only)) {
            plan->path = Path::Solid;
            return plan->only != 0;
        }
        if (d.texture) {
            plan->area = d.placed;
            plan->copy = settleScaledCopy(d.texture.get(), image, region, plan->fixed, &plan->area,
                                          d.sliding, &plan->fromRow);
            if (plan->copy) {
                plan->path = Path::Copy;
                return true;
            }
        }
        if (!(d.color == Color3B::WHITE) && !tintedInCopy(d.blend)) {
            // pixman has no scaled path for a tint's two passes (its general fetch is some ten
            // times slower): the rows painted once give the same bytes.
            plan->path = Path::Tinted;
            return true;
        }
    }
    if (!rectilinear && argb && !tintedInCopy(d.blend)) {
        // Turned: only the pixels whose samples reach the picture change. Hulls that cover
        // nearly all the picture's reach save less than they cost to walk.
        constexpr double kWorthWalking = 0.8;
        const PictureHulls* hulls =
            hullsOf(d.texture.get(), image, region, plan->regionBits, plan->stride);
        plan->hulls = hulls && hulls->share() < kWorthWalking ? hulls : nullptr;
        plan->path = Path::Turned;
        return true;
    }
    plan->path =
        rectilinear && argb && AxisScaler::takes(plan->fixed) ? Path::AxisScaled : Path::Composite;
    return true;
}

namespace {
// Most draws are small: their box at the dearest weight tells at once.
constexpr int kDearest = 24;
constexpr int kSampled = 12;  // a copy's row sampled, a pixel; or drawn directly
}  // namespace

int64_t Renderer::boundOf(const Draw& d, const Plan& plan) {
    int64_t bound = int64_t{d.box.x1 - d.box.x0} * (d.box.y1 - d.box.y0);
    if (plan.path == Plan::Path::Copy)
        bound += int64_t{plan.area.x1 - plan.area.x0} * (plan.area.y1 - plan.area.y0);
    return bound * kDearest;
}

void Renderer::addRowCosts(const Draw& d, const Plan& plan, const Parts& parts) {
    using Path = Plan::Path;
    // Each pixel's cost against a fill's, as measured at 2 x: a plain blend reads the target
    // and the picture (some four times a fill), a faded or tinted one twice that, sampling
    // some twelve times, pixman's general fetch more. Waking the lanes costs tens of
    // microseconds and leaves the target's rows in their caches, so a screen's fill at 1 x
    // stays on one lane.
    const int blend = d.opacity < 255 || !(d.color == Color3B::WHITE) ? 8 : 4;
    int weight = blend;
    switch (plan.path) {
        case Path::Clear:
            weight = 1;
            break;
        case Path::Blit:
        case Path::Solid:
        case Path::Copy:
            break;
        case Path::Tinted:
        case Path::Turned:
        case Path::AxisScaled:
            weight = 12;
            break;
        case Path::Composite:
            weight = kDearest;
            break;
    }
    if (rowCosts_.size() != static_cast<size_t>(height_) + 1)
        rowCosts_.assign(static_cast<size_t>(height_) + 1, 0);
    // Held as the change from the row above: a box adds its width from its top row on and
    // takes it away below its bottom row.
    auto add = [&](int y0, int y1, int64_t cost) {
        y0 = std::max(y0, 0);
        y1 = std::min(y1, height_);
        if (y0 < y1) {
            rowCosts_[y0] += cost;
            rowCosts_[y1] -= cost;
        }
    };
    // A copy's rows sampled now lie in the band of their row in the target; its rows not made
    // yet are drawn directly.
    const bool copy = plan.path == Path::Copy;
    const int made = copy ? plan.area.y0 + plan.copy->rows : INT_MAX;
    if (copy)
        add(plan.area.y0 + plan.fromRow, made, int64_t{plan.area.x1 - plan.area.x0} * kSampled);
    for (const Box& box : parts) {
        add(box.y0, std::min(box.y1, made), int64_t{box.x1 - box.x0} * weight);
        add(std::max(box.y0, made), box.y1, int64_t{box.x1 - box.x0} * kSampled);
    }
}

int Renderer::cutRows(int lanes, int cuts[]) {
    int64_t total = 0;
    int64_t row = 0;
    for (int y = 0; y < height_; ++y) {
        row += rowCosts_[y];
        total += row;
    }
    int count = 0;
    if (total >= kBandedCost) {
        // Bands of even cost.
        int64_t sum = 0;
        row = 0;
        for (int y = 0; y < height_ && count < lanes - 1; ++y) {
            row += rowCosts_[y];
            sum += row;
            if (sum * lanes >= total * (count + 1))
                cuts[count++] = y + 1;
        }
    }
    std::fill(rowCosts_.begin(), rowCosts_.end(), 0);
    return count + 1;
}

bool Renderer::openLane(const Draw& d, const Plan& plan, const Parts& parts, int k, int bands,
                        const int cuts[], Lane* lane) {
    using Path = Plan::Path;
    lane->y0 = k == 0 ? INT_MIN : cuts[k - 1];
    lane->y1 = k == bands - 1 ? INT_MAX : cuts[k];
    lane->own = k == 0;
    lane->scratch = &scratch_[k];
    int views = 0;
    auto view = [&](const Pixels& pixels) {
        pixman_image_t* made = viewOf(pixels);
        if (made)
            lane->views[views++] = made;
        return made;
    };
    lane->target = lane->own ? getTarget() : view(pixelsOf(getTarget()));
    if (!lane->target)
        return false;
    if (plan.path == Path::Blit) {
        lane->source = lane->own ? d.image : view(pixelsOf(d.image));
    } else if (plan.path == Path::Composite) {
        // Sampling outside the region must see transparency, not the atlas neighbours.
        const bool whole = d.region.x0 == 0 && d.region.y0 == 0 &&
                           d.region.x1 == plan.image.width && d.region.y1 == plan.image.height;
        lane->source = lane->own && whole ? d.image
                                          : view(Pixels{plan.image.format, plan.width, plan.height,
                                                        plan.regionBits, plan.image.stride});
    } else if (plan.path == Path::Copy) {
        const ScaledCopy& c = *plan.copy;
        lane->copy = lane->own
                         ? c.copy
                         : view(Pixels{PIXMAN_a8r8g8b8, c.area.x1 - c.area.x0,
                                       c.area.y1 - c.area.y0, c.bits, (c.area.x1 - c.area.x0) * 4});
        if (!lane->copy)
            return false;
        if (plan.fromRow < c.rows && !AxisScaler::takes(c.sampling)) {
            // A quarter turn's rows are sampled by pixman, from a view of the lane's own.
            lane->source = view(Pixels{PIXMAN_a8r8g8b8, plan.width, plan.height, plan.regionBits,
                                       plan.image.stride});
            if (!lane->source)
                return false;
            pixman_image_set_transform(lane->source, &c.sampling);
            pixman_image_set_filter(lane->source,
                                    c.bilinear ? PIXMAN_FILTER_BILINEAR : PIXMAN_FILTER_NEAREST,
                                    nullptr, 0);
            pixman_image_set_repeat(lane->source, PIXMAN_REPEAT_PAD);
        }
    }
    if ((plan.path == Path::Blit || plan.path == Path::Composite) && !lane->source)
        return false;
    if (plan.path == Path::AxisScaled || plan.path == Path::Copy) {
        // The strip is made before the lanes paint, so that a lane never allocates.
        int widest = 0;
        for (const Box& box : parts)
            widest = std::max(widest, box.x1 - box.x0);
        if (!stripFor(*lane->scratch, widest))
            return false;
    }
    return true;
}

void Renderer::closeLane(Lane& lane) {
    for (pixman_image_t*& view : lane.views) {
        if (view)
            pixman_image_unref(view);
        view = nullptr;
    }
}

void Renderer::paintLane(const Draw& d, const Plan& plan, const Parts& parts, Lane& lane) {
    using Path = Plan::Path;
    const Box& region = d.region;
    const Affine& m = d.m;
    const SpanPainter::Picture picture{plan.regionBits, plan.stride, plan.width, plan.height};
    const bool bilinear = d.filter == Filter::Bilinear;
    // Every setter that changes something makes pixman recompute the image's flags at the next
    // composite, so each draw sets only what it needs and leaves it for the next (pixman skips a
    // setter that changes nothing). Lanes other than the caller's set only their own views.
    switch (plan.path) {
        case Path::Clear:
            for (const Box& box : parts)
                fillBox(lane.target, d.clearColour, box);
            return;
        case Path::Blit:
            // With no transform the filter reads each texel once whichever it is.
            if (lane.own) {
                pixman_image_set_transform(lane.source, nullptr);
                pixman_image_set_repeat(lane.source, PIXMAN_REPEAT_NONE);
            }
            for (const Box& box : parts) {
                blendBox(lane, lane.source, box.x0 - static_cast<int>(m.tx) + region.x0,
                         box.y0 - static_cast<int>(m.ty) + region.y0, box, d.opacity, d.color,
                         d.blend);
            }
            return;
        case Path::Solid:
            for (const Box& box : parts)
                blendSolid(lane, plan.only, box, d.opacity, d.color, d.blend);
            return;
        case Path::Copy:
            drawScaledCopy(lane, d, plan, parts);
            return;
        case Path::Tinted: {
            SpanPainter painter(lane.target, picture, bilinear, SpanPainter::Edges::Pad, d.opacity,
                                d.color, d.blend);
            painter.setTransform(plan.fixed);
            for (const Box& box : parts) {
                for (int y = box.y0; y < box.y1; ++y)
                    painter.paintRow(y, box.x0, box.x1);
            }
            return;
        }
        case Path::Turned: {
            SpanPainter painter(lane.target, picture, bilinear, SpanPainter::Edges::Transparent,
                                d.opacity, d.color, d.blend);
            painter.setTransform(plan.fixed);
            for (const Box& box : parts) {
                if (plan.hulls)
                    painter.paintHulls(*plan.hulls, box.x0, box.y0, box.x1, box.y1);
                else
                    painter.paintReach(box.x0, box.y0, box.x1, box.y1);
            }
            return;
        }
        case Path::AxisScaled:
            for (const Box& box : parts) {
                drawAxisScaled(lane, plan.regionBits, plan.stride, plan.width, plan.height,
                               plan.fixed, box, d.opacity, d.color, d.blend, bilinear);
            }
            return;
        case Path::Composite:
            pixman_image_set_transform(lane.source, &plan.fixed);
            pixman_image_set_filter(
                lane.source, bilinear ? PIXMAN_FILTER_BILINEAR : PIXMAN_FILTER_NEAREST, nullptr, 0);
            pixman_image_set_repeat(lane.source,
                                    isRectilinear(m) ? PIXMAN_REPEAT_PAD : PIXMAN_REPEAT_NONE);
            for (const Box& box : parts)
                blendBox(lane, lane.source, box.x0, box.y0, box, d.opacity, d.color, d.blend);
            return;
    }
}

void Renderer::decodeWaiting() {
    std::vector<Texture*> waiting;
    for (const Draw& d : pending_) {
        if (!d.clear && !d.image &&
            std::find(waiting.begin(), waiting.end(), d.texture.get()) == waiting.end()) {
            waiting.push_back(d.texture.get());
        }
    }
    if (waiting.empty())
        return;
    // The largest first, so that the longest decode starts at once.
    auto pixels = [](const Texture* t) { return int64_t{t->getPixelsWide()} * t->getPixelsHigh(); };
    std::stable_sort(waiting.begin(), waiting.end(),
                     [&](const Texture* a, const Texture* b) { return pixels(a) > pixels(b); });
    // A lane reads its files into buffers of its own; all else waits for the join.
    std::vector<Texture::FileDecode> decoded(waiting.size());
    std::atomic<size_t> next{0};
    const int lanes = static_cast<int>(std::min<size_t>(
        static_cast<size_t>(std::min(lanes_, WorkerPool::shared().getLanes())), waiting.size()));
    WorkerPool::shared().run(lanes, [&](int) {
        for (size_t i = next++; i < waiting.size(); i = next++)
            decoded[i] = waiting[i]->decodeFile();
    });
    for (size_t i = 0; i < waiting.size(); ++i)
        waiting[i]->takeDecoded(std::move(decoded[i]));
    for (Draw& d : pending_) {
        if (!d.clear && !d.image) {
            d.image = d.texture->getPremultipliedImage();
            if (d.image)
                pixman_image_ref(d.image);
        }
    }
    pending_.erase(std::remove_if(pending_.begin(), pending_.end(),
                                  [](const Draw& d) { return !d.clear && !d.image; }),
                   pending_.end());
}

void Renderer::flush() {
    decodeWaiting();
    if (pending_.empty())
        return;
    // From the last draw back: one wholly inside opaque pictures painted after it is hidden; one
    // partly under such pictures paints only what lies outside them, the one it overlaps most
    // first, as far as its pieces stay few. A few covers serve (a screen's background, a page,
    // a panel, the tiles of a pass drawn back).
    constexpr size_t kCovers = 8;
    Box covering[kCovers];
    size_t coverCount = 0;
    // Sized, not filled: each draw's parts are set below (a Parts is large).
    parts_.resize(pending_.size());
    auto inside = [](const Box& in, const Box& out) {
        return in.x0 >= out.x0 && in.y0 >= out.y0 && in.x1 <= out.x1 && in.y1 <= out.y1;
    };
    auto area = [](const Box& b) { return b.empty() ? 0 : int64_t{b.x1 - b.x0} * (b.y1 - b.y0); };
    auto overlap = [](const Box& a, const Box& b) {
        return Box{std::max(a.x0, b.x0), std::max(a.y0, b.y0), std::min(a.x1, b.x1),
                   std::min(a.y1, b.y1)};
    };
    // Bounds of all that is drawn before each draw: one clear of them has nothing to hide.
    before_.resize(pending_.size());
    Box drawn;
    for (size_t i = 0; i < pending_.size(); ++i) {
        before_[i] = drawn;
        const Box& b = pending_[i].box;
        drawn = drawn.empty() ? b
                              : Box{std::min(drawn.x0, b.x0), std::min(drawn.y0, b.y0),
                                    std::max(drawn.x1, b.x1), std::max(drawn.y1, b.y1)};
    }
    for (size_t i = pending_.size(); i-- > 0;) {
        const Draw& d = pending_[i];
        Parts& parts = parts_[i];
        parts.clear();
        size_t most = kCovers;
        int64_t mostArea = 0;
        bool hidden = false;
        for (size_t k = 0; k < coverCount && !hidden; ++k) {
            hidden = inside(d.box, covering[k]);
            const int64_t a = area(overlap(d.box, covering[k]));
            if (a > mostArea) {
                most = k;
                mostArea = a;
            }
        }
        if (hidden)
            continue;
        parts.reset(d.box);
        if (most < kCovers) {
            parts.cut(covering[most]);
            for (size_t k = 0; k < coverCount; ++k) {
                if (k != most && !overlap(d.box, covering[k]).empty())
                    parts.cut(covering[k]);
            }
            if (parts.empty())
                continue;
        }
        // When the covers are many, the largest are kept.
        size_t slot = coverCount;
        if (coverCount == kCovers) {
            slot = 0;
            for (size_t k = 1; k < kCovers; ++k) {
                if (area(covering[k]) < area(covering[slot]))
                    slot = k;
            }
            if (area(covering[slot]) >= area(d.box))
                continue;
        }
        // Only a picture with something before it to hide is looked at.
        if (!overlap(before_[i], d.box).empty() && covers(d)) {
            covering[slot] = d.box;
            coverCount = std::max(coverCount, slot + 1);
        }
    }
    // Settled in order, then painted together. A copy whose rows are sampled as it is drawn
    // serves one draw of a batch: its rows lie in the bands of that draw's place.
    const Filter filter = filter_;
    settled_.clear();
    for (size_t i = 0; i < pending_.size(); ++i) {
        const Draw& d = pending_[i];
        if (parts_[i].empty()) {
            ++hiddenDraws_;
            continue;
        }
        filter_ = d.filter;
        if (!targets_.empty())
            noteOpacity(d);
        Plan plan;
        if (!settle(d, parts_[i], &plan))
            continue;
        if (plan.path == Plan::Path::Copy &&
            std::any_of(settled_.begin(), settled_.end(),
                        [&](const Settled& s) { return s.plan.copy == plan.copy; })) {
            paintSettled();
        }
        settled_.push_back(Settled{i, plan});
    }
    paintSettled();
    filter_ = filter;
    for (const Draw& d : pending_) {
        if (d.image)
            pixman_image_unref(d.image);
    }
    pending_.clear();
}

void Renderer::paintSettled() {
    const int lanes = std::min(lanes_, WorkerPool::shared().getLanes());
    int bands = 1;
    int cuts[WorkerPool::kMostLanes];
    if (lanes >= 2) {
        int64_t bound = 0;
        for (const Settled& s : settled_)
            bound += boundOf(pending_[s.index], s.plan);
        if (bound >= kBandedCost) {
            for (const Settled& s : settled_)
                addRowCosts(pending_[s.index], s.plan, parts_[s.index]);
            bands = cutRows(lanes, cuts);
        }
    }
    bool painted = false;
    if (bands > 1) {
        laneSet_.assign(settled_.size() * static_cast<size_t>(bands), Lane{});
        size_t opened = 0;
        bool open = true;
        for (size_t n = 0; n < settled_.size() && open; ++n) {
            const Settled& s = settled_[n];
            for (int k = 0; k < bands && open; ++k) {
                open = openLane(pending_[s.index], s.plan, parts_[s.index], k, bands, cuts,
                                &laneSet_[opened]);
                ++opened;
            }
        }
        if (open) {
            bandedDraws_ += settled_.size();
            WorkerPool::shared().run(bands, [&](int k) {
                for (size_t n = 0; n < settled_.size(); ++n) {
                    const Settled& s = settled_[n];
                    Lane& lane = laneSet_[n * static_cast<size_t>(bands) + static_cast<size_t>(k)];
                    paintLane(pending_[s.index], s.plan, parts_[s.index].rows(lane.y0, lane.y1),
                              lane);
                }
            });
            painted = true;
        }
        for (size_t n = 0; n < opened; ++n)
            closeLane(laneSet_[n]);
        // Short of memory: one lane paints them all, as far as it can.
    }
    if (!painted) {
        for (const Settled& s : settled_) {
            const Draw& d = pending_[s.index];
            Lane lane;
            if (openLane(d, s.plan, parts_[s.index], 0, 1, cuts, &lane))
                paintLane(d, s.plan, parts_[s.index], lane);
            closeLane(lane);
        }
    }
    settled_.clear();
}

bool Renderer::Parts::cut(const Box& hole) {
    Box out[kMost];
    int count = 0;
    for (const Box& box : *this) {
        const Box in{std::max(box.x0, hole.x0), std::max(box.y0, hole.y0),
                     std::min(box.x1, hole.x1), std::min(box.y1, hole.y1)};
        if (in.empty()) {
            if (count == kMost)
                return false;
            out[count++] = box;
            continue;
        }
        // The rows above and below the hole, then its two sides.
        const Box around[4] = {{box.x0, box.y0, box.x1, in.y0},
                               {box.x0, in.y0, in.x0, in.y1},
                               {in.x1, in.y0, box.x1, in.y1},
                               {box.x0, in.y1, box.x1, box.y1}};
        for (const Box& b : around) {
            if (b.empty())
                continue;
            if (count == kMost)
                return false;
            out[count++] = b;
        }
    }
    std::copy(out, out + count, boxes_);
    count_ = count;
    return true;
}

bool Renderer::covers(const Draw& d) {
    Texture* texture = d.texture.get();
    if (d.clear || d.blend != BlendMode::Normal || d.opacity != 255 ||
        !(d.color == Color3B::WHITE) || !d.image || !isRectilinear(d.m) ||
        pixman_image_get_format(d.image) != PIXMAN_a8r8g8b8) {
        return false;
    }
    if (!texture) {
        // A pass ended in this render, drawn from where it is known opaque.
        const Box& r = d.region;
        for (const auto& [image, opaque] : ended_) {
            if (image == d.image && r.x0 >= opaque.x0 && r.y0 >= opaque.y0 && r.x1 <= opaque.x1 &&
                r.y1 <= opaque.y1) {
                return true;
            }
        }
        return false;
    }
    // Square to the grid, a picture paints every pixel of its box from its own texels, padded
    // at the edges: all opaque, so is every sample.
    const unsigned version = texture->getPixelsVersion();
    const Box& r = d.region;
    for (auto [it, end] = opacities_.equal_range(d.image); it != end; ++it) {
        Opacity& o = it->second;
        if (o.isOf(texture, d.image, r) && o.pixelsVersion == version) {
            o.lastUse = renders_;
            return o.opaque;
        }
    }
    const int stride = pixman_image_get_stride(d.image) / 4;
    const uint32_t* bits = pixman_image_get_data(d.image);
    uint32_t all = 0xff000000u;
    for (int y = r.y0; y < r.y1 && all == 0xff000000u; ++y) {
        const uint32_t* row = bits + static_cast<size_t>(y) * stride;
        for (int x = r.x0; x < r.x1; ++x)
            all &= row[x] | 0x00ffffffu;
        all &= 0xff000000u;
    }
    constexpr size_t kKept = 1024;
    if (opacities_.size() >= kKept)
        opacities_.clear();
    Opacity o;
    static_cast<KeptFrom&>(o) = KeptFrom{texture, d.image, version, r, renders_};
    o.opaque = all == 0xff000000u;
    opacities_.emplace(d.image, o);
    return o.opaque;
}

void Renderer::blendSolid(Lane& lane, uint32_t argb, const Box& box, uint8_t opacity,
                          const Color3B& color, BlendMode blend) {
    if (color == Color3B::WHITE) {
        // The opacity folded into the colour: what a solid mask would give, in one fill.
        if (opacity < 255) {
            argb = (mulUn8(argb >> 24, opacity) << 24) |
                   (mulUn8((argb >> 16) & 255, opacity) << 16) |
                   (mulUn8((argb >> 8) & 255, opacity) << 8) | mulUn8(argb & 255, opacity);
            if (argb == 0)
                return;
        }
        opacity = 255;
    }
    pixman_image_t* fill = solidFill(*lane.scratch, argb, false);
    if (fill)
        blendBox(lane, fill, 0, 0, box, opacity, color, blend);
}

Renderer::ScaledCopy* Renderer::settleScaledCopy(Texture* texture, pixman_image_t* image,
                                                 const Box& region,
                                                 const pixman_transform_t& sampling, Box* placed,
                                                 bool sliding, int* fromRow) {
    // The copy covers the placement inside the target, sampled from its own corner: target
    // pixel (x, y) samples where the copy's pixel (x - area.x0, y - area.y0) does. A sliding
    // picture's copy covers its whole placement, so a panel sliding in from past the edges keeps
    // it all the way, unless the placement is far larger than the target.
    Box area = *placed;
    if (area.empty())
        return nullptr;
    const int64_t placedPixels = int64_t{area.x1 - area.x0} * (area.y1 - area.y0);
    if (!sliding || placedPixels > 2 * int64_t{width_} * height_) {
        area.x0 = std::max(area.x0, 0);
        area.y0 = std::max(area.y0, 0);
        area.x1 = std::min(area.x1, width_);
        area.y1 = std::min(area.y1, height_);
        if (area.empty())
            return nullptr;
    }
    pixman_transform_t local = sampling;
    for (int row = 0; row < 2; ++row) {
        const int64_t shifted = int64_t{local.matrix[row][2]} +
                                int64_t{local.matrix[row][0]} * area.x0 +
                                int64_t{local.matrix[row][1]} * area.y0;
        if (shifted < INT32_MIN || shifted > INT32_MAX)
            return nullptr;
        local.matrix[row][2] = static_cast<pixman_fixed_t>(shifted);
    }
    const bool bilinear = filter_ == Filter::Bilinear;
    const unsigned version = texture->getPixelsVersion();
    const int aw = area.x1 - area.x0, ah = area.y1 - area.y0;
    // One texture may be drawn at several scales in a frame: each sampling has its entry.
    ScaledCopy* found = nullptr;
    for (auto [it, end] = scaledCopies_.equal_range(image); it != end && !found; ++it) {
        ScaledCopy& c = it->second;
        if (c.isOf(texture, image, region) && c.pixelsVersion == version &&
            c.bilinear == bilinear && c.area.x1 - c.area.x0 == aw && c.area.y1 - c.area.y0 == ah &&
            std::memcmp(&c.sampling, &local, sizeof local) == 0) {
            found = &c;
        }
    }
    if (!found) {
        // Seen once: remembered, drawn directly. A picture changing scale every frame never
        // pays for a copy. A bounded list (renders prune it): the longest undrawn gives way.
        constexpr size_t kKept = 1024;
        if (scaledCopies_.size() >= kKept) {
            auto it = scaledCopies_.begin();
            for (auto other = it; other != scaledCopies_.end(); ++other) {
                if (other->second.lastUse < it->second.lastUse)
                    it = other;
            }
            // Those drawn in this render may wait to be painted: none gives way.
            if (it->second.lastUse == renders_)
                return nullptr;
            dropScaledCopy(it->second);
            scaledCopies_.erase(it);
        }
        ScaledCopy c;
        static_cast<KeptFrom&>(c) = KeptFrom{texture, image, version, region, renders_};
        c.area = area;
        c.bilinear = bilinear;
        c.sampling = local;
        scaledCopies_.emplace(image, c);
        return nullptr;
    }
    ScaledCopy& c = *found;
    c.lastUse = renders_;
    if (!c.copy) {
        // Every kept copy was drawn last frame or this one, so one given way to would be made
        // again within the frame: over the budget the picture draws directly instead.
        const size_t bytes = static_cast<size_t>(aw) * ah * 4;
        if (scaledBytes_ + bytes > getCopyBudget())
            return nullptr;
        size_t held = bytes;
        bool fresh = false;
        uint32_t* bits = copyBits(&held, &fresh);
        if (!bits)
            return nullptr;
        // Every pixel is written before it is drawn: the copy needs no clearing.
        pixman_image_t* copy = pixman_image_create_bits(PIXMAN_a8r8g8b8, aw, ah, bits, aw * 4);
        if (!copy) {
            keepBits(bits, held);
            return nullptr;
        }
        c.rows = 0;
        c.copy = copy;
        c.bits = bits;
        c.bytes = held;
        c.fresh = fresh;
        scaledBytes_ += bytes;
        ++copiesMade_;
    }
    // Rows are sampled into the copy as it is drawn. A new block's pages fault as they are
    // first written, which costs more than the sampling: a frame writes only so many of them and
    // the picture's other rows draw directly until the copy is whole.
    int rows = ah - c.rows;
    // Quarter turns, sampled by pixman, are made whole at once.
    if (c.fresh && AxisScaler::takes(c.sampling)) {
        const size_t rowBytes = static_cast<size_t>(aw) * 4;
        const size_t room =
            freshBytes_ < getFreshBytesPerRender() ? getFreshBytesPerRender() - freshBytes_ : 0;
        rows = std::min<int64_t>(rows, static_cast<int64_t>(room / rowBytes));
        freshBytes_ += static_cast<size_t>(rows) * rowBytes;
    }
    *fromRow = c.rows;
    c.rows += rows;
    *placed = area;
    return &c;
}

void Renderer::drawScaledCopy(Lane& lane, const Draw& d, const Plan& plan, const Parts& parts) {
    const ScaledCopy& c = *plan.copy;
    const Box& area = plan.area;
    const int aw = area.x1 - area.x0;
    // The rows settled for this render that lie in the lane's band are sampled by the lane.
    const int from = static_cast<int>(std::max<int64_t>(plan.fromRow, int64_t{lane.y0} - area.y0));
    const int to = static_cast<int>(std::min<int64_t>(c.rows, int64_t{lane.y1} - area.y0));
    if (from < to && lane.source) {
        pixman_image_composite32(PIXMAN_OP_SRC, lane.source, nullptr, lane.copy, 0, from, 0, 0, 0,
                                 from, aw, to - from);
    } else if (from < to) {
        AxisScaler(SpanPainter::Picture{plan.regionBits, plan.stride, plan.width, plan.height},
                   c.sampling, c.bilinear)
            .sampleRows(0, from, aw, to, c.bits + static_cast<size_t>(from) * aw, aw);
    }
    // The copy's pixels are the samples the direct composite would blend, so the result is the
    // same to the byte; the rows not made yet draw directly.
    for (const Box& box : parts) {
        const int made = std::min(box.y1, area.y0 + c.rows);
        if (made > box.y0) {
            blendBox(lane, lane.copy, box.x0 - area.x0, box.y0 - area.y0,
                     Box{box.x0, box.y0, box.x1, made}, d.opacity, d.color, d.blend);
        }
        if (made < box.y1) {
            drawAxisScaled(lane, plan.regionBits, plan.stride, plan.width, plan.height, plan.fixed,
                           Box{box.x0, std::max(made, box.y0), box.x1, box.y1}, d.opacity, d.color,
                           d.blend, c.bilinear);
        }
    }
}

const PictureHulls* Renderer::hullsOf(Texture* texture, pixman_image_t* image, const Box& region,
                                      const uint32_t* regionBits, int stride) {
    if (!texture)
        return nullptr;
    const unsigned version = texture->getPixelsVersion();
    for (auto [it, end] = hulls_.equal_range(image); it != end; ++it) {
        KeptHulls& kept = it->second;
        if (!kept.isOf(texture, image, region))
            continue;
        kept.lastUse = renders_;
        if (kept.pixelsVersion != version) {
            kept.pixelsVersion = version;
            kept.hulls.reset();
        } else if (!kept.hulls) {
            kept.hulls = std::make_unique<PictureHulls>(regionBits, stride, region.x1 - region.x0,
                                                        region.y1 - region.y0);
        }
        return kept.hulls.get();
    }
    // A bounded list: the longest undrawn gives way.
    constexpr size_t kKept = 1024;
    if (hulls_.size() >= kKept) {
        auto oldest = std::min_element(
            hulls_.begin(), hulls_.end(),
            [](const auto& l, const auto& r) { return l.second.lastUse < r.second.lastUse; });
        // Those drawn in this render may wait to be painted: none gives way.
        if (oldest->second.lastUse == renders_)
            return nullptr;
        hulls_.erase(oldest);
    }
    KeptHulls kept;
    static_cast<KeptFrom&>(kept) = KeptFrom{texture, image, version, region, renders_};
    hulls_.emplace(image, std::move(kept));
    return nullptr;
}

pixman_image_t* Renderer::stripFor(Scratch& scratch, int width) const {
    pixman_image_t*& strip = scratch.strip;
    if (!strip || pixman_image_get_width(strip) < width) {
        if (strip)
            pixman_image_unref(strip);
        strip = pixman_image_create_bits(PIXMAN_a8r8g8b8, std::max(width, width_), kStripRows,
                                         nullptr, 0);
    }
    return strip;
}

void Renderer::drawAxisScaled(Lane& lane, const uint32_t* bits, int stride, int width, int height,
                              const pixman_transform_t& sampling, const Box& box, uint8_t opacity,
                              const Color3B& color, BlendMode blend, bool bilinear) {
    pixman_image_t* strip = stripFor(*lane.scratch, box.x1 - box.x0);
    if (!strip)
        return;
    AxisScaler scaler(SpanPainter::Picture{bits, stride, width, height}, sampling, bilinear);
    uint32_t* stripBits = pixman_image_get_data(strip);
    const int stripStride = pixman_image_get_stride(strip) / 4;
    for (int y = box.y0; y < box.y1; y += kStripRows) {
        const int y1 = std::min(box.y1, y + kStripRows);
        scaler.sampleRows(box.x0, y, box.x1, y1, stripBits, stripStride);
        blendBox(lane, strip, 0, 0, Box{box.x0, y, box.x1, y1}, opacity, color, blend);
    }
}

size_t Renderer::getFreshBytesPerRender() const {
    // An eighth of the screen: some 1.4 MB at 1360 x 2048, a millisecond of page faults.
    return static_cast<size_t>(width_) * static_cast<size_t>(height_) * 4 / 8;
}

size_t Renderer::getCopyBudget() const {
    // A few screens' worth: the copies a busy frame holds at once (a background, a pop-up's
    // shade and panel), without letting copies outgrow what the screen itself needs.
    return static_cast<size_t>(width_) * static_cast<size_t>(height_) * 4 * kCopyScreens;
}

bool Renderer::isSliding(const Node* node, double a, double d, double tx, double ty) {
    if (placements_.size() >= 4096)
        placements_.clear();  // drawn outside renders, which prune it
    auto [it, added] = placements_.try_emplace(node);
    Placement& last = it->second;
    if (!added && last.drawn == renders_) {
        // A node of several pictures (particles, a skeleton's slots): none is taken for a slide.
        ++last.draws;
        return false;
    }
    const bool moved = !added && last.drawn + 1 == renders_ && last.draws == 1 && last.a == a &&
                       last.d == d && (last.tx != tx || last.ty != ty);
    last = Placement{a, d, tx, ty, renders_, 1};
    return moved;
}

void Renderer::dropScaledCopy(ScaledCopy& c) {
    if (c.copy) {
        scaledBytes_ -= static_cast<size_t>(c.area.x1 - c.area.x0) * (c.area.y1 - c.area.y0) * 4;
        pixman_image_unref(c.copy);
        c.copy = nullptr;
        keepBits(c.bits, c.bytes);
        c.bits = nullptr;
        c.bytes = 0;
    }
}

uint32_t* Renderer::copyBits(size_t* bytes, bool* fresh) {
    // The smallest spare that holds the copy and wastes at most a fifth of it.
    const size_t wanted = *bytes;
    auto best = spares_.end();
    for (auto it = spares_.begin(); it != spares_.end(); ++it) {
        if (it->bytes >= wanted && it->bytes - wanted <= wanted / 5 &&
            (best == spares_.end() || it->bytes < best->bytes)) {
            best = it;
        }
    }
    if (best != spares_.end()) {
        uint32_t* bits = best->bits;
        *bytes = best->bytes;
        spareBytes_ -= best->bytes;
        spares_.erase(best);
        *fresh = false;
        return bits;
    }
    // A new block is rounded up to an eighth of its power of two, so that copies of near sizes
    // (one picture's at two placements, the panels of two screens) can take each other's.
    size_t step = 1;
    while (step * 16 <= wanted)
        step *= 2;
    const size_t held = (wanted + step - 1) / step * step;
    // The room it takes comes out of the spares first, the longest kept first.
    while (!spares_.empty() && heldBytes_ + held > getCopyBudget()) {
        std::free(spares_.front().bits);
        spareBytes_ -= spares_.front().bytes;
        heldBytes_ -= spares_.front().bytes;
        spares_.erase(spares_.begin());
    }
    auto* bits = static_cast<uint32_t*>(std::malloc(held));
    if (bits) {
        *bytes = held;
        *fresh = true;
        heldBytes_ += held;
    }
    return bits;
}

void Renderer::keepBits(uint32_t* bits, size_t bytes) {
    if (!bits)
        return;
    // Kept only while the copies and the spares together stay within the budget.
    if (heldBytes_ > getCopyBudget()) {
        std::free(bits);
        heldBytes_ -= bytes;
        return;
    }
    spares_.push_back(Spare{bits, bytes, renders_});
    spareBytes_ += bytes;
}

void Renderer::releaseSpares(uint64_t olderThan) {
    // Spares are kept in the order they were let go.
    auto kept = spares_.begin();
    for (; kept != spares_.end() && kept->kept < olderThan; ++kept) {
        std::free(kept->bits);
        spareBytes_ -= kept->bytes;
        heldBytes_ -= kept->bytes;
    }
    spares_.erase(spares_.begin(), kept);
}

void Renderer::blendBox(Lane& lane, pixman_image_t* source, int srcX, int srcY, const Box& box,
                        uint8_t opacity, const Color3B& color, BlendMode blend) {
    pixman_image_t* target = lane.target;
    Scratch& scratch = *lane.scratch;
    int w = box.x1 - box.x0;
    int h = box.y1 - box.y0;
    if (color == Color3B::WHITE) {
        pixman_image_t* mask =
            opacity < 255 ? solidFill(scratch, uint32_t{opacity} << 24, false) : nullptr;
        pixman_image_composite32(blendOp(blend), source, mask, target, srcX, srcY, 0, 0, box.x0,
                                 box.y0, w, h);
        return;
    }
    // A component-alpha OVER would also scale the destination's share per channel by the tint,
    // so a dark tint would let the background show through. Remove the destination by the
    // picture's true coverage first, then add the tinted colour. Added light removes nothing.
    if (blend == BlendMode::Normal) {
        pixman_image_t* cover =
            opacity < 255 ? solidFill(scratch, uint32_t{opacity} << 24, false) : nullptr;
        pixman_image_composite32(PIXMAN_OP_OUT_REVERSE, source, cover, target, srcX, srcY, 0, 0,
                                 box.x0, box.y0, w, h);
    }
    pixman_image_t* tint =
        solidFill(scratch, premultipliedArgb(color.r, color.g, color.b, opacity), true);
    pixman_image_composite32(PIXMAN_OP_ADD, source, tint, target, srcX, srcY, 0, 0, box.x0, box.y0,
                             w, h);
}

void Renderer::drawTexture(const Node* node, const TextureQuad& quad) {
    if (!node || !quad.texture || quad.opacity == 0 || !getTarget())
        return;
    double w = quad.rect.size.width;
    double h = quad.rect.size.height;
    if (!(w > 0) || !(h > 0) || !(quad.dest.size.width != 0) || !(quad.dest.size.height != 0))
        return;
    const bool direct = !(quad.offset[0] || quad.offset[1] || quad.offset[2] || quad.offset[3]) &&
                        (quad.color == Color3B::WHITE || !tintedInCopy(quad.blend));
    // Within a render a picture file still to decode is gathered by its header's size, and
    // decoded with the render's other waiting pictures when the draws are painted.
    pixman_image_t* whole = nullptr;
    int texW = quad.texture->getPixelsWide();
    int texH = quad.texture->getPixelsHigh();
    if (!(direct && root_ && quad.texture->waitsForFile())) {
        whole = quad.texture->getPremultipliedImage();
        if (!whole)
            return;
        texW = pixman_image_get_width(whole);
        texH = pixman_image_get_height(whole);
    }

    // The picture's region in the texture, cut to the texture.
    double rx = quad.rect.origin.x;
    double ry = quad.rect.origin.y;
    double rw = quad.rotated ? h : w;
    double rh = quad.rotated ? w : h;
    const Box region{std::max(0, clampCoord(roundHalfAway(rx))),
                     std::max(0, clampCoord(roundHalfAway(ry))),
                     std::min(texW, clampCoord(roundHalfAway(rx + rw))),
                     std::min(texH, clampCoord(roundHalfAway(ry + rh)))};
    if (region.empty())
        return;

    // region texel -> picture texel -> upright picture (p right, q down) -> flips -> node -> pixel
    // (the steps that change nothing are left out: composing with the identity is exact)
    Affine toPicture{1, 0, 0, 1, region.x0 - rx, region.y0 - ry};
    if (quad.rotated)
        toPicture = compose(Affine{0, -1, 1, 0, 0, h}, toPicture);
    if (quad.flippedX || quad.flippedY) {
        Affine flips{
            quad.flippedX ? -1.0 : 1.0, 0, 0, quad.flippedY ? -1.0 : 1.0, quad.flippedX ? w : 0.0,
            quad.flippedY ? h : 0.0};
        toPicture = compose(flips, toPicture);
    }
    double dw = quad.dest.size.width;
    double dh = quad.dest.size.height;
    Affine toNode{dw / w, 0, 0, -dh / h, quad.dest.origin.x, quad.dest.origin.y + dh};
    if (quad.rotation != 0) {
        // Clockwise with y up, about the rectangle's centre.
        double r = -static_cast<double>(quad.rotation) * M_PI / 180.0;
        double cs = std::cos(r), sn = std::sin(r);
        double cx = quad.dest.origin.x + dw * 0.5, cy = quad.dest.origin.y + dh * 0.5;
        Affine turn{cs, sn, -sn, cs, cx - (cs * cx - sn * cy), cy - (sn * cx + cs * cy)};
        toNode = compose(turn, toNode);
    }
    Affine m = compose(nodeToPixel(node), compose(toNode, toPicture));
    if (direct) {
        composite(whole, region, m, quad.opacity, quad.color, quad.blend, quad.texture, node);
        return;
    }
    // A colour transform has no pixman form: the region is transformed texel by texel into a
    // scratch picture, which is then drawn as it is.
    const int mult[4] = {quad.color.r, quad.color.g, quad.color.b, quad.opacity};
    pixman_image_t* scratch =
        transformedCopy(whole, region.x0, region.y0, region.x1, region.y1, mult, quad.offset);
    if (!scratch)
        return;
    composite(scratch, Box{0, 0, region.x1 - region.x0, region.y1 - region.y0}, m, 255,
              Color3B::WHITE, quad.blend);
    pixman_image_unref(scratch);
}

void Renderer::drawTriangles(const Node* node, Texture* texture, const std::vector<Vec2>& positions,
                             const std::vector<Vec2>& texels, const std::vector<int>& indices,
                             uint8_t opacity, const Color3B& color, BlendMode blend) {
    flush();
    if (blend == BlendMode::Erase && !opaqueIn_.empty())
        opaqueIn_.back() = Box{};
    pixman_image_t* target = getTarget();
    if (!node || !texture || !target || opacity == 0 || positions.size() != texels.size())
        return;
    // The span painter blends over and adds; the other blends go triangle by triangle through
    // pixman.
    if (tintedInCopy(blend)) {
        drawTrianglesComposited(node, texture, positions, texels, indices, opacity, color, blend);
        return;
    }
    pixman_image_t* image = texture->getPremultipliedImage();
    if (!image || pixman_image_get_format(image) != PIXMAN_a8r8g8b8)
        return;
    const Affine toPixel = nodeToPixel(node);
    const Box clip = clipBox();
    if (clip.empty())
        return;
    // One pass over all the triangles: each paints the pixels whose centres it holds, sampled
    // through its own texel map, with the texture's edge texels padded outwards.
    SpanPainter painter(
        target,
        SpanPainter::Picture{pixman_image_get_data(image), pixman_image_get_stride(image) / 4,
                             pixman_image_get_width(image), pixman_image_get_height(image)},
        filter_ == Filter::Bilinear, SpanPainter::Edges::Pad, opacity, color, blend);
    // Every corner in pixels once, and on pixman's 16.16 grid (held well inside its range) for
    // the coverage.
    meshCorners_.resize(positions.size() * 4);
    for (size_t k = 0; k < positions.size(); ++k) {
        const Vec2& p = positions[k];
        const double x = toPixel.a * p.x + toPixel.c * p.y + toPixel.tx;
        const double y = toPixel.b * p.x + toPixel.d * p.y + toPixel.ty;
        auto grid = [](double v) {
            return std::floor(std::clamp(v, -30000.0, 30000.0) * 65536.0) / 65536.0;
        };
        double* corner = &meshCorners_[k * 4];
        corner[0] = x;
        corner[1] = y;
        corner[2] = grid(x);
        corner[3] = grid(y);
    }
    // Neighbours in the list whose maps agree go together through one map, so that their
    // spans on a row go as one: the first one's slopes, its translation fitted at its own centre
    // rather than at the pixel origin, so that its own rounding does not part it from the
    // rest. A triangle alone keeps its own map.
    const bool bilinear = filter_ == Filter::Bilinear;
    meshRun_.clear();
    pixman_transform_t own{}, shared{};
    auto paintRun = [&] {
        if (!meshRun_.empty()) {
            painter.setTransform(meshRun_.size() == 1 ? own : shared);
            painter.paintTriangles(meshRun_.data(), static_cast<int>(meshRun_.size()), clip.x0,
                                   clip.y0, clip.x1, clip.y1);
        }
        meshRun_.clear();
    };
    for (size_t t = 0; t + 2 < indices.size(); t += 3) {
        size_t i[3];
        if (!triangleAt(indices, t, positions.size(), i))
            continue;
        double xs[3], ys[3], us[3], vs[3];
        SpanPainter::Triangle corners;
        for (int k = 0; k < 3; ++k) {
            const double* corner = &meshCorners_[i[k] * 4];
            xs[k] = corner[0];
            ys[k] = corner[1];
            corners.xs[k] = corner[2];
            corners.ys[k] = corner[3];
            us[k] = texels[i[k]].x;
            vs[k] = texels[i[k]].y;
        }
        const bool room = meshRun_.size() < static_cast<size_t>(SpanPainter::kMostTriangles);
        if (room && !meshRun_.empty() && bilinear &&
            SpanPainter::samplesAgree(shared, xs, ys, us, vs)) {
            meshRun_.push_back(corners);
            continue;
        }
        pixman_transform_t fixed;
        if (!SpanPainter::triangleSampling(xs, ys, us, vs, &fixed))
            continue;
        // The same map as the run's own joins it as it is (nearest sampling joins only those: a
        // sample moved ever so little may take another texel whole).
        const bool same = std::memcmp(fixed.matrix, own.matrix, sizeof fixed.matrix) == 0 &&
                          std::memcmp(own.matrix, shared.matrix, sizeof own.matrix) == 0;
        if (!room || meshRun_.empty() || !same) {
            paintRun();
            own = shared = fixed;
            const double cx = (xs[0] + xs[1] + xs[2]) / 3, cy = (ys[0] + ys[1] + ys[2]) / 3;
            const double cu = (us[0] + us[1] + us[2]) / 3, cv = (vs[0] + vs[1] + vs[2]) / 3;
            pixman_transform_t centred;
            if (bilinear && SpanPainter::fittedAt(fixed, cx, cy, cu, cv, &centred) &&
                SpanPainter::samplesAgree(centred, xs, ys, us, vs)) {
                shared = centred;
            }
        }
        meshRun_.push_back(corners);
    }
    paintRun();
}

void Renderer::drawTrianglesComposited(const Node* node, Texture* texture,
                                       const std::vector<Vec2>& positions,
                                       const std::vector<Vec2>& texels,
                                       const std::vector<int>& indices, uint8_t opacity,
                                       const Color3B& color, BlendMode blend) {
    pixman_image_t* target = getTarget();
    if (!node || !texture || !target || opacity == 0 || positions.size() != texels.size())
        return;
    pixman_image_t* image = texture->getPremultipliedImage();
    if (!image)
        return;
    const Affine toPixel = nodeToPixel(node);
    const Box clip = clipBox();
    // Blends that cannot take the tint on the mask draw from a tinted copy of the texels the
    // mesh covers, whose origin is at (copyX, copyY) in the texture.
    pixman_image_t* copy = nullptr;
    double copyX = 0, copyY = 0;
    if (tintedInCopy(blend) && !(color == Color3B::WHITE) && !texels.empty()) {
        const int w = pixman_image_get_width(image), h = pixman_image_get_height(image);
        double x0 = w, y0 = h, x1 = 0, y1 = 0;
        for (const Vec2& t : texels) {
            x0 = std::min(x0, static_cast<double>(t.x));
            y0 = std::min(y0, static_cast<double>(t.y));
            x1 = std::max(x1, static_cast<double>(t.x));
            y1 = std::max(y1, static_cast<double>(t.y));
        }
        const Box covered{
            std::max(0, clampCoord(std::floor(x0))), std::max(0, clampCoord(std::floor(y0))),
            std::min(w, clampCoord(std::ceil(x1))), std::min(h, clampCoord(std::ceil(y1)))};
        if (covered.empty())
            return;
        const int mult[4] = {color.r, color.g, color.b, opacity};
        const int16_t none[4] = {0, 0, 0, 0};
        copy = transformedCopy(image, covered.x0, covered.y0, covered.x1, covered.y1, mult, none);
        if (!copy)
            return;
        image = copy;
        copyX = covered.x0;
        copyY = covered.y0;
    }
    pixman_image_t* tint =
        copy ? solidFill(scratch_[0], 0xffffffffu, false)
             : solidFill(scratch_[0], premultipliedArgb(color.r, color.g, color.b, opacity), false);
    if (!tint) {
        if (copy)
            pixman_image_unref(copy);
        return;
    }
    pixman_image_set_filter(
        image, filter_ == Filter::Nearest ? PIXMAN_FILTER_NEAREST : PIXMAN_FILTER_BILINEAR, nullptr,
        0);
    pixman_image_set_repeat(image, PIXMAN_REPEAT_PAD);
    for (size_t t = 0; t + 2 < indices.size(); t += 3) {
        size_t i[3];
        if (!triangleAt(indices, t, positions.size(), i))
            continue;
        double px[3], py[3];
        for (int k = 0; k < 3; ++k) {
            const Vec2& p = positions[i[k]];
            px[k] = toPixel.a * p.x + toPixel.c * p.y + toPixel.tx;
            py[k] = toPixel.b * p.x + toPixel.d * p.y + toPixel.ty;
        }
        // The texel-to-pixel map of this triangle: pixel = P T^-1 (texel - t0) + p0.
        const Vec2 &t0 = texels[i[0]], &t1 = texels[i[1]], &t2 = texels[i[2]];
        double ux = t1.x - t0.x, uy = t1.y - t0.y, vx = t2.x - t0.x, vy = t2.y - t0.y;
        double det = ux * vy - vx * uy;
        double pux = px[1] - px[0], puy = py[1] - py[0], pvx = px[2] - px[0], pvy = py[2] - py[0];
        if (!std::isfinite(det) || std::fabs(det) < 1e-9 ||
            std::fabs(pux * pvy - pvx * puy) < 1e-9) {
            continue;
        }
        // Inverse of [ux vx; uy vy].
        double ia = vy / det, ib = -uy / det, ic = -vx / det, id = ux / det;
        Affine m{pux * ia + pvx * ib,
                 puy * ia + pvy * ib,
                 pux * ic + pvx * id,
                 puy * ic + pvy * id,
                 0,
                 0};
        m.tx = px[0] - (m.a * (t0.x - copyX) + m.c * (t0.y - copyY));
        m.ty = py[0] - (m.b * (t0.x - copyX) + m.d * (t0.y - copyY));
        double x0 = std::min({px[0], px[1], px[2]}), x1 = std::max({px[0], px[1], px[2]});
        double y0 = std::min({py[0], py[1], py[2]}), y1 = std::max({py[0], py[1], py[2]});
        Box box{std::max(clip.x0, clampCoord(std::floor(x0))),
                std::max(clip.y0, clampCoord(std::floor(y0))),
                std::min(clip.x1, clampCoord(std::ceil(x1))),
                std::min(clip.y1, clampCoord(std::ceil(y1)))};
        if (box.empty())
            continue;
        int w = box.x1 - box.x0, h = box.y1 - box.y0;
        pixman_transform_t fixed;
        if (!pixelToImage(m.a, m.b, m.c, m.d, m.tx, m.ty, &fixed))
            continue;
        // Pixels whose centres lie inside: shared edges give each pixel to one triangle.
        pixman_image_t* cover = pixman_image_create_bits(PIXMAN_a1, w, h, nullptr, 0);
        pixman_image_t* mask = pixman_image_create_bits(PIXMAN_a8r8g8b8, w, h, nullptr, 0);
        if (!cover || !mask) {
            if (cover)
                pixman_image_unref(cover);
            if (mask)
                pixman_image_unref(mask);
            continue;
        }
        auto fx = [&](double v, int base) { return pixman_double_to_fixed(v - base); };
        pixman_triangle_t tri{{fx(px[0], box.x0), fx(py[0], box.y0)},
                              {fx(px[1], box.x0), fx(py[1], box.y0)},
                              {fx(px[2], box.x0), fx(py[2], box.y0)}};
        pixman_add_triangles(cover, 0, 0, 1, &tri);
        pixman_image_composite32(PIXMAN_OP_SRC, tint, cover, mask, 0, 0, 0, 0, 0, 0, w, h);
        pixman_image_set_transform(image, &fixed);
        if (blend == BlendMode::Additive) {
            pixman_image_set_component_alpha(mask, 1);
            pixman_image_composite32(PIXMAN_OP_ADD, image, mask, target, box.x0, box.y0, 0, 0,
                                     box.x0, box.y0, w, h);
        } else if (color == Color3B::WHITE || copy) {
            pixman_image_composite32(blendOp(blend), image, mask, target, box.x0, box.y0, 0, 0,
                                     box.x0, box.y0, w, h);
        } else {
            // As for tinted pictures: remove the destination by the coverage, add the colour.
            pixman_image_composite32(PIXMAN_OP_OUT_REVERSE, image, mask, target, box.x0, box.y0, 0,
                                     0, box.x0, box.y0, w, h);
            pixman_image_set_component_alpha(mask, 1);
            pixman_image_composite32(PIXMAN_OP_ADD, image, mask, target, box.x0, box.y0, 0, 0,
                                     box.x0, box.y0, w, h);
        }
        pixman_image_unref(mask);
        pixman_image_unref(cover);
    }
    if (copy)
        pixman_image_unref(copy);
}

void Renderer::fillRect(const Node* node, const Rect& rect, const Color4B& color) {
    flush();
    pixman_image_t* target = getTarget();
    if (!node || !target || color.a == 0 || rect.size.width == 0 || rect.size.height == 0)
        return;
    Affine m = nodeToPixel(node);
    pixman_image_t* src =
        solidFill(scratch_[0], premultipliedArgb(color.r, color.g, color.b, color.a), false);
    if (!src)
        return;
    Box clip = clipBox();
    bool rectilinear = (std::fabs(m.b) < kEpsilon && std::fabs(m.c) < kEpsilon) ||
                       (std::fabs(m.a) < kEpsilon && std::fabs(m.d) < kEpsilon);
    if (rectilinear) {
        // Square to the grid: whole pixels whose centres are covered.
        Bounds b = mapBounds(m, rect.origin.x, rect.origin.y, rect.size.width, rect.size.height);
        Box box{clampCoord(std::floor(b.x0 + 0.5)), clampCoord(std::floor(b.y0 + 0.5)),
                clampCoord(std::floor(b.x1 + 0.5)), clampCoord(std::floor(b.y1 + 0.5))};
        box.x0 = std::max(box.x0, clip.x0);
        box.y0 = std::max(box.y0, clip.y0);
        box.x1 = std::min(box.x1, clip.x1);
        box.y1 = std::min(box.y1, clip.y1);
        if (!box.empty())
            pixman_image_composite32(PIXMAN_OP_OVER, src, nullptr, target, 0, 0, 0, 0, box.x0,
                                     box.y0, box.x1 - box.x0, box.y1 - box.y0);
    } else if (!clip.empty()) {
        // The turned rectangle is cut to the clip first: pixman's 16.16 fixed point holds only
        // coordinates within +-32767, and a far corner would not fit.
        Polygon polygon;
        const double x0 = rect.origin.x, y0 = rect.origin.y;
        const double x1 = x0 + rect.size.width, y1 = y0 + rect.size.height;
        for (const auto& [x, y] : {std::pair{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}})
            polygon.points[polygon.size++] = {m.a * x + m.c * y + m.tx, m.b * x + m.d * y + m.ty};
        polygon = clipPolygon(polygon, clip.x0, clip.y0, clip.x1, clip.y1);
        pixman_triangle_t tris[6];
        size_t count = 0;
        auto fixed = [](const Point& p) {
            return pixman_point_fixed_t{pixman_double_to_fixed(p.x), pixman_double_to_fixed(p.y)};
        };
        for (size_t i = 2; i < polygon.size; ++i)
            tris[count++] = {fixed(polygon.points[0]), fixed(polygon.points[i - 1]),
                             fixed(polygon.points[i])};
        if (count > 0) {
            pixman_region32_t region;
            pixman_region32_init_rect(&region, clip.x0, clip.y0, clip.x1 - clip.x0,
                                      clip.y1 - clip.y0);
            pixman_image_set_clip_region32(target, &region);
            pixman_composite_triangles(PIXMAN_OP_OVER, src, target, PIXMAN_a8, 0, 0, 0, 0,
                                       static_cast<int>(count), tris);
            pixman_image_set_clip_region32(target, nullptr);
            pixman_region32_fini(&region);
        }
    }
}

}  // namespace eng
