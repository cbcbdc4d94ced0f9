/*
 * Loads its own layout and shrinks the button before the inherited addAction measures it for the
 * sparkle's path.
 */
#include "platform/promo/MoreGamesBtnView.h"

void MoreGamesBtnView::onRun() {
    setName("moregames_btn");
    addLayout("moregames/moregames_btn.csb", ALIGN_NONE, SCALE_FIT);
    if (eng::Node* button = findUINode("moregames"))
        button->setScale(kButtonScale);
    addAction();
}
