/*
 * Fills up to three slots one after another with promoted apps and opens the app of a pressed
 * slot. onRun() hides the view and its slots and waits until AppManager has both lists. getHttp()
 * then starts a chain in which a filled slot calls addIcon() for the next one, and filling the
 * last starts the wobble; iconCount_ is the cursor of that chain. A filled slot carries its app's
 * name as its node name, which is how a release finds the app again.
 */
#include "platform/promo/AddMoreView.h"

#include <cstdlib>

#include "engine/actions/CallFunc.h"
#include "engine/actions/DelayTime.h"
#include "engine/actions/RepeatForever.h"
#include "engine/actions/RotateTo.h"
#include "engine/actions/Sequence.h"
#include "engine/base/Log.h"
#include "engine/base/Ref.h"
#include "engine/layout/LayoutLoader.h"
#include "engine/scene/Sprite.h"
#include "framework/managers/LumoScreenManager.h"
#include "platform/promo/AppManager.h"
#include "platform/promo/PromoViewKit.h"

namespace {
constexpr const char* kLogTag = "AddMoreView";
constexpr float kWobbleAngle = 10;
}  // namespace

AddMoreView* AddMoreView::create() {
    return eng::createView<AddMoreView>();
}

eng::Node* AddMoreView::nameOf(const eng::Node* slot) const {
    eng::Node* names = findUINodeOrNull("name_root");
    return names && slot ? names->getChildByTag(slot->getTag()) : nullptr;
}

void AddMoreView::onRun() {
    addLayout(kLayout, ALIGN_NONE, SCALE_NONE);
    setVisible(false);
    if (eng::Node* root = findUINode("root")) {
        for (eng::Node* slot : root->getChildren()) {
            PromoViewKit::setText(nameOf(slot), "");
            eng::Sprite* spinner = PromoViewKit::createSpinner();
            const eng::Size& box = slot->getContentSize();
            spinner->setPosition(box.width / 2, box.height / 2);
            slot->addChild(spinner);
            slot->setVisible(false);
        }
    }
    AppManager* apps = AppManager::getInstance();
    if (apps->xinLoaded && apps->huobaoLoaded) {
        getHttp();
    } else {
        PromoViewKit::pollUntil(
            this, kPollTag,
            [] {
                return AppManager::getInstance()->xinLoaded &&
                       AppManager::getInstance()->huobaoLoaded;
            },
            [this] { getHttp(); });
    }
}

void AddMoreView::getHttp() {
    // Sends no request itself. The pool is made from the size the hot list has at this moment, so
    // this must not run before huobaoLoaded is true.
    appPool_ = PromoViewKit::poolOf(AppManager::getInstance()->huobaoApps.size());
    addIcon();
}

int AddMoreView::getSuiJiShu() {
    return PromoViewKit::getSuiJiShu(appPool_);
}

void AddMoreView::addIcon() {
    const int s = iconCount_;
    eng::Node* root = findUINode("root");
    if (s >= kSlots || !root || static_cast<size_t>(s) >= root->getChildrenCount())
        return;
    // Advanced before the slot is filled, so the nested addIcon() below takes slot 1 and not slot
    // 0 again.
    iconCount_ = s + 1;
    eng::Node* slot = root->getChildren()[static_cast<size_t>(s)];
    if (s == 0) {
        const size_t count = AppManager::getInstance()->xinApps.size();
        // Every "new" app is installed: slot 0 stays hidden and the hot apps follow.
        if (count == 0) {
            addIcon();
            return;
        }
        currentApp_ = static_cast<int>(static_cast<size_t>(std::rand()) % count);
        addIcon(slot, false, currentApp_);
        return;
    }
    currentApp_ = getSuiJiShu();
    // With no hot app to draw the chain ends: the remaining slots stay hidden and the wobble does
    // not start.
    if (currentApp_ == -1)
        return;
    addIcon(slot, true, currentApp_);
}

void AddMoreView::addIcon(eng::Node* slot, bool hot, int index) {
    AppManager* apps = AppManager::getInstance();
    const std::vector<APP_TYPE>& list = hot ? apps->huobaoApps : apps->xinApps;
    if (!slot || index < 0 || static_cast<size_t>(index) >= list.size())
        return;
    const APP_TYPE& app = list[static_cast<size_t>(index)];
    slot->setVisible(true);
    slot->setColor(eng::Color3B::WHITE);
    // Until the icon is there the slot keeps its spinner and this call repeats every 0.1 s. Asking
    // AppManager each time is cheap, as it ignores a tag that is already requested or waiting
    // after a failure. The next slot is not started meanwhile.
    if (!app.icon) {
        if (PromoViewKit::firstTime(logged_, slot)) {
            ENG_LOGI(kLogTag, "waiting for the icon of %s", app.app_name.c_str());
        }
        if (hot)
            apps->addPngHttp3(index);
        else
            apps->addPngHttp(index);
        runAfter(kIconRetry, [this, slot, hot, index]() { addIcon(slot, hot, index); });
        return;
    }
    PromoViewKit::addIconSprite(slot, app, 1);
    slot->removeChildByName(PromoViewKit::kSpinnerName);
    PromoViewKit::setText(nameOf(slot), PromoViewKit::labelOf(app.app_name));
    // onTouchEnded() searches the lists for this name, so it has to be app_name itself and not the
    // label text.
    slot->setName(app.app_name);
    // One slot is in progress at a time, so a count of 3 here means that the last slot has just
    // been filled.
    if (iconCount_ == kSlots)
        startWobble();
    else
        addIcon();
}

void AddMoreView::startWobble() {
    eng::Node* root = findUINode("root");
    if (!root)
        return;
    // One wobble takes 0.15 + 0.2 + 0.15 = 0.5 s. Three slots start at 0, 1 and 2 s and repeat
    // every 0.5 + 3 = 3.5 s, so no two move at once.
    const float pause = static_cast<float>(root->getChildrenCount());
    float delay = 0;
    for (eng::Node* slot : root->getChildren()) {
        slot->runAction(eng::Sequence::create(
            {eng::DelayTime::create(delay), eng::CallFunc::create([slot, pause]() {
                 slot->runAction(eng::RepeatForever::create(eng::Sequence::create(
                     {eng::RotateTo::create(0.15f, kWobbleAngle),
                      eng::RotateTo::create(0.2f, -kWobbleAngle), eng::RotateTo::create(0.15f, 0),
                      eng::DelayTime::create(pause)})));
             })}));
        delay += 1;
    }
}

void AddMoreView::play_anim() {
    setVisible(true);
    if (eng::Node* ui = getUINode())
        ui->runAction(eng::LayoutLoader::timeline(kLayout, false));
}

bool AddMoreView::getIsClickNodeCircle(eng::Node* node, const eng::Vec2& point, float diameter) {
    if (!node || !node->isVisible() || node->getOpacity() == 0 ||
        !LumoScreenManager::getScreenNodeVisible(node))
        return false;
    eng::Node* parent = node->getParent();
    if (parent && !parent->hasInvertibleWorldTransform())
        return false;
    const eng::Vec2 local = parent ? parent->convertToNodeSpace(point) : point;
    const float dx = local.x - node->getPositionX();
    const float dy = local.y - node->getPositionY();
    const float radius = diameter / 2;
    // Comparing squares avoids a root. Diameter 150 gives a limit of 75 * 75 = 5625; an offset of
    // 45 and 60 makes 2025 + 3600 = 5625 and just misses.
    return dx * dx + dy * dy < radius * radius;
}

bool AddMoreView::onTouchBegan(eng::Touch* touch, eng::Event* /*event*/) {
    setClickNode(nullptr);
    const eng::Vec2 point = touch->getLocation();
    eng::Node* root = findUINodeOrNull("root");
    if (!root)
        return false;
    for (eng::Node* slot : root->getChildren()) {
        if (getIsClickNodeCircle(slot, point, kHitDiameter)) {
            setClickNode(slot);
            return true;
        }
    }
    if (eng::Node* areas = findUINodeOrNull("anzhuang_root")) {
        for (eng::Node* area : areas->getChildren()) {
            if (!getIsClickNode(area, point))
                continue;
            // A press area stands for the slot with the same tag. The touch is taken even when no
            // slot has that tag; the release then does nothing.
            setClickNode(root->getChildByTag(area->getTag()));
            return true;
        }
    }
    return false;
}

void AddMoreView::onTouchEnded(eng::Touch* /*touch*/, eng::Event* /*event*/) {
    eng::Node* pressed = getClickNode();
    if (!pressed || !pressed->getParent() || pressed->getParent()->getName() != "root")
        return;
    // Slot 0 shows a "new" app, the others "hot" ones; the hot list is searched first.
    AppManager* apps = AppManager::getInstance();
    const APP_TYPE* app = PromoViewKit::findByName(apps->huobaoApps, pressed->getName());
    if (!app)
        app = PromoViewKit::findByName(apps->xinApps, pressed->getName());
    if (app)
        PromoViewKit::openApp(*app);
}
