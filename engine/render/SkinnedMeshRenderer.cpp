/*
 * Gives a deformable mesh its material, its blend shape weights and the bones its pieces follow.
 * The bone list is built on demand by bones() and kept until the mesh changes. Weights are stored
 * by index; the overloads taking a name turn it into an index through the mesh and pass it on, so
 * the range checks sit in the index versions.
 */
#include "engine/render/SkinnedMeshRenderer.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"

namespace engine {

CABINDRILL_COMPONENT(SkinnedMeshRenderer);

void SkinnedMeshRenderer::Awake() {
    EnsureMaterial(color);
    Renderer::Awake();
}

namespace {
// Depth first: a child's whole subtree is searched before its next sibling, so the first match in
// that order wins when names repeat. The root itself is not compared.
Transform* FindBelow(Transform& root, std::string_view name) {
    for (Transform* c : root.children()) {
        if (c->gameObject().name() == name) return c;
        if (Transform* hit = FindBelow(*c, name)) return hit;
    }
    return nullptr;
}
}  // namespace

const std::vector<Handle<GameObject>>& SkinnedMeshRenderer::bones() {
    // The mesh's address is the cache key: re-parenting or adding bones under the same mesh starts
    // no new search. Without a mesh the list is emptied on each call.
    if (bonesOf_ == sharedMesh.get() && sharedMesh) return bones_;
    bonesOf_ = sharedMesh.get();
    bones_.clear();
    if (!sharedMesh) return bones_;
    Transform& character = transform().parent() ? *transform().parent() : transform();
    std::string missing;
    for (const MeshPiece& p : sharedMesh->pieces()) {
        Transform* bone = FindBelow(character, p.bone);
        // The quotes make the search match whole names: with 'Arm' already listed, a missing 'Ar'
        // is still added, while a second piece on 'Arm' is not.
        if (!bone && missing.find("'" + p.bone + "'") == std::string::npos) missing += " '" + p.bone + "'";
        bones_.emplace_back(bone ? &bone->gameObject() : nullptr);
    }
    if (!missing.empty())
        Debug::LogWarning("SkinnedMeshRenderer on '" + gameObject().name() + "': no bone" + missing + " below '" +
                          character.gameObject().name() + "'");
    return bones_;
}

float SkinnedMeshRenderer::GetBlendShapeWeight(int index) const {
    return index >= 0 && index < blendShapeCount() && std::size_t(index) < weights_.size()
               ? weights_[std::size_t(index)]
               : 0.0f;
}

void SkinnedMeshRenderer::SetBlendShapeWeight(int index, float weight) {
    if (index < 0 || index >= blendShapeCount()) {
        Debug::LogWarning("SkinnedMeshRenderer on '" + gameObject().name() + "': no blend shape " +
                          std::to_string(index) + " (the mesh has " + std::to_string(blendShapeCount()) + ")");
        return;
    }
    // Weights take up room at the first one set, or when loaded, and the list only grows. After a
    // change to a mesh with fewer shapes the surplus stays stored, but the index check in the
    // getter hides it.
    if (weights_.size() < std::size_t(blendShapeCount())) weights_.resize(std::size_t(blendShapeCount()), 0.0f);
    weights_[std::size_t(index)] = weight;
}

float SkinnedMeshRenderer::GetBlendShapeWeight(std::string_view name) const {
    return sharedMesh ? GetBlendShapeWeight(sharedMesh->GetBlendShapeIndex(name)) : 0.0f;
}

void SkinnedMeshRenderer::SetBlendShapeWeight(std::string_view name, float weight) {
    int index = sharedMesh ? sharedMesh->GetBlendShapeIndex(name) : -1;
    if (index < 0) {
        Debug::LogWarning("SkinnedMeshRenderer on '" + gameObject().name() + "': no blend shape named '" +
                          std::string(name) + "'");
        return;
    }
    SetBlendShapeWeight(index, weight);
}

}  // namespace engine
