/*
 * Runs the make-up station's tool bar: it shows the painting tools in their saved colours, opens
 * item lists and paints on the face while a tool is dragged. Names drive it all: the touched
 * item's name is looked up in constant tables that give the brush to lift, the list to open and
 * the pictures to paint with. Colours are read from LumoData when needed, so bar, drag copy and
 * paint share one source. A drag runs through began, moved and ended, with the brush held as the
 * drop node in between. The list and the face parts are reached through the parent screen.
 */
#include "stations/makeover/MakeUpToolView.h"

#include <optional>
#include <vector>

#include "engine/actions/RotateTo.h"
#include "engine/base/Ref.h"
#include "engine/scene/Sprite.h"
#include "framework/managers/LumoData.h"
#include "framework/managers/LumoDrawManager.h"
#include "stations/makeover/MakeUpListView.h"
#include "stations/makeover/MakeUpView.h"

namespace {
using D = LumoData;
using T = MakeUpToolView;

// The lipstick's tip lies along its slanted head: single-precision arctangents of pi/6 and pi/3.
constexpr float kLipTipAcross = -0.7f * 0.4823479f;
constexpr float kLipTipUp = 0.7f * 0.8084488f;

// A painting tool's row: no steps (the bar has none), a copy of the item itself, no light.
ToolRow tipRow(const char* name, float tipX, float tipY, float tipXFromHeight) {
    return {name, {}, "", eng::Vec2(tipX, tipY), ToolLight::None, tipXFromHeight};
}

const std::vector<MakeUpPaintTool>& paintTools() {
    // Built on the first call and constant from then on, so the row pointers that findPaintTool
    // hands out stay valid.
    static const std::vector<MakeUpPaintTool> tools = {
        {tipRow("meimao", -0.8f, 0.8f, 0), "tool1", "meimao", "4/1/meiamo1.png", "4/1/meiamo",
         &D::getMeiMao, &D::setMeiMao, MAKE_UP_MEIMAO, 25, &T::addMeiBi},
        {tipRow("yanxian", -0.8f, 0.8f, 0), "tool1", "yanxian", "4/1/yanxian1.png", "4/1/yanxian",
         &D::getYanXian, &D::setYanXian, MAKE_UP_YANXIAN, 25, &T::addYanXian},
        {tipRow("jiemao", 0, 0.6f, -0.6f), "tool2", "jiemao", "4/1/jiemao0.png", "4/1/jiemao",
         &D::getJieMao, &D::setJieMao, MAKE_UP_JIEMAO, 25, &T::addJieMao},
        {tipRow("yanying", -0.8f, 0.8f, 0), "tool2", "yanying", "4/1/yanying0.png", "4/1/yanying",
         &D::getYanYing, &D::setYanYing, MAKE_UP_YANYING, 25, &T::addYanYing},
        {tipRow("saihong", -0.3f, 0.3f, 0), "tool3", "saihong", "4/1/saihong0.png", "4/1/saihong",
         &D::getSaiHong, &D::setSaiHong, MAKE_UP_SAIHONG, 40, nullptr},
        {tipRow("kouhong", 0, kLipTipUp, kLipTipAcross), "tool3", "kouhong", "4/1/zui1.png",
         "4/1/zui", &D::getKouHong, &D::setKouHong, MAKE_UP_KOUHONG, 25, &T::addKouHong},
    };
    return tools;
}

// What touching an item and dragging it up picks up: the brush (a pot gives its brush), the
// copy's tilt as it is lifted, and the coloured head it carries.
struct DragRow {
    const char* touched;
    // Has to be the name of a row in paintTools, or onToolDropBegan finds no tool and refuses the
    // drag.
    const char* picked;
    // Without a value the copy keeps the rotation it already has; an end rotation alone tilts it
    // from there.
    std::optional<float> startRotation;
    std::optional<float> endRotation;
    // Null for a brush whose drag copy needs no separate head picture.
    std::string (MakeUpToolView::*head)() const;
};
const DragRow kDragRows[] = {
    {"meimao", "meimao", 51.0f, 0.0f, nullptr},
    {"yanxian", "yanxian", 60.0f, 0.0f, nullptr},
    {"jiemao", "jiemao", 34.0f, 0.0f, nullptr},
    {"jiemaoping", "jiemao", 34.0f, 0.0f, nullptr},
    {"yanying", "yanying", 50.0f, 0.0f, &T::getYanYingTou},
    {"yanyingping", "yanying", 50.0f, 0.0f, &T::getYanYingTou},
    {"saihong", "saihong", std::nullopt, std::nullopt, nullptr},
    {"saihongping", "saihong", std::nullopt, std::nullopt, nullptr},
    {"kouhong", "kouhong", std::nullopt, -30.0f, &T::getKouHongTou},
};

// The category a tapped item opens.
struct ClickRow {
    const char* item;
    MAKE_UP_LIST category;
};
// Pots are listed beside their brushes, so either one opens the same category. Names are compared
// whole, and the first match ends the search.
const ClickRow kClickRows[] = {
    {"yanjing", MAKE_UP_YANJING},     {"meimao", MAKE_UP_MEIMAO},   {"yanying", MAKE_UP_YANYING},
    {"yanyingping", MAKE_UP_YANYING}, {"yanxian", MAKE_UP_YANXIAN}, {"saihong", MAKE_UP_SAIHONG},
    {"saihongping", MAKE_UP_SAIHONG}, {"kouhong", MAKE_UP_KOUHONG}, {"jiemao", MAKE_UP_JIEMAO},
    {"jiemaoping", MAKE_UP_JIEMAO},   {"yanshi", MAKE_UP_YANSHI},   {"toufa", MAKE_UP_TOUFA},
};

// The pictures the painting tools paint on, reset in this order when the bar leaves.
const char* const kPaintedPictures[] = {"4/1/jiemao0.png",  "4/1/meiamo1.png",  "4/1/zui1.png",
                                        "4/1/saihong0.png", "4/1/yanxian1.png", "4/1/yanying0.png"};

// Joins prefix, number and ending: "4/2/meibi_" with colour 3 gives "4/2/meibi_3.png".
std::string colourFile(const char* prefix, int colour) {
    return prefix + std::to_string(colour) + ".png";
}

const DragRow* findDragRow(const std::string& name) {
    for (const DragRow& row : kDragRows) {
        if (name == row.touched)
            return &row;
    }
    return nullptr;
}
}  // namespace

MakeUpToolView* MakeUpToolView::create() {
    return eng::createView<MakeUpToolView>();
}

// Knows the brushes only: "jiemao" finds its row, while the pot "jiemaoping" gives null. A drag
// therefore goes through kDragRows first to turn a pot into its brush.
const MakeUpPaintTool* MakeUpToolView::findPaintTool(const std::string& name) {
    for (const MakeUpPaintTool& tool : paintTools()) {
        if (name == tool.row.name)
            return &tool;
    }
    return nullptr;
}

MakeUpToolView::MakeUpToolView() {
    setDropType(TOOL_DROP_ON_MOVE);
    setIsVertical(false);
}

// The layout has to be loaded first, because the refreshing calls at the end look up their items
// in it. They bring the bar in line with the colours already stored in LumoData.
void MakeUpToolView::onRun() {
    addLayout("4_ui.csb", ALIGN_BOTTOM_MIDDLE, SCALE_WIDTH);
    setMaxPage(kPages);
    onInitPage(false);
    addMeiBi();
    addYanXian();
    addJieMao();
    addYanYing();
    addKouHong();
}

// The face has to be captured before this runs, since the painted pictures are reset here.
void MakeUpToolView::onExit() {
    for (const char* picture : kPaintedPictures)
        LumoDrawManager::getInstance()->onClearDrawImage(picture);
    LumoMoveToolView::onExit();
}

eng::Node* MakeUpToolView::getToolItem(const std::string& group, const std::string& name) const {
    return findUINodeOrNull("tool/" + group + "/" + name);
}

eng::Node* MakeUpToolView::findToolItem(const std::string& group, const std::string& name) const {
    return findUINode("tool/" + group + "/" + name);
}

// Null when the view has no parent or the parent is another kind of view; the callers check for
// it.
MakeUpView* MakeUpToolView::getScreen() const {
    return dynamic_cast<MakeUpView*>(getParent());
}

// Does nothing while there is no screen or no list. The category arrives as an int because that is
// how the tool rows hold it.
void MakeUpToolView::openList(int category) const {
    MakeUpView* screen = getScreen();
    if (MakeUpListView* list = screen ? screen->getListView() : nullptr)
        list->onAddList(static_cast<MAKE_UP_LIST>(category));
}

void MakeUpToolView::setToolPicture(const char* group, const char* name, const std::string& file) {
    // The cast of a null node is null too, so a missing item and one that is no sprite are both
    // passed over.
    if (auto* item = dynamic_cast<eng::Sprite*>(findToolItem(group, name)))
        item->setTexture(file);
}

void MakeUpToolView::setToolHead(const char* group, const char* name, const std::string& file) {
    eng::Node* item = findToolItem(group, name);
    eng::Node* head = item ? findNode(item, "tou") : nullptr;
    if (!head)
        return;
    // The old picture goes first, so repeated refreshes don't stack heads. If the new file gives
    // no sprite, the head stays empty.
    head->removeAllChildren();
    if (eng::Sprite* picture = eng::Sprite::create(file))
        head->addChild(picture);
}

void MakeUpToolView::addMeiBi() {
    setToolPicture("tool1", "meimao",
                   colourFile("4/2/meibi_", LumoData::getInstance()->getMeiMao()));
}

void MakeUpToolView::addYanXian() {
    setToolPicture("tool1", "yanxian",
                   colourFile("4/2/yanxian_", LumoData::getInstance()->getYanXian()));
}

void MakeUpToolView::addJieMao() {
    setToolPicture("tool2", "jiemao",
                   colourFile("4/2/jiemao_", LumoData::getInstance()->getJieMao()));
}

void MakeUpToolView::addYanYing() {
    setToolHead("tool2", "yanying", getYanYingTou());
}

void MakeUpToolView::addKouHong() {
    setToolHead("tool3", "kouhong", getKouHongTou());
}

// Used for the bar's brush and, through kDragRows, for the drag copy, so both carry the same
// colour.
std::string MakeUpToolView::getYanYingTou() const {
    return colourFile("4/2/yanying_", LumoData::getInstance()->getYanYing());
}

std::string MakeUpToolView::getKouHongTou() const {
    return colourFile("4/2/kouhong_", LumoData::getInstance()->getKouHong());
}

// Turns the touched item into a brush and starts its drag. Touching "jiemaoping", for example,
// picks "jiemao", opens the MAKE_UP_JIEMAO list, lifts the item "tool2"/"jiemao" and turns its
// copy from 34 to 0 degrees within 0.3 s. Items without a drag row return false before anything is
// changed.
bool MakeUpToolView::onToolDropBegan(eng::Touch* touch) {
    eng::Node* touched = getClickNode();
    const DragRow* row = touched ? findDragRow(touched->getName()) : nullptr;
    const MakeUpPaintTool* paint = row ? findPaintTool(row->picked) : nullptr;
    if (!paint)
        return false;
    openList(paint->category);
    onInitTool();
    eng::Node* brush = findToolItem(paint->group, paint->row.name);
    if (!brush)
        return false;
    // The brush becomes the drop node even if its pot was touched; the move and end handlers
    // recognise the tool by this node's name.
    setDropNode(brush);
    onDropBegin(touch, "", false, false);
    eng::Sprite* copy = getDropingView();
    if (copy) {
        if (row->startRotation)
            copy->setRotation(*row->startRotation);
        if (row->endRotation)
            copy->runAction(eng::RotateTo::create(kTiltDuration, *row->endRotation));
        // The head's node in the bar serves as the template: the copy's new head takes over its
        // scale, rotation and position, so it sits on the copy as it does on the brush.
        eng::Node* head = brush->getChildByName("tou");
        eng::Sprite* picture =
            row->head && head ? eng::Sprite::create((this->*row->head)()) : nullptr;
        if (picture) {
            copy->addChild(picture);
            picture->setScale(head->getScaleX(), head->getScaleY());
            picture->setRotation(head->getRotation());
            picture->setPosition(head->getPosition());
        }
    }
    // Opens the stroke that onToolDropEnded closes with onDrawEnd.
    LumoDrawManager::getInstance()->onDrawBegan(touch->getLocation());
    return true;
}

void MakeUpToolView::onToolDropMoved(eng::Touch* touch) {
    eng::Node* dragged = getDropNode();
    if (!dragged)
        return;
    eng::Sprite* copy = getDropingView();
    const MakeUpPaintTool* paint = findPaintTool(dragged->getName());
    MakeUpView* screen = getScreen();
    if (copy && paint && screen) {
        // The tip from the finger's new place, before the copy follows it.
        const eng::Vec2 tip = ToolTable::tip(paint->row, touch->getLocation(), copy);
        eng::Node* part = screen->getFacePart(paint->facePart);
        // Read through the row's member pointer on each move, so a colour changed in LumoData
        // counts from the next move on. Colour 2 of "meimao" paints with "4/1/meiamo2.png" over
        // "4/1/meiamo1.png".
        const int colour = (LumoData::getInstance()->*paint->colour)();
        LumoDrawManager::getInstance()->onDrawImage(
            dynamic_cast<eng::Sprite*>(part), tip, paint->basePicture,
            colourFile(paint->colourPrefix, colour), DRAW_COPY, paint->radius, true);
        // The sound depends on the brush tip, not the finger, being over the face part.
        if (getIsClickNode(part, tip))
            onPlayEffect("shua.mp3");
    }
    onDropMove(touch);
}

void MakeUpToolView::onToolDropEnded(eng::Touch* touch) {
    eng::Node* dragged = getDropNode();
    if (!dragged)
        return;
    // The stroke is closed while the drop node still names the tool, before onDropEnd finishes the
    // drag.
    if (findPaintTool(dragged->getName()))
        LumoDrawManager::getInstance()->onDrawEnd();
    onDropEnd(touch);
}

void MakeUpToolView::onToolClick(eng::Touch* /*touch*/) {
    onInitTool();
    eng::Node* tapped = getClickNode();
    if (!tapped)
        return;
    const std::string& name = tapped->getName();
    // Brushes take the move reaction; pots and plain category buttons take the jump. Both then go
    // on to the list lookup, so "yanyingping" jumps and opens MAKE_UP_YANYING.
    if (findPaintTool(name))
        onToolClickMove();
    else
        onToolClickJump();
    for (const ClickRow& row : kClickRows) {
        if (name == row.item) {
            openList(row.category);
            return;
        }
    }
}

void MakeUpToolView::onDecodePage() {
    onInitTool();
    // MAKE_UP_NONE slides the list out, so a category opened on one page doesn't stay over the
    // next.
    openList(MAKE_UP_NONE);
    onDecodeHeZiState(nullptr);
}
