#pragma once

#include <string>
#include <vector>

#include "engine/base/WeakPtr.h"
#include "engine/input/Touch.h"
#include "engine/scene/Sprite.h"
#include "framework/views/LumoBaseView.h"

// What becomes of the dragged node once its copy has flown back.
enum DROP_NODE_VISIBLE : int {
    DROP_NODE_SHOW = 0,
    DROP_NODE_HIDE = 1,
};

// Base of every view that drags things: the dragged node stays put (usually hidden) while a copy
// named "drop_view" follows the finger on the effect layer, whose guard swallows new touches for
// as long as the copy exists. On release the copy flies back in 0.3 s and is removed.
//
// The copy never outlives its view's time on screen: leaving the scene mid-drag removes it and
// shows the dragged node again, so the guard cannot block the game afterwards, and tells the view
// through onDropCancelled, since no end of that drag will come.
class LumoDropView : public LumoBaseView {
  public:
    static constexpr int kDropZOrder = 100;
    static constexpr float kFlyBackDuration = 0.3f;
    static constexpr float kPopDuration = 0.5f;

    virtual void onDropEndCallBack(eng::Touch* touch);
    // Weak handles: both read null once their node is gone.
    virtual eng::Node* getDropNode() const { return dropNode_.get(); }
    virtual void setDropNode(eng::Node* node) { dropNode_ = node; }
    virtual eng::Sprite* getDropingView() const { return dropingView_.get(); }
    virtual void setDropingView(eng::Sprite* view) { dropingView_ = view; }
    // A drag was cut off before its end because the view left the scene: undo what the drag's
    // start set up (loop sounds, a zoom). The copy is gone and the dragged node shown again by
    // then. Not called for a copy that was already flying back. Default: nothing.
    virtual void onDropCancelled() {}

    // Starts a drag at the touch: `file` is the copy's picture, empty for a copy of the drop
    // node's own picture and its direct children. The streak flag is accepted for the callers'
    // sake; no copy trails a streak.
    void onDropBegin(eng::Touch* touch, const std::string& file, bool keepVisible, bool withStreak);
    void onDropMove(eng::Touch* touch);
    void onDropEnd(eng::Touch* touch);
    void onRemoveDropView(DROP_NODE_VISIBLE visible);
    // A copy of one child of the drop node for the drag copy.
    eng::Node* addReaderDropView(eng::Node* node);

    void onExit() override;

  protected:
    // Shadows of `item`: its siblings named "yingzi" with its tag.
    static std::vector<eng::Node*> getShadows(eng::Node* item);

    eng::WeakPtr<eng::Node> dropNode_;
    eng::WeakPtr<eng::Sprite> dropingView_;

  private:
    enum class CopyState { None, Dragging, FlyingBack };

    // Ends the copy on screen at once as its fly-back would: the copy goes and its node gets
    // the pending visibility (shown while still dragging). `clearDropNode` as the landing does.
    void landCopy(bool clearDropNode);
    static void applyVisible(eng::Node* node, DROP_NODE_VISIBLE visible);
    static void setShadowsVisible(eng::Node* node, bool visible);  // of getShadows(node)

    // The copy's own story, apart from the drop node a subclass may set anew before the next
    // onDropBegin: the node it was made from and where it is. The effect layer may lose the
    // copy first (a scene switch clears it before the screen), so the state is kept here.
    eng::WeakPtr<eng::Node> copyNode_;
    CopyState copyState_ = CopyState::None;
    DROP_NODE_VISIBLE landingVisible_ = DROP_NODE_SHOW;
};
