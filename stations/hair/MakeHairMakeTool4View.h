#pragma once

#include <string>
#include <vector>

#include "stations/hair/MakeHairMakeToolView.h"

// The bar of hairstyle 4: one comb stroke and five big-comb strokes, each along two guide
// paths (the last along one) and each showing the next of the six stage pictures "toufa1" to
// "toufa6" in place of the one before, with the stage's animation for a second beside it.
class MakeHairMakeTool4View : public MakeHairMakeToolView {
  public:
    static constexpr int kStages = 6;
    static constexpr float kStageAnimation = 1.0f;

    MakeHairMakeTool4View() : MakeHairMakeToolView(4) {}

  protected:
    bool onStyleDropBegan(eng::Touch* touch) override;
    void onStyleDropMoved(eng::Touch* touch) override;
    void onStyleDropEnded(eng::Touch* touch) override;

  private:
    // The stage (1 to 6) the current step's stroke reaches; 0 when the step has no stroke.
    int getStage() const;
    std::vector<eng::Node*> getStagePaths(int stage) const;
    void onStaged(int stage);
};
