#include "platform/consent/YinSiZhengCeKuangView.h"

#include <algorithm>
#include <cmath>

#include "engine/actions/CallFunc.h"
#include "engine/actions/DelayTime.h"
#include "engine/actions/RepeatForever.h"
#include "engine/actions/RotateBy.h"
#include "engine/actions/Sequence.h"
#include "engine/base/Log.h"
#include "engine/core/Engine.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/ScrollArea.h"
#include "engine/ui/TextBox.h"
#include "framework/loaders/LumoReaderManager.h"
#include "framework/managers/LumoScreenManager.h"
#include "platform/bridge/LumoSDKManager.h"
#include "platform/consent/YinSiZhengCeManager.h"
#include "platform/promo/PromoViewKit.h"

namespace {
constexpr const char* kSpinnerName = "video_loading";
constexpr const char* kScrollName = "scroll_view";

// The banner is not the viewer's business before the game has a scene past the logo.
bool sceneHasBanner() {
    const CURRENTSCENE scene = LumoScreenManager::getInstance()->getCurrentScene();
    return scene != SCENE_NONE && scene != SCENE_LOGO;
}

const eng::Size& windowSize() {
    return eng::Engine::getInstance().getWindow().getSize();
}
}  // namespace

void YinSiZhengCeKuangView::onEnter() {
    if (sceneHasBanner())
        LumoSDKManager::hideBanner();
    SUIView::onEnter();
}

int YinSiZhengCeKuangView::touchPriority() const {
    return PromoViewKit::anotherPromotionViewOpen(getParent()) ? kTouchPriorityOverPromotion
                                                               : kTouchPriority;
}

void YinSiZhengCeKuangView::onExit() {
    // This is a request only: showBanner still applies its own tests of the scene and of a banner
    // the player closed.
    if (sceneHasBanner())
        LumoSDKManager::showBanner();
    SUIView::onExit();
}

void YinSiZhengCeKuangView::onRun() {
    eng::Node* background =
        LumoReaderManager::getNodeFromStudio680_1024(kBackgroundLayout, ALIGN_CENTER, SCALE_COVER);
    setUIBgNode(background);
    eng::Node* bar =
        LumoReaderManager::getNodeFromStudio680_1024(kCloseLayout, ALIGN_TOP_MIDDLE, SCALE_WIDTH);
    // Must be set before addBuJu, which lowers the bar through it; addNeiRong and the touch
    // methods use it too.
    closeNode_ = bar;
    addChild(background);
    addChild(bar);
    addBuJu();

    // Text already fetched needs no spinner, and addNeiRong below then builds the page at once.
    if (YinSiZhengCeManager::getInstance()->getYinSiNeiRong().empty()) {
        const eng::Size& window = windowSize();
        eng::Sprite* spinner = eng::Sprite::create(kSpinnerPicture);
        spinner->setName(kSpinnerName);
        spinner->setScale(LumoScreenManager::getScreenSmallScale680_1024());
        spinner->setPosition(convertToNodeSpace({window.width / 2, window.height / 2}));
        addChild(spinner);
        spinner->runAction(
            eng::RepeatForever::create(eng::RotateBy::create(kSpinnerTurnSeconds, 360)));
    }

    addNeiRong();
}

float YinSiZhengCeKuangView::topInset() {
    // A safe area reaching past the window's top leaves no strip.
    return std::max(0.0f, std::trunc(eng::Engine::getInstance().getWindow().getTopInset()));
}

void YinSiZhengCeKuangView::addBuJu() {
    const float inset = topInset();
    // The bar moves down by the inset, and the strip created below fills the gap this leaves at
    // the top.
    if (eng::Node* bar = closeNode_.get())
        bar->setPositionY(bar->getPositionY() - inset);

    const eng::Size& window = windowSize();
    eng::Sprite* strip = eng::Sprite::create("hei.png");
    // Anchored at its top centre, the strip hangs down from the window's top edge.
    strip->setAnchorPoint({0.5f, 1});
    strip->setPosition(window.width / 2, window.height);
    const eng::Size& picture = strip->getContentSize();
    // Avoids dividing by zero for a picture without a size. With an inset of 60 and a picture 10
    // high, the vertical scale is 6, so the strip covers exactly the inset.
    if (picture.width > 0 && picture.height > 0)
        strip->setScale(window.width / picture.width, inset / picture.height);
    addChild(strip);
}

void YinSiZhengCeKuangView::addNeiRong() {
    YinSiZhengCeManager* service = YinSiZhengCeManager::getInstance();
    const std::string text = service->getYinSiNeiRong();
    if (text.empty()) {
        service->addYinSiHttp();
        // The poll is the viewer's own action: it ends when the viewer goes.
        runAction(eng::Sequence::create({eng::DelayTime::create(kPollInterval),
                                         eng::CallFunc::create([this] { addNeiRong(); })}));
        return;
    }

    removeChildByName(kSpinnerName);

    eng::Node* content =
        LumoReaderManager::getNodeFromStudio680_1024(kContentLayout, ALIGN_TOP_MIDDLE, SCALE_FIT);
    setUINode(content);

    auto* info = dynamic_cast<eng::TextBox*>(content->getChildByName("info"));
    if (info) {
        info->setTextAreaSize({kTextWidth, 0});
        info->setAdaptToContent(false);
        info->setString(text);
    } else {
        ENG_LOGW(eng::kAssetLogTag, "%s has no text box info", kContentLayout);
    }

    float barHeight = 0;
    eng::Node* bar = closeNode_.get();
    if (eng::Node* tiao = bar ? bar->getChildByName("tiao") : nullptr)
        barHeight = std::trunc(tiao->getContentSize().height * bar->getScaleY());
    else
        ENG_LOGW(eng::kAssetLogTag, "%s has no node tiao", kCloseLayout);
    const float inset = topInset();

    const eng::Size& window = windowSize();
    eng::ScrollArea* scroll =
        eng::ScrollArea::create({window.width, std::max(0.0f, window.height - inset - barHeight)});
    scroll->setDirection(eng::ScrollDirection::Vertical);
    scroll->setName(kScrollName);
    scroll->setAnchorPoint({0, 0});
    scroll->setPosition(convertToNodeSpace({0, 0}));
    addChild(scroll);
    scroll->addChild(content);
    scroll->setBounceable(false);
    contentBaseY_ = content->getPositionY();
    placeText(true);
    // A long text is laid out over frames; each correction of its height keeps the view where
    // it is below the text's top.
    if (info) {
        eng::WeakPtr<YinSiZhengCeKuangView> self(this);
        info->setLayoutListener([self] {
            if (YinSiZhengCeKuangView* viewer = self.get())
                viewer->placeText(false);
        });
    }
}

void YinSiZhengCeKuangView::placeText(bool atTop) {
    eng::ScrollArea* scroll = getScrollView();
    eng::Node* content = contentNode_.get();
    if (!scroll || !content)
        return;
    float textHeight = 0;
    if (auto* info = dynamic_cast<eng::TextBox*>(content->getChildByName("info"))) {
        textHeight = info->getRenderedSize().height;
        info->setTextAreaSize({kTextWidth, textHeight + kTextPadding});
    }
    const eng::Size& window = windowSize();
    // The content's top in the area: the text hangs from it.
    const float top = scroll->getContentOffset().y + scroll->getContentSize().height;
    const float contentHeight =
        (textHeight + kTextPadding) * content->getScaleX() + window.height * 0.25f;
    scroll->setContentSize({window.width, contentHeight});
    // The layout's top meets the content's top.
    content->setPositionY(contentBaseY_ + (contentHeight - window.height));
    if (atTop)
        scroll->setContentOffset(scroll->getMinContainerOffset(), false);
    else
        scroll->setContentOffset({scroll->getContentOffset().x, top - contentHeight}, false);
}

// Null until addNeiRong has built the page, so callers must test it; touches made while the text
// is loading scroll nothing.
eng::ScrollArea* YinSiZhengCeKuangView::getScrollView() const {
    return dynamic_cast<eng::ScrollArea*>(getChildByName(kScrollName));
}

bool YinSiZhengCeKuangView::onTouchBegan(eng::Touch* touch, eng::Event* event) {
    // Forgets the node of the previous touch, since the move and end handlers use it to tell a
    // close press from a scroll.
    setClickNode(nullptr);
    eng::Node* bar = closeNode_.get();
    eng::Node* close = bar ? bar->getChildByName("close") : nullptr;
    // A touch that starts on the close button never reaches the scroll area, and every touch is
    // claimed either way.
    if (getIsClickNode(close, touch->getLocation())) {
        setClickNode(close);
    } else if (eng::ScrollArea* scroll = getScrollView()) {
        scroll->onTouchBegan(touch, event);
    }
    return true;
}

void YinSiZhengCeKuangView::onTouchMoved(eng::Touch* touch, eng::Event* event) {
    if (getClickNode())
        return;
    if (eng::ScrollArea* scroll = getScrollView())
        scroll->onTouchMoved(touch, event);
}

void YinSiZhengCeKuangView::onTouchEnded(eng::Touch* touch, eng::Event* event) {
    if (getClickNode()) {
        // Where the touch ends does not matter.
        removeFromParent();
        // Must leave at once: removal from the parent may destroy this viewer, so no member may be
        // used after it.
        return;
    }
    if (eng::ScrollArea* scroll = getScrollView())
        scroll->onTouchEnded(touch, event);
}
