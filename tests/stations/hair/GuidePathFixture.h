#pragma once

#include <vector>

#include "engine/base/Types.h"
#include "engine/scene/Node.h"

namespace hair_test {

// Builds guide paths for tests: a node tagged with the direction, the start mark as child 0
// and the markers after it, each a 20 x 20 box centred on its point in the path's own space.
// The marks start as a layout has them: the start faint, the markers hidden.
class GuidePathBuilder {
  public:
    static constexpr float kMarkSize = 20;

    explicit GuidePathBuilder(int tag) : tag_(tag) {}
    GuidePathBuilder& start(const eng::Vec2& point) {
        start_ = point;
        return *this;
    }
    GuidePathBuilder& marker(const eng::Vec2& point) {
        markers_.push_back(point);
        return *this;
    }
    GuidePathBuilder& markers(const std::vector<eng::Vec2>& points) {
        markers_.insert(markers_.end(), points.begin(), points.end());
        return *this;
    }
    // No start and no markers at all.
    GuidePathBuilder& childless() {
        childless_ = true;
        return *this;
    }
    GuidePathBuilder& at(const eng::Vec2& position) {
        position_ = position;
        return *this;
    }

    // The path, added to `parent`.
    eng::Node* build(eng::Node* parent) const {
        eng::Node* path = eng::Node::create();
        path->setTag(tag_);
        path->setPosition(position_);
        if (!childless_) {
            path->addChild(mark(start_, true));
            for (const eng::Vec2& point : markers_)
                path->addChild(mark(point, false));
        }
        parent->addChild(path);
        return path;
    }

  private:
    static eng::Node* mark(const eng::Vec2& point, bool isStart) {
        eng::Node* node = eng::Node::create();
        node->setContentSize(eng::Size(kMarkSize, kMarkSize));
        node->setAnchorPoint(eng::Vec2(0.5f, 0.5f));
        node->setPosition(point);
        if (isStart)
            node->setOpacity(1);
        else
            node->setVisible(false);
        return node;
    }

    int tag_;
    eng::Vec2 start_;
    std::vector<eng::Vec2> markers_;
    eng::Vec2 position_;
    bool childless_ = false;
};

}  // namespace hair_test
