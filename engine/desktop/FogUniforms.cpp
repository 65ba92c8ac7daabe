/*
 * Copies the fog settings into a plain value and uploads it, with the camera position, to a shader
 * program.
 */
#include "engine/desktop/FogUniforms.h"

#include "engine/desktop/Gl.h"
#include "engine/desktop/GlProgram.h"
#include "engine/render/RenderSettings.h"

namespace engine {

FogUniforms FogUniforms::From(const RenderSettings& s) {
    FogUniforms f;
    // Mode 0 is kept for no fog, so the setting's values move up by one.
    if (s.fog) f.mode = 1 + int(s.fogMode);
    f.color = s.fogColor;
    f.density = s.fogDensity;
    f.start = s.fogStartDistance;
    f.end = s.fogEndDistance;
    return f;
}

// glUniform calls act on the program in use, so `p` must be current.
void FogUniforms::Apply(const GlProgram& p, Vector3 camera) const {
    glUniform3f(p.Uniform("uCamera"), camera.x, camera.y, camera.z);
    glUniform1i(p.Uniform("uFogMode"), mode);
    glUniform3f(p.Uniform("uFogColor"), color.r, color.g, color.b);
    glUniform3f(p.Uniform("uFogParams"), density, start, end);
}

}  // namespace engine
