#pragma once

#include <string>

#include "framework/toolkit/LumoMoveToolView.h"
#include "framework/toolkit/ToolTable.h"

class LumoData;
class MakeUpToolView;
class MakeUpView;

// One painting tool: its bar item (the row's name, with the brush tip as factors of the drag
// copy's size), the page group it lies in, the face part it paints ("face"/facePart of the
// screen), the part's unpainted picture and the colour pictures (prefix + colour + ".png", of
// the same size), its colour in LumoData and its brush.
struct MakeUpPaintTool {
    ToolRow row;
    const char* group;
    const char* facePart;
    const char* basePicture;
    const char* colourPrefix;
    int (LumoData::*colour)() const;
    void (LumoData::*setColour)(int);
    int category;  // the list's MAKE_UP_LIST
    int radius;
    // Shows the tool in its colour; null for the blush brush, which has one look.
    void (MakeUpToolView::*refresh)();
};

// The make-up station's paged tool bar of four pages: the six painting tools, the pots of three
// of them and three category buttons. A tap opens the item's category in the screen's list; a
// painting tool (or its pot) dragged up out of the bar paints its colour onto its face part at
// the copy's tip. Leaving the scene throws every painting away.
class MakeUpToolView : public LumoMoveToolView {
  public:
    static constexpr int kPages = 4;
    static constexpr float kTiltDuration = 0.3f;

    static MakeUpToolView* create();
    // The painting tool of that bar item name, or null.
    static const MakeUpPaintTool* findPaintTool(const std::string& name);

    MakeUpToolView();

    void onRun() override;
    void onExit() override;
    bool onToolDropBegan(eng::Touch* touch) override;
    void onToolDropMoved(eng::Touch* touch) override;
    void onToolDropEnded(eng::Touch* touch) override;
    void onToolClick(eng::Touch* touch) override;
    void onDecodePage() override;

    // The tools shown in their current colours.
    void addMeiBi();
    void addYanXian();
    void addJieMao();
    void addYanYing();
    void addKouHong();
    std::string getYanYingTou() const;
    std::string getKouHongTou() const;

    // The item "tool"/group/name of the bar, or null.
    eng::Node* getToolItem(const std::string& group, const std::string& name) const;

  private:
    // The same for an item the layout must have: a missing one is logged.
    eng::Node* findToolItem(const std::string& group, const std::string& name) const;
    MakeUpView* getScreen() const;
    void openList(int category) const;
    void setToolPicture(const char* group, const char* name, const std::string& file);
    void setToolHead(const char* group, const char* name, const std::string& file);
};
