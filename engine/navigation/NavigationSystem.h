#pragma once
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/core/IndexSet.h"
#include "engine/core/TransformMembers.h"
#include "engine/core/World.h"
#include "engine/navigation/NavMeshBuildSettings.h"
#include "engine/navigation/NavMeshPath.h"

namespace engine {

class NavMesh;
class NavCrowd;
class NavMeshAgent;
class NavMeshObstacle;
class NavMeshSurface;

// The navigation of one world (world.Service<NavigationSystem>()): the mesh built from
// the enabled NavMeshSurface boxes, and the crowd of agents and obstacles on it.
//
// The mesh is built when it is first needed after the set of surfaces changed (a scene
// activated, an additive scene brought more floor), so a whole scene's surfaces give
// one build. Agents and obstacles are put back on the new mesh where they stand, and
// agents replan to their destinations. Agents move once per frame, in the Animation
// phase (next to the animators: neither depends on which goes first), in a fixed order.
class NavigationSystem {
public:
    explicit NavigationSystem(World& world);
    ~NavigationSystem();
    NavigationSystem(const NavigationSystem&) = delete;
    NavigationSystem& operator=(const NavigationSystem&) = delete;

    // Builds the mesh from the enabled surfaces now (after changing the settings, or
    // the boxes of surfaces already enabled). A failed build is logged and keeps the
    // mesh there was.
    void Rebuild();
    NavMeshBuildSettings& settings() { return settings_; }

    bool hasNavMesh();
    int polygonCount();
    // The built mesh (null without one), for comparing other walkers on the same mesh.
    const NavMesh* navMesh();
    // The mesh point nearest `p`, within the settings' projection extents.
    bool SamplePosition(Vector3 p, Vector3& onMesh);

    // One navigation step (the frame runs it; benchmarks call it directly).
    void Update(float deltaTime);

private:
    friend class NavMeshAgent;
    friend class NavMeshObstacle;
    template <class>
    friend class NavigationMember;

    // Enabled members belong to the system; a disabled or destroyed one leaves.
    void Join(NavMeshSurface& s);
    void Leave(NavMeshSurface& s);
    void Join(NavMeshAgent& a);
    void Leave(NavMeshAgent& a);
    void Join(NavMeshObstacle& o);
    void Leave(NavMeshObstacle& o);

    // Builds a pending mesh and puts the agent on it if it still has to be; true when
    // the agent is on the mesh.
    bool EnsurePlaced(NavMeshAgent& a);
    void EnsureMesh();
    bool Place(NavMeshAgent& a, Vector3 at);
    bool Place(NavMeshObstacle& o);
    // Paths the placed agent to `target`; false (path cleared) when it cannot reach it.
    bool Plan(NavMeshAgent& a, Vector3 target);
    bool Follow(NavMeshAgent& a, const NavMeshPath& path);
    void CalculatePath(NavMeshAgent& a, Vector3 target, NavMeshPath& path);
    void ClearPath(NavMeshAgent& a);
    bool Warp(NavMeshAgent& a, Vector3 position);
    float RemainingDistance(const NavMeshAgent& a) const;
    Vector3 DesiredVelocity(const NavMeshAgent& a) const;
    Vector3 Velocity(const NavMeshAgent& a) const;
    bool HasPath(const NavMeshAgent& a) const;

    void Unplace(NavMeshAgent& a);
    void Unplace(NavMeshObstacle& o);
    void Repopulate();  // a new crowd, every agent and obstacle put on the new mesh
    void SyncAgent(NavMeshAgent& a);
    void SyncObstacle(NavMeshObstacle& o, bool& walkersIndexed);
    // The next step looks at it (besides those on transforms that changed).
    void Mark(NavMeshObstacle& o);
    void TakeObstaclesToSync();
    static bool StoodStill(const NavMeshObstacle& o);
    bool PlaceCanWait(NavMeshObstacle& o, Vector3 at, bool& walkersIndexed);
    bool PolyHeightRange(NavMeshObstacle& o, std::uint32_t ref);
    bool NoWalkerWithin(float reach, Vector3 at, bool& walkersIndexed);
    void WriteBack(NavMeshAgent& a, float deltaTime);

    World& world_;
    World::SystemId systemId_ = 0;
    NavMeshBuildSettings settings_;
    std::vector<NavMeshSurface*> surfaces_;  // each unregisters itself when disabled
    std::vector<NavMeshAgent*> agents_;
    std::vector<NavMeshObstacle*> obstacles_;  // in the order they joined
    // The obstacles that can have changed since the last step: marked (joined, set, or still
    // settling), or on a transform that moved (the world's watcher).
    int watcher_ = -1;
    TransformMembers<NavMeshObstacle> obstacleOn_;
    std::vector<NavMeshObstacle*> markedObstacles_, obstaclesToSync_;
    IndexSet toSync_;  // of obstacles_
    bool dirty_ = false;
    std::unique_ptr<NavMesh> mesh_;
    std::unique_ptr<NavCrowd> crowd_;
    std::uint64_t meshVersion_ = 0;
};

}  // namespace engine
