#pragma once

#include <vector>

#include "engine/scene/Node.h"

namespace eng {

// A trail behind a moving node: every new position is recorded (in the parent's space) and each
// point is dropped once it is older than the fade time. Recording only; it draws nothing.
class MotionStreak : public Node {
  public:
    struct Point {
        Vec2 position;
        float age = 0;
    };

    static MotionStreak* create(float fadeTime, float width, const Color3B& color);
    bool init() override;

    void setPosition(const Vec2& position) override;
    using Node::setPosition;

    float getFadeTime() const { return fadeTime_; }
    float getWidth() const { return width_; }
    const std::vector<Point>& getPoints() const { return points_; }
    void reset() { points_.clear(); }

    // Ages the points by dt seconds; scheduled every frame while the streak runs.
    void advance(float dt);

    void onEnter() override;
    void onExit() override;

  private:
    float fadeTime_ = 0;
    float width_ = 0;
    std::vector<Point> points_;
};

}  // namespace eng
