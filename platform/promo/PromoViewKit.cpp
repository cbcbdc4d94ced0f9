/*
 * Holds the steps the promotion views have in common and keeps no state: the index pool, the list
 * of seen slots and the nodes belong to the caller. A view usually polls for its list, draws
 * indices from a pool and puts icons into slots. It names each filled slot after its app, and that
 * name leads from hitSlotOrButton through openPressedSlot and findByName to openApp.
 */
#include "platform/promo/PromoViewKit.h"

#include <algorithm>
#include <cstdlib>

#include "engine/actions/CallFunc.h"
#include "engine/actions/DelayTime.h"
#include "engine/actions/EaseBackIn.h"
#include "engine/actions/EaseBackOut.h"
#include "engine/actions/MoveTo.h"
#include "engine/actions/RemoveSelf.h"
#include "engine/actions/RepeatForever.h"
#include "engine/actions/RotateBy.h"
#include "engine/actions/Sequence.h"
#include "engine/base/Utf8.h"
#include "engine/core/Engine.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/Texture.h"
#include "engine/ui/TextBox.h"
#include "framework/views/LumoBaseView.h"
#include "framework/views/LumoUiLayer.h"
#include "platform/bridge/LumoSDKManager.h"
#include "platform/promo/AppManager.h"

namespace {
constexpr float kSpinnerScale = 0.5f;
constexpr float kSpinnerTurnTime = 8;

float windowWidth() {
    return eng::Engine::getInstance().getWindow().getSize().width;
}
}  // namespace

std::vector<int> PromoViewKit::poolOf(size_t n) {
    std::vector<int> pool(n);
    for (size_t i = 0; i < n; ++i)
        pool[i] = static_cast<int>(i);
    return pool;
}

int PromoViewKit::getSuiJiShu(std::vector<int>& pool) {
    if (pool.empty())
        return -1;
    // k is a position in the pool, not the index itself. From {0, 2, 3}, k = 1 returns 2 and
    // leaves {0, 3}, so no index is drawn twice.
    const size_t k = static_cast<size_t>(std::rand()) % pool.size();
    const int index = pool[k];
    pool.erase(pool.begin() + static_cast<std::ptrdiff_t>(k));
    return index;
}

std::string PromoViewKit::labelOf(const std::string& appName) {
    // A Chinese character usually takes three bytes in UTF-8, so such a label shows up to six of
    // them.
    return eng::utf8Prefix(appName, kLabelBytes);
}

eng::Sprite* PromoViewKit::createSpinner() {
    eng::Sprite* spinner = eng::Sprite::create(kSpinnerPicture);
    spinner->setName(kSpinnerName);
    spinner->setScale(kSpinnerScale);
    spinner->runAction(eng::RepeatForever::create(eng::RotateBy::create(kSpinnerTurnTime, 360)));
    return spinner;
}

void PromoViewKit::placeOver(eng::Node* node, const eng::Node* target) {
    if (!node || !target)
        return;
    const eng::Vec2 world = target->getWorldPosition();
    eng::Node* parent = node->getParent();
    // Add the node to its parent first, otherwise it keeps plain world coordinates. A target at
    // world (300, 200) under an unscaled parent at (100, 50) gives (200, 150).
    node->setPosition(parent ? parent->convertToNodeSpace(world) : world);
}

eng::Sprite* PromoViewKit::addIconSprite(eng::Node* frame, const APP_TYPE& app, float margin) {
    if (!frame || !app.icon)
        return nullptr;
    eng::Texture* texture = eng::Texture::createWithImage(*app.icon);
    eng::Sprite* icon = eng::Sprite::createWithTexture(texture);
    const eng::Size& box = frame->getContentSize();
    const eng::Size& picture = icon->getContentSize();
    icon->setPosition(box.width / 2, box.height / 2);
    // Each axis has its own scale, so a picture of other proportions is stretched to the frame. A
    // frame 120 wide, a picture of 100 and a margin of 20 give scale 1, which leaves 10 free on
    // each side.
    icon->setScale(box.width / (picture.width + margin), box.height / (picture.height + margin));
    // An earlier icon is not removed, so call this once per frame.
    frame->addChild(icon, -1);
    return icon;
}

void PromoViewKit::setText(eng::Node* widget, const std::string& text) {
    // The cast gives null for a null widget as well, so the result of a failed child lookup may be
    // passed in.
    if (auto* box = dynamic_cast<eng::TextBox*>(widget))
        box->setString(text);
}

void PromoViewKit::pollUntil(eng::Node* view, int tag, std::function<bool()> loaded,
                             std::function<void()> then) {
    // The action belongs to the view: it ends with it, so the view may be captured.
    eng::Action* poll = eng::RepeatForever::create(eng::Sequence::create(
        {eng::DelayTime::create(kPollInterval), eng::CallFunc::create([view, tag, loaded, then]() {
             // The first check comes after one interval, which is why the views test the flag
             // themselves before they start a poll.
             if (!loaded())
                 return;
             // Stopped before `then`, so that it runs once. The tag must not be shared with
             // another action of the view.
             view->stopActionByTag(tag);
             then();
         })}));
    poll->setTag(tag);
    view->runAction(poll);
}

void PromoViewKit::slideIn(eng::Node* view) {
    // Set at once, so the view is not drawn at its resting place before the slide begins.
    view->setPositionX(-windowWidth());
    view->runAction(eng::EaseBackOut::create(eng::MoveTo::create(kSlideTime, {0, 0})));
}

void PromoViewKit::slideOutAndRemove(eng::Node* view, float x, std::function<void()> done) {
    std::vector<eng::FiniteTimeAction*> steps = {
        eng::EaseBackIn::create(eng::MoveTo::create(kSlideTime, {x, 0}))};
    // An empty std::function throws when called, so the step is added just for a real one.
    if (done)
        steps.push_back(eng::CallFunc::create(std::move(done)));
    // Last, so `done` still runs while the view is in the tree.
    steps.push_back(eng::RemoveSelf::create());
    view->runAction(eng::Sequence::create(steps));
}

bool PromoViewKit::anotherPromotionViewOpen(const eng::Node* scene) {
    if (scene) {
        for (const char* name : {kAppViewName, kTuiChuViewName, kCaiViewName}) {
            if (scene->getChildByName(name))
                return true;
        }
    }
    // The panel is opened on the UI layer, outside the scene's direct children that the loop looks
    // at. A null scene leaves this check alone.
    return LumoUiLayer::getInstance()->getChildByName(kCaiViewName) != nullptr;
}

eng::Node* PromoViewKit::hitSlotOrButton(eng::Node* slots, const char* alsoChild,
                                         std::initializer_list<eng::Node*> buttons,
                                         const eng::Vec2& point) {
    if (slots) {
        for (eng::Node* slot : slots->getChildren()) {
            // A hit on the child still returns the slot, since openPressedSlot needs the slot's
            // name and parent. Where slots overlap, the first in child order wins, and slots come
            // before buttons.
            if (LumoBaseView::getIsClickNode(slot, point) ||
                (alsoChild && LumoBaseView::getIsClickNode(slot->getChildByName(alsoChild), point)))
                return slot;
        }
    }
    for (eng::Node* button : buttons) {
        if (LumoBaseView::getIsClickNode(button, point))
            return button;
    }
    return nullptr;
}

bool PromoViewKit::openPressedSlot(const eng::Node* pressed, const char* group,
                                   const std::vector<APP_TYPE>& list) {
    if (!pressed || !pressed->getParent() || pressed->getParent()->getName() != group)
        return false;
    if (const APP_TYPE* app = findByName(list, pressed->getName()))
        openApp(*app);
    // True even when no app has the slot's name: the press belonged to a slot, so the caller must
    // not go on to compare button names.
    return true;
}

bool PromoViewKit::firstTime(std::vector<const eng::Node*>& seen, const eng::Node* slot) {
    // Slots are told apart by address, because their names change when an app is shown.
    if (std::find(seen.begin(), seen.end(), slot) != seen.end())
        return false;
    seen.push_back(slot);
    return true;
}

const APP_TYPE* PromoViewKit::findByName(const std::vector<APP_TYPE>& list,
                                         const std::string& name) {
    for (const APP_TYPE& app : list) {
        // Of two apps with the same name the first is taken. The pointer leads into the caller's
        // list and holds only as long as that list is unchanged.
        if (app.app_name == name)
            return &app;
    }
    return nullptr;
}

void PromoViewKit::openApp(const APP_TYPE& app) {
    LumoSDKManager::onApp(app.app_link, app.package, app.is_recommend);
}
