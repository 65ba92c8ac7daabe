#pragma once
#include "engine/core/Math.h"
#include "engine/core/Registry.h"

namespace engine {

// A 2-D rectangle, y up: a camera viewport (0..1 of the screen) or a widget's area in pixels.
struct Rect {
    float x = 0, y = 0, width = 0, height = 0;

    constexpr Rect() = default;
    constexpr Rect(float x_, float y_, float w, float h) : x(x_), y(y_), width(w), height(h) {}
    static Rect MinMax(Vector2 mn, Vector2 mx) { return {mn.x, mn.y, mx.x - mn.x, mx.y - mn.y}; }

    Vector2 min() const { return {x, y}; }
    Vector2 max() const { return {x + width, y + height}; }
    Vector2 size() const { return {width, height}; }
    Vector2 center() const { return {x + width * 0.5f, y + height * 0.5f}; }
    // The point at a fraction of the width and height (0,0 bottom-left, 1,1 top-right).
    Vector2 PointAt(Vector2 fraction) const { return {x + width * fraction.x, y + height * fraction.y}; }
    // The lower and left edges are inside, the upper and right ones outside, so
    // neighbouring rectangles never both contain a point.
    bool Contains(Vector2 p) const { return p.x >= x && p.x < x + width && p.y >= y && p.y < y + height; }
    bool operator==(const Rect&) const = default;
};

// [x, y, width, height] in files.
template <>
struct FieldCodec<Rect> {
    static void Read(const Json& j, Rect& out, LoadContext& ctx) {
        if (!j.is_array() || j.size() != 4) return ctx.Error("expected [x, y, width, height]");
        for (auto& v : j)
            if (!v.is_number()) return ctx.Error("expected [x, y, width, height] of numbers");
        out = {j[0].get<float>(), j[1].get<float>(), j[2].get<float>(), j[3].get<float>()};
    }
    static Json Write(const Rect& r) { return Json::array({r.x, r.y, r.width, r.height}); }
    static void Copy(const Rect& src, Rect& dst, const CloneMap&) { dst = src; }
};

}  // namespace engine
