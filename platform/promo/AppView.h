#pragma once

#include "engine/base/Types.h"
#include "engine/base/WeakPtr.h"
#include "framework/views/SUIView.h"

namespace eng {
class ScrollArea;
}  // namespace eng
struct APP_TYPE;

// The more-apps page: over everything, a scrolling page with a row of "new" apps and a grid of
// "hot" apps four to a row, filled icon by icon, some with a "new" badge. A tap opens the app
// through the Java part; the close button slides the page away.
class AppView : public SUIView {
  public:
    static constexpr int kPollTag = 1200;
    static constexpr float kRowSpacing = 280;
    // A release this close to its press on both axes is a tap, farther a drag.
    static constexpr float kTapSlop = 20;

    static AppView* create();
    // A fresh page on the running scene, as every opener adds it.
    static AppView* openOnRunningScene();

    void onRun() override;
    void onEnter() override;
    void onExit() override;
    bool onTouchBegan(eng::Touch* touch, eng::Event* event) override;
    void onTouchMoved(eng::Touch* touch, eng::Event* event) override;
    void onTouchEnded(eng::Touch* touch, eng::Event* event) override;

    void getHttp();
    void addXin();
    void addGengDuo();
    void addGengDuoCeng(int row);
    void addGengDuoIcon();
    // Shows entry `index` of the "new" (grid false) or "hot" list in `slot`, or waits for its
    // icon.
    void addIcon(eng::Node* slot, bool grid, int index, bool firstTry);

    bool getCanScroll() const { return canScroll_; }
    int getGridRows() const { return gridRows_; }
    int getTouchPriority() const { return touchPriority_; }
    eng::ScrollArea* getScrollView() const { return scrollView_.get(); }

  private:
    eng::Node* xinNode() const;
    eng::Node* gridNode() const;
    void addBadge(eng::Node* slot);
    bool openTapped(eng::Node* group, const std::vector<APP_TYPE>& list, const eng::Vec2& point);

    bool layoutPending_ = true;
    int xinCount_ = 0;
    int gridCol_ = 0;
    int gridRows_ = 0;
    int gridRow_ = 0;
    bool xinDone_ = false;
    bool touchEnabled_ = true;
    eng::Vec2 touchStart_;
    bool canScroll_ = false;
    int touchPriority_ = 0;
    eng::WeakPtr<eng::Node> closeBar_;
    eng::WeakPtr<eng::Node> spinner_;
    eng::WeakPtr<eng::ScrollArea> scrollView_;
};
