#pragma once

#include <string>
#include <vector>

#include "stations/hair/MakeHairMakeToolView.h"

// The bar of hairstyle 5: the dye sprayed over the strands, the comb and the big comb over six
// strands that become three braids, then the curler and the big curler turning the dyed strands
// into four curls, and the finishing animation before the finish.
class MakeHairMakeTool5View : public MakeHairMakeToolView {
  public:
    static constexpr const char* kSpraySound = "pengwu.mp3";
    static constexpr const char* kSprayParticles = "pengwu.plist";
    static constexpr int kSprayStep = 5;
    static constexpr float kGatherTime = 1.0f;
    static constexpr float kPlaitTime = 2.5f;
    static constexpr float kFinishTime = 1.25f;

    MakeHairMakeTool5View() : MakeHairMakeToolView(5) {}

  protected:
    bool onStyleDropBegan(eng::Touch* touch) override;
    void onStyleDropMoved(eng::Touch* touch) override;
    void onStyleDropEnded(eng::Touch* touch) override;
    void onDropCancelled() override;

  private:
    // The guide paths of a stroke step, in the order they are tested.
    std::vector<eng::Node*> getPathsOf(MAKE_HAIR_STEP step) const;
    // The first child of the hair named `name` with tag `tag`.
    eng::Node* getTagged(const std::string& name, int tag) const;
    std::vector<eng::Node*> getNamed(const std::string& name) const;
    // A container of the hair whose animations show at their own opacity.
    eng::Node* getContainer(const std::string& name) const;

    void onDyeEnded();
    void onCombEnded(eng::Touch* touch);
    void onBigCombEnded(eng::Touch* touch);
    void onCurlerEnded(eng::Touch* touch);
    void onBigCurlerEnded(eng::Touch* touch);

    // The strand animation of anchor `tag` replaced by one from `folder`.
    eng::Node* onSetStrand(int tag, const std::string& folder);
    void onBraid(int braid);
    void onCurl(int curl);
    void onFinish();
};
