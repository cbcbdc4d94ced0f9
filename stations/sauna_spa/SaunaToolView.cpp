/*
 * Turns taps on the robe, cup and fruit pickers into stored choices and step changes. A tap is
 * matched to one picker and then to its role there: the button opens the items, an item stores its
 * number and confirms it, and "sure" moves the station on and sends the group away. Robe and cup
 * choices are drawn by the station, while a fruit goes to the open juicer.
 */
#include "stations/sauna_spa/SaunaToolView.h"

#include "framework/managers/LumoData.h"
#include "framework/managers/LumoEffectManager.h"
#include "stations/sauna_spa/SaunaView.h"
#include "stations/sauna_spa/SaunaZhaZhiView.h"

PickerSetup SaunaToolView::setup(const char* group, const char* button, const char* item,
                                 bool pulse) {
    PickerSetup made{group, button, item};
    made.pulse = pulse;
    // Every button's tap stops its entrance, so no tap hint comes when the move would have ended.
    made.settleOnTap = true;
    made.hideOnExit = true;
    return made;
}

void SaunaToolView::onRun() {
    addLayout("1_ui.csb", ALIGN_RIGHT_BOTTOM, SCALE_FIT);
    // Hidden items are not hit: nothing on the bar can be tapped before a button comes in.
    for (const Picker* picker : {&robes_, &cups_, &fruits_})
        Picker::hideItems(picker->group());
}

SaunaView* SaunaToolView::getStation() const {
    return dynamic_cast<SaunaView*>(getParent());
}

void SaunaToolView::onChosen(const Picker& picker, int number) {
    LumoData* data = LumoData::getInstance();
    SaunaView* station = getStation();
    // Pickers are told apart by address, so `picker` has to be one of the bar's own members, not a
    // copy. Whatever is neither robes nor cups counts as fruit.
    if (&picker == &robes_) {
        data->setYuPaoNum(number);
        if (station)
            station->addYiFu();
    } else if (&picker == &cups_) {
        data->setBeiZiNum(number);
        if (station)
            station->addBeiZi();
    } else {
        data->setShuiGuoNum(number);
    }
}

void SaunaToolView::onToolClick(eng::Touch* /*touch*/) {
    eng::Node* tapped = getClickNode();
    struct Confirm {
        Picker* picker;
        SAUNA_STEP next;
    };
    // The step that each group's "sure" leads to; the cups, for example, lead to the juicer.
    const Confirm pickers[] = {
        {&robes_, SAUNA_STEP_STOVE}, {&cups_, SAUNA_STEP_JUICER}, {&fruits_, SAUNA_STEP_JUG_BACK}};
    for (const Confirm& entry : pickers) {
        Picker& picker = *entry.picker;
        const bool mine = picker.isButton(tapped) || picker.isItem(tapped) || picker.isSure(tapped);
        if (!mine)
            continue;
        // A group on its way out takes no more taps.
        if (picker.hasLeft())
            return;
        if (picker.isButton(tapped)) {
            picker.openItems();
        } else if (picker.isItem(tapped)) {
            // The number is stored before the juicer is told below, since addShuiGuo is not handed
            // the fruit. Another item may be tapped until the group leaves, and it replaces the
            // number.
            onChosen(picker, picker.choose(tapped));
            picker.confirm();
            if (&picker == &fruits_) {
                if (SaunaZhaZhiView* juicer = SaunaZhaZhiView::findIn(getStation()))
                    juicer->addShuiGuo();
            }
        } else {
            LumoEffectManager::getInstance()->playToFlatToInit(tapped, 1, 1);
            if (SaunaView* station = getStation())
                station->changeStep(entry.next);
            picker.leave();
        }
        return;
    }
}
