#pragma once

#include "framework/toolkit/LumoListIconView.h"

// One icon of the dressing room's list. Choosing it writes its number (the category's "clear"
// value for the clear item) into LumoData and flies it onto the girl, who wears it on landing;
// the clear item changes her at once.
class DressUpListIconView : public LumoListIconView {
  public:
    void onClick() override;
};
