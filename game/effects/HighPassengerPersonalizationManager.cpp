/*
 * Gives a detailed passenger model its look and lets it be recoloured or shown hurt later. Awake
 * spreads the variants into one list per body part, picks from each, and dresses the picks with
 * colours from GarmentManager and one skin tint. It then collects the skinned meshes in bodyParts
 * and varies the body shape. The picked indices stay in members, so RecolorClothes repaints the
 * same parts, while ApplyHurt works on bodyParts. The codec at the end loads, saves and copies a
 * variant.
 */
#include "game/effects/HighPassengerPersonalizationManager.h"

#include <cstdint>
#include <random>
#include <string_view>

#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/render/Material.h"
#include "game/effects/LookDraws.h"

using engine::Color;
using engine::Json;

CABINDRILL_COMPONENT(HighPassengerPersonalizationManager);

namespace {
constexpr int kMaxBodyBlend = 70;

bool Contains(std::string_view s, std::string_view part) { return s.find(part) != std::string_view::npos; }

// A 32-bit FNV-1a hash: the same on every platform and run, unlike std::hash.
std::uint32_t NameHash(std::string_view s) {
    std::uint32_t h = 2166136261u;
    // The hash relies on unsigned arithmetic wrapping at 32 bits. Reading the bytes as unsigned
    // char keeps values above 127 from being sign-extended.
    for (unsigned char c : s) h = (h ^ c) * 16777619u;
    return h;
}
}  // namespace

void HighPassengerPersonalizationManager::Awake() {
    highQuality = true;
    up.clear();
    mid.clear();
    down.clear();
    outfits.clear();
    // The four lists share the variant's index, so a picked index also finds the outfits made for
    // that part. With upEnabled 2 and midEnabled 0, the top uses the outfits of variant 2 and the
    // pants those of variant 0.
    for (auto& v : variants) {
        up.push_back(v.up);
        mid.push_back(v.mid);
        down.push_back(v.down);
        outfits.push_back(v.outfits);
    }
    upEnabled = LookDraws::PickOne(up);
    midEnabled = LookDraws::PickOne(mid);
    downEnabled = LookDraws::PickOne(down);
    headEnabled = LookDraws::PickOne(head);
    hairEnabled = LookDraws::PickOne(hair);

    auto clothes = GarmentManager::CalculateClothesColors(female ? GarmentManager::Gender::Female
                                                                 : GarmentManager::Gender::Male);
    DressClothes(clothes[0], clothes[1], clothes[2]);

    Color skin = LookDraws::SkinTint();
    // One tint serves all skin, so the body matches the head. On the body parts index 1 takes the
    // skin, because DressClothes uses index 0; on the head the skin goes to 0.
    for (auto* part : {LookDraws::At(up, upEnabled), LookDraws::At(mid, midEnabled), LookDraws::At(down, downEnabled)})
        LookDraws::Dress(part, headTextures, 1, skin);
    LookDraws::Dress(LookDraws::At(head, headEnabled), headTextures, 0, skin);
    if (!hair.empty()) {
        LookDraws::Dress(LookDraws::At(hair, hairEnabled), hairTextures, 0, Color::white());
        // Index 1 of the hair takes the outfits and colour of the top, so the list must come from
        // upEnabled and not from hairEnabled.
        LookDraws::Dress(LookDraws::At(hair, hairEnabled), VariantOutfits(upEnabled), 1, clothes[0]);
    }

    bodyParts.clear();
    for (auto* smr : gameObject().GetComponentsInChildren<engine::SkinnedMeshRenderer>(true)) bodyParts.emplace_back(smr);
    // One weight from 0 to 70 is drawn for all meshes, so that the separate parts of a body change
    // shape together. The life vest keeps its own shape.
    float shape = engine::Random::Range(0.0f, float(kMaxBodyBlend));
    for (auto& part : bodyParts)
        if (part->blendShapeCount() >= 1 && part->gameObject().name() != "LifeVest") part->SetBlendShapeWeight(0, shape);

    // Runs last, so the base class starts with the parts picked and bodyParts filled.
    PassengerPersonalizationManager::Awake();
}

const std::vector<engine::TexturePtr>& HighPassengerPersonalizationManager::VariantOutfits(int i) const {
    // Static, so that a reference to it can be returned for an index outside the list, such as -1.
    static const std::vector<engine::TexturePtr> none;
    return i >= 0 && i < int(outfits.size()) ? outfits[std::size_t(i)] : none;
}

void HighPassengerPersonalizationManager::DressClothes(Color top, Color pants, Color shoes) {
    LookDraws::Dress(LookDraws::At(up, upEnabled), VariantOutfits(upEnabled), 0, top);
    LookDraws::Dress(LookDraws::At(mid, midEnabled), VariantOutfits(midEnabled), 0, pants);
    LookDraws::Dress(LookDraws::At(down, downEnabled), VariantOutfits(downEnabled), 0, shoes);
}

void HighPassengerPersonalizationManager::RecolorClothes(float hue, float saturation, float brightness) {
    Color c = engine::HSBColor(hue, saturation, brightness).ToColor();
    DressClothes(c, c, c);
    // The hair has to be repeated here as in Awake, since DressClothes covers only the three body
    // parts.
    if (!hair.empty()) LookDraws::Dress(LookDraws::At(hair, hairEnabled), VariantOutfits(upEnabled), 1, c);
}

void HighPassengerPersonalizationManager::RecolorClothes(GarmentManager::Gender gender, GarmentManager::BaseColor top,
                                                         GarmentManager::BaseColor pants,
                                                         GarmentManager::BaseColor shoes) {
    using G = GarmentManager::Garment;
    // The base colours are given, so their counts do not move, but ChooseGarmentColor still draws
    // the shade at random and may count a band.
    DressClothes(GarmentManager::ChooseGarmentColor(gender, G::Top, top).ToColor(),
                 GarmentManager::ChooseGarmentColor(gender, G::Pants, pants).ToColor(),
                 GarmentManager::ChooseGarmentColor(gender, G::Shoes, shoes).ToColor());
}

void HighPassengerPersonalizationManager::ApplyHurt() {
    const std::string& name = gameObject().name();
    if (localEnableHurt && !hurtTextures.empty()) {
        // A generator of its own, so that a passenger always shows the same wound and
        // the shared random source is left alone for the rest of the run.
        std::mt19937 wounds(NameHash(name) % 5000u);
        // The upper bound needs the check for an empty list above: 0 - 1 would wrap to a huge
        // index. The seed depends only on the name, so equal names show equal wounds, and
        // different names may share one. How the distribution maps the generator's numbers is up
        // to the standard library.
        auto pick = std::uniform_int_distribution<std::size_t>(0, hurtTextures.size() - 1)(wounds);
        for (auto& part : bodyParts)
            if (part && Contains(part->gameObject().name(), "HEAD"))
                for (auto& m : part->materials())
                    if (m) m->SetTexture("_Hurt", hurtTextures[pick]);
    }
    // The pained face shows also on models that may not show wounds.
    for (auto& part : bodyParts)
        if (part && Contains(part->gameObject().name(), "HEAD") && part->blendShapeCount() == 4)
            part->SetBlendShapeWeight(name == "Passenger redirect" ? 2 : 3, 100.0f);
}

void engine::FieldCodec<HighPassengerPersonalizationManager::CharacterVariant>::Read(const Json& j, V& out,
                                                                                    LoadContext& ctx) {
    if (!j.is_object()) return ctx.Error("expected a character variant {\"up\", \"mid\", \"down\", \"outfits\"}");
    // A key that is absent leaves its field in out as it was.
    for (auto& [key, value] : j.items()) {
        if (key == "up") FieldCodec<Handle<Renderer>>::Read(value, out.up, ctx);
        else if (key == "mid") FieldCodec<Handle<Renderer>>::Read(value, out.mid, ctx);
        else if (key == "down") FieldCodec<Handle<Renderer>>::Read(value, out.down, ctx);
        else if (key == "outfits") FieldCodec<std::vector<TexturePtr>>::Read(value, out.outfits, ctx);
        else ctx.Error("character variant: unknown key '" + key + "'");
    }
}

Json engine::FieldCodec<HighPassengerPersonalizationManager::CharacterVariant>::Write(const V& v) {
    // Uses the same four keys that Read accepts, so a saved variant loads again. A new field has
    // to be added to Read, Write and Copy alike.
    return Json{{"up", FieldCodec<Handle<Renderer>>::Write(v.up)},
                {"mid", FieldCodec<Handle<Renderer>>::Write(v.mid)},
                {"down", FieldCodec<Handle<Renderer>>::Write(v.down)},
                {"outfits", FieldCodec<std::vector<TexturePtr>>::Write(v.outfits)}};
}

void engine::FieldCodec<HighPassengerPersonalizationManager::CharacterVariant>::Copy(const V& src, V& dst,
                                                                                    const CloneMap& m) {
    // The renderer handles are copied with the clone map, which a plain assignment would bypass.
    // The outfit textures do not use the map and are simply assigned.
    FieldCodec<Handle<Renderer>>::Copy(src.up, dst.up, m);
    FieldCodec<Handle<Renderer>>::Copy(src.mid, dst.mid, m);
    FieldCodec<Handle<Renderer>>::Copy(src.down, dst.down, m);
    dst.outfits = src.outfits;
}
