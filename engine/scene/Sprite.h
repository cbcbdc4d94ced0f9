/*
 * A sprite keeps a reference to a texture and the state for drawing a region of it. Choosing a
 * texture resets the region to the whole picture, and both steps set the content size; flips,
 * blend mode and colour offset survive a change of texture.
 */
#pragma once

#include <string>

#include "engine/base/WeakPtr.h"
#include "engine/scene/Node.h"
#include "engine/scene/Texture.h"

namespace eng {

// A textured node; anchor (0.5, 0.5), content size = picture (or sub-rectangle) size.
class Sprite : public Node {
  public:
    static Sprite* create();
    static Sprite* create(const std::string& file);
    static Sprite* createWithTexture(Texture* texture);
    static Sprite* createWithTexture(Texture* texture, const Rect& rectInPixels,
                                     bool rotated = false);
    bool init() override;

    void setTexture(const std::string& file);
    void setTexture(Texture* texture);  // whole picture; content size follows
    void setTextureRect(const Rect& rectInPixels, bool rotated = false);
    Texture* getTexture() const { return texture_.get(); }
    const Rect& getTextureRect() const { return rect_; }
    bool isTextureRectRotated() const { return rotated_; }
    // The name as passed to setTexture, not the resolved path; empty when the texture was given
    // directly.
    const std::string& getFile() const { return file_; }
    // Flips change only the drawn quad; the rectangle and content size stay.
    void setFlippedX(bool flipped) { flippedX_ = flipped; }
    bool isFlippedX() const { return flippedX_; }
    void setFlippedY(bool flipped) { flippedY_ = flipped; }
    bool isFlippedY() const { return flippedY_; }

    void setBlendMode(BlendMode blend) { blend_ = blend; }
    // Offsets added to the drawn colour and alpha after tinting, -255 to 255.
    void setColorOffset(int r, int g, int b, int a);
    BlendMode getBlendMode() const { return blend_; }

    void draw(Renderer& renderer) override;

  private:
    RefPtr<Texture> texture_;
    Rect rect_;
    bool rotated_ = false;
    bool flippedX_ = false;
    bool flippedY_ = false;
    BlendMode blend_ = BlendMode::Normal;
    // Red, green, blue, alpha; 16 bits wide because -255 to 255 does not fit in 8.
    int16_t offset_[4] = {0, 0, 0, 0};
    std::string file_;
};

}  // namespace eng
