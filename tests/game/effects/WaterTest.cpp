/*
 * Checks the water effects: jets that spray and sound, a rising line that floods doors, the
 * lifting of the water plane in a ditching or a drowning, and the camera under water. The managers
 * write an intensity into their jets over time, and each jet turns it into particles and volume on
 * a frame step. Most effects find their objects by name and start only after Play or
 * StartActivator, so tests build the scene, step a frame or two, start the effect and then count
 * frames of 0.02 s.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioLowPassFilter.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Log.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/RenderSettings.h"
#include "game/cabin/Door.h"
#include "game/effects/DrownEffect.h"
#include "game/effects/FloorLevelDoorWaterEffectManager.h"
#include "game/effects/UnderWater.h"
#include "game/effects/WaterActivator.h"
#include "game/effects/WaterEffectManager.h"
#include "game/effects/WaterSource.h"
#include "tests/game/effects/EffectsTestScene.h"

using namespace engine;

namespace {

class WaterTest : public ::testing::Test, public EffectsTestScene {
protected:
    // A water jet as the scene templates make them: an emitter, and a sound when it has a clip.
    WaterSource* MakeJet(const std::string& name, GameObject* parent, float intensity, bool withSound = false) {
        GameObject* go = Make(name, {}, parent);
        go->AddComponent<ParticleSystem>();
        world.BeginBatch();  // fields first, then the creation step, as a scene file does
        auto* jet = go->AddComponent<WaterSource>();
        jet->intensity = intensity;
        if (withSound) {
            // The sound is added inside the batch, so it is there when the jet's creation step
            // runs. Play on awake is off, so anything heard was started by the jet.
            go->AddComponent<AudioSource>()->SetPlayOnAwake(false);
            jet->clip = std::make_shared<AudioClip>("WaterLoop", std::vector<float>(44100, 0.1f), 1, 44100);
        }
        world.EndBatch();
        return jet;
    }
    // The effects look the plane up under this name, so a test that leaves the plane out covers
    // the case without water.
    GameObject* WaterPlane(float y = 0) { return Make("Water", {0, y, 0}); }
};

}  // namespace

TEST_F(WaterTest, AWaterSourceShowsAndSoundsItsIntensity) {
    WaterSource* jet = MakeJet("Water_Point", nullptr, 0, true);
    jet->baseVolume = 0.8f;
    Frames(1);
    EXPECT_FALSE(jet->particles->emissionEnabled);
    EXPECT_EQ(jet->particles->startColor, WaterSource::transparent);
    EXPECT_EQ(jet->myAudioSource->priority(), 64);
    EXPECT_TRUE(jet->myAudioSource->loop());

    jet->intensity = 0.5f;
    Frames(1);
    EXPECT_TRUE(jet->particles->emissionEnabled);
    EXPECT_EQ(jet->particles->startColor, Color(1, 1, 1, 0.5f));
    // The volume is the base volume times the intensity, 0.8 times 0.5.
    EXPECT_FLOAT_EQ(jet->myAudioSource->volume(), 0.4f);
    EXPECT_TRUE(jet->myAudioSource->isPlaying());

    jet->intensity = 3;  // clamped by the source itself
    Frames(1);
    // The clamped value is written back to the field, so whoever set 3 reads 1 after the frame.
    EXPECT_EQ(jet->intensity, 1.0f);
    jet->intensity = 0;
    Frames(1);
    EXPECT_FALSE(jet->particles->emissionEnabled);
    EXPECT_FALSE(jet->myAudioSource->isPlaying());
    EXPECT_EQ(jet->myAudioSource->volume(), 0.0f);
}

TEST_F(WaterTest, AFlowingJetLivesAsLongAsTheTemplateSays) {
    GameObject* go = Make("Water_Flow");
    go->AddComponent<ParticleSystem>();
    world.BeginBatch();
    auto* jet = go->AddComponent<WaterSource>();
    jet->kind = Schemas::WaterKindType::Flow;
    jet->length = 2;
    world.EndBatch();
    EXPECT_FLOAT_EQ(jet->particles->startLifetime, 5.0f);
    // The lifetime is worked out once, in the creation step, so the length must be set inside the
    // batch to count.
    jet->length = 10;  // later lengths keep the lifetime of the template
    Frames(2);
    EXPECT_FLOAT_EQ(jet->particles->startLifetime, 5.0f);
}

TEST_F(WaterTest, TheWaterLineRisesLinearlyOverItsTime) {
    auto* line = Make("WaterActivator")->AddComponent<WaterActivator>();
    line->startY = -1;
    line->stopY = 1;
    line->totalTime = 2;
    EXPECT_EQ(WaterActivator::waterActivatorInstance.get(), line);
    Frames(10);
    EXPECT_EQ(line->transform().localPosition(), Vector3(0, -1, 0)) << "waits until started";
    line->StartActivator();
    // Two units in 2 s is one unit a second, so 50 frames bring the line from -1 to 0.
    Frames(50);  // 1 s of 2
    EXPECT_NEAR(line->transform().localPosition().y, 0.0f, 1e-4);
    EXPECT_FALSE(line->reachedMaxLevel);
    Frames(50);
    EXPECT_NEAR(line->transform().localPosition().y, 1.0f, 1e-4);
    // The flag is checked one frame after the height, so code that waits for it must not expect it
    // in the very frame the line arrives.
    Frames(1);
    EXPECT_TRUE(line->reachedMaxLevel);
    EXPECT_EQ(line->transform().localPosition(), Vector3(0, 1, 0));
}

TEST_F(WaterTest, TheRisingLineMakesADoorItReachesUnusableAndThePourBegins) {
    Scenario(true);
    GameObject* exit = Make("1L", {0, 1, 0});
    exit->AddComponent<BoxCollider>()->isTrigger = true;
    auto* door = exit->AddComponent<Door>();
    door->isFloorLevel = true;
    GameObject* pour = Make("FloorLevelExitWaterEffects", {}, exit);
    auto* jets = pour->AddComponent<FloorLevelDoorWaterEffectManager>();
    WaterSource* jet = MakeJet("Jet", pour, 1);

    GameObject* lineObject = Make("WaterActivator");
    lineObject->transform().SetLocalScale({10, 0.2f, 10});
    lineObject->AddComponent<BoxCollider>()->isTrigger = true;
    // The line is placed by its script, so its body is kinematic and no force can carry it off.
    lineObject->AddComponent<Rigidbody>()->isKinematic = true;
    auto* line = lineObject->AddComponent<WaterActivator>();
    line->startY = -2;
    line->stopY = 2;
    // Four units in 4 s make one unit a second, which turns the frame counts below straight into
    // heights.
    line->totalTime = 4;
    Frames(1);
    ASSERT_EQ(door->myWaterEffectManager.get(), jets);
    // The door is made openable by hand after it has started, so that the later loss can be put
    // down to the water.
    door->openable = true;
    line->StartActivator();
    Frames(100);  // 2 s: the line is at 0, below the door
    EXPECT_TRUE(door->openable);
    EXPECT_EQ(jet->intensity, 0.0f);
    Frames(40);  // 0.8 m up: it reaches the door's box
    EXPECT_FALSE(door->openable);
    EXPECT_TRUE(door->isUnderWater);
    EXPECT_TRUE(jets->activated);
    Frames(300);  // 6 s of the door's 12
    // The margin is wide because the pour began at some frame within the 40 above: 0.05 of the 12
    // s ramp allows for 30 frames.
    EXPECT_NEAR(jet->intensity, 0.5f, 0.05f);
}

TEST_F(WaterTest, AWaterLineWithoutTimeJumpsToTheTop) {
    auto* line = Make("WaterActivator")->AddComponent<WaterActivator>();
    line->startY = 0;
    line->stopY = 3;
    // A zero time can't be divided by to get a progress, so the line has to go to its top without
    // one.
    line->totalTime = 0;
    line->StartActivator();  // before the scene starts: the start step keeps it
    Frames(1);
    EXPECT_EQ(line->transform().localPosition(), Vector3(0, 3, 0));
    EXPECT_TRUE(line->reachedMaxLevel);
}

TEST_F(WaterTest, TheDitchingEffectRampsItsJetsAndRaisesThePlaneOnce) {
    Scenario(true);
    GameObject* water = WaterPlane(0);
    GameObject* foamStart = Make("FakeFoam_Start", {0, 0, 0});
    Make("FakeFoam_End", {0, 0, 20});
    GameObject* effect = Make("DitchingWater");
    auto* manager = effect->AddComponent<WaterEffectManager>();
    // The 0.8 set here is the jet's goal: the manager takes it over at its start, turns the jet
    // off and later ramps back up to it.
    WaterSource* jet = MakeJet("Jet", effect, 0.8f);
    Frames(2);  // starts (jets off), then finds the plane
    EXPECT_EQ(jet->intensity, 0.0f);
    manager->Play();
    Frames(250);  // 5 s of 10
    EXPECT_NEAR(jet->intensity, 0.4f, 1e-3);
    // The plane rises by only 0.1 in all, so half way is 0.05.
    EXPECT_NEAR(water->transform().localPosition().y, 0.05f, 1e-3);  // eased: half way at half time
    EXPECT_NEAR(foamStart->transform().position().z, 10.0f, 0.05f);
    // A restart would send the jets back to zero.
    manager->Play();  // a second start changes nothing
    Frames(1);
    // One more frame adds 0.8 times 0.002, or 0.0016, which the wider margin lets through.
    EXPECT_NEAR(jet->intensity, 0.4f, 3e-3);
    Frames(300);
    EXPECT_FLOAT_EQ(jet->intensity, 0.8f);
    EXPECT_FLOAT_EQ(water->transform().localPosition().y, 0.1f);
}

TEST_F(WaterTest, WaterEffectsStayOffAwayFromWater) {
    Scenario(false);
    GameObject* water = WaterPlane(0);
    GameObject* effect = Make("DoorJets");
    auto* door = effect->AddComponent<FloorLevelDoorWaterEffectManager>();
    WaterSource* jet = MakeJet("Jet", effect, 1);
    auto* ditching = Make("Ditching")->AddComponent<WaterEffectManager>();
    Frames(1);
    // Both managers are started by hand here, so it is the scenario and not a missing call that
    // keeps the water off.
    door->Play();
    ditching->Play();
    Frames(100);
    // The jet was made with intensity 1 and still reads 0, so it is turned off at the start even
    // where no water effect may run.
    EXPECT_EQ(jet->intensity, 0.0f);
    EXPECT_EQ(water->transform().localPosition().y, 0.0f);
}

TEST_F(WaterTest, TheDoorJetsRampOverTwelveSecondsAndAStoppedEffectStaysStopped) {
    Scenario(true);
    GameObject* effect = Make("FloorLevelExitWaterEffects");
    auto* door = effect->AddComponent<FloorLevelDoorWaterEffectManager>();
    WaterSource* a = MakeJet("JetA", effect, 1);
    WaterSource* b = MakeJet("JetB", effect, 0.5f);
    Frames(1);
    DoorWaterEffect* contract = door;  // what the door holds
    contract->Play();
    Frames(300);  // 6 s of 12
    EXPECT_NEAR(a->intensity, 0.5f, 2e-3);
    // Each jet ramps to its own goal, so at half time the weaker one stands at half of 0.5.
    EXPECT_NEAR(b->intensity, 0.25f, 1e-3);
    door->Stop();
    float held = a->intensity;
    Frames(50);
    EXPECT_EQ(a->intensity, held);
    door->Play();
    Frames(50);
    EXPECT_EQ(a->intensity, held) << "Play works once per scene";
}

TEST_F(WaterTest, TheDrowningRisesOverEightSecondsAndResetPutsThePlaneBack) {
    Scenario(true);
    GameObject* water = WaterPlane(0.3f);
    GameObject* effectObject = Make("DrownEffect");
    WaterSource* jet = MakeJet("Water_Side", effectObject, 0);
    WaterSource* up = MakeJet("Water_Up", effectObject, 0.7f);
    auto* drown = effectObject->AddComponent<DrownEffect>();
    auto* ditching = Make("Ditching")->AddComponent<WaterEffectManager>();
    Make("FakeFoam_Start");
    Make("FakeFoam_End");
    EXPECT_EQ(DrownEffect::instance.get(), drown);
    Frames(2);
    // The ditching runs for ten frames first, so the plane is already moving when the drowning
    // takes it over.
    ditching->Play();
    Frames(10);
    drown->Play();
    // The start position is taken when Play is called, not at the scene's start, so it includes
    // what the ditching had added to the 0.3.
    Vector3 before = drown->startLocalPosition;
    ASSERT_NEAR(before.y, water->transform().localPosition().y, 1e-6);
    Frames(100);  // 2 s of 8
    // The rise follows half a cosine wave over 8 s. At 2 s c is 0.146, so the plane is up by 0.293
    // of its 2 units and the side jet, three times as fast and capped at 1, stands at 0.439.
    float c = (1 - std::cos(Mathf::PI * 0.25f)) / 2;
    EXPECT_NEAR(water->transform().localPosition().y, before.y + 2 * c, 2e-3) << "the ditching no longer moves it";
    EXPECT_NEAR(jet->intensity, std::min(1.0f, c * 3), 2e-3);
    EXPECT_FLOAT_EQ(up->intensity, 0.7f) << "the upward jet waits for the second half";
    Frames(100);
    EXPECT_FLOAT_EQ(up->intensity, 0.7f);
    Frames(100);  // 6 s: c = 0.8536
    // Past the middle the upward jet gets twice the part of c above a half, here 0.707. The margin
    // is tight enough to tell this from the 0.7 the jet had before.
    EXPECT_NEAR(up->intensity, (0.85355f - 0.5f) * 2, 3e-3);
    Frames(150);
    EXPECT_NEAR(water->transform().localPosition().y, before.y + 2, 1e-4);

    drown->Reset();
    // Reset goes back to where Play found the plane, so the small rise from the ditching stays.
    EXPECT_EQ(water->transform().localPosition(), before);
    EXPECT_EQ(jet->intensity, 0.0f);
    EXPECT_EQ(up->intensity, 0.0f);
    EXPECT_FALSE(drown->activated);
}

TEST_F(WaterTest, TheSoftenedDrowningRisesLessAndSpraysWeaker) {
    Scenario(true, true);
    GameObject* water = WaterPlane(0);
    GameObject* effectObject = Make("DrownEffect");
    WaterSource* jet = MakeJet("Water_Side", effectObject, 0);
    WaterSource* up = MakeJet("Water_Up", effectObject, 0);
    auto* drown = effectObject->AddComponent<DrownEffect>();
    Frames(2);
    drown->Play();
    // Nine seconds are past the end of the 8 s rise, so these are final values: 1.5 instead of 2
    // units, and jets that stop at 0.6 and 0.2.
    Frames(450);
    EXPECT_NEAR(water->transform().localPosition().y, 1.5f, 1e-4);
    EXPECT_NEAR(jet->intensity, 0.6f, 1e-4);
    EXPECT_NEAR(up->intensity, 0.2f, 1e-4);
}

TEST_F(WaterTest, DrowningWithoutAWaterPlaneDoesNothingHarmful) {
    Scenario(true);
    auto* drown = Make("DrownEffect")->AddComponent<DrownEffect>();
    Frames(2);
    // The capture has to exist before Play, or the message would be missed.
    LogCapture log;
    drown->Play();
    EXPECT_TRUE(log.Contains("no water plane"));
    EXPECT_FALSE(drown->activated);
    Frames(5);
    // Nothing was started, so Reset has no start position to rely on. These last steps have no
    // expectation of their own and pass if they run through.
    drown->Reset();
    Frames(1);
}

TEST_F(WaterTest, UnderWaterTheCameraIsMuffledAndFogged) {
    // This is a reference, so the checks below see what the effect writes. Known values are set
    // first because they must come back exactly after surfacing.
    auto& fog = RenderSettings::Current();
    fog.fogDensity = 0.02f;
    fog.fogColor = Color(0.5f, 0.6f, 0.7f, 1);
    GameObject* water = WaterPlane(0);
    GameObject* camera = Make("UserCamera", {0, 1, 0});
    GameObject* quad = Make("BlurQuad", {}, camera);
    auto* under = camera->AddComponent<UnderWater>();
    Frames(2);  // starts, then finds the plane and the quad
    ASSERT_TRUE(under->waterSource);
    EXPECT_EQ(under->waterSource->gameObject().name(), "WaterAudioSource");
    // A blend of 0 plays the sound without a position, equally loud wherever the camera is.
    EXPECT_EQ(under->waterSource->spatialBlend(), 0.0f);
    Frames(1);
    EXPECT_FALSE(quad->activeSelf());
    EXPECT_FALSE(under->lowPass->enabled());

    // The camera stays at height 1 and the water is moved instead: at 2 it covers the camera, at 0
    // it frees it again.
    water->transform().SetPosition({0, 2, 0});
    Frames(1);
    EXPECT_TRUE(quad->activeSelf());
    EXPECT_TRUE(under->lowPass->enabled());
    EXPECT_EQ(under->lowPass->cutoffFrequency(), 500.0f);
    EXPECT_EQ(fog.fogDensity, 1.0f);
    EXPECT_EQ(fog.fogColor, Utility::HexToColor("394852"));

    water->transform().SetPosition({0, 0, 0});
    Frames(1);
    EXPECT_FALSE(quad->activeSelf());
    // The cutoff is opened to 20000 Hz as well as the filter being switched off, so no muffling is
    // left in its settings.
    EXPECT_EQ(under->lowPass->cutoffFrequency(), 20000.0f);
    EXPECT_FALSE(under->lowPass->enabled());
    EXPECT_EQ(fog.fogDensity, 0.02f);
    EXPECT_EQ(fog.fogColor, Color(0.5f, 0.6f, 0.7f, 1));
}
