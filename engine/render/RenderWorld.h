#pragma once
#include <cmath>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Object.h"
#include "engine/core/World.h"
#include "engine/render/Bounds.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/QualitySettings.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/Screen.h"
#include "engine/render/Texture.h"

namespace engine {

class Camera;
class LODGroup;
class Mesh;
class MeshField;
class Renderer;

// The render state of one world: global settings (fog, quality and detail bias, screen),
// the cameras, renderers and level-of-detail groups, and the loaded materials and
// pictures. After the late steps of every frame it chooses each group's level and works
// out which renderers a camera sees; a window backend draws from that.
class RenderWorld {
public:
    explicit RenderWorld(World& world);
    ~RenderWorld();
    RenderWorld(const RenderWorld&) = delete;
    RenderWorld& operator=(const RenderWorld&) = delete;

    static RenderWorld& Current() { return World::Current().Service<RenderWorld>(); }
    World& world() const { return world_; }

    RenderSettings settings;
    QualitySettings quality;
    Screen screen;

    // The first enabled camera of an active object tagged "MainCamera", or null.
    Camera* mainCamera() const;
    // Enabled cameras of active objects, by depth (creation order among equals).
    std::vector<Camera*> cameras() const;
    // Renderers seen in the last pass.
    std::vector<Renderer*> visibleRenderers() const;

    // The frame's render pass: levels of detail, then visibility (and its notifications).
    // Tests and backends may run it between frames.
    void UpdateVisibility();

    // Registration by the components themselves.
    void Add(Renderer& r);
    void Add(Camera& c);
    void Add(LODGroup& g);
    void Remove(Renderer& r);
    void Remove(Camera& c);
    void Remove(LODGroup& g);
    // A renderer's mesh field was set (MeshField).
    void MeshSet(Renderer& r);

private:
    friend class Material;
    friend class Texture;

    // Seen::inView of a renderer not tested against the views since it was last shown.
    static constexpr char kUntested = 2;

    // What the pass last saw of a renderer. Its sphere is worked out again only when the
    // transform's stamp or the local bounds moved (for a mesh's renderer: the mesh field
    // points elsewhere, a mesh's bounds being fixed); whether it is shown (switched on,
    // active, in the shown level of detail) only when World::changes().drawn or the
    // levels moved. Culling against moved views walks the compact arrays alone.
    // One line each: a still pass rechecks hundreds of them, scattered. The mesh the sphere was
    // made from, which it reads only once the field may have changed, is kept in meshes_.
    struct alignas(64) Seen {
        Renderer* renderer;  // null once removed, until the next pass closes the gap
        const Transform* transform;
        const MeshField* boundsMesh;  // Renderer::boundsMesh_
        std::uint32_t stamp = 0;     // of the transform, as the sphere was made
        std::uint32_t nextOnSame = 0;  // 1 + the index of another renderer on its transform
        bool known = false;          // the sphere has been made
        bool shown = false;          // as of shownAt_ and levels_
        char inView = kUntested;     // its sphere meets a view (while shown)
        bool visible = false;        // Renderer::isVisible()
        Bounds local{};
    };
    static_assert(sizeof(Seen) == 64);
    struct Sphere {
        Vector3 center;
        float radius = 0;
    };
    bool ShownNow(std::size_t i, std::uint64_t pass) const;
    void Prefetch(std::size_t i, bool reread) const;
    void PrefetchSphereInputs(std::size_t i) const;
    // Whether renderer i's sphere and the views it was tested against still hold.
    bool Unchanged(std::size_t i) const;
    // Brings renderer i's sphere up to date; true when it was worked out anew. One made again
    // to the bit (a placement written as it was, or undone) strays no more than it did, so the
    // check that follows keeps its answer; comparing every new sphere with the last cost more.
    bool Measure(std::size_t i) { return !Unchanged(i) && Remeasure(i, false); }
    // meshHeld: a known renderer's mesh field is sure to hold the mesh last measured.
    bool Remeasure(std::size_t i, bool meshHeld);
    // One renderer's turn in the pass; true when its listeners were told.
    bool Visit(std::size_t i, bool reread, bool viewsMoved, std::uint64_t pass);
    void Recheck(std::size_t i);
    // Renderer i came into view or went out of it: tells its listeners; true when one ran.
    bool Tell(std::size_t i, bool seen);
    void CloseGaps();
    // Tests renderer i's sphere against the views, and keeps how far it may go unchanged.
    bool InView(std::size_t i);
    // Whether renderer i's sphere went beyond what its last test keeps, against the same views.
    bool Strayed(std::size_t i) const {
        const Tested& t = tested_[i];
        const Sphere& s = spheres_[i];
        const float left = t.reach - std::fabs(s.radius - t.sphere.radius);
        // Written so that a NaN strays.
        return !(left > 0) || !((s.center - t.sphere.center).sqrMagnitude() < left * left);
    }
    bool LevelsMoved();
    // The renderers whose sphere may have moved since the last pass: on a listed transform, or
    // with a mesh set. Taken every pass so that no list grows; in a still pass each of them is
    // rechecked as it comes.
    void TakeMoved(bool still);
    void ShownCameras(std::vector<Camera*>& out) const;

    World& world_;
    World::SystemId pass_;
    std::uint64_t passes_ = 0;
    // Renderers take themselves out when destroyed; the pass walks them every frame, so
    // they are kept without the cost of handles, in registration order. A renderer knows
    // its place (Renderer::slot_): a cabin's worth going at once costs no searches.
    std::vector<Seen> seen_;
    std::vector<const Mesh*> meshes_;  // as seen_: the bounds each sphere was made from
    std::size_t gaps_ = 0;
    // Which of them a still frame has to look at: those on the transforms the watcher lists
    // (led to by firstOn_), and those whose mesh was set.
    int watcher_;
    std::vector<std::uint32_t> firstOn_;  // by Transform::watchId(): 1 + a renderer's index, chained by Seen::nextOnSame
    std::vector<Renderer*> meshSet_;
    // Of those a still pass rechecked, the ones that came into view or went out of it.
    std::vector<std::uint32_t> sightChanged_;
    std::vector<Sphere> spheres_;
    // Per renderer, as of its last test against views_: its sphere then, and how far the
    // centre may go plus the radius change with the answer holding.
    struct Tested {
        Sphere sphere;
        float reach = 0;
    };
    std::vector<Tested> tested_;
    std::uint64_t shownAt_ = ~std::uint64_t(0);  // World::changes().drawn as last read
    // The shown groups' levels in the last pass, which tell the renderers they hide.
    struct Level {
        const LODGroup* group;
        int level;
        std::uint64_t lods;  // LODGroup::lodsRevision_
        bool operator==(const Level&) const = default;
    };
    std::vector<Level> levels_;
    std::vector<Camera::View> views_;
    std::vector<Camera::View> lastViews_;  // the pass before's, kept for their room
    std::vector<Camera*> liveCameras_;      // the pass's cameras, kept for their room
    std::vector<Handle<Camera>> cameras_;
    std::vector<Handle<LODGroup>> groups_;
    std::map<std::string, MaterialPtr, std::less<>> materials_;
    std::map<std::string, TexturePtr, std::less<>> textures_;
};

}  // namespace engine
