#pragma once
#include "engine/core/Math.h"

namespace engine {

// How walkable boxes turn into a navigation mesh. The defaults suit cabin aisles
// half a metre wide: a finer grid would cost build time, a coarser one would close them.
struct NavMeshBuildSettings {
    float cellSize = 0.1f;     // horizontal grid step, m
    float cellHeight = 0.01f;  // vertical grid step, m (how close the mesh follows a box top)
    float agentHeight = 1.8f;  // free height a surface needs above it to be walkable
    float maxClimb = 0.3f;     // height step between two surfaces that still joins them
    float edgeInset = 0.0f;    // how far the mesh stays inside the boxes' edges, m
    int tileCells = 256;       // tile side in cells; empty tiles are never built
    // Half size of the box searched around a point for the nearest mesh position
    // (placing agents and obstacles, destinations).
    Vector3 projectionExtents{1.0f, 2.0f, 1.0f};
};

}  // namespace engine
