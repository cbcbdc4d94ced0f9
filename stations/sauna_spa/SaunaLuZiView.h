#pragma once

#include "stations/sauna_spa/SaunaPopView.h"

// The stove pop-up: stones dragged onto the fire basin; "sure" makes them glow for 2 s, then the
// station's stove shows the glowing stones and the bucket step begins.
class SaunaLuZiView : public SaunaPopView {
  public:
    SaunaLuZiView();

    // The stones of the choice in the basin, with a squash and sparkles.
    void addShiTou();
    void addJiaReAction();

  protected:
    void onPrepare() override;
    bool getCanDrag() const override;
    void onDropped(eng::Node* item) override;
    bool getSureCounts() const override;
    void onConfirm() override { addJiaReAction(); }
};
