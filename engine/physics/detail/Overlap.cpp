#include "engine/physics/detail/Overlap.h"

#include "engine/physics/detail/Shapes.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace engine::physics_detail {

namespace {

using Kind = ColliderGeometry::Kind;

struct Segment {
    btVector3 p, q;
};

// A sphere is a capsule whose segment is a point.
Segment CoreOf(const ColliderGeometry& g, const btTransform& pose) {
    if (g.kind != Kind::Capsule) return {pose.getOrigin(), pose.getOrigin()};
    btVector3 half = pose.getBasis().getColumn(g.axis) * g.halfHeight;
    return {pose.getOrigin() - half, pose.getOrigin() + half};
}

float PointSegmentDistance2(const btVector3& x, const Segment& s) {
    btVector3 d = s.q - s.p;
    float len2 = d.length2();
    float t = len2 > 0 ? std::clamp((x - s.p).dot(d) / len2, 0.0f, 1.0f) : 0.0f;
    return (s.p + d * t - x).length2();
}

// Closest points of two segments (after Ericson, Real-Time Collision Detection 5.1.9).
float SegmentSegmentDistance2(const Segment& a, const Segment& b) {
    btVector3 d1 = a.q - a.p, d2 = b.q - b.p, r = a.p - b.p;
    float l1 = d1.length2(), l2 = d2.length2(), f = d2.dot(r);
    constexpr float eps = 1e-12f;
    if (l1 <= eps) return PointSegmentDistance2(a.p, b);
    if (l2 <= eps) return PointSegmentDistance2(b.p, a);
    float c = d1.dot(r), m = d1.dot(d2), denom = l1 * l2 - m * m;
    float s = denom > eps ? std::clamp((m * f - c * l2) / denom, 0.0f, 1.0f) : 0.0f;
    float t = (m * s + f) / l2;
    if (t < 0) {
        t = 0;
        s = std::clamp(-c / l1, 0.0f, 1.0f);
    } else if (t > 1) {
        t = 1;
        s = std::clamp((m - c) / l1, 0.0f, 1.0f);
    }
    return (a.p + d1 * s - (b.p + d2 * t)).length2();
}

float PointBoxDistance2(const btVector3& x, const btVector3& half) {
    float d2 = 0;
    for (int i = 0; i < 3; ++i) {
        float excess = std::fabs(x[i]) - half[i];
        if (excess > 0) d2 += excess * excess;
    }
    return d2;
}

// Whether a segment (in the box's frame) comes within sqrt(reach2) of the box. Along the
// segment each axis adds a square outside its slab and nothing inside, so the squared
// distance is a quadratic between the points where the segment crosses a slab's faces:
// look for the least value piece by piece.
bool SegmentNearBox(const Segment& s, const btVector3& half, float reach2) {
    if (PointBoxDistance2(s.p, half) <= reach2 || PointBoxDistance2(s.q, half) <= reach2) return true;
    btVector3 d = s.q - s.p;
    float cuts[8] = {0, 1};
    int n = 2;
    for (int i = 0; i < 3; ++i) {
        if (d[i] == 0) continue;
        for (float face : {-half[i], half[i]})
            if (float t = (face - s.p[i]) / d[i]; t > 0 && t < 1) cuts[n++] = t;
    }
    for (int i = 1; i < n; ++i)  // at most eight
        for (int j = i; j > 0 && cuts[j] < cuts[j - 1]; --j) std::swap(cuts[j], cuts[j - 1]);
    for (int k = 0; k + 1 < n; ++k) {
        float lo = cuts[k], hi = cuts[k + 1], mid = 0.5f * (lo + hi);
        float a = 0, b = 0, c = 0;  // a t^2 + b t + c on this piece
        for (int i = 0; i < 3; ++i) {
            float v = s.p[i] + d[i] * mid;
            if (std::fabs(v) <= half[i]) continue;
            float off = s.p[i] - (v > 0 ? half[i] : -half[i]);
            a += d[i] * d[i];
            b += 2 * d[i] * off;
            c += off * off;
        }
        float t = a > 0 ? std::clamp(-b / (2 * a), lo, hi) : lo;
        if ((a * t + b) * t + c <= reach2) return true;
    }
    return false;
}

bool RoundedOverlap(const ColliderGeometry& a, const btTransform& pa, const ColliderGeometry& b,
                    const btTransform& pb) {
    float reach = a.radius + b.radius;
    return SegmentSegmentDistance2(CoreOf(a, pa), CoreOf(b, pb)) <= reach * reach;
}

// Apart: the widest gap along an axis of the box between it and the core, past the reach.
float GapLeeway(const btVector3& centre, const btVector3& along, const btVector3& half, float reach) {
    float best = 0;
    for (int i = 0; i < 3; ++i) best = std::max(best, std::fabs(centre[i]) - (half[i] + std::fabs(along[i]) + reach));
    return best;
}

// Touching: an end of the core within the reach keeps it for what is left of the reach, and
// one inside the box for the reach and its depth there besides.
float EndsLeeway(const Segment& s, const btVector3& half, float reach) {
    float best = 0;
    for (const btVector3& end : {s.p, s.q}) {
        float d2 = PointBoxDistance2(end, half);
        float leeway = reach - std::sqrt(d2);
        if (d2 == 0)
            for (int i = 0; i < 3; ++i) leeway = std::min(leeway, reach + half[i] - std::fabs(end[i]));
        best = std::max(best, leeway);
    }
    return best;
}

// With a leeway to find, the answer comes of the very same steps.
template <bool kFindLeeway>
bool BoxRoundedOverlap(const ColliderGeometry& box, const btTransform& pbox, const ColliderGeometry& r,
                       const btTransform& pr, float* leeway) {
    // The rounded shape's core segment in the box's frame.
    const btMatrix3x3& basis = pbox.getBasis();
    btVector3 centre = (pr.getOrigin() - pbox.getOrigin()) * basis;  // v * M = transpose(M) v
    btVector3 half = ToBt(box.halfExtents);
    float reach = r.radius;
    if (r.kind != Kind::Capsule) {
        const bool touching = PointBoxDistance2(centre, half) <= reach * reach;
        if constexpr (kFindLeeway)
            *leeway = touching ? EndsLeeway({centre, centre}, half, reach)
                               : GapLeeway(centre, btVector3(0, 0, 0), half, reach);
        return touching;
    }
    btVector3 along = (pr.getBasis().getColumn(r.axis) * basis) * r.halfHeight;
    Segment local{centre - along, centre + along};
    // Far apart on some axis of the box: nothing to search.
    for (int i = 0; i < 3; ++i) {
        float extent = std::fabs(along[i]) + reach;
        if (std::fabs(centre[i]) > half[i] + extent) {
            if constexpr (kFindLeeway) *leeway = GapLeeway(centre, along, half, reach);
            return false;
        }
    }
    const bool touching = SegmentNearBox(local, half, reach * reach);
    // Apart though near on every axis: no gap to count on.
    if constexpr (kFindLeeway) *leeway = touching ? EndsLeeway(local, half, reach) : 0.0f;
    return touching;
}

// Separating axes of two oriented boxes (Ericson 4.4.1).
bool BoxBoxOverlap(const ColliderGeometry& a, const btTransform& pa, const ColliderGeometry& b,
                   const btTransform& pb) {
    const btVector3 ha = ToBt(a.halfExtents), hb = ToBt(b.halfExtents);
    btMatrix3x3 rot = pa.getBasis().transposeTimes(pb.getBasis());  // b's axes in a's frame
    btVector3 t = pa.getBasis().transpose() * (pb.getOrigin() - pa.getOrigin());
    float absRot[3][3];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) absRot[i][j] = std::fabs(rot[i][j]) + 1e-6f;
    for (int i = 0; i < 3; ++i) {
        float rb = hb[0] * absRot[i][0] + hb[1] * absRot[i][1] + hb[2] * absRot[i][2];
        if (std::fabs(t[i]) > ha[i] + rb) return false;
    }
    for (int j = 0; j < 3; ++j) {
        float ra = ha[0] * absRot[0][j] + ha[1] * absRot[1][j] + ha[2] * absRot[2][j];
        if (std::fabs(t[0] * rot[0][j] + t[1] * rot[1][j] + t[2] * rot[2][j]) > ra + hb[j]) return false;
    }
    for (int i = 0; i < 3; ++i) {
        int i1 = (i + 1) % 3, i2 = (i + 2) % 3;
        for (int j = 0; j < 3; ++j) {
            int j1 = (j + 1) % 3, j2 = (j + 2) % 3;
            float ra = ha[i1] * absRot[i2][j] + ha[i2] * absRot[i1][j];
            float rb = hb[j1] * absRot[i][j2] + hb[j2] * absRot[i][j1];
            if (std::fabs(t[i2] * rot[i1][j] - t[i1] * rot[i2][j]) > ra + rb) return false;
        }
    }
    return true;
}

}  // namespace

bool Overlap(const ColliderGeometry& a, const btTransform& pa, const ColliderGeometry& b, const btTransform& pb) {
    bool boxA = a.kind == Kind::Box, boxB = b.kind == Kind::Box;
    if (boxA && boxB) return BoxBoxOverlap(a, pa, b, pb);
    if (boxA) return BoxRoundedOverlap<false>(a, pa, b, pb, nullptr);
    if (boxB) return BoxRoundedOverlap<false>(b, pb, a, pa, nullptr);
    return RoundedOverlap(a, pa, b, pb);
}

bool Overlap(const ColliderGeometry& a, const btTransform& pa, const ColliderGeometry& b, const btTransform& pb,
             float& leeway) {
    bool boxA = a.kind == Kind::Box, boxB = b.kind == Kind::Box;
    leeway = 0;
    if (boxA && boxB) return BoxBoxOverlap(a, pa, b, pb);
    if (boxA) return BoxRoundedOverlap<true>(a, pa, b, pb, &leeway);
    if (boxB) return BoxRoundedOverlap<true>(b, pb, a, pa, &leeway);
    const float reach = a.radius + b.radius;
    const float d2 = SegmentSegmentDistance2(CoreOf(a, pa), CoreOf(b, pb));
    const bool touching = d2 <= reach * reach;  // RoundedOverlap's steps
    leeway = touching ? reach - std::sqrt(d2) : std::sqrt(d2) - reach;
    return touching;
}

}  // namespace engine::physics_detail
