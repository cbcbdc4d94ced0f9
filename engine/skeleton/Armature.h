#pragma once

#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/base/WeakPtr.h"
#include "engine/scene/Node.h"
#include "engine/scene/Sprite.h"
#include "engine/skeleton/SkeletonData.h"
#include "engine/skeleton/SkeletonSurface.h"

namespace eng {

class SkeletonMesh;

// An armature built as an ordinary node tree: one node per bone (nested like the bones, named
// after them), under each bone its slots' nodes (named after the slots) and under each slot one
// node per display (a sprite, a mesh or a nested armature), of which only the current one is
// visible. Slots are drawn in the file's slot order whatever their bones, reordered by z-order
// timelines. It plays one animation at a time and advances by the scheduler while it is in the
// running tree; advance() steps it by hand. A nested armature is advanced by the one showing it,
// after that one's own step, and only while it is shown.
//
// Action keys play their animation as a fade-in over its fade-in time: the new animation's
// weight rises from 0 while its playhead stays at its start (the step that ends the fade moves it
// by that whole step), and the animations it replaces fade out, paused where they stood. Bone
// offsets and deforms are the weighted sums of the animations'; displays, the draw order and
// events are the new animation's, and its colours are approached by the fourth power of the
// fade's progress.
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
    // Called for each action, event and sound key that playback passes, in order; the armature
    // may be changed or removed from it (keys after a change are not delivered).
    void setEventCallback(std::function<void(Armature*, const SkeletonEvent&)> callback) {
        onEvent_ = std::move(callback);
    }

    // Shows the displays of skin `name` (empty: the default one); slots the skin leaves out keep
    // the default skin's. False, with a log line, when there is no such skin.
    bool setSkin(const std::string& name);
    const std::string& getSkin() const { return skin_; }

    // Advances the playing animation by dt seconds.
    void advance(float dt);

    Node* getBone(const std::string& name) const;
    // A bone's map to the armature's own space, as posed now.
    AffineTransform getBoneTransform(const std::string& name) const;
    Node* getSlot(const std::string& name) const;
    // The slot's shown display index (-1: none), or -2 for an unknown slot.
    int getSlotDisplayIndex(const std::string& name) const;
    // The node of a slot's display: a Sprite, a SkeletonMesh or an Armature; null when the slot or
    // display is unknown, had no picture or is a bounding box.
    Node* getSlotDisplayNode(const std::string& name, int display) const;
    // The sprite of a slot's display, null when that display is not a sprite.
    Sprite* getSlotDisplay(const std::string& name, int display) const;
    // Slot names in the order they are drawn now.
    std::vector<std::string> getDrawOrder() const;

    void onEnter() override;
    void onExit() override;
    void visit(Renderer& renderer) override;

  private:
    struct SlotState {
        RefPtr<Node> node;
        std::vector<RefPtr<Node>> displays;
        std::vector<SkeletonMesh*> meshes;  // per display, null for others
        std::vector<std::string> names;     // per display
        int displayIndex = -1;
        SkeletonColor color;  // as last shown
    };
    // An animation fading out, paused at `frame`.
    struct Fading {
        const SkeletonAnimationData* animation = nullptr;
        float frame = 0;
        float weight = 0;
        float seconds = 0;  // to fade from 1 to 0; 0: gone at the next step
    };

    bool build(std::shared_ptr<const SkeletonData> data, size_t index,
               std::shared_ptr<const SkeletonAtlas> atlas, int depth);
    bool buildDisplays(size_t slot, const std::vector<SkeletonDisplayData>& displays);
    Node* buildDisplay(const SkeletonDisplayData& display, SkeletonMesh** mesh);
    // Nested armatures shown or hidden below this one, at every depth.
    int countNested() const;
    const SkeletonAnimationData* findAnimation(const std::string& name) const;
    // The same, with a log line when there is none.
    const SkeletonAnimationData* findAnimationOrWarn(const std::string& name) const;
    // An animation's share of a pose.
    struct Part {
        const SkeletonAnimationData* animation = nullptr;
        float frame = 0;
        float weight = 0;
        bool control = false;  // its displays and colours show
    };
    void addParts(const SkeletonAnimationData& root, float frame, float weight, bool control,
                  std::vector<Part>& parts) const;
    void applyPose(float frame);
    // Where a bone timeline with its own time keys stands at `frame` of the current play.
    float timelineFrame(const SkeletonBoneTimeline& timeline, float frame) const;
    void solveIk(std::vector<SkeletonTransform>& locals, std::vector<AffineTransform>& worlds);
    void computeWorlds(const std::vector<SkeletonTransform>& locals,
                       std::vector<AffineTransform>& worlds);
    void placeSurface(size_t bone, const std::vector<AffineTransform>& worlds);
    // Delivers the keys between two play positions (frames counted over all plays) and plays
    // the actions on nested armatures; the armature's own actions are left in `own`. False when
    // a listener changed what plays.
    bool deliverEvents(double from, double to, std::vector<const SkeletonEvent*>& own);
    // Plays `animation` faded in over its fade-in time, the current one fading out.
    bool fadeIn(const std::string& animation);
    // Plays an action key on the nested armatures it names (shown by its slot or by the slots on
    // its bone).
    void playOnNested(const SkeletonEvent& action);
    Armature* shownNested(size_t slot) const;
    void advanceAnimation(float dt);
    // The current animation's weight: below 1 while it fades in.
    float fadeWeight() const;

    std::shared_ptr<const SkeletonData> data_;
    std::shared_ptr<const SkeletonAtlas> atlas_;
    std::vector<RefPtr<Texture>> textures_;  // per atlas page
    const SkeletonArmatureData* armature_ = nullptr;
    int depth_ = 0;
    // Nested armatures built below the top armature, shared by all of them.
    std::shared_ptr<int> nestedInTree_ = std::make_shared<int>(0);
    bool reportedNesting_ = false;
    std::vector<RefPtr<Node>> bones_;
    std::unordered_map<std::string, size_t> boneIndex_;  // by name (read per bone per frame)
    std::vector<AffineTransform> worlds_;
    std::vector<SkeletonSurface> surfaces_;           // per bone, posed for surfaces
    std::vector<std::vector<float>> surfaceDeforms_;  // per bone: its lattice's offsets
    // What a surface was last placed from.
    struct SurfaceInputs {
        bool placed = false;
        std::vector<float> offset;
        AffineTransform parent;      // a bone parent's map
        uint64_t parentVersion = 0;  // a surface parent's
    };
    std::vector<SurfaceInputs> surfaceInputs_;
    std::vector<SlotState> slots_;
    std::vector<size_t> drawOrder_;
    std::string skin_;
    const SkeletonAnimationData* animation_ = nullptr;
    int playTimes_ = 1;
    int playedTimes_ = 0;
    float time_ = 0;  // seconds into the current play
    float frame_ = 0;
    double position_ = -1;     // frames over all plays up to where keys were delivered
    unsigned generation_ = 0;  // bumped whenever what plays changes
    bool playing_ = false;
    bool complete_ = false;
    bool fadingIn_ = false;
    float fadeInTime_ = 0, fadeInTotal_ = 0;  // seconds
    std::vector<Fading> fadingOut_;
    bool nested_ = false;  // advanced by the armature showing it
    bool reportedBadRect_ = false;
    std::function<void(Armature*)> onComplete_;
    std::function<void(Armature*, const SkeletonEvent&)> onEvent_;
};

}  // namespace eng
