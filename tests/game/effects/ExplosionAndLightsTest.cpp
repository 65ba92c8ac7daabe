/*
 * Steps a small world frame by frame and checks the engine explosion, the emergency strips,
 * one-shot sounds, light flicker and engine spin against the clock. A frame is 0.02 s, so the
 * frame counts are times: 50 of them make one second. Two fixtures build the level objects and let
 * the managers start; the explosion one then puts tones into the audio sources. A test calls the
 * effect, steps the frames and reads the component state directly.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "game/effects/EmergencyLightManager.h"
#include "game/effects/ExplosionManager.h"
#include "game/effects/LightFlickering.h"
#include "game/effects/PlayEffect.h"
#include "game/effects/RotateEngines.h"
#include "game/effects/ShakeCamera.h"
#include "tests/game/effects/EffectsTestScene.h"

using namespace engine;

namespace {

// Builds a mono clip of constant samples at 44100 a second, so the length follows from the sample
// count: 10 seconds give 441000 samples.
AudioClipRef Tone(const char* name, float seconds = 1) {
    return std::make_shared<AudioClip>(name, std::vector<float>(std::size_t(44100 * seconds), 0.1f), 1, 44100);
}

class ExplosionTest : public ::testing::Test, public EffectsTestScene {
protected:
    // The engine explosion of a level: its emitters and light kept inactive by the scene.
    ExplosionManager* MakeExplosion(bool nonFearful) {
        Scenario(true, nonFearful);
        shake = Make("UserCamera")->AddComponent<ShakeCamera>();
        GameObject* root = Make("EngineExplosion");
        for (const char* name : {"Explosion", "Fire", "Smoke"}) {
            GameObject* go = Make(name, {}, root);
            go->AddComponent<ParticleSystem>();
            go->SetActive(false);
        }
        GameObject* light = Make("FireLight", {}, root);
        light->AddComponent<Light>();
        light->SetActive(false);
        // The batch holds back the creation step until EndBatch, so the curve is in place before
        // the manager's creation code runs.
        world.BeginBatch();
        auto* e = root->AddComponent<ExplosionManager>();
        // Shake strength over time: 0 at the start, a flat-topped peak of 2 at 1 s, back to 0 at 3
        // s.
        e->shakeCameraCurve = AnimationCurve({{0, 0}, {1, 2, 0, 0}, {3, 0}});
        world.EndBatch();
        Frames(1);
        // No clip files here: tones stand in so that the sources can play.
        e->explosionSource->SetClip(Tone("EngineExplosion"));
        e->fireSource->SetClip(Tone("EngineFire"));
        // Ten seconds, longer than the roughly 6.5 s between Stop and the engine's switch-off.
        e->landingSource->SetClip(Tone("Landing", 10));
        e->engineSource->SetClip(Tone("Cruise"));
        e->engineSource->Play();
        e->engineShutDown = Tone("EngineShutDown");
        return e;
    }
    ShakeCamera* shake = nullptr;
};

}  // namespace

TEST_F(ExplosionTest, TheExplosionShowsRampsAndShakesForThreeSeconds) {
    ExplosionManager* e = MakeExplosion(false);
    EXPECT_EQ(ExplosionManager::instance.get(), e);
    EXPECT_EQ(e->explosionSource->minDistance(), 20.0f);
    EXPECT_EQ(e->fireSource->minDistance(), 5.0f);
    EXPECT_TRUE(e->fireSource->loop());
    EXPECT_FLOAT_EQ(e->engineSource->volume(), 0.8f);
    EXPECT_EQ(e->lightSource->intensity, 0.0f);
    EXPECT_FALSE(e->smoke->gameObject().activeSelf());

    e->Play();
    EXPECT_TRUE(e->explosionSource->isPlaying());
    EXPECT_TRUE(e->fireSource->isPlaying());
    EXPECT_TRUE(e->smoke->gameObject().activeSelf());
    EXPECT_TRUE(e->lightSource->gameObject().activeSelf());
    e->Play();  // a second one changes nothing
    Frames(50);  // 1 s
    // Volume and smoke alpha rise by 0.05 a second, so 1 s gives 0.05 and full strength takes 20
    // s.
    EXPECT_NEAR(e->fireSource->volume(), 0.05f, 1e-4);
    EXPECT_NEAR(e->smoke->startColor.a, 0.05f, 1e-4);
    EXPECT_NEAR(shake->Intensity(), 2.0f, 1e-3);  // the curve's peak
    EXPECT_GE(e->lightSource->intensity, 0.0f);
    EXPECT_LE(e->lightSource->intensity, 4.0f);
    Frames(110);  // past 3 s the explosion leaves the shake alone
    // 160 frames are 3.2 s, just past the curve's last key. A value set by hand that survives ten
    // more frames shows that the manager has stopped writing the shake.
    shake->SetIntensity(0.3f);
    Frames(10);
    EXPECT_EQ(shake->Intensity(), 0.3f);
    Frames(1000);
    EXPECT_FLOAT_EQ(e->fireSource->volume(), 1.0f);
}

TEST_F(ExplosionTest, StopLandsThenSwitchesOffAndFadesTheShake) {
    ExplosionManager* e = MakeExplosion(false);
    e->Stop();  // not active: nothing
    EXPECT_FALSE(e->landingSource->isPlaying());
    e->Play();
    // 4 s, so the explosion's own shake is over and the value read later belongs to the landing.
    Frames(200);
    e->Stop();
    EXPECT_FALSE(e->activated);
    EXPECT_TRUE(e->landingSource->isPlaying());
    // The checks bracket the switch-off: at 324 frames (6.48 s) the engine still runs, at 326
    // (6.52 s) it is off.
    Frames(324);  // 6.48 s
    EXPECT_TRUE(e->engineSource->isPlaying());
    Frames(2);
    EXPECT_EQ(shake->Intensity(), 1.0f);
    EXPECT_FALSE(e->engineSource->isPlaying());
    EXPECT_FALSE(e->fire->emissionEnabled);
    EXPECT_FALSE(e->lightSource->gameObject().activeSelf());
    Frames(50);
    // One second on, the intensity reads 0 although the fader still reports a fade, and
    // savedIntensity keeps the 1.0 seen at the switch-off.
    EXPECT_EQ(shake->Intensity(), 0.0f);
    EXPECT_TRUE(shake->toZeroFader.IsFading());
    EXPECT_FLOAT_EQ(shake->savedIntensity, 1.0f);
}

TEST_F(ExplosionTest, ResetAfterTheExplosionBurnsAgainAtItsEndValues) {
    ExplosionManager* e = MakeExplosion(false);
    e->Play();
    Frames(1100);  // 22 s: everything at full
    e->Stop();
    Frames(400);
    e->Reset();
    EXPECT_TRUE(e->activated);
    EXPECT_TRUE(e->fireSource->isPlaying());
    EXPECT_TRUE(e->fire->emissionEnabled && e->smoke->emissionEnabled);
    EXPECT_FALSE(e->explosion->emissionEnabled);
    // Zeroed by hand, so that a shake restarted by Reset would show up in the next two frames.
    shake->SetIntensity(0);
    Frames(2);
    EXPECT_FLOAT_EQ(e->fireSource->volume(), 1.0f);
    EXPECT_EQ(shake->Intensity(), 0.0f) << "the explosion's shake does not come back";
}

TEST_F(ExplosionTest, ResetBeforeAnyExplosionDoesNotBlockIt) {
    ExplosionManager* e = MakeExplosion(false);
    // Nothing has played yet, so Reset must leave the manager inactive; if it set activated here,
    // the Play below would be ignored as a second one.
    e->Reset();  // a rewind to before the explosion
    EXPECT_FALSE(e->activated);
    EXPECT_TRUE(e->engineSource->isPlaying());
    EXPECT_FALSE(e->fire->gameObject().activeSelf());
    e->Play();
    EXPECT_TRUE(e->activated);
    EXPECT_TRUE(e->explosionSource->isPlaying());
    EXPECT_TRUE(e->fire->gameObject().activeSelf());
}

TEST_F(ExplosionTest, TheSoftenedModeShutsTheEngineDownInstead) {
    ExplosionManager* e = MakeExplosion(true);
    EXPECT_FALSE(e->fearful);
    e->Play();
    EXPECT_EQ(e->explosionSource->clip()->name(), "EngineShutDown");
    EXPECT_TRUE(e->explosionSource->isPlaying());
    EXPECT_FALSE(e->fire->gameObject().activeSelf());
    EXPECT_FALSE(e->lightSource->gameObject().activeSelf());
    Frames(50);
    // The curve's peak of 2 is scaled by 0.05, giving 0.1; the landing's shake of 1 becomes 0.05
    // by the same factor.
    EXPECT_NEAR(shake->Intensity(), 2.0f * 0.05f, 1e-4);
    e->Stop();
    EXPECT_FLOAT_EQ(e->landingSource->volume(), 0.5f);
    Frames(326);
    EXPECT_FLOAT_EQ(shake->Intensity(), 0.05f);
}

TEST_F(ExplosionTest, ANewSceneDoesNotSeeThePreviousExplosion) {
    ExplosionManager* e = MakeExplosion(false);
    // The static instance outlives a scene, so it must read as empty once its object is destroyed,
    // or the next scene would reach a dead manager.
    world.Destroy(&e->gameObject());
    Frames(1);
    EXPECT_FALSE(ExplosionManager::instance);
}

namespace {

class LightsTest : public ::testing::Test, public EffectsTestScene {
protected:
    LightsTest() {
        a = std::make_shared<Material>(*Shader::Find("Standard"), "StripA");
        b = std::make_shared<Material>(*Shader::Find("Standard"), "StripB");
        a->SetColor("_Color", {1, 0.9f, 0.2f, 1});
        b->SetColor("_Color", {0.2f, 1, 0.3f, 1});
        GameObject* root = Make("EmergencyLights");
        // Three strips share one material and the third has the other, so the manager has to look
        // past repeats to find both.
        for (auto& m : {a, a, b, a}) Make("Strip", {}, root)->AddComponent<MeshRenderer>()->SetSharedMaterial(m);
        lights = root->AddComponent<EmergencyLightManager>();
    }
    float AlphaA() const { return a->GetColor("_Color").a; }

    std::shared_ptr<Material> a, b;
    EmergencyLightManager* lights;
};

}  // namespace

TEST_F(LightsTest, StripsFadeOutAtTheStartAndInWhenSwitchedOn) {
    Frames(1);
    EXPECT_EQ(lights->aMaterial, a);
    EXPECT_EQ(lights->bMaterial, b);
    Frames(12);  // 0.24 s into the 0.5 s fade-out
    EXPECT_GT(AlphaA(), 0.0f);
    EXPECT_LT(AlphaA(), 1.0f);
    lights->On();  // while the fade-out runs: dark at once, then in
    Frames(1);
    // The fade is a half cosine over 0.5 s. One frame is 0.02 / 0.5 = 0.04 of it, which gives
    // about 0.004; carrying on from the interrupted fade-out would give a much higher alpha.
    EXPECT_NEAR(AlphaA(), (1 - std::cos(Mathf::PI * 0.04f)) / 2, 1e-4);
    Frames(24);
    EXPECT_FLOAT_EQ(AlphaA(), 1.0f);
    EXPECT_FLOAT_EQ(b->GetColor("_Color").a, 1.0f);
    EXPECT_FLOAT_EQ(b->GetColor("_Color").g, 1.0f);
    lights->Off();
    Frames(30);
    EXPECT_FLOAT_EQ(AlphaA(), 0.0f);

    world.Destroy(&lights->gameObject());
    Frames(1);
    EXPECT_EQ(a->GetColor("_Color"), Color(1, 0.9f, 0.2f, 1)) << "shared materials get their colour back";
}

TEST(SmallEffectsTest, PlayEffectPlaysOnlyClipsItHas) {
    EffectsTestScene scene;
    GameObject* go = scene.Make("ButtonSound");
    auto* source = go->AddComponent<AudioSource>();
    source->SetPlayOnAwake(false);
    source->SetClip(Tone("Click", 5));
    auto* effect = go->AddComponent<PlayEffect>();
    effect->audioClips = {Tone("A", 5), Tone("B", 5)};
    auto clicks = [&] {
        int n = 0;
        for (auto& v : source->oneShots()) n += v.clip->name() == "Click";
        return n;
    };
    // These are the indexes just outside a list of two; they must be ignored.
    for (int i : {-1, 2}) effect->PlayVectorClips(i);
    EXPECT_FALSE(source->isPlaying());
    effect->PlayVectorClips(1);
    ASSERT_EQ(source->oneShots().size(), 1u);
    EXPECT_EQ(source->oneShots()[0].clip->name(), "B");
    effect->Play();
    EXPECT_EQ(source->oneShots().size(), 2u) << "over what already plays";
    effect->PlayDelayed(0.5f);
    // 0.5 s is 25 frames: at 24 the delayed sound has not started, at 26 it has. The 5 s tones
    // keep the earlier voices in the list meanwhile.
    scene.Frames(24);
    EXPECT_EQ(clicks(), 1);
    scene.Frames(2);
    EXPECT_EQ(clicks(), 2);
}

TEST(SmallEffectsTest, FlickeringStaysInItsBoxAndEnginesSpinAboutUp) {
    EffectsTestScene scene(9);
    GameObject* light = scene.Make("CabinLight", {1, 2, 3});
    auto* flicker = light->AddComponent<LightFlickering>();
    flicker->force = 0.5f;
    EXPECT_EQ(flicker->startTime, std::floor(flicker->startTime));
    GameObject* fan = scene.Make("Fan");
    // The tilt tells the two multiplication orders apart: the spin goes on the left of the start
    // rotation, so it turns about the parent's up and not the fan's own axis.
    fan->transform().SetLocalRotation(Quaternion::Euler(90, 0, 0));
    auto* spin = fan->AddComponent<RotateEngines>();
    spin->speed = 90;
    for (int i = 0; i < 100; ++i) {
        scene.Frames(1);
        // The offset runs from 0 to force on each axis, so the start position is a corner of the
        // box and not its centre.
        Vector3 d = light->transform().position() - Vector3(1, 2, 3);
        for (int axis = 0; axis < 3; ++axis) {
            ASSERT_GE(d[axis], -1e-5f);
            ASSERT_LE(d[axis], 0.5f + 1e-5f);
        }
    }
    Quaternion expected = Quaternion::AngleAxis(-90.0f * Time::time(), Vector3::up()) * Quaternion::Euler(90, 0, 0);
    EXPECT_LT(Quaternion::Angle(fan->transform().localRotation(), expected), 0.01f);
}
