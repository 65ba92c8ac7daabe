#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "engine/core/Object.h"
#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/QualitySettings.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/Screen.h"
#include "engine/render/Texture.h"

namespace engine {

class Camera;
class LODGroup;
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

private:
    friend class Material;
    friend class Texture;

    World& world_;
    World::SystemId pass_;
    // Renderers take themselves out when destroyed; the pass walks them every frame, so
    // they are kept without the cost of handles.
    std::vector<Renderer*> renderers_;
    std::uint64_t passes_ = 0;
    // The cameras' views of the last pass, and a count that moves on when they change: a
    // renderer that stood still keeps what it saw while the views hold.
    std::vector<Camera::View> views_;
    std::uint64_t viewsRevision_ = 1;
    std::vector<Handle<Camera>> cameras_;
    std::vector<Handle<LODGroup>> groups_;
    std::map<std::string, MaterialPtr, std::less<>> materials_;
    std::map<std::string, TexturePtr, std::less<>> textures_;
};

}  // namespace engine
