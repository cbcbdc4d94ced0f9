#pragma once

#include <string>
#include <vector>

#include "engine/base/Types.h"
#include "engine/base/WeakPtr.h"
#include "engine/scene/Texture.h"
#include "framework/managers/LumoDrawCopyManager.h"

namespace eng {
class Sprite;
}

// Paints along a drag: each move stamps a disc (and, with auto line, strips along the segment
// from the last point) into the cached base picture, taking the pixels from the brush picture of
// the same size, and hands the sprite a new texture at most every third move, on a move that
// changed pixels.
class LumoDrawManager : public LumoDrawCopyManager {
  public:
    // Half-width of the strips of a DRAW_COPY line; the other rules use 0.
    static constexpr int kCopyStripHalfWidth = 5;

    static LumoDrawManager* getInstance();

    // A stroke begins at the world point.
    void onDrawBegan(const eng::Vec2& point);
    // The stroke moved to the world point over `sprite`, which shows `basePicture` at one unit a
    // pixel; `brushPicture` has the same size. A null sprite is ignored.
    void onDrawImage(eng::Sprite* sprite, const eng::Vec2& point, const std::string& basePicture,
                     const std::string& brushPicture, DRAWTYPE type, int radius, bool autoLine);
    void onDrawEnd() {}
    // Every cached base picture of that name is decoded again; the sprite showing it keeps its
    // texture until its next upload.
    void onClearDrawImage(const std::string& basePicture);
    // Back to the state at creation: no cached picture, no stroke, the upload counter at 0. The
    // game never calls it; a test does first, since the singleton outlives it in one process.
    void reset();
    // Hands every sprite painted since its last upload its current picture, so a capture taken
    // now shows the last strokes too.
    void onUploadPending();

    // The stamps from a to b, in the picture node's space, appended to the stamp list. Stamps
    // that cannot reach a picture of width x height are left out.
    void collectDrawRects(const eng::Vec2& a, const eng::Vec2& b, int width, int height);

  private:
    LumoDrawManager() = default;
    ~LumoDrawManager() override = default;

    void applyDrawType();
    // A sprite painted on and the texture this service gave it. The texture is brought up to
    // date in place over what changed since its last upload; a sprite showing any other
    // texture gets a new one made from the whole picture.
    struct Painted {
        eng::WeakPtr<eng::Sprite> sprite;
        std::string basePicture;
        eng::WeakPtr<eng::Texture> texture;
        ChangedArea stale;     // picture rows and columns changed since the texture was
        bool pending = false;  // painted since its last upload
    };
    Painted& paintedFor(eng::Sprite* sprite, const std::string& basePicture);
    void upload(Painted& painted, const eng::Image& picture);
    // Widens the stale area of every texture showing `basePicture` by `area`.
    void markStale(const std::string& basePicture, const ChangedArea& area);
    std::vector<Painted> painted_;

    // A mismatched brush is reported once per stroke.
    bool brushFaultLogged_ = false;
};
