#pragma once
#include <vector>

#include "engine/core/Registry.h"
#include "engine/render/Renderer.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "game/effects/GarmentManager.h"
#include "game/effects/PassengerPersonalizationManager.h"

// The high-detail passenger made of separate parts: one of several tops, trousers,
// shoes, heads and hair styles shows, dressed in balanced clothes colours, with a skin
// tint and a body-shape blend of its own.
class HighPassengerPersonalizationManager : public PassengerPersonalizationManager {
public:
    // The top, trousers and shoes of one body variant and the textures that fit it.
    struct CharacterVariant {
        engine::Handle<engine::Renderer> up, mid, down;
        std::vector<engine::TexturePtr> outfits;
    };
    using Parts = std::vector<engine::Handle<engine::Renderer>>;

    // Recolours the chosen top, trousers and shoes (and the hair's second material).
    void RecolorClothes(float hue, float saturation, float brightness);
    void RecolorClothes(GarmentManager::Gender gender, GarmentManager::BaseColor top, GarmentManager::BaseColor pants,
                        GarmentManager::BaseColor shoes);

    std::vector<CharacterVariant> variants;
    Parts up, mid, down;
    std::vector<std::vector<engine::TexturePtr>> outfits;
    Parts head, hair;
    std::vector<engine::TexturePtr> headTextures, hairTextures;
    int upEnabled = 0, midEnabled = 0, downEnabled = 0, headEnabled = 0, hairEnabled = 0;
    std::vector<engine::Handle<engine::SkinnedMeshRenderer>> bodyParts;

    template <class F>
    static void Reflect(F& f) {
        PassengerPersonalizationManager::Reflect(f);
        f("variants", &HighPassengerPersonalizationManager::variants)("head", &HighPassengerPersonalizationManager::head)(
            "hair", &HighPassengerPersonalizationManager::hair)(
            "headTextures", &HighPassengerPersonalizationManager::headTextures)(
            "hairTextures", &HighPassengerPersonalizationManager::hairTextures);
    }

protected:
    void Awake() override;
    void ApplyHurt() override;

private:
    const std::vector<engine::TexturePtr>& VariantOutfits(int index) const;
    void DressClothes(engine::Color top, engine::Color pants, engine::Color shoes);
};

// In files: {"up": "Model/Top1", "mid": "Model/Pants1", "down": "Model/Shoes1",
// "outfits": ["Textures/Outfit1", ...]}.
template <>
struct engine::FieldCodec<HighPassengerPersonalizationManager::CharacterVariant> {
    using V = HighPassengerPersonalizationManager::CharacterVariant;
    static void Read(const Json& j, V& out, LoadContext& ctx);
    static Json Write(const V& v);
    static void Copy(const V& src, V& dst, const CloneMap& m);
};
