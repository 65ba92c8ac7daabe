// Cabin Drill: the game program. `--headless` steps the game without a window at a
// fixed frame time; the window backends plug into the same loop.
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "engine/core/Log.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Settings.h"
#include "engine/core/World.h"

namespace {

constexpr const char* kDefaultScene = "Boot";

struct Options {
    bool headless = false;
    std::string scene = kDefaultScene;
    std::optional<long> frames;
    std::optional<double> seconds;
    unsigned seed = 0;
    double frameTime = 0.02;
};

void Usage(FILE* out) {
    std::fprintf(out,
                 "usage: cabindrill [--headless] [--scene NAME] [--frames N | --seconds S] [--seed N]\n"
                 "                  [--frame-ms MS]\n");
}

template <class T>
bool ParseNumber(std::string_view text, T& out) {
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc() && end == text.data() + text.size();
}

// Returns an error message, empty when the arguments are good.
std::string Parse(int argc, char** argv, Options& o) {
    for (int i = 1; i < argc; ++i) {
        std::string_view a = argv[i];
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
            if (!value(v) || !ParseNumber(v, s) || s < 0) return "--seconds needs a number of seconds";
            o.seconds = s;
        } else if (a == "--seed") {
            if (!value(v) || !ParseNumber(v, o.seed)) return "--seed needs a whole number";
        } else if (a == "--frame-ms") {
            int ms = 0;
            if (!value(v) || !ParseNumber(v, ms) || ms <= 0 || ms > 1000) return "--frame-ms needs 1 to 1000";
            o.frameTime = ms / 1000.0;
        } else if (a == "--help" || a == "-h") {
            Usage(stdout);
            std::exit(0);
        } else {
            return "unknown argument '" + std::string(a) + "'";
        }
    }
    return {};
}

}  // namespace

int main(int argc, char** argv) {
    Options o;
    if (std::string err = Parse(argc, argv, o); !err.empty()) {
        std::fprintf(stderr, "cabindrill: %s\n", err.c_str());
        Usage(stderr);
        return 2;
    }
    if (!o.headless) {
        std::fprintf(stdout, "cabindrill: no window backend in this build; running headless.\n");
        o.headless = true;
    }

    engine::World world(o.seed);
    if (!engine::SceneManager::Exists(o.scene)) {
        std::fprintf(stderr, "cabindrill: no scene named '%s'\n", o.scene.c_str());
        return 1;
    }
    if (!world.scenes().LoadScene(o.scene)) return 1;

    long frames = o.frames ? *o.frames : o.seconds ? long(*o.seconds / o.frameTime + 0.5) : 500;
    for (long i = 0; i < frames; ++i) world.Step(o.frameTime);

    engine::Settings::Save();
    std::printf("cabindrill: scene %s, %ld frames, %.2f s game time, %zu objects, seed %u\n",
                world.scenes().GetActiveScene() ? world.scenes().GetActiveScene()->name().c_str() : "-", frames,
                world.time().time, world.objectCount(), o.seed);
    return 0;
}
