/*
 * Turns a tap on a category button into two calls through the parent screen: one fills the item
 * list, the other zooms the girl. Buttons are matched by node name against a fixed table, so the
 * names in the layout and in the table must agree. The bar finds the screen with getParent, so it
 * has to be a direct child of the DressUpView.
 */
#include "stations/makeover/DressUpToolView.h"

#include "engine/base/Ref.h"
#include "framework/managers/LumoSoundManager.h"
#include "stations/makeover/DressUpView.h"

namespace {
// Head ornament, necklace and earrings are worn at the head.
const DressUpToolView::Button kButtons[] = {
    {"toufa", DRESS_UP_TOUFA, false},         {"toushi", DRESS_UP_TOUSHI, true},
    {"xianglian", DRESS_UP_XIANGLIAN, true},  {"erhuan", DRESS_UP_ERHUAN, true},
    {"lianyiqun", DRESS_UP_LIANYIQUN, false}, {"xiezi", DRESS_UP_XIEZI, false},
    {"shouchi", DRESS_UP_SHOUCHI, false},     {"wazi", DRESS_UP_WAZI, false},
};
}  // namespace

DressUpToolView* DressUpToolView::create() {
    return eng::createView<DressUpToolView>();
}

const DressUpToolView::Button* DressUpToolView::findButton(const std::string& name) {
    for (const Button& button : kButtons) {
        if (name == button.name)
            return &button;
    }
    return nullptr;
}

DressUpToolView::DressUpToolView() {
    setDropType(TOOL_DROP_ON_MOVE);
}

void DressUpToolView::onRun() {
    addLayout("5_ui.csb", ALIGN_BOTTOM_MIDDLE, SCALE_FIT);
    setMaxPage(kPages);
    onInitPage(false);
}

void DressUpToolView::onToolClick(eng::Touch* /*touch*/) {
    LumoSoundManager::getInstance()->onPlayEffect("click_btn.mp3");
    auto* screen = dynamic_cast<DressUpView*>(getParent());
    onInitTool();
    onToolClickMove();
    eng::Node* tapped = getClickNode();
    const Button* button = tapped ? findButton(tapped->getName()) : nullptr;
    // The click sound and the inherited tool handling have already run by now; a tap that matches
    // no button changes neither list nor zoom.
    if (!button || !screen)
        return;
    if (DressUpListView* list = screen->getListView())
        list->onAddList(button->category);
    screen->onFangDa(button->zoomIn);
}
