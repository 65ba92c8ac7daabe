/*
 * Builds small passenger, crew and face models in a test world and checks the look their
 * components give them: clothes, skin, hair, body shape, wounds, lips and softened faces. The
 * fixture makes renderers with as many materials and blend shapes as a test asks for, and named
 * textures, so a choice can be recognised by name. Colours and outfits are read as soon as a
 * creation batch ends, while wounds, lips and faces need frames to pass. The garment counts and
 * the hurt switch are static and outlive a model, so the fixture puts both back.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Random.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "game/effects/AngryFaces.h"
#include "game/effects/CrewPersonalizationManager.h"
#include "game/effects/GarmentManager.h"
#include "game/effects/HighPassengerPersonalizationManager.h"
#include "game/effects/LowPassengerPersonalizationManager.h"
#include "game/effects/TalkingHuman.h"
#include "tests/game/effects/EffectsTestScene.h"

using namespace engine;

namespace {

// The texture's name is what the tests compare later; Picture("Skin0") has the name Skin0 and the
// path Textures/Skin0.
TexturePtr Picture(const std::string& name) { return std::make_shared<Texture>(name, "Textures/" + name); }

class LooksTest : public ::testing::Test, public EffectsTestScene {
protected:
    // The counts steer the colour balancing and carry over between models, so without this reset
    // the test of the first woman would depend on which tests ran before it.
    LooksTest() { GarmentManager::ResetCounts(); }
    ~LooksTest() override {
        // A failed ASSERT leaves a test body early, before it lowers the switch itself. Lowering
        // it here keeps the hurt look out of the tests that follow.
        PassengerPersonalizationManager::globalEnableHurt = false;
        GarmentManager::ResetCounts();
    }

    // A skinned part with the given number of materials and blend shapes.
    SkinnedMeshRenderer* Part(GameObject* model, const std::string& name, int materials, int shapes = 0,
                              const char* shader = "Character/Passenger") {
        std::vector<std::string> names;
        for (int i = 0; i < shapes; ++i) names.push_back("Shape" + std::to_string(i));
        auto* smr = Make(name, {}, model)->AddComponent<SkinnedMeshRenderer>();
        smr->sharedMesh = std::make_shared<Mesh>(name, PrimitiveType::Box, Bounds{}, names);
        std::vector<MaterialPtr> list;
        // Each slot gets a material of its own, so a colour set on one part can't show up on
        // another. The result of Find is dereferenced unchecked: the shader name must be one that
        // exists.
        for (int i = 0; i < materials; ++i) list.push_back(std::make_shared<Material>(*Shader::Find(shader)));
        smr->SetSharedMaterials(list);
        return smr;
    }
    // The index must be below the number of materials the part was made with; shoes and heads have
    // only index 0.
    static Material& Mat(Renderer* r, int i) { return *r->sharedMaterials()[std::size_t(i)]; }

    // A detailed passenger of two body variants, two heads' worth of head textures and
    // two hair styles; its look is drawn when the batch ends, as for a cloned template.
    HighPassengerPersonalizationManager* HighPassenger(const std::string& name, bool female, bool hair = true) {
        // The component is added before its fields are filled and before the parts exist. The
        // batch holds its creation step back until EndBatch, when the lists are complete.
        world.BeginBatch();
        GameObject* model = Make(name);
        auto* look = model->AddComponent<HighPassengerPersonalizationManager>();
        look->female = female;
        for (int v = 0; v < 2; ++v) {
            HighPassengerPersonalizationManager::CharacterVariant variant;
            // Tops and trousers have two materials, cloth first and skin second, and one blend
            // shape for the build. Shoes get one material and no shape, which covers the case
            // where there is nothing to put skin on.
            variant.up = Part(model, "Top" + std::to_string(v), 2, 1);
            variant.mid = Part(model, "Pants" + std::to_string(v), 2, 1);
            variant.down = Part(model, "Shoes" + std::to_string(v), 1);
            // The variant's number is part of the outfit's name, so a test can tell that a top of
            // variant 1 wears Outfit1a or Outfit1b and not an outfit of variant 0.
            variant.outfits = {Picture("Outfit" + std::to_string(v) + "a"), Picture("Outfit" + std::to_string(v) + "b")};
            look->variants.push_back(variant);
        }
        // Four shapes are needed because the hurt test reads the weights at indices 2 and 3.
        look->head = {Part(model, "HEAD_01", 1, 4)};
        if (hair) look->hair = {Part(model, "Hair0", 2), Part(model, "Hair1", 2)};
        look->headTextures = {Picture("Skin0"), Picture("Skin1")};
        look->hairTextures = {Picture("HairTex")};
        look->hurtTextures = {Picture("Wound0"), Picture("Wound1"), Picture("Wound2"), Picture("Wound3")};
        // The vest is put in none of the look's lists, yet it has blend shapes, so it shows
        // whether the body-shape weight is kept off parts that merely belong to the model.
        Part(model, "LifeVest", 1, 2);
        world.EndBatch();
        return look;
    }
};

}  // namespace

// Which variant is shown is not fixed here, so the test goes through upEnabled, midEnabled and the
// like to find the visible part, and checks ranges where the exact value may vary.
TEST_F(LooksTest, AFirstDetailedWomanWearsTheBalancedColoursAndASkinOfHerOwn) {
    auto* look = HighPassenger("Passenger 1", true);
    EXPECT_TRUE(look->highQuality);
    // One of each part group shows.
    for (auto* group : {&look->up, &look->mid, &look->down, &look->hair}) {
        int shown = 0;
        for (auto& part : *group) shown += part->enabled();
        EXPECT_EQ(shown, 1);
    }
    // The first woman of a run: a black top (saturation 0, brightness at most 0.2) over
    // blue trousers, both with the alpha the balancing hands out.
    Renderer* top = look->up[std::size_t(look->upEnabled)].get();
    Renderer* pants = look->mid[std::size_t(look->midEnabled)].get();
    Color topColour = Mat(top, 0).GetColor("_MainColor");
    EXPECT_EQ(topColour.a, 0.0f);
    // With no saturation the channels are equal, so comparing red with blue is enough to tell a
    // grey from a tint.
    EXPECT_EQ(topColour.r, topColour.b);
    EXPECT_LE(topColour.r, 0.2f);
    Color pantsColour = Mat(pants, 0).GetColor("_MainColor");
    EXPECT_GT(pantsColour.b, pantsColour.r);
    // The count is exactly 1 only because the fixture cleared it and a single passenger has been
    // dressed since.
    EXPECT_EQ(GarmentManager::colorObservedFrequencies[0][0][int(GarmentManager::BaseColor::Black)], 1);
    // The outfit is one of its variant's; the skin goes on the second material and the head.
    std::string outfit = Mat(top, 0).GetTexture("_Diffuse")->name();
    // Searching backwards from position 0 can match only at the start, so this is a prefix test:
    // with upEnabled 1, Outfit1b passes and Outfit0b fails.
    EXPECT_EQ(outfit.rfind("Outfit" + std::to_string(look->upEnabled), 0), 0u) << outfit;
    Color skin = Mat(top, 1).GetColor("_MainColor");
    EXPECT_EQ(Mat(look->head[0].get(), 0).GetColor("_MainColor"), skin);
    EXPECT_EQ(skin.a, 1.0f);
    // The lower bound is about 0.4055 (0.3255 + 0.08); the last term only allows for float
    // rounding.
    EXPECT_GE(skin.r, 83 / 255.0f + 0.08f - 1e-5f);
    // Hair: white on its own texture, the top's colour on its second material.
    Renderer* hair = look->hair[std::size_t(look->hairEnabled)].get();
    EXPECT_EQ(Mat(hair, 0).GetColor("_MainColor"), Color::white());
    EXPECT_EQ(Mat(hair, 1).GetColor("_MainColor"), topColour);
    // One body-shape weight for every part with a blend shape, but the life vest.
    float shape = look->bodyParts[0]->GetBlendShapeWeight(0);
    EXPECT_GE(shape, 0.0f);
    EXPECT_LE(shape, 70.0f);
    for (auto& part : look->bodyParts) {
        if (part->blendShapeCount() >= 1) {
            EXPECT_EQ(part->GetBlendShapeWeight(0), part->gameObject().name() == "LifeVest" ? 0.0f : shape);
        }
    }
    // Shoes have a single material: their second-material dressing changed nothing.
    Renderer* shoes = look->down[std::size_t(look->downEnabled)].get();
    EXPECT_NE(Mat(shoes, 0).GetColor("_MainColor"), skin);
    float s = look->transform().localScale().x;
    EXPECT_GE(s, 0.9825f - 1e-5f);
    EXPECT_LE(s, 1.0385f + 1e-5f);
}

TEST_F(LooksTest, AModelWithoutHairShowsNone) {
    auto* look = HighPassenger("Passenger 2", false, false);
    // The index reads 0 even though the hair list is empty, so it must not be used on the list
    // without checking that there is hair.
    EXPECT_EQ(look->hairEnabled, 0);
    float s = look->transform().localScale().x;
    EXPECT_GE(s, 0.95f - 1e-5f);
    EXPECT_LE(s, 1.0f + 1e-5f);
}

// Two passengers share a name but differ in sex, which shows that the wound follows the name. Hurt
// is applied in a frame step, so localEnableHurt can still be changed after the model has been
// made.
TEST_F(LooksTest, TheHurtLookIsTheSameForTheSameNameAndLeavesTheSharedRandomAlone) {
    auto wound = [](HighPassengerPersonalizationManager* look) {
        return Mat(look->head[0].get(), 0).GetTexture("_Hurt");
    };
    auto face = [](HighPassengerPersonalizationManager* look, int shape) {
        return look->head[0].As<SkinnedMeshRenderer>()->GetBlendShapeWeight(shape);
    };
    auto* a = HighPassenger("Passenger 7", true);
    auto* b = HighPassenger("Passenger 7", false);
    auto* redirect = HighPassenger("Passenger redirect", false);
    auto* noWounds = HighPassenger("Passenger 9", true);
    noWounds->localEnableHurt = false;
    Frames(1);
    EXPECT_FALSE(wound(a));

    // The value drawn after the hurt frame is compared with the first value after seeding with 77
    // again. If the frame had drawn from the shared source or reseeded it, the two would differ.
    Random::InitState(77);
    PassengerPersonalizationManager::globalEnableHurt = true;
    Frames(1);
    float afterHurt = Random::value();
    ASSERT_TRUE(wound(a));
    EXPECT_EQ(wound(a)->name(), wound(b)->name());
    EXPECT_TRUE(a->hurtEnabled);
    EXPECT_FALSE(wound(noWounds)) << "no wound, but the pained face";
    EXPECT_EQ(face(noWounds, 3), 100.0f);
    EXPECT_EQ(face(a, 3), 100.0f);
    // This passenger shows shape 2 and keeps shape 3 at zero, so the pained face is not the same
    // shape for everybody.
    EXPECT_EQ(face(redirect, 2), 100.0f);
    EXPECT_EQ(face(redirect, 3), 0.0f);
    Random::InitState(77);
    EXPECT_EQ(Random::value(), afterHurt) << "the shared random source was not reseeded";

    // Applied once, and not taken back when the switch falls.
    PassengerPersonalizationManager::globalEnableHurt = false;
    Frames(1);
    EXPECT_TRUE(wound(a));
}

TEST_F(LooksTest, ALowDetailPassengerBlendsItsBodyAndTakesAWoundOnlyWhenAllowed) {
    for (bool allowed : {true, false}) {
        world.BeginBatch();
        GameObject* model = Make(allowed ? "Low 1" : "Low 2");
        auto* look = model->AddComponent<LowPassengerPersonalizationManager>();
        look->outfits = {Picture("LowOutfit")};
        look->hurtTextures = {Picture("LowWound")};
        look->localEnableHurt = allowed;
        SkinnedMeshRenderer* body = Part(model, "Body", 1, 2);
        Part(model, "LifeVestLow", 1, 2);  // not the body, though it comes last
        world.EndBatch();
        EXPECT_FALSE(look->highQuality);
        ASSERT_EQ(look->skinnedMesh.get(), body);
        float w1 = body->GetBlendShapeWeight(1), w0 = body->GetBlendShapeWeight(0);
        EXPECT_LE(w1, 70.0f);
        // The two weights share a budget of 70: with 50 on shape 1, at most 20 is left for shape
        // 0. The small margin covers float rounding.
        EXPECT_LE(w0, 70.0f - w1 + 1e-4f);
        EXPECT_EQ(Mat(body, 0).GetTexture("_Diffuse")->name(), "LowOutfit");
        EXPECT_EQ(Mat(body, 0).GetColor("_MainColor").a, 1.0f);
        // The switch is raised and lowered within each pass, so the second model is created with
        // it down, just as the first was.
        PassengerPersonalizationManager::globalEnableHurt = true;
        Frames(1);
        EXPECT_EQ(bool(Mat(body, 0).GetTexture("_Hurt")), allowed);
        PassengerPersonalizationManager::globalEnableHurt = false;
    }
}

TEST_F(LooksTest, ACrewModelGetsOneHairStyleAndASkinTint) {
    world.BeginBatch();
    GameObject* model = Make("Stewardess");
    auto* look = model->AddComponent<CrewPersonalizationManager>();
    look->female = true;
    SkinnedMeshRenderer* body = Part(model, "Body", 1, 1, "Standard");
    look->hair = {Part(model, "HairA", 1, 0, "Standard"), Part(model, "HairB", 1, 0, "Standard")};
    look->skinTextures = {Picture("CrewSkin")};
    look->hairTextures = {Picture("CrewHair")};
    world.EndBatch();
    EXPECT_EQ(int(look->hair[0]->enabled()) + int(look->hair[1]->enabled()), 1);
    // Crew parts use the Standard shader, so the texture is read from _MainTex and not from
    // _Diffuse as on passengers.
    EXPECT_EQ(Mat(body, 0).GetTexture("_MainTex")->name(), "CrewSkin");
    EXPECT_GE(Mat(body, 0).color().r, 83 / 255.0f + 0.08f - 1e-5f);
    Renderer* hair = look->hair[std::size_t(look->hairEnabled)].get();
    EXPECT_EQ(Mat(hair, 0).color(), Color::white());
    EXPECT_EQ(Mat(hair, 0).GetTexture("_MainTex")->name(), "CrewHair");
}

TEST_F(LooksTest, LipsFollowTheSoundAndCloseAtOnceWhenItStops) {
    // The window shrinks with the sample rate to cover a similar stretch of sound: 4096 samples at
    // 44100 Hz and 2048 at 22050 Hz are both about 93 ms, and 4096 at 48000 Hz about 85 ms.
    EXPECT_EQ(TalkingHuman::WindowFor(44100), 4096);
    EXPECT_EQ(TalkingHuman::WindowFor(48000), 4096);
    EXPECT_EQ(TalkingHuman::WindowFor(22050), 2048);

    GameObject* person = Make("Passenger 3");
    // The face sits two levels below the person, so the lips have to search deeper than the direct
    // children.
    SkinnedMeshRenderer* face = Part(Make("Head", {}, person), "HEAD_01", 1, 2);
    auto* voice = person->AddComponent<AudioSource>();
    voice->SetPlayOnAwake(false);
    // A constant signal of 0.01 makes the loudest possible level known in advance. The clip lasts
    // 4 s, so it can't run out during the frames below.
    voice->SetClip(std::make_shared<AudioClip>("Speech", std::vector<float>(44100 * 4, 0.01f), 1, 44100));
    auto* lips = person->AddComponent<TalkingHumanPassenger>();
    Frames(1);
    ASSERT_EQ(lips->head.get(), face);
    voice->Play();
    Frames(30);
    EXPECT_GT(lips->level, 0.0f);
    EXPECT_LE(lips->level, 0.01f);
    // The mouth's weight is the level times 600, so the full level of 0.01 opens it to 6.
    EXPECT_NEAR(face->GetBlendShapeWeight(1), lips->level * 100 * 6, 1e-4);
    float level = lips->level;
    Frames(10);
    EXPECT_GT(lips->level, level) << "moving towards the sound's level";
    voice->Stop();
    Frames(1);
    // Opening is gradual, but a single frame after the stop is enough to bring the weight to
    // exactly zero.
    EXPECT_EQ(face->GetBlendShapeWeight(1), 0.0f);
}

TEST_F(LooksTest, TheSoftenedModeCalmsAngryFaces) {
    for (bool softened : {false, true}) {
        Scenario(false, softened);
        GameObject* model = Make("Angry");
        SkinnedMeshRenderer* face = model->AddComponent<SkinnedMeshRenderer>();
        // The angry shape lies at index 1 behind another one, so calming only the first shape
        // would leave the 80 in place.
        face->sharedMesh = std::make_shared<Mesh>("Face", PrimitiveType::Box, Bounds{}, std::vector<std::string>{"a", "Angry"});
        face->SetBlendShapeWeight(1, 80);
        model->AddComponent<AngryFaces>();
        Frames(1);
        EXPECT_EQ(face->GetBlendShapeWeight(1), softened ? 0.0f : 80.0f);
    }
}
