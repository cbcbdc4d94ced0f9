/*
 * Builds a full-screen page of promoted apps: a "new" row and, below it, a "hot" grid of four per
 * row, both read from the AppManager lists. Once both lists have loaded, a chain of calls fills
 * one slot at a time: addXin and addIcon call each other until the row ends, then addGengDuo
 * starts the grid, where addGengDuoIcon and addIcon do the same row by row. The counters
 * xinCount_, gridRow_ and gridCol_ hold the chain's position, and xinDone_ tells addIcon which
 * half it is in. Touches go either to the close button or to the scroll area, and a touch that
 * barely moved opens the app under it.
 */
#include "platform/promo/AppView.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "engine/actions/CallFunc.h"
#include "engine/actions/DelayTime.h"
#include "engine/actions/FadeTo.h"
#include "engine/actions/RepeatForever.h"
#include "engine/actions/ScaleTo.h"
#include "engine/actions/Sequence.h"
#include "engine/base/Ref.h"
#include "engine/core/Engine.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/ScrollArea.h"
#include "framework/loaders/LumoReaderManager.h"
#include "platform/bridge/LumoSDKManager.h"
#include "platform/promo/AppManager.h"
#include "platform/promo/PromoViewKit.h"

namespace {
// Lower numbers are asked first, so at -9 this page comes after a listener at -10.
constexpr int kPriority = -9;
// Over another page or over the exit dialog (which listens at -10), so the page on top is asked
// first.
constexpr int kPriorityOnTop = -11;
constexpr uint8_t kSpinnerOpacity = 155;
constexpr float kFirstOpeningWait = 0.5f;
// Serves both as the retry interval while an icon is missing and as the pause between slots on the
// first opening.
constexpr float kIconStep = 0.01f;
constexpr float kGridPauseLater = 0.33f;
constexpr float kRowStep = 0.08f;
constexpr float kFadeTime = 0.5f;
constexpr float kSquashStep = 0.1f;
// Equals three squash steps (3 * 0.1), so the page starts to slide out as the button's bounce
// ends.
constexpr float kCloseWait = 0.3f;
// Positions of the "new" row that carry the badge, one row per badge pattern.
constexpr int kXinBadgeTable[6][4] = {{1, 4, 6, 11}, {2, 5, 8, 12},  {3, 6, 8, 11},
                                      {1, 3, 5, 10}, {2, 4, 10, 12}, {3, 5, 7, 10}};

const eng::Size& windowSize() {
    return eng::Engine::getInstance().getWindow().getSize();
}

bool isFirstOpening() {
    return AppManager::getInstance()->getisFirst();
}
}  // namespace

AppView* AppView::create() {
    return eng::createView<AppView>();
}

// Returns null when no scene is running or the page could not be created; otherwise the page is
// already a child of the scene.
AppView* AppView::openOnRunningScene() {
    eng::Scene* scene = eng::Engine::getInstance().getRunningScene();
    if (!scene)
        return nullptr;
    AppView* page = create();
    if (page)
        scene->addChild(page);
    return page;
}

// Looked up by path on each call and may be null, so callers check it before use.
eng::Node* AppView::xinNode() const {
    return findUINode("gundong/xin");
}

eng::Node* AppView::gridNode() const {
    return findUINode("gundong/gengduo");
}

void AppView::onRun() {
    const eng::Size& window = windowSize();
    eng::Node* background = LumoReaderManager::getNodeFromStudio680_1024("apps/apps_bj_shu.csb",
                                                                         ALIGN_CENTER, SCALE_COVER);
    eng::Node* content = LumoReaderManager::getNodeFromStudio680_1024("apps/apps_shu.csb",
                                                                      ALIGN_TOP_MIDDLE, SCALE_FIT);
    eng::Node* closeBar = LumoReaderManager::getNodeFromStudio680_1024("apps/apps_shu_close.csb",
                                                                       ALIGN_LEFT_TOP, SCALE_FIT);
    setUIBgNode(background);
    setUINode(content);
    setLayoutFile("apps/apps_shu.csb");
    closeBar_ = closeBar;
    // Slots start hidden and addIcon shows each one when its picture is there, so slots beyond the
    // end of the list stay hidden.
    if (eng::Node* xin = xinNode()) {
        for (eng::Node* slot : xin->getChildren())
            slot->setVisible(false);
    }
    addChild(background);

    const float inset = std::trunc(eng::Engine::getInstance().getWindow().getTopInset());
    // The content sits in a plain container so the scroll offset leaves its alignment alone.
    eng::Node* container = eng::Node::create();
    container->addChild(content);
    // The view is shorter than the window by the top inset, and the close bar is lowered by the
    // same amount further down, so both stay below the inset.
    eng::ScrollArea* scroll =
        eng::ScrollArea::create(eng::Size(window.width, window.height - inset), container);
    scroll->setName("scroll_view");
    scroll->setDirection(eng::ScrollDirection::Vertical);
    scroll->setBounceable(false);
    scroll->setAnchorPoint({0, 0});
    // Converting the world origin puts the scroll area in the window's corner even if the page
    // itself is positioned elsewhere.
    scroll->setPosition(convertToNodeSpace({0, 0}));
    scroll->setContentSize(window);
    addChild(scroll);
    scroll->setContentOffset(scroll->getMinContainerOffset());
    scrollView_ = scroll;

    // Added to the page and not to the scrolled container, so the close button stays in place
    // while the lists move. The content's own "close" child is hidden below, leaving this one as
    // the button in use.
    addChild(closeBar);
    closeBar->setPositionY(closeBar->getPositionY() - inset);
    for (eng::Node* child : content->getChildren()) {
        if (child->getName() == "close")
            child->setVisible(false);
    }

    eng::Sprite* spinner = PromoViewKit::createSpinner();
    content->addChild(spinner);
    eng::Node* firstSlot =
        xinNode() && !xinNode()->getChildren().empty() ? xinNode()->getChildren().front() : nullptr;
    PromoViewKit::placeOver(spinner, firstSlot ? firstSlot->getChildByName("kuang") : nullptr);
    spinner->setOpacity(kSpinnerOpacity);
    spinner_ = spinner;

    // With both lists already loaded the page is filled at once; otherwise getHttp is polled under
    // kPollTag, the tag by which it stops the polling itself.
    auto listCheck = [this]() {
        AppManager* apps = AppManager::getInstance();
        if (apps->xinLoaded && apps->huobaoLoaded) {
            getHttp();
            return;
        }
        eng::Action* poll = eng::RepeatForever::create(
            eng::Sequence::create({eng::DelayTime::create(PromoViewKit::kPollInterval),
                                   eng::CallFunc::create([this]() { getHttp(); })}));
        poll->setTag(kPollTag);
        runAction(poll);
    };
    if (isFirstOpening()) {
        spinner->setVisible(false);
        // The lambda takes listCheck by copy because the local is gone by the time the delay ends.
        runAfter(kFirstOpeningWait, [this, listCheck]() {
            if (eng::Node* turning = spinner_.get())
                turning->setVisible(true);
            listCheck();
        });
    } else {
        listCheck();
    }
    PromoViewKit::slideIn(this);
}

// May run many times while polling. The layout needs only the "hot" list and is done once, guarded
// by layoutPending_; filling waits for both lists.
void AppView::getHttp() {
    AppManager* apps = AppManager::getInstance();
    eng::Node* content = getUINode();
    eng::ScrollArea* scroll = scrollView_.get();
    if (layoutPending_ && apps->huobaoLoaded && content && scroll) {
        layoutPending_ = false;
        // Rounds up to whole rows of four: 9 apps give 3 rows, 8 give 2, none gives 0.
        gridRows_ = static_cast<int>((apps->huobaoApps.size() + 3) / 4);
        eng::Node* end = findUINode("end");
        eng::Node* grid = gridNode();
        eng::Node* xin = xinNode();
        if (end && grid && xin) {
            // The "end" marker moves below the last grid row first, because the scroll height is
            // measured from it. If it stays at or above 0, canScroll_ is false and drags are not
            // passed on.
            end->setPositionY(grid->getPositionY() -
                              kRowSpacing * xin->getScaleX() * static_cast<float>(gridRows_));
            canScroll_ = end->getPositionY() < 0;
            const eng::Size& window = windowSize();
            const float endY = convertToNodeSpace(end->getWorldPosition()).y;
            // The height reaches from the window's top to 20 below the marker. In a window 1000
            // high with the marker at -300 it is 1320, and the content is raised by the extra 320
            // so that it keeps its distance from the top of the taller container.
            const float height = window.height - endY + 20;
            scroll->setContentSize(eng::Size(window.width, height));
            content->setPositionY(content->getPositionY() + height - window.height);
            // The minimum offset depends on the content size, so it has to be read again after the
            // resize.
            scroll->setContentOffset(scroll->getMinContainerOffset());
        }
    }
    if (!xinDone_ && apps->xinLoaded && apps->huobaoLoaded) {
        stopActionByTag(kPollTag);
        // Started once: the row counts on from here.
        if (xinCount_ == 0)
            addXin();
    }
}

// Takes the next "new" slot, or ends the row when slots or apps run out. The counter advances
// before addIcon, which may call back into addXin directly; an empty list goes straight on to the
// grid.
void AppView::addXin() {
    AppManager* apps = AppManager::getInstance();
    eng::Node* xin = xinNode();
    const int s = xinCount_;
    if (xin && static_cast<size_t>(s) < xin->getChildrenCount() &&
        static_cast<size_t>(s) < apps->xinApps.size()) {
        xinCount_ = s + 1;
        addIcon(xin->getChildren()[static_cast<size_t>(s)], false, s, true);
        return;
    }
    xinDone_ = true;
    runAfter(isFirstOpening() ? 0 : kGridPauseLater, [this]() { addGengDuo(); });
}

void AppView::addGengDuo() {
    gridRow_ = 0;
    addGengDuoCeng(0);
}

// Adds one grid row and starts filling it. Rows count up from 0 one at a time, so the equality
// test ends the chain, at once when there are no rows.
void AppView::addGengDuoCeng(int row) {
    eng::Node* grid = gridNode();
    if (row == gridRows_ || !grid)
        return;
    eng::Node* layer = LumoReaderManager::getNodeFromStudio680_1024("apps/apps_1ceng_shu.csb",
                                                                    ALIGN_NONE, SCALE_NONE);
    grid->addChild(layer);
    eng::Node* slots = layer->getChildByName("gengduo");
    if (slots) {
        for (eng::Node* slot : slots->getChildren())
            slot->setVisible(false);
    }
    // The tag is how addGengDuoIcon finds this row again, so it must equal gridRow_.
    layer->setTag(row);
    const float rowScale = slots ? slots->getScaleY() : 1;
    layer->setPosition(0, -kRowSpacing * rowScale * static_cast<float>(row));
    gridCol_ = 0;
    addGengDuoIcon();
}

// Fills the next slot of the current row; when the row is full or the list is used up, it moves to
// the next row after a short pause. With 9 apps, row 2 takes index 8, index 9 is out of range, and
// row 3 equals gridRows_, which ends the filling.
void AppView::addGengDuoIcon() {
    AppManager* apps = AppManager::getInstance();
    eng::Node* grid = gridNode();
    eng::Node* layer = grid ? grid->getChildByTag(gridRow_) : nullptr;
    eng::Node* slots = layer ? layer->getChildByName("gengduo") : nullptr;
    const size_t index = static_cast<size_t>(4 * gridRow_ + gridCol_);
    if (slots && static_cast<size_t>(gridCol_) < slots->getChildrenCount() &&
        index < apps->huobaoApps.size()) {
        ++gridCol_;
        addIcon(slots->getChildren()[static_cast<size_t>(gridCol_ - 1)], true,
                static_cast<int>(index), true);
        return;
    }
    runAfter(kRowStep, [this]() {
        ++gridRow_;
        addGengDuoCeng(gridRow_);
    });
}

// Shows one app in a slot and then continues the chain. While the icon is missing it calls itself
// again with firstTry false, and the chain waits, so a single spinner is enough for the whole
// page.
void AppView::addIcon(eng::Node* slot, bool grid, int index, bool firstTry) {
    AppManager* apps = AppManager::getInstance();
    const std::vector<APP_TYPE>& list = grid ? apps->huobaoApps : apps->xinApps;
    if (!slot || index < 0 || static_cast<size_t>(index) >= list.size())
        return;
    const APP_TYPE& app = list[static_cast<size_t>(index)];
    slot->setColor(eng::Color3B::WHITE);
    eng::Node* name = slot->getChildByName("name");
    PromoViewKit::setText(name, app.app_name);
    // The slot takes the app's name because openTapped uses it to find the app that was tapped.
    slot->setName(app.app_name);
    eng::Node* frame = slot->getChildByName("kuang");
    eng::Node* spinner = spinner_.get();

    if (!app.icon) {
        if (spinner) {
            spinner->setVisible(true);
            PromoViewKit::placeOver(spinner, frame);
        }
        // Runs again on every retry; AppManager ignores a tag that is already requested or waiting
        // after a failure, so this does not pile up downloads.
        if (grid)
            apps->addPngHttp3(index);
        else
            apps->addPngHttp(index);
        // The slot is held weakly: if it is gone when the delay ends, addIcon receives null and
        // returns.
        runAfter(kIconStep, [this, slot = eng::WeakPtr<eng::Node>(slot), grid, index]() {
            addIcon(slot.get(), grid, index, false);
        });
        return;
    }

    eng::Sprite* icon = PromoViewKit::addIconSprite(frame ? frame : slot, app);
    slot->setVisible(true);
    if (spinner)
        spinner->setVisible(false);
    // Icons fade in on the first opening or after a wait; on later openings an icon already
    // downloaded appears at once.
    if (isFirstOpening() || !firstTry) {
        for (eng::Node* fading : {static_cast<eng::Node*>(icon), name}) {
            if (!fading)
                continue;
            fading->setOpacity(0);
            fading->runAction(eng::FadeTo::create(kFadeTime, 255));
        }
    }
    const bool later = !isFirstOpening();
    if (xinDone_) {
        // gridCol_ was already advanced, hence the -1: row 1, third slot gives 3 + 4 - 1 = 6, the
        // app's index in the list.
        const int k = gridCol_ + 4 * gridRow_ - 1;
        if (std::find(std::begin(apps->Bottom_New), std::end(apps->Bottom_New), k) !=
            std::end(apps->Bottom_New))
            addBadge(slot);
        // Later openings continue directly, so a run of icons that are already there is filled
        // within one call; the first opening puts a pause between slots.
        if (later)
            addGengDuoIcon();
        else
            runAfter(kIconStep, [this]() { addGengDuoIcon(); });
        return;
    }
    // The zero-based position of the slot just filled: pattern 0 marks positions 1, 4, 6 and 11. A
    // pattern outside 0 to 5 falls back to 0, which keeps the table access in range.
    const int j = xinCount_ - 1;
    const int pattern = apps->badgePattern >= 0 && apps->badgePattern < 6 ? apps->badgePattern : 0;
    const int* row = kXinBadgeTable[pattern];
    if (std::find(row, row + 4, j) != row + 4)
        addBadge(slot);
    if (later)
        addXin();
    else
        runAfter(kIconStep, [this]() { addXin(); });
}

void AppView::addBadge(eng::Node* slot) {
    eng::Sprite* badge = eng::Sprite::create("apps/more_new.png");
    badge->setName("badge");
    const eng::Size& box = slot->getContentSize();
    // Near the corner opposite the slot's origin: a slot of 100 by 100 gets its badge at (95, 95).
    badge->setPosition(0.95f * box.width, 0.95f * box.height);
    slot->addChild(badge);
}

void AppView::onEnter() {
    eng::Scene* scene = eng::Engine::getInstance().getRunningScene();
    // Chosen before the page names itself, or it would always find itself.
    const bool onTop = scene && (scene->getChildByName(PromoViewKit::kAppViewName) ||
                                 scene->getChildByName(PromoViewKit::kTuiChuViewName));
    touchPriority_ = onTop ? kPriorityOnTop : kPriority;
    setName(PromoViewKit::kAppViewName);
    LumoSDKManager::hideBanner();
    listener_.registerWithPriority(createTouchListener(), touchPriority_);
    eng::Node::onEnter();
}

// Clears the first-opening flag, so later pages skip the initial wait. The page gives up its view
// name before asking whether another promotion view is open, so that name no longer marks it as
// one; the banner returns only if there is none.
void AppView::onExit() {
    AppManager::getInstance()->setisFirst(false);
    setName("removed_app_view");
    if (!PromoViewKit::anotherPromotionViewOpen(getParent()))
        LumoSDKManager::showBanner();
    listener_.unregister();
    eng::Node::onExit();
}

// Records what was pressed for the move and end handlers: the close button, or the page itself for
// scrolling and taps. Once closing has begun touchEnabled_ is false and new touches are refused.
bool AppView::onTouchBegan(eng::Touch* touch, eng::Event* event) {
    if (!touchEnabled_)
        return false;
    eng::Node* bar = closeBar_.get();
    eng::Node* close = bar ? bar->getChildByName("close") : nullptr;
    if (getIsClickNode(close, touch->getLocation())) {
        setClickNode(close);
        return true;
    }
    if (eng::ScrollArea* scroll = scrollView_.get())
        scroll->onTouchBegan(touch, event);
    setClickNode(this);
    touchStart_ = touch->getLocation();
    return true;
}

void AppView::onTouchMoved(eng::Touch* touch, eng::Event* event) {
    eng::ScrollArea* scroll = scrollView_.get();
    if (getClickNode() == this && canScroll_ && scroll)
        scroll->onTouchMoved(touch, event);
}

// Opens the app whose slot lies under the point. A slot whose name is not in the list does not end
// the search; true tells the caller to look no further.
bool AppView::openTapped(eng::Node* group, const std::vector<APP_TYPE>& list,
                         const eng::Vec2& point) {
    if (!group)
        return false;
    for (eng::Node* slot : group->getChildren()) {
        if (!getIsClickNode(slot, point))
            continue;
        if (const APP_TYPE* app = PromoViewKit::findByName(list, slot->getName())) {
            PromoViewKit::openApp(*app);
            return true;
        }
    }
    return false;
}

void AppView::onTouchEnded(eng::Touch* touch, eng::Event* event) {
    eng::Node* pressed = getClickNode();
    if (!pressed)
        return;
    if (pressed == this) {
        if (eng::ScrollArea* scroll = scrollView_.get())
            scroll->onTouchEnded(touch, event);
        const eng::Vec2 point = touch->getLocation();
        // Movement beyond kTapSlop on either axis counts as a drag, so scrolling does not open an
        // app.
        if (std::fabs(point.x - touchStart_.x) > kTapSlop ||
            std::fabs(point.y - touchStart_.y) > kTapSlop)
            return;
        AppManager* apps = AppManager::getInstance();
        if (openTapped(xinNode(), apps->xinApps, point))
            return;
        if (eng::Node* grid = gridNode()) {
            for (eng::Node* row : grid->getChildren()) {
                if (openTapped(row->getChildByName("gengduo"), apps->huobaoApps, point))
                    return;
            }
        }
        return;
    }
    if (pressed->getName() != "close")
        return;
    // The scales are read before the animation so that its last step returns to exactly these
    // values.
    const float sx = pressed->getScaleX();
    const float sy = pressed->getScaleY();
    pressed->runAction(
        eng::Sequence::create({eng::ScaleTo::create(kSquashStep, 1.1f * sx, 0.7f * sy),
                               eng::ScaleTo::create(kSquashStep, 0.9f * sx, 1.1f * sy),
                               eng::ScaleTo::create(kSquashStep, sx, sy)}));
    // Blocks further touches during the wait and the slide, so a second tap cannot start another
    // close.
    touchEnabled_ = false;
    runAfter(kCloseWait, [this]() { PromoViewKit::slideOutAndRemove(this, -windowSize().width); });
}
