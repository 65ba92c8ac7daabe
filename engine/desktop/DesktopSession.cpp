/*
 * Ties one world to an SDL window, an OpenGL renderer, input and sound, and carries each frame
 * between them. Open builds the parts in order, window first because its OpenGL context must exist
 * before the renderers. In a frame, PollEvents passes events on and reconciles the screen, Draw
 * paints the back buffer and Show flushes the commands; the swap itself waits for the next Draw.
 * The shown fields hold the screen as last written, which lets SyncScreen tell a request by the
 * game from a change made by the user.
 */
#include "engine/desktop/DesktopSession.h"

#include <SDL2/SDL.h>

#include "engine/audio/AudioSystem.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/desktop/DesktopUiInput.h"
#include "engine/desktop/Gl.h"
#include "engine/desktop/SceneRenderer.h"
#include "engine/desktop/Screenshot.h"
#include "engine/desktop/SdlAudioBackend.h"
#include "engine/desktop/SdlInput.h"
#include "engine/desktop/UiPainter.h"
#include "engine/input/InputSystem.h"
#include "engine/platform/Application.h"
#include "engine/platform/Device.h"
#include "engine/render/RenderWorld.h"

namespace engine {

namespace {
constexpr int kGlxRendererVideoMemory = 0x8187;  // GLX_RENDERER_VIDEO_MEMORY_MESA

// Mesa answers how much memory the renderer has; other drivers leave it unknown.
int GraphicsMemoryMB() {
    // The query below belongs to GLX, so under a video driver other than x11 the answer is 0,
    // meaning unknown. It needs the window's context to be current.
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!driver || std::string_view(driver) != "x11") return 0;
    using Query = int (*)(int, unsigned*);
    auto query = reinterpret_cast<Query>(SDL_GL_GetProcAddress("glXQueryCurrentRendererIntegerMESA"));
    unsigned mb = 0;
    return query && query(kGlxRendererVideoMemory, &mb) ? int(mb) : 0;
}

// Key repeats are ignored, or holding F11 would flip the mode again and again.
bool IsFullScreenToggle(const SDL_KeyboardEvent& k) {
    return k.repeat == 0 && (k.keysym.scancode == SDL_SCANCODE_F11 ||
                             (k.keysym.scancode == SDL_SCANCODE_RETURN && (k.keysym.mod & KMOD_ALT)));
}
}  // namespace

std::unique_ptr<DesktopSession> DesktopSession::Open(World& world, const WindowOptions& options, std::string& error) {
    std::unique_ptr<DesktopSession> s(new DesktopSession(world));
    s->window_ = DesktopWindow::Open(options, error);
    if (!s->window_) return nullptr;
    s->scene_ = SceneRenderer::Create(error);
    if (!s->scene_) return nullptr;
    s->painter_ = UiPainter::Create(error);
    if (!s->painter_) return nullptr;
    Device::SetGraphics(s->window_->rendererName(), GraphicsMemoryMB(), "OpenGL " + s->window_->glVersion());

    s->input_ = std::make_shared<SdlInput>();
    SdlInput::Install(world.Service<InputSystem>(), s->input_);
    s->uiInput_ = std::make_unique<DesktopUiInput>(world);
    SDL_StopTextInput();  // only while a field is being edited
    InstallDesktopAudio(world.Service<AudioSystem>());
    s->SyncScreen();
    return s;
}

DesktopSession::DesktopSession(World& world) : world_(world) {}
// Defined here because the header only forward-declares the member types. Members go in reverse
// order, so the renderers are destroyed while the window's context still exists.
DesktopSession::~DesktopSession() = default;

// Applies the game's requests, then writes the window's real state back. With a pixel scale of 2,
// a request for 1920x1080 pixels resizes the window to 960x540 units. The first call finds
// shownWidth_ at 0 and adopts the window's size instead of resizing it.
void DesktopSession::SyncScreen() {
    DesktopWindow& w = *window_;
    Screen& screen = world_.Service<RenderWorld>().screen;
    // Comes before the size check, so a game that leaves full screen and changes the size in one
    // frame gets both.
    if (screen.fullScreen != shownFullScreen_) w.SetFullScreen(screen.fullScreen);
    if (!w.fullScreen() && (screen.width != shownWidth_ || screen.height != shownHeight_) && shownWidth_ > 0)
        w.Resize(int(float(screen.width) / w.pixelScale()), int(float(screen.height) / w.pixelScale()));
    screen.width = shownWidth_ = w.width();
    screen.height = shownHeight_ = w.height();
    screen.fullScreen = shownFullScreen_ = w.fullScreen();
    float dpi = 96.0f * w.pixelScale();
    if (float ddpi = 0; SDL_GetDisplayDPI(SDL_GetWindowDisplayIndex(w.handle()), &ddpi, nullptr, nullptr) == 0)
        dpi = ddpi;
    screen.dpi = dpi;
    Device::SetScreen(w.width(), w.height(), dpi);
}

bool DesktopSession::PollEvents() {
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        switch (e.type) {
            case SDL_QUIT: Application::Quit(); break;
            case SDL_WINDOWEVENT:
                window_->HandleEvent(e);
                if (e.window.event == SDL_WINDOWEVENT_CLOSE) Application::Quit();
                break;
            case SDL_KEYDOWN:
                // Changes the window and not the screen, so SyncScreen below records the new mode
                // instead of undoing it.
                if (IsFullScreenToggle(e.key)) window_->SetFullScreen(!window_->fullScreen());
                break;
            case SDL_MOUSEWHEEL: uiInput_->Wheel(float(e.wheel.y)); break;
            case SDL_TEXTINPUT: uiInput_->Type(e.text.text); break;
            default: break;
        }
        // Runs after the switch so that a resize has already updated the height and scale passed
        // here.
        input_->HandleEvent(e, window_->height(), window_->pixelScale());
    }
    SyncScreen();
    bool editing = uiInput_->editing();
    if (editing != bool(SDL_IsTextInputActive())) editing ? SDL_StartTextInput() : SDL_StopTextInput();
    return !Application::QuitRequested();
}

void DesktopSession::Draw() {
    scene_->Prepare(world_);
    // The last frame goes to the screen only now: the software rasteriser's threads were
    // finishing it while the world stepped and this frame was worked out.
    if (showPending_) {
        window_->Swap();
        showPending_ = false;
    }
    scene_->Render(world_, window_->width(), window_->height());
    painter_->Draw(world_, window_->width(), window_->height(), float(world_.time().unscaledDeltaTime));
}

bool DesktopSession::SaveScreenshot(const std::filesystem::path& file, std::string& error) const {
    return WritePng(file, window_->width(), window_->height(), window_->ReadPixels(), error);
}

void DesktopSession::Show() {
    // Starts the drawing without waiting for it.
    glFlush();
    // Without this flag the first Draw would swap in a buffer nothing has drawn.
    showPending_ = true;
}

}  // namespace engine
