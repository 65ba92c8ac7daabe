/*
 * Measures distance and heading on the floor plane, draws random numbers and switches the
 * renderers of a LOD group. FloorAngle is the difference of two Heading results, and both random
 * functions ignore their label.
 */
#include "game/common/Utils.h"

#include <cmath>

#include "engine/core/Random.h"
#include "engine/render/LODGroup.h"
#include "engine/render/Renderer.h"

using engine::Mathf;

float Utils::FloorDistance(engine::Vector3 a, engine::Vector3 b) {
    float dx = a.x - b.x, dz = a.z - b.z;
    return std::sqrt(dx * dx + dz * dz);
}

float Utils::Heading(engine::Quaternion q) {
    engine::Vector3 f = q * engine::Vector3::forward();
    return std::atan2(f.x, f.z) * Mathf::Rad2Deg;
}

float Utils::FloorAngle(engine::Quaternion a, engine::Quaternion b) {
    // The raw difference can span more than half a turn: headings 170 and -170 give -340, which
    // wraps to 20.
    float d = Heading(b) - Heading(a);
    while (d > 180.0f) d -= 360.0f;
    while (d <= -180.0f) d += 360.0f;
    return d;
}

float Utils::MyRandomFloat(float min, float max, std::string_view) { return engine::Random::Range(min, max); }

// The integer Range excludes its upper bound, so 1 is added to make max reachable.
int Utils::MyRandomInt(int min, int max, std::string_view) { return engine::Random::Range(min, max + 1); }

namespace {
void SwitchLODGroup(engine::LODGroup* group, bool on) {
    if (!group) return;
    for (auto& lod : group->GetLODs())
        for (auto& r : lod.renderers)
            if (engine::Renderer* renderer = r.get()) renderer->SetEnabled(on);
}
}  // namespace

void Utils::EnableLODGroup(engine::LODGroup* group) { SwitchLODGroup(group, true); }
void Utils::DisableLODGroup(engine::LODGroup* group) { SwitchLODGroup(group, false); }
