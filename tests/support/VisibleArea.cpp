/*
 * Measures nodes and touch points against the part of the window that the banner leaves free. That
 * rectangle is worked out anew from the running scene at each check, so a result holds only until
 * the banner shows, hides or moves. The strip and the nodes go through the same box conversion,
 * which keeps both sides of a comparison in one coordinate space.
 */
#include "tests/support/VisibleArea.h"

#include <algorithm>
#include <sstream>

#include "engine/core/Engine.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "engine/testing/EngineHarness.h"
#include "framework/managers/LumoScreenManager.h"
#include "tests/support/GameHarness.h"

namespace {

std::string describe(const eng::Rect& box) {
    std::ostringstream text;
    text << "x " << box.getMinX() << " to " << box.getMaxX() << ", y " << box.getMinY() << " to "
         << box.getMaxY();
    return text.str();
}

}  // namespace

eng::Rect VisibleArea::current() {
    eng::Engine& engine = eng::Engine::getInstance();
    const eng::Size& window = engine.getWindow().getSize();
    float bottom = 0;
    if (eng::Scene* scene = engine.getRunningScene()) {
        const eng::Node* strip = scene->getChildByName("banner_bg");
        // A strip whose top is below the window's edge, say at -20, counts as 0, so the area never
        // reaches under the window.
        if (strip && strip->isVisible())
            bottom = std::max(0.0f, worldBox(strip).getMaxY());
    }
    // With no scene or no visible strip this is the whole window. A 640 by 960 window with the
    // strip's top at 100 gives y 100 to 960, height 860.
    return eng::Rect(0, bottom, window.width, window.height - bottom);
}

std::string VisibleArea::faultAt(const eng::Vec2& point) {
    const eng::Rect area = current();
    if (area.containsPoint(point))
        return {};
    return "outside the visible area (" + describe(area) + ")";
}

eng::Rect VisibleArea::worldBox(const eng::Node* node) {
    return LumoScreenManager::getScreenNodeBox(node);
}

::testing::AssertionResult VisibleArea::holds(const eng::Node* node, float slack) {
    if (!node)
        return ::testing::AssertionFailure() << "no node";
    const eng::Rect box = worldBox(node);
    const eng::Rect area = current();
    // Slack widens each side separately: with slack 1 and an area starting at y 100, a box from 99
    // passes and one from 98.5 fails.
    if (box.getMinX() < area.getMinX() - slack || box.getMaxX() > area.getMaxX() + slack ||
        box.getMinY() < area.getMinY() - slack || box.getMaxY() > area.getMaxY() + slack) {
        return ::testing::AssertionFailure()
               << eng::EngineHarness::pathOf(node) << " at " << describe(box)
               << " is not inside the visible area (" << describe(area) << ")";
    }
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult VisibleArea::shows(const eng::Node* node, float slack) {
    if (!node)
        return ::testing::AssertionFailure() << "no node";
    // The walk starts at the node itself, so the message names the hidden node nearest to it.
    for (const eng::Node* n = node; n; n = n->getParent()) {
        if (!n->isVisible()) {
            return ::testing::AssertionFailure()
                   << eng::EngineHarness::pathOf(node) << " is hidden (" << n->getName() << ")";
        }
    }
    // Only exactly 0 fails; a node at opacity 1 still counts as drawn.
    if (node->getDisplayedOpacity() == 0)
        return ::testing::AssertionFailure()
               << eng::EngineHarness::pathOf(node) << " is fully transparent";
    return holds(node, slack);
}

void VisibleArea::guardTouches(GameHarness& game) {
    // The check calls current() for each point, so a banner that appears later in the test is
    // taken into account.
    game.engine().setTouchCheck(&VisibleArea::faultAt);
}
