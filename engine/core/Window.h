#pragma once

#include <string>

#include "engine/base/Types.h"

namespace eng {

struct ContextAttributes {
    int red = 8, green = 8, blue = 8, alpha = 8, depth = 24, stencil = 8, samples = 0;
};

// The drawing surface as the game sees it: sizes in points, the safe-area rectangle (inside the
// notch and rounded corners), frame statistics flag and context attributes.
class Window {
  public:
    bool exists() const { return exists_; }
    void create(const std::string& title);
    const std::string& getTitle() const { return title_; }
    const Size& getSize() const { return size_; }
    void setSize(const Size& size);  // also resets the safe area to the whole window
    const Rect& getSafeArea() const { return safeArea_; }
    void setSafeArea(const Rect& area) { safeArea_ = area; }
    // Height of the strip above the safe area (the notch), unrounded.
    float getTopInset() const { return size_.height - safeArea_.origin.y - safeArea_.size.height; }
    bool isShowingStats() const { return showStats_; }
    void setShowStats(bool show) { showStats_ = show; }
    const ContextAttributes& getContextAttributes() const { return attrs_; }
    void setContextAttributes(const ContextAttributes& attrs) { attrs_ = attrs; }

  private:
    bool exists_ = false;
    std::string title_;
    Size size_{680, 1024};
    Rect safeArea_{0, 0, 680, 1024};
    bool showStats_ = true;
    ContextAttributes attrs_;
};

}  // namespace eng
