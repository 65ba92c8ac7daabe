/*
 * Records a new output size only when both dimensions are positive; a refused request leaves size
 * and full-screen flag as they were, and dpi is never touched.
 */
#include "engine/render/Screen.h"

#include <string>

#include "engine/core/Log.h"
#include "engine/render/RenderWorld.h"

namespace engine {

bool Screen::SetResolution(int w, int h, bool full) {
    if (w <= 0 || h <= 0) {
        Debug::LogError("Refused screen resolution " + std::to_string(w) + " x " + std::to_string(h));
        return false;
    }
    width = w;
    height = h;
    fullScreen = full;
    return true;
}

Screen& Screen::Current() { return RenderWorld::Current().screen; }

}  // namespace engine
