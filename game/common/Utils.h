#pragma once
#include <string_view>

#include "engine/core/Math.h"

namespace engine {
class LODGroup;
}

// Floor-plane distance and heading helpers, detail-level switching, random numbers.
class Utils {
public:
    // Distance with both heights set to 0: every proximity test between people uses it.
    static float FloorDistance(engine::Vector3 a, engine::Vector3 b);
    // Signed heading difference in degrees, in (-180, 180], from a to b.
    static float FloorAngle(engine::Quaternion a, engine::Quaternion b);
    // Heading of a rotation: atan2(x, z) of its forward axis, in degrees.
    static float Heading(engine::Quaternion q);

    // Switch every renderer of every detail level of a model on or off (hiding people).
    static void EnableLODGroup(engine::LODGroup* group);
    static void DisableLODGroup(engine::LODGroup* group);

    static float MyRandomFloat(float min, float max, std::string_view label = {});
    // Both bounds included.
    static int MyRandomInt(int min, int max, std::string_view label = {});
};
