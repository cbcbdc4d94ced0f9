/*
 * Fills a table of SDL function pointers from the shared library at run time and hands out one
 * table for the whole process. The first load call does the work through open; later calls get the
 * same table, or the same failure text again.
 */
#include "host/SdlLibrary.h"

#include "engine/base/SharedLibrary.h"

namespace host {

namespace {

constexpr const char* kLibraryName = "libSDL2-2.0.so.0";

}  // namespace

bool SdlLibrary::open(const char* name, std::string* error) {
    eng::SharedLibrary library;
    if (!library.open(name, error))
        return false;
    bool ok = true;
    // The &= does not short-circuit, so every name is tried even after one is missing, and
    // missingMessage is asked once all have been.
    ok &= library.bind("SDL_SetMainReady", &setMainReady);
    ok &= library.bind("SDL_InitSubSystem", &initSubSystem);
    ok &= library.bind("SDL_QuitSubSystem", &quitSubSystem);
    ok &= library.bind("SDL_GetError", &getError);
    ok &= library.bind("SDL_SetHint", &setHint);
    ok &= library.bind("SDL_GetCurrentVideoDriver", &getCurrentVideoDriver);
    ok &= library.bind("SDL_GetDisplayUsableBounds", &getDisplayUsableBounds);
    ok &= library.bind("SDL_CreateWindow", &createWindow);
    ok &= library.bind("SDL_DestroyWindow", &destroyWindow);
    ok &= library.bind("SDL_GetWindowSize", &getWindowSize);
    ok &= library.bind("SDL_GetWindowSurface", &getWindowSurface);
    ok &= library.bind("SDL_UpdateWindowSurface", &updateWindowSurface);
    ok &= library.bind("SDL_CreateRGBSurfaceWithFormatFrom", &createSurfaceFrom);
    ok &= library.bind("SDL_FreeSurface", &freeSurface);
    ok &= library.bind("SDL_FillRect", &fillRect);
    // SDL_BlitScaled is a macro for this function, so the library has no symbol of that name to
    // bind.
    ok &= library.bind("SDL_UpperBlitScaled", &blitScaled);
    ok &= library.bind("SDL_PollEvent", &pollEvent);
    ok &= library.bind("SDL_GetMouseState", &getMouseState);
    ok &= library.bind("SDL_GetPerformanceCounter", &getPerformanceCounter);
    ok &= library.bind("SDL_GetPerformanceFrequency", &getPerformanceFrequency);
    ok &= library.bind("SDL_Delay", &delay);
    if (!ok && error)
        *error = library.missingMessage();
    return ok;
}

const SdlLibrary* SdlLibrary::load(std::string* error) {
    static SdlLibrary library;
    static std::string failure;
    // Must follow the two statics it uses. A failure is kept as well, so installing the library
    // takes effect only after a restart.
    static const bool loaded = library.open(kLibraryName, &failure);
    if (!loaded && error)
        *error = failure + ": install SDL2 to play in a window";
    return loaded ? &library : nullptr;
}

}  // namespace host
