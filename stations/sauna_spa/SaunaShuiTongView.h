#pragma once

#include "stations/sauna_spa/SaunaPopView.h"

// The bucket pop-up: a lotion bottle dragged onto the bucket; "sure" pours it for 2 s, then the
// station's bucket and ladle show the lotion's water and the ladle step begins.
class SaunaShuiTongView : public SaunaPopView {
  public:
    SaunaShuiTongView();

    void addDaoAction();

  protected:
    void onPrepare() override;
    bool getCanDrag() const override;
    void onDropped(eng::Node* item) override;
    void onConfirm() override { addDaoAction(); }
};
