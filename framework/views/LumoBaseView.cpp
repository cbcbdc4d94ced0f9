/*
 * Runs the shared life of a view: init builds it through onRun, entering the scene starts its
 * touch listener and sound tick, and leaving stops both along with the delayed steps. Touches pass
 * through lambdas that let one finger at a time reach the four virtual hooks, unless the view asks
 * for a press per touch. The id of that finger is the state they share, and it is checked against
 * the dispatcher so that a lost end cannot block later touches. The rest serves the hooks and
 * onRun: hit tests, layout loading and lookup, and the opening and closing of pop-ups.
 */
#include "framework/views/LumoBaseView.h"

#include "engine/actions/CallFunc.h"
#include "engine/actions/DelayTime.h"
#include "engine/actions/EaseBackIn.h"
#include "engine/actions/EaseBackOut.h"
#include "engine/actions/FadeTo.h"
#include "engine/actions/ScaleTo.h"
#include "engine/actions/Sequence.h"
#include "engine/base/Log.h"
#include "engine/core/Engine.h"
#include "engine/input/TouchDispatcher.h"
#include "engine/scene/Sprite.h"
#include "framework/managers/LumoScreenManager.h"
#include "framework/managers/LumoSoundManager.h"

namespace {
constexpr const char* kEffectTickKey = "LumoBaseView::updateEffect";
constexpr float kEffectTickInterval = 0.05f;
// Ten ticks of 0.05 s make the 0.5 s gap between sounds; changing either value changes the gap.
constexpr int kEffectTicksBetweenSounds = 10;
constexpr float kPopDuration = 0.5f;
// Tag of the actions runAfter starts, so leaving can stop them and nothing else.
constexpr int kTimedStepTag = 0x5173;
}  // namespace

// True whatever onRun did, so a layout that failed to load does not fail the view.
bool LumoBaseView::init() {
    onRun();
    return true;
}

void LumoBaseView::updateEffect(float /*dt*/) {
    ++effectTick_;
}

bool LumoBaseView::onTouchBegan(eng::Touch* /*touch*/, eng::Event* /*event*/) {
    return false;
}
void LumoBaseView::onTouchMoved(eng::Touch* /*touch*/, eng::Event* /*event*/) {}
void LumoBaseView::onTouchEnded(eng::Touch* /*touch*/, eng::Event* /*event*/) {}
// A cancel counts as an end by default, so a view that overrides just onTouchEnded still gets to
// clean up after a cancelled touch.
void LumoBaseView::onTouchCancelled(eng::Touch* touch, eng::Event* event) {
    onTouchEnded(touch, event);
}

eng::TouchListener* LumoBaseView::createTouchListener() {
    // A fresh listener hears no end of a touch the last one claimed.
    releasePress();
    eng::TouchListener* listener = eng::TouchListener::create();
    listener->setSwallowTouches(true);
    // Each hook keeps the view alive while it runs: a pop-up may close itself from its own hook.
    listener->onTouchBegan = [this](eng::Touch* t, eng::Event* e) {
        eng::RefPtr<LumoBaseView> keep(this);
        if (pressesPerTouch())
            return onTouchBegan(t, e);
        // A repeated id starts a new touch: the press of the old one is over.
        if (isPressTouch(t))
            releasePress();
        // With finger 0 held, finger 1 gets its answer here and no hook runs; its later moves and
        // end fail the id check. This must follow the repeated-id check above, or a new touch with
        // the old id would be taken for the old press.
        if (hasPress())
            return claimsOtherTouches();
        // A touch the hook refuses holds no press, so the next finger is offered to the hook as
        // usual.
        const bool took = onTouchBegan(t, e);
        if (took)
            holdPress(t);
        return took;
    };
    listener->onTouchMoved = [this](eng::Touch* t, eng::Event* e) {
        eng::RefPtr<LumoBaseView> keep(this);
        if (pressesPerTouch() || isPressTouch(t))
            onTouchMoved(t, e);
    };
    listener->onTouchEnded = [this](eng::Touch* t, eng::Event* e) {
        eng::RefPtr<LumoBaseView> keep(this);
        if (!endPress(t))
            return;
        onTouchEnded(t, e);
    };
    listener->onTouchCancelled = [this](eng::Touch* t, eng::Event* e) {
        eng::RefPtr<LumoBaseView> keep(this);
        if (!endPress(t))
            return;
        onTouchCancelled(t, e);
    };
    return listener;
}

// The press is released before the end hook runs, so inside that hook the view already counts as
// free.
bool LumoBaseView::endPress(const eng::Touch* touch) {
    if (pressesPerTouch())
        return true;
    if (!isPressTouch(touch))
        return false;
    releasePress();
    return true;
}

bool LumoBaseView::hasPress() const {
    // A press whose end never came (the listener was off, the node paused) is over once its
    // finger is up.
    return pressTouchId_ && isTouchDown(*pressTouchId_);
}

bool LumoBaseView::isTouchDown(int id) {
    return eng::Engine::getInstance().getTouchDispatcher().isTouchDown(id);
}

void LumoBaseView::onEnter() {
    eng::TouchListener* listener = createTouchListener();
    baseListener_.registerOnNode(listener, this);
    schedule([this](float dt) { updateEffect(dt); }, kEffectTickInterval, eng::Node::kRepeatForever,
             0, kEffectTickKey);
    eng::Node::onEnter();
}

void LumoBaseView::onExit() {
    // The listener goes with the scene: the press's end will not come.
    releasePress();
    unschedule(kEffectTickKey);
    // Several runAfter steps can wait under the one tag, so stopping repeats until none is found.
    while (getActionByTag(kTimedStepTag))
        stopActionByTag(kTimedStepTag);
    eng::Node::onExit();
}

// A sound that comes too early is dropped, not queued: at tick 9 nothing plays, at tick 10 it
// plays and the count restarts. The count starts at 0, so a new view is silent for its first ten
// ticks.
void LumoBaseView::onPlayEffect(const std::string& file) {
    if (effectTick_ < kEffectTicksBetweenSounds)
        return;
    LumoSoundManager::getInstance()->onPlayEffect(file);
    effectTick_ = 0;
}

bool LumoBaseView::isTappable(eng::Node* node) {
    return node && node->isVisible() && node->getOpacity() != 0 &&
           LumoScreenManager::getScreenNodeVisible(node);
}

namespace {
// The point in the space of the node's parent; false when that space collapses (a scale of 0
// somewhere up the chain), which no point can hit.
bool toParentSpace(eng::Node* node, const eng::Vec2& worldPoint, eng::Vec2* out) {
    eng::Node* parent = node->getParent();
    if (!parent) {
        *out = worldPoint;
        return true;
    }
    if (!parent->hasInvertibleWorldTransform())
        return false;
    *out = parent->convertToNodeSpace(worldPoint);
    return true;
}
}  // namespace

bool LumoBaseView::getIsClickNode(eng::Node* node, const eng::Vec2& point) {
    if (!isTappable(node))
        return false;
    eng::Vec2 local;
    if (!toParentSpace(node, point, &local))
        return false;
    // The bounding box is in the space of the node's parent, which is why the point was converted
    // to that space and not to the node's own.
    return node->getBoundingBox().containsPoint(local);
}

bool LumoBaseView::getIsClickNodeRect(eng::Node* node, const eng::Vec2& point, float size) {
    if (!isTappable(node))
        return false;
    eng::Vec2 local;
    if (!toParentSpace(node, point, &local))
        return false;
    // The size is the full side of a square centred on the point: 40 at (100, 200) covers x 80 to
    // 120 and y 180 to 220.
    eng::Rect square(local.x - size / 2, local.y - size / 2, size, size);
    return square.intersectsRect(node->getBoundingBox());
}

void LumoBaseView::addGrayLayer() {
    const eng::Size& window = eng::Engine::getInstance().getWindow().getSize();
    eng::Sprite* gray = eng::Sprite::create("common/hui.png");
    // removeSUINode finds the dimmer by this name to fade it out.
    gray->setName("grayLayer");
    addChild(gray);
    gray->setPosition(window.width / 2, window.height / 2);
    const eng::Size& picture = gray->getContentSize();
    // Each axis is stretched on its own, so the picture covers the window whatever its shape; one
    // without a size keeps its scale, which avoids a division by zero.
    if (picture.width > 0 && picture.height > 0)
        gray->setScale(window.width / picture.width, window.height / picture.height);
    gray->setOpacity(0);
    gray->runAction(eng::FadeTo::create(kPopDuration, 255));
}

void LumoBaseView::addSUINode(LumoBaseView* view, ADD_UI_TYPE type) {
    if (!view)
        return;
    addChild(view);
    if (type != ADD_UI_POP)
        return;
    eng::Node* ui = view->getUINode();
    if (!ui)
        return;
    // The layout's own scale is read before it is zeroed, because the pop must end there: a node
    // at 1.2 grows from 0 back to 1.2, not to 1.
    float scale = ui->getScale();
    ui->setScale(0);
    ui->runAction(eng::EaseBackOut::create(eng::ScaleTo::create(kPopDuration, scale)));
}

void LumoBaseView::removeSUINode(LumoBaseView* view, ADD_UI_TYPE type,
                                 std::function<void()> callback) {
    if (!view || view->getIsClose())
        return;
    // The flag makes a second close request return early, so the exit runs once and the later
    // call's callback is dropped.
    view->setIsClose(true);
    // Both dimmers fade with the exit; the pop-up's own one goes with the pop-up.
    for (eng::Node* owner : {static_cast<eng::Node*>(this), static_cast<eng::Node*>(view)}) {
        if (eng::Node* gray = owner->getChildByName("grayLayer"))
            gray->runAction(eng::FadeTo::create(kPopDuration, 0));
    }

    // The closing step holds the view weakly; if the view is gone before the animation ends,
    // neither the callback nor the removal runs.
    eng::WeakPtr<LumoBaseView> weakView(view);
    auto finish = [weakView, callback]() {
        LumoBaseView* closing = weakView.get();
        if (!closing)
            return;
        // The view may be the last owner of the node running this step: keep it alive until
        // the callback and the removal are done.
        eng::RefPtr<LumoBaseView> keep(closing);
        // The callback comes first, while the view is still attached to its parent.
        if (callback)
            callback();
        closing->removeFromParent();
    };

    eng::Node* ui = view->getUINode();
    if (type == ADD_UI_POP) {
        // A pop-up without a UI node has nothing to shrink, so the view itself waits the same 0.5
        // s before it goes.
        eng::Node* runner = ui ? ui : view;
        eng::FiniteTimeAction* shrink =
            ui ? static_cast<eng::FiniteTimeAction*>(
                     eng::EaseBackIn::create(eng::ScaleTo::create(kPopDuration, 0)))
               : static_cast<eng::FiniteTimeAction*>(eng::DelayTime::create(kPopDuration));
        runner->runAction(eng::Sequence::create({shrink, eng::CallFunc::create(finish)}));
    } else {
        // Without the pop animation the callback and the removal happen before this call returns.
        finish();
    }
}

// The match is a sibling with the fixed name and the same tag as the node, so the tags tell
// several such pairs under one parent apart.
eng::Node* LumoBaseView::getYingZi(eng::Node* node) {
    if (!node || !node->getParent())
        return nullptr;
    for (eng::Node* sibling : node->getParent()->getChildren()) {
        if (sibling->getName() == "yingzi" && sibling->getTag() == node->getTag())
            return sibling;
    }
    return nullptr;
}

eng::Node* LumoBaseView::addLayout(const std::string& file, ALIGNTYPE align, SCALETYPE scale,
                                   LayoutRole role, LayoutPlay play) {
    eng::Node* layout = play == LayoutPlay::Still
                            ? LumoReaderManager::getNodeFromStudio680_1024(file, align, scale)
                            : LumoReaderManager::getActionNodeFromStudio(
                                  file, align, scale, play == LayoutPlay::Looped);
    if (role == LayoutRole::Background) {
        setUIBgNode(layout);
        // The file name is kept even when loading gave null, so later lookups can name it in their
        // log line. Loading a second layout for the same role redirects the reference but leaves
        // the first one attached.
        backgroundFile_ = file;
    } else {
        setUINode(layout);
        layoutFile_ = file;
    }
    if (layout)
        addChild(layout);
    return layout;
}

eng::Node* LumoBaseView::findUINode(const std::string& path) const {
    return findNode(getUINode(), path);
}

eng::Node* LumoBaseView::findUINodeOrNull(const std::string& path) const {
    eng::Node* ui = getUINode();
    return ui ? ui->findByPath(path) : nullptr;
}

eng::Node* LumoBaseView::findNode(eng::Node* root, const std::string& path) const {
    eng::Node* node = root ? root->findByPath(path) : nullptr;
    if (node)
        return node;
    // A null root falls to the foreground's file, as does a node that serves as both UI and
    // background.
    const std::string& file =
        root && root == getUIBgNode() && root != getUINode() ? backgroundFile_ : layoutFile_;
    // The file is part of the key, so the same path missing from both layouts is logged once for
    // each.
    const std::string key = file + "\n" + path;
    if (missingLogged_.insert(key).second)
        ENG_LOGW(eng::kAssetLogTag, "%s has no node %s", file.empty() ? "the layout" : file.c_str(),
                 path.c_str());
    return nullptr;
}

void LumoBaseView::runAfter(float seconds, std::function<void()> step) {
    eng::Action* timed = eng::Sequence::create(
        {eng::DelayTime::create(seconds), eng::CallFunc::create(std::move(step))});
    // onExit finds waiting steps by this tag; since they share it, one step cannot be cancelled
    // alone through it.
    timed->setTag(kTimedStepTag);
    runAction(timed);
}
