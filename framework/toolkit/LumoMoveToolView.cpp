/*
 * Lets a press on a paged bar be either a swipe or the base class's tap or drag, told apart by the
 * click node. While that node is set, the pages follow the finger; when the base clears it for a
 * drag, they slide back. onInitPage settles the pages after a swipe, rebuilds the dots and reports
 * a changed page.
 */
#include "framework/toolkit/LumoMoveToolView.h"

#include <string>

#include "engine/actions/EaseElasticOut.h"
#include "engine/actions/MoveTo.h"
#include "engine/core/Engine.h"
#include "engine/scene/Sprite.h"

LumoMoveToolView::LumoMoveToolView() = default;

void LumoMoveToolView::onDecodePage() {}

void LumoMoveToolView::onEnter() {
    LumoToolView::onEnter();
    // Must follow the base call, which sets TOOL_DROP_ON_TOUCH; with that type a drag could take
    // the press before any swipe.
    setDropType(TOOL_DROP_ON_MOVE);
}

bool LumoMoveToolView::onTouchBegan(eng::Touch* touch, eng::Event* event) {
    if (LumoToolView::onTouchBegan(touch, event))
        return true;
    eng::Node* ui = getUINode();
    eng::Node* bg = ui ? ui->getChildByName("bg") : nullptr;
    // The base has already stored startPoint_ here. As click node, "bg" is passed over by the
    // base's drag and tap checks.
    if (bg && getIsClickNode(bg, touch->getLocation())) {
        setClickNode(bg);
        return true;
    }
    return false;
}

void LumoMoveToolView::onTouchMoved(eng::Touch* touch, eng::Event* event) {
    const bool hadClick = getClickNode() != nullptr;
    LumoToolView::onTouchMoved(touch, event);
    eng::Node* tool = getToolNode();
    if (!tool)
        return;
    if (getClickNode()) {
        const float scale = getUINode() ? getUINode()->getScaleX() : 1;
        eng::Node* page = tool->getChildByName("tool" + std::to_string(getCurrentPage()));
        const float pageX = page ? page->getPositionX() : 0;
        // The finger holds the pages: a settling move must not pull them away from it.
        tool->stopActionByTag(kPageMoveTag);
        // Dividing by the scale keeps the pages level with the finger. With page 2 at x 680 and
        // scale 1, a finger moved 100 to the left gives -100 - 680 = -780.
        if (scale != 0)
            tool->setPositionX((touch->getLocation().x - startPoint_.x) / scale - pageX);
    } else if (hadClick) {
        onInitPage(true);
    }
}

void LumoMoveToolView::onTouchEnded(eng::Touch* touch, eng::Event* event) {
    LumoToolView::onTouchEnded(touch, event);
    if (!getClickNode())
        return;
    const float dx = touch->getLocation().x - startPoint_.x;
    const float window = eng::Engine::getInstance().getWindow().getSize().width;
    if (getCurrentPage() > 1 && dx > window / 7)
        setCurrentPage(getCurrentPage() - 1);
    // dx cannot pass both tests, so a swipe turns at most one page. In a window 700 wide it takes
    // more than 100 units; after less, the pages settle back.
    if (getCurrentPage() < getMaxPage() && -dx > window / 7)
        setCurrentPage(getCurrentPage() + 1);
    onInitPage(true);
}

void LumoMoveToolView::onInitPage(bool animated) {
    if (eng::Node* tool = getToolNode()) {
        const eng::Vec2 target((1 - getCurrentPage()) * kPageWidth, 0);
        tool->stopActionByTag(kPageMoveTag);
        eng::Action* move = nullptr;
        if (animated) {
            move = eng::MoveTo::create(kPageMoveDuration, target);
        } else {
            // With 4 pages the slide starts at -2040 and lasts 0.8 s.
            tool->setPositionX((1 - getMaxPage()) * kPageWidth);
            move = eng::EaseElasticOut::create(
                eng::MoveTo::create(getMaxPage() * kPageMoveDuration, target), 0.3f);
        }
        move->setTag(kPageMoveTag);
        tool->runAction(move);
    }

    eng::Node* ui = getUINode();
    eng::Node* dots = getDotsNode();
    if (!dots && ui) {
        dots = eng::Node::create();
        ui->addChild(dots);
        dots->setPosition(0, 0);
        dotsNode_ = dots;
    }
    if (dots) {
        dots->removeAllChildren();
        for (int i = 1; i <= getMaxPage(); ++i) {
            eng::Sprite* dot = eng::Sprite::create(i == getCurrentPage() ? "common/page_c.png"
                                                                         : "common/page_n.png");
            if (!dot)
                continue;
            const eng::Size& size = dot->getContentSize();
            const float step = 1.5f * size.width;
            dot->setPosition(step * (i - 1) + (kPageWidth - step * getMaxPage()) / 2,
                             0.75f * size.height);
            dots->addChild(dot);
        }
    }

    if (getLastPage() != getCurrentPage()) {
        // Stored before the hook, so an onDecodePage that calls onInitPage for the same page does
        // not recurse.
        setLastPage(getCurrentPage());
        onDecodePage();
    }
}
