#pragma once

#include "engine/base/WeakPtr.h"
#include "framework/toolkit/LumoToolView.h"

// A tool bar of several pages side by side, 680 units apart: "tool" holds the pages "tool1",
// "tool2", ...; a sideways swipe (also one that starts on a tool, or on the background "bg")
// turns one page, and a row of dots shows the current one. Tools leave the bar upwards.
class LumoMoveToolView : public LumoToolView {
  public:
    static constexpr float kPageWidth = 680;
    static constexpr float kPageMoveDuration = 0.2f;
    static constexpr int kPageMoveTag = 0x70616765;

    LumoMoveToolView();

    virtual void onDecodePage();
    virtual int getMaxPage() const { return maxPage_; }
    virtual void setMaxPage(int pages) { maxPage_ = pages; }
    virtual int getCurrentPage() const { return currentPage_; }
    virtual void setCurrentPage(int page) { currentPage_ = page; }
    virtual int getLastPage() const { return lastPage_; }
    virtual void setLastPage(int page) { lastPage_ = page; }

    void onEnter() override;
    bool onTouchBegan(eng::Touch* touch, eng::Event* event) override;
    void onTouchMoved(eng::Touch* touch, eng::Event* event) override;
    void onTouchEnded(eng::Touch* touch, eng::Event* event) override;

    // Moves the pages to the current one (0.2 s, or an elastic slide past all pages when not
    // animated), redraws the dots and reports a changed page through onDecodePage.
    void onInitPage(bool animated);

    eng::Node* getDotsNode() const { return dotsNode_.get(); }

  protected:
    eng::WeakPtr<eng::Node> dotsNode_;
    int maxPage_ = 0;
    int currentPage_ = 1;
    int lastPage_ = 1;
};
