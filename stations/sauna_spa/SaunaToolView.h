#pragma once

#include "framework/toolkit/LumoToolView.h"
#include "framework/toolkit/Picker.h"

class SaunaView;

// The sauna's tool bar: the robe, cup and fruit pickers. A picker's button slides in when its
// step begins; a tap on it lets the items fly out; a tapped item is the choice (tinted grey) and
// brings up the group's "sure", which moves the station on and sends the group away, hidden
// once it has gone. Everything on the bar is a tap.
class SaunaToolView : public LumoToolView {
  public:
    void onRun() override;
    void onToolClick(eng::Touch* touch) override;

    // The picker buttons' entrances.
    void addYiFu() { robes_.enter(); }
    void addBeiZi() { cups_.enter(); }
    void addShuiGuo() { fruits_.enter(); }
    // The items' fly-outs.
    void addYiFuList() { robes_.openItems(); }
    void addBeiZiList() { cups_.openItems(); }
    void addShuiGuoList() { fruits_.openItems(); }
    // The groups' exits.
    void removeYiFu() { robes_.leave(); }
    void removeBeiZi() { cups_.leave(); }
    void removeShuiGuo() { fruits_.leave(); }

  private:
    SaunaView* getStation() const;
    // The choice of a tapped item, put on the station (or, for a fruit, into the juicer).
    void onChosen(const Picker& picker, int number);

    Picker robes_{*this, setup("tool/tool1", "yifu", "yifu_ui", true)};
    Picker cups_{*this, setup("tool/tool2", "beizi", "beizi_ui", false)};
    Picker fruits_{*this, setup("tool/tool3", "shuiguo", "shuiguo_ui", false)};

    static PickerSetup setup(const char* group, const char* button, const char* item, bool pulse);
};
