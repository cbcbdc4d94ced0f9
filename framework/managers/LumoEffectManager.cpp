/*
 * Gives touch and dress-up feedback by starting actions on the caller's node and passing particles
 * and sound on to the effect layer and the sound manager.
 */
#include "framework/managers/LumoEffectManager.h"

#include <cstdlib>
#include <string>

#include "engine/actions/ScaleTo.h"
#include "engine/actions/Sequence.h"
#include "engine/scene/Node.h"
#include "framework/managers/LumoSoundManager.h"
#include "framework/views/LumoEffectLayer.h"

LumoEffectManager* LumoEffectManager::getInstance() {
    static LumoEffectManager* instance = new LumoEffectManager();
    return instance;
}

void LumoEffectManager::playToFlatToInit(eng::Node* node, float scaleX, float scaleY) {
    if (!node)
        return;
    // A squash still running from an earlier touch would set the scale at the same time. At scale
    // 2 the steps go to 2.2 x 1.4, 1.8 x 2.2 and back to 2 x 2.
    node->stopAllActions();
    node->runAction(
        eng::Sequence::create({eng::ScaleTo::create(kSquashStep, scaleX * 1.1f, scaleY * 0.7f),
                               eng::ScaleTo::create(kSquashStep, scaleX * 0.9f, scaleY * 1.1f),
                               eng::ScaleTo::create(kSquashStep, scaleX, scaleY)}));
}

void LumoEffectManager::addDressUpPar(eng::Node* node) {
    // Gives 1 to 3, the numbers in the particle file names.
    const int n = rand() % 3 + 1;
    LumoEffectLayer::getInstance()->addParticle("sanhua" + std::to_string(n) + ".plist", node);
    LumoSoundManager::getInstance()->onPlayEffect("dress.mp3");
}
