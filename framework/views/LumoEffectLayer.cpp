/*
 * Shows short-lived effects above the other layers and blocks touches while a child named
 * "drop_view" exists. Both addParticle forms end in the one taking a point, which records a weak
 * handle and starts a timed sweep; the sweep removes finished systems and stops itself once the
 * list is empty. Screen stars need no such list, because each removes itself at the end of its own
 * sequence.
 */
#include "framework/views/LumoEffectLayer.h"

#include <algorithm>
#include <cstdlib>

#include "engine/actions/CallFunc.h"
#include "engine/actions/DelayTime.h"
#include "engine/actions/FadeTo.h"
#include "engine/actions/RemoveSelf.h"
#include "engine/actions/RepeatForever.h"
#include "engine/actions/RotateTo.h"
#include "engine/actions/ScaleTo.h"
#include "engine/actions/Sequence.h"
#include "engine/core/Engine.h"
#include "engine/input/TouchListener.h"
#include "engine/particles/ParticleSystem.h"
#include "engine/scene/Sprite.h"
#include "framework/managers/LumoScreenManager.h"
#include "framework/views/LumoRootLayers.h"

namespace {
// One key for scheduling, testing and unscheduling, so at most one sweep runs however many systems
// are added.
constexpr const char* kReapKey = "LumoEffectLayer::removeFinishedParticles";
constexpr float kReapInterval = 0.25f;
}  // namespace

LumoEffectLayer* LumoEffectLayer::getInstance() {
    static LumoEffectLayer* instance = createRootLayer<LumoEffectLayer>();
    return instance;
}

void LumoEffectLayer::onEnter() {
    eng::TouchListener* listener = eng::TouchListener::create();
    listener->setSwallowTouches(true);
    listener->onTouchBegan = [this](eng::Touch* t, eng::Event* e) { return onTouchBegan(t, e); };
    listener->onTouchMoved = [](eng::Touch*, eng::Event*) {};
    listener->onTouchEnded = [](eng::Touch*, eng::Event*) {};
    listener->onTouchCancelled = [](eng::Touch*, eng::Event*) {};
    listener_.registerWithPriority(listener, kTouchPriority);
    eng::Layer::onEnter();
}

void LumoEffectLayer::onExit() {
    listener_.unregister();
    eng::Layer::onExit();
}

// Returning true claims the touch, and the swallowing listener then keeps it from those asked
// later. Without the child the touch passes on.
bool LumoEffectLayer::onTouchBegan(eng::Touch* /*touch*/, eng::Event* /*event*/) {
    return getChildByName("drop_view") != nullptr;
}

void LumoEffectLayer::addParticle(const std::string& file, const eng::Vec2& point) {
    // A file that yields no system is skipped silently, before the list or the sweep is touched.
    eng::ParticleSystem* particle = eng::ParticleSystem::create(file);
    if (!particle)
        return;
    particle->setPosition(point);
    particle->setScale(LumoScreenManager::getScreenSmallScale680_1024());
    addChild(particle);
    particles_.emplace_back(particle);
    if (!isScheduled(kReapKey))
        schedule([this](float) { removeFinishedParticles(); }, kReapInterval, kReapKey);
}

void LumoEffectLayer::addParticle(const std::string& file, eng::Node* node) {
    if (!node)
        return;
    // Into this layer's space: the banner may have raised it.
    addParticle(file, convertToNodeSpace(node->getWorldPosition()));
}

void LumoEffectLayer::removeFinishedParticles() {
    // The scene switch empties the layer too; dead handles are dropped here.
    std::vector<eng::ParticleSystem*> finished;
    particles_.erase(
        std::remove_if(particles_.begin(), particles_.end(),
                       [&](const eng::WeakPtr<eng::ParticleSystem>& handle) {
                           eng::ParticleSystem* particle = handle.get();
                           // A handle whose system is gone or has moved to another parent is only
                           // forgotten; this layer no longer has anything to remove.
                           if (!particle || particle->getParent() != this)
                               return true;
                           // An emitter that has stopped may still have particles in flight; it
                           // stays until the count is 0 so that they do not disappear at once.
                           if (particle->isActive() || particle->getParticleCount() > 0)
                               return false;
                           // Removal waits until the erase is done, so nothing it sets off can
                           // meet the list while it is being compacted. The layer's child list
                           // keeps the system alive until then.
                           finished.push_back(particle);
                           return true;
                       }),
        particles_.end());
    for (eng::ParticleSystem* particle : finished)
        particle->removeFromParent();
    if (particles_.empty())
        unschedule(kReapKey);
}

void LumoEffectLayer::addScreenStar() {
    // The endless action runs on a child, so emptying the layer also ends the stars. Each call
    // adds another helper and with it about ten more stars a second.
    eng::Node* helper = eng::Node::create();
    addChild(helper);
    helper->runAction(eng::RepeatForever::create(eng::Sequence::create(
        {eng::CallFunc::create([this]() { addOneStar(); }), eng::DelayTime::create(0.1f)})));
}

void LumoEffectLayer::addOneStar() {
    const eng::Size& window = eng::Engine::getInstance().getWindow().getSize();
    eng::Sprite* star = eng::Sprite::create("xingxing.png");
    addChild(star);
    star->setScale(0);
    // At least 1, because a remainder by zero is undefined when the window has no size.
    const int width = std::max(1, static_cast<int>(window.width));
    const int height = std::max(1, static_cast<int>(window.height));
    // x is drawn before y, then the size factor.
    const float x = static_cast<float>(rand() % width);
    // Separate statements fix the order of the draws; as arguments of one call they could be
    // evaluated either way round.
    const float y = static_cast<float>(rand() % height);
    star->setPosition(x, y);
    // The draw runs from 0 to 9, so a star reaches 0 to 0.9 of the big scale: a scale of 1.5 and a
    // draw of 4 give 0.6.
    const float scale = LumoScreenManager::getScreenBigScale680_1024() * (rand() % 10) / 10.0f;
    // A star lasts 0.3 + 0.5 + 0.3 = 1.1 s, so about eleven exist at a time for each helper.
    star->runAction(
        eng::Sequence::create({eng::ScaleTo::create(0.3f, scale), eng::RotateTo::create(0.5f, 20),
                               eng::FadeTo::create(0.3f, 0), eng::RemoveSelf::create()}));
}
