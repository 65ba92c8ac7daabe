#pragma once
#include <filesystem>
#include <memory>
#include <string>

#include "engine/desktop/DesktopWindow.h"

namespace engine {

class DesktopUiInput;
class SceneRenderer;
class UiPainter;
class SdlInput;
class World;

// The desktop around one world: the window and its events, keyboard and mouse in the
// world's input, the sound device in its audio, and the drawing of each frame. The
// game's code is the same as without it; only the backends differ.
class DesktopSession {
public:
    // Null with the reason in `error` when no window can be opened; the world is then
    // left as it was.
    static std::unique_ptr<DesktopSession> Open(World& world, const WindowOptions& options, std::string& error);
    ~DesktopSession();
    DesktopSession(const DesktopSession&) = delete;
    DesktopSession& operator=(const DesktopSession&) = delete;

    // Takes the window's events into the world's input and the screen; false once the
    // program should end (window closed or the game asked to quit).
    bool PollEvents();
    // Draws the frame the world just stepped into the back buffer.
    void Draw();
    // Writes what Draw drew as a PNG (before Show).
    bool SaveScreenshot(const std::filesystem::path& file, std::string& error) const;
    // Sends the drawn frame to the screen. It goes on it in the next Draw, once that has
    // worked out its frame: until then the rasteriser may still be at work on it.
    void Show();

    DesktopWindow& window() { return *window_; }
    SceneRenderer& scene() { return *scene_; }
    const SceneRenderer& scene() const { return *scene_; }
    const UiPainter& painter() const { return *painter_; }

private:
    explicit DesktopSession(World& world);
    void SyncScreen();

    World& world_;
    std::unique_ptr<DesktopWindow> window_;
    std::unique_ptr<SceneRenderer> scene_;
    std::unique_ptr<UiPainter> painter_;
    std::shared_ptr<SdlInput> input_;
    std::unique_ptr<DesktopUiInput> uiInput_;
    // The screen as last written: a difference is the game asking for another one.
    int shownWidth_ = 0, shownHeight_ = 0;
    bool shownFullScreen_ = false;
    bool showPending_ = false;  // a frame drawn, sent and not yet swapped in
};

}  // namespace engine
