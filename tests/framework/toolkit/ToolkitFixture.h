#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/base/Types.h"
#include "engine/core/Engine.h"
#include "engine/scene/Image.h"
#include "engine/storage/FileLocator.h"
#include "engine/testing/EngineHarness.h"
#include "framework/views/LumoMainLayer.h"
#include "tests/engine/TempDir.h"
#include "tests/support/GameHarness.h"

namespace toolkit_test {

// The game launched past consent with an empty main layer, the toolkit's layout fixtures on the
// search path and a folder for pictures the tests make (solid colours, so bytes can be checked).
class ToolkitTest : public ::testing::Test {
  protected:
    void SetUp() override {
        game = std::make_unique<GameHarness>(harnessOptions());
        game->launch();
        LumoMainLayer::getInstance()->removeAllChildren();
        // The HUD folds its gear menu at start; it holds touches until that is over.
        game->advance(1);
        eng::FileLocator& files = eng::Engine::getInstance().getFileLocator();
        files.addSearchPath(VELMORA_SOURCE_DIR "/tests/framework/fixtures");
        files.addSearchPath(pictures.path());
        // The pictures the layout fixtures show.
        picture("tool.png", 80, 80, eng::Color4B(200, 120, 40, 255));
        picture("shadow.png", 80, 20, eng::Color4B(0, 0, 0, 120));
        picture("cover.png", 80, 80, eng::Color4B(90, 90, 200, 255));
        picture("bar.png", 680, 200, eng::Color4B(240, 240, 200, 255));
        picture("panel.png", 200, 600, eng::Color4B(250, 220, 230, 255));
    }

    // The design window unless a test asks for another.
    virtual GameHarness::Options harnessOptions() const { return GameHarness::withConsent(); }

    void picture(const std::string& name, int w, int h, const eng::Color4B& color) const {
        eng::Image image;
        image.width = w;
        image.height = h;
        image.pixels.resize(static_cast<size_t>(w) * h * 4);
        for (size_t i = 0; i < image.pixels.size(); i += 4) {
            image.pixels[i] = color.r;
            image.pixels[i + 1] = color.g;
            image.pixels[i + 2] = color.b;
            image.pixels[i + 3] = color.a;
        }
        ASSERT_TRUE(image.savePng(pictures / name));
    }

    eng::EngineHarness& engine() { return game->engine(); }
    // A press, moves and a release at explicit points, one frame apart.
    void press(int id, const eng::Vec2& at) { engine().touchBegin(id, at); }
    void move(int id, const eng::Vec2& to) {
        engine().touchMove(id, to);
        engine().advanceFrames(1);
    }
    void release(int id, const eng::Vec2& at) { engine().touchEnd(id, at); }

    eng::test::TempDir pictures;
    std::unique_ptr<GameHarness> game;
};

}  // namespace toolkit_test
