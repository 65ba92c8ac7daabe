/*
 * Registers a camera with its world's RenderWorld, and works out where points land on the screen
 * and which spheres are in view. view() takes a snapshot of pose, angles and clip distances; Sees
 * and the projections bring points into that camera space, with z as depth. A snapshot does not
 * follow later changes to the camera.
 */
#include "engine/render/Camera.h"

#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/render/RenderWorld.h"

namespace engine {

CABINDRILL_COMPONENT(Camera);

void Camera::Awake() { world().Service<RenderWorld>().Add(*this); }

void Camera::OnDestroy() {
    if (auto* rw = world().FindService<RenderWorld>()) rw->Remove(*this);
}

Rect Camera::pixelRect() const {
    const Screen& s = world().Service<RenderWorld>().screen;
    return {rect.x * float(s.width), rect.y * float(s.height), rect.width * float(s.width),
            rect.height * float(s.height)};
}

float Camera::aspect() const {
    if (aspect_ > 0) return aspect_;
    Rect p = pixelRect();
    // A viewport without height gives 1 instead of a division by zero.
    return p.height > 0 ? p.width / p.height : 1.0f;
}

Camera::View Camera::view() const {
    const Transform& t = transform();
    float tanV = std::tan(fieldOfView * 0.5f * Mathf::Deg2Rad);
    View v{t.position(), Quaternion::Inverse(t.rotation()), tanV, tanV * aspect(), nearClipPlane, farClipPlane,
           rect.width <= 0 || rect.height <= 0};
    v.secH = std::sqrt(1 + v.tanH * v.tanH);
    v.secV = std::sqrt(1 + v.tanV * v.tanV);
    return v;
}

bool Camera::View::Sees(Vector3 center, float radius) const {
    if (empty) return false;
    Vector3 v = ToLocal(center);
    if (v.z + radius < nearClip || v.z - radius > farClip) return false;
    // Distance to each side plane through the eye, outward positive, against the radius.
    float h = radius * secH;
    float w = radius * secV;
    return v.x - v.z * tanH <= h && -v.x - v.z * tanH <= h && v.y - v.z * tanV <= w && -v.y - v.z * tanV <= w;
}

Vector3 Camera::WorldToViewportPoint(Vector3 p) const {
    View vw = view();
    Vector3 v = vw.ToLocal(p);
    // A point level with the eye has no projection, so the centre stands in for it. Behind the
    // camera z is negative and the result is mirrored: check z before using x and y.
    if (std::fabs(v.z) < 1e-6f) return {0.5f, 0.5f, v.z};
    // With tanH 1, a point at x 5 and depth 10 lands at 0.75.
    return {0.5f + 0.5f * v.x / (v.z * vw.tanH), 0.5f + 0.5f * v.y / (v.z * vw.tanV), v.z};
}

Vector3 Camera::WorldToScreenPoint(Vector3 p) const {
    Vector3 v = WorldToViewportPoint(p);
    Rect r = pixelRect();
    return {r.x + v.x * r.width, r.y + v.y * r.height, v.z};
}

Camera* Camera::main() { return RenderWorld::Current().mainCamera(); }
std::vector<Camera*> Camera::allCameras() { return RenderWorld::Current().cameras(); }

}  // namespace engine
