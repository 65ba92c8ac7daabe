/*
 * Opens an SDL window with an OpenGL 3.3 core context and keeps its pixel size, scale and
 * full-screen state up to date. Open does the setup in stages and reports the first failure that
 * matters; UpdateSize then refreshes the cached sizes after every change made here and each window
 * event. Swap and ReadPixels both work on the back buffer, so a frame has to be read before it is
 * swapped.
 */
#include "engine/desktop/DesktopWindow.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cstdlib>
#include <string_view>

#include "engine/desktop/Gl.h"

namespace engine {

std::unique_ptr<DesktopWindow> DesktopWindow::Open(const WindowOptions& o, std::string& error) {
    // Without a display SDL would fall back to drawing nowhere; that is no window.
    if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) {
        error = "no display";
        return nullptr;
    }
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        error = std::string("no display: ") + SDL_GetError();
        return nullptr;
    }
    if (std::string_view driver = SDL_GetCurrentVideoDriver(); driver == "offscreen" || driver == "dummy") {
        // No DesktopWindow exists yet to balance the initialisation, so it is undone by hand. From
        // the next step on, the destructor does it, on failed returns too.
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        error = "no display";
        return nullptr;
    }
    std::unique_ptr<DesktopWindow> w(new DesktopWindow);
    // SDL applies these attributes when it creates the window and context, so they must be set
    // before both.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    flags |= SDL_WINDOW_SHOWN;
    if (o.fullScreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    w->window_ = SDL_CreateWindow(o.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                  std::max(o.width, 1), std::max(o.height, 1), flags);
    if (!w->window_) {
        error = std::string("cannot open a window: ") + SDL_GetError();
        return nullptr;
    }
    w->context_ = SDL_GL_CreateContext(w->window_);
    if (!w->context_) {
        error = std::string("no OpenGL 3.3 core context: ") + SDL_GetError();
        return nullptr;
    }
    SDL_GL_MakeCurrent(w->window_, w->context_);
    // Adaptive sync where the driver has it, else plain sync; neither is fatal.
    if (o.vsync && SDL_GL_SetSwapInterval(-1) != 0) SDL_GL_SetSwapInterval(1);
    if (!o.vsync) SDL_GL_SetSwapInterval(0);
    auto text = [](GLenum name) {
        const GLubyte* s = glGetString(name);
        // glGetString can return null, from which a std::string must not be built.
        return s ? std::string(reinterpret_cast<const char*>(s)) : std::string("unknown");
    };
    w->renderer_ = text(GL_RENDERER);
    w->version_ = text(GL_VERSION);
    w->fullScreen_ = o.fullScreen;
    w->UpdateSize();
    return w;
}

// Also runs on a half-opened window, hence the checks. The context goes before the window it was
// made for.
DesktopWindow::~DesktopWindow() {
    if (context_) SDL_GL_DeleteContext(context_);
    if (window_) SDL_DestroyWindow(window_);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

// SDL reports the window in its own units and the drawable in pixels: 1280 units with 2560 pixels
// give a scale of 2. Sizes are kept at 1 or more, and a window width of 0 gives a scale of 1.
void DesktopWindow::UpdateSize() {
    int ww = 0, wh = 0;
    SDL_GetWindowSize(window_, &ww, &wh);
    SDL_GL_GetDrawableSize(window_, &width_, &height_);
    width_ = std::max(width_, 1);
    height_ = std::max(height_, 1);
    pixelScale_ = ww > 0 ? float(width_) / float(ww) : 1.0f;
}

void DesktopWindow::SetFullScreen(bool on) {
    if (on == fullScreen_) return;
    SDL_SetWindowFullscreen(window_, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
    fullScreen_ = on;
    // Refreshed at once so that callers read the new size without waiting for an event.
    UpdateSize();
}

void DesktopWindow::Resize(int width, int height) {
    if (fullScreen_) return;  // the desktop's size rules until full screen ends
    SDL_SetWindowSize(window_, std::max(width, 1), std::max(height, 1));
    UpdateSize();
}

void DesktopWindow::HandleEvent(const SDL_Event& e) {
    // Events of other windows are ignored. The size is read afresh instead of being taken from the
    // event, which covers a move to a screen of another density too.
    if (e.type == SDL_WINDOWEVENT && SDL_GetWindowFromID(e.window.windowID) == window_) UpdateSize();
}

void DesktopWindow::Swap() { SDL_GL_SwapWindow(window_); }

std::vector<std::uint8_t> DesktopWindow::ReadPixels() const {
    const std::size_t row = std::size_t(width_) * 4;
    // Widened before multiplying, so the byte count is not computed in int.
    std::vector<std::uint8_t> bottomUp(row * std::size_t(height_));
    // Rows are packed without padding, as the `row` stride assumes.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadBuffer(GL_BACK);
    glReadPixels(0, 0, width_, height_, GL_RGBA, GL_UNSIGNED_BYTE, bottomUp.data());
    std::vector<std::uint8_t> topDown(bottomUp.size());
    // OpenGL returns the bottom row first, so rows are mirrored: at height 3, output row 0 comes
    // from row 2 and row 2 from row 0.
    for (int y = 0; y < height_; ++y)
        std::copy_n(bottomUp.begin() + std::ptrdiff_t(row * std::size_t(height_ - 1 - y)), row,
                    topDown.begin() + std::ptrdiff_t(row * std::size_t(y)));
    return topDown;
}

}  // namespace engine
