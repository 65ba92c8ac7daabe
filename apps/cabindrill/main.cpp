// Cabin Drill: the game program. In a window by default; `--headless` steps the same
// game without one at a fixed frame time. Only the backends differ between the two.
#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "engine/core/Log.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Settings.h"
#include "engine/core/World.h"
#include "engine/desktop/DesktopSession.h"
#include "engine/input/InputScript.h"
#include "engine/platform/Application.h"
#include "game/runtime/SimulationStateHash.h"

namespace {

constexpr const char* kDefaultScene = "DM_Start";
constexpr long kDefaultHeadlessFrames = 500;
// A frame longer than this (a load, a debugger stop) counts as this long, so the
// simulation never leaps.
constexpr double kLongestFrame = 0.1;
// A run longer than a day is a typing mistake, not a test.
constexpr double kLongestRunSeconds = 86400;

// Parse fills this from the command line, and FrameLimit and main read it. The two run lengths are
// optional so that a given 0 differs from no length at all.
struct Options {
    bool headless = false;
    std::string scene = kDefaultScene;
    std::optional<long> frames;
    std::optional<double> seconds;
    unsigned seed = 0;
    // Held in seconds, while --frame-ms is given in whole milliseconds: 20 ms is 0.02 here.
    double frameTime = 0.02;
    bool fixedFrames = false;  // --frame-ms given: windowed runs step at it too
    std::string inputScript;
    std::string screenshot;
    long hashEvery = 0;  // 0: the state hash only in the summary line
};

void Usage(FILE* out) {
    std::fprintf(out,
                 "usage: cabindrill [--headless] [--scene NAME] [--frames N | --seconds S] [--seed N]\n"
                 "                  [--frame-ms MS] [--input SCRIPT] [--screenshot FILE.png] [--hash-every N]\n");
}

// The whole text must be one number: "12x" fails because reading stops at the x, and empty or
// overflowing text fails through the error code. An unsigned target also refuses "-1". On failure
// the output keeps its earlier value where nothing could be read.
template <class T>
bool ParseNumber(std::string_view text, T& out) {
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc() && end == text.data() + text.size();
}

// Returns an error message, empty when the arguments are good.
std::string Parse(int argc, char** argv, Options& o) {
    for (int i = 1; i < argc; ++i) {
        std::string_view a = argv[i];
        // Takes the next argument as the flag's value and moves i onto it, so the loop goes on
        // with the argument after it. False means the flag came last.
        auto value = [&](std::string_view& v) {
            if (i + 1 >= argc) return false;
            v = argv[++i];
            return true;
        };
        std::string_view v;
        if (a == "--headless") {
            o.headless = true;
        } else if (a == "--scene") {
            if (!value(v) || v.empty()) return "--scene needs a scene name";
            o.scene = std::string(v);
        } else if (a == "--frames") {
            long n = 0;
            if (!value(v) || !ParseNumber(v, n) || n < 0) return "--frames needs a whole number of frames";
            o.frames = n;
        } else if (a == "--seconds") {
            double s = 0;
            // from_chars also reads "nan", "inf" and 1e300: none is a length of run.
            if (!value(v) || !ParseNumber(v, s) || !std::isfinite(s) || s < 0 || s > kLongestRunSeconds)
                return "--seconds needs a number of seconds from 0 to " + std::to_string(long(kLongestRunSeconds));
            o.seconds = s;
        } else if (a == "--seed") {
            if (!value(v) || !ParseNumber(v, o.seed)) return "--seed needs a whole number";
        } else if (a == "--frame-ms") {
            int ms = 0;
            if (!value(v) || !ParseNumber(v, ms) || ms <= 0 || ms > 1000) return "--frame-ms needs 1 to 1000";
            // Dividing by 1000.0 keeps the fraction; an integer division would turn anything below
            // 1000 ms into 0.
            o.frameTime = ms / 1000.0;
            o.fixedFrames = true;
        } else if (a == "--input") {
            if (!value(v) || v.empty()) return "--input needs an input script file";
            o.inputScript = std::string(v);
        } else if (a == "--screenshot") {
            if (!value(v) || v.empty()) return "--screenshot needs a PNG file name";
            o.screenshot = std::string(v);
        } else if (a == "--hash-every") {
            if (!value(v) || !ParseNumber(v, o.hashEvery) || o.hashEvery <= 0)
                return "--hash-every needs a positive whole number of frames";
        } else if (a == "--help" || a == "-h") {
            // Help that was asked for goes to standard output with exit code 0; main prints the
            // same text to standard error with code 2 after a bad argument.
            Usage(stdout);
            std::exit(0);
        } else {
            return "unknown argument '" + std::string(a) + "'";
        }
    }
    // Rules that join several flags wait until the loop is done, so the order of the arguments
    // doesn't matter.
    if (o.frames && o.seconds) return "--frames and --seconds cannot be given together";
    if (!o.screenshot.empty() && !o.frames && !o.seconds)
        return "--screenshot needs a run that ends: give --frames or --seconds";
    // An optional without a value never equals 0, so only a length that was really given as zero
    // is refused here.
    if (!o.screenshot.empty() && (o.frames == 0L || o.seconds == 0.0))
        return "--screenshot needs a run of at least one frame";
    return {};
}

// Frames to run: as asked, or a fixed number headless; unbounded in a window.
std::optional<long> FrameLimit(const Options& o, bool windowed) {
    // Parse refuses a frame count together with seconds, so the order of these two tests hides no
    // conflict.
    if (o.frames) return o.frames;
    // A positive length runs at least one frame.
    if (o.seconds)
        return windowed && !o.fixedFrames
                   ? std::nullopt
                   : std::optional(*o.seconds > 0 ? std::max(1L, std::lround(*o.seconds / o.frameTime)) : 0L);
    if (windowed) return std::nullopt;
    // Without a window there is nothing to close, so this default makes the run end: 500 frames of
    // 0.02 s are 10 s of game time.
    return kDefaultHeadlessFrames;
}

using Clock = std::chrono::steady_clock;

}  // namespace

int main(int argc, char** argv) {
    Options o;
    if (std::string err = Parse(argc, argv, o); !err.empty()) {
        std::fprintf(stderr, "cabindrill: %s\n", err.c_str());
        Usage(stderr);
        return 2;
    }

    engine::World world(o.seed);
    std::unique_ptr<engine::DesktopSession> desktop;
    // From here on the desktop pointer, not the headless flag, tells which way the program runs,
    // because a window that fails to open also leads to a headless run.
    if (!o.headless) {
        std::string error;
        desktop = engine::DesktopSession::Open(world, {}, error);
        if (!desktop)
            std::fprintf(stdout, "cabindrill: %s; running headless.\n", error.c_str());
        else
            std::fprintf(stdout, "cabindrill: window %d x %d, OpenGL %s on %s\n", desktop->window().width(),
                         desktop->window().height(), desktop->window().glVersion().c_str(),
                         desktop->window().rendererName().c_str());
    }
    // Covers both a requested headless run and a window that failed to open. It comes after the
    // fallback because Parse can't know whether a window will open.
    if (!o.screenshot.empty() && !desktop) {
        std::fprintf(stderr, "cabindrill: --screenshot needs a window\n");
        return 1;
    }
    if (!o.inputScript.empty() && !engine::InstallInputScript(world, o.inputScript)) return 1;

    if (!engine::SceneManager::Exists(o.scene)) {
        std::fprintf(stderr, "cabindrill: no scene named '%s'\n", o.scene.c_str());
        return 1;
    }
    if (!world.scenes().LoadScene(o.scene)) return 1;

    // Must follow the attempt to open the window: after a fallback to headless the run needs the
    // headless limit, or it could go on without end.
    const std::optional<long> limit = FrameLimit(o, desktop != nullptr);
    long frames = 0;
    double drawnSeconds = 0;
    bool shot = false;
    // Taken before the first step so that a headless run of 0 frames still has a hash for its
    // summary.
    std::uint64_t stateHash = SimulationStateHash::Of(world);
    if (desktop) {
        engine::Application::SetLaunchUrls(true);
        Clock::time_point last = Clock::now();
        const Clock::time_point start = last;
        // Without a limit the loop lasts until PollEvents returns false or the seconds test below
        // breaks out.
        while ((!limit || frames < *limit) && desktop->PollEvents()) {
            Clock::time_point now = Clock::now();
            double real = std::chrono::duration<double>(now - last).count();
            last = now;
            // Measured time is held between 0.0001 and 0.1 s, so a 3 s stall advances the game by
            // 0.1 s and two equal clock readings still give a positive step. A fixed frame time
            // skips the clock, which keeps step sizes independent of drawing speed.
            world.Step(o.fixedFrames ? o.frameTime : std::clamp(real, 1e-4, kLongestFrame));
            ++frames;
            desktop->Draw();
            // The run ends on a frame count, or on real seconds when the window keeps its own pace.
            bool last = limit ? frames == *limit : o.seconds && world.time().unscaledTime >= *o.seconds;
            // The picture is saved after Draw and before Show, so it holds the frame just drawn.
            // The flag tested here hides the clock variable of the same name, which has already
            // been updated for the next frame.
            if (last && !o.screenshot.empty()) {
                std::string error;
                if (!desktop->SaveScreenshot(o.screenshot, error)) {
                    std::fprintf(stderr, "cabindrill: %s\n", error.c_str());
                    return 1;
                }
                std::printf("cabindrill: screenshot of frame %ld written to %s\n", frames, o.screenshot.c_str());
                shot = true;
            }
            desktop->Show();
            if (last) break;
        }
        drawnSeconds = std::chrono::duration<double>(Clock::now() - start).count();
        // Reached without a picture when PollEvents ended the loop before the last frame. It
        // counts as a failure, so a script waiting for the file sees exit code 1.
        if (!o.screenshot.empty() && !shot) {
            std::fprintf(stderr, "cabindrill: the window was closed before the run ended; no screenshot\n");
            return 1;
        }
    } else {
        // Headless runs have a limit from FrameLimit, but a quit request from the game can end
        // them sooner.
        while ((!limit || frames < *limit) && !engine::Application::QuitRequested()) {
            world.Step(o.frameTime);
            ++frames;
            stateHash = SimulationStateHash::Of(world);
            // Testing for 0 first avoids a remainder by zero. With 100, lines appear after frames
            // 100, 200 and so on, while the hash above is renewed on each frame for the summary.
            if (o.hashEvery && frames % o.hashEvery == 0)
                std::printf("cabindrill: frame %ld, state hash %s\n", frames, SimulationStateHash::Text(stateHash).c_str());
        }
    }

    engine::Settings::Save();
    std::printf("cabindrill: scene %s, %ld frames, %.2f s game time, %zu objects, seed %u",
                world.scenes().GetActiveScene() ? world.scenes().GetActiveScene()->name().c_str() : "-", frames,
                world.time().time, world.objectCount(), o.seed);
    // A window closed before its first frame may leave almost no drawn time, so the division is
    // guarded.
    if (desktop && drawnSeconds > 0) std::printf(", %.1f frames per second", frames / drawnSeconds);
    if (!desktop) std::printf(", state hash %s", SimulationStateHash::Text(stateHash).c_str());
    std::printf("\n");
    return 0;
}
