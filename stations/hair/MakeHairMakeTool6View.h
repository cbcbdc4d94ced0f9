#pragma once

#include <string>
#include <vector>

#include "stations/hair/MakeHairMakeToolView.h"

class DragonBonesView;

// The bar of hairstyle 6: the comb once along "tishi1" starts the braid armature, three passes
// of the big comb step it on by one frame range each, and the flowers fill every "fashi" of the
// hair. After the last pass the armature gives way to the still braid "bianzi4".
class MakeHairMakeTool6View : public MakeHairMakeToolView {
  public:
    static constexpr const char* kBraidSkeleton = "dragonbone/faxing6/faxing6/toufa6_ske.json";
    static constexpr const char* kBraidAtlas = "dragonbone/faxing6/faxing6/toufa6_tex.json";
    static constexpr const char* kBraidName = "toufa_animate";
    static constexpr int kFramesPerPass = 36;
    static constexpr float kBraidSettle = 1.5f;

    MakeHairMakeTool6View() : MakeHairMakeToolView(6) {}

    // The armature inside the hair's container, or null before the comb and after the braid.
    DragonBonesView* getBraid() const;

  protected:
    bool onStyleDropBegan(eng::Touch* touch) override;
    void onStyleDropMoved(eng::Touch* touch) override;
    void onStyleDropEnded(eng::Touch* touch) override;
    void onDropCancelled() override;

  private:
    // The guide path of a comb step ("tishi1" to "tishi4"); empty outside them.
    std::vector<eng::Node*> getPathsOf(MAKE_HAIR_STEP step) const;
    std::vector<eng::Node*> getFlowerSpots() const;
    void onCombEnded(eng::Touch* touch);
    void onBigCombEnded(eng::Touch* touch);
};
