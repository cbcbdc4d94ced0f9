#pragma once

#include <functional>

#include "engine/base/WeakPtr.h"
#include "engine/input/Touch.h"
#include "engine/scene/Layer.h"
#include "engine/ui/ImageButton.h"
#include "framework/views/LumoListenerHandle.h"

namespace eng {
class ButtonMenu;
}  // namespace eng

class LumoBaseView;

// The HUD root layer: the gear menu in the top-left corner that fans out into a row and a column
// of buttons, the pulsing Next button in the top-right corner, the more-games button, and the
// helper node "cc_node" on which the advertising pauses run, so they survive scene switches.
class LumoButtonLayer : public eng::Layer {
  public:
    static constexpr float kInterstitialPause = 30;
    static constexpr float kBannerPause = 120;
    // Design units below the safe area's top edge at which the HUD line sits.
    static constexpr float kLineDrop = 60;

    static LumoButtonLayer* getInstance();

    // Builds the HUD; called once by getInstance.
    void onRun();
    // Sets the HUD for the current scene and folds the gear menu.
    void changeScene();
    // Shows or hides Next; each change from hidden to shown sparkles and chimes once.
    void setNextVisible(bool show);
    // Interstitial permission: at most one per 30 s, the first one after start allowed.
    bool getCanBeShowFull();
    // Clears the banner-closed flag 120 s from now.
    void setBannerClose();

    // Unfold and fold the gear menu; a fold without a sender makes no click.
    void onSetOn(eng::ImageButton* sender);
    void onSetOff(eng::ImageButton* sender);
    void onHome(eng::ImageButton* sender);
    void onAchievement(eng::ImageButton* sender);
    void onMusicOff(eng::ImageButton* sender);
    void onMusicOn(eng::ImageButton* sender);
    void onNext(eng::ImageButton* sender);
    void onCommon(eng::ImageButton* sender);
    void onMap(eng::ImageButton* sender);

    // While the shown HUD is unfolded a touch outside the buttons is taken and folds the menu.
    bool onTouchBegan(eng::Touch* touch, eng::Event* event);
    void onTouchEnded(eng::Touch* touch, eng::Event* event);

    void onEnter() override;
    void onExit() override;

    eng::ImageButton* getNextButton() const { return next_; }
    eng::ImageButton* getSetOnButton() const { return setOn_; }
    eng::ImageButton* getSetOffButton() const { return setOff_; }
    eng::ImageButton* getHomeButton() const { return home_; }
    eng::ImageButton* getAchievementButton() const { return achievement_; }
    eng::ImageButton* getMusicOnButton() const { return musicOn_; }
    eng::ImageButton* getMusicOffButton() const { return musicOff_; }
    eng::ImageButton* getCommonButton() const { return common_; }
    eng::ImageButton* getMapButton() const { return map_; }
    eng::ButtonMenu* getMainMenu() const { return mainMenu_; }
    LumoBaseView* getMoreGamesBtnView() const { return moreGames_.get(); }
    // Makes the more-games button; set by the application before the HUD is built.
    static void setMoreGamesFactory(std::function<LumoBaseView*()> factory);
    // Makes the achievement button's pop-up; set by the application. Without one the button
    // only clicks.
    static void setAchievementViewFactory(std::function<LumoBaseView*()> factory);

  private:
    // The fold's move of one button: to `target` in 0.3 s with back-out easing while turning to
    // `angle`, then back to 0 in 0.1 s, hidden at the end when `hide` is set. A squash the move
    // cuts short leaves the button at its own scale, not halfway.
    void moveButton(eng::ImageButton* button, const eng::Vec2& target, float angle, bool hide);
    static void runFoldMove(eng::Node* node, const eng::Vec2& target, float angle, bool hide);
    // The gear's turn to 60 and back in 0.3 s, then hidden.
    static void turnGear(eng::Node* gear);
    static void showLater(eng::Node* gear);
    // The spacing of the buttons.
    float getSpacing() const;
    void placeMoreGames(int steps);
    // The music button for the stored sound flag, and the squash of the one pressed.
    void showSoundButton(eng::ImageButton* pressed);

    float margin_ = 10;
    bool isCanShowFull_ = true;
    bool unfolded_ = false;
    float scale_ = 1;  // the fit scale of the design canvas

    // The buttons and menus are children of this layer, which lives until exit.
    eng::ImageButton* setOn_ = nullptr;
    eng::ImageButton* setOff_ = nullptr;
    eng::ImageButton* home_ = nullptr;
    eng::ImageButton* achievement_ = nullptr;
    eng::ImageButton* musicOn_ = nullptr;
    eng::ImageButton* musicOff_ = nullptr;
    eng::ImageButton* next_ = nullptr;
    eng::ImageButton* common_ = nullptr;
    eng::ImageButton* map_ = nullptr;
    eng::ButtonMenu* mainMenu_ = nullptr;
    eng::ButtonMenu* nextMenu_ = nullptr;
    eng::WeakPtr<LumoBaseView> moreGames_;
    eng::WeakPtr<eng::Node> ccNode_;
    LumoListenerHandle listener_;
};
