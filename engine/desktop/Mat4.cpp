/*
 * Builds and combines the transforms that take points from an object to OpenGL clip space. The
 * builders fill in entries of an identity matrix or multiply simpler ones, and a product applies
 * its right-hand matrix first.
 */
#include "engine/desktop/Mat4.h"

#include <cmath>

namespace engine {

Mat4 Mat4::Translation(Vector3 t) {
    Mat4 r;
    r.m[12] = t.x;
    r.m[13] = t.y;
    r.m[14] = t.z;
    return r;
}

Mat4 Mat4::Scale(Vector3 s) {
    Mat4 r;
    r.m[0] = s.x;
    r.m[5] = s.y;
    r.m[10] = s.z;
    return r;
}

Mat4 Mat4::Rotation(Quaternion q) {
    // The columns are where the rotation sends the three axes.
    Vector3 x = q * Vector3::right(), y = q * Vector3::up(), z = q * Vector3::forward();
    Mat4 r;
    r.m[0] = x.x, r.m[1] = x.y, r.m[2] = x.z;
    r.m[4] = y.x, r.m[5] = y.y, r.m[6] = y.z;
    r.m[8] = z.x, r.m[9] = z.y, r.m[10] = z.z;
    return r;
}

Mat4 Mat4::TRS(Vector3 t, Quaternion q, Vector3 s) {
    Mat4 r = Rotation(q);
    for (int row = 0; row < 3; ++row) {
        // Scaling the columns equals multiplying by Scale on the right.
        r.m[0 + row] *= s.x;
        r.m[4 + row] *= s.y;
        r.m[8 + row] *= s.z;
    }
    r.m[12] = t.x;
    r.m[13] = t.y;
    r.m[14] = t.z;
    return r;
}

Mat4 Mat4::Perspective(float fov, float aspect, float n, float f) {
    float t = 1.0f / std::tan(fov * Mathf::Deg2Rad * 0.5f);
    Mat4 r;
    r.m[0] = t / aspect;
    r.m[5] = t;
    // With n = 1 and f = 3, m[10] is -2 and m[14] is -3: eye z = -1 lands at depth -1, and z = -3
    // at 3 / 3 = 1.
    r.m[10] = (f + n) / (n - f);
    r.m[11] = -1;
    r.m[14] = 2 * f * n / (n - f);
    r.m[15] = 0;
    return r;
}

Mat4 Mat4::View(Vector3 p, Quaternion q) {
    Mat4 toLocal = Rotation(Quaternion::Inverse(q)) * Translation(-p);
    return Scale({1, 1, -1}) * toLocal;
}

Mat4 Mat4::operator*(const Mat4& o) const {
    Mat4 r;
    for (int c = 0; c < 4; ++c)
        for (int row = 0; row < 4; ++row) {
            float s = 0;
            for (int k = 0; k < 4; ++k) s += m[k * 4 + row] * o.m[c * 4 + k];
            r.m[c * 4 + row] = s;
        }
    return r;
}

Vector3 Mat4::TransformPoint(Vector3 p) const {
    float x = m[0] * p.x + m[4] * p.y + m[8] * p.z + m[12];
    float y = m[1] * p.x + m[5] * p.y + m[9] * p.z + m[13];
    float z = m[2] * p.x + m[6] * p.y + m[10] * p.z + m[14];
    float w = m[3] * p.x + m[7] * p.y + m[11] * p.z + m[15];
    // A w of 0 has no finite point, so the sums come back undivided.
    return w != 0 && w != 1 ? Vector3{x / w, y / w, z / w} : Vector3{x, y, z};
}

bool Mat4::Mirrors() const {
    // A scale of (-1, 1, 1) gives -1 and mirrors; two negative axes cancel out, and a flattened
    // axis gives 0, which does not count.
    float det = m[0] * (m[5] * m[10] - m[9] * m[6]) - m[4] * (m[1] * m[10] - m[9] * m[2]) +
                m[8] * (m[1] * m[6] - m[5] * m[2]);
    return det < 0;
}

}  // namespace engine
