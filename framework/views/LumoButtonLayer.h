#pragma once

#include "engine/base/WeakPtr.h"
#include "engine/scene/Layer.h"

class MoreGamesBtnView;

// The HUD root layer: the Next button, the more-games button and the helper node "cc_node" on
// which the advertising pauses run, so they survive scene switches.
class LumoButtonLayer : public eng::Layer {
  public:
    static constexpr float kInterstitialPause = 30;
    static constexpr float kBannerPause = 120;

    static LumoButtonLayer* getInstance();

    // Builds the HUD; called once by getInstance.
    void onRun();
    // Sets the HUD for the current scene.
    void changeScene();
    // Shows or hides Next; each change from hidden to shown sparkles and chimes once.
    void setNextVisible(bool show);
    // Interstitial permission: at most one per 30 s, the first one after start allowed.
    bool getCanBeShowFull();
    // Clears the banner-closed flag 120 s from now.
    void setBannerClose();

    eng::Node* getNextButton() const { return next_.get(); }
    MoreGamesBtnView* getMoreGamesBtnView() const { return moreGames_.get(); }
    eng::Node* getCcNode() const { return ccNode_.get(); }

  private:
    float margin_ = 10;
    bool isCanShowFull_ = true;
    eng::WeakPtr<eng::Node> next_;
    eng::WeakPtr<MoreGamesBtnView> moreGames_;
    eng::WeakPtr<eng::Node> ccNode_;
};
