#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct SDL_Window;
union SDL_Event;

namespace engine {

struct WindowOptions {
    std::string title = "Cabin Drill";
    int width = 1280;
    int height = 720;
    bool fullScreen = false;
    bool vsync = true;
};

// The SDL window with its OpenGL 3.3 core context, current on the calling thread.
class DesktopWindow {
public:
    // Null with the reason in `error` when there is no display or no such context.
    static std::unique_ptr<DesktopWindow> Open(const WindowOptions& options, std::string& error);
    ~DesktopWindow();
    DesktopWindow(const DesktopWindow&) = delete;
    DesktopWindow& operator=(const DesktopWindow&) = delete;

    // Drawable size in pixels (larger than the window's size on high-density screens).
    int width() const { return width_; }
    int height() const { return height_; }
    // Drawable pixels per window unit: pointer positions arrive in window units.
    float pixelScale() const { return pixelScale_; }
    bool fullScreen() const { return fullScreen_; }

    void SetFullScreen(bool on);
    void Resize(int width, int height);
    // Takes a window event (resize, move to another screen) into the sizes above.
    void HandleEvent(const SDL_Event& event);
    void Swap();

    // The frame just drawn, RGBA rows from the top.
    std::vector<std::uint8_t> ReadPixels() const;
    // "llvmpipe (LLVM 15.0.6, 256 bits)", and the version string of the context.
    const std::string& rendererName() const { return renderer_; }
    const std::string& glVersion() const { return version_; }
    SDL_Window* handle() const { return window_; }

private:
    DesktopWindow() = default;
    void UpdateSize();

    SDL_Window* window_ = nullptr;
    void* context_ = nullptr;
    int width_ = 0;
    int height_ = 0;
    float pixelScale_ = 1;
    bool fullScreen_ = false;
    std::string renderer_;
    std::string version_;
};

}  // namespace engine
