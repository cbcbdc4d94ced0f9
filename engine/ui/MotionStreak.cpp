/*
 * Keeps a node's recent path as a list of aging points. setPosition appends to the list, and
 * between onEnter and onExit a scheduled callback runs advance, which ages the points and drops
 * the expired ones.
 */
#include "engine/ui/MotionStreak.h"

#include <algorithm>

namespace eng {

namespace {

const char* const kAgeKey = "motion_streak_age";

}  // namespace

MotionStreak* MotionStreak::create(float fadeTime, float width, const Color3B& color) {
    auto* streak = new (std::nothrow) MotionStreak();
    if (!streak)
        return nullptr;
    streak->fadeTime_ = std::max(0.0f, fadeTime);
    streak->width_ = std::max(0.0f, width);
    if (!streak->init()) {
        delete streak;
        return nullptr;
    }
    streak->setColor(color);
    streak->autorelease();
    return streak;
}

bool MotionStreak::init() {
    return Node::init();
}

void MotionStreak::setPosition(const Vec2& position) {
    Node::setPosition(position);
    // A repeat of the last position adds no point, so the trail of a node at rest fades away.
    if (points_.empty() || points_.back().position != position)
        points_.push_back({position, 0});
}

void MotionStreak::advance(float dt) {
    for (Point& p : points_)
        p.age += dt;
    // The limit itself still counts: with a fade time of 0.5, a point aged exactly 0.5 stays.
    points_.erase(std::remove_if(points_.begin(), points_.end(),
                                 [this](const Point& p) { return p.age > fadeTime_; }),
                  points_.end());
}

void MotionStreak::onEnter() {
    Node::onEnter();
    schedule([this](float dt) { advance(dt); }, 0, kAgeKey);
}

void MotionStreak::onExit() {
    unschedule(kAgeKey);
    Node::onExit();
}

}  // namespace eng
