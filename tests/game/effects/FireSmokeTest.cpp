/*
 * Drives fires and smokes cloned from the effect templates, either through SetActive or by moving
 * source boxes onto them, and checks their fades, tint and registry. Light, sound and alpha follow
 * a progress value, slowActivation, which grows frame by frame to about 1 while the hazard is on.
 * ThreatsManager is reached through a static instance made on first use, and it takes in the
 * hazards present when the scene starts. So the tests create hazards first, step a frame, and then
 * try contacts and queries.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

#include "engine/audio/AudioClip.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/ParticleSystem.h"
#include "game/effects/Fire.h"
#include "game/effects/FireSource.h"
#include "game/effects/Smoke.h"
#include "game/effects/SmokeSource.h"
#include "game/effects/ThreatsManager.h"
#include "tests/game/effects/EffectsTestScene.h"

using namespace engine;

namespace {

// Sources start here, clear of the hazards, which stand at x 0 to 30; moving one in then counts as
// a fresh entry.
const Vector3 kAway{50, 0, 0};

class HazardTest : public ::testing::Test, public EffectsTestScene {
protected:
    // A source box as the scenario manager makes them: a kinematic trigger box.
    template <class Source>
    Source* MakeSource(const char* name, Vector3 at = kAway) {
        GameObject* go = Make(name, at);
        go->AddComponent<BoxCollider>()->isTrigger = true;
        // Kinematic, so the box stays where MoveTo puts it and does not fall.
        go->AddComponent<Rigidbody>()->isKinematic = true;
        return go->AddComponent<Source>();
    }
    // The fire's loop is not an asset here: give it a tone so that it can play.
    Fire* MakeFire(Vector3 at = {}) {
        GameObject* go = Clone("Prefabs/Effects/CabinFire", at);
        Fire* fire = go ? go->GetComponent<Fire>() : nullptr;
        if (fire) fire->audio->SetClip(std::make_shared<AudioClip>("FireLoop", std::vector<float>(44100, 0.2f), 1, 44100));
        return fire;
    }
    Smoke* MakeSmoke(Vector3 at = {}) {
        GameObject* go = Clone("Prefabs/Effects/CabinSmoke", at);
        return go ? go->GetComponent<Smoke>() : nullptr;
    }
    static void MoveTo(Component* c, Vector3 p) { c->transform().SetPosition(p); }
    // A missing system counts as not emitting, so the positive checks also prove that the part
    // exists.
    static bool Emitting(const Handle<ParticleSystem>& ps) { return ps && ps->emissionEnabled; }
};

}  // namespace

TEST_F(HazardTest, AFireSourceLightsAFireOverOneSecondAndPutsItOutWhenItLeaves) {
    Fire* fire = MakeFire();
    ASSERT_TRUE(fire);
    auto* source = MakeSource<FireSource>("FireSource");
    Frames(2);
    ASSERT_FALSE(fire->activated);
    EXPECT_FALSE(Emitting(fire->flame));
    EXPECT_FALSE(fire->pointLight->enabled());
    EXPECT_FALSE(fire->audio->isPlaying());
    const float fullLight = fire->startLightIntensity;
    ASSERT_GT(fullLight, 0.0f);

    MoveTo(source, {0, 0, 0});
    Frames(1);
    ASSERT_TRUE(fire->activated);
    EXPECT_TRUE(Emitting(fire->flame) && Emitting(fire->sparks) && Emitting(fire->fireCloud));
    EXPECT_TRUE(fire->pointLight->enabled());
    EXPECT_TRUE(fire->audio->isPlaying());
    // 60 frames are 1.2 s, so the loop covers the whole 1 s fade and some frames at full strength.
    for (int frame = 0; frame < 60; ++frame) {
        // Light, sound and flame alpha follow the fade-in (written before this frame's step).
        float applied = fire->intensity * (fire->slowActivation - (fire->slowActivation < 1.0f ? 0.02f : 0.0f));
        float shown = fire->pointLight->intensity / fullLight;
        // The progress can end a little above 1, which the light follows while the volume stops at
        // 1; hence the min on the light's side.
        EXPECT_NEAR(std::min(shown, 1.0f), fire->audio->volume(), 1e-5);  // a source caps at 1
        EXPECT_NEAR(fire->flame->startColor.a, shown, 1e-5);
        if (frame == 24) {
            // The contact frame already advanced the fade, so frame 24 is the 25th step: 25 x 0.02
            // = 0.5. The shown value may trail by one step, which the 0.021 below allows.
            EXPECT_NEAR(fire->slowActivation, 0.5f, 1e-3);
            EXPECT_NEAR(shown, applied, 0.021);
        }
        Frames(1);
    }
    EXPECT_GE(fire->slowActivation, 1.0f);
    EXPECT_LT(fire->slowActivation, 1.021f);  // the last step may carry it a little past 1
    EXPECT_NEAR(fire->pointLight->intensity, fullLight * fire->GetUsedIntensity(), 1e-4);

    MoveTo(source, kAway);
    Frames(1);
    EXPECT_FALSE(fire->activated);
    EXPECT_FALSE(Emitting(fire->flame));
    EXPECT_FALSE(fire->pointLight->enabled());
    EXPECT_FALSE(fire->audio->isPlaying());
    // Going out clears the progress, so a later entry fades in from 0 and not from where it stood.
    EXPECT_EQ(fire->slowActivation, 0.0f);
}

TEST_F(HazardTest, SwitchingAHazardToItsOwnStateChangesNothing) {
    Fire* fire = MakeFire();
    Frames(1);
    fire->SetActive(true);
    // 0.6 s, part-way through the fade, so a restart by the second SetActive would show in both
    // the progress and the playing time.
    Frames(30);
    float progress = fire->slowActivation;
    double played = fire->audio->time();
    fire->SetActive(true);
    EXPECT_EQ(fire->slowActivation, progress);
    EXPECT_EQ(fire->audio->time(), played);  // the sound did not restart
    // Off and on again: the fire fades in anew.
    fire->SetActive(false);
    fire->SetActive(true);
    EXPECT_EQ(fire->slowActivation, 0.0f);
}

TEST_F(HazardTest, ContactsAreNotCountedTheFirstToLeaveSwitchesOff) {
    Fire* fire = MakeFire();
    Smoke* smoke = MakeSmoke({10, 0, 0});
    auto* fireA = MakeSource<FireSource>("FireA");
    auto* fireB = MakeSource<FireSource>("FireB");
    auto* smokeA = MakeSource<SmokeSource>("SmokeA");
    auto* smokeB = MakeSource<SmokeSource>("SmokeB");
    Frames(1);
    MoveTo(fireA, {0, 0, 0});
    // The 0.2 offset keeps B overlapping the same hazard as A, so both are in contact when A
    // leaves.
    MoveTo(fireB, {0, 0.2f, 0});
    MoveTo(smokeA, {10, 0, 0});
    MoveTo(smokeB, {10, 0.2f, 0});
    Frames(2);
    ASSERT_TRUE(fire->activated);
    ASSERT_TRUE(smoke->activated);

    MoveTo(fireA, kAway);
    MoveTo(smokeA, kAway);
    // Three frames with B still inside show that lasting contact does not relight a hazard; that
    // takes a new entry.
    Frames(3);
    EXPECT_FALSE(fire->activated) << "B still touches the fire, but A's exit put it out";
    EXPECT_FALSE(smoke->activated);
    EXPECT_FALSE(smoke->mySmokeSource);

    MoveTo(fireA, {0, 0, 0});
    Frames(1);
    EXPECT_TRUE(fire->activated) << "only a new entry lights it again";
}

TEST_F(HazardTest, ASmokeShowsTheDensityOfTheSourceThatTouchesIt) {
    Smoke* smoke = MakeSmoke();
    ASSERT_TRUE(smoke && smoke->cabinSmokeMat);
    auto* source = MakeSource<SmokeSource>("Smoke_Internal");
    source->density = 0.4f;
    const float startAlpha = smoke->startCabinSmokeAlpha;
    // 0xB4 is 180, and 180 / 255 is about 0.706.
    EXPECT_NEAR(startAlpha, 0xB4 / 255.0f, 1e-5);
    Frames(1);
    MoveTo(source, {0, 0, 0});
    Frames(1);
    ASSERT_TRUE(smoke->activated);
    ASSERT_EQ(smoke->mySmokeSource.get(), source);
    // Progress grows by 0.02 / 5 = 0.004 a frame, so 250 frames fill it and 300 run past the end.
    for (int frame = 0; frame < 300; frame += 50) {
        Frames(50);
        // This frame's alpha used the progress before its own step.
        float progress = std::min(1.0f, smoke->slowActivation) - (smoke->slowActivation < 1.0f ? 0.004f : 0.0f);
        float alpha = smoke->cabinSmokeMat->GetColor("_TintColor").a;
        // Alpha is start alpha x density x progress: with a slowActivation of 0.204 the frame used
        // 0.2, giving 0.706 x 0.4 x 0.2 = 0.056.
        EXPECT_NEAR(alpha, startAlpha * 0.4f * progress, 1e-3) << "after " << frame + 50 << " frames";
        EXPECT_EQ(smoke->underSmokeMat->GetColor("_TintColor"), smoke->cabinSmokeMat->GetColor("_TintColor"));
    }
    EXPECT_GE(smoke->slowActivation, 1.0f);  // 5 s by default

    // Off and on again it resumes at the density it had reached.
    smoke->SetActive(false);
    // A fire starts again from 0 here; a smoke keeps its progress through the off state.
    smoke->SetActive(true);
    EXPECT_GE(smoke->slowActivation, 1.0f);
    // Two smokes of the same template do not share their material.
    Smoke* other = MakeSmoke({30, 0, 0});
    // Were it shared, the density and tint of one smoke would recolour the other.
    EXPECT_NE(other->cabinSmokeMat, smoke->cabinSmokeMat);
}

TEST_F(HazardTest, SmokeNearABurningFireTakesTheTint) {
    Fire* fire = MakeFire({0, 0, 0});
    fire->activeAtStart = true;
    Smoke* near = MakeSmoke({3, 0, 0});
    // 3 units is inside the 15 unit reach of the tint and 20 is outside, so this smoke shows the
    // untouched colour.
    Smoke* far = MakeSmoke({20, 0, 0});
    fire->SetActive(true);
    near->SetActive(true);
    far->SetActive(true);
    // 1.6 s: the fire has finished its 1 s fade. The smokes are still thin, but the red and blue
    // compared below do not depend on their alpha.
    Frames(80);
    ASSERT_EQ(near->closestFire.get(), fire);
    ASSERT_GE(fire->slowActivation, 1.0f);
    // t = used intensity x (1 - 3 / 15).
    Color expected = Color::Lerp(near->baseMainColor, near->tintMainColor, fire->GetUsedIntensity() * 0.8f);
    Color shown = near->cabinSmokeMat->GetColor("_TintColor");
    EXPECT_NEAR(shown.r, expected.r, 2e-3);
    EXPECT_NEAR(shown.b, expected.b, 2e-3);
    Color plain = far->cabinSmokeMat->GetColor("_TintColor");
    EXPECT_NEAR(plain.r, far->baseMainColor.r, 1e-5);
    EXPECT_NEAR(plain.b, far->baseMainColor.b, 1e-5);
}

TEST_F(HazardTest, WithoutHazardsTheQueriesAnswerNothing) {
    EXPECT_FALSE(ThreatsManager::_instance);
    // A distance query that finds nothing returns -1 and also writes 0 to intensity; the variable
    // is set to 5 beforehand so that the write can be seen.
    float intensity = 5;
    EXPECT_EQ(ThreatsManager::GetClosestFire({0, 0, 0}), nullptr);
    EXPECT_TRUE(ThreatsManager::_instance) << "the first use makes the registry";
    EXPECT_EQ(ThreatsManager::GetDistanceClosestFire({0, 0, 0}, intensity), -1.0f);
    EXPECT_EQ(intensity, 0.0f);
    intensity = 5;
    EXPECT_EQ(ThreatsManager::GetDistanceClosestSmoke({0, 0, 0}, intensity), -1.0f);
    EXPECT_EQ(intensity, 0.0f);
    ThreatsManager::Reset();
}

TEST_F(HazardTest, RegistryQueriesSkipDestroyedHazards) {
    float intensity = 5;
    Fire* near = MakeFire({2, 0, 0});
    Fire* far = MakeFire({6, 0, 0});
    Smoke* smoke = MakeSmoke({1, 0, 0});
    Frames(1);
    EXPECT_EQ(ThreatsManager::GetClosestFire({0, 0, 0}), near);
    // Off fires count for the distance, off smokes with no progress do not.
    EXPECT_FLOAT_EQ(ThreatsManager::GetDistanceClosestFire({0, 0, 0}, intensity), 2.0f);
    EXPECT_EQ(ThreatsManager::GetDistanceClosestSmoke({0, 0, 0}, intensity), -1.0f);
    smoke->SetActive(true);
    Frames(5);
    EXPECT_FLOAT_EQ(ThreatsManager::GetDistanceClosestSmoke({0, 0, 0}, intensity), 1.0f);
    EXPECT_GT(intensity, 0.0f);
    // The smoke stands 1 from the near fire and 5 from the far one, so it holds the near one for
    // its tint when that fire is destroyed below.
    ASSERT_EQ(smoke->closestFire.get(), near);

    // A level script puts out a burnt-out cabin fire; a rewind destroys the smoke too.
    world.Destroy(&near->gameObject());
    Frames(1);
    EXPECT_EQ(ThreatsManager::GetClosestFire({0, 0, 0}), far);
    EXPECT_FLOAT_EQ(ThreatsManager::GetDistanceClosestFire({0, 0, 0}, intensity), 6.0f);
    Frames(2);  // the smoke's tint no longer reads the gone fire
    world.Destroy(&smoke->gameObject());
    Frames(1);
    EXPECT_EQ(ThreatsManager::GetDistanceClosestSmoke({0, 0, 0}, intensity), -1.0f);
    far->SetActive(true);
    ThreatsManager::Reset();
    EXPECT_FALSE(far->activated);
}

TEST_F(HazardTest, TheRegistryFreezesWhenTheSceneStartsAndGoesWithItsScene) {
    Fire* first = MakeFire({4, 0, 0});
    Frames(1);
    ASSERT_TRUE(ThreatsManager::_instance->convertedFire);
    Fire* late = MakeFire({1, 0, 0});  // made during play: a fire, but not registered
    Frames(1);
    // The late fire is nearer, 1 against 4, so returning the first proves that the late one was
    // left out.
    EXPECT_EQ(ThreatsManager::GetClosestFire({0, 0, 0}), first);
    late->SetActive(true);
    ThreatsManager::Reset();
    // Reset works through the registered hazards, so the unregistered fire keeps burning.
    EXPECT_TRUE(late->activated);

    world.Destroy(&ThreatsManager::_instance->gameObject());
    Frames(1);
    EXPECT_FALSE(ThreatsManager::_instance);
    // The first fire is still in the world, yet the registry made by this call does not hold it.
    EXPECT_EQ(ThreatsManager::GetClosestFire({0, 0, 0}), nullptr) << "a new, empty registry";
}

TEST_F(HazardTest, ASmokeSourceDestroyedInsideASmokeLeavesThePlainStrength) {
    Smoke* smoke = MakeSmoke();
    auto* source = MakeSource<SmokeSource>("Smoke_Internal");
    source->density = 0.2f;
    Frames(1);
    MoveTo(source, {0, 0, 0});
    Frames(2);
    ASSERT_EQ(smoke->mySmokeSource.get(), source);
    EXPECT_NEAR(smoke->intensity, 0.2f, 1e-6);
    // The source is not moved away first, so the smoke has to notice that it is gone; the
    // intensity then returns from the density 0.2 to 1.
    world.Destroy(&source->gameObject());
    Frames(2);
    EXPECT_FALSE(smoke->mySmokeSource);
    EXPECT_NEAR(smoke->intensity, 1.0f, 1e-6);
}

TEST(EffectTemplatesTest, TheTemplatesTheEffectsLoadAreWhole) {
    EffectsTestScene scene;
    LogCapture log;
    struct Case {
        const char* path;
        std::function<bool(GameObject&)> carries;
    } cases[] = {
        {"Prefabs/ThreatsManager", [](GameObject& go) { return go.GetComponent<ThreatsManager>() != nullptr; }},
        {"Prefabs/Effects/CabinFire", [](GameObject& go) { return go.GetComponent<Fire>() != nullptr; }},
        {"Prefabs/GameOverFire", [](GameObject& go) { return go.GetComponent<Fire>() != nullptr; }},
        {"Prefabs/Effects/CabinSmoke", [](GameObject& go) { return go.GetComponent<Smoke>() != nullptr; }},
        {"Prefabs/Debris", [](GameObject& go) { return go.transform().childCount() > 0; }},
    };
    for (auto& c : cases) {
        GameObject* clone = Utility::Instantiate(c.path);
        ASSERT_TRUE(clone) << c.path;
        EXPECT_TRUE(c.carries(*clone)) << c.path;
        // A log line naming the path means that loading had a complaint, even if a clone came
        // back.
        EXPECT_FALSE(log.Contains(c.path)) << c.path << ": " << (log.Lines().empty() ? "" : log.Lines().back());
    }
    // Every part a fire and a smoke are built with is there (a missing one is named in the log).
    EXPECT_FALSE(log.Contains("Fire '"));
    EXPECT_FALSE(log.Contains("Smoke '"));
    GameObject* deathFire = Utility::Instantiate("Prefabs/GameOverFire");
    Fire* fire = deathFire->GetComponent<Fire>();
    EXPECT_FALSE(fire->activated) << "the death sequence lights it";
    fire->SetActive(true);
    EXPECT_TRUE(fire->flame->emissionEnabled);
}

TEST_F(HazardTest, AFireBurningAtStartFadesInFromNothing) {
    // What a scene file setting the field does: the creation step sees it.
    world.BeginBatch();
    GameObject* go = world.Instantiate(*Resources::LoadTemplate("Prefabs/Effects/CabinFire"));
    Fire* fire = go->GetComponent<Fire>();
    fire->activeAtStart = true;
    world.EndBatch();
    // Checked before a frame has run: the fire counts as on and its light is enabled, but the
    // strength is still 0.
    EXPECT_TRUE(fire->activated);
    EXPECT_EQ(fire->GetUsedIntensity(), 0.0f);
    EXPECT_TRUE(fire->pointLight->enabled());
    // 1.02 s, one frame more than the fade needs, so float rounding in the sum cannot leave it
    // just short of 1.
    Frames(51);
    EXPECT_GE(fire->slowActivation, 1.0f);
    EXPECT_NEAR(fire->GetUsedIntensity(), 1.0f, 0.021f);
}
