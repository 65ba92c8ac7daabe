#pragma once
#include <utility>
#include <vector>

#include "engine/core/Math.h"
#include "engine/desktop/Mat4.h"
#include "engine/desktop/PrimitiveGeometry.h"
#include "engine/render/Camera.h"

namespace engine {

// A coarse depth buffer of one camera's big solid shapes (seat rows, walls, galleys),
// drawn on the processor before the frame, so that what lies wholly behind them is left
// out: a software rasteriser shades every vertex it is given, seen or not. It holds the
// distance along the view of the nearest face over each cell.
class OcclusionBuffer {
public:
    // Cells across; rows follow the viewport's shape.
    static constexpr int kColumns = 320;

    void Begin(const Camera::View& view, int viewportWidth, int viewportHeight);
    // The faces of `g` at `model` that face the eye (as the window's culling keeps them),
    // `parts` being PartsOf(g). A cell takes them only where they cover its whole square,
    // at the farthest they reach over it.
    void AddOccluder(const MeshGeometry& g, const MeshParts& parts, const Mat4& model, bool mirrored);
    // The same for a closed convex shape (a box, sphere or capsule, however placed): the
    // cells wholly inside its outline take its farthest corner's depth, which no face of
    // it in front lies behind. Far cheaper than face by face, for a little less cover.
    void AddConvexOccluder(const MeshGeometry& g, const MeshParts& parts, const Mat4& model, bool mirrored);
    // Whether every cell the sphere may cover holds something nearer than the sphere's
    // nearest point: then drawing it would change nothing here, nor on the screen.
    bool Hides(Vector3 center, float radius) const;

    // Holds on to what is drawn so far, and starts a later Begin() for the same view and
    // viewport from it: what stands still in front of a camera that stays put is drawn once.
    void Keep();
    bool Resume(const Camera::View& view, int viewportWidth, int viewportHeight);

    int columns() const { return columns_; }
    int rows() const { return rows_; }
    // The depth of a cell from the bottom left, +infinity where nothing covers it.
    float DepthAt(int column, int row) const;

private:
    struct Point {
        float x, y, inverseZ;
    };
    // Into `layer_`, the occluder's own cells.
    void Rasterise(const Point& a, const Point& b, const Point& c);
    void ClearAlong(Point p, Point q);
    void Merge();
    bool Covered(int x0, int y0, int x1, int y1, float inverseDepth) const;

    // Square tiles of cells, each holding its farthest cell (worked out again when asked
    // for after a face changed it): most of a hidden sphere's cells pass a tile at a time.
    static constexpr int kTile = 8;
    float Tile(int column, int row) const;

    Camera::View view_{};
    int viewportWidth_ = 0, viewportHeight_ = 0;
    int columns_ = 0, rows_ = 0;
    float scaleX_ = 0, scaleY_ = 0;  // from view-space slopes to cells
    std::vector<float> depth_;
    // One occluder's cells before they join the rest (nothing outside its box), and a row
    // of their farthest neighbours.
    std::vector<float> layer_, scratch_;
    int boxX0_ = 0, boxY0_ = 0, boxX1_ = -1, boxY1_ = -1;
    mutable std::vector<float> tiles_;
    mutable std::vector<bool> stale_;
    int tileColumns_ = 0;
    std::vector<Vector3> local_;  // an occluder's vertices in view space
    std::vector<Point> projected_;  // and on the cells, those in front of the near plane
    std::vector<bool> facing_;      // its faces that face the eye
    std::vector<std::pair<Point, Point>> cuts_;  // where the near plane cuts those
    std::vector<Point> hull_;                    // a convex occluder's outline
    struct Kept {
        Camera::View view{};
        int viewportWidth = 0, viewportHeight = 0;
        std::vector<float> depth, tiles;
        std::vector<bool> stale;
    } kept_;
};

}  // namespace engine
