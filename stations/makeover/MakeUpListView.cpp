/*
 * Holds the make-up list's nine categories and shows one at a time. Eyes, eye ornament and hair
 * name a part of the figure and no paint tool; the other six name a tool and GIRL_PART_COUNT, and
 * MakeUpListIconView chooses its way by whether the tool is null.
 */
#include "stations/makeover/MakeUpListView.h"

#include <vector>

#include "stations/makeover/MakeUpListIconView.h"
#include "stations/makeover/MakeUpToolView.h"

namespace {
std::vector<MakeUpListCategory> makeCategories() {
    // The name has to match a tool of MakeUpToolView: with a null tool the icon would go to
    // onChooseItem, which does nothing for GIRL_PART_COUNT.
    auto paint = [](const char* tool) { return MakeUpToolView::findPaintTool(tool); };
    return {
        {{MAKE_UP_YANJING, "4/2/tongkong_ui", 12, "icon_makeup_yanjing", 1, GIRL_MAKEUP_YANJING},
         nullptr},
        {{MAKE_UP_MEIMAO, "4/2/meiamo_ui", 12, "icon_makeup_meimao", 1, GIRL_PART_COUNT},
         paint("meimao")},
        {{MAKE_UP_YANYING, "4/2/yangying_ui", 12, "icon_makeup_yanying", 1, GIRL_PART_COUNT},
         paint("yanying")},
        {{MAKE_UP_YANXIAN, "4/2/yanxian_ui", 12, "icon_makeup_yanxian", 1, GIRL_PART_COUNT},
         paint("yanxian")},
        {{MAKE_UP_SAIHONG, "4/2/saihong_ui", 12, "icon_makeup_saihong", 1, GIRL_PART_COUNT},
         paint("saihong")},
        {{MAKE_UP_KOUHONG, "4/2/kouhong_ui", 12, "icon_makeup_kouhong", 1, GIRL_PART_COUNT},
         paint("kouhong")},
        {{MAKE_UP_JIEMAO, "4/2/jieamo_ui", 12, "icon_makeup_jiemao", 1, GIRL_PART_COUNT},
         paint("jiemao")},
        {{MAKE_UP_YANSHI, "5/2/yanshi_ui", 13, "icon_makeup_yanshi", 0, GIRL_MAKEUP_YANSHI},
         nullptr},
        {{MAKE_UP_TOUFA, "5/2/toufa_ui", 6, "icon_makeup_toufa", 1, GIRL_MAKEUP_TOUFA}, nullptr},
    };
}

}  // namespace

MakeUpListView* MakeUpListView::create() {
    return eng::createView<MakeUpListView>();
}

const MakeUpListCategory* MakeUpListView::getCategory(int category) {
    // Built on the first call, so the paint tools are not looked up during static initialisation.
    static const std::vector<MakeUpListCategory> categories = makeCategories();
    for (const MakeUpListCategory& row : categories) {
        if (row.category == category)
            return &row;
    }
    return nullptr;
}

void MakeUpListView::onRun() {
    addLayout("list.csb", ALIGN_RIGHT_MIDDLE, SCALE_FIT);
}

void MakeUpListView::onAddList(MAKE_UP_LIST category) {
    // Asking for the current category again keeps its icons instead of rebuilding them.
    if (category == currentList_)
        return;
    currentList_ = category;
    onShowCategory<MakeUpListIconView>(getCategory(category));
}
