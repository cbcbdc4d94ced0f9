/*
 * Plays the sauna from the robe to the drink, one step at a time. Entering a step brings in a
 * picker or the juicer, or leaves the station waiting for a touch on the one object that step
 * allows. Choices made in the tool bar and the pop-ups are stored in LumoData, and the add methods
 * read them back to dress the scene. The pours and the drink are timed sequences whose last
 * callbacks change the step, so the step number decides both what can be touched and what an
 * ending animation leads to.
 */
#include "stations/sauna_spa/SaunaView.h"

#include <optional>
#include <string>

#include "engine/actions/CallFunc.h"
#include "engine/actions/DelayTime.h"
#include "engine/actions/FadeTo.h"
#include "engine/actions/MoveTo.h"
#include "engine/actions/RemoveSelf.h"
#include "engine/actions/ScaleTo.h"
#include "engine/actions/Sequence.h"
#include "engine/actions/Spawn.h"
#include "engine/core/Engine.h"
#include "engine/particles/ParticleSystem.h"
#include "engine/scene/Sprite.h"
#include "framework/loaders/LumoReaderManager.h"
#include "framework/managers/LumoData.h"
#include "framework/managers/LumoEffectManager.h"
#include "framework/managers/LumoHeadManager.h"
#include "framework/managers/LumoSoundManager.h"
#include "framework/toolkit/EyeBlink.h"
#include "framework/toolkit/Marker.h"
#include "framework/views/LumoButtonLayer.h"
#include "screens/StationEnd.h"
#include "stations/sauna_spa/SaunaLuZiView.h"
#include "stations/sauna_spa/SaunaPictures.h"
#include "stations/sauna_spa/SaunaShuiTongView.h"
#include "stations/sauna_spa/SaunaToolView.h"
#include "stations/sauna_spa/SaunaZhaZhiView.h"

namespace {
constexpr const char* kStove = "luzi/luzi";
constexpr const char* kStones = "luzi/shitou";
constexpr const char* kBucket = "shuitong/shuitong";
constexpr const char* kBucketWater = "shuitong/shui";
constexpr const char* kLadle = "shuitong/shao";
constexpr const char* kLadleWater = "shuitong/shao/shaozi_shui";
// The cup exists twice, on its place and at the mouth, each with its own picture and juice node.
constexpr const char* kCup = "beizi";
constexpr const char* kCupPicture = "beizi/beizi";
constexpr const char* kCupJuice = "beizi/shuiguo";
constexpr const char* kMouthCup = "beizi_zui";
constexpr const char* kMouthCupPicture = "beizi_zui/beizi";
constexpr const char* kMouthCupJuice = "beizi_zui/shuiguo";
constexpr const char* kRobe = "ren/yifu";
constexpr const char* kEyelid = "ren/yanpi";
constexpr const char* kEye = "ren/yanjing";
// These three nodes hold the particles of the pours. Heat and steam are emptied between the two
// pours, the smoke is not.
constexpr const char* kHeat = "reqi";
constexpr const char* kSteam = "wuqi";
constexpr const char* kSmoke = "yanwu";
constexpr const char* kPourSound = "daoshui.mp3";
constexpr const char* kSteamSound = "zhengqi.mp3";
constexpr const char* kDrinkSound = "heshui.mp3";
constexpr const char* kLaughSound = "xiao.mp3";

void sparkle(eng::Node* node) {
    LumoEffectManager::getInstance()->addDressUpPar(node);
}

// Shows the node with `picture` and sparkles while the choice is made, hides it otherwise.
void showChoice(eng::Node* node, int choice, const std::string& picture) {
    if (!node)
        return;
    // Zero means that nothing is chosen yet; the picture name is then ignored, so callers may
    // build it from 0.
    if (choice <= 0) {
        node->setVisible(false);
        return;
    }
    node->setVisible(true);
    SaunaPictures::setPicture(node, picture);
    sparkle(node);
}
}  // namespace

// The hints of the steps played on the station itself: a tap hint names one node, a drag hint the
// start and then the target. Steps without a row here, such as the robe's, are served by the tool
// bar or the juicer.
std::vector<StepRow> SaunaView::stepRows() {
    // The bar lights no tools: its pickers come in by the steps' own part.
    const std::optional<std::string> noTool;
    return {{SAUNA_STEP_STOVE, StepHint::Tap, {kStones}, noTool},  // the stones' place
            {SAUNA_STEP_BUCKET, StepHint::Tap, {kBucket}, noTool},
            {SAUNA_STEP_LADLE, StepHint::Drag, {kLadle, kStones}, noTool},
            {SAUNA_STEP_LADLE_AGAIN, StepHint::Drag, {kLadle, kStones}, noTool},
            {SAUNA_STEP_DRINK, StepHint::Drag, {kCup, kMouthCup}, noTool}};
}

void SaunaView::onRun() {
    addLayout("1_bj.csb", ALIGN_CENTER, SCALE_COVER, LayoutRole::Background);
    addLayout("1.csb", ALIGN_BOTTOM_MIDDLE, SCALE_FIT, LayoutRole::Foreground, LayoutPlay::Looped);

    if (SaunaToolView* bar = eng::createView<SaunaToolView>()) {
        toolView_ = bar;
        addChild(bar);
    }

    // The choices live in a singleton and would outlast this view, so they are cleared before the
    // four calls below read them. With all of them at 0, the stones, cup and robe are hidden and
    // the water gets its plain picture.
    LumoData* data = LumoData::getInstance();
    data->setShiTouNum(0);
    data->setBeiZiNum(0);
    data->setShuiGuoNum(0);
    data->setYuPaoNum(0);
    data->setBaoYangShuiNum(0);
    addLuZi();
    addShui();
    addBeiZi();
    addYiFu();

    LumoButtonLayer::getInstance()->setNextVisible(false);
    if (eng::Node* juice = findUINode(kCupJuice))
        juice->setVisible(false);
    // The cup at the mouth is made absent by opacity, not by visibility, because it has to be hit
    // as the drag's target in the drink step.
    if (eng::Node* mouth = findUINode(kMouthCup))
        mouth->setOpacity(Marker::kAbsent);
    onEye();
    runAfter(kFirstStepDelay, [this]() { changeStep(SAUNA_STEP_ROBE); });
}

// Called at the start with no stones and again by the stove pop-up once they are heated. Choice 3
// shows "1/1/shitou_hong3.png", the glowing picture.
void SaunaView::addLuZi() {
    const int stones = LumoData::getInstance()->getShiTouNum();
    showChoice(findUINode(kStones), stones, SaunaPictures::numbered("1/1/shitou_hong", stones));
}

void SaunaView::addShui() {
    LumoData* data = LumoData::getInstance();
    const int lotion = data->getBaoYangShuiNum();
    eng::Node* water = findUINode(kBucketWater);
    // The water stays visible without a lotion too: number 0 gives "1/1/shui0.png". That is why
    // showChoice is not used here.
    SaunaPictures::setPicture(water, SaunaPictures::numbered("1/1/shui", lotion));
    SaunaPictures::setPicture(findUINode(kLadleWater),
                              SaunaPictures::numbered("1/1/shaozi_shui", lotion));
    // The stones come first in the game: the plain water of the start does not sparkle.
    if (data->getShiTouNum() > 0 && water)
        sparkle(water);
}

void SaunaView::addBeiZi() {
    const int cup = LumoData::getInstance()->getBeiZiNum();
    showChoice(findUINode(kCupPicture), cup, SaunaPictures::numbered("1/1/beizi", cup));
}

void SaunaView::addYiFu() {
    const int robe = LumoData::getInstance()->getYuPaoNum();
    showChoice(findUINode(kRobe), robe, SaunaPictures::numbered("1/1/yuyi", robe));
}

void SaunaView::onEye() {
    EyeBlink::start(findUINode(kEyelid), findUINode(kEye));
}

// Does what a step needs on entry. Steps that fall to the default, such as the stove or the ladle,
// need nothing here and wait for the touch handlers.
void SaunaView::onEnterStep(int step) {
    SaunaToolView* bar = getToolView();
    switch (step) {
        case SAUNA_STEP_ROBE:
            if (bar)
                bar->addYiFu();
            break;
        case SAUNA_STEP_CUP:
            if (bar)
                bar->addBeiZi();
            break;
        case SAUNA_STEP_JUICER:
            if (SaunaZhaZhiView* juicer = eng::createView<SaunaZhaZhiView>()) {
                // The name is how the tool bar's fruit tap and addDaoGuoZhiAction find the juicer
                // again, as the station keeps no pointer to it here.
                juicer->setName(SaunaZhaZhiView::kName);
                addSUINode(juicer, ADD_UI_POP);
            }
            if (bar)
                bar->setLocalZOrder(kRaisedToolBarZ);
            break;
        case SAUNA_STEP_FRUIT:
            if (bar)
                bar->addShuiGuo();
            break;
        case SAUNA_STEP_JUG_BACK:
        case SAUNA_STEP_SWITCH:
        case SAUNA_STEP_POUR_JUICE:
            // These steps are played inside the juicer, so they are passed on to it; without an
            // open juicer they do nothing here.
            if (SaunaZhaZhiView* juicer = SaunaZhaZhiView::findIn(this))
                juicer->changeStep(static_cast<SAUNA_STEP>(step));
            break;
        case SAUNA_STEP_DONE:
            StationEnd::show(this, StationEnd::kPoints);
            break;
        default:
            break;
    }
}

// The current step alone decides what can be touched, so the bucket, for example, does not react
// during the stove step. Steps played elsewhere return false and leave the touch unclaimed.
bool SaunaView::onTouchBegan(eng::Touch* touch, eng::Event* /*event*/) {
    setClickNode(nullptr);
    const eng::Vec2 at = touch->getLocation();
    // Remembers the node for onTouchEnded, which opens the pop-up on release.
    auto press = [&](const char* path) {
        eng::Node* node = findUINode(path);
        if (!getIsClickNode(node, at))
            return false;
        LumoHeadManager::getInstance()->removeClickHead();
        setClickNode(node);
        return true;
    };
    // Starts a drag; the rest of it is handled in onTouchMoved, which looks for the target.
    auto drag = [&](const char* path) {
        eng::Node* node = findUINode(path);
        if (!getIsClickNode(node, at))
            return false;
        LumoHeadManager::getInstance()->removeMoveHead(MOVEHEAD_REMOVE);
        setDropNode(node);
        onDropBegin(touch, "", false, false);
        return true;
    };
    switch (getStep()) {
        case SAUNA_STEP_STOVE:
            // The press is tested on the stove itself, although the hint points at the stones'
            // place, where the stones are still hidden.
            return press(kStove);
        case SAUNA_STEP_BUCKET:
            return press(kBucket);
        case SAUNA_STEP_LADLE:
        case SAUNA_STEP_LADLE_AGAIN:
            return drag(kLadle);
        case SAUNA_STEP_DRINK:
            return drag(kCup);
        default:
            return false;
    }
}

void SaunaView::onTouchMoved(eng::Touch* touch, eng::Event* /*event*/) {
    eng::Node* dragged = getDropNode();
    eng::Sprite* copy = getDropingView();
    // Once the target has been reached the copy is hidden, and further moves of the same touch end
    // here.
    if (!dragged || !copy || !copy->isVisible())
        return;
    const eng::Vec2 at = touch->getLocation();
    // Reaching the target ends the drag's work at once; the hidden copy stops a second start.
    if (dragged == findUINode(kLadle) && getIsClickNode(findUINode(kStones), at)) {
        copy->setVisible(false);
        // The ladle disappears while the pour animation plays; addDaoShuiAction shows it again
        // afterwards, as it is needed for the second pour.
        dragged->setOpacity(0);
        addDaoShuiAction();
    } else if (dragged == findUINode(kCup) && getIsClickNode(findUINode(kMouthCup), at)) {
        copy->setVisible(false);
        // Unlike the ladle, the cup is not shown again by the drink that follows: the one at the
        // mouth takes its place.
        dragged->setOpacity(0);
        addHeAction();
    }
    onDropMove(touch);
}

void SaunaView::onTouchEnded(eng::Touch* touch, eng::Event* /*event*/) {
    // This also runs after a successful drop, since the drag still has to be ended when its copy
    // is hidden.
    if (getDropNode())
        onDropEnd(touch);
    eng::Node* pressed = getClickNode();
    if (!pressed)
        return;
    setClickNode(nullptr);
    // The release point is not tested: a press on the stove or the bucket counts.
    if (pressed == findUINode(kStove))
        openPopup(eng::createView<SaunaLuZiView>(), pressed);
    else if (pressed == findUINode(kBucket))
        openPopup(eng::createView<SaunaShuiTongView>(), pressed);
}

void SaunaView::openPopup(LumoBaseView* popup, eng::Node* from) {
    if (!popup)
        return;
    // The pop-up grows out of the object it belongs to.
    if (eng::Node* ui = popup->getUINode()) {
        // The layout's final place and scale have to be read before they are overwritten below, as
        // they are the end of the opening move.
        const eng::Vec2 place = ui->getPosition();
        const float scaleX = ui->getScaleX();
        const float scaleY = ui->getScaleY();
        // The object's world position is turned into the station's own coordinates, since the
        // pop-up becomes a child of the station. It starts there at scale 0 and grows on its way
        // to its place.
        ui->setPosition(convertToNodeSpace(from->getWorldPosition()));
        ui->setScale(0);
        ui->runAction(
            eng::Spawn::create({eng::MoveTo::create(kPopupOpenDuration, place),
                                eng::ScaleTo::create(kPopupOpenDuration, scaleX, scaleY)}));
    }
    addChild(popup);
}

// The particle sits at the holder's origin and becomes its child, so emptying the holder removes
// it. A missing holder is skipped.
void SaunaView::addParticle(const char* holder, const char* file) {
    eng::Node* node = findUINode(holder);
    if (!node)
        return;
    eng::ParticleSystem* particle = eng::ParticleSystem::create(file);
    particle->setPosition(0, 0);
    node->addChild(particle);
}

// Pours the ladle over the stones and serves both ladle steps. Sounds, pour animation and heat
// start at once; steam and smoke follow when the pour ends, together with the step change.
void SaunaView::addDaoShuiAction() {
    LumoSoundManager* sound = LumoSoundManager::getInstance();
    sound->onPlayLoopEffect(kPourSound);
    sound->onPlayLoopEffect(kSteamSound);
    const int lotion = LumoData::getInstance()->getBaoYangShuiNum();
    // Each lotion has its own animation file: lotion 2 plays "1_daoshui_animate2.csb".
    eng::Node* pour = LumoReaderManager::getActionNodeFromStudio(
        "1_daoshui_animate" + std::to_string(lotion) + ".csb", ALIGN_NONE, SCALE_NONE, false);
    getUINode()->addChild(pour);
    addParticle(kHeat, "reqi.plist");

    auto poured = [this]() {
        LumoSoundManager* sound = LumoSoundManager::getInstance();
        sound->onStopLoopEffect(kPourSound);
        sound->onStopLoopEffect(kSteamSound);
        if (eng::Node* ladle = findUINode(kLadle))
            ladle->setOpacity(Marker::kDone);
        addParticle(kSteam, "wuqi.plist");
        eng::Node* smoke = findUINode(kSmoke);
        // The smoke of the first pour is still there at the second, so it is added just once;
        // otherwise the two would pile up.
        if (smoke && smoke->getChildrenCount() == 0)
            addParticle(kSmoke, "yanwu.plist");
        // The same pour leads to different steps: the first, in the ladle step, goes on to the
        // cup, the second to the drink. In any other step the pour changes nothing.
        if (getStep() == SAUNA_STEP_LADLE)
            changeStep(SAUNA_STEP_CUP);
        else if (getStep() == SAUNA_STEP_LADLE_AGAIN)
            changeStep(SAUNA_STEP_DRINK);
    };
    pour->runAction(
        eng::Sequence::create({eng::DelayTime::create(kPourDuration), eng::CallFunc::create(poured),
                               eng::RemoveSelf::create()}));
}

// Pours the chosen juice into the cup while the juicer slides away. Three timers run side by side:
// the slide hides the juicer, the pour's end removes it, and the settle delay opens the second
// ladle step.
void SaunaView::addDaoGuoZhiAction() {
    LumoSoundManager::getInstance()->onPlayLoopEffect(kPourSound);
    LumoData* data = LumoData::getInstance();
    eng::Node* pour = LumoReaderManager::getActionNodeFromStudio(
        "1_daoguozhi_animate" + std::to_string(data->getShuiGuoNum()) + ".csb", ALIGN_NONE,
        SCALE_NONE, false);
    getUINode()->addChild(pour);

    if (eng::Node* juicer = getChildByName(SaunaZhaZhiView::kName)) {
        const float width = eng::Engine::getInstance().getWindow().getSize().width;
        // The juicer moves left by one window width: with a width of 1000 it ends at x = -1000. It
        // is hidden first and removed by the pour's callback.
        juicer->runAction(
            eng::Sequence::create({eng::MoveTo::create(kJuicerSlideDuration, eng::Vec2(-width, 0)),
                                   eng::CallFunc::create([this]() {
                                       if (eng::Node* gone = getChildByName(SaunaZhaZhiView::kName))
                                           gone->setVisible(false);
                                   })}));
    }
    auto poured = [this]() {
        // The juicer is looked up again by name instead of being captured, so a juicer that has
        // gone in the meantime is simply skipped.
        LumoSoundManager::getInstance()->onStopLoopEffect(kPourSound);
        if (eng::Node* juicer = getChildByName(SaunaZhaZhiView::kName))
            juicer->removeFromParent();
    };
    pour->runAction(
        eng::Sequence::create({eng::DelayTime::create(kPourDuration), eng::CallFunc::create(poured),
                               eng::RemoveSelf::create()}));

    if (eng::Node* juice = findUINode(kCupJuice)) {
        juice->setVisible(true);
        // The juice picture depends on both choices, the cup for its shape and the fruit for its
        // content, so both numbers have to be stored by now.
        SaunaPictures::setPicture(juice,
                                  SaunaPictures::juice(data->getBeiZiNum(), data->getShuiGuoNum()));
        juice->setOpacity(0);
        juice->runAction(eng::FadeTo::create(kPourDuration, Marker::kDone));
    }
    runAfter(kJuiceSettleDelay, [this]() {
        // Clears the first pour's heat and steam, so that the second pour starts with empty
        // holders and does not stack its particles on old ones.
        for (const char* holder : {kHeat, kSteam}) {
            if (eng::Node* node = findUINode(holder))
                node->removeAllChildren();
        }
        changeStep(SAUNA_STEP_LADLE_AGAIN);
    });
}

// Shows the chosen cup at the mouth and drinks it by fading its juice out; a laugh and a short
// wait follow, and then the station is done. Both mouth nodes are needed, as the whole sequence
// runs on the juice.
void SaunaView::addHeAction() {
    eng::Node* mouth = findUINode(kMouthCup);
    eng::Node* juice = findUINode(kMouthCupJuice);
    if (!mouth || !juice)
        return;
    LumoData* data = LumoData::getInstance();
    mouth->setOpacity(Marker::kDone);
    SaunaPictures::setPicture(findUINode(kMouthCupPicture),
                              SaunaPictures::numbered("1/1/beizi", data->getBeiZiNum()));
    LumoSoundManager::getInstance()->onPlayLoopEffect(kDrinkSound);
    SaunaPictures::setPicture(juice,
                              SaunaPictures::juice(data->getBeiZiNum(), data->getShuiGuoNum()));

    // The cup is hidden long after this method has returned, so it is held weakly and checked
    // again in the callback.
    eng::WeakPtr<eng::Node> cup(mouth);
    juice->runAction(eng::Sequence::create(
        {eng::FadeTo::create(kDrinkDuration, 0), eng::CallFunc::create([cup]() {
             LumoSoundManager* sound = LumoSoundManager::getInstance();
             sound->onPlayEffect(kLaughSound);
             sound->onStopLoopEffect(kDrinkSound);
             // The cup is hidden rather than removed: the juice below it still has to run the
             // delay and the change to the done step, and would go with it.
             if (eng::Node* held = cup.get())
                 held->setVisible(false);
         }),
         eng::DelayTime::create(kAfterDrinkDelay),
         eng::CallFunc::create([this]() { changeStep(SAUNA_STEP_DONE); })}));
}
