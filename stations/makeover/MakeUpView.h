#pragma once

#include <string>

#include "engine/base/WeakPtr.h"
#include "stations/makeover/SaveFaceView.h"

class MakeUpListView;
class MakeUpToolView;

// The make-up station's screen: the girl's face with her hair, eyes and eye ornament, the paged
// tool bar at the bottom and the item list at the right edge, which reach each other through
// this screen. It takes no touch itself and has no end: the HUD's Next leaves it, and the scene
// switch captures the face first.
class MakeUpView : public SaveFaceView {
  public:
    void onRun() override;

    // The paintable face part "face"/name, or null with a log line.
    eng::Node* getFacePart(const std::string& name) const { return findUINode("face/" + name); }
    // Leaving the table takes the face along.
    void onSceneLeaving() override { onSaveFace(); }
    // Children of this screen; null once gone.
    MakeUpListView* getListView() const { return listView_.get(); }
    MakeUpToolView* getToolView() const { return toolView_.get(); }

  private:
    eng::WeakPtr<MakeUpListView> listView_;
    eng::WeakPtr<MakeUpToolView> toolView_;
};
