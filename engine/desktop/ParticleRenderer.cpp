/*
 * Keeps a list of particles per emitter on the processor and turns them into one instanced draw.
 * Simulate() runs once a frame: for an active emitter it ages and moves what is there, drops the
 * dead, then sends the new ones that have come due. Draw() reads the same lists without changing
 * them, sorts across all emitters and uploads eight floats a particle. The emitter map is the
 * state the two share, and a frame stamp in its entries tells which emitters have gone.
 */
#include "engine/desktop/ParticleRenderer.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/desktop/FogUniforms.h"
#include "engine/desktop/Gl.h"
#include "engine/desktop/Mat4.h"
#include "engine/desktop/SceneShaders.h"
#include "engine/render/ParticleSystem.h"

namespace engine {

namespace {
// Measured from the axis to the cone's side, not across it: the tangent, about 0.47, is how far a
// particle strays sideways per unit forward.
constexpr float kConeDegrees = 25;
constexpr float kFade = 0.15f;  // share of a life spent fading in, and again fading out
constexpr std::size_t kPerEmitter = 4000;
}  // namespace

ParticleRenderer::ParticleRenderer(std::string& error) {
    const std::string header = shaders::Header(0);
    program_ = GlProgram::Build("particle", header + shaders::kParticleVertex, header + shaders::kParticleFragment,
                                error);
    // With no program no buffers are made; their names stay 0, which the glDelete calls in the
    // destructor ignore.
    if (!program_.valid()) return;
    const float corners[] = {-1, -1, 1, -1, 1, 1, -1, -1, 1, 1, -1, 1};
    glGenVertexArrays(1, &vao_);
    glBindVertexArray(vao_);
    glGenBuffers(1, &corners_);
    glBindBuffer(GL_ARRAY_BUFFER, corners_);
    glBufferData(GL_ARRAY_BUFFER, sizeof(corners), corners, GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
    glGenBuffers(1, &instances_);
    // The attribute pointers below record whichever buffer is bound now, so Draw() can refill this
    // one without setting up the vertex array again.
    glBindBuffer(GL_ARRAY_BUFFER, instances_);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, 8 * sizeof(float), nullptr);
    // Steps once per particle rather than once per corner: the six corners share position and size
    // here, and colour in attribute 2.
    glVertexAttribDivisor(1, 1);
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, 8 * sizeof(float), reinterpret_cast<void*>(4 * sizeof(float)));
    glVertexAttribDivisor(2, 1);
    glBindVertexArray(0);
}

ParticleRenderer::~ParticleRenderer() {
    glDeleteBuffers(1, &instances_);
    glDeleteBuffers(1, &corners_);
    glDeleteVertexArrays(1, &vao_);
}

// A xorshift generator: a state that starts nonzero never reaches zero, where it would stick. The
// top 24 bits fit a float exactly, so the result is at least 0 and stays below 1.
float ParticleRenderer::Random01() {
    random_ ^= random_ << 13;
    random_ ^= random_ >> 17;
    random_ ^= random_ << 5;
    return float(random_ >> 8) / float(1u << 24);
}

std::size_t ParticleRenderer::count() const {
    std::size_t n = 0;
    for (auto& [key, e] : emitters_) n += e.particles.size();
    return n;
}

void ParticleRenderer::Simulate(World& world, float dt, std::size_t budget) {
    ++frame_;
    std::size_t living = count();
    for (ParticleSystem* ps : world.FindObjectsOfType<ParticleSystem>()) {
        if (!ps->isActiveAndEnabled()) continue;
        auto [it, fresh] = emitters_.try_emplace(ps->lifetime().get());
        Emitter& e = it->second;
        // A new emitter can get the address of a dead one as its key; the expired weak pointer
        // reveals that, and the old particles are dropped.
        if (fresh || e.life.expired()) {
            e = Emitter{};
            e.life = ps->lifetime();
        }
        e.seen = frame_;

        // Done before the births below, since newborns already carry their own head start in age
        // and position.
        for (Particle& p : e.particles) {
            p.age += dt;
            p.position += p.velocity * dt;
        }
        std::size_t before = e.particles.size();
        std::erase_if(e.particles, [](const Particle& p) { return p.age >= p.life; });
        living -= before - e.particles.size();

        if (!ps->isEmitting() || ps->startLifetime <= 0) {
            // A pause forgets the fraction due, so emission starts from nothing when it resumes.
            e.owed = 0;
            continue;
        }
        e.owed += ps->rateOverTime * dt;
        const Transform& t = ps->transform();
        Vector3 origin = t.position(), forward = t.forward(), right = t.right(), up = t.up();
        float spread = std::tan(kConeDegrees * Mathf::Deg2Rad);
        // At 100 a second and a dt of 0.025, 2.5 are due: two go out and 0.5 waits for the next
        // frame. When a cap is reached the debt is still paid off, so no burst follows once there
        // is room.
        for (; e.owed >= 1; e.owed -= 1) {
            if (living >= budget || e.particles.size() >= kPerEmitter) continue;
            // The square root spreads points evenly over the disc; a plain random radius would
            // crowd them at the middle.
            float a = 2 * Mathf::PI * Random01(), r = std::sqrt(Random01());
            Vector3 sideways = (right * std::cos(a) + up * std::sin(a)) * r;
            Vector3 dir = (forward + sideways * spread).normalized();
            // Born somewhere along this frame's stretch, so a steady stream does not clump.
            float head = Random01() * dt;
            e.particles.push_back({origin + sideways * (0.1f * ps->startSize) + dir * (ps->startSpeed * head),
                                   dir * ps->startSpeed, ps->startColor, ps->startSize, head, ps->startLifetime});
            ++living;
        }
    }
    // A disabled emitter was not stamped above, so it goes too, with its particles.
    std::erase_if(emitters_, [&](const auto& entry) { return entry.second.seen != frame_; });
}

void ParticleRenderer::Draw(const Mat4& vp, Vector3 camera, Vector3 right, Vector3 up, const FogUniforms& fog) {
    struct Sorted {
        float depth;
        const Particle* p;
    };
    std::vector<Sorted> order;
    // The pointers lead into the emitters' own vectors and hold only because nothing is added or
    // removed before the upload.
    for (auto& [key, e] : emitters_)
        for (const Particle& p : e.particles) order.push_back({(p.position - camera).sqrMagnitude(), &p});
    if (order.empty()) return;
    std::sort(order.begin(), order.end(), [](const Sorted& a, const Sorted& b) { return a.depth > b.depth; });

    scratch_.clear();
    for (const Sorted& s : order) {
        const Particle& p = *s.p;
        float t = p.age / p.life;
        // With a life share t of 0.075 the particle is half faded in; at 0.925 it is half faded
        // out.
        float alpha = p.color.a * std::min({1.0f, t / kFade, (1.0f - t) / kFade});
        scratch_.insert(scratch_.end(), {p.position.x, p.position.y, p.position.z, p.size, p.color.r, p.color.g,
                                         p.color.b, std::max(alpha, 0.0f)});
    }
    program_.Use();
    glUniformMatrix4fv(program_.Uniform("uViewProjection"), 1, GL_FALSE, vp.m);
    glUniform3f(program_.Uniform("uRight"), right.x, right.y, right.z);
    glUniform3f(program_.Uniform("uUp"), up.x, up.y, up.z);
    fog.Apply(program_, camera);
    glBindBuffer(GL_ARRAY_BUFFER, instances_);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(scratch_.size() * sizeof(float)), scratch_.data(), GL_STREAM_DRAW);
    glBindVertexArray(vao_);
    glDrawArraysInstanced(GL_TRIANGLES, 0, 6, GLsizei(order.size()));
    glBindVertexArray(0);
}

}  // namespace engine
