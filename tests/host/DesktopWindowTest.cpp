// The window only opens where a person can see it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "host/DesktopWindow.h"

namespace {

class DesktopWindowWithoutDisplay : public ::testing::TestWithParam<const char*> {};

// SDL picks these when there is no display at all; a window there would run the game unseen.
TEST_P(DesktopWindowWithoutDisplay, RefusesToOpenAndSaysWhy) {
    ASSERT_EQ(setenv("SDL_VIDEODRIVER", GetParam(), 1), 0);
    host::DesktopWindow window;
    std::string error;
    EXPECT_FALSE(window.open(680, 1024, "velmora", &error));
    EXPECT_NE(error.find("no display"), std::string::npos) << error;
    EXPECT_NE(error.find(GetParam()), std::string::npos) << error;
    EXPECT_FALSE(window.isClosed());
}

INSTANTIATE_TEST_SUITE_P(Drivers, DesktopWindowWithoutDisplay,
                         ::testing::Values("offscreen", "dummy"));

}  // namespace
