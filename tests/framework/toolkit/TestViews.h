/*
 * Gives the toolkit tests concrete bars, an icon and a list that load fixture layouts and record
 * what the toolkit calls on them. The touch hooks sit in one template base, so the plain and the
 * paged bar log alike, while the icon notes the state of the list's drag copy at the moment of a
 * click. All layouts load through one shared fit, which has to be set before a view's onRun reads
 * it.
 */
#pragma once

#include <string>
#include <vector>

#include "engine/scene/Node.h"
#include "engine/scene/Sprite.h"
#include "framework/loaders/LumoReaderManager.h"
#include "framework/toolkit/LumoListIconView.h"
#include "framework/toolkit/LumoListView.h"
#include "framework/toolkit/LumoMoveToolView.h"
#include "framework/toolkit/LumoToolView.h"

namespace toolkit_test {

// How the test views load their layouts: as drawn on the design canvas, unless a test on
// another window fits them to it as the stations do.
struct LayoutFit {
    ALIGNTYPE align = ALIGN_NONE;
    SCALETYPE scale = SCALE_NONE;
};
// One instance serves the whole test program, so a test that changes it must put it back or later
// tests load their layouts with the changed fit.
inline LayoutFit& layoutFit() {
    static LayoutFit fit;
    return fit;
}

inline eng::Node* loadLayout(eng::Node* owner, const std::string& file) {
    eng::Node* ui =
        LumoReaderManager::getNodeFromStudio680_1024(file, layoutFit().align, layoutFit().scale);
    owner->addChild(ui);
    return ui;
}

// What a station's bar does with the hooks: a drag copy of the touched item, and a log.
template <class Base>
class RecordingBar : public Base {
  public:
    // Counts before deciding, so a refused drag still shows as began 1 with moved and ended 0.
    // Returning false leaves the press free to end as a tap.
    bool onToolDropBegan(eng::Touch* touch) override {
        ++began;
        if (!allowDrag)
            return false;
        // onDropBegin is not told which node to copy, so the touched item has to be set first.
        this->setDropNode(this->getClickNode());
        this->onDropBegin(touch, "", false, false);
        return true;
    }
    void onToolDropMoved(eng::Touch* touch) override {
        ++moved;
        this->onDropMove(touch);
    }
    void onToolDropEnded(eng::Touch* touch) override {
        ++ended;
        this->onDropEnd(touch);
    }
    void onToolClick(eng::Touch* /*touch*/) override {
        clicks.push_back(this->getClickNode()->getName());
    }
    void onDropCancelled() override { ++cancelled; }

    // Looks only at direct children, group first, and gives null when either name is missing.
    eng::Node* item(const std::string& group, const std::string& name) const {
        eng::Node* g = this->getToolNode()->getChildByName(group);
        return g ? g->getChildByName(name) : nullptr;
    }

    bool allowDrag = true;
    int began = 0;
    int moved = 0;
    int ended = 0;
    int cancelled = 0;
    std::vector<std::string> clicks;
};

class TestToolView : public RecordingBar<LumoToolView> {
  public:
    void onRun() override { setUINode(loadLayout(this, "toolkit/toolbar.csb")); }
};

class TestPagedBar : public RecordingBar<LumoMoveToolView> {
  public:
    void onRun() override {
        setUINode(loadLayout(this, "toolkit/pagedbar.csb"));
        setMaxPage(3);
        onInitPage(false);
    }
    void onDecodePage() override { pagesDecoded.push_back(getCurrentPage()); }
    std::vector<int> pagesDecoded;
};

class TestIcon : public LumoListIconView {
  public:
    // The flags describe the latest click only, while the counter adds up. Without a list both
    // flags become false.
    void onClick() override {
        ++clicked;
        auto* list = static_cast<LumoListView*>(getListView());
        eng::Sprite* copy = list ? list->getDropingView() : nullptr;
        copyAtClick = copy != nullptr;
        copyVisibleAtClick = copy && copy->isVisible();
    }
    int clicked = 0;
    bool copyAtClick = false;
    bool copyVisibleAtClick = false;
};

class TestListView : public LumoListView {
  public:
    void onRun() override { setUINode(loadLayout(this, "toolkit/list.csb")); }

    // As the stations' builders do: each icon retained once and handed over, then the slide.
    void build(const std::vector<std::string>& files, int firstNumber = 0) {
        std::vector<LumoListIconView*> icons;
        for (size_t i = 0; i < files.size(); ++i) {
            TestIcon* icon = eng::createView<TestIcon>();
            icon->retain();
            // Numbers follow the order of files: firstNumber 5 with three files gives 5, 6 and 7.
            icon->setIconNum(firstNumber + static_cast<int>(i));
            icon->setIconStyle(1);
            icon->setListView(this);
            icon->addFile(files[i]);
            icons.push_back(icon);
        }
        onListVisible(false);
        addIconView(icons, LIST_VERTICAL);
        onListVisible(true);
        onRunEndSlideStart();
    }
    // The unchecked cast holds for icons made by build(), which creates nothing but TestIcon.
    TestIcon* icon(size_t i) const { return static_cast<TestIcon*>(getIcons().at(i)); }
};

}  // namespace toolkit_test
