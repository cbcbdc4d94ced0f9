#pragma once

#include <string>

#include "framework/toolkit/LumoDropView.h"

class SaunaView;

// What the stove and bucket pop-ups share: a dimmer and a layout whose tray "tool" holds items
// to be dragged onto a target; each drop makes the item's tag the choice, the first one brings
// up "sure", and "sure" runs the pop-up's confirm sequence. Every touch is taken, so nothing
// under the pop-up can be pressed while it is open or closing.
class SaunaPopView : public LumoDropView {
  public:
    static constexpr float kHintDelay = 0.5f;
    static constexpr float kConfirmDuration = 2;

    struct Design {
        const char* layout;
        const char* hintItem;  // the tray item the drag hint starts at
        const char* target;
    };

    explicit SaunaPopView(const Design& design) : design_(design) {}

    void onRun() override;
    bool onTouchBegan(eng::Touch* touch, eng::Event* event) override;
    void onTouchMoved(eng::Touch* touch, eng::Event* event) override;
    void onTouchEnded(eng::Touch* touch, eng::Event* event) override;

    SaunaView* getStation() const;

  protected:
    // Hides what the layout shows before the first choice.
    virtual void onPrepare() = 0;
    virtual bool getCanDrag() const = 0;
    virtual void onDropped(eng::Node* item) = 0;
    virtual bool getSureCounts() const { return true; }
    virtual void onConfirm() = 0;

    // Shows "sure" with sparkles and a squash, unless it is up already.
    void showSure();
    // Pops the pop-up out; the station then enters `next`, just before the pop-up goes.
    void closeInto(int next);

  private:
    Design design_;
};
