#pragma once

#include <cstdint>
#include <memory>
#include <string>

struct SDL_Window;
struct SDL_Surface;

namespace eng {
class Node;
}

namespace host {

class ScreenPicture;
class SdlLibrary;

// An SDL2 window (SDL loaded when the first window opens) showing the game: the design canvas
// scaled to fit the screen, redrawn by the software renderer every frame at 60 frames a second. The
// mouse becomes touches (one finger), Escape the back key, and the close button ends the run.
class DesktopWindow {
  public:
    static constexpr int kFramesPerSecond = 60;

    DesktopWindow();
    ~DesktopWindow();
    DesktopWindow(const DesktopWindow&) = delete;
    DesktopWindow& operator=(const DesktopWindow&) = delete;

    // Opens a window for a width x height design canvas; false (and `error`) without a display.
    // `density` pixels a design point (a dense phone screen's picture), the window fitted to the
    // screen as ever.
    bool open(int width, int height, const std::string& title, std::string* error, int density = 1);
    // Hands the window's input to the engine's dispatcher, between frames.
    void pumpEvents();
    // Shows the scene and waits for the next frame's turn.
    void present(eng::Node* scene);
    bool isClosed() const { return closed_; }

  private:
    // Where the design canvas shows in the window: its top-left corner and pixels a point.
    struct Fit {
        double x = 0, y = 0, scale = 1;
    };
    Fit fit() const;
    void touch(int kind, int x, int y);
    // Draws the scene into the window's surface: straight into its pixels when it holds the
    // picture at its size, else into a picture of its own scaled to fit.
    void draw(SDL_Surface* surface, eng::Node* scene);

    const SdlLibrary* sdl_ = nullptr;
    SDL_Window* window_ = nullptr;
    std::unique_ptr<ScreenPicture> picture_;
    void* pictureOn_ = nullptr;  // the surface pixels `picture_` draws into, null for its own
    SDL_Surface* pictureSurface_ = nullptr;  // `picture_`'s own pixels, for scaling into the window
    int width_ = 0;
    int height_ = 0;
    int density_ = 1;
    bool closed_ = false;
    bool mouseDown_ = false;
    uint64_t nextFrame_ = 0;  // performance-counter ticks
    bool sdlStarted_ = false;
};

}  // namespace host
