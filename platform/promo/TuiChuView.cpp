/*
 * Runs the exit dialog, which offers apps from AppManager's tuichuApps beside its close, exit and
 * more-apps buttons. onRun hides the slots, gives each a spinner of its own and starts filling
 * when the list is loaded. Slots are filled one at a time: addIcon() chooses slot and app,
 * addIcon(slot, index) waits for the icon, shows it, removes the spinner with the slot's tag and
 * moves on. The dialog registers its own touch listener on entering and drops it on leaving.
 */
#include "platform/promo/TuiChuView.h"

#include "engine/base/Log.h"
#include "engine/base/Ref.h"
#include "engine/core/Engine.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "framework/loaders/LumoReaderManager.h"
#include "platform/bridge/LumoSDKManager.h"
#include "platform/promo/AppManager.h"
#include "platform/promo/AppView.h"
#include "platform/promo/PromoViewKit.h"

namespace {
constexpr const char* kLogTag = "TuiChuView";
constexpr float kIconRetry = 0.1f;
}  // namespace

TuiChuView* TuiChuView::create() {
    return eng::createView<TuiChuView>();
}

eng::Node* TuiChuView::slots() const {
    return findUINode("gengduo");
}

void TuiChuView::onRun() {
    addGrayLayer();
    addLayout("apps/tuichu_shu.csb", ALIGN_CENTER, SCALE_FIT);
    eng::Node* ui = getUINode();
    eng::Node* group = slots();
    if (ui && group) {
        // The spinners get a separate parent because children of a hidden slot would not be drawn.
        // It copies the group's position and scale so that they match the slots in size.
        eng::Node* loading = eng::Node::create();
        loading->setName("loading_node");
        loading->setPosition(group->getPosition());
        loading->setScale(group->getScaleX());
        ui->addChild(loading);
        for (eng::Node* slot : group->getChildren()) {
            slot->setVisible(false);
            eng::Sprite* spinner = PromoViewKit::createSpinner();
            // The tag pairs the spinner with its slot, so the slots' tags must differ from one
            // another.
            spinner->setTag(slot->getTag());
            loading->addChild(spinner);
            PromoViewKit::placeOver(spinner, slot);
        }
    }
    if (AppManager::getInstance()->tuichuLoaded) {
        ENG_LOGI(kLogTag, "http tuichu_app name : !!!LumoData::getInstance()->getISAPPQUEST");
        // The pool comes first: without it addIcon() draws -1 and stops.
        fillPool();
        addIcon();
    } else {
        ENG_LOGI(kLogTag, "http tuichu_app name : LumoData::getInstance()->getISAPPQUEST");
        PromoViewKit::pollUntil(
            this, kPollTag, [] { return AppManager::getInstance()->tuichuLoaded; },
            [this] { getHttp(); });
    }
    PromoViewKit::slideIn(this);
}

void TuiChuView::getHttp() {
    ENG_LOGI(kLogTag, "http tuichu_app name AppManager::getInstance()->getIsTuiChu()");
    fillPool();
    addIcon();
}

void TuiChuView::fillPool() {
    appPool_ = PromoViewKit::poolOf(AppManager::getInstance()->tuichuApps.size());
}

int TuiChuView::getSuiJiShu() {
    return PromoViewKit::getSuiJiShu(appPool_);
}

void TuiChuView::addIcon() {
    eng::Node* group = slots();
    const size_t s = static_cast<size_t>(iconCount_);
    if (!group || s >= group->getChildrenCount() ||
        s >= AppManager::getInstance()->tuichuApps.size())
        return;
    // Counted before the icon is there, so the kMostApps test after filling includes this slot.
    iconCount_ = static_cast<int>(s) + 1;
    currentApp_ = getSuiJiShu();
    if (currentApp_ == -1)
        return;
    addIcon(group->getChildren()[s], currentApp_);
}

void TuiChuView::addIcon(eng::Node* slot, int index) {
    AppManager* apps = AppManager::getInstance();
    if (!slot || index < 0 || static_cast<size_t>(index) >= apps->tuichuApps.size())
        return;
    const APP_TYPE& app = apps->tuichuApps[static_cast<size_t>(index)];
    // The slot stays hidden while it waits and its spinner shows in its place. The same slot and
    // index are tried again every 0.1 s, and later slots wait for it.
    if (!app.icon) {
        if (PromoViewKit::firstTime(waitLogged_, slot)) {
            ENG_LOGI(kLogTag, "http tuichu_app waiting for the icon of %s", app.app_name.c_str());
        }
        apps->addPngHttp2(index);
        runAfter(kIconRetry, [this, slot, index]() { addIcon(slot, index); });
        return;
    }
    slot->setVisible(true);
    slot->setColor(eng::Color3B::WHITE);
    PromoViewKit::setText(slot->getChildByName("name"), app.app_name);
    // Must be the exact app_name, by which openPressedSlot finds the app to open.
    slot->setName(app.app_name);
    PromoViewKit::addIconSprite(slot, app);
    // The slot has a new name by now, but its tag is unchanged and still finds the spinner.
    if (eng::Node* loading = getUINode()->getChildByName("loading_node"))
        loading->removeChildByTag(slot->getTag());
    if (iconCount_ < kMostApps)
        addIcon();
}

void TuiChuView::onEnter() {
    setName(PromoViewKit::kTuiChuViewName);
    LumoSDKManager::hideBanner();
    // Paired with the unregister in onExit, so the listener lasts as long as the dialog is on
    // stage.
    listener_.registerWithPriority(createTouchListener(), kTouchPriority);
    eng::Node::onEnter();
}

void TuiChuView::onExit() {
    // The dialog is still among its parent's children here. Under its old name
    // anotherPromotionViewOpen would find the dialog itself and the banner would stay hidden.
    setName("removed_tuichu_view");
    if (!PromoViewKit::anotherPromotionViewOpen(getParent()))
        LumoSDKManager::showBanner();
    listener_.unregister();
    eng::Node::onExit();
}

bool TuiChuView::onTouchBegan(eng::Touch* touch, eng::Event* /*event*/) {
    if (!touchEnabled_)
        return false;
    // A hit on a slot's "wan" child counts as a hit on the slot.
    setClickNode(PromoViewKit::hitSlotOrButton(
        slots(), "wan",
        {findUINodeOrNull("close"), findUINodeOrNull("tuichu"), findUINodeOrNull("more_apps")},
        touch->getLocation()));
    // Modal: every touch stays with the dialog.
    return true;
}

void TuiChuView::onTouchEnded(eng::Touch* /*touch*/, eng::Event* /*event*/) {
    // What counts is the node under the start of the touch; the place where the finger lifts is
    // not checked.
    eng::Node* pressed = getClickNode();
    if (!pressed ||
        PromoViewKit::openPressedSlot(pressed, "gengduo", AppManager::getInstance()->tuichuApps))
        return;
    const std::string& name = pressed->getName();
    if (name == "close") {
        touchEnabled_ = false;
        const float width = eng::Engine::getInstance().getWindow().getSize().width;
        // No `done` step, as this dialog paused nothing that would have to be resumed.
        PromoViewKit::slideOutAndRemove(this, width);
    } else if (name == "tuichu") {
        LumoSDKManager::onExit();
    } else if (name == "more_apps") {
        AppView::openOnRunningScene();
    }
}
