#pragma once

#define SDL_MAIN_HANDLED
#include <SDL.h>

#include <string>

namespace host {

// The few SDL2 functions the window uses, resolved from libSDL2 at run time: only a run with a
// window loads SDL (and the audio and display libraries it pulls in), so a headless start does
// not pay for them.
class SdlLibrary {
  public:
    // The system's SDL2, loaded on the first call; null (and `error`) when it or one of its
    // functions is missing.
    static const SdlLibrary* load(std::string* error);

    decltype(&::SDL_SetMainReady) setMainReady = nullptr;
    decltype(&::SDL_InitSubSystem) initSubSystem = nullptr;
    decltype(&::SDL_QuitSubSystem) quitSubSystem = nullptr;
    decltype(&::SDL_GetError) getError = nullptr;
    decltype(&::SDL_SetHint) setHint = nullptr;
    decltype(&::SDL_GetCurrentVideoDriver) getCurrentVideoDriver = nullptr;
    decltype(&::SDL_GetDisplayUsableBounds) getDisplayUsableBounds = nullptr;
    decltype(&::SDL_CreateWindow) createWindow = nullptr;
    decltype(&::SDL_DestroyWindow) destroyWindow = nullptr;
    decltype(&::SDL_GetWindowSize) getWindowSize = nullptr;
    decltype(&::SDL_GetWindowSurface) getWindowSurface = nullptr;
    decltype(&::SDL_UpdateWindowSurface) updateWindowSurface = nullptr;
    decltype(&::SDL_CreateRGBSurfaceWithFormatFrom) createSurfaceFrom = nullptr;
    decltype(&::SDL_FreeSurface) freeSurface = nullptr;
    decltype(&::SDL_FillRect) fillRect = nullptr;
    decltype(&::SDL_UpperBlitScaled) blitScaled = nullptr;
    decltype(&::SDL_PollEvent) pollEvent = nullptr;
    decltype(&::SDL_GetMouseState) getMouseState = nullptr;
    decltype(&::SDL_GetPerformanceCounter) getPerformanceCounter = nullptr;
    decltype(&::SDL_GetPerformanceFrequency) getPerformanceFrequency = nullptr;
    decltype(&::SDL_Delay) delay = nullptr;

    // Loads `name` and binds every function; false (and `error`) when one is missing.
    bool open(const char* name, std::string* error);
};

}  // namespace host
