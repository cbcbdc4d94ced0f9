/*
 * Makes an eye blink by swapping the visibility of two nodes in an endless action on the lid.
 * Without a lid nothing starts; without an open eye only the lid blinks.
 */
#include "framework/toolkit/EyeBlink.h"

#include "engine/actions/CallFunc.h"
#include "engine/actions/DelayTime.h"
#include "engine/actions/RepeatForever.h"
#include "engine/actions/Sequence.h"
#include "engine/base/WeakPtr.h"
#include "engine/scene/Node.h"

void EyeBlink::start(eng::Node* lid, eng::Node* openEye, float openSeconds, float closedSeconds) {
    if (!lid)
        return;
    lid->setVisible(false);
    // The eye may go before the lid: the loop holds it weakly.
    eng::WeakPtr<eng::Node> eye(openEye);
    auto setEye = [eye](bool open) {
        if (eng::Node* node = eye.get())
            node->setVisible(open);
    };
    // With the default times one round lasts 2.1 s: 2 s open, then 0.1 s closed.
    lid->runAction(eng::RepeatForever::create(eng::Sequence::create(
        {eng::DelayTime::create(openSeconds), eng::CallFunc::create([lid, setEye] {
             lid->setVisible(true);
             setEye(false);
         }),
         eng::DelayTime::create(closedSeconds), eng::CallFunc::create([lid, setEye] {
             lid->setVisible(false);
             setEye(true);
         })})));
}
