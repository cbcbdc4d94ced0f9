#include "stations/makeover/DressUpListView.h"

#include "stations/makeover/DressUpListIconView.h"

namespace {
// The dress and shoe pictures are named "yifu" and "xie"; the clear items of hair, dress and
// shoes put item 1 back, the others take the part off.
const GirlItemCategory kCategories[] = {
    {DRESS_UP_TOUFA, "5/2/toufa_ui", 6, "icon_dressup_girl_toufa", 1, GIRL_TOUFA},
    {DRESS_UP_TOUSHI, "5/2/toushi_ui", 11, "icon_dressup_girl_toushi", 0, GIRL_TOUSHI},
    {DRESS_UP_XIANGLIAN, "5/2/xianglian_ui", 11, "icon_dressup_girl_xianglian", 0, GIRL_XIANGLIAN},
    {DRESS_UP_ERHUAN, "5/2/erhuan_ui", 11, "icon_dressup_girl_erhuan", 0, GIRL_ERHUAN},
    {DRESS_UP_LIANYIQUN, "5/2/yifu_ui", 17, "icon_dressup_girl_lianyiqun", 1, GIRL_LIANYIQUN},
    {DRESS_UP_XIEZI, "5/2/xie_ui", 11, "icon_dressup_girl_xiezi", 1, GIRL_XIEZI},
    {DRESS_UP_SHOUCHI, "5/2/shouchi_ui", 11, "icon_dressup_girl_shouchi", 0, GIRL_SHOUCHI},
    {DRESS_UP_WAZI, "5/2/wazi_ui", 10, "icon_dressup_girl_wazi", 0, GIRL_WAZI},
};
}  // namespace

DressUpListView* DressUpListView::create() {
    return eng::createView<DressUpListView>();
}

const GirlItemCategory* DressUpListView::getCategory(int category) {
    for (const GirlItemCategory& row : kCategories) {
        if (row.category == category)
            return &row;
    }
    return nullptr;
}

void DressUpListView::onRun() {
    addLayout("list.csb", ALIGN_RIGHT_BOTTOM, SCALE_FIT);
}

void DressUpListView::onAddList(DRESS_UP_LIST category) {
    setIsDroped(true);
    onShowCategory<DressUpListIconView>(getCategory(category));
}
