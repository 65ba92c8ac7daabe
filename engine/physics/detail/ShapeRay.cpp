#include "engine/physics/detail/ShapeRay.h"

#include <algorithm>
#include <cmath>

namespace engine::physics_detail {

namespace {

using Kind = RayVerdict::Kind;

// In the shape's frame, in double: cabin coordinates are tens of metres and a hit may pass a
// millimetre inside.
struct V {
    double x, y, z;
};
V operator+(V a, V b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
V operator-(V a, V b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
V operator*(V a, double s) { return {a.x * s, a.y * s, a.z * s}; }
double Dot(V a, V b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
V Local(const btTransform& pose, const btVector3& p) {
    btVector3 rel = p - pose.getOrigin();
    const btMatrix3x3& b = pose.getBasis();
    // The basis's columns are the shape's axes.
    return {double(b.tdotx(rel)), double(b.tdoty(rel)), double(b.tdotz(rel))};
}

double Clamp01(double v) { return std::clamp(v, 0.0, 1.0); }

// A capsule's axis is a template argument: a ray costs a few hundred instructions, and
// picking a coordinate at run time was a good share of them.
template <int Axis>
double& Along(V& v) {
    if constexpr (Axis == 0) return v.x;
    else if constexpr (Axis == 1) return v.y;
    else return v.z;
}
template <int Axis>
double Along(const V& v) {
    return Along<Axis>(const_cast<V&>(v));
}
// The point at `at` on the axis.
template <int Axis>
V OnAxis(double at) {
    V v{0, 0, 0};
    Along<Axis>(v) = at;
    return v;
}

// The squared distance between the segments p + s*d (s in [0, 1]) and the core of a capsule
// (the points within halfHeight of the origin on the axis, a point for a sphere).
template <int Axis>
double SegmentToCore(V p, V d, double halfHeight) {
    V q = OnAxis<Axis>(-halfHeight), e = OnAxis<Axis>(2 * halfHeight);
    V r = p - q;
    double a = Dot(d, d), c = Dot(d, r), ee = Dot(e, e), f = Dot(e, r);
    double s = 0, t = 0;
    if (ee <= 0) {
        s = a > 0 ? Clamp01(-c / a) : 0;
    } else if (a <= 0) {
        t = Clamp01(f / ee);
    } else {
        double b = Dot(d, e), denom = a * ee - b * b;
        s = denom > 0 ? Clamp01((b * f - c * ee) / denom) : 0;
        t = (b * s + f) / ee;
        if (t < 0) t = 0, s = Clamp01(-c / a);
        else if (t > 1) t = 1, s = Clamp01((b - c) / a);
    }
    V gap = r + d * s - e * t;
    return Dot(gap, gap);
}

// The first s >= 0 at which p + s*d reaches radius around the sphere at c, or none (-1).
double EntersSphere(V p, V d, V c, double radius) {
    V m = p - c;
    double a = Dot(d, d), b = Dot(m, d), disc = b * b - a * (Dot(m, m) - radius * radius);
    if (disc < 0) return -1;
    double s = (-b - std::sqrt(disc)) / a;
    return s >= 0 ? s : -1;
}

// Where a ray from outside enters a capsule: first into any of its convex parts (the two cap
// spheres, the side of the cylinder between them).
template <int Axis>
double EntersCapsule(V p, V d, double halfHeight, double radius) {
    V top = OnAxis<Axis>(halfHeight), bottom = OnAxis<Axis>(-halfHeight);
    double best = -1;
    for (double s : {EntersSphere(p, d, top, radius), EntersSphere(p, d, bottom, radius)})
        if (s >= 0 && (best < 0 || s < best)) best = s;
    V pp = p, dd = d;
    Along<Axis>(pp) = Along<Axis>(dd) = 0;
    double a = Dot(dd, dd);
    if (a > 0) {
        double b = Dot(pp, dd), disc = b * b - a * (Dot(pp, pp) - radius * radius);
        if (disc >= 0) {
            double s = (-b - std::sqrt(disc)) / a;
            if (s >= 0 && std::fabs(Along<Axis>(p) + Along<Axis>(d) * s) <= halfHeight && (best < 0 || s < best)) best = s;
        }
    }
    return best;
}

template <int Axis>
RayVerdict JudgeRound(const btTransform& pose, V p, V d, btScalar reach, double halfHeight, double radius,
                      bool entry) {
    double clear = radius + kRayMissClearance, deep = radius - kRayHitDepth, out = radius + kRayHitStart;
    double nearest = SegmentToCore<Axis>(p, d * reach, halfHeight);
    if (nearest > clear * clear) return {Kind::Miss};
    // Bullet decides for itself near the surface and from on, in or just outside it.
    const double start = SegmentToCore<Axis>(p, {0, 0, 0}, halfHeight);
    if (deep <= 0 || nearest >= deep * deep || start <= out * out) return {};
    // A move of the core changes either distance by no more than it moved.
    const double leeway = std::min(deep - std::sqrt(nearest), std::sqrt(start) - out) - kRayRounding;
    const btScalar keep = btScalar(std::max(leeway, 0.0));
    if (!entry) return {Kind::Hit, 1, {0, 0, 0}, keep};
    double s = EntersCapsule<Axis>(p, d, halfHeight, radius);
    if (s < 0) return {};  // rounding at a tangent: leave it to Bullet
    V at = p + d * s, core = OnAxis<Axis>(std::clamp(Along<Axis>(at), -halfHeight, halfHeight));
    V n = at - core;
    btVector3 local(btScalar(n.x), btScalar(n.y), btScalar(n.z));
    return {Kind::Hit, btScalar(s), (pose.getBasis() * local).normalized(), keep};
}

}  // namespace

RayVerdict JudgeRay(const btCollisionShape& shape, const btTransform& pose, const btVector3& from,
                    const btVector3& to, btScalar reach, bool entry) {
    V p = Local(pose, from), d = Local(pose, to) - p;
    switch (shape.getShapeType()) {
        case SPHERE_SHAPE_PROXYTYPE:
            return JudgeRound<1>(pose, p, d, reach, 0, static_cast<const btSphereShape&>(shape).getRadius(), entry);
        case CAPSULE_SHAPE_PROXYTYPE: {
            auto& capsule = static_cast<const btCapsuleShape&>(shape);
            const double halfHeight = capsule.getHalfHeight(), radius = capsule.getRadius();
            switch (capsule.getUpAxis()) {
                case 0: return JudgeRound<0>(pose, p, d, reach, halfHeight, radius, entry);
                case 1: return JudgeRound<1>(pose, p, d, reach, halfHeight, radius, entry);
                default: return JudgeRound<2>(pose, p, d, reach, halfHeight, radius, entry);
            }
        }
        default: return {};
    }
}

}  // namespace engine::physics_detail
