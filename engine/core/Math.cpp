/*
 * Supplies gradient noise, the building, reading and blending of rotations as quaternions, and
 * colour conversion to and from hue, saturation and brightness. Among the rotations, Euler builds
 * on AngleAxis, LookRotation falls back on FromToRotation, and RotateTowards measures with Angle
 * before moving by Slerp. Slerp and a stored SlerpPath end in the same blend, which keeps their
 * results alike. Beyond a constant permutation table there is no shared state.
 */
#include "engine/core/Math.h"

#include <cstdint>

namespace engine {

namespace {
// Ken Perlin's reference permutation.
constexpr std::uint8_t kPerm[256] = {
    151, 160, 137, 91,  90,  15,  131, 13,  201, 95,  96,  53,  194, 233, 7,   225, 140, 36,  103, 30,  69,  142,
    8,   99,  37,  240, 21,  10,  23,  190, 6,   148, 247, 120, 234, 75,  0,   26,  197, 62,  94,  252, 219, 203,
    117, 35,  11,  32,  57,  177, 33,  88,  237, 149, 56,  87,  174, 20,  125, 136, 171, 168, 68,  175, 74,  165,
    71,  134, 139, 48,  27,  166, 77,  146, 158, 231, 83,  111, 229, 122, 60,  211, 133, 230, 220, 105, 92,  41,
    55,  46,  245, 40,  244, 102, 143, 54,  65,  25,  63,  161, 1,   216, 80,  73,  209, 76,  132, 187, 208, 89,
    18,  169, 200, 196, 135, 130, 116, 188, 159, 86,  164, 100, 109, 198, 173, 186, 3,   64,  52,  217, 226, 250,
    124, 123, 5,   202, 38,  147, 118, 126, 255, 82,  85,  212, 207, 206, 59,  227, 47,  16,  58,  17,  182, 189,
    28,  42,  223, 183, 170, 213, 119, 248, 152, 2,   44,  154, 163, 70,  221, 153, 101, 155, 167, 43,  172, 9,
    129, 22,  39,  253, 19,  98,  108, 110, 79,  113, 224, 232, 178, 185, 112, 104, 218, 246, 97,  228, 251, 34,
    242, 193, 238, 210, 144, 12,  191, 179, 162, 241, 81,  51,  145, 235, 249, 14,  239, 107, 49,  192, 214, 31,
    181, 199, 106, 157, 184, 84,  204, 176, 115, 121, 50,  45,  127, 4,   150, 254, 138, 236, 205, 93,  222, 114,
    67,  29,  24,  72,  243, 141, 128, 195, 78,  66,  215, 61,  156, 180};

// Its slope is zero at 0 and at 1, so neighbouring noise cells join without a visible crease.
float Fade(float t) { return t * t * t * (t * (t * 6 - 15) + 10); }
float Grad(int hash, float x, float y) {
    switch (hash & 7) {
        case 0: return x + y;
        case 1: return -x + y;
        case 2: return x - y;
        case 3: return -x - y;
        case 4: return x;
        case 5: return -x;
        case 6: return y;
        default: return -y;
    }
}
// The mask wraps any index, negative ones included (-1 reads entry 255), so the noise repeats
// every 256 units along each axis.
int P(int i) { return kPerm[i & 255]; }
}  // namespace

float Mathf::PerlinNoise(float x, float y) {
    int xi = int(std::floor(x)), yi = int(std::floor(y));
    float xf = x - std::floor(x), yf = y - std::floor(y);
    float u = Fade(xf), v = Fade(yf);
    // Hashes the cell's four corners, x first and then y. Neighbouring cells hash a shared corner
    // alike, which keeps the noise continuous across their border.
    int aa = P(P(xi) + yi), ab = P(P(xi) + yi + 1), ba = P(P(xi + 1) + yi), bb = P(P(xi + 1) + yi + 1);
    float x1 = LerpUnclamped(Grad(aa, xf, yf), Grad(ba, xf - 1, yf), u);
    float x2 = LerpUnclamped(Grad(ab, xf, yf - 1), Grad(bb, xf - 1, yf - 1), u);
    float n = LerpUnclamped(x1, x2, v);  // about -1..1
    // At whole-number coordinates each contributing gradient is zero, so n is 0 and the result is
    // exactly 0.5. Callers wanting variation must step by fractions.
    return Clamp01((n + 1.0f) * 0.5f);
}

Quaternion Quaternion::Euler(float ex, float ey, float ez) {
    Quaternion qx = AngleAxis(ex, Vector3::right());
    Quaternion qy = AngleAxis(ey, Vector3::up());
    Quaternion qz = AngleAxis(ez, Vector3::forward());
    // The rightmost factor acts first. eulerAngles takes apart this same order, so the two must
    // change together.
    return qy * qx * qz;
}

Quaternion Quaternion::AngleAxis(float degrees, Vector3 axis) {
    Vector3 n = axis.normalized();
    // normalized() gives exactly zero for a very short axis, so this test catches those too. Going
    // on would return a quaternion that is not of unit length.
    if (n.sqrMagnitude() == 0.0f) return identity();
    float half = degrees * Mathf::Deg2Rad * 0.5f;
    float s = std::sin(half);
    return {n.x * s, n.y * s, n.z * s, std::cos(half)};
}

Vector3 Quaternion::eulerAngles() const {
    Quaternion q = normalized();
    float sinX = 2.0f * (q.w * q.x - q.y * q.z);
    float ex, ey, ez;
    // Near a pitch of 90 degrees, y and z turn about the same line and cannot be told apart, so
    // the whole turn goes to y and z is 0. The threshold snaps pitches within about 0.26 degrees
    // of vertical, and also keeps asin within its domain.
    if (std::fabs(sinX) >= 0.99999f) {
        ex = std::copysign(90.0f, sinX);
        ey = std::atan2(-2.0f * (q.x * q.z - q.w * q.y), 1.0f - 2.0f * (q.y * q.y + q.z * q.z)) * Mathf::Rad2Deg;
        ez = 0.0f;
    } else {
        ex = std::asin(sinX) * Mathf::Rad2Deg;
        ey = std::atan2(2.0f * (q.x * q.z + q.w * q.y), 1.0f - 2.0f * (q.x * q.x + q.y * q.y)) * Mathf::Rad2Deg;
        ez = std::atan2(2.0f * (q.x * q.y + q.w * q.z), 1.0f - 2.0f * (q.x * q.x + q.z * q.z)) * Mathf::Rad2Deg;
    }
    auto wrap = [](float a) {
        a = std::fmod(a, 360.0f);
        if (a < 0) a += 360.0f;
        // A tiny negative angle plus 360 can round to 360 itself; this keeps the result below 360.
        if (a >= 359.9999f) a = 0.0f;
        return a;
    };
    return {wrap(ex), wrap(ey), wrap(ez)};
}

Quaternion Quaternion::LookRotation(Vector3 forward, Vector3 up) {
    Vector3 f = forward.normalized();
    if (f.sqrMagnitude() == 0.0f) return identity();
    Vector3 r = Vector3::Cross(up, f).normalized();
    // With up parallel to forward, or zero, there is no right vector, so the shortest turn from +z
    // is used and up has no say in the roll. Looking straight up gives -90 degrees about x.
    if (r.sqrMagnitude() == 0.0f) return FromToRotation(Vector3::forward(), f);
    Vector3 u = Vector3::Cross(f, r);
    // Rotation matrix with columns r, u, f.
    float m00 = r.x, m01 = u.x, m02 = f.x;
    float m10 = r.y, m11 = u.y, m12 = f.y;
    float m20 = r.z, m21 = u.z, m22 = f.z;
    float trace = m00 + m11 + m22;
    Quaternion q;
    // Each branch divides by a component known to be well away from zero. Facing backwards (0, 0,
    // -1) gives a trace of -1, where the first formula would divide by zero; the m11 branch gets s
    // = 4 and the result (0, 1, 0, 0).
    if (trace > 0.0f) {
        float s = std::sqrt(trace + 1.0f) * 2.0f;
        q = {(m21 - m12) / s, (m02 - m20) / s, (m10 - m01) / s, 0.25f * s};
    } else if (m00 > m11 && m00 > m22) {
        float s = std::sqrt(1.0f + m00 - m11 - m22) * 2.0f;
        q = {0.25f * s, (m01 + m10) / s, (m02 + m20) / s, (m21 - m12) / s};
    } else if (m11 > m22) {
        float s = std::sqrt(1.0f + m11 - m00 - m22) * 2.0f;
        q = {(m01 + m10) / s, 0.25f * s, (m12 + m21) / s, (m02 - m20) / s};
    } else {
        float s = std::sqrt(1.0f + m22 - m00 - m11) * 2.0f;
        q = {(m02 + m20) / s, (m12 + m21) / s, 0.25f * s, (m10 - m01) / s};
    }
    return q.normalized();
}

Quaternion Quaternion::FromToRotation(Vector3 from, Vector3 to) {
    Vector3 a = from.normalized(), b = to.normalized();
    float d = Vector3::Dot(a, b);
    if (d > 0.999999f) return identity();
    // Opposite vectors have a vanishing cross product, so any perpendicular axis serves for the
    // half turn. Up replaces right when a itself lies along x.
    if (d < -0.999999f) {
        Vector3 axis = Vector3::Cross(Vector3::right(), a);
        if (axis.sqrMagnitude() < 1e-6f) axis = Vector3::Cross(Vector3::up(), a);
        return AngleAxis(180.0f, axis);
    }
    Vector3 c = Vector3::Cross(a, b);
    // The cross product has length sin(angle) and the last term is 1 + cos(angle), which normalize
    // to the sine and cosine of half the angle. A zero input vector leaves (0, 0, 0, 1), the
    // identity.
    return Quaternion(c.x, c.y, c.z, 1.0f + d).normalized();
}

SlerpPath SlerpPath::Between(Quaternion a, Quaternion b) {
    SlerpPath p;
    float d = Quaternion::Dot(a, b);
    // q and -q are the same rotation; flipping b makes the blend take the shorter way round.
    if (d < 0.0f) {
        b = {-b.x, -b.y, -b.z, -b.w};
        d = -d;
    }
    p.a = a, p.b = b;
    // Above this, theta is under about 0.032 radians and dividing by its sine loses precision.
    // theta and sinTheta then stay 0, so they may be used only when nearly is false.
    p.nearly = d > 0.9995f;
    if (!p.nearly) {
        p.theta = std::acos(d);
        p.sinTheta = std::sin(p.theta);
    }
    return p;
}

namespace {
// SlerpPath::At, also inline in Slerp: a transition's bones blend by it every frame.
[[gnu::always_inline]] inline Quaternion PointAt(const SlerpPath& p, float t) {
    t = Mathf::Clamp01(t);
    if (p.nearly)
        return Quaternion(p.a.x + (p.b.x - p.a.x) * t, p.a.y + (p.b.y - p.a.y) * t, p.a.z + (p.b.z - p.a.z) * t,
                          p.a.w + (p.b.w - p.a.w) * t)
            .normalized();
    // The weights keep unit inputs at unit length, hence no normalizing here. Halfway from
    // identity to 90 degrees about y, theta is 45 degrees and both weights are 0.541, giving y =
    // 0.383, w = 0.924: a 45 degree turn.
    float wa = std::sin((1 - t) * p.theta) / p.sinTheta, wb = std::sin(t * p.theta) / p.sinTheta;
    return {p.a.x * wa + p.b.x * wb, p.a.y * wa + p.b.y * wb, p.a.z * wa + p.b.z * wb, p.a.w * wa + p.b.w * wb};
}
}  // namespace

Quaternion SlerpPath::At(float t) const { return PointAt(*this, t); }

Quaternion Quaternion::Slerp(Quaternion a, Quaternion b, float t) { return PointAt(SlerpPath::Between(a, b), t); }

float Quaternion::Angle(Quaternion a, Quaternion b) {
    // The absolute value treats q and -q as equal, and the cap keeps rounding from pushing acos
    // out of range. Differences below about 0.16 degrees read as 0.
    float d = std::min(std::fabs(Dot(a.normalized(), b.normalized())), 1.0f);
    return d > 0.999999f ? 0.0f : std::acos(d) * 2.0f * Mathf::Rad2Deg;
}

Quaternion Quaternion::RotateTowards(Quaternion from, Quaternion to, float maxDegrees) {
    float angle = Angle(from, to);
    // Avoids dividing by zero, and lands exactly on the target once Angle can no longer tell the
    // two apart.
    if (angle == 0.0f) return to;
    return Slerp(from, to, std::min(1.0f, maxDegrees / angle));
}

HSBColor HSBColor::FromColor(Color c) {
    float mx = std::max({c.r, c.g, c.b}), mn = std::min({c.r, c.g, c.b});
    HSBColor out{0, 0, mx, c.a};
    // Black has no saturation to divide out, and greys, returned below, have no hue; both keep h
    // at 0.
    if (mx <= 0.0f) return out;
    float d = mx - mn;
    out.s = d / mx;
    if (d <= 0.0f) return out;
    float h;
    if (mx == c.r)
        h = (c.g - c.b) / d;
    else if (mx == c.g)
        h = 2.0f + (c.b - c.r) / d;
    else
        h = 4.0f + (c.r - c.g) / d;
    h /= 6.0f;
    // Only a red maximum with more blue than green goes negative: (1, 0, 0.5) gives -0.083, which
    // becomes 0.917, or 330 degrees.
    if (h < 0) h += 1.0f;
    out.h = h;
    return out;
}

Color HSBColor::ToColor() const {
    float r = b, g = b, bl = b;
    if (s != 0.0f) {
        float mx = b, dif = b * s, mn = b - dif;
        float hh = h * 360.0f;
        if (hh < 60.0f) {
            r = mx; g = hh * dif / 60.0f + mn; bl = mn;
        } else if (hh < 120.0f) {
            r = -(hh - 120.0f) * dif / 60.0f + mn; g = mx; bl = mn;
        } else if (hh < 180.0f) {
            r = mn; g = mx; bl = (hh - 120.0f) * dif / 60.0f + mn;
        } else if (hh < 240.0f) {
            r = mn; g = -(hh - 240.0f) * dif / 60.0f + mn; bl = mx;
        } else if (hh < 300.0f) {
            r = (hh - 240.0f) * dif / 60.0f + mn; g = mn; bl = mx;
        } else if (hh <= 360.0f) {
            // Includes 360 so that a hue of 1 gives red just as 0 does. At 330 degrees with full
            // saturation and brightness, blue is 30 / 60 = 0.5.
            r = mx; g = mn; bl = -(hh - 360.0f) * dif / 60.0f + mn;
        } else {
            // Hue is not wrapped: with any saturation, more than one turn gives black.
            r = g = bl = 0.0f;
        }
    }
    return {Mathf::Clamp01(r), Mathf::Clamp01(g), Mathf::Clamp01(bl), a};
}

}  // namespace engine
