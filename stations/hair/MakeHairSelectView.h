#pragma once

#include "engine/base/Types.h"
#include "framework/views/LumoBaseView.h"

// One drifting picture of the picker, handed from one drift move to the next.
struct NODE_MOVETO {
    eng::Node* node = nullptr;
    eng::Vec2 position;  // its home
    int directionX = 1;  // 0 left, 1 centre, 2 right: the last move's choice
    int directionY = 1;  // 0 down, 1 centre, 2 up
};

// The hairstyle picker: six drifting pictures; a tap chooses one (DressTouFa) and brings a copy
// to the middle, then "again" returns to the choice and "sure" closes the picker, after which the
// station flies the style into its corner. It claims every touch while it is open.
class MakeHairSelectView : public LumoBaseView {
  public:
    static constexpr float kDriftStep = 20;
    static constexpr float kDriftPause = 0.1f;
    static constexpr float kShrink = 0.5f;
    static constexpr float kCopyMove = 1.0f;
    static constexpr float kCopyScale = 1.2f;
    static constexpr float kSureDelay = 0.2f;
    static constexpr float kCopyReturn = 0.5f;
    static constexpr const char* kCopyName = "select_toufa";

    void onRun() override;
    bool onTouchBegan(eng::Touch* touch, eng::Event* event) override;
    void onTouchEnded(eng::Touch* touch, eng::Event* event) override;

    void addAction(NODE_MOVETO record);
    void onSelect();
    void onAgain();

    // The drift's next direction on one axis: one of the two other than the last, evenly.
    static int getNextDirection(int last, int draw);
    // Seconds of a drift move for a draw of the random generator: 3.0 to 4.9 in tenths.
    static float getDriftDuration(int draw);

    bool isSelect = false;

  private:
    eng::Node* getPictures() const;
    eng::Node* getButton(const char* name) const;
    // The press being followed; a second finger is claimed and ignored.
    int pressId_ = -1;
};
