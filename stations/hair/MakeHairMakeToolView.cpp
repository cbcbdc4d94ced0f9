/*
 * Gives the tool bars of the hairstyles their shared behaviour: the table of tools per style, the
 * scissors cut that opens each style, and the helpers for strokes along guide paths and for
 * filling spots. A drag is checked for the scissors first and otherwise goes to the style's own
 * onStyleDrop methods, which call back into the helpers here. The current step belongs to the
 * parent station and is read from it each time. Progress within a step is stored in the nodes
 * themselves, as the visibility, opacity and tag of markers, paths and spots, so changing one of
 * these for looks alone can change what counts as done. Began, move and end helpers have to be
 * called in that order, as the began call resets what the others read.
 */
#include "stations/hair/MakeHairMakeToolView.h"

#include <algorithm>
#include <cmath>

#include "engine/actions/CallFunc.h"
#include "engine/actions/DelayTime.h"
#include "engine/actions/EaseBackOut.h"
#include "engine/actions/FadeTo.h"
#include "engine/actions/MoveTo.h"
#include "engine/actions/RemoveSelf.h"
#include "engine/actions/RepeatForever.h"
#include "engine/actions/RotateTo.h"
#include "engine/actions/ScaleTo.h"
#include "engine/actions/Sequence.h"
#include "engine/actions/TintTo.h"
#include "engine/base/WeakPtr.h"
#include "engine/particles/ParticleSystem.h"
#include "framework/loaders/DragonBonesView.h"
#include "framework/loaders/LumoDragonBonesManager.h"
#include "framework/loaders/LumoReaderManager.h"
#include "framework/managers/LumoEffectManager.h"
#include "framework/managers/LumoScreenManager.h"
#include "framework/managers/LumoSoundManager.h"
#include "framework/toolkit/Marker.h"

namespace {
constexpr const char* kScissorsCopy = "3/2/dh6.png";
// Markers 1 to 4 of an up-then-down path are passed climbing, the rest coming down.
constexpr size_t kClimbingMarkers = 4;

// Lit by hopping with sparkles, or by rocking for the large tools used several steps in a row.
std::vector<ToolRow> toolRowsOf(int style) {
    const ToolLight rock = ToolLight::Wobble;
    const std::string comb = "3/2/dh11.png";
    const eng::Vec2 combTip(-0.7f, 0.7f);
    const eng::Vec2 ornamentTip(-0.3f, 0.3f);
    const eng::Vec2 curlerTip(-0.8f, 0.8f);
    // Every style starts with the scissors row; the rows of the style itself are appended below.
    std::vector<ToolRow> rows = {
        {MakeHairMakeToolView::kScissors, {MAKE_HAIR_CUT}, kScissorsCopy, {-0.8f, 0.3f}}};
    std::vector<ToolRow> own;
    switch (style) {
        case 1:
            own = {{"juanfaqi", {MAKE_HAIR_1_CURL}, "3/2/dh8.png", curlerTip},
                   {"juanfaqi_da",
                    {MAKE_HAIR_1_BIG_CURL_1, MAKE_HAIR_1_BIG_CURL_2, MAKE_HAIR_1_BIG_CURL_3},
                    "3/2/dh8.png",
                    curlerTip,
                    rock},
                   {"chuifengji", {MAKE_HAIR_1_DRY}, "3/2/dh4.png", {-0.8f, 0.26f}},
                   {"dingxingji", {MAKE_HAIR_1_SPRAY}, "3/2/dh10.png", {0, 0}}};
            break;
        case 2:
            own = {{"shuzi", {MAKE_HAIR_2_COMB}, comb, combTip},
                   {"shuzi_da", {MAKE_HAIR_2_BIG_COMB}, comb, combTip, rock},
                   {"xiaozhuangshi", {MAKE_HAIR_2_SMALL_ORNAMENTS}, "", ornamentTip},
                   {"dazhuangshi", {MAKE_HAIR_2_BIG_ORNAMENT}, "", ornamentTip}};
            break;
        case 3:
            // The plain numbers are step values and have to follow the enum if its steps are
            // renumbered.
            own = {{"shuzi", {MAKE_HAIR_3_COMB}, comb, combTip},
                   {"shuzi_da", {14, 15, 16, 17, MAKE_HAIR_3_BIG_COMB_5}, comb, combTip, rock},
                   {"fajia", {MAKE_HAIR_3_CLIPS}, "", ornamentTip}};
            break;
        case 4:
            own = {{"shuzi", {MAKE_HAIR_4_COMB}, comb, combTip},
                   {"shuzi_da", {21, 22, 23, 24, MAKE_HAIR_4_BIG_COMB_5}, comb, combTip, rock}};
            break;
        case 5:
            own = {{"ranfaji", {MAKE_HAIR_5_DYE}, "", {-0.3f, 0.8f}},
                   {"shuzi", {MAKE_HAIR_5_COMB}, comb, combTip},
                   {"shuzi_da", {28, 29, 30, 31, MAKE_HAIR_5_BIG_COMB_5}, comb, combTip, rock},
                   {"juanfaqi", {MAKE_HAIR_5_CURL}, "", curlerTip},
                   {"juanfaqi_da", {34, 35, 36, MAKE_HAIR_5_BIG_CURL_4}, "", curlerTip, rock}};
            break;
        case 6:
            own = {{"shuzi", {MAKE_HAIR_6_COMB}, comb, combTip},
                   {"shuzi_da", {39, 40, MAKE_HAIR_6_BIG_COMB_3}, comb, combTip, rock},
                   {"huazhuangshi", {MAKE_HAIR_6_FLOWERS}, "", ornamentTip}};
            break;
        // An unknown style is left with the scissors alone.
        default:
            break;
    }
    rows.insert(rows.end(), own.begin(), own.end());
    return rows;
}
// Indexed by style - 1, so the order has to follow the style numbers.
const MAKE_HAIR_STEP kFirstSteps[MakeHairView::kStyleCount] = {
    MAKE_HAIR_1_CURL, MAKE_HAIR_2_COMB, MAKE_HAIR_3_COMB,
    MAKE_HAIR_4_COMB, MAKE_HAIR_5_DYE,  MAKE_HAIR_6_COMB,
};

bool allChildrenShown(const eng::Node* path) {
    const std::vector<eng::Node*>& children = path->getChildren();
    // A path without markers never counts as complete, so it cannot finish a step by itself.
    if (children.empty())
        return false;
    for (const eng::Node* child : children) {
        if (!child->isVisible())
            return false;
    }
    return true;
}
}  // namespace

MakeHairMakeToolView::MakeHairMakeToolView(int style)
    : style_(style), tools_(*this, "tool/tool1", toolRowsOf(style)) {}

void MakeHairMakeToolView::onRun() {
    addLayout("3_make_ui" + std::to_string(style_) + ".csb", ALIGN_BOTTOM_MIDDLE, SCALE_WIDTH);
}

void MakeHairMakeToolView::changeStep(MAKE_HAIR_STEP step) {
    tools_.light(tools_.nameFor(step));
}
bool MakeHairMakeToolView::onStyleDropBegan(eng::Touch* /*touch*/) {
    // A style that does not override this takes no drag of its own; the scissors still work, as
    // they are handled before it.
    return false;
}
void MakeHairMakeToolView::onStyleDropMoved(eng::Touch* /*touch*/) {}
void MakeHairMakeToolView::onStyleDropEnded(eng::Touch* /*touch*/) {}

MAKE_HAIR_STEP MakeHairMakeToolView::getFirstStep(int style) {
    // Style 5 reads entry 4, MAKE_HAIR_5_DYE; a style outside the table, such as 0 or 7, is
    // treated as style 1.
    if (style < 1 || style > MakeHairView::kStyleCount)
        style = 1;
    return kFirstSteps[style - 1];
}

eng::Vec2 MakeHairMakeToolView::getToolTip(eng::Touch* touch) const {
    return tools_.tip(getStep(), touch);
}

MakeHairView* MakeHairMakeToolView::getStation() const {
    // Null when there is no parent or it is not a MakeHairView. getStep() then gives
    // MAKE_HAIR_NONE and getTouFa() null.
    return dynamic_cast<MakeHairView*>(getParent());
}

MAKE_HAIR_STEP MakeHairMakeToolView::getStep() const {
    MakeHairView* station = getStation();
    return station ? station->getMakeStep() : MAKE_HAIR_NONE;
}

eng::Node* MakeHairMakeToolView::getTouFa() const {
    MakeHairView* station = getStation();
    return station ? station->getTouFa(style_) : nullptr;
}

eng::Node* MakeHairMakeToolView::getHairChild(const std::string& name) const {
    eng::Node* hair = getTouFa();
    return hair ? hair->getChildByName(name) : nullptr;
}

std::vector<eng::Node*> MakeHairMakeToolView::getHairChildren(
    const std::vector<std::string>& names) const {
    // Names the hair lacks are left out, so the result can be shorter than the list and holds no
    // null entries.
    std::vector<eng::Node*> nodes;
    for (const std::string& name : names) {
        if (eng::Node* node = getHairChild(name))
            nodes.push_back(node);
    }
    return nodes;
}

eng::Node* MakeHairMakeToolView::getTool(const std::string& name) const {
    eng::Node* group = tools_.group();
    return group ? group->getChildByName(name) : nullptr;
}

// --- the drags: scissors first, then the style's own, then the copy ---

bool MakeHairMakeToolView::onToolDropBegan(eng::Touch* touch) {
    MakeHairView* station = getStation();
    const ToolRow* row = tools_.find(getStep(), getClickNode());
    // The scissors need the station, since their guide path lies in its layout and not in the hair
    // of the style.
    if (station && row && row->name == kScissors) {
        setDropNode(getClickNode());
        onDropBegin(touch, row->copyPicture, false, false);
        if (eng::Node* path = station->findUINode(MakeHairView::kCutPath)) {
            path->setVisible(true);
            onBeganTiShi(path);
        }
        return true;
    }
    return onStyleDropBegan(touch);
}

void MakeHairMakeToolView::onToolDropMoved(eng::Touch* touch) {
    eng::Node* dropNode = getDropNode();
    if (!dropNode)
        return;
    // The scissors also go on to the shared calls below, so the style's handler sees their drag
    // too and has to tell tools apart by name.
    if (dropNode->getName() == kScissors) {
        MakeHairView* station = getStation();
        if (eng::Node* path = station ? station->findUINode(MakeHairView::kCutPath) : nullptr)
            onMoveTiShi(getToolTip(touch), path);
    }
    onStyleDropMoved(touch);
    onDropMove(touch);
}

void MakeHairMakeToolView::onToolDropEnded(eng::Touch* touch) {
    eng::Node* dropNode = getDropNode();
    if (!dropNode)
        return;
    if (dropNode->getName() == kScissors) {
        MakeHairView* station = getStation();
        eng::Node* path = station ? station->findUINode(MakeHairView::kCutPath) : nullptr;
        // onEndTishi() is called for an unfinished path as well, because it also stops the
        // blinking. The cut happens only when every marker was shown.
        if (path && onEndTishi(path))
            onCut();
        if (path)
            path->setVisible(false);
    }
    // After a cut the step has already moved on to the first one of the style, so the style's
    // handler must go by the drop node's name. It runs before onDropEnd() because it may still
    // hide the dragged copy.
    onStyleDropEnded(touch);
    onDropEnd(touch);
}

void MakeHairMakeToolView::onCut() {
    MakeHairView* station = getStation();
    eng::Node* ui = station ? station->getUINode() : nullptr;
    if (!ui)
        return;
    LumoSoundManager::getInstance()->onPlayLoopEffect(kCutSound);
    // Weak, because the callback below runs after a delay in which either node may have been
    // removed.
    eng::WeakPtr<eng::Node> longHair(station->findUINode(MakeHairView::kLongHair));
    // Looked up once: a layout without it skips every change of it.
    eng::Node* hair = station->getTouFa(style_);
    eng::WeakPtr<eng::Node> styleHair(hair);

    eng::Node* cut = LumoReaderManager::getActionNodeFromStudio("3_jiandao_animate.csb", ALIGN_NONE,
                                                                SCALE_NONE, true);
    ui->addChild(cut);
    // The hair is swapped once kCutShow has passed, while the animation still covers it; the
    // animation node removes itself after kCutRemove more.
    cut->runAction(eng::Sequence::create(
        {eng::DelayTime::create(kCutShow), eng::CallFunc::create([longHair, styleHair]() {
             LumoSoundManager::getInstance()->onStopLoopEffect(kCutSound);
             if (eng::Node* node = longHair.get())
                 node->setVisible(false);
             if (eng::Node* node = styleHair.get())
                 node->setVisible(true);
         }),
         eng::DelayTime::create(kCutRemove), eng::RemoveSelf::create()}));
    if (eng::Node* scissors = cut->getChildByName(kScissors)) {
        eng::ParticleSystem* sparkle = eng::ParticleSystem::create("ccshuang.plist");
        scissors->addChild(sparkle);
        sparkle->setPosition(0, scissors->getContentSize().height / 2);
    }

    // What the style's steps will reveal starts faint.
    if (hair) {
        // Done at once, before the delayed callback shows the hair, so the parts to be revealed
        // later do not flash up. Style 1 keeps two named parts, the others only "toufa".
        for (eng::Node* child : hair->getChildren()) {
            const std::string& name = child->getName();
            const bool kept =
                style_ == 1 ? (name == "zhifa" || name == "toufa_di") : name == "toufa";
            if (!kept)
                child->setOpacity(Marker::kAbsent);
        }
    }
    // The step changes right away and does not wait for the cut animation to end.
    station->changeStep(getFirstStep(style_));
}

// --- guide paths ---

void MakeHairMakeToolView::onBeganTiShi(eng::Node* path) {
    if (!path)
        return;
    path->setColor(eng::Color3B::WHITE);
    path->stopAllActions();
    const std::vector<eng::Node*>& children = path->getChildren();
    for (eng::Node* child : children)
        child->setVisible(false);
    if (children.empty())
        return;
    // The first marker is visible from the start, so its opacity tells whether it was touched:
    // kAbsent means the stroke has not begun. The other markers use visibility for this.
    children.front()->setOpacity(Marker::kAbsent);
    children.front()->setVisible(true);
}

void MakeHairMakeToolView::onLightMarker(eng::Node* marker) {
    // The marker counts as passed from this moment; the growth from scale 0 to 1 is only for show.
    marker->setVisible(true);
    marker->stopAllActions();
    marker->setScale(0);
    marker->runAction(eng::EaseBackOut::create(eng::ScaleTo::create(kMarkerPop, 1)));
    LumoSoundManager::getInstance()->onPlayEffect("doudou.mp3");
}

void MakeHairMakeToolView::onMoveTiShi(const eng::Vec2& point, eng::Node* path) {
    if (!path || path->getChildren().empty())
        return;
    const std::vector<eng::Node*>& children = path->getChildren();
    eng::Node* start = children.front();
    // The stroke has to begin at the first marker. The move that touches it lights nothing else;
    // later markers are tested from the next move on.
    if (start->getOpacity() <= Marker::kAbsent) {
        if (getIsClickNodeRect(start, point, kArmSquare))
            start->setOpacity(Marker::kDone);
    } else if (path->hasInvertibleWorldTransform()) {
        const eng::Vec2 at = path->convertToNodeSpace(point);
        // Finds the first marker still hidden. Entry 0 is the start and is skipped, so with
        // markers 1 and 2 lit this gives 3.
        size_t first = 1;
        while (first < children.size() && children[first]->isVisible())
            ++first;
        // The tag of the path gives the direction of the stroke and so the test for passing a
        // marker.
        switch (path->getTag()) {
            case 1:
            case 2:
                // A leftward stroke: a marker at x 120 lights once the tip is at 120 or less. Each
                // move lights one marker at most, which keeps them in order.
                if (first < children.size() && at.x <= children[first]->getPositionX())
                    onLightMarker(children[first]);
                break;
            case 3:
                if (first < children.size()) {
                    const float y = children[first]->getPositionY();
                    // Markers 1 to 4 light when the tip is at their height or above, markers from
                    // 5 on when it is at their height or below.
                    if (first <= kClimbingMarkers ? at.y >= y : at.y <= y)
                        onLightMarker(children[first]);
                }
                break;
            case 4:
                // A downward stroke, where one move may light several markers. With markers at
                // heights 90, 60 and 30 and the tip at 50, the first two light together, so a fast
                // drag skips none.
                for (size_t i = first; i < children.size(); ++i) {
                    if (!children[i]->isVisible() && children[i]->getPositionY() >= at.y)
                        onLightMarker(children[i]);
                }
                break;
            default:
                break;
        }
    }
    // The opacity works as a latch: kDone means not yet announced, and kTouched keeps later moves
    // from repeating the sound and stacking another blink.
    if (path->getOpacity() == Marker::kDone && allChildrenShown(path)) {
        LumoSoundManager::getInstance()->onPlayEffect("dress.mp3");
        path->setOpacity(Marker::kTouched);
        path->runAction(eng::RepeatForever::create(
            eng::Sequence::create({eng::TintTo::create(kBlinkHalf, 255, 0, 0),
                                   eng::TintTo::create(kBlinkHalf, 255, 255, 255)})));
    }
}

bool MakeHairMakeToolView::onEndTishi(eng::Node* path) {
    if (!path)
        return false;
    path->stopAllActions();
    // Sets the latch of onMoveTiShi() back, and the white removes whatever tint the stopped blink
    // left behind.
    path->setOpacity(Marker::kDone);
    path->setColor(eng::Color3B::WHITE);
    return allChildrenShown(path);
}

// --- strokes along the hair's paths ---

void MakeHairMakeToolView::onBeganStroke(eng::Touch* touch, const std::string& copyPicture,
                                         const std::vector<eng::Node*>& paths) {
    setDropNode(getClickNode());
    onDropBegin(touch, copyPicture, false, false);
    for (eng::Node* path : paths) {
        // Shows the path and also arms the latch that onMoveTiShi() checks before it announces a
        // finished path.
        path->setOpacity(Marker::kDone);
        onBeganTiShi(path);
    }
}

void MakeHairMakeToolView::onMoveStroke(const eng::Vec2& tip,
                                        const std::vector<eng::Node*>& paths) {
    // Every path follows the same tip, so several can fill up during one drag.
    for (eng::Node* path : paths)
        onMoveTiShi(tip, path);
}

bool MakeHairMakeToolView::onEndStroke(const std::vector<eng::Node*>& paths) {
    // No paths means no completed stroke, so a step whose paths are absent from the hair does not
    // advance.
    bool complete = !paths.empty();
    for (eng::Node* path : paths) {
        // One unfinished path settles the result, and the paths after it are only stopped and
        // whitened. Their opacity stays as it was until the caller puts them to rest.
        if (complete) {
            complete = onEndTishi(path);
        } else {
            path->stopAllActions();
            path->setColor(eng::Color3B::WHITE);
        }
    }
    return complete;
}

bool MakeHairMakeToolView::onEndCombStroke(eng::Touch* touch, const std::vector<eng::Node*>& paths,
                                           const std::vector<eng::Node*>& toolPaths,
                                           uint8_t idleOpacity, MAKE_HAIR_STEP next, bool putAway,
                                           const std::function<void()>& onComplete,
                                           const std::string& bigTool) {
    eng::Node* dropNode = getDropNode();
    // Read before the callback and the step change, so the answer is about the tool that was being
    // dragged.
    const bool isBigTool = dropNode && dropNode->getName() == bigTool;
    const bool complete = onEndStroke(paths);
    if (complete) {
        // The callback runs before the step changes, so getStep() still gives the finished step
        // inside it.
        if (onComplete)
            onComplete();
        if (MakeHairView* station = getStation())
            station->changeStep(next);
    }
    onRestPaths(toolPaths, idleOpacity);
    // The big tool stays where it was let go even if the stroke failed. A small tool does so only
    // on success, when the big tool appears at that place to take over.
    if (isBigTool || complete)
        onLeaveToolAt(touch, bigTool);
    // Has to follow onLeaveToolAt(), which makes the tool visible. Only the opacity hides it here,
    // so isVisible() stays true.
    if (complete && putAway) {
        if (eng::Node* big = getTool(bigTool))
            big->setOpacity(0);
    }
    return complete;
}

void MakeHairMakeToolView::onRestPaths(const std::vector<eng::Node*>& paths, uint8_t idleOpacity) {
    for (eng::Node* path : paths)
        path->setOpacity(idleOpacity);
}

void MakeHairMakeToolView::onLeaveToolAt(eng::Touch* touch, const std::string& name) {
    if (eng::Node* item = getTool(name)) {
        eng::Node* parent = item->getParent();
        item->setPosition(parent->convertToNodeSpace(touch->getLocation()));
        item->setVisible(true);
        // Let go over the banner it would lie under the strip, and over the bar under a tool
        // that takes every press meant for it: it stays in sight above the bar, drawn over the
        // bar's tools.
        item->setLocalZOrder(kLeftToolZ);
        eng::Rect area = LumoScreenManager::getScreenVisibleRect();
        if (eng::Node* strip = findUINodeOrNull(kBarStrip)) {
            // The allowed area starts at the top of the strip. On a screen from 0 to 1000 with a
            // strip reaching up to 200, it runs from 200 with a height of 800.
            const float top =
                std::max(area.getMinY(), LumoScreenManager::getScreenNodeBox(strip).getMaxY());
            area = eng::Rect(area.getMinX(), top, area.size.width, area.getMaxY() - top);
        }
        // The box of every turn its rocking gives it.
        const eng::Rect box = LumoScreenManager::getScreenNodeBox(item);
        // Half the diagonal of the box. A box of 60 by 80 gives a reach of 50, so a square of 100
        // by 100 around its centre is kept inside the area.
        const float reach = std::hypot(box.size.width, box.size.height) * 0.5f;
        LumoScreenManager::keepScreenNodeInside(
            item, eng::Rect(box.getMidX() - reach, box.getMidY() - reach, 2 * reach, 2 * reach),
            area);
    }
    // The tool itself now lies at the touch, so the copy would show it twice.
    if (eng::Sprite* copy = getDropingView())
        copy->setVisible(false);
}

DragonBonesView* MakeHairMakeToolView::addArmatureAt(eng::Node* parent, const std::string& folder,
                                                     const eng::Node* at, int playTimes) {
    // The last part of the folder names the files: "a/b" gives "a/b/b_ske.json" and
    // "a/b/b_tex.json". Without a slash, find_last_of() returns npos, adding 1 wraps it to 0 and
    // the whole string is used.
    const std::string name = folder.substr(folder.find_last_of('/') + 1);
    return addArmatureAt(parent, folder + "/" + name + "_ske.json",
                         folder + "/" + name + "_tex.json", at, playTimes);
}

DragonBonesView* MakeHairMakeToolView::addArmatureAt(eng::Node* parent,
                                                     const std::string& skeletonFile,
                                                     const std::string& atlasFile,
                                                     const eng::Node* at, int playTimes) {
    // Callers may pass on a failed lookup as the parent; they have to check the result for null.
    if (!parent)
        return nullptr;
    DragonBonesView* view = LumoDragonBonesManager::getActionNodeFromDragonBones(
        skeletonFile, atlasFile, ALIGN_NONE, SCALE_NONE, playTimes);
    if (!view)
        return nullptr;
    parent->addChild(view);
    // Under a shared parent the position can be copied as it is; otherwise it goes through world
    // space. With no usable `at`, the view stays at its default position.
    if (at && at->getParent() == parent) {
        view->setPosition(at->getPosition());
    } else if (at && at->getParent() && parent->hasInvertibleWorldTransform()) {
        view->setPosition(
            parent->convertToNodeSpace(at->getParent()->convertToWorldSpace(at->getPosition())));
    }
    return view;
}

void MakeHairMakeToolView::onRemoveAfter(eng::Node* node, float seconds,
                                         std::function<void()> then) {
    eng::WeakPtr<eng::Node> shown(node);
    // `then` runs even if the node is already gone by that time, and before the removal, so a
    // replacement can appear before the animation leaves.
    runAfter(seconds, [shown, then = std::move(then)]() {
        if (then)
            then();
        if (eng::Node* animation = shown.get())
            animation->removeFromParent();
    });
}

// --- spot placement ---

bool MakeHairMakeToolView::getIsSpotOpen(const eng::Node* spot, SPOT_KIND kind) {
    // An opacity of kDone marks a filled spot. A clip fades out after it is placed, so its opacity
    // cannot show this for long and the tag does: 2 or more is open, 1 is placed.
    if (spot->getOpacity() == Marker::kDone)
        return false;
    return kind != SPOT_CLIP || spot->getTag() >= 2;
}

void MakeHairMakeToolView::onBeganSpots(eng::Touch* touch, const std::vector<eng::Node*>& spots,
                                        SPOT_KIND kind) {
    setDropNode(getClickNode());
    onDropBegin(touch, "", false, false);
    for (eng::Node* spot : spots) {
        if (!getIsSpotOpen(spot, kind))
            continue;
        // Neither end of the pulse may equal kDone, or an open spot would pass for a filled one at
        // that moment.
        spot->setOpacity(kPulseLow);
        spot->runAction(eng::RepeatForever::create(
            eng::Sequence::create({eng::FadeTo::create(kPulseHalf, kPulseHigh),
                                   eng::FadeTo::create(kPulseHalf, kPulseLow)})));
    }
}

void MakeHairMakeToolView::onMoveSpots(const eng::Vec2& tip, const std::vector<eng::Node*>& spots,
                                       SPOT_KIND kind) {
    for (eng::Node* spot : spots) {
        if (!getIsSpotOpen(spot, kind) || !getIsClickNode(spot, tip))
            continue;
        // Set before the fade below starts, so the clip stays closed once its opacity has left
        // kDone.
        if (kind == SPOT_CLIP)
            spot->setTag(1);
        // The pulse has to stop first, or it would go on overwriting the opacity that marks the
        // spot as filled.
        spot->stopAllActions();
        spot->setOpacity(Marker::kDone);
        // Taken before the lift, so that the drop ends exactly where the spot was laid out.
        const eng::Vec2 home = spot->getPosition();
        spot->setPosition(home + eng::Vec2(0, kSpotLift));
        if (kind == SPOT_CLIP) {
            // A clip first drops into place and only then fades out; other ornaments stay in
            // sight.
            spot->runAction(eng::Sequence::create(
                {eng::MoveTo::create(kSpotReturn, home), eng::FadeTo::create(kSpotReturn, 0)}));
        } else {
            spot->runAction(eng::MoveTo::create(kSpotReturn, home));
        }
        LumoEffectManager::getInstance()->addDressUpPar(spot);
    }
}

bool MakeHairMakeToolView::onEndSpots(const std::vector<eng::Node*>& spots, SPOT_KIND kind) {
    bool anyOpen = false;
    for (eng::Node* spot : spots) {
        if (!getIsSpotOpen(spot, kind))
            continue;
        anyOpen = true;
        spot->stopAllActions();
        // Spots still open go back to kAbsent and stay open for the next drag, while filled ones
        // are left alone, so the work may be spread over several drags.
        spot->setOpacity(Marker::kAbsent);
    }
    // True when nothing was open at the end of the drag, which includes an empty list: a hair
    // without such spots lets the step finish on the first drop.
    return !anyOpen;
}
