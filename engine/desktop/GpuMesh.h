#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/desktop/PrimitiveGeometry.h"

namespace engine {

// What every drawn copy of a mesh carries: its placement, colour and shading.
struct MeshInstance {
    float model[16];
    float color[4];
    // x: 1 unlit (light strips, glowing signs), 0 lit; y: wound overlay amount; z: a
    // skinned body's first bone in the bone buffer (its placement then goes unused).
    float params[4];
};

// One shape on the graphics card, drawn many times per call with instance data read
// from a buffer that the caller fills. A geometry with bones is a skinned body: each
// vertex follows its bone's matrix from the scene's bone buffer.
class GpuMesh {
public:
    // A shape without bones may come in pieces too: where each starts in the index list, and the end.
    explicit GpuMesh(const MeshGeometry& geometry, std::vector<int> pieceStarts = {});
    ~GpuMesh();
    GpuMesh(const GpuMesh&) = delete;
    GpuMesh& operator=(const GpuMesh&) = delete;

    // The pieces to draw, a bit each; the last bit stands for every piece from there on.
    using Pieces = std::uint64_t;
    static constexpr int kPieceBits = 64;
    static constexpr Pieces kAllPieces = ~Pieces(0);
    struct Drawn {
        int calls = 0;
        std::size_t triangles = 0;  // of each instance
    };
    // Draws `count` instances starting at instance `first` of the bound instance buffer;
    // only the given pieces (one call for each run of neighbours).
    Drawn DrawInstances(unsigned instanceBuffer, std::size_t first, std::size_t count,
                        Pieces pieces = kAllPieces) const;
    std::size_t triangles() const { return std::size_t(indexCount_) / 3; }

private:
    unsigned vao_ = 0, vbo_ = 0, ibo_ = 0, boneVbo_ = 0;
    int indexCount_ = 0;
    bool skinned_ = false;
    mutable unsigned pointedAt_ = 0;  // the instance buffer its instance inputs read
    // Of a body whose pieces lie one after the other in the index list, or of a shape given
    // its pieces: where each starts, and the end. Empty otherwise: it is then drawn whole.
    std::vector<int> pieceStarts_;
};

}  // namespace engine
