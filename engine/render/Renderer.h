#pragma once

#include <pixman.h>

#include <array>
#include <climits>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/base/Types.h"
#include "engine/base/WeakPtr.h"
#include "engine/base/WorkerPool.h"
#include "engine/render/PictureHulls.h"
#include "engine/render/SpanPainter.h"
#include "engine/scene/Image.h"

namespace eng {

class Node;
class Texture;

// A textured rectangle to draw in a node's space.
struct TextureQuad {
    Texture* texture = nullptr;
    // The picture's place in the texture, in texels, with its upright size. When rotated, the
    // picture is stored turned a quarter clockwise and covers rect.height x rect.width texels
    // from rect.origin.
    Rect rect;
    bool rotated = false;
    bool flippedX = false;
    bool flippedY = false;
    // The node-space rectangle the picture is stretched over.
    Rect dest;
    // Degrees clockwise about the centre of `dest`.
    float rotation = 0;
    uint8_t opacity = 255;
    Color3B color;  // tint, multiplied into the picture's colour
    // Added to the tinted straight colour and alpha, -255 to 255 (a colour transform's offsets).
    int16_t offset[4] = {0, 0, 0, 0};  // r, g, b, a
    BlendMode blend = BlendMode::Normal;
};

// Software renderer: draws a node tree into a premultiplied ARGB32 pixman image.
//
// Scene points map to pixels one to one; the scene's y axis points up and the image's rows run
// top first, so the only flip happens here, at the base of every transform. Sprites are
// composited with their node's transform as pixman's affine transform, and their displayed
// opacity and tint applied by a solid mask in the same composite.
class Renderer {
  public:
    enum class Filter { Nearest, Bilinear };

    // A renderer with its own transparent target; a size below 1 gives a renderer that draws
    // nothing and reads back an empty image.
    Renderer(int width, int height);
    // Draws into `target` (an a8r8g8b8 image, referenced while the renderer lives).
    explicit Renderer(pixman_image_t* target);
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    int getWidth() const { return width_; }
    int getHeight() const { return height_; }
    // The image drawn into now (an off-screen pass's while one is pushed).
    pixman_image_t* getTarget() const;

    // A renderer drawing a screen frame after frame may draw a picture that moved since the
    // last frame, at the same scale, at whole pixels: a blit instead of a resampling. Off by
    // default, so that a picture drawn now and then (a snapshot) shows things where they are.
    void setWholePixelMotion(bool on) { wholePixelMotion_ = on; }
    void setFilter(Filter filter) { filter_ = filter; }
    Filter getFilter() const { return filter_; }

    // Fills the whole target, ignoring clips. Outside a render and off-screen passes, the fill
    // of the screen waits for the next render (which leaves it out under a picture covering
    // the screen) or for the target to be looked at.
    void clear(const Color4B& color = Color4B(0, 0, 0, 0));

    // Draws `root` and its subtree. `rootParent` stands for the root's parent's world transform:
    // identity draws the root with only its own transform (a scene, or a render target's
    // capture); a parent's world transform draws the root where it shows on screen. The
    // pictures drawn within are gathered and painted when the render ends (or before an
    // off-screen pass, a fill or a mesh), leaving out any wholly under an opaque picture drawn
    // after it: the target shows them only then.
    void render(Node* root, const AffineTransform& rootParent = AffineTransform::identity());

    // Maps the node's points to target pixels (x right, y down) through the node's transforms
    // up to the root being rendered. Outside a render, or for a node not under the root, the
    // node's whole world transform is used.
    AffineTransform getNodeToPixelTransform(const Node* node) const;

    // Brackets a node's visit (Node::visit holds one), so the node's pixel transform is its
    // parent's composed with its own rather than a walk up to the root for every node.
    class VisitScope {
      public:
        VisitScope(Renderer& renderer, const Node* node) : renderer_(renderer) {
            renderer_.frames_.push_back(Frame{node, {}, false});
        }
        ~VisitScope() { renderer_.frames_.pop_back(); }
        VisitScope(const VisitScope&) = delete;
        VisitScope& operator=(const VisitScope&) = delete;

      private:
        Renderer& renderer_;
    };
    // Pixel bounds of a node-space rectangle, rounded outwards.
    Rect getPixelBounds(const Node* node, const Rect& rect) const;

    // --- drawing, in a node's space ---
    void drawTexture(const Node* node, const TextureQuad& quad);
    // Textured triangles: corners in the node's space, their places in the texture in texels
    // (top-left origin), three indices a triangle. Neighbouring triangles meet without seams.
    void drawTriangles(const Node* node, Texture* texture, const std::vector<Vec2>& positions,
                       const std::vector<Vec2>& texels, const std::vector<int>& indices,
                       uint8_t opacity = 255, const Color3B& color = Color3B::WHITE,
                       BlendMode blend = BlendMode::Normal);
    // A filled rectangle; `color` is straight alpha and final (callers fold in opacity).
    void fillRect(const Node* node, const Rect& rect, const Color4B& color);
    // A premultiplied image whose pixel space maps to target pixels by `imageToPixel`.
    void drawImage(pixman_image_t* image, const AffineTransform& imageToPixel,
                   uint8_t opacity = 255, const Color3B& color = Color3B::WHITE);
    // The pixels x0 .. x1 - 1, y0 .. y1 - 1 of `image`, which must lie inside it, as a picture
    // of their own (nothing outside them is sampled), whose pixel space maps to target pixels
    // by `regionToPixel`.
    void drawImageRegion(pixman_image_t* image, int x0, int y0, int x1, int y1,
                         const AffineTransform& regionToPixel, uint8_t opacity = 255,
                         const Color3B& color = Color3B::WHITE);

    // --- clipping: nested clips intersect; the pixel bounds of the rectangle are used ---
    void pushClip(const Node* node, const Rect& rect);
    void popClip();
    // The current clip in pixels (the whole target without clips).
    Rect getClipRect() const;

    // --- off-screen passes (nodes that post-process their subtree) ---
    // Redirects drawing into `target`, which must have this renderer's size; false otherwise.
    // Within a render, the pictures gathered for the target beneath wait until the pass is
    // drawn back, so that a pass drawn back opaque hides them as a picture would.
    bool pushTarget(pixman_image_t* target);
    // Ends the pass. Until the render ends, the part of the pass known opaque (an opaque picture
    // painted in it, and nothing after it that takes coverage away) lets its pixels drawn back
    // cover what lies beneath them; the pass's pixels must stay as painted until then.
    void popTarget();

    // The target's pixels as an upright straight-alpha image.
    Image readPixels() const;

    // Pictures held at one scale keep resampled copies within a budget of a few screens' bytes
    // (kCopyScreens times the target's); these tell what they hold and how many were made.
    static constexpr double kCopyScreens = 3.5;
    size_t getCopyBudget() const;
    size_t getCopiedBytes() const { return scaledBytes_; }
    // Memory held by the copies' pixels and by those of copies let go, kept for the next ones
    // (within the budget, give or take the rounding of blocks).
    size_t getHeldBytes() const { return heldBytes_; }
    // Bytes of new memory a render writes into copies; their other rows wait for later renders.
    size_t getFreshBytesPerRender() const;
    uint64_t getCopiesMade() const { return copiesMade_; }
    // Pictures left out so far, each wholly under an opaque one drawn after it in its render.
    uint64_t getHiddenDraws() const { return hiddenDraws_; }

    // A picture whose painting costs at least this (its pixels, each weighted by its kind's cost
    // against a fill's) is painted by several threads at once, each over a band of its rows: a
    // lane a band. Every pixel gets the same operations either way, so the bytes are the same.
    static constexpr int64_t kBandedCost = 1024 * 1024;
    // At most this many lanes (1 .. WorkerPool::kMostLanes; the shared pool's own cap holds too).
    void setLanes(int lanes) { lanes_ = lanes; }
    // Pictures painted in bands so far.
    uint64_t getBandedDraws() const { return bandedDraws_; }

  private:
    // Double-precision affine map (same layout as AffineTransform).
    struct Affine {
        double a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;
    };
    struct Box {
        int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        bool empty() const { return x1 <= x0 || y1 <= y0; }
    };
    // A node being visited, with its node-to-pixel map once something asked for it.
    struct Frame {
        const Node* node;
        Affine toPixel;
        bool known;
    };

    static Affine toParentOf(const Node* node);
    Affine nodeToPixel(const Node* node) const;
    Affine frameToPixel(size_t index) const;
    Affine walkToPixel(const Node* node) const;
    Box clipBox() const;
    // drawTriangles for the blends the span painter does not do: each triangle composited by
    // pixman, a tinted copy of the covered texels where the tint cannot ride on the mask.
    void drawTrianglesComposited(const Node* node, Texture* texture,
                                 const std::vector<Vec2>& positions,
                                 const std::vector<Vec2>& texels, const std::vector<int>& indices,
                                 uint8_t opacity, const Color3B& color, BlendMode blend);
    // Draws the texels `region` of `image` (in image texels), whose own texel space maps to
    // target pixels by `regionToPixel`. `texture`, when `image` holds its pixels, lets a
    // picture held at one scale keep its resampled copy; `node`, the one drawing it, lets a
    // sliding picture be told.
    void composite(pixman_image_t* image, const Box& region, const Affine& regionToPixel,
                   uint8_t opacity, const Color3B& color, BlendMode blend = BlendMode::Normal,
                   Texture* texture = nullptr, const Node* node = nullptr);
    // A picture placed in target pixels, waiting in a render's list to be painted.
    struct Draw {
        pixman_image_t* image;  // referenced while it waits
        Box region;             // texels
        Affine m;               // region texel to target pixel, snapped
        Box placed;             // the pixels it covers, before the clip (unless a blit)
        Box box;                // those it paints
        uint8_t opacity;
        Color3B color;
        BlendMode blend;
        RefPtr<Texture> texture;  // held, not watched: a weak handle costs a look-up a draw
        Filter filter;
        bool sliding;
        bool blit;           // whole pixels at its own size
        bool clear = false;  // the screen's clear (no image): its box filled with clearColour
        pixman_color_t clearColour{};
    };
    // The pixels of a box to paint: all of it, or what lies around holes inside it.
    class Parts {
      public:
        Parts() = default;
        explicit Parts(const Box& box) : count_(1) { boxes_[0] = box; }
        const Box* begin() const { return boxes_; }
        const Box* end() const { return boxes_ + count_; }
        bool empty() const { return count_ == 0; }
        void clear() { count_ = 0; }
        void reset(const Box& box) {
            count_ = 1;
            boxes_[0] = box;
        }
        // Leaves out the pixels of `hole`; false, changing nothing, when the pieces left would
        // be too many to hold.
        bool cut(const Box& hole);
        // These parts' pixels on rows y0 .. y1 - 1.
        Parts rows(int y0, int y1) const;

      private:
        static constexpr int kMost = 16;
        Box boxes_[kMost];
        int count_ = 0;
    };
    // Solid fills and the strip of drawAxisScaled, one set a lane.
    struct Scratch {
        std::vector<std::pair<uint64_t, pixman_image_t*>> solids;
        pixman_image_t* strip = nullptr;
    };
    // What one lane paints with: the rows it paints and an image to paint into. The calling
    // thread's lane uses the renderer's own images; the others views of their pixels (pixman
    // settles an image's flags at its first composite after a change, so lanes share none).
    struct Lane {
        pixman_image_t* target = nullptr;
        int y0 = INT_MIN, y1 = INT_MAX;
        bool own = true;
        Scratch* scratch = nullptr;
        pixman_image_t* source = nullptr;  // the draw's image or a view of it, for pixman
        pixman_image_t* copy = nullptr;    // the kept copy drawn through or a view of it
        pixman_image_t* views[3] = {};     // made for the lane, let go after it
    };
    // An image's pixels as a view of them would take them.
    struct Pixels {
        pixman_format_code_t format = PIXMAN_a8r8g8b8;
        int width = 0, height = 0;
        uint32_t* bits = nullptr;
        int stride = 0;  // bytes
    };
    static Pixels pixelsOf(pixman_image_t* image);
    static pixman_image_t* viewOf(const Pixels& pixels);
    struct ScaledCopy;
    // How a draw is painted, settled on the calling thread before its lanes paint: everything
    // found or made lazily is found or made by then, and stays as it is while they paint.
    struct Plan {
        enum class Path { Clear, Blit, Solid, Copy, Tinted, Turned, AxisScaled, Composite };
        Path path = Path::Clear;
        Pixels image;                    // the draw's, unless a blit
        uint32_t* regionBits = nullptr;  // its region's first texel
        int stride = 0;                  // texels
        int width = 0, height = 0;       // of the region
        pixman_transform_t fixed{};      // target pixel to region texel
        uint32_t only = 0;               // Solid: the picture's one colour
        ScaledCopy* copy = nullptr;      // Copy: made, its rows from fromRow on sampled by lanes
        Box area;                        // Copy: its place in target pixels
        int fromRow = 0;
        const PictureHulls* hulls = nullptr;  // Turned: walked when given
    };
    // Settles how `draw` paints `parts`; false when it paints nothing.
    bool settle(const Draw& draw, const Parts& parts, Plan* plan);
    // Sets the new `lane` as lane k of `bands` (rows from cuts[k - 1] to cuts[k]), with what it
    // paints from; false when out of memory (closeLane lets go what it made).
    bool openLane(const Draw& draw, const Plan& plan, const Parts& parts, int k, int bands,
                  const int cuts[], Lane* lane);
    static void closeLane(Lane& lane);
    // Paints the rows of `parts` inside the lane's band as `plan` says.
    void paintLane(const Draw& draw, const Plan& plan, const Parts& parts, Lane& lane);
    static bool isRectilinear(const Affine& m);
    static void fillBox(pixman_image_t* target, const pixman_color_t& colour, const Box& box);
    // A draw filling the whole target with `colour`.
    Draw clearing(const pixman_color_t& colour) const;
    // Fills the screen with a clear still waiting for a render.
    void applyClear() const;
    // Paints the gathered draws, leaving out those wholly under an opaque picture painted
    // after them.
    void flush();
    // Whether the draw paints every pixel of its box opaque whatever lies below.
    bool covers(const Draw& draw);
    // Notes what painting `d` over its box does to the opaque part of the pass drawn into.
    void noteOpacity(const Draw& d);
    // Lets go the passes ended.
    void forgetEnded();
    // Decodes the picture files the gathered draws wait for, on the pool's lanes, and gives
    // those draws their pixels.
    void decodeWaiting();
    // Where a node's one picture, square to the grid, was last drawn, to tell a sliding one.
    struct Placement {
        double a = 0, d = 0, tx = 0, ty = 0;
        uint64_t drawn = 0;  // the render it was last drawn in
        int draws = 0;       // pictures the node drew in that render
    };
    // True when the node drew this one picture, at the same scale, at another offset in the
    // previous render; remembers this placement.
    bool isSliding(const Node* node, double a, double d, double tx, double ty);
    // Draws premultiplied `argb` over `box` as a picture of that one colour would draw.
    void blendSolid(Lane& lane, uint32_t argb, const Box& box, uint8_t opacity,
                    const Color3B& color, BlendMode blend);
    // What something kept was made from: a texture region's pixels as they were.
    struct KeptFrom {
        WeakPtr<Texture> texture;
        pixman_image_t* source = nullptr;  // the texture's image
        unsigned pixelsVersion = 0;
        Box region;  // texels
        uint64_t lastUse = 0;
        bool isOf(const Texture* t, const pixman_image_t* image, const Box& r) const {
            return texture == t && source == image && region.x0 == r.x0 && region.y0 == r.y0 &&
                   region.x1 == r.x1 && region.y1 == r.y1;
        }
    };
    // A picture resampled square to the grid, as pixman samples it over `area` (target pixels).
    struct ScaledCopy : KeptFrom {
        Box area;  // target pixels, the copy's place when made
        bool bilinear = true;
        pixman_transform_t sampling{};   // copy pixel to region texel
        pixman_image_t* copy = nullptr;  // made the second time the same sampling is drawn
        uint32_t* bits = nullptr;        // the copy's pixels, from copyBits
        size_t bytes = 0;                // held by them, a little over the copy's own
        int rows = 0;                    // of the copy sampled so far, from its top
        bool fresh = false;              // its pixels came new from the system
    };
    // Pixels for a copy of at least `bytes` (set to what they hold): a let-go copy's when one
    // fits, whose pages are already the process's; null when out of memory.
    uint32_t* copyBits(size_t* bytes, bool* fresh);
    // Keeps a let-go copy's pixels for the next copies, within the budget and for a while.
    void keepBits(uint32_t* bits, size_t bytes);
    void releaseSpares(uint64_t olderThan);
    // The kept copy to draw through when the same texture region was last drawn with the same
    // sampling, made if new and its rows for this render counted (from *fromRow to its rows,
    // sampled as it is painted); null when the picture draws directly. `area` is the placement
    // in target pixels (set to the copy's); a `sliding` picture keeps a copy of all of it.
    ScaledCopy* settleScaledCopy(Texture* texture, pixman_image_t* image, const Box& region,
                                 const pixman_transform_t& sampling, Box* area, bool sliding,
                                 int* fromRow);
    // Paints the lane's rows of `parts` through the copy settled for the draw.
    void drawScaledCopy(Lane& lane, const Draw& draw, const Plan& plan, const Parts& parts);
    void dropScaledCopy(ScaledCopy& copy);
    // The hulls of a texture region's non-clear texels, found the second time it is drawn turned
    // (a picture turned for one frame never pays for them) and kept while its pixels stay;
    // null for none yet.
    struct KeptHulls : KeptFrom {
        std::unique_ptr<PictureHulls> hulls;
    };
    const PictureHulls* hullsOf(Texture* texture, pixman_image_t* image, const Box& region,
                                const uint32_t* regionBits, int stride);
    // The lane's strip, at least `width` pixels wide (made before its lanes paint, so that a
    // lane never allocates); null when out of memory.
    pixman_image_t* stripFor(Scratch& scratch, int width) const;
    // Draws a picture scaled along the axes over `box`, sampled a strip of rows at a time into
    // a scratch picture and blended from there as a kept copy is.
    void drawAxisScaled(Lane& lane, const uint32_t* bits, int stride, int width, int height,
                        const pixman_transform_t& sampling, const Box& box, uint8_t opacity,
                        const Color3B& color, BlendMode blend, bool bilinear);
    // Draws `source` (sampled from srcX, srcY as it stands) over the pixels of `box`.
    void blendBox(Lane& lane, pixman_image_t* source, int srcX, int srcY, const Box& box,
                  uint8_t opacity, const Color3B& color, BlendMode blend);
    // A solid fill of premultiplied `argb`, kept for reuse by the lane.
    static pixman_image_t* solidFill(Scratch& scratch, uint32_t argb, bool componentAlpha);
    // At least the weighted cost of painting a plan: below kBandedCost it stays on one lane.
    static int64_t boundOf(const Draw& draw, const Plan& plan);
    // Adds the cost of painting `parts` as `plan` says to rowCosts_.
    void addRowCosts(const Draw& draw, const Plan& plan, const Parts& parts);
    // Bands of even cost over rowCosts_ (at most `lanes`; one when the whole costs less than
    // kBandedCost), the rows where each after the first begins; clears rowCosts_.
    int cutRows(int lanes, int cuts[]);
    // Draws settled in a flush, waiting to be painted together.
    struct Settled {
        size_t index;  // in pending_
        Plan plan;
    };
    // Paints the settled draws, each lane all of them in turn over its band of rows, so that
    // every pixel gets the same operations in the same order as from one lane.
    void paintSettled();

    pixman_image_t* target_ = nullptr;
    std::vector<pixman_image_t*> targets_;  // pushed off-screen passes
    // For each pass: the pixels known opaque (painted by an opaque picture, nothing since taking
    // coverage away), and the draws of the target beneath it, waiting.
    std::vector<Box> opaqueIn_;
    std::vector<std::vector<Draw>> beneath_;
    // Passes ended in this render (referenced) with what is known opaque in them.
    std::vector<std::pair<pixman_image_t*, Box>> ended_;
    std::vector<Box> clips_;
    int width_ = 0;
    int height_ = 0;
    Filter filter_ = Filter::Bilinear;

    Node* root_ = nullptr;
    Affine rootParent_;
    mutable std::vector<Frame> frames_;       // the visits in progress, outermost first
    size_t framesBase_ = 0;                   // frames below it belong to an enclosing render
    mutable std::vector<const Node*> chain_;  // scratch of walkToPixel
    std::array<Scratch, WorkerPool::kMostLanes> scratch_;  // a lane's each; lane 0 the caller's
    int lanes_ = WorkerPool::kMostLanes;
    uint64_t bandedDraws_ = 0;
    // Scratch of drawTriangles: each corner in pixels (x, y), then on the coverage's grid.
    std::vector<double> meshCorners_;
    // Scratch of drawTriangles: the run of triangles painted through one map.
    std::vector<SpanPainter::Triangle> meshRun_;
    std::unordered_multimap<const pixman_image_t*, ScaledCopy> scaledCopies_;  // by source
    size_t scaledBytes_ = 0;                                                   // held by the copies
    std::unordered_multimap<const pixman_image_t*, KeptHulls> hulls_;          // by source
    // Pixels of copies let go, kept for new ones: a new block costs a page fault every 4 KiB
    // at its first touch, more than sampling the copy itself.
    struct Spare {
        uint32_t* bits;
        size_t bytes;
        uint64_t kept;  // the render it was let go in
    };
    std::vector<Spare> spares_;
    size_t spareBytes_ = 0;
    size_t heldBytes_ = 0;   // by the copies' pixels and the spares
    size_t freshBytes_ = 0;  // new memory written into copies this render
    uint64_t copiesMade_ = 0;
    std::unordered_map<const Node*, Placement> placements_;
    bool wholePixelMotion_ = false;
    uint64_t renders_ = 0;  // outermost renders so far
    std::vector<Draw> pending_;
    mutable bool clearPending_ = false;
    pixman_color_t clearColour_{};
    std::vector<Parts> parts_;       // scratch of flush
    std::vector<Settled> settled_;   // scratch of flush: its draws settled, waiting
    std::vector<Lane> laneSet_;      // scratch of paintSettled: a draw's lanes after another's
    std::vector<int64_t> rowCosts_;  // each row's weighted cost less the row above's
    std::vector<Box> before_;        // scratch of flush: the bounds of the draws before each
    // Whether a texture region's texels are all opaque, by the texture's image.
    struct Opacity : KeptFrom {
        bool opaque = false;
    };
    std::unordered_multimap<const pixman_image_t*, Opacity> opacities_;
    uint64_t hiddenDraws_ = 0;
};

}  // namespace eng
