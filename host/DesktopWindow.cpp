#include "host/DesktopWindow.h"

#include <algorithm>
#include <cstring>

#include "engine/core/Engine.h"
#include "engine/input/TouchDispatcher.h"
#include "engine/input/TouchListener.h"
#include "host/ScreenPicture.h"
#include "host/SdlLibrary.h"

namespace host {

namespace {

constexpr int kMouseTouchId = 1;
enum TouchKind { kBegan, kMoved, kEnded, kCancelled };

}  // namespace

DesktopWindow::DesktopWindow() = default;

DesktopWindow::~DesktopWindow() {
    if (pictureSurface_)
        sdl_->freeSurface(pictureSurface_);
    picture_.reset();  // may draw into the window's pixels
    if (window_)
        sdl_->destroyWindow(window_);
    if (sdlStarted_)
        sdl_->quitSubSystem(SDL_INIT_VIDEO);
}

bool DesktopWindow::open(int width, int height, const std::string& title, std::string* error,
                         int density) {
    sdl_ = SdlLibrary::load(error);
    if (!sdl_)
        return false;
    auto fail = [&](const char* what) {
        if (error)
            *error = std::string(what) + ": " + sdl_->getError();
        return false;
    };
    sdl_->setMainReady();
    // The game is drawn in software already, into the window's own surface where it fits. A
    // window surface backed by an accelerated renderer would bring a GL driver, which on a
    // display without a GPU holds more memory than the game.
    sdl_->setHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (sdl_->initSubSystem(SDL_INIT_VIDEO) != 0)
        return fail("cannot start SDL video");
    sdlStarted_ = true;
    // Without a display SDL falls back to drivers that show nothing, and the game would run
    // unseen until killed.
    const char* driver = sdl_->getCurrentVideoDriver();
    if (!driver || std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0) {
        if (error)
            *error = std::string("no display to show a window on (SDL video driver \"") +
                     (driver ? driver : "") + "\"); set DISPLAY or WAYLAND_DISPLAY";
        return false;
    }

    // The picture scaled down to fit the usable part of the screen, never enlarged.
    density = std::max(1, density);
    const int pixelsW = width * density;
    const int pixelsH = height * density;
    double scale = 1.0;
    SDL_Rect usable;
    if (sdl_->getDisplayUsableBounds(0, &usable) == 0 && usable.w > 0 && usable.h > 0) {
        scale = std::min({1.0, usable.w * 0.95 / pixelsW, usable.h * 0.95 / pixelsH});
    }
    const int windowW = std::max(1, static_cast<int>(pixelsW * scale));
    const int windowH = std::max(1, static_cast<int>(pixelsH * scale));
    window_ = sdl_->createWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                 windowW, windowH, SDL_WINDOW_RESIZABLE);
    if (!window_)
        return fail("cannot open a window");
    if (!sdl_->getWindowSurface(window_))
        return fail("cannot draw into the window");
    width_ = width;
    height_ = height;
    density_ = density;
    nextFrame_ = sdl_->getPerformanceCounter();
    return true;
}

DesktopWindow::Fit DesktopWindow::fit() const {
    int w = 0, h = 0;
    sdl_->getWindowSize(window_, &w, &h);
    Fit f;
    f.scale = std::min(static_cast<double>(w) / width_, static_cast<double>(h) / height_);
    if (!(f.scale > 0))
        f.scale = 1;
    f.x = (w - width_ * f.scale) / 2;
    f.y = (h - height_ * f.scale) / 2;
    return f;
}

void DesktopWindow::touch(int kind, int x, int y) {
    eng::TouchDispatcher& touches = eng::Engine::getInstance().getTouchDispatcher();
    // Window pixels to design points; the window's rows run top first, the scene's y axis up.
    const Fit f = fit();
    const eng::Vec2 point(static_cast<float>((x - f.x) / f.scale),
                          static_cast<float>(height_ - (y - f.y) / f.scale));
    switch (kind) {
        case kBegan:
            touches.touchBegan(kMouseTouchId, point);
            break;
        case kMoved:
            touches.touchMoved(kMouseTouchId, point);
            break;
        case kEnded:
            touches.touchEnded(kMouseTouchId, point);
            break;
        default:
            touches.touchCancelled(kMouseTouchId, point);
            break;
    }
}

void DesktopWindow::pumpEvents() {
    if (!window_)
        return;
    eng::TouchDispatcher& touches = eng::Engine::getInstance().getTouchDispatcher();
    const int back = static_cast<int>(eng::KeyCode::Back);
    SDL_Event event;
    while (sdl_->pollEvent(&event)) {
        switch (event.type) {
            case SDL_QUIT:
                closed_ = true;
                break;
            case SDL_MOUSEBUTTONDOWN:
                if (event.button.button == SDL_BUTTON_LEFT && !mouseDown_) {
                    mouseDown_ = true;
                    touch(kBegan, event.button.x, event.button.y);
                }
                break;
            case SDL_MOUSEMOTION:
                if (mouseDown_)
                    touch(kMoved, event.motion.x, event.motion.y);
                break;
            case SDL_MOUSEBUTTONUP:
                if (event.button.button == SDL_BUTTON_LEFT && mouseDown_) {
                    mouseDown_ = false;
                    touch(kEnded, event.button.x, event.button.y);
                }
                break;
            case SDL_WINDOWEVENT:
                // A press that leaves with the focus would otherwise stay down for ever.
                if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST && mouseDown_) {
                    mouseDown_ = false;
                    int x = 0, y = 0;
                    sdl_->getMouseState(&x, &y);
                    touch(kCancelled, x, y);
                }
                break;
            case SDL_KEYDOWN:
                if (event.key.keysym.sym == SDLK_ESCAPE && !event.key.repeat)
                    touches.keyPressed(back);
                break;
            case SDL_KEYUP:
                if (event.key.keysym.sym == SDLK_ESCAPE)
                    touches.keyReleased(back);
                break;
            default:
                break;
        }
    }
}

void DesktopWindow::present(eng::Node* scene) {
    if (!window_)
        return;
    // Valid until the window changes size; asked for again every frame.
    if (SDL_Surface* surface = sdl_->getWindowSurface(window_)) {
        draw(surface, scene);
        sdl_->updateWindowSurface(window_);
    }

    // Holds the beat of 60 frames a second; a late frame starts the next beat from now.
    const uint64_t frequency = sdl_->getPerformanceFrequency();
    nextFrame_ += frequency / kFramesPerSecond;
    const uint64_t now = sdl_->getPerformanceCounter();
    if (nextFrame_ > now) {
        sdl_->delay(static_cast<Uint32>((nextFrame_ - now) * 1000 / frequency));
    } else {
        nextFrame_ = now;
    }
}

void DesktopWindow::draw(SDL_Surface* surface, eng::Node* scene) {
    const int pixelsW = width_ * density_;
    const int pixelsH = height_ * density_;
    const bool fits = surface->w == pixelsW && surface->h == pixelsH && surface->pitch % 4 == 0 &&
                      (surface->format->format == SDL_PIXELFORMAT_RGB888 ||
                       surface->format->format == SDL_PIXELFORMAT_ARGB8888);
    if (fits) {
        // The window's pixels are the picture: no frame is copied. The picture is drawn
        // opaque, so an alpha byte the display ignores changes nothing.
        if (!picture_ || pictureOn_ != surface->pixels) {
            pixman_image_t* pixels =
                pixman_image_create_bits(PIXMAN_a8r8g8b8, pixelsW, pixelsH,
                                         static_cast<uint32_t*>(surface->pixels), surface->pitch);
            if (!pixels)
                return;
            picture_ = std::make_unique<ScreenPicture>(pixels, static_cast<float>(density_));
            picture_->setDrawnEveryFrame(true);
            pixman_image_unref(pixels);
            pictureOn_ = surface->pixels;
            if (pictureSurface_) {
                sdl_->freeSurface(pictureSurface_);  // it showed a picture of its own
                pictureSurface_ = nullptr;
            }
        }
        picture_->draw(scene);
        return;
    }
    if (!picture_ || pictureOn_) {
        picture_ = std::make_unique<ScreenPicture>(width_, height_, static_cast<float>(density_));
        picture_->setDrawnEveryFrame(true);
        pictureOn_ = nullptr;
        pixman_image_t* pixels = picture_->getTarget();
        if (pictureSurface_)
            sdl_->freeSurface(pictureSurface_);
        pictureSurface_ = pixels ? sdl_->createSurfaceFrom(
                                       pixman_image_get_data(pixels), pixelsW, pixelsH, 32,
                                       pixman_image_get_stride(pixels), SDL_PIXELFORMAT_ARGB8888)
                                 : nullptr;
    }
    picture_->draw(scene);
    if (!pictureSurface_)
        return;
    const Fit f = fit();
    SDL_Rect place{static_cast<int>(f.x), static_cast<int>(f.y), static_cast<int>(width_ * f.scale),
                   static_cast<int>(height_ * f.scale)};
    sdl_->fillRect(surface, nullptr, 0);
    sdl_->blitScaled(pictureSurface_, nullptr, surface, &place);
}

}  // namespace host
