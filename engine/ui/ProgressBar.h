#pragma once

#include <string>

#include "engine/base/WeakPtr.h"
#include "engine/scene/Node.h"
#include "engine/scene/Texture.h"

namespace eng {

// A picture filled from the left: only the left `percent` of it is drawn. Content size = the
// picture's size; anchor (0.5, 0.5).
class ProgressBar : public Node {
  public:
    static ProgressBar* create();
    static ProgressBar* create(const std::string& file);
    bool init() override;

    void setTexture(const std::string& file);
    void setTexture(Texture* texture);
    Texture* getTexture() const { return texture_.get(); }
    const std::string& getFile() const { return file_; }

    // Clamped to [0, 100]; a value that is not a number reads as 0.
    void setPercent(float percent);
    float getPercent() const { return percent_; }
    // The part of the picture shown, in its pixels (origin top-left, as the texture stores it).
    Rect getFilledRect() const;

    void draw(Renderer& renderer) override;

  private:
    RefPtr<Texture> texture_;
    std::string file_;
    float percent_ = 100;
};

}  // namespace eng
