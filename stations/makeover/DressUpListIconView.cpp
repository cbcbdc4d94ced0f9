/*
 * Looks up the tapped icon's category row and hands icon and row to the list, which applies the
 * choice.
 */
#include "stations/makeover/DressUpListIconView.h"

#include "stations/makeover/DressUpListView.h"

void DressUpListIconView::onClick() {
    const GirlItemCategory* row = DressUpListView::getCategory(getIconStyle());
    auto* list = dynamic_cast<DressUpListView*>(getListView());
    if (row && list)
        list->onChooseItem(this, *row);
}
