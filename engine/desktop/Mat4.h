#pragma once
#include "engine/core/Math.h"

namespace engine {

// A 4 x 4 matrix in OpenGL's column-major layout: m[column * 4 + row].
struct Mat4 {
    float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

    static Mat4 Identity() { return {}; }
    static Mat4 Translation(Vector3 t);
    static Mat4 Scale(Vector3 s);
    static Mat4 Rotation(Quaternion q);
    // Translation x rotation x scale, as a transform places its object.
    static Mat4 TRS(Vector3 t, Quaternion q, Vector3 s);
    // A vertical field of view in degrees; clip depth -1..1.
    static Mat4 Perspective(float fovDegrees, float aspect, float nearClip, float farClip);
    // World to OpenGL eye space for a viewer at `position` turned by `rotation`: the
    // engine looks along +z with y up, OpenGL along -z.
    static Mat4 View(Vector3 position, Quaternion rotation);

    Mat4 operator*(const Mat4& o) const;
    Vector3 TransformPoint(Vector3 p) const;
    // Whether it turns space inside out (a mirrored object: its faces wind the other way).
    bool Mirrors() const;
    float operator()(int row, int column) const { return m[column * 4 + row]; }
};

}  // namespace engine
