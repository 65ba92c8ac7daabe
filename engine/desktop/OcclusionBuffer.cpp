#include "engine/desktop/OcclusionBuffer.h"

#include <algorithm>
#include <cstdint>
#include <cmath>
#include <limits>

namespace engine {

// Cells hold the inverse of the depth, which runs straight across a face on the screen;
// 0 is nothing at all.

void OcclusionBuffer::Begin(const Camera::View& view, int viewportWidth, int viewportHeight) {
    view_ = view;
    viewportWidth_ = viewportWidth;
    viewportHeight_ = viewportHeight;
    columns_ = kColumns;
    rows_ = std::max(1, int(std::lround(float(kColumns) * float(viewportHeight) / float(std::max(viewportWidth, 1)))));
    scaleX_ = 0.5f * float(columns_) / view.tanH;
    scaleY_ = 0.5f * float(rows_) / view.tanV;
    depth_.assign(std::size_t(columns_) * std::size_t(rows_), 0.0f);
    layer_.assign(depth_.size(), 0.0f);
    scratch_.assign(depth_.size(), 0.0f);
    tileColumns_ = (columns_ + kTile - 1) / kTile;
    tiles_.assign(std::size_t(tileColumns_) * std::size_t((rows_ + kTile - 1) / kTile), 0.0f);
    stale_.assign(tiles_.size(), false);
}

void OcclusionBuffer::Keep() {
    kept_.depth = depth_;
    kept_.tiles = tiles_;
    kept_.stale = stale_;
    kept_.view = view_;
    kept_.viewportWidth = viewportWidth_;
    kept_.viewportHeight = viewportHeight_;
}

bool OcclusionBuffer::Resume(const Camera::View& view, int viewportWidth, int viewportHeight) {
    if (kept_.depth.empty() || !(kept_.view == view) || kept_.viewportWidth != viewportWidth ||
        kept_.viewportHeight != viewportHeight)
        return false;
    Begin(view, viewportWidth, viewportHeight);
    depth_ = kept_.depth;
    tiles_ = kept_.tiles;
    stale_ = kept_.stale;
    return true;
}

// The faces of a part of an occluder that face the eye cover what they enclose on the
// screen, up to its outline: the edges between a face towards the eye and one away from it
// (or none), and where the near plane cuts it. A cell whose centre lies inside and whose
// square no part of the outline crosses is wholly covered, however narrow a gap beside it;
// and since its faces join without a step there, their farthest over the cell is no
// farther than the farthest corner of one of the faces around it. Parts go in one by one:
// a box's outline in front of the one behind it leaves that one's cover whole.
void OcclusionBuffer::AddOccluder(const MeshGeometry& g, const MeshParts& parts, const Mat4& model, bool mirrored) {
    const Mat4 toView = Mat4::Rotation(view_.toLocal) * Mat4::Translation(view_.position * -1.0f) * model;
    const float nearZ = view_.nearClip;
    auto project = [&](Vector3 v) {
        return Point{0.5f * float(columns_) + scaleX_ * v.x / v.z, 0.5f * float(rows_) + scaleY_ * v.y / v.z, 1 / v.z};
    };
    auto cut = [&](Vector3 a, Vector3 b) { return project(a + (b - a) * ((nearZ - a.z) / (b.z - a.z))); };
    // Each corner is projected once, though most are shared by several faces.
    local_.resize(g.vertices.size());
    projected_.resize(g.vertices.size());
    for (std::size_t i = 0; i < g.vertices.size(); ++i) {
        local_[i] = toView.TransformPoint(g.vertices[i].position);
        if (local_[i].z >= nearZ) projected_[i] = project(local_[i]);
    }
    facing_.assign(g.indices.size() / 3, false);
    auto face = [&](std::size_t t) {
        const std::uint32_t index[3] = {g.indices[t], g.indices[t + 1], g.indices[t + 2]};
        // The part in front of the near plane: at most four corners, two of them on it.
        Point poly[4];
        int n = 0, firstCut = -1;
        for (int i = 0; i < 3; ++i) {
            const Vector3 a = local_[index[i]], b = local_[index[(i + 1) % 3]];
            if (a.z >= nearZ) poly[n++] = projected_[index[i]];
            if ((a.z >= nearZ) != (b.z >= nearZ)) {
                if (firstCut < 0) firstCut = n;
                poly[n++] = cut(a, b);
            }
        }
        if (n < 3) return;
        // The window draws faces that wind clockwise on the screen, or the other way when mirrored.
        const float area = (poly[1].x - poly[0].x) * (poly[2].y - poly[0].y) - (poly[1].y - poly[0].y) * (poly[2].x - poly[0].x);
        if (area == 0 || (area < 0) == mirrored) return;
        facing_[t / 3] = true;
        // The two cut corners are neighbours round the polygon, the first of them or the last.
        if (firstCut >= 0) cuts_.push_back({poly[firstCut], poly[firstCut == 0 ? n - 1 : firstCut + 1]});
        for (int i = 1; i + 1 < n; ++i)
            area > 0 ? Rasterise(poly[0], poly[i], poly[i + 1]) : Rasterise(poly[0], poly[i + 1], poly[i]);
    };
    for (std::size_t part = 0; part < parts.size(); ++part) {
        cuts_.clear();
        boxX0_ = columns_, boxY0_ = rows_, boxX1_ = -1, boxY1_ = -1;
        for (std::uint32_t f = parts.faceStarts[part]; f < parts.faceStarts[part + 1]; ++f)
            face(std::size_t(parts.faces[f]) * 3);
        if (boxX0_ > boxX1_) continue;
        for (std::uint32_t i = parts.edgeStarts[part]; i < parts.edgeStarts[part + 1]; ++i) {
            const MeshEdge& e = parts.edges[i];
            const bool outline =
                e.faces[1] == MeshEdge::kNoFace ? facing_[e.faces[0]] : facing_[e.faces[0]] != facing_[e.faces[1]];
            if (!outline) continue;
            const Vector3 a = local_[e.a], b = local_[e.b];
            if (a.z < nearZ && b.z < nearZ) continue;
            ClearAlong(a.z >= nearZ ? projected_[e.a] : cut(a, b), b.z >= nearZ ? projected_[e.b] : cut(b, a));
        }
        for (const auto& [p, q] : cuts_) ClearAlong(p, q);
        Merge();
    }
}

void OcclusionBuffer::AddConvexOccluder(const MeshGeometry& g, const MeshParts& parts, const Mat4& model,
                                        bool mirrored) {
    const Mat4 toView = Mat4::Rotation(view_.toLocal) * Mat4::Translation(view_.position * -1.0f) * model;
    projected_.resize(g.vertices.size());
    float farthest = 0;
    for (std::size_t i = 0; i < g.vertices.size(); ++i) {
        const Vector3 v = toView.TransformPoint(g.vertices[i].position);
        // Cut by the near plane, its outline is no longer its corners'.
        if (v.z < view_.nearClip) return AddOccluder(g, parts, model, mirrored);
        projected_[i] = {0.5f * float(columns_) + scaleX_ * v.x / v.z, 0.5f * float(rows_) + scaleY_ * v.y / v.z, 1 / v.z};
        farthest = std::max(farthest, v.z);
    }
    if (projected_.size() < 3) return;
    // The outline: the convex hull of the corners on the screen, anticlockwise.
    std::sort(projected_.begin(), projected_.end(),
              [](const Point& a, const Point& b) { return a.x != b.x ? a.x < b.x : a.y < b.y; });
    auto turnsLeft = [](const Point& o, const Point& a, const Point& b) {
        return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x) > 0;
    };
    hull_.clear();
    for (int pass = 0; pass < 2; ++pass) {
        const std::size_t start = hull_.size();
        for (std::size_t k = 0; k < projected_.size(); ++k) {
            const Point& p = projected_[pass == 0 ? k : projected_.size() - 1 - k];
            while (hull_.size() >= start + 2 && !turnsLeft(hull_[hull_.size() - 2], hull_.back(), p)) hull_.pop_back();
            hull_.push_back(p);
        }
        hull_.pop_back();  // the other pass starts there
    }
    if (hull_.size() < 3) return;
    float top = -std::numeric_limits<float>::infinity(), bottom = std::numeric_limits<float>::infinity();
    for (const Point& p : hull_) top = std::max(top, p.y), bottom = std::min(bottom, p.y);
    // Where the outline crosses a row's edge (the line between two rows of cells).
    auto across = [&](float y, float& left, float& right) {
        left = std::numeric_limits<float>::infinity(), right = -left;
        for (std::size_t i = 0; i < hull_.size(); ++i) {
            const Point& p = hull_[i];
            const Point& q = hull_[(i + 1) % hull_.size()];
            if (std::min(p.y, q.y) > y || std::max(p.y, q.y) < y) continue;
            const float x = p.y == q.y ? p.x : p.x + (y - p.y) * (q.x - p.x) / (q.y - p.y);
            left = std::min({left, x, p.y == q.y ? q.x : x}), right = std::max({right, x, p.y == q.y ? q.x : x});
        }
    };
    // A convex outline is no narrower inside a row than at its two edges: a cell is wholly
    // inside where it lies between both edges' crossings (a thousandth of a cell in, against
    // rounding).
    constexpr float kSlack = 1e-3f;
    const int y0 = std::max(0, int(std::ceil(bottom))), y1 = std::min(rows_ - 1, int(std::floor(top)) - 1);
    if (y0 > y1) return;
    const float inverse = 1 / farthest;
    float leftBelow = 0, rightBelow = 0;
    across(float(y0), leftBelow, rightBelow);
    int boxX0 = columns_, boxX1 = -1;
    for (int y = y0; y <= y1; ++y) {
        float leftAbove = 0, rightAbove = 0;
        across(float(y + 1), leftAbove, rightAbove);
        const int x0 = std::max(0, int(std::ceil(std::max(leftBelow, leftAbove) + kSlack)));
        const int x1 = std::min(columns_ - 1, int(std::floor(std::min(rightBelow, rightAbove) - kSlack)) - 1);
        leftBelow = leftAbove, rightBelow = rightAbove;
        if (x0 > x1) continue;
        float* cell = &depth_[std::size_t(y * columns_)];
        for (int x = x0; x <= x1; ++x) cell[x] = std::max(cell[x], inverse);
        boxX0 = std::min(boxX0, x0), boxX1 = std::max(boxX1, x1);
    }
    if (boxX0 > boxX1) return;
    for (int ty = y0 / kTile; ty <= y1 / kTile; ++ty)
        for (int tx = boxX0 / kTile; tx <= boxX1 / kTile; ++tx) stale_[std::size_t(ty * tileColumns_ + tx)] = true;
}

// `a`, `b`, `c` wind anticlockwise on the screen; cells whose centres they cover keep the
// nearer of what they held and the face at their square's farthest corner. Row by row,
// over the span between the edges.
void OcclusionBuffer::Rasterise(const Point& a, const Point& b, const Point& c) {
    const float area = (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
    if (area <= 0) return;
    const int x0 = std::max(0, int(std::ceil(std::min({a.x, b.x, c.x}) - 0.5f)));
    const int x1 = std::min(columns_ - 1, int(std::floor(std::max({a.x, b.x, c.x}) - 0.5f)));
    const int y0 = std::max(0, int(std::ceil(std::min({a.y, b.y, c.y}) - 0.5f)));
    const int y1 = std::min(rows_ - 1, int(std::floor(std::max({a.y, b.y, c.y}) - 0.5f)));
    if (x0 > x1 || y0 > y1) return;
    boxX0_ = std::min(boxX0_, x0), boxX1_ = std::max(boxX1_, x1);
    boxY0_ = std::min(boxY0_, y0), boxY1_ = std::max(boxY1_, y1);
    // The inverse depth across the screen: its value at the first cell's centre and its steps.
    const float stepX = ((b.inverseZ - a.inverseZ) * (c.y - a.y) - (c.inverseZ - a.inverseZ) * (b.y - a.y)) / area;
    const float stepY = ((c.inverseZ - a.inverseZ) * (b.x - a.x) - (b.inverseZ - a.inverseZ) * (c.x - a.x)) / area;
    const float corner = 0.5f * (std::fabs(stepX) + std::fabs(stepY));  // from a centre to the farthest corner
    const float px = float(x0) + 0.5f, py = float(y0) + 0.5f;
    // Each edge p -> q keeps the cells on its left, (q - p) x (cell - p) >= 0, moved out by
    // a thousandth of a cell so that a centre on an edge two faces share is neither's to
    // lose by rounding. Along a row it crosses zero at one cell, whose side says which end
    // of the span it bounds.
    struct Edge {
        float value, perRow, perColumn, inverse;  // at the first row's first cell
    };
    auto edge = [&](const Point& p, const Point& q) {
        const float ex = q.x - p.x, ey = q.y - p.y;
        return Edge{ex * (py - p.y) - ey * (px - p.x) + 1e-3f * std::sqrt(ex * ex + ey * ey), ex, -ey, ey != 0 ? 1 / ey : 0};
    };
    Edge edges[3] = {edge(b, c), edge(c, a), edge(a, b)};
    const auto columns = float(columns_);
    for (int y = y0; y <= y1; ++y) {
        int from = x0, to = x1;
        for (Edge& e : edges) {
            // value + perColumn * k >= 0, with perColumn = -ey.
            if (e.perColumn == 0) {
                if (e.value < 0) from = to + 1;
            } else if (e.perColumn > 0) {
                from = std::max(from, x0 + int(std::ceil(std::min(e.value * e.inverse, columns))));
            } else {
                to = std::min(to, x0 + int(std::floor(std::max(e.value * e.inverse, -1.0f))));
            }
            e.value += e.perRow;
        }
        if (from > to) continue;
        float inverse = a.inverseZ + stepX * (float(from) + 0.5f - a.x) + stepY * (float(y) + 0.5f - a.y) - corner;
        float* cell = &layer_[std::size_t(y * columns_)];
        // Past the horizon of its plane a face reaches infinitely far: it covers nothing.
        for (int x = from; x <= to; ++x, inverse += stepX) cell[x] = std::max(cell[x], std::max(inverse, 0.0f));
    }
}

// The cells the segment touches lose what the occluder gave them; a thousandth of a cell
// more on either side, against rounding.
void OcclusionBuffer::ClearAlong(Point p, Point q) {
    if (p.y > q.y) std::swap(p, q);
    constexpr float kSlack = 1e-3f;
    const int y0 = std::max(boxY0_, int(std::floor(p.y - kSlack))), y1 = std::min(boxY1_, int(std::floor(q.y + kSlack)));
    const float dy = q.y - p.y;
    for (int y = y0; y <= y1; ++y) {
        float xa = p.x, xb = q.x;
        if (dy > 0) {
            const float ta = std::clamp((float(y) - kSlack - p.y) / dy, 0.0f, 1.0f);
            const float tb = std::clamp((float(y + 1) + kSlack - p.y) / dy, 0.0f, 1.0f);
            xa = p.x + (q.x - p.x) * ta, xb = p.x + (q.x - p.x) * tb;
        }
        if (xa > xb) std::swap(xa, xb);
        const int x0 = std::max(boxX0_, int(std::floor(xa - kSlack))), x1 = std::min(boxX1_, int(std::floor(xb + kSlack)));
        float* cell = &layer_[std::size_t(y * columns_)];
        for (int x = x0; x <= x1; ++x) cell[x] = 0;
    }
}

// The occluder's cells join the buffer, each at the farthest of it and its covered
// neighbours: a face beside another reaches into the cell between their centres.
void OcclusionBuffer::Merge() {
    auto farthest = [](float a, float b) { return a == 0 ? b : b == 0 ? a : std::min(a, b); };
    const int x0 = boxX0_, x1 = boxX1_, y0 = boxY0_, y1 = boxY1_;
    for (int y = y0; y <= y1; ++y) {
        const float* in = &layer_[std::size_t(y * columns_)];
        float* out = &scratch_[std::size_t(y * columns_)];
        for (int x = x0; x <= x1; ++x) {
            float v = in[x];
            if (x > x0) v = farthest(v, in[x - 1]);
            if (x < x1) v = farthest(v, in[x + 1]);
            out[x] = v;
        }
    }
    for (int y = y0; y <= y1; ++y) {
        const float* at = &layer_[std::size_t(y * columns_)];
        const float* row = &scratch_[std::size_t(y * columns_)];
        const float* below = y > y0 ? row - columns_ : nullptr;
        const float* above = y < y1 ? row + columns_ : nullptr;
        float* cell = &depth_[std::size_t(y * columns_)];
        for (int x = x0; x <= x1; ++x) {
            if (at[x] == 0) continue;
            float v = row[x];
            if (below) v = farthest(v, below[x]);
            if (above) v = farthest(v, above[x]);
            cell[x] = std::max(cell[x], v);
        }
    }
    for (int ty = y0 / kTile; ty <= y1 / kTile; ++ty)
        for (int tx = x0 / kTile; tx <= x1 / kTile; ++tx) stale_[std::size_t(ty * tileColumns_ + tx)] = true;
    for (int y = y0; y <= y1; ++y) {
        std::fill_n(&layer_[std::size_t(y * columns_ + x0)], x1 - x0 + 1, 0.0f);
        std::fill_n(&scratch_[std::size_t(y * columns_ + x0)], x1 - x0 + 1, 0.0f);
    }
}

float OcclusionBuffer::Tile(int column, int row) const {
    const auto t = std::size_t(row * tileColumns_ + column);
    if (stale_[t]) {
        float farthest = std::numeric_limits<float>::max();
        for (int y = row * kTile; y < std::min(rows_, row * kTile + kTile); ++y)
            for (int x = column * kTile; x < std::min(columns_, column * kTile + kTile); ++x)
                farthest = std::min(farthest, depth_[std::size_t(y * columns_ + x)]);
        tiles_[t] = farthest;
        stale_[t] = false;
    }
    return tiles_[t];
}

bool OcclusionBuffer::Covered(int x0, int y0, int x1, int y1, float inverseDepth) const {
    for (int y = y0; y <= y1; ++y) {
        const float* cell = &depth_[std::size_t(y * columns_)];
        for (int x = x0; x <= x1; ++x)
            if (cell[x] <= inverseDepth) return false;
    }
    return true;
}

float OcclusionBuffer::DepthAt(int column, int row) const {
    const float inverse = depth_[std::size_t(row * columns_ + column)];
    return inverse > 0 ? 1 / inverse : std::numeric_limits<float>::infinity();
}

bool OcclusionBuffer::Hides(Vector3 center, float radius) const {
    if (depth_.empty()) return false;
    const Vector3 v = view_.ToLocal(center);
    const float nearest = v.z - radius, farthest = v.z + radius;
    if (nearest <= view_.nearClip) return false;
    // The sphere's box seen from the eye: each side's widest slope at the box's near or far face.
    auto low = [&](float s) { return s < 0 ? s / nearest : s / farthest; };
    auto high = [&](float s) { return s > 0 ? s / nearest : s / farthest; };
    const float cx = 0.5f * float(columns_), cy = 0.5f * float(rows_);
    const int x0 = std::max(0, int(std::floor(cx + scaleX_ * low(v.x - radius))));
    const int x1 = std::min(columns_ - 1, int(std::floor(cx + scaleX_ * high(v.x + radius))));
    const int y0 = std::max(0, int(std::floor(cy + scaleY_ * low(v.y - radius))));
    const int y1 = std::min(rows_ - 1, int(std::floor(cy + scaleY_ * high(v.y + radius))));
    if (x0 > x1 || y0 > y1) return false;
    const float mine = 1 / nearest;
    for (int ty = y0 / kTile; ty <= y1 / kTile; ++ty)
        for (int tx = x0 / kTile; tx <= x1 / kTile; ++tx) {
            if (Tile(tx, ty) > mine) continue;
            if (!Covered(std::max(x0, tx * kTile), std::max(y0, ty * kTile), std::min(x1, tx * kTile + kTile - 1),
                         std::min(y1, ty * kTile + kTile - 1), mine))
                return false;
        }
    return true;
}

}  // namespace engine
