#pragma once

#include <memory>
#include <vector>

#include "engine/actions/Action.h"
#include "engine/base/WeakPtr.h"
#include "engine/layout/LayoutData.h"

namespace eng {

// Plays a layout's timeline once on a tree built from the same layout, from frame 0, and holds
// its last frame at the end (LayoutLoader::timeline wraps it in a RepeatForever to loop). The
// timeline advances in whole frames of its own rate. Tracks are bound when the action starts; a
// track whose node path does not exist then is skipped, and a node removed while playing is no
// longer touched.
class LayoutTimeline : public ActionInterval {
  public:
    // Keeps `data` alive; `data` may be null or have no timeline (the action then does nothing and
    // ends at once).
    static LayoutTimeline* create(std::shared_ptr<const LayoutData> data);

    void startWithTarget(Node* target) override;
    void update(float t) override;

    // Length in frames (0 without a timeline).
    int getLength() const;
    // Frame applied last (-1 before the first step).
    int getCurrentFrame() const { return frame_; }
    // Tracks bound to a node at start.
    size_t getBoundTrackCount() const { return bound_.size(); }

  private:
    explicit LayoutTimeline(std::shared_ptr<const LayoutData> data);
    void applyFrame(int frame);

    struct Binding {
        const LayoutTrack* track;
        WeakPtr<Node> node;
    };
    std::shared_ptr<const LayoutData> data_;
    const LayoutTimelineData* timeline_ = nullptr;
    std::vector<Binding> bound_;
    int frame_ = -1;
};

}  // namespace eng
