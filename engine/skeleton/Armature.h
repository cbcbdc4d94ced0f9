#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/WeakPtr.h"
#include "engine/scene/Node.h"
#include "engine/scene/Sprite.h"
#include "engine/skeleton/SkeletonData.h"

namespace eng {

// An armature built as an ordinary node tree: one node per bone (nested like the bones, named
// after them), under each bone its slots' nodes (named after the slots) and under each slot one
// sprite per display, of which only the current one is visible. Slots are drawn in the file's slot
// order whatever their bones. It plays one animation at a time and advances by the scheduler
// while it is in the running tree; advance() steps it by hand.
class Armature : public Node {
  public:
    // Builds armature `index` of `data` with pictures from `atlas` (may be null: no displays).
    static Armature* create(std::shared_ptr<const SkeletonData> data, size_t index,
                            std::shared_ptr<const SkeletonAtlas> atlas);

    const SkeletonArmatureData& getArmatureData() const { return *armature_; }
    std::vector<std::string> getAnimationNames() const;
    bool hasAnimation(const std::string& name) const { return findAnimation(name) != nullptr; }

    // Plays `animation` (empty: the first) from its start: playTimes 0 loops for ever, n > 0 plays
    // n times, -1 uses the count stored with the animation. False when there is no such animation.
    bool play(const std::string& animation = "", int playTimes = -1);
    // Shows `frame` of `animation` (empty: the first), clamped to the animation, and stops there.
    bool gotoAndStopByFrame(const std::string& animation, int frame);
    // Stops where it stands.
    void stop();

    bool isPlaying() const { return playing_; }
    // True once a play with a finite count has run all its plays (cleared by play and goto).
    bool isComplete() const { return complete_; }
    const std::string& getCurrentAnimation() const;
    // Frame position within the current animation (fractional while tweening).
    float getCurrentFrame() const { return frame_; }
    int getPlayedTimes() const { return playedTimes_; }
    // Called once when a play completes; the armature may be changed or removed from it.
    void setCompleteCallback(std::function<void(Armature*)> callback) {
        onComplete_ = std::move(callback);
    }

    // Advances the playing animation by dt seconds.
    void advance(float dt);

    Node* getBone(const std::string& name) const;
    Node* getSlot(const std::string& name) const;
    // The slot's shown display index (-1: none), or -2 for an unknown slot.
    int getSlotDisplayIndex(const std::string& name) const;
    // The sprite of a slot's display, null when the slot or display is unknown or had no picture.
    Sprite* getSlotDisplay(const std::string& name, int display) const;

    void onEnter() override;
    void onExit() override;
    void visit(Renderer& renderer) override;

  private:
    struct SlotState {
        RefPtr<Node> node;
        std::vector<RefPtr<Sprite>> displays;
        int displayIndex = -1;
    };

    bool build(std::shared_ptr<const SkeletonData> data, size_t index,
               std::shared_ptr<const SkeletonAtlas> atlas);
    const SkeletonAnimationData* findAnimation(const std::string& name) const;
    // The same, with a log line when there is none.
    const SkeletonAnimationData* findAnimationOrWarn(const std::string& name) const;
    void applyPose(float frame);

    std::shared_ptr<const SkeletonData> data_;
    std::shared_ptr<const SkeletonAtlas> atlas_;
    const SkeletonArmatureData* armature_ = nullptr;
    std::vector<RefPtr<Node>> bones_;
    std::vector<SlotState> slots_;
    const SkeletonAnimationData* animation_ = nullptr;
    int playTimes_ = 1;
    int playedTimes_ = 0;
    float time_ = 0;  // seconds into the current play
    float frame_ = 0;
    bool playing_ = false;
    bool complete_ = false;
    std::function<void(Armature*)> onComplete_;
};

}  // namespace eng
