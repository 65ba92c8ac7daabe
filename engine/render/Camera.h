#pragma once
#include <vector>

#include "engine/core/Component.h"
#include "engine/render/Rect.h"

namespace engine {

// A view of the world: field of view (vertical, degrees), clipping distances, the part of
// the screen it fills (0..1 of width and height) and its drawing order (higher on top).
// The main camera is the first enabled one tagged "MainCamera".
class Camera : public Component {
public:
    float fieldOfView = 60;
    float nearClipPlane = 0.3f;
    float farClipPlane = 1000;
    float depth = 0;
    Rect rect{0, 0, 1, 1};

    // Width over height: the screen's share it covers unless set.
    float aspect() const;
    void SetAspect(float a) { aspect_ = a; }
    void ResetAspect() { aspect_ = 0; }
    // Its share of the screen in pixels.
    Rect pixelRect() const;

    // x and y in 0..1 of its viewport, z the distance in front of it.
    Vector3 WorldToViewportPoint(Vector3 p) const;
    // x and y in screen pixels, z the distance in front of it.
    Vector3 WorldToScreenPoint(Vector3 p) const;
    // Whether any part of a sphere lies inside its view (between the clipping distances).
    bool SeesSphere(Vector3 center, float radius) const { return view().Sees(center, radius); }

    // Its view as of now, for many tests in a row.
    struct View {
        Vector3 position;
        Quaternion toLocal;  // world to its own axes
        float tanV, tanH, nearClip, farClip;
        bool empty;  // a viewport of no area sees nothing
        float secH = 1, secV = 1;  // 1/cos of the half angles: a sphere's reach past a side plane
        bool operator==(const View&) const = default;
        Vector3 ToLocal(Vector3 p) const { return toLocal * (p - position); }
        bool Sees(Vector3 center, float radius) const;
    };
    View view() const;

    static Camera* main();
    // Enabled cameras of active objects, by depth.
    static std::vector<Camera*> allCameras();

    template <class F>
    static void Reflect(F& f) {
        f("fieldOfView", &Camera::fieldOfView);
        f("nearClipPlane", &Camera::nearClipPlane);
        f("farClipPlane", &Camera::farClipPlane);
        f("depth", &Camera::depth);
        f("rect", &Camera::rect);
        f("aspect", &Camera::aspect_);
    }

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    float aspect_ = 0;  // 0: follow the screen
};

}  // namespace engine
