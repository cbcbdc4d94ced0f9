/*
 * Puts a picture into a list icon and tints the icon grey while it is chosen. Both methods meet in
 * the child named "icon", which addFile creates if the layout has none.
 */
#include "framework/toolkit/LumoListIconView.h"

#include "engine/scene/Sprite.h"

void LumoListIconView::addFile(const std::string& file) {
    setFileName(file);
    eng::Sprite* picture = eng::Sprite::create(file);
    if (!picture)
        return;
    if (eng::Node* holder = getChildByName("icon")) {
        holder->addChild(picture);
    } else {
        addChild(picture);
        setAnchorPoint(eng::Vec2(0.5f, 0.5f));
        picture->setName("icon");
        // The margin is part of the icon's size: a 100 x 50 picture makes it 128 x 64, with the
        // picture centred at (64, 32).
        const eng::Size& size = picture->getContentSize();
        setContentSize(eng::Size(size.width * 1.28f, size.height * 1.28f));
    }
    const eng::Size& own = getContentSize();
    picture->setPosition(own.width / 2, own.height / 2);
}

void LumoListIconView::onClickEffect(bool selected) {
    eng::Node* icon = getChildByName("icon");
    if (!icon)
        return;
    icon->setColor(selected ? eng::Color3B(kGrey, kGrey, kGrey) : eng::Color3B::WHITE);
}
