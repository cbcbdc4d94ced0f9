#pragma once

#include <vector>

#include "stations/hair/MakeHairMakeToolView.h"

// The bar of hairstyle 3: the comb gathers the hair into a ponytail ("bianzi" 1.25 s later),
// five big-comb strokes along two guide paths each braid it stage by stage (one stage armature
// in the container "toufa_animate", replaced at each stage; the flower braid "huabianzi" 0.75 s
// after the last), and the clips are placed by tag.
class MakeHairMakeTool3View : public MakeHairMakeToolView {
  public:
    static constexpr float kPonytailShow = 1.25f;
    static constexpr float kFlowerShow = 0.75f;
    static constexpr const char* kClip = "fajia";
    static constexpr const char* kStage = "toufa_animate";

    MakeHairMakeTool3View() : MakeHairMakeToolView(3) {}

    // At the cut, also says which clip places the clip step will never count.
    void changeStep(MAKE_HAIR_STEP step) override;

  protected:
    bool onStyleDropBegan(eng::Touch* touch) override;
    void onStyleDropMoved(eng::Touch* touch) override;
    void onStyleDropEnded(eng::Touch* touch) override;

  private:
    std::vector<eng::Node*> getPathsAt(MAKE_HAIR_STEP step) const;
    // The clip places with a usable tag: 1 placed, 2 or more open.
    std::vector<eng::Node*> getClips() const;
    void onPonytail();
    void onBraided(MAKE_HAIR_STEP step);
};
