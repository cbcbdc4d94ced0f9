/*
 * Covers the window during a scene switch and blocks touches until it is told to clear. onEnter
 * registers the listener on each entry but adds the pictures only when there are none. onClear
 * then starts the tile effect and the timed removal side by side; nothing else here removes the
 * overlay.
 */
#include "framework/views/LoadingView.h"

#include <algorithm>

#include "engine/actions/DelayTime.h"
#include "engine/actions/FadeTo.h"
#include "engine/actions/RemoveSelf.h"
#include "engine/actions/Sequence.h"
#include "engine/base/Ref.h"
#include "engine/core/Engine.h"
#include "engine/input/TouchListener.h"
#include "engine/render/TileShrink.h"
#include "engine/scene/Sprite.h"

LoadingView* LoadingView::create() {
    return eng::createView<LoadingView>();
}

void LoadingView::onEnter() {
    eng::TouchListener* listener = eng::TouchListener::create();
    listener->setSwallowTouches(true);
    listener->onTouchBegan = [this](eng::Touch* t, eng::Event* e) { return onTouchBegan(t, e); };
    listener->onTouchMoved = [this](eng::Touch* t, eng::Event* e) { onTouchMoved(t, e); };
    listener->onTouchEnded = [this](eng::Touch* t, eng::Event* e) { onTouchEnded(t, e); };
    listener->onTouchCancelled = [this](eng::Touch* t, eng::Event* e) { onTouchCancelled(t, e); };
    // The handle keeps hold of the registration, so the listener is replaced on a later entry and
    // not added a second time.
    listener_.registerOnNode(listener, this);
    eng::TiledNode::onEnter();
    // Once: a re-entry keeps the pictures it has.
    if (getChildren().empty())
        addPictures();
}

void LoadingView::addPictures() {
    const eng::Size& window = eng::Engine::getInstance().getWindow().getSize();
    const float W = window.width;
    const float H = window.height;

    eng::Sprite* background = eng::Sprite::create("logo_bj.png");
    background->setName("logo_bj");
    background->setPosition(W / 2, H / 2);
    // The two axes scale separately, so the background fills the window and may be stretched: a
    // 1360 x 1024 window gives 2 by 1.
    background->setScale(W / 680, H / 1024);
    // FadeTo starts from the current opacity, so without this 0 there would be no fade to see.
    background->setOpacity(0);
    addChild(background);
    background->runAction(eng::FadeTo::create(kFadeIn, 255));

    eng::Sprite* logo = eng::Sprite::create("logo_cn.png");
    logo->setName("logo_cn");
    logo->setPosition(W / 2, H / 2);
    // The smaller factor keeps the logo's proportions: 1 in the same 1360 x 1024 window.
    logo->setScale(std::min(W / 680, H / 1024));
    logo->setOpacity(0);
    addChild(logo);
    logo->runAction(eng::FadeTo::create(kFadeIn, 255));
}

bool LoadingView::onTouchBegan(eng::Touch* /*touch*/, eng::Event* /*event*/) {
    // Claiming the touch is what makes the listener swallow it; with false it would pass on to the
    // listeners behind the overlay.
    return true;
}
void LoadingView::onTouchMoved(eng::Touch* /*touch*/, eng::Event* /*event*/) {}
void LoadingView::onTouchEnded(eng::Touch* /*touch*/, eng::Event* /*event*/) {}
void LoadingView::onTouchCancelled(eng::Touch* touch, eng::Event* event) {
    onTouchEnded(touch, event);
}

void LoadingView::onClear() {
    runAction(eng::TileShrink::create(kClearDuration, kClearGrid));
    // Waits exactly as long as the shrink running beside it; a shorter delay would cut the effect
    // off.
    runAction(
        eng::Sequence::create({eng::DelayTime::create(kClearDuration), eng::RemoveSelf::create()}));
}
