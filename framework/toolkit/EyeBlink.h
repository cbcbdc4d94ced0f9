#pragma once

namespace eng {
class Node;
}

// The blink loop of a girl's eye: the lid is hidden at once; then for as long as the lid exists
// the eye stays open `openSeconds` and closed `closedSeconds` (lid shown, open eye hidden). The
// open eye's visibility is not touched before the first closing. The loop runs on the lid, so it
// ends with it.
//
// For station authors: EyeBlink::start(findUINode("ren/yanpi"), findUINode("ren/yanjing"));
class EyeBlink {
  public:
    static constexpr float kOpen = 2.0f;
    static constexpr float kClosed = 0.1f;

    static void start(eng::Node* lid, eng::Node* openEye, float openSeconds = kOpen,
                      float closedSeconds = kClosed);

    EyeBlink() = delete;
};
