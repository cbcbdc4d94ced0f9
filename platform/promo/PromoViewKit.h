#pragma once

#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "engine/base/Types.h"

namespace eng {
class Node;
class Sprite;
}  // namespace eng
struct APP_TYPE;

// What the promotion views share: the random pool of list indices, the cut label, the spinner,
// the icon sprite, the list poll, the slide in and out, the check for another promotion view and
// the tap that opens an app.
class PromoViewKit {
  public:
    PromoViewKit() = delete;

    // Live names of the promotion views while they are open.
    static constexpr const char* kAppViewName = "app_view";
    static constexpr const char* kTuiChuViewName = "tuichu_view";
    static constexpr const char* kCaiViewName = "cai_view";
    static constexpr const char* kSpinnerName = "app_loading";
    static constexpr const char* kSpinnerPicture = "yinsizhengcekuang/video_loading.png";
    static constexpr float kPollInterval = 0.1f;
    static constexpr float kSlideTime = 0.5f;
    // Bytes of an app name a slot's label shows at most.
    static constexpr size_t kLabelBytes = 18;

    // 0 .. n-1.
    static std::vector<int> poolOf(size_t n);
    // A random index taken out of the pool (rand() modulo its size), or -1 when it is empty.
    static int getSuiJiShu(std::vector<int>& pool);
    // The first 18 bytes of a long name, never cut inside a character.
    static std::string labelOf(const std::string& appName);
    // The turning spinner: scale 0.5, a full turn every 8 s for ever.
    static eng::Sprite* createSpinner();
    // Moves `node` over `target`: the target's position in world space, then in `node`'s parent.
    static void placeOver(eng::Node* node, const eng::Node* target);
    // A sprite of the app's icon added to `frame` at z -1, centred and scaled per axis to the
    // frame's size over (picture size + `margin`); null without an icon.
    static eng::Sprite* addIconSprite(eng::Node* frame, const APP_TYPE& app, float margin = 0);
    // Sets the text of a text widget; nothing for another kind of node.
    static void setText(eng::Node* widget, const std::string& text);
    // Every 0.1 s under `tag`, until `loaded` holds: then the poll stops and `then` runs.
    static void pollUntil(eng::Node* view, int tag, std::function<bool()> loaded,
                          std::function<void()> then);
    // x from minus the window width to 0 in 0.5 s, easing back out.
    static void slideIn(eng::Node* view);
    // To (x, 0) in 0.5 s easing back in, then `done` (when given), then the view removes itself.
    static void slideOutAndRemove(eng::Node* view, float x, std::function<void()> done = {});
    // Whether the more-apps page, the exit dialog or the you-may-also-like panel is still open:
    // by name among `scene`'s children, or the panel on the UI layer.
    static bool anotherPromotionViewOpen(const eng::Node* scene);
    // The first slot of `slots` under the point (or with its child `alsoChild` under it), else
    // the first of `buttons` under it, else null. Hidden nodes are never hit.
    static eng::Node* hitSlotOrButton(eng::Node* slots, const char* alsoChild,
                                      std::initializer_list<eng::Node*> buttons,
                                      const eng::Vec2& point);
    // When `pressed` is a slot of the group named `group`: opens the first app of `list` named as
    // the slot, if any, and gives true.
    static bool openPressedSlot(const eng::Node* pressed, const char* group,
                                const std::vector<APP_TYPE>& list);
    // True the first time a slot is seen by `seen`, so a slot that keeps waiting logs once.
    static bool firstTime(std::vector<const eng::Node*>& seen, const eng::Node* slot);
    // The first entry named `name`, or null.
    static const APP_TYPE* findByName(const std::vector<APP_TYPE>& list, const std::string& name);
    // Opens the app through the Java part.
    static void openApp(const APP_TYPE& app);
};
