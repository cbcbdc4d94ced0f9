#pragma once

#include <vector>

#include "engine/base/WeakPtr.h"
#include "engine/input/TouchListener.h"
#include "engine/scene/Node.h"
#include "engine/ui/ImageButton.h"

namespace eng {

// Holds image buttons (its direct children) and routes touches to them through a swallowing
// listener bound to this node, registered while the menu is in the running scene. A touch is
// claimed only when the menu and all its ancestors are visible and a visible, enabled button holds
// the point (front-most first). Moving selects the button under the finger, or none; ending on
// the selected button activates it; a cancel activates nothing. One touch at a time.
class ButtonMenu : public Node {
  public:
    static ButtonMenu* create();
    static ButtonMenu* create(const std::vector<ImageButton*>& buttons);
    ~ButtonMenu() override;
    bool init() override;

    void onEnter() override;
    void onExit() override;

    // The visible, enabled button under a world point, front-most first; null when none.
    ImageButton* buttonAt(const Vec2& worldPoint) const;
    ImageButton* getSelectedButton() const { return selected_.get(); }
    bool isTracking() const { return tracking_; }

    // The listener's hooks, public so an owner can also feed touches by hand.
    bool onTouchBegan(Touch* touch, Event* event);
    void onTouchMoved(Touch* touch, Event* event);
    void onTouchEnded(Touch* touch, Event* event);
    void onTouchCancelled(Touch* touch, Event* event);

  private:
    bool isShownWithAncestors() const;
    void select(ImageButton* button);

    RefPtr<TouchListener> listener_;
    WeakPtr<ImageButton> selected_;
    bool tracking_ = false;
    int touchId_ = -1;
};

}  // namespace eng
