#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "framework/toolkit/LumoToolView.h"
#include "framework/toolkit/ToolTable.h"
#include "stations/hair/MakeHairView.h"

class DragonBonesView;

// Which spots of a placement step are still open, and what placing one does: ornaments stay
// shown; clips take tag 1 (placed) and fade away, so their tag tells them, not the opacity.
enum SPOT_KIND : int {
    SPOT_ORNAMENT = 1,
    SPOT_CLIP = 2,
};

// Base of the six style bars of the hair salon. It runs the cut at step 2 (the scissors along
// the station's guide path "tishi", then the cut animation, the style's hair and its first
// step) and offers what every style bar does: lighting the step's tool, guide-path strokes on
// the hair (comb and curler), and spot placement (ornaments and clips).
//
// A guide path is a node whose child 0 is the start mark (opacity 1: not armed, 255: armed) and
// whose further children are the markers (visible once passed). Its tag is the direction: 1 or
// 2 right to left, 3 up past the first four markers then down, 4 top to bottom; any other tag
// passes nothing. Its opacity is 255 while incomplete and 254 while complete and blinking.
//
// The drag hooks run in a fixed order: the scissors first, then the style bar's own hook, and
// last the copy follows the finger (moved) or flies back (ended). Style bars override the
// onStyleDrop hooks, not the tool bar's.
class MakeHairMakeToolView : public LumoToolView {
  public:
    static constexpr const char* kScissors = "jiandao";
    static constexpr const char* kCutSound = "jiandao.mp3";
    static constexpr const char* kComb = "shuzi";
    static constexpr const char* kBigComb = "shuzi_da";
    // The bar's backing strip, and the z of a big tool left lying above it.
    static constexpr const char* kBarStrip = "di";
    static constexpr int kLeftToolZ = 1;
    static constexpr float kArmSquare = 100;
    static constexpr float kMarkerPop = 0.2f;
    static constexpr float kBlinkHalf = 0.3f;
    static constexpr float kCutShow = 1.0f;
    static constexpr float kCutRemove = 0.4f;
    static constexpr float kWobbleAngle = 20;
    static constexpr float kWobbleHalf = 0.3f;
    static constexpr float kPulseHalf = 0.3f;
    static constexpr uint8_t kPulseLow = 100;
    static constexpr uint8_t kPulseHigh = 200;
    static constexpr float kSpotLift = 100;
    static constexpr float kSpotReturn = 0.3f;

    explicit MakeHairMakeToolView(int style);

    // Loads "3_make_ui" + style + ".csb" as the UI node.
    void onRun() override;
    // The station has entered `step`: every tool back and grey, then the step's tool lit.
    // Style bars that do more at a step call this first.
    virtual void changeStep(MAKE_HAIR_STEP step);

    bool onToolDropBegan(eng::Touch* touch) final;
    void onToolDropMoved(eng::Touch* touch) final;
    void onToolDropEnded(eng::Touch* touch) final;

    // A fresh stroke: white, still, every child hidden, the start mark shown at opacity 1.
    void onBeganTiShi(eng::Node* path);
    // Arms the path when the tool point (world) reaches its start, else passes the markers the
    // point has gone by; a path whose every child is shown blinks, with "dress.mp3" once.
    void onMoveTiShi(const eng::Vec2& point, eng::Node* path);
    // Stops the blink; true when every child is shown. A path without children never is.
    bool onEndTishi(eng::Node* path);

    int getStyle() const { return style_; }
    // The step that follows the cut for each style.
    static MAKE_HAIR_STEP getFirstStep(int style);
    // The bar's tools: the scissors and the style's own, with the steps each works in, its copy
    // picture, its tip and how it is lit.
    const ToolTable& getTools() const { return tools_; }

  protected:
    // A style bar's share of the drags, called after the scissors have had theirs. Began runs
    // only when the scissors took no drag; moved and ended only while a drag of this bar runs.
    virtual bool onStyleDropBegan(eng::Touch* touch);
    virtual void onStyleDropMoved(eng::Touch* touch);
    virtual void onStyleDropEnded(eng::Touch* touch);

    MakeHairView* getStation() const;
    MAKE_HAIR_STEP getStep() const;
    // The hair node of this bar's style, and its children by name.
    eng::Node* getTouFa() const;
    eng::Node* getHairChild(const std::string& name) const;
    std::vector<eng::Node*> getHairChildren(const std::vector<std::string>& names) const;
    eng::Node* getTool(const std::string& name) const;
    // Where the dragged tool works, by its row for the current step.
    eng::Vec2 getToolTip(eng::Touch* touch) const;

    // A stroke of the touched tool along the step's paths: each shown at 255 and reset.
    void onBeganStroke(eng::Touch* touch, const std::string& copyPicture,
                       const std::vector<eng::Node*>& paths);
    void onMoveStroke(const eng::Vec2& tip, const std::vector<eng::Node*>& paths);
    // Ends the paths in order; the first incomplete one fails the stroke. Those after it are not
    // tested, but their blink ends too, so no idle path keeps blinking.
    bool onEndStroke(const std::vector<eng::Node*>& paths);
    // The release of a comb or big-comb stroke along `paths` (or of a curler's: the big tool is
    // `bigTool`). A complete one runs `onComplete` and enters `next`; after the small tool's the
    // big tool lies where the small one was let go, and the last big-tool stroke (`putAway`)
    // leaves it there invisible. Either way `toolPaths` rest at `idleOpacity`, and the big tool
    // stays where the finger left it. True when complete.
    bool onEndCombStroke(eng::Touch* touch, const std::vector<eng::Node*>& paths,
                         const std::vector<eng::Node*>& toolPaths, uint8_t idleOpacity,
                         MAKE_HAIR_STEP next, bool putAway, const std::function<void()>& onComplete,
                         const std::string& bigTool = kBigComb);
    // Paths back to rest after a release; each style says at which opacity (0 or 1).
    static void onRestPaths(const std::vector<eng::Node*>& paths, uint8_t idleOpacity);
    // The tool `name` stays where the finger left it, shown, and the copy is hidden.
    void onLeaveToolAt(eng::Touch* touch, const std::string& name);

    // Spot placement: open spots pulse while the touched tool's own copy is dragged, a spot
    // under the tip is placed with sparkles, and the release returns the open ones to opacity 1.
    void onBeganSpots(eng::Touch* touch, const std::vector<eng::Node*>& spots, SPOT_KIND kind);
    void onMoveSpots(const eng::Vec2& tip, const std::vector<eng::Node*>& spots, SPOT_KIND kind);
    // True when no spot was left open (also for no spots at all).
    bool onEndSpots(const std::vector<eng::Node*>& spots, SPOT_KIND kind);
    static bool getIsSpotOpen(const eng::Node* spot, SPOT_KIND kind);

    // The skeletal animation in `folder` ("dragonbone/faxing2/toufa2_2" with its
    // "toufa2_2_ske.json" and "toufa2_2_tex.json"), added to `parent` where `at` stands on the
    // screen.
    static DragonBonesView* addArmatureAt(eng::Node* parent, const std::string& folder,
                                          const eng::Node* at, int playTimes);
    // The same from a skeleton and an atlas file named apart from their folder.
    static DragonBonesView* addArmatureAt(eng::Node* parent, const std::string& skeletonFile,
                                          const std::string& atlasFile, const eng::Node* at,
                                          int playTimes);
    // `seconds` later `then` runs and `node` (an animation, null when its file is missing or
    // broken) is removed. The delay runs on this bar, so a missing animation costs only its
    // sight; a bar that leaves the scene first takes it along unfired.
    void onRemoveAfter(eng::Node* node, float seconds, std::function<void()> then);

  private:
    void onLightMarker(eng::Node* marker);
    void onCut();

    int style_;
    ToolTable tools_;
};
