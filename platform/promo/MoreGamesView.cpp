/*
 * Decorates the layout's button sprite with repeating actions and opens the more-apps page when it
 * is pressed. addAction does the work for both variants: the icon cycle and the sparkle are
 * shared, and isTitleButton() decides whether the pop-out and the delayed entrance follow. The
 * number of the current icon picture is common to all buttons.
 */
#include "platform/promo/MoreGamesView.h"

#include "engine/actions/CallFunc.h"
#include "engine/actions/DelayTime.h"
#include "engine/actions/MoveTo.h"
#include "engine/actions/RepeatForever.h"
#include "engine/actions/Sequence.h"
#include "engine/particles/ParticleSystem.h"
#include "engine/scene/Sprite.h"
#include "platform/promo/AddMoreView.h"
#include "platform/promo/AppView.h"

namespace {
constexpr const char* kButton = "moregames";
constexpr int kIconTag = 0;

// One count for the process. A new button starts with picture 1 but then follows the count: if
// that stands at 4, its first step shows picture 5.
int& iconNumber() {
    static int number = 1;
    return number;
}

std::string iconPicture(int number) {
    return "moregames/" + std::to_string(number) + ".png";
}
}  // namespace

int MoreGamesView::getIconNumber() {
    return iconNumber();
}

void MoreGamesView::onRun() {
    addLayout("moregames/moregames.csb", ALIGN_LEFT_BOTTOM, SCALE_WIDTH);
    addAction();
}

void MoreGamesView::addAction() {
    auto* button = dynamic_cast<eng::Sprite*>(findUINode(kButton));
    eng::Node* ui = getUINode();
    if (!button || !ui)
        return;
    button->setTexture("moregames/mainbtn_more_zh.png");
    const eng::Size& box = button->getContentSize();

    eng::Sprite* icon = eng::Sprite::create(iconPicture(1));
    icon->setName("icon");
    icon->setPosition(box.width / 2, box.height / 2);
    icon->setTag(kIconTag);
    icon->setScale(kIconScale);
    // Below the button's own z, so the button's picture covers the icon's edges.
    button->addChild(icon, -1);
    button->runAction(eng::RepeatForever::create(eng::Sequence::create(
        {eng::DelayTime::create(kIconStep), eng::CallFunc::create([button]() {
             int& number = iconNumber();
             // Runs 1 to 7 and back to 1, a round of 7 * 0.75 = 5.25 s.
             number = number >= kIconPictures ? 1 : number + 1;
             if (auto* shown = dynamic_cast<eng::Sprite*>(button->getChildByTag(kIconTag)))
                 shown->setTexture(iconPicture(number));
         })})));

    // Clockwise around the button's box from its upper-left corner, one side a second.
    const eng::Vec2 p = button->getPosition();
    // Half the button's size as drawn: a box of 200 by 100 at scale 0.4 gives w = 40 and h = 20.
    const float w = box.width / 2 * button->getScaleX();
    const float h = box.height / 2 * button->getScaleY();
    eng::ParticleSystem* sparkle = eng::ParticleSystem::create("moregames/anniu_gen.plist");
    ui->addChild(sparkle);
    sparkle->setPosition(p.x - w, p.y + h);
    // The fourth leg ends where the first begins, so the laps, 4 s each, join without a jump.
    sparkle->runAction(eng::RepeatForever::create(
        eng::Sequence::create({eng::MoveTo::create(kSparkleLeg, {p.x + w, p.y + h}),
                               eng::MoveTo::create(kSparkleLeg, {p.x + w, p.y - h}),
                               eng::MoveTo::create(kSparkleLeg, {p.x - w, p.y - h}),
                               eng::MoveTo::create(kSparkleLeg, {p.x - w, p.y + h})})));

    if (!isTitleButton())
        return;
    if (AddMoreView* popOut = AddMoreView::create()) {
        // At z -10 it lies behind the icon too. The entrance finds it again by this name.
        popOut->setPosition(box.width / 2, box.height / 2);
        button->addChild(popOut, -10, "addMoreView");
    }
    button->setVisible(false);
    button->runAction(eng::Sequence::create(
        {eng::DelayTime::create(kEntranceDelay), eng::CallFunc::create([button]() {
             button->setVisible(true);
             // Kept before x is changed, as the target of the slide. With a world x of 100 and a
             // scaled width of 200 the button starts from x = -300, beyond the left edge.
             const eng::Vec2 home = button->getPosition();
             button->setPositionX(-button->getWorldPosition().x -
                                  button->getContentSize().width * button->getScaleX());
             // The pop-out plays once the button has come to rest at home.
             button->runAction(eng::Sequence::create(
                 {eng::MoveTo::create(kEntranceTime, home), eng::CallFunc::create([button]() {
                      if (auto* popOut =
                              dynamic_cast<AddMoreView*>(button->getChildByName("addMoreView")))
                          popOut->play_anim();
                  })}));
         })}));
}

bool MoreGamesView::onTouchBegan(eng::Touch* touch, eng::Event* /*event*/) {
    eng::Node* button = findUINodeOrNull(kButton);
    // Touches beside the button are turned down and stay free for others. While the button is
    // hidden before its entrance it cannot be hit.
    if (!getIsClickNode(button, touch->getLocation()))
        return false;
    setClickNode(button);
    return true;
}

void MoreGamesView::onTouchEnded(eng::Touch* /*touch*/, eng::Event* /*event*/) {
    AppView::openOnRunningScene();
}
