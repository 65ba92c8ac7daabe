#pragma once
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/core/Math.h"
#include "engine/desktop/GlProgram.h"

namespace engine {

class World;
struct Lifetime;
struct Mat4;
struct FogUniforms;

// The particles of every emitter, simulated here since the engine keeps only the
// emitters' settings: while an emitter emits, it sends rateOverTime particles a second
// from its position along its forward axis in a 25 degree cone at startSpeed; each lives
// startLifetime seconds of game time in startColor at startSize, fading in and out.
// Drawn as soft round camera-facing billboards, farthest first.
class ParticleRenderer {
public:
    // Needs a current context; `error` says what failed when valid() is false.
    explicit ParticleRenderer(std::string& error);
    ~ParticleRenderer();
    ParticleRenderer(const ParticleRenderer&) = delete;
    ParticleRenderer& operator=(const ParticleRenderer&) = delete;
    bool valid() const { return program_.valid(); }

    // Moves every particle on by the frame's game time; `budget` caps the living ones.
    void Simulate(World& world, float deltaTime, std::size_t budget);
    void Draw(const Mat4& viewProjection, Vector3 camera, Vector3 right, Vector3 up, const FogUniforms& fog);
    std::size_t count() const;

private:
    struct Particle {
        Vector3 position, velocity;
        Color color;
        float size, age, life;
    };
    struct Emitter {
        std::weak_ptr<Lifetime> life;
        std::vector<Particle> particles;
        float owed = 0;  // particles due but not yet sent
        std::uint64_t seen = 0;
    };
    float Random01();

    GlProgram program_;
    unsigned vao_ = 0, corners_ = 0, instances_ = 0;
    std::unordered_map<const Lifetime*, Emitter> emitters_;
    std::uint64_t frame_ = 0;
    std::uint32_t random_ = 0x9E3779B9u;  // our own: the game's random sequence stays untouched
    std::vector<float> scratch_;
};

}  // namespace engine
