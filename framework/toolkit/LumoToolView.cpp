/*
 * Sorts each press on a tool bar into a tap or a drag and resets the items afterwards. The click
 * node carries the decision: it is set while the press may still be a tap, and cleared once
 * onToolDropBegan accepts a drag, after which moves and the release go to the drop hooks. onEnter
 * records where the items stand, and onInitTool needs those records to put them back. Boxes are
 * pairs of items, one open and one closed, of which onDecodeHeZiState shows one.
 */
#include "framework/toolkit/LumoToolView.h"

#include <cstdlib>

#include "engine/actions/DelayTime.h"
#include "engine/actions/Hide.h"
#include "engine/actions/JumpTo.h"
#include "engine/actions/MoveTo.h"
#include "engine/actions/RepeatForever.h"
#include "engine/actions/Sequence.h"
#include "engine/actions/Show.h"
#include "engine/base/Log.h"
#include "framework/managers/LumoScreenManager.h"
#include "framework/managers/LumoSoundManager.h"

namespace {
bool endsWith(const std::string& text, const std::string& ending) {
    // The size test comes first because the subtraction is unsigned and would wrap for a text
    // shorter than the ending.
    return text.size() >= ending.size() &&
           text.compare(text.size() - ending.size(), ending.size(), ending) == 0;
}
}  // namespace

// False means that no drag began: the click node stays set and the press can still end as a tap.
bool LumoToolView::onToolDropBegan(eng::Touch* /*touch*/) {
    return false;
}
void LumoToolView::onToolDropMoved(eng::Touch* /*touch*/) {}
void LumoToolView::onToolDropEnded(eng::Touch* /*touch*/) {}
void LumoToolView::onToolClick(eng::Touch* /*touch*/) {}
void LumoToolView::onCloseHeZi(const std::string& /*key*/) {}

eng::Node* LumoToolView::getToolNode() const {
    eng::Node* ui = getUINode();
    return ui ? ui->getChildByName("tool") : nullptr;
}

void LumoToolView::onEnter() {
    setDropType(TOOL_DROP_ON_TOUCH);
    LumoDropView::onEnter();
    eng::Node* tool = getToolNode();
    if (!tool) {
        ENG_LOGW("tool", "tool bar without a \"tool\" node: no items");
        return;
    }
    for (eng::Node* group : tool->getChildren()) {
        for (eng::Node* item : group->getChildren()) {
            // onInitTool finds a record by this joined name and the tag, so siblings of the same
            // name, such as shadows, need different tags to get their own places back.
            toolPositions_.push_back({group->getName() + item->getName(), item->getTag(),
                                      item->getPosition(), item->getRotation()});
        }
    }
}

void LumoToolView::onExit() {
    LumoDropView::onExit();
}

bool LumoToolView::onTouchBegan(eng::Touch* touch, eng::Event* /*event*/) {
    // Start point and click node are reset before any return, since LumoMoveToolView goes on to
    // use both when no item was hit.
    startPoint_ = touch->getLocation();
    setClickNode(nullptr);
    eng::Node* tool = getToolNode();
    if (!tool)
        return false;
    for (eng::Node* group : tool->getChildren()) {
        const std::vector<eng::Node*>& items = group->getChildren();
        // Runs backwards, so where items of a group overlap the later child wins.
        for (size_t i = items.size(); i-- > 0;) {
            eng::Node* item = items[i];
            if (!getIsClickNode(item, startPoint_))
                continue;
            // Passing over these lets an item beneath a shadow still be hit.
            if (item->getName() == "noclick" || item->getName() == "yingzi")
                continue;
            // Set ahead of the hook, so that onToolDropBegan can read which item is pressed.
            setClickNode(item);
            if (getDropType() == TOOL_DROP_ON_TOUCH && onToolDropBegan(touch))
                setClickNode(nullptr);
            return true;
        }
    }
    return false;
}

void LumoToolView::onTouchMoved(eng::Touch* touch, eng::Event* /*event*/) {
    eng::Node* click = getClickNode();
    if (!click) {
        onToolDropMoved(touch);
        return;
    }
    if (click->getName() == "bg" || getDropType() != TOOL_DROP_ON_MOVE)
        return;
    const eng::Vec2 at = touch->getLocation();
    // Only travel out of the bar counts: to the left for a vertical bar, upwards otherwise. With a
    // screen scale of 0.5 the drag may start after 30 units. If the hook answers false, the click
    // node stays and the next move past that distance asks again.
    const float across = getIsVertical() ? startPoint_.x - at.x : at.y - startPoint_.y;
    if (across >= kDragStartDistance * LumoScreenManager::getScreenSmallScale680_1024() &&
        onToolDropBegan(touch))
        setClickNode(nullptr);
}

void LumoToolView::onTouchEnded(eng::Touch* touch, eng::Event* /*event*/) {
    eng::Node* click = getClickNode();
    if (!click) {
        onToolDropEnded(touch);
        return;
    }
    const eng::Vec2 at = touch->getLocation();
    // The cast drops the fraction, so a travel of 50.9 units still counts as a tap. The click node
    // is not cleared on release; LumoMoveToolView reads it after this call.
    const int dx = static_cast<int>(at.x - startPoint_.x);
    const int dy = static_cast<int>(at.y - startPoint_.y);
    if (std::abs(dx) > kTapSlop || std::abs(dy) > kTapSlop || click->getName() == "bg")
        return;
    LumoSoundManager::getInstance()->onPlayEffect("click_btn.mp3");
    onToolClick(touch);
}

void LumoToolView::onInitTool() {
    eng::Node* tool = getToolNode();
    if (!tool)
        return;
    for (eng::Node* group : tool->getChildren()) {
        for (eng::Node* item : group->getChildren()) {
            // A hop still running would overwrite the position restored below.
            item->stopAllActions();
            item->setVisible(true);
            item->setOpacity(255);
            const std::string key = group->getName() + item->getName();
            for (const TOOLPOSITION& record : toolPositions_) {
                if (record.name != key || record.tag != item->getTag())
                    continue;
                item->setPosition(record.position);
                item->setRotation(record.rotation);
                item->setColor(eng::Color3B::WHITE);
            }
        }
    }
    // Has to come last, because the loop above has made the open boxes visible too.
    onDecodeHeZiState(nullptr);
}

void LumoToolView::onForeverJumpTool(const std::string& name, bool resetFirst) {
    if (resetFirst)
        onInitTool();
    eng::Node* tool = getToolNode();
    if (!tool)
        return;
    for (eng::Node* group : tool->getChildren()) {
        for (eng::Node* item : group->getChildren()) {
            if (item->getName() != name)
                continue;
            item->stopAllActions();
            // The hop lands where the item stands now. An item stopped in mid-air would go on
            // hopping from that height, unless resetFirst has put it back in its recorded place.
            item->runAction(eng::RepeatForever::create(
                eng::JumpTo::create(kJumpDuration, item->getPosition(), kJumpHeight, 1)));
            for (eng::Node* shadow : getShadows(item))
                shadow->setOpacity(0);
            return;
        }
    }
}

void LumoToolView::onToolClickJump() {
    eng::Node* click = getClickNode();
    if (!click)
        return;
    click->runAction(eng::JumpTo::create(kJumpDuration, click->getPosition(), kJumpHeight, 1));
    for (eng::Node* shadow : getShadows(click)) {
        // The delay equals the hop's duration, so the shadow returns as the item lands.
        shadow->runAction(eng::Sequence::create(
            {eng::Hide::create(), eng::DelayTime::create(kJumpDuration), eng::Show::create()}));
    }
}

void LumoToolView::onToolClickMove() {
    eng::Node* click = getClickNode();
    if (!click)
        return;
    // Nothing here lowers the item again or shows its shadow; onInitTool does both.
    click->runAction(eng::MoveTo::create(0.2f, click->getPosition() + eng::Vec2(0, 30)));
    for (eng::Node* shadow : getShadows(click))
        shadow->setVisible(false);
}

// "red_guan" and "red_kai" both give "red", which is how the two halves of a box find each other.
// "guan" alone gives none, while "_guan" gives an empty key, which still counts as a key.
std::optional<std::string> LumoToolView::getHeZiKey(const std::string& name) {
    // A box name is its key, one separator character and the ending.
    if (endsWith(name, "guan") && name.size() >= 5)
        return name.substr(0, name.size() - 5);
    if (endsWith(name, "kai") && name.size() >= 4)
        return name.substr(0, name.size() - 4);
    return std::nullopt;
}

void LumoToolView::onDecodeHeZiState(eng::Node* item) {
    const std::string tappedName = item ? item->getName() : std::string();
    const std::optional<std::string> tappedKey =
        item ? getHeZiKey(tappedName) : std::optional<std::string>();
    const bool tappedOpen = tappedKey && endsWith(tappedName, "kai");
    const bool tappedClosed = tappedKey && endsWith(tappedName, "guan");

    eng::Node* tool = getToolNode();
    if (!tool)
        return;
    for (eng::Node* group : tool->getChildren()) {
        for (eng::Node* box : group->getChildren()) {
            const std::string& name = box->getName();
            if (name.size() < 4)
                continue;
            const std::optional<std::string> key = getHeZiKey(name);
            // Keys are compared across all groups, so opening a box in one group closes those with
            // other keys everywhere. Without an item there is no tapped key, and no box matches.
            const bool sameBox = key && tappedKey && *key == *tappedKey;
            if (endsWith(name, "kai")) {
                // A tap on "red_guan" shows "red_kai" and hides "red_guan"; a tap on "red_kai"
                // does the reverse. Boxes with another key end up closed in both cases.
                box->setVisible(sameBox && !tappedOpen);
            } else if (endsWith(name, "guan")) {
                box->setVisible(!(sameBox && tappedClosed));
            }
            // Runs for items that are not boxes as well, giving their shadows the item's own
            // visibility.
            if (eng::Node* shadow = getYingZi(box))
                shadow->setVisible(box->isVisible());
        }
    }
}
