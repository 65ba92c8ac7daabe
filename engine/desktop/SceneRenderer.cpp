/*
 * Draws what each camera sees with OpenGL, in two steps. Prepare collects the frame's drawables,
 * steps the particles and gives each camera a list of solid and of see-through shapes, less what
 * the occlusion test finds hidden. Render uploads the bone matrices and then, camera by camera,
 * sets lights and fog and draws solids, particles and see-through shapes in that order. The lists
 * point into the drawables that Prepare collected, so Render has to follow a Prepare of the same
 * frame. Body and made meshes are uploaded on first use and looked up by address afterwards.
 */
#include "engine/desktop/SceneRenderer.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <tuple>
#include <utility>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/desktop/FogUniforms.h"
#include "engine/desktop/Gl.h"
#include "engine/desktop/SceneShaders.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/RenderWorld.h"

namespace engine {

namespace {
// Particles alive at once at a detail bias of 1; lower quality levels keep fewer.
constexpr std::size_t kParticleBudget = 20000;
// Behind every camera when no fog colours the distance.
constexpr Color kBackground{0.19f, 0.30f, 0.47f, 1};
// The light of scenes that have none: its strength, how far it points down (tan), and
// the ambient light that comes with it.
constexpr float kFallbackLight = 0.55f;
// A drop of 0.6 for each unit forward points the light about 31 degrees below the view direction.
constexpr float kFallbackLightDrop = 0.6f;
constexpr float kFallbackAmbient = 0.45f;

MeshGeometry GeometryOf(PrimitiveType t) {
    switch (t) {
        case PrimitiveType::Box: return MakeBox();
        case PrimitiveType::Sphere: return MakeSphere();
        case PrimitiveType::Cylinder: return MakeCylinder();
        case PrimitiveType::Capsule: return MakeCapsule();
        case PrimitiveType::Quad: return MakeQuad();
        case PrimitiveType::Plane: return MakePlane();
        case PrimitiveType::None: break;
    }
    return {};
}

// People at least this big on the screen (their bounding sphere's radius in pixels, scaled
// by the detail bias) hide what lies behind them.
constexpr float kOccludingBodyPixels = 70;

// The texture unit of the bodies' bone matrices, clear of the ones the interface uses.
constexpr int kBoneUnit = 3;

// Drawables with equal keys can share one instanced call. The winding is part of the key because
// it is set per call: shape value 2 gives 4 as it is and 5 when mirrored. Plain shapes have a null
// mesh, and so differ by shape and winding alone.
std::tuple<int, std::uintptr_t, int, GpuMesh::Pieces> BatchKey(const Drawable& d, int level, GpuMesh::Pieces pieces) {
    const void* mesh = d.body ? static_cast<const void*>(d.body.get()) : static_cast<const void*>(d.mesh.get());
    return {int(d.shape) * 2 + (d.mirrored ? 1 : 0), reinterpret_cast<std::uintptr_t>(mesh), level, pieces};
}
}  // namespace

// Returns null with the reason in `error` when a shader program or the particle renderer can't be
// made. Needs a current GL context, as does the destructor.
std::unique_ptr<SceneRenderer> SceneRenderer::Create(std::string& error) {
    std::unique_ptr<SceneRenderer> r(new SceneRenderer);
    // Every point-light variant is built four times, with and without fog and for plain and
    // skinned meshes, so switching between them in a frame never compiles anything.
    for (int fog = 0; fog < 2; ++fog)
        for (std::size_t i = 0; i < std::size(shaders::kPointLightVariants); ++i) {
            const int lights = shaders::kPointLightVariants[i];
            const std::string header = shaders::Header(lights, false, fog == 1);
            GlProgram& plain = r->programs_[std::size_t(fog)][i];
            plain = GlProgram::Build("mesh", header + shaders::kMeshVertex, header + shaders::kMeshFragment, error);
            if (!plain.valid()) return nullptr;
            const std::string skinned = shaders::Header(lights, true, fog == 1);
            GlProgram& body = r->skinnedPrograms_[std::size_t(fog)][i];
            body = GlProgram::Build("skinned mesh", skinned + shaders::kMeshVertex, skinned + shaders::kMeshFragment,
                                    error);
            if (!body.valid()) return nullptr;
            // A sampler uniform belongs to its program and keeps its value, so setting the unit
            // once here is enough. The program must be in use for that.
            body.Use();
            glUniform1i(body.Uniform("uBones"), kBoneUnit);
        }
    r->particles_ = std::make_unique<ParticleRenderer>(error);
    if (!r->particles_->valid()) return nullptr;
    // Slot 0 gets no mesh. DrawBatches dereferences the slot of a plain shape without a test, so a
    // drawable of shape value 0 must bring a body or a mesh.
    for (int t = 1; t < int(r->shapes_.size()); ++t)
        r->shapes_[std::size_t(t)] = std::make_unique<GpuMesh>(GeometryOf(PrimitiveType(t)));
    glGenBuffers(1, &r->instanceBuffer_);
    glGenBuffers(1, &r->boneBuffer_);
    glGenTextures(1, &r->boneTexture_);
    return r;
}

SceneRenderer::~SceneRenderer() {
    if (instanceBuffer_) glDeleteBuffers(1, &instanceBuffer_);
    if (boneBuffer_) glDeleteBuffers(1, &boneBuffer_);
    if (boneTexture_) glDeleteTextures(1, &boneTexture_);
}

// A bone's 12 floats become three RGBA32F texels of a buffer texture, so bone 5 starts at texel
// 15. Runs once a frame, since all cameras share the same bone list.
void SceneRenderer::UploadBones() {
    const std::vector<float>& bones = drawables_.bones();
    if (bones.empty()) return;
    glBindBuffer(GL_TEXTURE_BUFFER, boneBuffer_);
    // Fresh storage each frame lets the driver put aside a buffer that the GPU may still be
    // reading instead of waiting for it.
    glBufferData(GL_TEXTURE_BUFFER, GLsizeiptr(bones.size() * sizeof(float)), bones.data(), GL_STREAM_DRAW);
    glActiveTexture(GL_TEXTURE0 + kBoneUnit);
    glBindTexture(GL_TEXTURE_BUFFER, boneTexture_);
    glTexBuffer(GL_TEXTURE_BUFFER, GL_RGBA32F, boneBuffer_);
    // Later texture binds go to whichever unit is active, so unit 0 is made active again.
    glActiveTexture(GL_TEXTURE0);
    glBindBuffer(GL_TEXTURE_BUFFER, 0);
}

// Each detail level is built and uploaded the first time it is drawn. StrayOf fills in the rest of
// the same entry.
const GpuMesh& SceneRenderer::Body(const MeshPtr& mesh, int level) {
    Uploaded& u = bodies_[mesh.get()];
    std::unique_ptr<GpuMesh>& gpu = u.gpu[std::size_t(level)];
    if (!gpu) gpu = std::make_unique<GpuMesh>(MakeBody(mesh->pieces(), level));
    return *gpu;
}

const BodyStray& SceneRenderer::StrayOf(const MeshPtr& mesh) {
    Uploaded& u = bodies_[mesh.get()];
    // A new entry holds no mesh yet, so the stray is worked out on the first call and reused after
    // that.
    if (u.mesh != mesh) {
        u.mesh = mesh;
        u.stray = BodyStrayOf(mesh->pieces());
    }
    return u.stray;
}

// The body's pieces as separate geometry for the occlusion buffer, made once per level. They keep
// the order of the mesh's pieces, because HideOccluded uses one index for geometry, bone and
// bounding sphere.
const SceneRenderer::Occluders& SceneRenderer::BodyPieces(const MeshPtr& mesh, int level) {
    Uploaded& u = bodies_[mesh.get()];
    Occluders& o = u.pieces[std::size_t(level)];
    if (o.pieces.empty())
        for (const MeshPiece& p : mesh->pieces()) {
            o.pieces.push_back(MakeBodyPiece(p, level));
            o.parts.push_back(PartsOf(o.pieces.back()));
        }
    return o;
}

const GpuMesh& SceneRenderer::Made(const StaticMeshPtr& mesh) {
    UploadedMade& u = made_[mesh.get()];
    // The cache holds the shape weakly and so doesn't keep it alive. An expired entry belongs to
    // an earlier shape at this address, and its GPU mesh must be replaced.
    if (!u.gpu || u.mesh.expired()) {
        u.mesh = mesh;
        u.gpu = std::make_unique<GpuMesh>(mesh->geometry, mesh->chunkStarts);
    }
    return *u.gpu;
}

void SceneRenderer::Prepare(World& world) {
    stats_ = {};
    RenderWorld& rw = world.Service<RenderWorld>();
    // Has to come before the cameras are prepared: their lists hold pointers into the collected
    // drawables.
    drawables_.Collect(rw);
    // Capped at 1 here, so the particles never exceed their budget: a bias of 0.5 allows 10000, a
    // bias of 2 still 20000. Detail levels use the same setting with a higher cap.
    float bias = std::clamp(rw.quality.lodBias, 0.25f, 1.0f);
    particles_->Simulate(world, float(world.time().deltaTime), std::size_t(float(kParticleBudget) * bias));
    stats_.particles = particles_->count();
    const std::vector<Camera*>& cameras = rw.cameras();
    // The passes only grow, so that each keeps its list storage and its furniture occlusion from
    // frame to frame. `passCount_` tells how many are in use.
    if (passes_.size() < cameras.size()) passes_.resize(cameras.size());
    passCount_ = cameras.size();
    for (std::size_t i = 0; i < cameras.size(); ++i) PrepareCamera(*cameras[i], world, passes_[i]);
}

void SceneRenderer::Render(World& world, int width, int height) {
    // Shapes nothing draws any more: a new one may come at the same address.
    std::erase_if(made_, [](const auto& entry) { return entry.second.mesh.expired(); });
    RenderWorld& rw = world.Service<RenderWorld>();
    FogUniforms fog = FogUniforms::From(rw.settings);
    fogged_ = fog.mode != 0;
    Color clear = rw.settings.fog ? rw.settings.fogColor : kBackground;

    // glClear obeys the scissor box and the depth mask, so both are opened up before the whole
    // window is cleared.
    glDisable(GL_SCISSOR_TEST);
    glViewport(0, 0, width, height);
    glClearColor(clear.r, clear.g, clear.b, 1);
    glClearDepth(1);
    glDepthMask(GL_TRUE);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

    UploadBones();
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glEnable(GL_SCISSOR_TEST);
    for (std::size_t i = 0; i < passCount_; ++i) {
        DrawCamera(passes_[i], world, fog);
        ++stats_.cameras;
    }
    // What draws after the scene starts with depth test, culling and blending off.
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
}

// Gathers the active lights, picks the shader variant for this camera and uploads the lights to
// its plain and skinned programs. Called once per camera, since both the ranking and the fallback
// light depend on the eye.
void SceneRenderer::UseLights(World& world, const Transform& eye) {
    const Vector3 camera = eye.position();
    struct Point {
        float rank;
        Vector3 position;
        float range;
        Color color;
    };
    std::vector<Point> points;
    std::vector<float> dirDirection, dirColor;
    int directional = 0;
    bool anyLight = false;
    for (Light* l : world.FindObjectsOfType<Light>()) {
        if (!l->isActiveAndEnabled()) continue;
        // Set before the intensity test: a scene whose lights are all turned down to zero stays
        // dark and doesn't get the fallback light.
        anyLight = true;
        if (l->intensity <= 0) continue;
        Color c{l->color.r * l->intensity, l->color.g * l->intensity, l->color.b * l->intensity, 1};
        if (l->type == LightType::Directional) {
            // Directional lights past the limit are dropped in the order they are found, without
            // ranking.
            if (directional == shaders::kMaxDirectionalLights) continue;
            Vector3 d = l->transform().forward();
            dirDirection.insert(dirDirection.end(), {d.x, d.y, d.z});
            dirColor.insert(dirColor.end(), {c.r, c.g, c.b});
            ++directional;
        } else if (l->range > 0) {
            Vector3 p = l->transform().position();
            // The rank is the distance to the edge of the light's reach, negative inside it. A
            // light 10 away with range 8 ranks 2 and goes before one 5 away with range 1, which
            // ranks 4.
            points.push_back({Vector3::Distance(p, camera) - l->range, p, l->range, c});
        }
    }
    Color ambient = world.Service<RenderWorld>().settings.ambientLight;
    if (!anyLight) {
        // A scene without lights of its own gets a light from over the viewer's shoulder
        // and a brighter ambient, so that its shapes read in their own colours.
        Vector3 d = (eye.forward() - eye.up() * kFallbackLightDrop).normalized();
        dirDirection = {d.x, d.y, d.z};
        dirColor = {kFallbackLight, kFallbackLight, kFallbackLight};
        directional = 1;
        // Taken channel by channel, so a scene's own ambient is only ever raised: 0.2 becomes
        // 0.45, while 0.6 stays.
        ambient = {std::max(ambient.r, kFallbackAmbient), std::max(ambient.g, kFallbackAmbient),
                   std::max(ambient.b, kFallbackAmbient), 1};
    }
    // The lights nearest the camera matter most; far ones drop out first.
    std::sort(points.begin(), points.end(), [](const Point& a, const Point& b) { return a.rank < b.rank; });
    if (points.size() > std::size_t(shaders::kMaxPointLights)) points.resize(std::size_t(shaders::kMaxPointLights));
    // Finds the first variant with enough slots. The search has no end test: the variants must
    // rise, and the last must hold at least kMaxPointLights. If they were 0, 4 and 8, five lights
    // would take the variant of 8 and leave three slots unused.
    std::size_t variant = 0;
    while (shaders::kPointLightVariants[variant] < int(points.size())) ++variant;
    const int slots = shaders::kPointLightVariants[variant];
    // Unused slots hold lights of no colour far away.
    std::vector<float> pointPosition(std::size_t(slots) * 4, 0.0f), pointColor(std::size_t(slots) * 3, 0.0f);
    for (int i = 0; i < slots; ++i) {
        const auto k = std::size_t(i);
        if (k < points.size()) {
            const Point& p = points[k];
            // Reads x, y and z as three floats in a row, so Vector3 must keep them in that order
            // without gaps.
            std::copy_n(&p.position.x, 3, &pointPosition[k * 4]);
            pointPosition[k * 4 + 3] = p.range;
            pointColor[k * 3] = p.color.r, pointColor[k * 3 + 1] = p.color.g, pointColor[k * 3 + 2] = p.color.b;
        } else {
            pointPosition[k * 4 + 1] = 1e6f;
            pointPosition[k * 4 + 3] = 1;
        }
    }

    variant_ = variant;
    // Uniform values are kept per program, and one camera's view mixes bodies with other shapes,
    // so both programs need them.
    for (const GlProgram* program : {&Program(false), &Program(true)}) {
        program->Use();
        glUniform3f(program->Uniform("uAmbient"), ambient.r, ambient.g, ambient.b);
        glUniform1i(program->Uniform("uDirectionalCount"), directional);
        if (directional) {
            glUniform3fv(program->Uniform("uDirectionalDirection"), directional, dirDirection.data());
            glUniform3fv(program->Uniform("uDirectionalColor"), directional, dirColor.data());
        }
        if (slots) {
            glUniform4fv(program->Uniform("uPointPositionRange"), slots, pointPosition.data());
            glUniform3fv(program->Uniform("uPointColor"), slots, pointColor.data());
        }
    }
}

// Sorts the list, splits it into runs of equal keys and uploads all instances in one buffer; each
// run is then drawn from its own range of that buffer. Reorders `list` in place.
void SceneRenderer::DrawBatches(std::vector<Seen>& list, bool solid) {
    if (list.empty()) return;
    auto key = [](const Seen& s) { return BatchKey(*s.drawable, s.level, s.pieces); };
    // Consecutive drawables of one shape (or body and level, pieces) and winding go in one call.
    auto runs = [&] {
        batches_.clear();
        // Runs are half-open ranges. For keys A A B, `end` moves from 1 to 2 and gives {0, 2};
        // then start is 2 and end 3, which gives {2, 3}.
        for (std::size_t start = 0, end = 1; start < list.size(); start = end++) {
            while (end < list.size() && key(list[end]) == key(list[start])) ++end;
            batches_.push_back({start, end});
        }
    };
    if (solid) {
        // Nearest first within each batch, and the batches by their nearest: a software
        // rasteriser then skips most hidden pixels.
        std::sort(list.begin(), list.end(), [&](const Seen& a, const Seen& b) {
            // The key comes first so that equal ones end up side by side; distance then puts each
            // batch's nearest at its start, where the next sort looks for it.
            auto ka = key(a), kb = key(b);
            return ka != kb ? ka < kb : a.distance2 < b.distance2;
        });
        runs();
        std::stable_sort(batches_.begin(), batches_.end(),
                         [&](const auto& a, const auto& b) { return list[a.first].distance2 < list[b.first].distance2; });
        // The batches have changed places, so the list is rewritten in their new order and each
        // range renumbered. Instances are uploaded in list order, and a range must index both
        // alike.
        ordered_.clear();
        for (auto& [start, end] : batches_) {
            const std::size_t at = ordered_.size();
            ordered_.insert(ordered_.end(), list.begin() + std::ptrdiff_t(start), list.begin() + std::ptrdiff_t(end));
            end = ordered_.size();
            start = at;
        }
        list.swap(ordered_);
    } else {
        // Blending needs strict far-to-near order, so only neighbours that happen to match share a
        // call: A B A takes three.
        std::sort(list.begin(), list.end(), [](const Seen& a, const Seen& b) { return a.distance2 > b.distance2; });
        runs();
    }
    instances_.resize(list.size());
    for (std::size_t i = 0; i < list.size(); ++i) {
        const Drawable& d = *list[i].drawable;
        MeshInstance& inst = instances_[i];
        std::memcpy(inst.model, d.model.m, sizeof(inst.model));
        inst.color[0] = d.color.r, inst.color[1] = d.color.g, inst.color[2] = d.color.b, inst.color[3] = d.color.a;
        // The bone index travels as a float, which is exact for whole numbers up to 16777216.
        inst.params[0] = d.unlit ? 1.0f : 0.0f, inst.params[1] = d.hurt, inst.params[2] = float(d.firstBone);
        inst.params[3] = 0;
    }
    glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer_);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(instances_.size() * sizeof(MeshInstance)), instances_.data(),
                 GL_STREAM_DRAW);
    for (auto [start, end] : batches_) {
        const Drawable& d = *list[start].drawable;
        // The view turns the engine's left-handed space into OpenGL's: front faces wind clockwise.
        glFrontFace(d.mirrored ? GL_CCW : GL_CW);
        Program(bool(d.body)).Use();
        // Level and pieces are part of the key, so the first entry's values hold for the whole
        // batch.
        const GpuMesh& mesh = d.body   ? Body(d.body, list[start].level)
                              : d.mesh ? Made(d.mesh)
                                       : *shapes_[std::size_t(d.shape)];
        // The count returned is for one instance: 300 triangles drawn 4 times add 1200.
        const GpuMesh::Drawn drawn = mesh.DrawInstances(instanceBuffer_, start, end - start, list[start].pieces);
        stats_.drawCalls += drawn.calls;
        stats_.triangles += drawn.triangles * (end - start);
    }
    stats_.instances += list.size();
}

// Compares the matrices bit by bit. Equal numbers with different bits, such as 0 and -0, count as
// a move, which costs only a redraw of the furniture.
bool SceneRenderer::Placed::operator==(const Placed& o) const {
    return mesh == o.mesh && std::memcmp(model.m, o.model.m, sizeof(model.m)) == 0;
}

// Draws the solid furniture and the near bodies into the camera's occlusion buffer, then drops
// from both lists what is hidden behind them. What stays gets a mask of the pieces or chunks that
// show. See-through shapes are tested too, but see-through bodies and furniture never hide
// anything.
void SceneRenderer::HideOccluded(CameraPass& pass) {
    const Camera& camera = *pass.camera;
    const Rect px = camera.pixelRect();
    const Camera::View view = camera.view();
    OcclusionBuffer& occlusion = pass.occlusion;
    // People near enough to be drawn in detail hide the people behind them too. Nearest
    // first: a seat row wholly behind the ones drawn already would add nothing.
    furnitureOccluders_.clear();
    // Both occluder lists point into `pass.solid`, so they are good only until that list is
    // compacted at the end.
    bodyOccluders_.clear();
    for (const Seen& s : pass.solid) {
        if (s.drawable->mesh) furnitureOccluders_.push_back(&s);
        else if (s.drawable->body && s.near) bodyOccluders_.push_back(&s);
    }
    auto nearer = [](const Seen* a, const Seen* b) { return a->distance2 < b->distance2; };
    std::sort(furnitureOccluders_.begin(), furnitureOccluders_.end(), nearer);
    std::sort(bodyOccluders_.begin(), bodyOccluders_.end(), nearer);
    // The furniture goes in first, and while neither it nor the eye moves, as it was kept
    // from the last frame: the buffer holds the nearest of all that is drawn into it in
    // any order, and what Hides() skips would change nothing, so the result is the same.
    placed_.clear();
    for (const Seen* s : furnitureOccluders_) placed_.push_back({s->drawable->mesh, s->drawable->model});
    // Resume is tried only when the same furniture stands in the same places; if it fails for this
    // view and size, the buffer is begun anew.
    if (placed_ != pass.keptFurniture || !occlusion.Resume(view, int(px.width), int(px.height))) {
        occlusion.Begin(view, int(px.width), int(px.height));
        for (const Seen* s : furnitureOccluders_) {
            const Drawable& d = *s->drawable;
            if (!occlusion.Hides(d.center, d.radius))
                occlusion.AddOccluder(d.mesh->geometry, d.mesh->parts, d.model, d.mirrored);
        }
        // Must come before any body goes in: the next frame may resume from here, and people kept
        // in the buffer would go on hiding things after they had moved.
        occlusion.Keep();
        std::swap(placed_, pass.keptFurniture);
    }
    const std::vector<Sphere>& pieces = drawables_.pieces();
    for (const Seen* s : bodyOccluders_) {
        const Drawable& d = *s->drawable;
        // A body wholly behind what is in already adds nothing: its pieces go untested.
        if (occlusion.Hides(d.hull.center, d.hull.radius)) continue;
        const Occluders& shapes = BodyPieces(d.body, s->level);
        for (std::size_t i = 0; i < d.pieceCount; ++i) {
            const Sphere& sphere = pieces[d.firstPiece + i];
            if (sphere.radius <= 0 || occlusion.Hides(sphere.center, sphere.radius)) continue;
            const Mat4 bone = drawables_.BoneMatrix(d.firstBone + i);
            // Every piece but a flat one is a closed convex solid.
            const PrimitiveType shape = d.body->pieces()[i].shape;
            if (shape == PrimitiveType::Quad || shape == PrimitiveType::Plane)
                occlusion.AddOccluder(shapes.pieces[i], shapes.parts[i], bone, d.mirrored);
            else
                occlusion.AddConvexOccluder(shapes.pieces[i], shapes.parts[i], bone, d.mirrored);
        }
    }
    // Of a body, only the pieces that show are drawn: behind a seat row, mostly a head
    // and its neck; of the furniture, the chunks that show. Hidden, it draws none.
    auto hide = [&](Seen& s) {
        const Drawable& d = *s.drawable;
        if (!d.body) {
            if (occlusion.Hides(d.center, d.radius)) return true;
            if (!d.mesh || d.mesh->chunks.empty() || d.mesh->radius <= 0) return false;
            // Chunk radii are in the mesh's own units, so they are scaled by the ratio of the two
            // bounding radii: 3 in the world over 1.5 in the mesh doubles a chunk radius of 0.5 to
            // 1.
            const float scale = d.radius / d.mesh->radius;
            s.pieces = 0;
            // Chunks past the mask's width share its last bit. With 32 bits, chunks 31 and up
            // would all set bit 31, so that whole tail is drawn when any one of it shows. A body's
            // pieces below work the same way.
            for (std::size_t i = 0; i < d.mesh->chunks.size(); ++i) {
                const StaticMesh::Chunk& c = d.mesh->chunks[i];
                if (!occlusion.Hides(d.model.TransformPoint(c.center), c.radius * scale))
                    s.pieces |= GpuMesh::Pieces(1) << std::min<std::size_t>(i, GpuMesh::kPieceBits - 1);
            }
            return s.pieces == 0;
        }
        if (occlusion.Hides(d.hull.center, d.hull.radius)) return true;
        s.pieces = 0;
        for (std::size_t i = 0; i < d.pieceCount; ++i) {
            const Sphere& piece = pieces[d.firstPiece + i];
            if (piece.radius > 0 && !occlusion.Hides(piece.center, piece.radius))
                s.pieces |= GpuMesh::Pieces(1) << std::min<std::size_t>(i, GpuMesh::kPieceBits - 1);
        }
        // A body whose hull shows may still have every piece hidden, and is then dropped as a
        // whole.
        return s.pieces == 0;
    };
    for (std::vector<Seen>* list : {&pass.solid, &pass.clear}) {
        const std::size_t before = list->size();
        // Compacts in place without changing the order. `kept` never passes the entry being read,
        // so nothing is overwritten before it has been tested.
        std::size_t kept = 0;
        for (Seen& s : *list)
            if (!hide(s)) (*list)[kept++] = s;
        list->resize(kept);
        stats_.occluded += before - kept;
    }
}

void SceneRenderer::PrepareCamera(const Camera& camera, World& world, CameraPass& pass) {
    pass.camera = &camera;
    // Emptied before the size test, so a camera without area is left with nothing from an earlier
    // frame.
    pass.solid.clear();
    pass.clear.clear();
    const Rect px = camera.pixelRect();
    const int h = int(px.height);
    if (int(px.width) <= 0 || h <= 0) return;
    const Vector3 eye = camera.transform().position();
    const Camera::View view = camera.view();
    // Pixels per radian of view across the viewport's height, scaled by the detail bias.
    const float bias = std::clamp(world.Service<RenderWorld>().quality.lodBias, 0.25f, 4.0f);
    // A height of 1080 and a view of 60 degrees give 1080 / (2 * 0.577), about 935. A body of
    // radius 1 at distance 10 then measures about 94 pixels and hides others; at 14 it measures 67
    // and doesn't. The clamp on the angle keeps the tangent positive and finite.
    const float pixelsPerRadian =
        float(h) / (2 * std::tan(Mathf::Deg2Rad * std::clamp(camera.fieldOfView, 1.0f, 179.0f) * 0.5f)) * bias;
    for (const Drawable& d : drawables_.drawables()) {
        if (!view.Sees(d.center, d.radius)) continue;
        const float distance2 = (d.center - eye).sqrMagnitude();
        Seen seen{&d, distance2};
        if (d.body) {
            // The floor on the squared distance avoids a division by zero when the eye is at the
            // body's centre.
            const float pixels = d.radius * pixelsPerRadian / std::sqrt(std::max(distance2, 1e-6f));
            const float extent = d.body->bounds().extents.magnitude();
            // Dividing by the mesh's own extent gives pixels per mesh unit, so a body scaled up
            // gets finer detail at the same distance. A mesh without extent passes 0.
            seen.level = BodyDetailLevel(StrayOf(d.body), extent > 0 ? pixels / extent : 0);
            seen.near = pixels >= kOccludingBodyPixels;
        }
        (d.blended ? pass.clear : pass.solid).push_back(seen);
    }
    // Runs last because the occluders are taken from the finished solid list.
    if (occlusionCulling_) HideOccluded(pass);
}

void SceneRenderer::DrawCamera(CameraPass& pass, World& world, const FogUniforms& fog) {
    const Camera& camera = *pass.camera;
    Rect px = camera.pixelRect();
    auto x = GLint(px.x), y = GLint(px.y), w = GLsizei(px.width), h = GLsizei(px.height);
    if (w <= 0 || h <= 0) return;
    glViewport(x, y, w, h);
    glScissor(x, y, w, h);
    glDepthMask(GL_TRUE);
    // Each camera clears its own viewport, so an inset camera shows only its own view.
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

    const Transform& t = camera.transform();
    Vector3 eye = t.position();
    // The view applies first, then the projection, so world positions go straight to clip space.
    Mat4 vp = Mat4::Perspective(camera.fieldOfView, camera.aspect(), camera.nearClipPlane, camera.farClipPlane) *
              Mat4::View(eye, t.rotation());

    // Comes before the matrices and fog: it settles the shader variant for this camera, and they
    // must be set on the programs of that variant.
    UseLights(world, t);
    for (const GlProgram* program : {&Program(false), &Program(true)}) {
        program->Use();
        glUniformMatrix4fv(program->Uniform("uViewProjection"), 1, GL_FALSE, vp.m);
        fog.Apply(*program, eye);
    }
    glDisable(GL_BLEND);
    DrawBatches(pass.solid, true);

    glEnable(GL_BLEND);
    // Alpha has factors of its own so that coverage adds up: 0.5 over 0.5 gives 0.75, where the
    // colour factors would leave 0.5.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    // The depth test stays on, so solids still hide what is behind them, but see-through shapes
    // leave no depth and can't cut each other out.
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    particles_->Draw(vp, eye, t.right(), t.up(), fog);
    glEnable(GL_CULL_FACE);

    // Drawn after all the particles whatever their distance, so see-through shapes blend over
    // them.
    DrawBatches(pass.clear, false);
    // The next camera's depth clear does nothing while the mask is off.
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
}

}  // namespace engine
