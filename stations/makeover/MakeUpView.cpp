/*
 * Builds the make-up screen: the layouts first, then the tool bar and the item list as children,
 * and last the girl's hair, eyes and eye ornament from their stored numbers, with neither flight
 * nor sparkles.
 */
#include "stations/makeover/MakeUpView.h"

#include "engine/base/Types.h"
#include "screens/MapManager.h"
#include "stations/makeover/MakeUpListView.h"
#include "stations/makeover/MakeUpToolView.h"

namespace {
// The dressing room's stop, opened by a visit here.
constexpr int kDressUpStop = 5;
}  // namespace

void MakeUpView::onRun() {
    addLayout("4_bj.csb", ALIGN_CENTER, SCALE_COVER, LayoutRole::Background);
    addLayout("4.csb", ALIGN_CENTER, SCALE_FIT);

    if (MakeUpToolView* tool = MakeUpToolView::create()) {
        toolView_ = tool;
        addChild(tool);
    }
    if (MakeUpListView* list = MakeUpListView::create()) {
        listView_ = list;
        addChild(list);
        // Stays hidden until the tool bar asks it for a category.
        list->setVisible(false);
    }

    addMakeUpTouFa(false, nullptr, eng::Vec2());
    addMakeUpYanJing(false, nullptr, eng::Vec2());
    addMakeUpYanShi(false, nullptr, eng::Vec2());
    MapManager::getInstance()->onOpenMap(kDressUpStop);
}
