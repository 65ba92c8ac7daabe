#pragma once

namespace engine {

// The output's size in pixels. Headless it is whatever was last set (1280 x 720 at start);
// the window backend keeps it up to date with the window.
struct Screen {
    int width = 1280;
    int height = 720;
    bool fullScreen = false;
    float dpi = 96;

    // Sizes of 0 or less are refused with an error line.
    bool SetResolution(int w, int h, bool full);

    // That of the current world.
    static Screen& Current();
};

}  // namespace engine
