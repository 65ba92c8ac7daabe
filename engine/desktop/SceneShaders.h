#pragma once
#include <string>

namespace engine::shaders {

// The one shading family of the world: lit or unlit colour with ambient, directional
// and point lights, a wound tint, and fog; particles share its fog. The sources go after
// a header that names the version, the number of point lights and whether there is fog
// (see Header).
extern const char* const kMeshVertex;
extern const char* const kMeshFragment;
extern const char* const kParticleVertex;
extern const char* const kParticleFragment;

constexpr int kMaxDirectionalLights = 4;
// The program variants by point lights: the smallest that holds the lights in reach.
constexpr int kPointLightVariants[] = {0, 2, 4, 8};
constexpr int kMaxPointLights = 8;

std::string Header(int pointLights, bool skinned = false, bool fog = true);

}  // namespace engine::shaders
