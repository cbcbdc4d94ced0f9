#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/base/Types.h"
#include "engine/core/Engine.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Image.h"
#include "engine/scene/Sprite.h"
#include "engine/skeleton/Armature.h"
#include "engine/testing/EngineHarness.h"
#include "framework/loaders/DragonBonesView.h"
#include "framework/managers/LumoScreenManager.h"
#include "framework/toolkit/LumoListIconView.h"
#include "framework/views/LumoMainLayer.h"
#include "stations/makeover/MakeUpView.h"
#include "tests/support/GameHarness.h"
#include "tests/support/StationDriver.h"

namespace makeover_test {

// The game launched past consent on a window of the given size, the HUD settled, with helpers to
// enter the girl's screens without the overlay and to read what is on screen.
class MakeoverTest : public ::testing::Test {
  protected:
    void start(eng::Size window = eng::Size(680, 1024)) {
        GameHarness::Options options = GameHarness::withConsent();
        options.window = window;
        start(options);
    }
    void start(const GameHarness::Options& options) {
        game = std::make_unique<GameHarness>(options);
        game->launch();
        // The HUD folds its gear menu at start; it holds touches until that is over.
        game->advance(1);
    }
    void enter(CURRENTSCENE scene) {
        enterScene<LumoBaseView>(*game, scene);
        game->advance(0.05f);
    }
    MakeUpView* makeUp() const {
        return dynamic_cast<MakeUpView*>(LumoMainLayer::getInstance()->getUINode());
    }
    eng::EngineHarness& engine() { return game->engine(); }
    size_t sounds(const std::string& file) const {
        return static_cast<size_t>(game->audio().countEffects(file));
    }
    // The window as the current screen draws it, without the HUD and pop-ups over it.
    static eng::Image screen() {
        const eng::Size& size = eng::Engine::getInstance().getWindow().getSize();
        eng::Renderer renderer(static_cast<int>(size.width), static_cast<int>(size.height));
        renderer.render(LumoMainLayer::getInstance());
        return renderer.readPixels();
    }

    std::unique_ptr<GameHarness> game;
};

// The colour of an upright picture at a point measured from its lower-left corner; outside it
// a colour no picture here has.
inline eng::Color4B pixelAt(const eng::Image& image, int x, int yUp) {
    if (x < 0 || yUp < 0 || x >= image.width || yUp >= image.height) {
        ADD_FAILURE() << "(" << x << ", " << yUp << ") outside " << image.width << " x "
                      << image.height;
        return eng::Color4B(1, 2, 3, 4);
    }
    const size_t at = (static_cast<size_t>(image.height - 1 - yUp) * image.width + x) * 4;
    return eng::Color4B(image.pixels[at], image.pixels[at + 1], image.pixels[at + 2],
                        image.pixels[at + 3]);
}
inline eng::Color4B pixelAt(const eng::Image& image, const eng::Vec2& point) {
    return pixelAt(image, static_cast<int>(point.x), static_cast<int>(point.y));
}

// Colours that differ by no more than the rounding of a scaled, filtered draw.
inline ::testing::AssertionResult near(const eng::Color4B& a, const eng::Color4B& b,
                                       int slack = 6) {
    const auto off = [slack](int x, int y) { return x - y > slack || y - x > slack; };
    if (off(a.r, b.r) || off(a.g, b.g) || off(a.b, b.b) || off(a.a, b.a)) {
        return ::testing::AssertionFailure()
               << "(" << int(a.r) << "," << int(a.g) << "," << int(a.b) << "," << int(a.a)
               << ") vs (" << int(b.r) << "," << int(b.g) << "," << int(b.b) << "," << int(b.a)
               << ")";
    }
    return ::testing::AssertionSuccess();
}

// A picture by its file, an armature as "armature " and its name.
inline std::string describe(eng::Node* node) {
    if (auto* bones = dynamic_cast<DragonBonesView*>(node)) {
        eng::Armature* armature = bones->getArmatureDisplay();
        return armature ? "armature " + armature->getArmatureData().name : "armature missing";
    }
    if (auto* picture = dynamic_cast<eng::Sprite*>(node))
        return picture->getFile();
    return "something else";
}

// A list's icons for one category: the clear item (number 0, no icon name) first, then items 1
// to count - 1, the last one with its picture and the category's icon name.
inline void expectCategoryIcons(const std::vector<LumoListIconView*>& icons, int category,
                                size_t count, const std::string& last, const std::string& name) {
    ASSERT_EQ(icons.size(), count) << name;
    EXPECT_EQ(icons.front()->getFileName(), "clear.png");
    EXPECT_EQ(icons.front()->getIconNum(), 0);
    EXPECT_EQ(icons.front()->getIconName(), "");
    EXPECT_EQ(icons.back()->getFileName(), last);
    EXPECT_EQ(icons.back()->getIconNum(), static_cast<int>(count) - 1);
    EXPECT_EQ(icons.back()->getIconName(), name);
    for (const LumoListIconView* icon : icons)
        EXPECT_EQ(icon->getIconStyle(), category) << name;
}

}  // namespace makeover_test
