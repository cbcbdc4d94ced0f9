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
    virtual int getMaxPage() const { return MaxPage; }
    virtual void setMaxPage(int pages) { MaxPage = pages; }
    virtual int getCurrentPage() const { return CurrentPage; }
    virtual void setCurrentPage(int page) { CurrentPage = page; }
    virtual int getLastPage() const { return LastPage; }
    virtual void setLastPage(int page) { LastPage = page; }

    void onEnter() override;
    bool onTouchBegan(eng::Touch* touch, eng::Event* event) override;
    void onTouchMoved(eng::Touch* touch, eng::Event* event) override;
    void onTouchEnded(eng::Touch* touch, eng::Event* event) override;

    // Moves the pages to the current one (0.2 s, or an elastic slide past all pages when not
    // animated), redraws the dots and reports a changed page through onDecodePage.
    void onInitPage(bool animated);

    eng::Node* getDotsNode() const { return DotsNode.get(); }

  protected:
    eng::WeakPtr<eng::Node> DotsNode;
    int MaxPage = 0;
    int CurrentPage = 1;
    int LastPage = 1;
};
