#pragma once

#include <functional>
#include <string>

#include "engine/scene/Node.h"
#include "engine/scene/Sprite.h"

namespace eng {

// A button of three pictures: normal, pressed (shown while selected) and disabled (shown while
// not enabled). A missing pressed or disabled picture falls back to the normal one. Content size
// = the normal picture's size; anchor (0.5, 0.5). A ButtonMenu parent routes touches to it.
class ImageButton : public Node {
  public:
    using Callback = std::function<void(ImageButton* sender)>;

    static ImageButton* create(const std::string& normal, const std::string& pressed,
                               const std::string& disabled, Callback callback);
    bool init() override;

    void setCallback(Callback callback) { callback_ = std::move(callback); }
    void setEnabled(bool enabled);
    bool isEnabled() const { return enabled_; }
    void setSelected(bool selected);
    bool isSelected() const { return selected_; }
    // Runs the callback with this button as the sender, if enabled.
    void activate();

    // Whether the world point lies in the button's own box (rotation and scale included).
    bool containsWorldPoint(const Vec2& worldPoint) const;

    Sprite* getNormalImage() const { return normal_; }
    Sprite* getPressedImage() const { return pressed_; }
    Sprite* getDisabledImage() const { return disabled_; }
    // The picture on show for the current state.
    Sprite* getShownImage() const;

  private:
    void updateImages();

    std::string files_[3];
    Sprite* normal_ = nullptr;  // children of this node
    Sprite* pressed_ = nullptr;
    Sprite* disabled_ = nullptr;
    Callback callback_;
    bool enabled_ = true;
    bool selected_ = false;
};

}  // namespace eng
