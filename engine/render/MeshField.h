#pragma once
#include <utility>

#include "engine/render/Mesh.h"
#include "engine/render/Renderer.h"

namespace engine {

// A renderer's mesh, read as the pointer it holds; every setting is told to the render pass,
// which then looks again at this renderer alone instead of at every mesh field each frame.
class MeshField {
public:
    MeshField(Renderer& owner, MeshPtr value = nullptr) : owner_(owner), value_(std::move(value)) {}
    MeshField(const MeshField&) = delete;
    MeshField& operator=(const MeshField& other) { return *this = other.value_; }
    MeshField& operator=(MeshPtr value) {
        value_ = std::move(value);
        owner_.MeshSet();
        return *this;
    }
    void reset() { *this = nullptr; }
    operator const MeshPtr&() const { return value_; }
    const MeshPtr& ptr() const { return value_; }
    const Mesh* get() const { return value_.get(); }
    const Mesh* operator->() const { return value_.get(); }
    const Mesh& operator*() const { return *value_; }
    explicit operator bool() const { return bool(value_); }
    friend bool operator==(const MeshField& a, const MeshPtr& b) { return a.value_ == b; }
    friend bool operator==(const MeshField& a, std::nullptr_t) { return !a.value_; }

private:
    Renderer& owner_;
    MeshPtr value_;
};

template <>
struct FieldCodec<MeshField> {
    static void Read(const Json& j, MeshField& out, LoadContext& ctx) {
        MeshPtr v = out;
        FieldCodec<MeshPtr>::Read(j, v, ctx);
        out = v;
    }
    static Json Write(const MeshField& m) { return FieldCodec<MeshPtr>::Write(m); }
    static void Copy(const MeshField& src, MeshField& dst, const CloneMap&) { dst = src; }
};

}  // namespace engine
