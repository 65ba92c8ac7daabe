/*
 * Uploads a mesh into static buffers once, then draws many instances of it with one call for each
 * run of wanted pieces. The constructor records the vertex layout in a vertex array; DrawInstances
 * binds that array, aims the per-instance inputs at the caller's buffer and issues the calls.
 * Bones decide which inputs are aimed, and support for a base instance decides how often.
 * Construction, drawing and destruction need a current OpenGL context.
 */
#include "engine/desktop/GpuMesh.h"

#include <algorithm>
#include <string_view>
#include <utility>

#include "engine/desktop/Gl.h"

namespace engine {

namespace {
// Vertex inputs of the scene program.
// A skinned body reads its bone where the others read their placement.
enum : GLuint { kPosition = 0, kNormal = 1, kUv = 2, kModel = 3, kBone = 3, kColor = 7, kParams = 8 };

// With a buffer bound, OpenGL reads these pointer arguments as byte offsets into it.
void* Offset(std::size_t bytes) { return reinterpret_cast<void*>(bytes); }

// Drawing from a first instance (OpenGL 4.2, or an extension before): the instance inputs
// then point at the buffer once, instead of again before every call, which costs a
// software renderer its vertex set-up each time.
bool HasBaseInstance() {
    GLint major = 0, minor = 0, count = 0;
    glGetIntegerv(GL_MAJOR_VERSION, &major);
    glGetIntegerv(GL_MINOR_VERSION, &minor);
    if (major > 4 || (major == 4 && minor >= 2)) return true;
    glGetIntegerv(GL_NUM_EXTENSIONS, &count);
    for (GLint i = 0; i < count; ++i)
        if (std::string_view(reinterpret_cast<const char*>(glGetStringi(GL_EXTENSIONS, GLuint(i)))) == "GL_ARB_base_instance")
            return true;
    return false;
}

// Where each piece's faces start in the index list, the pieces in order; empty when a
// piece comes back after another.
std::vector<int> PieceStarts(const MeshGeometry& g) {
    // Each face counts for the bone of its first corner. Faces of bones 0, 0, 2 give {0, 6, 6, 9}:
    // bone 1 gets an empty range, and the last entry closes the list. A face of bone 0 after one
    // of bone 1 gives an empty result.
    std::vector<int> starts;
    for (std::size_t i = 0; i + 2 < g.indices.size(); i += 3) {
        const auto piece = std::size_t(g.bones[g.indices[i]]);
        if (piece + 1 < starts.size()) return {};
        while (starts.size() <= piece) starts.push_back(int(i));
    }
    starts.push_back(int(g.indices.size()));
    return starts;
}
}  // namespace

GpuMesh::GpuMesh(const MeshGeometry& g, std::vector<int> pieceStarts)
    : indexCount_(int(g.indices.size())), skinned_(!g.bones.empty()), pieceStarts_(std::move(pieceStarts)) {
    glGenVertexArrays(1, &vao_);
    glBindVertexArray(vao_);
    glGenBuffers(1, &vbo_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(g.vertices.size() * sizeof(MeshVertex)), g.vertices.data(),
                 GL_STATIC_DRAW);
    glGenBuffers(1, &ibo_);
    // The vertex array remembers this binding, so drawing needs only the array bound.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo_);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(g.indices.size() * sizeof(std::uint32_t)), g.indices.data(),
                 GL_STATIC_DRAW);
    const auto stride = GLsizei(sizeof(MeshVertex));
    glEnableVertexAttribArray(kPosition);
    glVertexAttribPointer(kPosition, 3, GL_FLOAT, GL_FALSE, stride, Offset(offsetof(MeshVertex, position)));
    glEnableVertexAttribArray(kNormal);
    glVertexAttribPointer(kNormal, 3, GL_FLOAT, GL_FALSE, stride, Offset(offsetof(MeshVertex, normal)));
    glEnableVertexAttribArray(kUv);
    glVertexAttribPointer(kUv, 2, GL_FLOAT, GL_FALSE, stride, Offset(offsetof(MeshVertex, uv)));
    if (skinned_) {
        // Starts worked out from the bones replace those passed in.
        pieceStarts_ = PieceStarts(g);
        glGenBuffers(1, &boneVbo_);
        glBindBuffer(GL_ARRAY_BUFFER, boneVbo_);
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(g.bones.size() * sizeof(float)), g.bones.data(), GL_STATIC_DRAW);
        glEnableVertexAttribArray(kBone);
        glVertexAttribPointer(kBone, 1, GL_FLOAT, GL_FALSE, 0, nullptr);
    }
    // A divisor of 1 steps these inputs once per instance. A skinned body starts at kColor, since
    // location 3 holds its bone, which must advance per vertex.
    for (GLuint i = skinned_ ? kColor : kModel; i <= kParams; ++i) {
        glEnableVertexAttribArray(i);
        glVertexAttribDivisor(i, 1);
    }
    glBindVertexArray(0);
}

GpuMesh::~GpuMesh() {
    glDeleteBuffers(1, &ibo_);
    glDeleteBuffers(1, &vbo_);
    if (boneVbo_) glDeleteBuffers(1, &boneVbo_);
    glDeleteVertexArrays(1, &vao_);
}

GpuMesh::Drawn GpuMesh::DrawInstances(unsigned instanceBuffer, std::size_t first, std::size_t count,
                                      Pieces pieces) const {
    Drawn drawn;
    if (count == 0) return drawn;
    // Asked once, at the first draw that has instances, and then kept for all meshes.
    static const bool baseInstance = HasBaseInstance();
    glBindVertexArray(vao_);
    // Without a first instance, the instance inputs start at the batch instead.
    const std::size_t base = baseInstance ? 0 : first * sizeof(MeshInstance);
    // With a base instance the pointers hold for any `first`, so they change only with the buffer.
    // Otherwise they carry the offset of `first` and are set on every call.
    if (!baseInstance || pointedAt_ != instanceBuffer) {
        glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer);
        const auto stride = GLsizei(sizeof(MeshInstance));
        // A matrix input takes four locations, one for each column of four floats.
        for (GLuint c = 0; c < 4 && !skinned_; ++c)
            glVertexAttribPointer(kModel + c, 4, GL_FLOAT, GL_FALSE, stride,
                                  Offset(base + offsetof(MeshInstance, model) + c * 4 * sizeof(float)));
        glVertexAttribPointer(kColor, 4, GL_FLOAT, GL_FALSE, stride, Offset(base + offsetof(MeshInstance, color)));
        glVertexAttribPointer(kParams, 4, GL_FLOAT, GL_FALSE, stride, Offset(base + offsetof(MeshInstance, params)));
        pointedAt_ = instanceBuffer;
    }
    auto draw = [&](int from, int to) {
        if (from >= to) return;
        void* indices = Offset(std::size_t(from) * sizeof(std::uint32_t));
        if (baseInstance)
            glDrawElementsInstancedBaseInstance(GL_TRIANGLES, to - from, GL_UNSIGNED_INT, indices, GLsizei(count),
                                                GLuint(first));
        else
            glDrawElementsInstanced(GL_TRIANGLES, to - from, GL_UNSIGNED_INT, indices, GLsizei(count));
        ++drawn.calls;
        drawn.triangles += std::size_t(to - from) / 3;
    };
    const int total = int(pieceStarts_.size()) - 1;
    if (pieces == kAllPieces || total <= 0) {
        draw(0, indexCount_);
    } else {
        // Pieces from 63 on share the last bit, which also keeps the shift below 64.
        auto shown = [&](int piece) { return (pieces >> std::min(piece, kPieceBits - 1) & 1) != 0; };
        for (int piece = 0; piece < total;) {
            if (!shown(piece)) {
                ++piece;
                continue;
            }
            // Neighbouring shown pieces merge into one call. Starts {0, 6, 6, 9} with mask 5 give
            // indices 0 to 6 and 6 to 9: two calls, three triangles.
            int end = piece + 1;
            while (end < total && shown(end)) ++end;
            draw(pieceStarts_[std::size_t(piece)], pieceStarts_[std::size_t(end)]);
            piece = end;
        }
    }
    glBindVertexArray(0);
    return drawn;
}

}  // namespace engine
