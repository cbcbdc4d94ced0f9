#pragma once

#include <string>
#include <vector>

#include "stations/hair/MakeHairMakeToolView.h"

// The bar of hairstyle 2: the comb along "tishi1", the big comb along "tishi2" (each swapping
// the hair's picture 3 s after its stroke), the small ornaments on every "fashi" and the big
// one on "dafashi", both with the zoom; the big ornament's placement finishes the station.
class MakeHairMakeTool2View : public MakeHairMakeToolView {
  public:
    static constexpr float kPictureSwap = 3.0f;

    MakeHairMakeTool2View() : MakeHairMakeToolView(2) {}

  protected:
    bool onStyleDropBegan(eng::Touch* touch) override;
    void onStyleDropMoved(eng::Touch* touch) override;
    void onStyleDropEnded(eng::Touch* touch) override;
    // A placement cut off by the salon leaving still undoes the zoom.
    void onDropCancelled() override;

  private:
    std::vector<eng::Node*> getPathsOf(const std::string& tool) const;
    std::vector<eng::Node*> getSpotsOf(const std::string& tool) const;
    void onCombed(bool bigComb);
};
