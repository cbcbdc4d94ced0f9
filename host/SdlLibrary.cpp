/*
 * Looks up the SDL2 functions by name in the shared library and stores them in a table of typed
 * pointers. load() keeps one table for the process and gives it out only if open() found every
 * function, so callers need not test single pointers.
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
    // The &= does not short-circuit, so the remaining names are still tried after one fails. The
    // table may then be partly filled, and load() withholds it.
    bool ok = true;
    ok &= library.bind("SDL_SetMainReady", &setMainReady);
    ok &= library.bind("SDL_InitSubSystem", &initSubSystem);
    ok &= library.bind("SDL_QuitSubSystem", &quitSubSystem);
    ok &= library.bind("SDL_GetError", &getError);
    ok &= library.bind("SDL_SetHint", &setHint);
    ok &= library.bind("SDL_GetCurrentVideoDriver", &getCurrentVideoDriver);
    ok &= library.bind("SDL_GetDisplayUsableBounds", &getDisplayUsableBounds);
    ok &= library.bind("SDL_CreateWindow", &createWindow);
    ok &= library.bind("SDL_DestroyWindow", &destroyWindow);
    ok &= library.bind("SDL_CreateRenderer", &createRenderer);
    ok &= library.bind("SDL_DestroyRenderer", &destroyRenderer);
    ok &= library.bind("SDL_RenderSetLogicalSize", &renderSetLogicalSize);
    ok &= library.bind("SDL_CreateTexture", &createTexture);
    ok &= library.bind("SDL_DestroyTexture", &destroyTexture);
    ok &= library.bind("SDL_UpdateTexture", &updateTexture);
    ok &= library.bind("SDL_RenderClear", &renderClear);
    ok &= library.bind("SDL_RenderCopy", &renderCopy);
    ok &= library.bind("SDL_RenderPresent", &renderPresent);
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
    // Initialised once, on the first call, so a failure is remembered too: later calls return null
    // with the same message and do not try again. The two statics above must come first, because
    // this initialiser writes to them.
    static const bool loaded = library.open(kLibraryName, &failure);
    if (!loaded && error)
        *error = failure + ": install SDL2 to play in a window";
    return loaded ? &library : nullptr;
}

}  // namespace host
