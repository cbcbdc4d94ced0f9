/*
 * Runs the tool drags of hairstyle 5: dyeing the strands, combing and braiding them, curling them
 * and playing the finish. The station's current step decides what a drag may do: the press looks
 * up the tool for that step, moves raise strand opacity or follow guide paths, and the release
 * tests the result and moves the step on. The hair's children, found by name and tag at each use,
 * hold the progress, so no copy of it is kept here. Delayed parts hold weak pointers, because the
 * nodes may be gone when they run.
 */
#include "stations/hair/MakeHairMakeTool5View.h"

#include <algorithm>

#include "engine/base/WeakPtr.h"
#include "engine/particles/ParticleSystem.h"
#include "framework/loaders/DragonBonesView.h"
#include "framework/managers/LumoSoundManager.h"
#include "framework/toolkit/Marker.h"

namespace {
constexpr const char* kDye = "ranfaji";
constexpr const char* kCurler = "juanfaqi";
constexpr const char* kBigCurler = "juanfaqi_da";
constexpr const char* kPlainHair = "toufa";
constexpr const char* kStrand = "ranfa";
constexpr const char* kStrandAnchor = "fashao";
constexpr const char* kCurlAnchor = "juanfa";
// Three containers among the hair's children: strand armatures go into the first, plaits into the
// second, curls and the finishing animation into the third.
constexpr const char* kStrands = "toufa_animate1";
constexpr const char* kBraids = "toufa_animate2";
constexpr const char* kCurls = "toufa_animate3";
constexpr const char* kFolder = "dragonbone/faxing5/";
constexpr int kStrandsPerBraid = 2;
constexpr uint8_t kPathIdle = 0;
// The nozzle, as fractions of the spray's copy.
constexpr float kNozzleX = 0.42f;
constexpr float kNozzleY = 0.97f;

std::string pathName(int n) {
    return "tishi" + std::to_string(n);
}
std::vector<std::string> pathNames(int first, int last) {
    std::vector<std::string> names;
    for (int n = first; n <= last; ++n)
        names.push_back(pathName(n));
    return names;
}
// This range test and the arithmetic on steps below need the enumerators to stay consecutive and
// in stroke order.
bool isBigCombStep(MAKE_HAIR_STEP step) {
    return step >= MAKE_HAIR_5_BIG_COMB_1 && step <= MAKE_HAIR_5_BIG_COMB_5;
}
bool isBigCurlStep(MAKE_HAIR_STEP step) {
    return step >= MAKE_HAIR_5_BIG_CURL_1 && step <= MAKE_HAIR_5_BIG_CURL_4;
}
}  // namespace

// Maps a stroke step to its guide paths: the comb gets "tishi1" and "tishi2", the first big-comb
// step 3 and 4, the fifth 11 and 12. Curling uses one path each, 13 for the curler and 14 to 17
// for the big curler. Other steps get an empty list.
std::vector<eng::Node*> MakeHairMakeTool5View::getPathsOf(MAKE_HAIR_STEP step) const {
    if (step == MAKE_HAIR_5_COMB || isBigCombStep(step)) {
        const int first = 1 + 2 * (step - MAKE_HAIR_5_COMB);
        return getHairChildren({pathName(first), pathName(first + 1)});
    }
    if (step == MAKE_HAIR_5_CURL || isBigCurlStep(step))
        return getHairChildren({pathName(13 + step - MAKE_HAIR_5_CURL)});
    return {};
}

// Several children of the hair share one name, so this collects them all in child order; without a
// hair node the list is empty.
std::vector<eng::Node*> MakeHairMakeTool5View::getNamed(const std::string& name) const {
    std::vector<eng::Node*> found;
    if (eng::Node* hair = getTouFa()) {
        for (eng::Node* child : hair->getChildren()) {
            if (child->getName() == name)
                found.push_back(child);
        }
    }
    return found;
}

// The tag tells apart children of the same name; the first match wins, and null means there is
// none.
eng::Node* MakeHairMakeTool5View::getTagged(const std::string& name, int tag) const {
    for (eng::Node* node : getNamed(name)) {
        if (node->getTag() == tag)
            return node;
    }
    return nullptr;
}

eng::Node* MakeHairMakeTool5View::getContainer(const std::string& name) const {
    eng::Node* container = getHairChild(name);
    // The cut left the containers faint; what they hold shows at its own opacity.
    if (container)
        container->setCascadeOpacityEnabled(false);
    return container;
}

// --- the drags ---

bool MakeHairMakeTool5View::onStyleDropBegan(eng::Touch* touch) {
    const ToolRow* row = getTools().find(getStep(), getClickNode());
    // A tool put out of sight (the big curler during the finish) takes no drag.
    if (!row || row->name == kScissors || getClickNode()->getOpacity() == 0)
        return false;
    // Dyeing follows no guide path: the loop sound and the particles start with the drag, and both
    // onDyeEnded and onDropCancelled stop the sound.
    if (row->name == kDye) {
        LumoSoundManager::getInstance()->onPlayLoopEffect(kSpraySound);
        setDropNode(getClickNode());
        onDropBegin(touch, row->copyPicture, false, false);
        if (eng::Sprite* copy = getDropingView()) {
            eng::ParticleSystem* spray = eng::ParticleSystem::create(kSprayParticles);
            const eng::Size& size = copy->getContentSize();
            // The nozzle point scales with the copy's size: a copy of 100 by 200 puts the spray at
            // (42, 194). As a child of the copy, the spray travels with it.
            spray->setPosition(kNozzleX * size.width, kNozzleY * size.height);
            copy->addChild(spray, -1);
        }
        return true;
    }
    onBeganStroke(touch, row->copyPicture, getPathsOf(getStep()));
    return true;
}

void MakeHairMakeTool5View::onStyleDropMoved(eng::Touch* touch) {
    const std::string& name = getDropNode()->getName();
    const eng::Vec2 tip = getToolTip(touch);
    if (name == kDye) {
        // Each move event adds one step of opacity to every strand under the tip, so overlapping
        // strands colour together and slow passes colour more.
        for (eng::Node* strand : getNamed(kStrand)) {
            const int opacity = strand->getOpacity();
            // The sum is made as an int and capped before it is narrowed, so it cannot wrap around
            // and ends exactly on the value that onDyeEnded compares for equality.
            if (opacity < Marker::kDone && getIsClickNode(strand, tip))
                strand->setOpacity(
                    static_cast<uint8_t>(std::min<int>(Marker::kDone, opacity + kSprayStep)));
        }
        return;
    }
    if (name != kScissors && getTools().dragged(getStep()))
        onMoveStroke(tip, getPathsOf(getStep()));
}

void MakeHairMakeTool5View::onStyleDropEnded(eng::Touch* touch) {
    const std::string& name = getDropNode()->getName();
    if (name == kDye)
        onDyeEnded();
    else if (name == kComb)
        onCombEnded(touch);
    else if (name == kBigComb)
        onBigCombEnded(touch);
    else if (name == kCurler)
        onCurlerEnded(touch);
    else if (name == kBigCurler)
        onBigCurlerEnded(touch);
}

// A cancelled drag does not go through onDyeEnded, so the loop is stopped here, whichever tool was
// being dragged.
void MakeHairMakeTool5View::onDropCancelled() {
    LumoSoundManager::getInstance()->onStopLoopEffect(kSpraySound);
}

// --- the releases ---

void MakeHairMakeTool5View::onDyeEnded() {
    // The sound stops before the step is looked at, so a release at any step ends it.
    LumoSoundManager::getInstance()->onStopLoopEffect(kSpraySound);
    if (getStep() != MAKE_HAIR_5_DYE)
        return;
    const std::vector<eng::Node*> strands = getNamed(kStrand);
    // One strand below full opacity keeps the step, and its colour stays for the next drag. With
    // no strands at all the test holds and the step completes.
    const bool dyed = std::all_of(strands.begin(), strands.end(), [](const eng::Node* strand) {
        return strand->getOpacity() == Marker::kDone;
    });
    if (!dyed)
        return;
    for (eng::Node* plain : getNamed(kPlainHair))
        plain->setVisible(false);
    getStation()->changeStep(MAKE_HAIR_5_COMB);
}

void MakeHairMakeTool5View::onCombEnded(eng::Touch* touch) {
    const std::vector<eng::Node*> paths = getPathsOf(MAKE_HAIR_5_COMB);
    // A comb released at another step only has its paths put back to idle; it neither sets strands
    // nor changes the step.
    if (getStep() != MAKE_HAIR_5_COMB) {
        onRestPaths(paths, kPathIdle);
        return;
    }
    onEndCombStroke(touch, paths, paths, kPathIdle, MAKE_HAIR_5_BIG_COMB_1, false, [this]() {
        onSetStrand(1, "toufa5_4");
        onSetStrand(2, "toufa5_5");
    });
}

void MakeHairMakeTool5View::onBigCombEnded(eng::Touch* touch) {
    const MAKE_HAIR_STEP step = getStep();
    // All ten big-comb paths, 3 to 12, are handed over for resetting, while only the current
    // step's two are tested for the stroke.
    const std::vector<eng::Node*> toolPaths = getHairChildren(pathNames(3, 12));
    if (!isBigCombStep(step)) {
        onRestPaths(toolPaths, kPathIdle);
        onLeaveToolAt(touch, kBigComb);
        return;
    }
    onEndCombStroke(touch, getPathsOf(step), toolPaths, kPathIdle,
                    static_cast<MAKE_HAIR_STEP>(step + 1), step == MAKE_HAIR_5_BIG_COMB_5,
                    [this, step]() {
                        // Passes 1 and 2 set strands 3 and 4, then 5 and 6; the comb has already
                        // set 1 and 2. Passes 3 to 5 make braids 1 to 3 out of these pairs.
                        const int pass = step - MAKE_HAIR_5_COMB;  // 1 to 5
                        if (pass <= 2) {
                            onSetStrand(2 * pass + 1, "toufa5_4");
                            onSetStrand(2 * pass + 2, "toufa5_5");
                        } else {
                            onBraid(pass - 2);
                        }
                    });
}

// The strand animations go by their anchor's tag; the one there before makes way.
eng::Node* MakeHairMakeTool5View::onSetStrand(int tag, const std::string& folder) {
    eng::Node* anchor = getTagged(kStrandAnchor, tag);
    eng::Node* container = getContainer(kStrands);
    if (!anchor || !container)
        return nullptr;
    // The armature's name has the same form as the container names, and for tag 1 it equals this
    // container's own name, so it must be looked up inside the container and not on the hair.
    const std::string name = "toufa_animate" + std::to_string(tag);
    if (eng::Node* old = container->getChildByName(name))
        old->removeFromParent();
    DragonBonesView* strand = addArmatureAt(container, kFolder + folder, anchor, 1);
    if (strand)
        strand->setName(name);
    return strand;
}

// Braid b gathers its two strands, plaits them 1 s later and shows its picture 2.5 s after
// that, in place of the braid before it.
void MakeHairMakeTool5View::onBraid(int braid) {
    // Braid 1 takes strands 1 and 2, braid 3 takes 5 and 6. Both are replaced by their gathering
    // animations under the same names.
    const int first = kStrandsPerBraid * braid - 1;
    onSetStrand(first, "toufa5_1");
    eng::Node* second = onSetStrand(first + 1, "toufa5_2");
    eng::WeakPtr<eng::Node> strands(getContainer(kStrands));
    eng::WeakPtr<eng::Node> braids(getContainer(kBraids));
    // The first braid is placed at its own picture "bianzi1"; later ones have separate anchors,
    // such as "bianzi_animate2".
    eng::WeakPtr<eng::Node> anchor(braid == 1
                                       ? getHairChild("bianzi1")
                                       : getHairChild("bianzi_animate" + std::to_string(braid)));
    eng::WeakPtr<eng::Node> shows(getHairChild("bianzi" + std::to_string(braid)));
    eng::WeakPtr<eng::Node> hides(braid > 1 ? getHairChild("bianzi" + std::to_string(braid - 1))
                                            : nullptr);
    const std::string firstName = "toufa_animate" + std::to_string(first);
    // Only the second strand is removed by the timer itself; the first is taken out by name in the
    // callback, so the pair disappears together as the plait begins.
    onRemoveAfter(second, kGatherTime, [=]() {
        if (eng::Node* box = strands.get()) {
            if (eng::Node* gathered = box->getChildByName(firstName))
                gathered->removeFromParent();
        }
        DragonBonesView* plait =
            addArmatureAt(braids.get(), std::string(kFolder) + "toufa5_3", anchor.get(), 1);
        // The picture appears only once the plait has played, and the previous braid is hidden at
        // that same moment, so the hair is not left without a braid between them.
        onRemoveAfter(plait, kPlaitTime, [shows, hides]() {
            if (eng::Node* node = shows.get())
                node->setOpacity(Marker::kDone);
            if (eng::Node* node = hides.get())
                node->setVisible(false);
        });
    });
}

void MakeHairMakeTool5View::onCurlerEnded(eng::Touch* touch) {
    const std::vector<eng::Node*> paths = getPathsOf(MAKE_HAIR_5_CURL);
    if (getStep() != MAKE_HAIR_5_CURL) {
        onRestPaths(paths, kPathIdle);
        return;
    }
    // The small curler makes curl 1 only; the big curler carries on from its first step with curl
    // 2.
    onEndCombStroke(
        touch, paths, paths, kPathIdle, MAKE_HAIR_5_BIG_CURL_1, false, [this]() { onCurl(1); },
        kBigCurler);
}

// The last pass keeps its step (entering it again does nothing) until the finish.
void MakeHairMakeTool5View::onBigCurlerEnded(eng::Touch* touch) {
    const MAKE_HAIR_STEP step = getStep();
    const std::vector<eng::Node*> toolPaths = getHairChildren(pathNames(14, 17));
    if (!isBigCurlStep(step)) {
        onRestPaths(toolPaths, kPathIdle);
        onLeaveToolAt(touch, kBigCurler);
        return;
    }
    // The first three passes make curls 2 to 4 and move one step on. The fourth makes no curl: it
    // passes its own step as the next one and starts the finish instead.
    const bool last = step == MAKE_HAIR_5_BIG_CURL_4;
    onEndCombStroke(
        touch, getPathsOf(step), toolPaths, kPathIdle,
        last ? step : static_cast<MAKE_HAIR_STEP>(step + 1), last,
        [this, step, last]() {
            if (last)
                onFinish();
            else
                onCurl(step - MAKE_HAIR_5_CURL + 1);
        },
        kBigCurler);
}

// Curl k takes the place of the dyed strand of tag k.
void MakeHairMakeTool5View::onCurl(int curl) {
    if (eng::Node* strand = getTagged(kStrand, curl))
        strand->setVisible(false);
    // The inner parentheses build a std::string first; adding the two character pointers directly
    // would not compile.
    if (eng::Node* anchor = getTagged(kCurlAnchor, curl))
        addArmatureAt(getContainer(kCurls), kFolder + ("juan" + std::to_string(curl)), anchor, 1);
}

// The step stays at the last curl until the finishing animation has played; the big curler is
// out of sight (put away by the release) and takes no drag meanwhile.
void MakeHairMakeTool5View::onFinish() {
    // The third braid serves as the anchor of the finishing animation, so it is hidden only after
    // the armature has been placed.
    eng::Node* lastBraid = getHairChild("bianzi3");
    DragonBonesView* finishing =
        addArmatureAt(getContainer(kCurls), std::string(kFolder) + "toufa5_6", lastBraid, 1);
    if (lastBraid)
        lastBraid->setVisible(false);
    eng::WeakPtr<eng::Node> finished(getHairChild("bianzi4"));
    eng::WeakPtr<MakeHairView> station(getStation());
    // The final picture is shown before the step changes to done. If the salon has gone by then,
    // the weak pointers read null and nothing happens.
    onRemoveAfter(finishing, kFinishTime, [finished, station]() {
        if (eng::Node* node = finished.get())
            node->setOpacity(Marker::kDone);
        if (MakeHairView* salon = station.get())
            salon->changeStep(MAKE_HAIR_DONE);
    });
}
