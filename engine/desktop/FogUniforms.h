#pragma once
#include "engine/core/Math.h"

namespace engine {

class GlProgram;
struct RenderSettings;

// The world's fog as the shaders take it.
struct FogUniforms {
    int mode = 0;  // 0 none, 1 linear, 2 exponential, 3 exponential squared
    Color color;
    float density = 0, start = 0, end = 0;

    static FogUniforms From(const RenderSettings& settings);
    void Apply(const GlProgram& program, Vector3 camera) const;
};

}  // namespace engine
