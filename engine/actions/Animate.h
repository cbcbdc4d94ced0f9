#pragma once

#include <string>
#include <vector>

#include "engine/actions/Action.h"

namespace eng {

class Sprite;

// Frame animation on a sprite: shows the pictures in turn, `delayPerFrame` seconds each, `loops`
// times over (0 counts as 1). When stopped, finished or not, the sprite shows the first picture
// again. On a node that is not a sprite it does nothing.
class Animate : public ActionInterval {
  public:
    static Animate* create(std::vector<std::string> pictureFiles, float delayPerFrame,
                           unsigned loops = 1);
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;
    const std::vector<std::string>& getPictureFiles() const { return files_; }

  private:
    std::vector<std::string> files_;
    float delay_ = 0;
    unsigned loops_ = 1;
    Sprite* sprite_ = nullptr;
    long shown_ = -1;
};

}  // namespace eng
