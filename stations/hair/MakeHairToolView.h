#pragma once

#include <vector>

#include "framework/toolkit/LumoToolView.h"
#include "framework/toolkit/ToolTable.h"

class MakeHairView;

// The washing bar of the hair salon: the shampoo raises foam, the shower rinses it and wets the
// hair, the dryer dries the drops and raises the frizz, the comb smooths the frizz away. The wash
// lives in the opacities of the station's "paopao", "shui" and "ren"/"luanfa". Once every tool
// has been picked up, and a style has been chosen, the end of a drag shows the HUD's Next.
class MakeHairToolView : public LumoToolView {
  public:
    static constexpr float kFoamGrow = 0.5f;
    static constexpr float kDryerReach = 100;
    static constexpr int kFrizzUp = 5;
    static constexpr int kFrizzDown = 3;
    static constexpr float kDripLifetime = 2.0f;

    MakeHairToolView();

    void onRun() override;
    bool onToolDropBegan(eng::Touch* touch) override;
    void onToolDropMoved(eng::Touch* touch) override;
    void onToolDropEnded(eng::Touch* touch) override;
    // A drag cut off by the station leaving: its loop sound stops.
    void onDropCancelled() override;

    bool getIsAllToolsUsed() const;

    // Shampoo, shower, dryer, comb: whether a drag of each has started.
    std::vector<bool> toolUsed;

  private:
    MakeHairView* getStation() const;
    // The row of the dragged tool; null when the drag is not one of the four.
    const ToolRow* getDraggedTool() const;
    eng::Node* getStationChild(const char* name) const;
    void onShampoo(const eng::Vec2& tip);
    void onShower(const eng::Vec2& tip);
    void onDryer(const eng::Vec2& tip);
    void onComb(const eng::Vec2& tip, const eng::Vec2& finger);

    ToolTable tools_;
};
