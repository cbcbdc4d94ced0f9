/*
 * Builds the title screen and leads from its start button to the map. The layout's "start" node
 * only takes the hits, while three armatures draw it in turn: an intro, an idle loop and a press
 * animation. Their node names let a later step find and remove the earlier ones. onTouchBegan
 * records the press, onTouchEnded closes the screen to further presses, and onStart waits out the
 * press animation before it changes the scene.
 */
#include "screens/HomeView.h"

#include "engine/actions/CallFunc.h"
#include "engine/actions/DelayTime.h"
#include "engine/actions/Sequence.h"
#include "engine/core/Engine.h"
#include "engine/scene/Sprite.h"
#include "framework/loaders/DragonBonesView.h"
#include "framework/loaders/LumoDragonBonesManager.h"
#include "framework/loaders/LumoReaderManager.h"
#include "framework/managers/LumoScreenManager.h"
#include "framework/managers/LumoSoundManager.h"
#include "framework/views/LumoEffectLayer.h"
#include "platform/consent/YinSiZhengCeShuPingView.h"
#include "platform/promo/MoreGamesView.h"
#include "screens/KeFuBtnView.h"
#include "screens/RateUsView.h"

namespace {
constexpr const char* kStart = "start";
constexpr const char* kStartAnimate = "start_animate";
// Our own name for the intro, so a press during it can take it away with its pending hand-over.
constexpr const char* kStartIntro = "start_intro";
constexpr float kButtonsY = 25;
// A factor on top of the 680 x 1024 screen scale, not a final scale: the two are multiplied where
// the notice is placed.
constexpr float kNoticeScale = 0.32f;
constexpr float kNoticeBottom = 5;

// Builds both file names from one name: "kc_an1" gives "kaichang/kc_an1/kc_an1_ske.json" and the
// matching "_tex.json". The callers pass 1 for an animation that runs once and -1 for a loop.
DragonBonesView* loadArmature(const char* name, int playTimes) {
    const std::string base = std::string("kaichang/") + name + "/" + name;
    return LumoDragonBonesManager::getActionNodeFromDragonBones(
        base + "_ske.json", base + "_tex.json", ALIGN_NONE, SCALE_NONE, playTimes);
}
}  // namespace

void HomeView::onRun() {
    eng::Node* background =
        LumoReaderManager::getNodeFromStudio680_1024("kaichang_bj.csb", ALIGN_CENTER, SCALE_COVER);
    setUIBgNode(background);
    addChild(background, 0);
    eng::Node* title =
        LumoReaderManager::getNodeFromStudio680_1024("kaichang.csb", ALIGN_CENTER, SCALE_FIT);
    setUINode(title);
    addChild(title, 0);

    // Invisible, yet still hit: the animations draw the button.
    if (eng::Node* start = title->getChildByName(kStart))
        start->setOpacity(1);

    // Both calls look up the UI node, so they have to come after setUINode.
    addRenAnimate();
    addStartAnimate();

    const eng::Window& window = eng::Engine::getInstance().getWindow();
    const float topInset = window.getTopInset();

    if (KeFuBtnView* kefu = eng::createView<KeFuBtnView>()) {
        addChild(kefu, 2);
        kefu->setPositionY(kefu->getPositionY() - topInset);
    }

    MoreGamesView* moreGames = eng::createView<MoreGamesView>();
    YinSiZhengCeShuPingView* policy = eng::createView<YinSiZhengCeShuPingView>();
    RateUsView* rate = eng::createView<RateUsView>();
    // A view that could not be made is skipped and the others still go in, at z 2 above the
    // background and title at 0.
    for (eng::Node* view : {static_cast<eng::Node*>(moreGames), static_cast<eng::Node*>(policy),
                            static_cast<eng::Node*>(rate)}) {
        if (view)
            addChild(view, 2);
    }
    for (eng::Node* view : {static_cast<eng::Node*>(rate), static_cast<eng::Node*>(moreGames),
                            static_cast<eng::Node*>(policy)}) {
        if (view)
            view->setPositionY(kButtonsY);
    }

    eng::Sprite* notice = eng::Sprite::create("zhuyi.png");
    notice->setName("zhuyi");
    addChild(notice);
    notice->setScale(LumoScreenManager::getScreenSmallScale680_1024() * kNoticeScale);
    // The anchor in the middle of the bottom edge makes the position below that of the picture's
    // foot: centred, 5 units above the bottom.
    notice->setAnchorPoint(eng::Vec2(0.5f, 0));
    notice->setPosition(window.getSize().width * 0.5f, kNoticeBottom);
}

// Adds the girl at z -2, beneath the button's armatures at -1. Her position (340, 512) is the
// middle of the 680 x 1024 layout.
void HomeView::addRenAnimate() {
    eng::Node* ui = getUINode();
    DragonBonesView* girl = loadArmature("kc_ren", -1);
    if (!ui || !girl)
        return;
    girl->setName("kc_ren");
    ui->addChild(girl, -2);
    girl->setPosition(340, 512);
}

// Plays the intro once at the button's position. A timer of kIntroLength, not the end of the
// animation, triggers the change to the idle loop, so that constant has to fit the intro's length.
void HomeView::addStartAnimate() {
    eng::Node* ui = getUINode();
    eng::Node* start = ui ? ui->getChildByName(kStart) : nullptr;
    DragonBonesView* intro = loadArmature("kc_an1", 1);
    if (!start || !intro)
        return;
    intro->setName(kStartIntro);
    ui->addChild(intro, -1);
    intro->setPosition(start->getPosition());

    // The callback runs 1.6 s later and must not keep the nodes alive, so it holds weak pointers
    // and gives up when the layout or its button is gone.
    eng::WeakPtr<eng::Node> weakUi(ui);
    eng::WeakPtr<eng::Node> weakIntro(intro);
    intro->runAction(eng::Sequence::create(
        {eng::DelayTime::create(kIntroLength), eng::CallFunc::create([weakUi, weakIntro]() {
             eng::Node* owner = weakUi.get();
             eng::Node* button = owner ? owner->getChildByName(kStart) : nullptr;
             if (!button)
                 return;
             if (DragonBonesView* idle = loadArmature("kc_an2", -1)) {
                 owner->addChild(idle, -1);
                 idle->setName(kStartAnimate);
                 idle->setPosition(button->getPosition());
             }
             // The intro goes last, once the idle loop is in place, so the button is not left
             // undrawn between them. This sequence runs on the intro itself, so removing it has to
             // be the final step.
             if (eng::Node* done = weakIntro.get())
                 done->removeFromParent();
         })}));
}

// Claims a touch only on the start button. Once the screen is closing it refuses every touch, so
// the switch to the map cannot be queued twice.
bool HomeView::onTouchBegan(eng::Touch* touch, eng::Event* /*event*/) {
    setClickNode(nullptr);
    if (getIsClose())
        return false;
    eng::Node* ui = getUINode();
    eng::Node* start = ui ? ui->getChildByName(kStart) : nullptr;
    if (!start || !getIsClickNode(start, touch->getLocation()))
        return false;
    setClickNode(start);
    return true;
}

void HomeView::onTouchEnded(eng::Touch* /*touch*/, eng::Event* /*event*/) {
    eng::Node* clicked = getClickNode();
    if (!clicked || clicked->getName() != kStart)
        return;
    // Any release after a press on the button counts.
    setIsClose(true);
    onStart();
}

void HomeView::onStart() {
    LumoSoundManager::getInstance()->onPlayEffect("click_btn.mp3");
    eng::Node* ui = getUINode();
    eng::Node* start = ui ? ui->getChildByName(kStart) : nullptr;
    if (!start)
        return;
    LumoEffectLayer::getInstance()->addParticle("kaichang/home_start.plist", start);
    // In the first 1.6 s the intro draws the button, after that the idle loop; removing both names
    // covers a press at either time.
    ui->removeChildByName(kStartAnimate, true);
    // A press during the intro: its hand-over would bring the idle loop back over the press.
    ui->removeChildByName(kStartIntro, true);

    // The switch waits on the press animation; on the screen itself if that could not be made.
    eng::Node* runner = this;
    if (DragonBonesView* press = loadArmature("kc_an3", 1)) {
        press->setName("start_press");
        ui->addChild(press, -1);
        press->setPosition(start->getPosition());
        runner = press;
    }
    // The callback captures nothing and goes through the screen manager, so it works the same
    // whichever node runs it.
    runner->runAction(
        eng::Sequence::create({eng::DelayTime::create(kStartDelay), eng::CallFunc::create([]() {
                                   LumoScreenManager::getInstance()->changeScene(SCENE_MAP, true);
                               })}));
}
