#pragma once
#include <cstdint>

#include "engine/core/Math.h"
#include "engine/navigation/NavMeshPath.h"
#include "engine/navigation/NavigationMember.h"

namespace engine {

// Walks its object over the navigation mesh of its world. Enabling it puts it on the
// mesh (at the nearest point); disabling it takes it off and drops its path. The
// settings are read every frame, so they can change at any time.
//
// Each frame the navigation system (in the Navigation phase, before the animators)
// moves the agent along its path, steering round other agents and obstacles; a velocity
// set during the frame replaces the steering for that frame. Paths are computed at once, so a path is never
// pending outside a call. Code that moves the object moves the agent: up to a metre it
// slides over the mesh, farther it is a Warp (off the mesh: the agent leaves it).
class NavMeshAgent : public NavigationMember<NavMeshAgent> {
public:
    float radius = 0.2f;          // m
    float height = 1.8f;          // m
    float speed = 1.5f;           // top speed, m/s
    float acceleration = 8.0f;    // m/s², when steering by itself
    float angularSpeed = 120.0f;  // deg/s, when turning its object
    float stoppingDistance = 0.0f;
    bool updateRotation = true;   // the agent turns its object towards where it goes

    template <class F>
    static void Reflect(F& f) {
        f("radius", &NavMeshAgent::radius);
        f("height", &NavMeshAgent::height);
        f("speed", &NavMeshAgent::speed);
        f("acceleration", &NavMeshAgent::acceleration);
        f("angularSpeed", &NavMeshAgent::angularSpeed);
        f("stoppingDistance", &NavMeshAgent::stoppingDistance);
        f("updateRotation", &NavMeshAgent::updateRotation);
    }

    // False, with no path left, when the agent is off the mesh or the target cannot be
    // reached (no mesh near it, or on a part of the mesh the agent cannot walk to).
    bool SetDestination(Vector3 target);
    // Fills `path` without following it; true when the path reaches the target.
    bool CalculatePath(Vector3 target, NavMeshPath& path);
    // Follows a path from CalculatePath (replanned to its end if the agent or the mesh
    // changed since); false, with no path left, for a path that does not reach its end.
    bool SetPath(const NavMeshPath& path);
    void ResetPath();
    // Moves the agent to the mesh point nearest `position` and replans to its
    // destination; false (nothing changes) when no mesh is near, or the agent is off.
    bool Warp(Vector3 position);

    bool pathPending() const { return false; }
    bool hasPath() const;
    bool isOnNavMesh() const;
    Vector3 destination() const { return destination_; }
    // Along the path; infinite without one.
    float remainingDistance() const;
    // Where steering wants to go at `speed`; zero without a path or within the
    // stopping distance.
    Vector3 desiredVelocity() const;
    Vector3 velocity() const;
    // The agent moves by this velocity in this frame's navigation step.
    void SetVelocity(Vector3 v);


private:
    friend class NavigationSystem;
    bool Ready() const;
    int slot_ = -1;                       // in the crowd; -1 while off the mesh
    bool needsPlacement_ = false;
    bool wantsPath_ = false;
    Vector3 destination_;
    Vector3 lastPosition_;  // where the navigation system last put the object
    // What it last wrote to the object, and the object's world stamp just after.
    bool writtenKnown_ = false;
    Vector3 written_;
    std::uint32_t writtenStamp_ = 0;
    // The rotation it last turned from, and its heading (degrees about the vertical).
    bool facingKnown_ = false;
    Quaternion facing_;
    float facingYaw_ = 0;
    bool velocitySet_ = false;
    Vector3 velocity_;
};

}  // namespace engine
