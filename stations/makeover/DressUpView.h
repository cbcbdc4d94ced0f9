#pragma once

#include "engine/base/WeakPtr.h"
#include "stations/makeover/SaveFaceView.h"

class DressUpListView;
class DressUpToolView;

// The dressing room's screen: the girl wearing the look LumoData holds, with the face captured
// at the make-up table, the paged bar of eight category buttons and the item list, which stays
// hidden until a button is first tapped. It has no steps and no end: the HUD's Next leaves it.
class DressUpView : public SaveFaceView {
  public:
    static constexpr float kZoomDuration = 0.2f;
    static constexpr float kZoomScale = 2;
    static constexpr float kZoomedX = 200;
    static constexpr float kWholeX = 261.11f;

    void onRun() override;
    // The girl doubles in size onto her head, or goes back to her whole self, in 0.2 s from
    // wherever she is.
    void onFangDa(bool zoomIn);

    // Children of this screen; null once gone.
    DressUpListView* getListView() const { return listView_.get(); }
    DressUpToolView* getToolView() const { return toolView_.get(); }

  private:
    eng::WeakPtr<DressUpListView> listView_;
    eng::WeakPtr<DressUpToolView> toolView_;
};
