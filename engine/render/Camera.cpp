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
    return p.height > 0 ? p.width / p.height : 1.0f;
}

namespace {
struct ViewPoint {
    Vector3 v;  // in the camera's own axes
    float tanV, tanH;
};
ViewPoint ToView(const Camera& c, Vector3 p) {
    const Transform& t = c.transform();
    float tanV = std::tan(c.fieldOfView * 0.5f * Mathf::Deg2Rad);
    return {Quaternion::Inverse(t.rotation()) * (p - t.position()), tanV, tanV * c.aspect()};
}
}  // namespace

Vector3 Camera::WorldToViewportPoint(Vector3 p) const {
    ViewPoint vp = ToView(*this, p);
    Vector3 v = vp.v;
    if (std::fabs(v.z) < 1e-6f) return {0.5f, 0.5f, v.z};
    return {0.5f + 0.5f * v.x / (v.z * vp.tanH), 0.5f + 0.5f * v.y / (v.z * vp.tanV), v.z};
}

Vector3 Camera::WorldToScreenPoint(Vector3 p) const {
    Vector3 v = WorldToViewportPoint(p);
    Rect r = pixelRect();
    return {r.x + v.x * r.width, r.y + v.y * r.height, v.z};
}

bool Camera::SeesSphere(Vector3 center, float radius) const {
    if (rect.width <= 0 || rect.height <= 0) return false;
    ViewPoint vp = ToView(*this, center);
    Vector3 v = vp.v;
    if (v.z + radius < nearClipPlane || v.z - radius > farClipPlane) return false;
    // Signed distance to each side plane through the eye, outward positive.
    float h = radius * std::sqrt(1 + vp.tanH * vp.tanH);
    float w = radius * std::sqrt(1 + vp.tanV * vp.tanV);
    return v.x - v.z * vp.tanH <= h && -v.x - v.z * vp.tanH <= h && v.y - v.z * vp.tanV <= w &&
           -v.y - v.z * vp.tanV <= w;
}

Camera* Camera::main() { return RenderWorld::Current().mainCamera(); }
std::vector<Camera*> Camera::allCameras() { return RenderWorld::Current().cameras(); }

}  // namespace engine
