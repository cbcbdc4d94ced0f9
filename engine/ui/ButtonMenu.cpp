/*
 * Turns touches into button presses. onEnter registers a listener whose lambdas forward to the
 * onTouch methods; buttonAt finds the button under the finger and select moves the pressed look to
 * it. A claimed touch sets tracking_ and touchId_, and later events with another id are ignored
 * until it ends, is cancelled or the menu leaves the scene.
 */
#include "engine/ui/ButtonMenu.h"

#include "engine/core/Engine.h"
#include "engine/input/TouchDispatcher.h"

namespace eng {

ButtonMenu* ButtonMenu::create() {
    return createView<ButtonMenu>();
}

ButtonMenu* ButtonMenu::create(const std::vector<ImageButton*>& buttons) {
    ButtonMenu* menu = create();
    if (menu) {
        for (ImageButton* button : buttons) {
            // Null entries are skipped, so a button that failed to create merely leaves a gap.
            if (button)
                menu->addChild(button);
        }
    }
    return menu;
}

// The listener's lambdas capture this, so it must leave the dispatcher before the menu is gone.
// After onExit listener_ is empty and nothing is left to do.
ButtonMenu::~ButtonMenu() {
    if (listener_)
        Engine::getInstance().getTouchDispatcher().removeListener(listener_.get());
}

bool ButtonMenu::init() {
    return Node::init();
}

void ButtonMenu::onEnter() {
    Node::onEnter();
    if (listener_)
        return;
    listener_.reset(TouchListener::create());
    listener_->setSwallowTouches(true);
    listener_->onTouchBegan = [this](Touch* t, Event* e) { return onTouchBegan(t, e); };
    listener_->onTouchMoved = [this](Touch* t, Event* e) { onTouchMoved(t, e); };
    listener_->onTouchEnded = [this](Touch* t, Event* e) { onTouchEnded(t, e); };
    listener_->onTouchCancelled = [this](Touch* t, Event* e) { onTouchCancelled(t, e); };
    Engine::getInstance().getTouchDispatcher().addListenerWithSceneGraphPriority(listener_.get(),
                                                                                 this);
}

void ButtonMenu::onExit() {
    if (listener_) {
        Engine::getInstance().getTouchDispatcher().removeListener(listener_.get());
        listener_.reset();
    }
    // The end of a touch in progress may not arrive after this. Were tracking_ left set,
    // onTouchBegan would refuse every touch after the menu enters again.
    select(nullptr);
    tracking_ = false;
    Node::onExit();
}

bool ButtonMenu::isShownWithAncestors() const {
    for (const Node* node = this; node; node = node->getParent()) {
        if (!node->isVisible())
            return false;
    }
    return true;
}

ImageButton* ButtonMenu::buttonAt(const Vec2& worldPoint) const {
    const std::vector<Node*> order = getSortedChildren();
    for (auto it = order.rbegin(); it != order.rend(); ++it) {
        auto* button = dynamic_cast<ImageButton*>(*it);
        if (!button || !button->isVisible() || !button->isEnabled())
            continue;
        if (button->containsWorldPoint(worldPoint))
            return button;
    }
    return nullptr;
}

void ButtonMenu::select(ImageButton* button) {
    ImageButton* old = selected_.get();
    if (old == button)
        return;
    if (old)
        old->setSelected(false);
    selected_.reset(button);
    if (button)
        button->setSelected(true);
}

bool ButtonMenu::onTouchBegan(Touch* touch, Event* /*event*/) {
    if (tracking_ || !isRunning() || !isShownWithAncestors())
        return false;
    ImageButton* button = buttonAt(touch->getLocation());
    if (!button)
        return false;
    tracking_ = true;
    touchId_ = touch->getId();
    select(button);
    return true;
}

void ButtonMenu::onTouchMoved(Touch* touch, Event* /*event*/) {
    if (!tracking_ || touch->getId() != touchId_)
        return;
    // Sliding off gives null and clears the pressed look; sliding back, or onto another button,
    // presses that one.
    select(buttonAt(touch->getLocation()));
}

void ButtonMenu::onTouchEnded(Touch* touch, Event* /*event*/) {
    if (!tracking_ || touch->getId() != touchId_)
        return;
    tracking_ = false;
    ImageButton* button = selected_.get();
    // Tested again at the release point, which can differ from the last move; the button may also
    // have been hidden or disabled since.
    const bool stillOn = button && buttonAt(touch->getLocation()) == button;
    // All touch state is cleared before activate, because the callback may remove this menu or
    // feed it a new touch. Nothing after the call uses a member.
    select(nullptr);
    if (stillOn)
        button->activate();
}

void ButtonMenu::onTouchCancelled(Touch* touch, Event* /*event*/) {
    if (!tracking_ || touch->getId() != touchId_)
        return;
    tracking_ = false;
    select(nullptr);
}

}  // namespace eng
