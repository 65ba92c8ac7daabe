#pragma once

namespace engine::shaders {

// The one shading family of the world: lit or unlit colour with ambient, directional
// and point lights, a wound tint, and fog; particles share its fog.
extern const char* const kMeshVertex;
extern const char* const kMeshFragment;
extern const char* const kParticleVertex;
extern const char* const kParticleFragment;

constexpr int kMaxDirectionalLights = 4;
constexpr int kMaxPointLights = 16;

}  // namespace engine::shaders
