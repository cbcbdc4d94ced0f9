/*
 * Runs a promotion panel that fills its slots one after another while the screen behind it is
 * paused. onRun pauses that screen, hides the slots and waits for the "hot" list; getHttp then
 * builds the index pool and starts the fill. The two addIcon overloads drive each other: one picks
 * a slot and a random app, the other shows it and calls back for the next slot once the icon is
 * there. A press is stored as the click node and acted on at release, and closing resumes the
 * screen after the slide.
 */
#include "platform/promo/CaiNiXiHuanView.h"

#include "engine/base/Log.h"
#include "engine/base/Ref.h"
#include "engine/core/Engine.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "framework/views/LumoMainLayer.h"
#include "framework/views/LumoUiLayer.h"
#include "platform/bridge/LumoSDKManager.h"
#include "platform/promo/AppManager.h"
#include "platform/promo/AppView.h"
#include "platform/promo/PromoViewKit.h"

namespace {
constexpr const char* kLogTag = "CaiNiXiHuanView";

eng::Node* currentScreen() {
    return LumoMainLayer::getInstance()->getUINode();
}
}  // namespace

CaiNiXiHuanView* CaiNiXiHuanView::create() {
    return eng::createView<CaiNiXiHuanView>();
}

CaiNiXiHuanView* CaiNiXiHuanView::openOnUiLayer() {
    CaiNiXiHuanView* panel = create();
    if (panel)
        LumoUiLayer::getInstance()->addChild(panel);
    return panel;
}

// Only nodes in the tree at the time of the call are visited; a child added later is not paused by
// it.
void CaiNiXiHuanView::game_pause(eng::Node* node) {
    if (!node)
        return;
    node->pause();
    for (eng::Node* child : node->getChildren())
        game_pause(child);
}

// No earlier state is kept, so a node that was already paused before the panel opened is resumed
// too.
void CaiNiXiHuanView::game_resume(eng::Node* node) {
    if (!node)
        return;
    node->resume();
    for (eng::Node* child : node->getChildren())
        game_resume(child);
}

eng::Node* CaiNiXiHuanView::slots() const {
    return findUINode("bg/kuang_root");
}

void CaiNiXiHuanView::onRun() {
    game_pause(currentScreen());
    addGrayLayer();
    eng::Node* ui = addLayout("apps/app_zhanshi_shu.csb", ALIGN_CENTER, SCALE_FIT);
    eng::Node* group = slots();
    if (ui) {
        eng::Sprite* spinner = PromoViewKit::createSpinner();
        spinner->setOpacity(kSpinnerOpacity);
        ui->addChild(spinner);
        eng::Node* first =
            group && !group->getChildren().empty() ? group->getChildren()[0] : nullptr;
        PromoViewKit::placeOver(spinner, first ? first->getChildByName("kuang") : nullptr);
        spinner->setVisible(true);
        spinner_ = spinner;
    }
    // Each slot is shown again only when it gets an app, so with two apps and three slots the
    // third stays hidden.
    if (group) {
        for (eng::Node* slot : group->getChildren())
            slot->setVisible(false);
    }
    if (AppManager::getInstance()->huobaoLoaded) {
        getHttp();
    } else {
        PromoViewKit::pollUntil(
            this, kPollTag, [] { return AppManager::getInstance()->huobaoLoaded; },
            [this] { getHttp(); });
    }
    PromoViewKit::slideIn(this);
}

void CaiNiXiHuanView::getHttp() {
    appPool_ = PromoViewKit::poolOf(AppManager::getInstance()->huobaoApps.size());
    addIcon();
}

// The drawn index leaves the pool, so no list entry fills two slots.
int CaiNiXiHuanView::getSuiJiShu() {
    return PromoViewKit::getSuiJiShu(appPool_);
}

void CaiNiXiHuanView::addIcon() {
    eng::Node* group = slots();
    const size_t s = static_cast<size_t>(iconCount_);
    if (!group || s >= group->getChildrenCount() ||
        AppManager::getInstance()->huobaoApps.size() <= s)
        return;
    // Counted before the draw, so the next call moves on to the following slot. With three slots
    // and five apps the calls use slots 0, 1 and 2, and the fourth stops at the slot count.
    iconCount_ = static_cast<int>(s) + 1;
    currentApp_ = getSuiJiShu();
    if (currentApp_ == -1)
        return;
    addIcon(group->getChildren()[s], currentApp_);
}

void CaiNiXiHuanView::addIcon(eng::Node* slot, int index) {
    AppManager* apps = AppManager::getInstance();
    if (!slot || index < 0 || static_cast<size_t>(index) >= apps->huobaoApps.size())
        return;
    const APP_TYPE& app = apps->huobaoApps[static_cast<size_t>(index)];
    slot->setVisible(true);
    slot->setColor(eng::Color3B::WHITE);
    // Once per slot: a slot waiting for its icon comes back here every 0.01 s.
    if (PromoViewKit::firstTime(logged_, slot)) {
        ENG_LOGI(kLogTag, "tovra_test_cainixihuan pNode name = %s", slot->getName().c_str());
        for (eng::Node* child : slot->getChildren())
            ENG_LOGI(kLogTag, "tovra_test_cainixihuan pNode->child name = %s",
                     child->getName().c_str());
    }
    PromoViewKit::setText(slot->getChildByName("name"), PromoViewKit::labelOf(app.app_name));
    // openPressedSlot finds the app by the slot's name, so the slot must carry the app's name. The
    // fill itself addresses slots by position and is not affected by the renaming.
    slot->setName(app.app_name);
    eng::Node* frame = slot->getChildByName("kuang");
    eng::Node* spinner = spinner_.get();
    if (app.icon) {
        if (spinner)
            spinner->setVisible(false);
        PromoViewKit::addIconSprite(frame ? frame : slot, app);
        addIcon();
        return;
    }
    if (spinner) {
        spinner->setVisible(true);
        PromoViewKit::placeOver(spinner, frame);
    }
    // Repeated on every retry: the call does nothing while the icon is requested or waiting after
    // a failure, and asks again for one dropped for the budget.
    apps->addPngHttp3(index);
    // Captures the index, not the entry, so each retry repeats the bounds check and reads the list
    // afresh. The wait ends with any icon, the placeholder included.
    runAfter(kIconRetry, [this, slot, index]() { addIcon(slot, index); });
}

void CaiNiXiHuanView::onEnter() {
    setName(PromoViewKit::kCaiViewName);
    LumoSDKManager::hideBanner();
    LumoBaseView::onEnter();
}

void CaiNiXiHuanView::onExit() {
    // Renamed first, so the check (and the banner's hold) no longer counts the leaving panel.
    setName("removed_cai_view");
    if (!PromoViewKit::anotherPromotionViewOpen(eng::Engine::getInstance().getRunningScene()))
        LumoSDKManager::showBanner();
    LumoBaseView::onExit();
}

bool CaiNiXiHuanView::onTouchBegan(eng::Touch* touch, eng::Event* /*event*/) {
    if (!touchEnabled_)
        return false;
    setClickNode(PromoViewKit::hitSlotOrButton(
        slots(), nullptr, {findUINodeOrNull("bg/btn_more"), findUINodeOrNull("bg/btn_close")},
        touch->getLocation()));
    // Modal: the frozen screen and the HUD get nothing while the panel is up.
    return true;
}

void CaiNiXiHuanView::onTouchEnded(eng::Touch* /*touch*/, eng::Event* /*event*/) {
    eng::Node* pressed = getClickNode();
    // Slots are handled before the button names are compared, so an app that happens to be called
    // "btn_close" cannot close the panel.
    if (!pressed ||
        PromoViewKit::openPressedSlot(pressed, "kuang_root", AppManager::getInstance()->huobaoApps))
        return;
    const std::string& name = pressed->getName();
    if (name == "btn_close") {
        // Refuses new presses during the slide out, so a second tap cannot start the closing
        // again.
        touchEnabled_ = false;
        const float width = eng::Engine::getInstance().getWindow().getSize().width;
        // Leaves to the right, having come in from the left. The screen stays paused until the
        // slide ends, and is resumed just before the panel removes itself.
        PromoViewKit::slideOutAndRemove(this, width, [] { game_resume(currentScreen()); });
    } else if (name == "btn_more") {
        AppView::openOnRunningScene();
    }
}
