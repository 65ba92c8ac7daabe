#include "engine/desktop/SceneShaders.h"

namespace engine::shaders {

namespace {
#define CABINDRILL_FOG_GLSL                                                         \
    "uniform vec3 uCamera;\n"                                                       \
    "uniform int uFogMode;\n" /* 0 none, 1 linear, 2 exponential, 3 squared */      \
    "uniform vec3 uFogColor;\n"                                                     \
    "uniform vec3 uFogParams;\n" /* density, start, end */                          \
    "vec3 Fog(vec3 color, vec3 world) {\n"                                          \
    "    if (uFogMode == 0) return color;\n"                                        \
    "    float d = length(world - uCamera);\n"                                      \
    "    float seen = 1.0;\n"                                                       \
    "    if (uFogMode == 1) seen = clamp((uFogParams.z - d) / max(uFogParams.z - uFogParams.y, 1e-4), 0.0, 1.0);\n" \
    "    else if (uFogMode == 2) seen = exp(-uFogParams.x * d);\n"                  \
    "    else if (uFogMode == 3) { float k = uFogParams.x * d; seen = exp(-k * k); }\n" \
    "    return mix(uFogColor, color, seen);\n"                                     \
    "}\n"
}  // namespace

// POINT_LIGHTS is defined before these sources: a loop of fixed length unrolls, where a
// loop to a uniform count costs a software rasteriser dearly on every pixel. SKINNED
// bodies take each vertex's matrix from its bone in uBones, three texels a bone (the rows
// of its affine part) from the instance's first (aParams.z); their bones turn and scale
// evenly, so the matrix also carries the normals. Other shapes carry their normals by the
// cofactors of their placement, the inverse transpose up to a scale that normalizing drops,
// without an inverse on every vertex. FOG is 0 where the world has none: every value
// passed on to the pixels costs the rasteriser on each of them, so the pixels get only
// what their variant reads.
const char* const kMeshVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
#if SKINNED
layout(location = 3) in float aBone;
uniform samplerBuffer uBones;
#else
layout(location = 3) in mat4 aModel;
#endif
layout(location = 7) in vec4 aColor;
layout(location = 8) in vec4 aParams;
uniform mat4 uViewProjection;
uniform vec3 uAmbient;
uniform int uDirectionalCount;
uniform vec3 uDirectionalDirection[4];
uniform vec3 uDirectionalColor[4];
// The colour in the light the vertex has (its own colour when unlit).
out vec3 vShade;
// The same over the whole instance: not interpolated.
flat out float vAlpha;
#if POINT_LIGHTS > 0 || FOG
out vec3 vWorld;
#endif
#if POINT_LIGHTS > 0
out vec3 vNormal;
flat out vec3 vColor;    // the wound's tint mixed in, for the point lights' share
flat out float vPointLit;  // 1 where point lights add to the light
#endif
void main() {
#if SKINNED
    int b = 3 * (int(aParams.z) + int(aBone));
    vec4 r0 = texelFetch(uBones, b), r1 = texelFetch(uBones, b + 1), r2 = texelFetch(uBones, b + 2);
    vec4 p = vec4(aPosition, 1.0);
    vec4 world = vec4(dot(r0, p), dot(r1, p), dot(r2, p), 1.0);
    vec3 normal = normalize(vec3(dot(r0.xyz, aNormal), dot(r1.xyz, aNormal), dot(r2.xyz, aNormal)));
#else
    vec3 c0 = aModel[0].xyz, c1 = aModel[1].xyz, c2 = aModel[2].xyz, x = cross(c1, c2);
    // A mirroring placement turns the cofactors around.
    vec3 normal = normalize(sign(dot(c0, x)) * (x * aNormal.x + cross(c2, c0) * aNormal.y + cross(c0, c1) * aNormal.z));
    vec4 world = aModel * vec4(aPosition, 1.0);
#endif
    // Ambient and directional light change little across a face: lit per vertex. What
    // is the same over a whole instance is worked out here too, not on every pixel.
    vec3 color = mix(aColor.rgb, vec3(0.42, 0.03, 0.03), aParams.y);
    vec3 light = vec3(1.0);
    if (aParams.x < 0.5) {
        light = uAmbient;
        for (int i = 0; i < uDirectionalCount; ++i)
            light += uDirectionalColor[i] * max(dot(normal, -uDirectionalDirection[i]), 0.0);
    }
    vShade = color * light;
    vAlpha = aColor.a;
#if POINT_LIGHTS > 0 || FOG
    vWorld = world.xyz;
#endif
#if POINT_LIGHTS > 0
    vNormal = normal;
    vColor = color;
    vPointLit = 1.0 - step(0.5, aParams.x);
#endif
    gl_Position = uViewProjection * world;
}
)";

const char* const kMeshFragment = "in vec3 vShade;\n"
    "flat in float vAlpha;\n"
    "out vec4 fragColor;\n"
    "#if POINT_LIGHTS > 0 || FOG\n"
    "in vec3 vWorld;\n"
    "#endif\n"
    "#if POINT_LIGHTS > 0\n"
    "in vec3 vNormal;\n"
    "flat in vec3 vColor;\n"
    "flat in float vPointLit;\n"
    "uniform vec4 uPointPositionRange[POINT_LIGHTS];\n"
    "uniform vec3 uPointColor[POINT_LIGHTS];\n"
    "#endif\n"
    "#if FOG\n"
    CABINDRILL_FOG_GLSL
    "#endif\n"
    R"(
void main() {
    vec3 color = vShade;
#if POINT_LIGHTS > 0
    if (vPointLit > 0.5) {
        // Point lights fall off over their range, per pixel: a lamp lights a pool on the floor.
        vec3 n = normalize(vNormal), light = vec3(0.0);
        for (int i = 0; i < POINT_LIGHTS; ++i) {
            vec3 d = uPointPositionRange[i].xyz - vWorld;
            float dist = length(d);
            float q = min(dist / uPointPositionRange[i].w, 1.0);
            float fade = (1.0 - q * q) * (1.0 - q * q);
            light += uPointColor[i] * max(dot(n, d / max(dist, 1e-4)), 0.0) * fade / (1.0 + 25.0 * q * q);
        }
        color += vColor * light;
    }
#endif
#if FOG
    color = Fog(color, vWorld);
#endif
    fragColor = vec4(color, vAlpha);
}
)";

const char* const kParticleVertex = R"(
layout(location = 0) in vec2 aCorner;
layout(location = 1) in vec4 aCenterSize;
layout(location = 2) in vec4 aColor;
uniform mat4 uViewProjection;
uniform vec3 uRight;
uniform vec3 uUp;
out vec2 vCorner;
out vec4 vColor;
out vec3 vWorld;
void main() {
    vec3 world = aCenterSize.xyz + (uRight * aCorner.x + uUp * aCorner.y) * (0.5 * aCenterSize.w);
    vCorner = aCorner;
    vColor = aColor;
    vWorld = world;
    gl_Position = uViewProjection * vec4(world, 1.0);
}
)";

const char* const kParticleFragment = "in vec2 vCorner;\n"
    "in vec4 vColor;\n"
    "in vec3 vWorld;\n"
    "out vec4 fragColor;\n"
    CABINDRILL_FOG_GLSL
    R"(
void main() {
    // A soft round puff instead of a picture.
    float edge = 1.0 - smoothstep(0.2, 1.0, length(vCorner));
    if (edge <= 0.0) discard;
    fragColor = vec4(Fog(vColor.rgb, vWorld), vColor.a * edge);
}
)";

#undef CABINDRILL_FOG_GLSL

std::string Header(int pointLights, bool skinned, bool fog) {
    return "#version 330 core\n#define POINT_LIGHTS " + std::to_string(pointLights) + "\n#define SKINNED " +
           (skinned ? "1" : "0") + "\n#define FOG " + (fog ? "1" : "0") + "\n";
}

}  // namespace engine::shaders
