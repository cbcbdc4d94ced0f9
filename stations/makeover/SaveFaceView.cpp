/*
 * Dresses the girl figure and carries her made-up face between screens. Every part goes through
 * addGirlPart, which either builds it at once from its number in LumoData or, given an icon, hands
 * over to addListIcon; the landing then calls addGirlPart again without the icon. For the face,
 * onSaveFace stores a capture in LumoData and addSaveFace later fits that same picture into
 * another screen's container. The capture's content size and anchor, set when saving, are what the
 * later placing relies on.
 */
#include "stations/makeover/SaveFaceView.h"

#include "engine/actions/CallFunc.h"
#include "engine/actions/DelayTime.h"
#include "engine/actions/MoveTo.h"
#include "engine/actions/RemoveSelf.h"
#include "engine/actions/Repeat.h"
#include "engine/actions/RotateTo.h"
#include "engine/actions/Sequence.h"
#include "engine/actions/Spawn.h"
#include "engine/core/Engine.h"
#include "engine/render/RenderTarget.h"
#include "engine/scene/Sprite.h"
#include "framework/loaders/DragonBonesView.h"
#include "framework/loaders/LumoDragonBonesManager.h"
#include "framework/managers/LumoData.h"
#include "framework/managers/LumoDrawManager.h"
#include "framework/managers/LumoEffectManager.h"
#include "framework/managers/LumoScreenManager.h"
#include "framework/toolkit/LumoListIconView.h"
#include "framework/views/LumoEffectLayer.h"

namespace {
// Uses the container's own coordinates: in one of 200 by 300 the child is placed at (100, 150),
// wherever the container itself stands.
void placeAtCentre(eng::Node* child, eng::Node* container) {
    const eng::Size& size = container->getContentSize();
    container->addChild(child);
    child->setPosition(size.width / 2, size.height / 2);
}

// One piece can be an armature for some item numbers and a plain picture for others, so the choice
// is made per number. The result can be null, which the caller checks.
eng::Node* makePiece(const GirlPiece& piece, int n) {
    if (piece.isArmature(n)) {
        return LumoDragonBonesManager::getActionNodeFromDragonBones(
            piece.skeletonFile(n), piece.atlasFile(n), ALIGN_NONE, SCALE_NONE, -1);
    }
    return eng::Sprite::create(piece.pictureFile(n));
}
}  // namespace

void SaveFaceView::addGirlPart(GIRL_PART part, bool effect, LumoListIconView* icon, eng::Vec2 pos) {
    const GirlPart* row = GirlPartTable::get(part);
    if (!row)
        return;
    std::vector<eng::Node*> containers;
    // Missing containers are kept as null entries, so index i means the same piece in both lists.
    // A row needs at least one piece, because front() is read below.
    for (const GirlPiece& piece : row->pieces)
        containers.push_back(findUINode(piece.container));

    // The part on show is left untouched during the flight; it is replaced only when the landing
    // calls back without an icon.
    if (icon) {
        // Without its target the flight has nowhere to land.
        if (containers.front())
            addListIcon(containers.front(), icon, pos, row->flightKey);
        return;
    }
    // Emptied before the number is looked at, so a number below 1 takes the old item off.
    for (eng::Node* container : containers) {
        if (container)
            container->removeAllChildren();
    }
    const int n = (LumoData::getInstance()->*row->getter)();
    if (n < 1)
        return;
    for (size_t i = 0; i < containers.size(); ++i) {
        if (!containers[i])
            continue;
        if (eng::Node* shown = makePiece(row->pieces[i], n))
            placeAtCentre(shown, containers[i]);
    }
    // The sparkles play once per part, at its first container, however many pieces it has.
    if (effect && containers.front())
        LumoEffectManager::getInstance()->addDressUpPar(containers.front());
}

void SaveFaceView::addTouFa(bool effect, LumoListIconView* icon, eng::Vec2 pos) {
    addGirlPart(GIRL_TOUFA, effect, icon, pos);
}
void SaveFaceView::addTouShi(bool effect, LumoListIconView* icon, eng::Vec2 pos) {
    addGirlPart(GIRL_TOUSHI, effect, icon, pos);
}
void SaveFaceView::addErHuan(bool effect, LumoListIconView* icon, eng::Vec2 pos) {
    addGirlPart(GIRL_ERHUAN, effect, icon, pos);
}
void SaveFaceView::addXiangLian(bool effect, LumoListIconView* icon, eng::Vec2 pos) {
    addGirlPart(GIRL_XIANGLIAN, effect, icon, pos);
}
void SaveFaceView::addXieZi(bool effect, LumoListIconView* icon, eng::Vec2 pos) {
    addGirlPart(GIRL_XIEZI, effect, icon, pos);
}
void SaveFaceView::addLianYiQun(bool effect, LumoListIconView* icon, eng::Vec2 pos) {
    addGirlPart(GIRL_LIANYIQUN, effect, icon, pos);
}
void SaveFaceView::addShouChi(bool effect, LumoListIconView* icon, eng::Vec2 pos) {
    addGirlPart(GIRL_SHOUCHI, effect, icon, pos);
}
void SaveFaceView::addWaZi(bool effect, LumoListIconView* icon, eng::Vec2 pos) {
    addGirlPart(GIRL_WAZI, effect, icon, pos);
}
void SaveFaceView::addYanShi(bool effect, LumoListIconView* icon, eng::Vec2 pos) {
    addGirlPart(GIRL_YANSHI, effect, icon, pos);
}
void SaveFaceView::addMakeUpTouFa(bool effect, LumoListIconView* icon, eng::Vec2 pos) {
    addGirlPart(GIRL_MAKEUP_TOUFA, effect, icon, pos);
}
void SaveFaceView::addMakeUpYanJing(bool effect, LumoListIconView* icon, eng::Vec2 pos) {
    addGirlPart(GIRL_MAKEUP_YANJING, effect, icon, pos);
}
void SaveFaceView::addMakeUpYanShi(bool effect, LumoListIconView* icon, eng::Vec2 pos) {
    addGirlPart(GIRL_MAKEUP_YANSHI, effect, icon, pos);
}

void SaveFaceView::onSaveFace() {
    eng::Node* face = findUINode("face");
    if (!face)
        return;
    // Strokes since the last upload live only in the painting cache until now.
    LumoDrawManager::getInstance()->onUploadPending();

    LumoData* data = LumoData::getInstance();
    // The old face goes first, so no two are ever alive at once.
    data->setSaveFace(nullptr);
    const eng::Size& window = eng::Engine::getInstance().getWindow().getSize();
    eng::RenderTarget* capture =
        eng::RenderTarget::create(static_cast<int>(window.width), static_cast<int>(window.height));
    if (!capture)
        return;
    // Drawn where it shows, so the picture fits the face's on-screen size on any window.
    eng::Node* parent = face->getParent();
    capture->render(face,
                    parent ? parent->getNodeToWorldTransform() : eng::AffineTransform::identity());
    // The anchor marks the face's point within the window-sized picture: in a window of 1000 by
    // 800, a face at (500, 600) gives (0.5, 0.75). Positioning the picture then positions the face
    // and not the window's middle.
    const eng::Vec2 world = face->getWorldPosition();
    capture->getSprite()->setAnchorPoint(
        eng::Vec2(world.x / window.width, world.y / window.height));
    // The face's size on screen, not the window's: 400 by 500 at a scale of 1.5 becomes 600 by
    // 750. addSaveFace divides by this size.
    const eng::Size& size = face->getContentSize();
    capture->setContentSize(eng::Size(size.width * LumoScreenManager::getScreenNodeScaleX(face),
                                      size.height * LumoScreenManager::getScreenNodeScaleY(face)));
    data->setSaveFace(capture);
}

void SaveFaceView::addSaveFace() {
    eng::RenderTarget* face = LumoData::getInstance()->getSaveFace();
    if (!face)
        return;
    eng::Node* container = findUINode("girl/face");
    if (!container)
        return;
    // Reached only when both the face and its container exist, so the layout's own content is not
    // lost for nothing. If the face was already in here, this detaches it and the parent check
    // below finds nothing to do.
    container->removeAllChildren();
    // The one picture moves from screen to screen; LumoData keeps it alive meanwhile.
    if (face->getParent())
        face->removeFromParent();
    placeAtCentre(face, container);
    const eng::Size& box = container->getContentSize();
    const eng::Size& picture = face->getContentSize();
    // The check avoids dividing by zero. Each axis is fitted on its own: a picture of 600 by 750
    // in a box of 300 by 375 gets 0.5 on both.
    if (picture.width > 0 && picture.height > 0)
        face->setScale(box.width / picture.width, box.height / picture.height);
}

void SaveFaceView::addListIcon(eng::Node* target, LumoListIconView* icon, eng::Vec2 pos,
                               const std::string& key) {
    if (!target || !icon)
        return;
    eng::Sprite* copy = eng::Sprite::create(icon->getFileName());
    if (!copy)
        return;
    // World points taken into the layer's space: the banner may have raised it.
    LumoEffectLayer* effects = LumoEffectLayer::getInstance();
    effects->addChild(copy);
    copy->setPosition(effects->convertToNodeSpace(pos));
    copy->setScale(LumoScreenManager::getScreenSmallScale680_1024());
    // Taken once at the start; a target that moves during the flight is not followed.
    const eng::Vec2 landing = effects->convertToNodeSpace(target->getWorldPosition());

    eng::WeakPtr<eng::Node> spun(copy);
    // One turn takes 0.15 + 0.15 = 0.3 s, and two of them fill the 0.6 s flight; changing one
    // duration means adjusting the other. The reset to 0 lets the second turn start like the
    // first.
    eng::FiniteTimeAction* turn = eng::Sequence::create(
        {eng::RotateTo::create(kHalfTurnDuration, 180),
         eng::RotateTo::create(kHalfTurnDuration, 360), eng::CallFunc::create([spun]() {
             if (eng::Node* node = spun.get())
                 node->setRotation(0);
         })});
    // Removed by the landing; should the screen go first, it clears itself a little later.
    copy->runAction(eng::Sequence::create(
        {eng::Spawn::create(
             {eng::Repeat::create(turn, 2), eng::MoveTo::create(kFlightDuration, landing)}),
         eng::DelayTime::create(kStrayCopyDelay), eng::RemoveSelf::create()}));

    const GirlPart* row = GirlPartTable::findByFlightKey(key);
    const GIRL_PART part = row ? row->part : GIRL_PART_COUNT;
    eng::WeakPtr<SaveFaceView> self(this);
    // Waits exactly as long as the flight. The copy's own sequence removes it only at 0.6 + 0.1 =
    // 0.7 s, so it is still there when the landing looks for it.
    runAction(eng::Sequence::create(
        {eng::DelayTime::create(kFlightDuration), eng::CallFunc::create([self, spun, part]() {
             // A switch empties the effect layer as it starts: a copy gone means no landing.
             eng::RefPtr<eng::Node> flown(spun.get());
             if (!flown || !flown->getParent())
                 return;
             // The item number is read now and not when the icon was tapped, so after two quick
             // choices for one part both landings build the latest.
             if (SaveFaceView* view = self.get())
                 view->addGirlPart(part, true, nullptr, eng::Vec2());
             flown->setVisible(false);
             flown->removeFromParent();
         })}));
}
