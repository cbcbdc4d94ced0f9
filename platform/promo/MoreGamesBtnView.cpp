#include "platform/promo/MoreGamesBtnView.h"

void MoreGamesBtnView::onRun() {
    setName("moregames_btn");
}
