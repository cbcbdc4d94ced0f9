#pragma once

#include <string>

#include "engine/base/Types.h"
#include "framework/views/LumoBaseView.h"
#include "stations/makeover/GirlPartTable.h"

class LumoListIconView;

// The girl figure, base of the make-up, dress-up and show screens. Each builder fills its part's
// containers (GirlPartTable) from the item number LumoData holds: one picture or armature per
// container, centred in it; a number below 1 leaves the part empty. Given a list icon, a builder
// builds nothing now: the icon's picture flies to the part, which is built when it lands.
//
// The made-up face travels as one picture: the make-up screen's "face" drawn as it shows on
// screen into a window-sized render target that LumoData owns, and placed into "girl"/"face" by
// the later screens.
class SaveFaceView : public LumoBaseView {
  public:
    static constexpr float kFlightDuration = 0.6f;
    static constexpr float kHalfTurnDuration = 0.15f;
    static constexpr float kStrayCopyDelay = 0.1f;

    // The builders: effect plays the sparkles and "dress.mp3" once the part is built (and only
    // when it is present); with an icon the flight starts at the world point pos.
    void addTouFa(bool effect, LumoListIconView* icon, eng::Vec2 pos);
    void addTouShi(bool effect, LumoListIconView* icon, eng::Vec2 pos);
    void addErHuan(bool effect, LumoListIconView* icon, eng::Vec2 pos);
    void addXiangLian(bool effect, LumoListIconView* icon, eng::Vec2 pos);
    void addXieZi(bool effect, LumoListIconView* icon, eng::Vec2 pos);
    void addLianYiQun(bool effect, LumoListIconView* icon, eng::Vec2 pos);
    void addShouChi(bool effect, LumoListIconView* icon, eng::Vec2 pos);
    void addWaZi(bool effect, LumoListIconView* icon, eng::Vec2 pos);
    void addYanShi(bool effect, LumoListIconView* icon, eng::Vec2 pos);
    void addMakeUpTouFa(bool effect, LumoListIconView* icon, eng::Vec2 pos);
    void addMakeUpYanJing(bool effect, LumoListIconView* icon, eng::Vec2 pos);
    void addMakeUpYanShi(bool effect, LumoListIconView* icon, eng::Vec2 pos);
    // The builder of any part; the twelve above delegate to it.
    void addGirlPart(GIRL_PART part, bool effect, LumoListIconView* icon, eng::Vec2 pos);

    // Captures the UI node's "face" (with the paint not yet uploaded) into a new picture of the
    // window's size that replaces LumoData's SaveFace. Its picture's anchor is the face's world
    // position as a fraction of the window and its content size the face's size on screen.
    void onSaveFace();
    // Puts the saved face, taken from wherever it was, into "girl"/"face" as its only child,
    // scaled to fill it. Without a saved face the container keeps its layout's content.
    void addSaveFace();
    // The icon's picture spins twice while it flies in 0.6 s from the world point pos to where
    // the target is now, on the effect layer; the landing, run on this view so that it goes
    // with the screen, builds the part whose flight key is `key`. A scene switch, which empties
    // the effect layer, cancels the landing.
    void addListIcon(eng::Node* target, LumoListIconView* icon, eng::Vec2 pos,
                     const std::string& key);
};
