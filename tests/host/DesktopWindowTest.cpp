// The window only opens where a person can see it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "host/DesktopWindow.h"
#include "host/SdlLibrary.h"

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

// SDL is loaded only for a window; without it the window mode refuses with the reason.
TEST(SdlLibrary, BindsTheWindowsFunctionsOrNamesWhatIsMissing) {
    std::string error;
    host::SdlLibrary sdl;
    EXPECT_TRUE(sdl.open("libSDL2-2.0.so.0", &error)) << error;
    EXPECT_NE(sdl.createWindow, nullptr);
    host::SdlLibrary absent;
    EXPECT_FALSE(absent.open("libvelmora-absent.so.0", &error));
    EXPECT_NE(error.find("cannot load libvelmora-absent.so.0"), std::string::npos) << error;
    host::SdlLibrary notSdl;
    EXPECT_FALSE(notSdl.open("libz.so.1", &error));
    EXPECT_EQ(error, "libz.so.1 has no SDL_SetMainReady");
}

}  // namespace
