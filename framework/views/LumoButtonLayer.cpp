/*
 * Builds the buttons that lie over the screens and animates them: a gear that folds and unfolds a
 * menu, a Next button and an optional more-games view. getInstance builds everything once through
 * onRun; changeScene later sets what the current scene shows and folds the menu. Folding and
 * unfolding both end in runFoldMove, which first cancels what the node was doing, so quick taps
 * leave no stale hide behind. unfolded_ changes at once while the animations lag, and the touch
 * listener relies on it.
 */
#include "framework/views/LumoButtonLayer.h"

#include <cmath>

#include "engine/actions/CallFunc.h"
#include "engine/actions/DelayTime.h"
#include "engine/actions/EaseBackOut.h"
#include "engine/actions/Hide.h"
#include "engine/actions/MoveTo.h"
#include "engine/actions/RepeatForever.h"
#include "engine/actions/RotateTo.h"
#include "engine/actions/ScaleTo.h"
#include "engine/actions/Sequence.h"
#include "engine/actions/Show.h"
#include "engine/actions/Spawn.h"
#include "engine/base/Ref.h"
#include "engine/core/Engine.h"
#include "engine/input/TouchListener.h"
#include "engine/ui/ButtonMenu.h"
#include "engine/ui/ImageButton.h"
#include "framework/managers/LumoData.h"
#include "framework/managers/LumoEffectManager.h"
#include "framework/managers/LumoScreenManager.h"
#include "framework/managers/LumoSoundManager.h"
#include "framework/views/LumoBaseView.h"
#include "framework/views/LumoEffectLayer.h"
#include "framework/views/LumoMainLayer.h"
#include "framework/views/LumoRootLayers.h"
#include "framework/views/LumoUiLayer.h"
#include "platform/bridge/LumoSDKManager.h"

namespace {
constexpr const char* kClick = "click_btn.mp3";
constexpr float kMoveTime = 0.3f;
constexpr float kTurnBackTime = 0.1f;
// Two half turns last 0.3 s, the same as kMoveTime, so one gear hides just as the other one shows.
constexpr float kGearHalfTurn = 0.15f;
constexpr float kGearAngle = 60;
constexpr float kPulseTime = 1.5f;
// Extra distance between the last button of the column and the more-games button.
constexpr float kMoreGamesGap = 20;

void playClick() {
    LumoSoundManager::getInstance()->onPlayEffect(kClick);
}

std::function<LumoBaseView*()>& moreGamesFactory() {
    static std::function<LumoBaseView*()> factory;
    return factory;
}

std::function<LumoBaseView*()>& achievementFactory() {
    static std::function<LumoBaseView*()> factory;
    return factory;
}
}  // namespace

void LumoButtonLayer::setMoreGamesFactory(std::function<LumoBaseView*()> factory) {
    moreGamesFactory() = std::move(factory);
}

void LumoButtonLayer::setAchievementViewFactory(std::function<LumoBaseView*()> factory) {
    achievementFactory() = std::move(factory);
}

LumoButtonLayer* LumoButtonLayer::getInstance() {
    // onRun runs inside this static's initializer, so nothing it calls, the more-games factory
    // included, may call getInstance: re-entering the initializer is undefined behaviour.
    static LumoButtonLayer* instance = [] {
        LumoButtonLayer* layer = createRootLayer<LumoButtonLayer>();
        if (layer)
            layer->onRun();
        return layer;
    }();
    return instance;
}

void LumoButtonLayer::onRun() {
    scale_ = LumoScreenManager::getScreenSmallScale680_1024();
    // One picture fills all three picture arguments, and the member pointer lets every button
    // share this builder. The scale set here is read back through getScaleX when the HUD is
    // positioned.
    auto make = [this](const char* picture, void (LumoButtonLayer::*hook)(eng::ImageButton*)) {
        eng::ImageButton* button = eng::ImageButton::create(
            picture, picture, picture,
            [this, hook](eng::ImageButton* sender) { (this->*hook)(sender); });
        button->setScale(scale_);
        return button;
    };
    setOn_ = make("mainbtn_set_on.png", &LumoButtonLayer::onSetOn);
    setOff_ = make("mainbtn_set_off.png", &LumoButtonLayer::onSetOff);
    home_ = make("mainbtn_home.png", &LumoButtonLayer::onHome);
    achievement_ = make("mainbtn_achievement.png", &LumoButtonLayer::onAchievement);
    // The picture shows the present state and the hook brings the opposite one: tapping the
    // music-on button stops the sound.
    musicOn_ = make("mainbtn_music_on.png", &LumoButtonLayer::onMusicOff);
    musicOff_ = make("mainbtn_music_off.png", &LumoButtonLayer::onMusicOn);
    next_ = make("mainbtn_next.png", &LumoButtonLayer::onNext);
    common_ = make("mainbtn_common.png", &LumoButtonLayer::onCommon);
    map_ = make("mainbtn_map.png", &LumoButtonLayer::onMap);

    mainMenu_ = eng::ButtonMenu::create(
        {home_, achievement_, musicOn_, musicOff_, common_, map_, setOn_, setOff_});
    mainMenu_->setPosition(0, 0);
    addChild(mainMenu_);
    nextMenu_ = eng::ButtonMenu::create({next_});
    nextMenu_->setPosition(0, 0);
    addChild(nextMenu_);

    eng::Window& window = eng::Engine::getInstance().getWindow();
    const eng::Size& size = window.getSize();
    // The strip above the safe area (a notch) pushes the HUD line down.
    const float inset = std::trunc(window.getTopInset());
    // The drop grows with the window height while the inset is taken as it is. For a height of
    // 2048 and an inset of 80 the line is 2048 - 80 - 120 = 1848.
    const float line = size.height - inset - (size.height / 1024) * kLineDrop;

    // Half the button plus the margin, scaled, is kept free at the right edge: a width of 680, a
    // button 100 wide and scale 1 give x = 680 - 60 = 620.
    next_->setPosition(
        size.width - (next_->getContentSize().width / 2 + margin_) * next_->getScaleX(), line);
    next_->runAction(eng::RepeatForever::create(
        eng::Sequence::create({eng::ScaleTo::create(kPulseTime, 0.8f * scale_),
                               eng::ScaleTo::create(kPulseTime, 1.2f * scale_)})));
    // The whole menu is moved to the gear's place, so the targets used for folding are offsets
    // from the gear and {0, 0} lies behind it.
    mainMenu_->setPosition((setOn_->getContentSize().width / 2 + margin_) * setOn_->getScaleX(),
                           line);

    // The factory is asked only here, so one set after the first getInstance has no effect. A null
    // result leaves moreGames_ empty, which placeMoreGames accepts.
    if (LumoBaseView* moreGames = moreGamesFactory() ? moreGamesFactory()() : nullptr) {
        addChild(moreGames);
        moreGames_ = moreGames;
    }

    // Must follow the menu's placement and the more-games view, because placeMoreGames uses both.
    // The null sender keeps this first fold silent.
    onSetOff(nullptr);
    if (LumoSoundManager::getInstance()->getSoundFlag())
        onMusicOn(nullptr);
    else
        onMusicOff(nullptr);

    eng::Node* ccNode = eng::Node::create();
    ccNode->setName("cc_node");
    addChild(ccNode);
    ccNode_ = ccNode;
}

void LumoButtonLayer::onEnter() {
    eng::TouchListener* listener = eng::TouchListener::create();
    listener->setSwallowTouches(true);
    listener->onTouchBegan = [this](eng::Touch* t, eng::Event* e) { return onTouchBegan(t, e); };
    listener->onTouchMoved = [](eng::Touch*, eng::Event*) {};
    listener->onTouchEnded = [this](eng::Touch* t, eng::Event* e) { onTouchEnded(t, e); };
    listener->onTouchCancelled = [](eng::Touch*, eng::Event*) {};
    listener_.registerOnNode(listener, this);
    eng::Layer::onEnter();
}

void LumoButtonLayer::onExit() {
    listener_.unregister();
    eng::Layer::onExit();
}

bool LumoButtonLayer::onTouchBegan(eng::Touch* /*touch*/, eng::Event* /*event*/) {
    // Unfolded from the gear's tap until the next fold. The gear close button's visibility
    // stands for that only outside its 0.3 s turns: it shows late after an unfold and still
    // turns after a fold, and a folded menu lets touches pass to the screen.
    return isVisible() && unfolded_;
}

// The fold waits for the finger to lift; a cancelled touch leaves the menu unfolded.
void LumoButtonLayer::onTouchEnded(eng::Touch* /*touch*/, eng::Event* /*event*/) {
    onSetOff(nullptr);
}

// The margin is scaled along with the button: a gear 90 wide at scale 0.5 gives (90 + 10) * 0.5 =
// 50.
float LumoButtonLayer::getSpacing() const {
    return (setOn_->getContentSize().width + margin_) * scale_;
}

void LumoButtonLayer::moveButton(eng::ImageButton* button, const eng::Vec2& target, float angle,
                                 bool hide) {
    // The running actions are stopped in this call, so nothing is left to overwrite the scale
    // restored after it. The more-games view goes to runFoldMove directly and keeps its own scale.
    runFoldMove(button, target, angle, hide);
    button->setScale(scale_);
}

void LumoButtonLayer::runFoldMove(eng::Node* node, const eng::Vec2& target, float angle,
                                  bool hide) {
    // Also cancels a Hide still pending from a fold; without this, unfolding within its 0.4 s
    // would let the button vanish after it had been shown.
    node->stopAllActions();
    std::vector<eng::FiniteTimeAction*> steps = {
        eng::Spawn::create({eng::EaseBackOut::create(eng::MoveTo::create(kMoveTime, target)),
                            eng::RotateTo::create(kMoveTime, angle)}),
        eng::RotateTo::create(kTurnBackTime, 0)};
    // Hiding is the last step of the sequence, so the button stays visible for the whole 0.3 s
    // move and the 0.1 s turn back.
    if (hide)
        steps.push_back(eng::Hide::create());
    node->runAction(eng::Sequence::create(steps));
}

void LumoButtonLayer::turnGear(eng::Node* gear) {
    // Drops a Show still waiting from showLater, which would otherwise compete with the Hide at
    // the end of this turn.
    gear->stopAllActions();
    gear->runAction(
        eng::Sequence::create({eng::RotateTo::create(kGearHalfTurn, kGearAngle),
                               eng::RotateTo::create(kGearHalfTurn, 0), eng::Hide::create()}));
}

void LumoButtonLayer::showLater(eng::Node* gear) {
    // Drops the Hide of an unfinished turn, so a gear that is due to appear is not hidden again.
    gear->stopAllActions();
    gear->runAction(
        eng::Sequence::create({eng::DelayTime::create(kMoveTime), eng::Show::create()}));
}

void LumoButtonLayer::placeMoreGames(int steps) {
    LumoBaseView* moreGames = moreGames_.get();
    if (!moreGames)
        return;
    // The more-games view is a child of the layer, not of the menu, so the gear's position has to
    // be added to the offset. With a spacing of 100, three steps put it 3 * 100 + 20 = 320 below
    // the gear.
    const eng::Vec2& gear = mainMenu_->getPosition();
    const eng::Vec2 target(gear.x, gear.y - (steps * getSpacing() + kMoreGamesGap));
    runFoldMove(moreGames, target, -kGearAngle, false);
}

void LumoButtonLayer::onSetOn(eng::ImageButton* /*sender*/) {
    playClick();
    // Set before any animation ends, so a touch outside folds the menu from the first frame on.
    unfolded_ = true;
    const float h = getSpacing();
    const bool sound = LumoSoundManager::getInstance()->getSoundFlag();
    turnGear(setOn_);
    showLater(setOff_);
    achievement_->setVisible(true);
    moveButton(achievement_, {h, 0}, kGearAngle, false);
    home_->setVisible(true);
    moveButton(home_, {2 * h, 0}, kGearAngle, false);
    // Both music buttons make the same move, though only one is visible, so switching the sound
    // later swaps them in place.
    musicOn_->setVisible(sound);
    moveButton(musicOn_, {0, -h}, -kGearAngle, false);
    musicOff_->setVisible(!sound);
    moveButton(musicOff_, {0, -h}, -kGearAngle, false);
    common_->setVisible(true);
    moveButton(common_, {0, -2 * h}, -kGearAngle, false);
    // The map button's visibility is left alone here because changeScene decides it by scene. The
    // more-games view goes one step further down when the map button is there.
    moveButton(map_, {0, -4 * h}, -kGearAngle, false);
    placeMoreGames(map_->isVisible() ? 5 : 4);
}

void LumoButtonLayer::onSetOff(eng::ImageButton* sender) {
    if (sender)
        playClick();
    unfolded_ = false;
    const float h = getSpacing();
    showLater(setOn_);
    turnGear(setOff_);
    // The achievement button stays beside the gear in both states, so it is moved to the same
    // target and not hidden.
    moveButton(achievement_, {h, 0}, kGearAngle, false);
    moveButton(home_, {0, 0}, kGearAngle, true);
    moveButton(musicOn_, {0, 0}, -kGearAngle, true);
    moveButton(musicOff_, {0, 0}, -kGearAngle, true);
    moveButton(common_, {0, 0}, -kGearAngle, true);
    // Folded, the map button rises from four steps below the gear to two. It is not hidden, since
    // Hide would override the choice made in changeScene.
    moveButton(map_, {0, -2 * h}, -kGearAngle, false);
    placeMoreGames(map_->isVisible() ? 3 : 2);
}

void LumoButtonLayer::changeScene() {
    const CURRENTSCENE scene = LumoScreenManager::getInstance()->getCurrentScene();
    setVisible(scene != SCENE_LOGO && scene != SCENE_HOME);
    next_->setVisible(scene != SCENE_MAP && scene != SCENE_SHOW);
    map_->setVisible(scene != SCENE_MAP);
    // Comes after the map button's visibility is set, because the fold reads it to place the
    // more-games view: on SCENE_MAP it sits two steps down, elsewhere three.
    onSetOff(nullptr);
}

void LumoButtonLayer::setNextVisible(bool show) {
    // Asking again for a Next that already shows must not repeat the particles and the sound.
    if (next_->isVisible() && show)
        return;
    next_->setVisible(show);
    if (!show)
        return;
    LumoEffectLayer::getInstance()->addParticle("xiaoxing.plist", next_);
    LumoSoundManager::getInstance()->onPlayEffect("lingling.mp3");
}

void LumoButtonLayer::onHome(eng::ImageButton* /*sender*/) {
    // Folding first clears unfolded_, so the layer no longer claims touches when the scene switch
    // begins.
    onSetOff(nullptr);
    LumoScreenManager::getInstance()->changeScene(SCENE_HOME, true);
    playClick();
}

void LumoButtonLayer::onMap(eng::ImageButton* /*sender*/) {
    onSetOff(nullptr);
    LumoScreenManager::getInstance()->changeScene(SCENE_MAP, true);
    playClick();
}

void LumoButtonLayer::onAchievement(eng::ImageButton* /*sender*/) {
    // A new view is made for each tap. With no factory, or a null view, the click and the squash
    // still follow.
    if (LumoBaseView* view = achievementFactory() ? achievementFactory()() : nullptr)
        LumoUiLayer::getInstance()->addSUINode(view, ADD_UI_POP);
    playClick();
    LumoEffectManager::getInstance()->playToFlatToInit(achievement_, scale_, scale_);
}

void LumoButtonLayer::onCommon(eng::ImageButton* /*sender*/) {
    LumoSDKManager::showCommon();
    playClick();
    LumoEffectManager::getInstance()->playToFlatToInit(common_, scale_, scale_);
}

void LumoButtonLayer::onMusicOff(eng::ImageButton* /*sender*/) {
    playClick();
    LumoSoundManager::getInstance()->onStopSound();
    showSoundButton(musicOff_);
}

void LumoButtonLayer::onMusicOn(eng::ImageButton* /*sender*/) {
    playClick();
    LumoSoundManager::getInstance()->onPlaySound();
    showSoundButton(musicOn_);
}

void LumoButtonLayer::showSoundButton(eng::ImageButton* pressed) {
    // The flag is read back after the sound manager was called, and the second button is derived
    // from the first, so exactly one of the two is visible.
    musicOn_->setVisible(LumoSoundManager::getInstance()->getSoundFlag());
    musicOff_->setVisible(!musicOn_->isVisible());
    LumoEffectManager::getInstance()->playToFlatToInit(pressed, scale_, scale_);
}

void LumoButtonLayer::onNext(eng::ImageButton* /*sender*/) {
    playClick();
    // The screen may hold Next back for a phase of its own (the hair salon's washing).
    auto* screen = dynamic_cast<LumoBaseView*>(LumoMainLayer::getInstance()->getUINode());
    // The cast gives null when there is no screen or when it is not a LumoBaseView; Next then goes
    // straight to the map.
    if (screen && !screen->onNextPressed())
        return;
    LumoScreenManager::getInstance()->changeScene(SCENE_MAP, true);
}

bool LumoButtonLayer::getCanBeShowFull() {
    // Asking uses up the permission, so call this only when an interstitial would really follow.
    // After a true at 0 s, a call at 10 s gets false and one at 31 s gets true again. Refused
    // calls start no timer and so do not lengthen the pause.
    const bool allowed = isCanShowFull_;
    if (allowed) {
        isCanShowFull_ = false;
        if (eng::Node* ccNode = ccNode_.get()) {
            ccNode->runAction(eng::Sequence::create(
                {eng::DelayTime::create(kInterstitialPause),
                 eng::CallFunc::create([this]() { isCanShowFull_ = true; })}));
        }
    }
    return allowed;
}

// Only schedules the clearing; the flag is not set to true here.
void LumoButtonLayer::setBannerClose() {
    eng::Node* ccNode = ccNode_.get();
    if (!ccNode)
        return;
    ccNode->runAction(eng::Sequence::create(
        {eng::DelayTime::create(kBannerPause),
         eng::CallFunc::create([]() { LumoData::getInstance()->setBannerClose(false); })}));
}
