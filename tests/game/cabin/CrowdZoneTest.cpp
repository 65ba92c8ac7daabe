#include <gtest/gtest.h>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Light.h"
#include "engine/render/MeshRenderer.h"
#include "game/cabin/Aisle.h"
#include "game/cabin/CallToHeadCollider.h"
#include "game/cabin/RedirectCollider.h"
#include "game/cabin/TutorialSphere.h"
#include "tests/game/cabin/CabinTestSupport.h"

using namespace engine;

namespace {

// The order of the fields matters: the assets come first, so that the temporary files and the
// person hooks are in place before the world exists and outlast it, and the subtitle line is made
// in the finished world.
class CrowdZoneTest : public ::testing::Test {
protected:
    // A 4 x 4 m aisle zone at the origin whose source holds a 4 s clip at volume 0.6.
    Aisle* MakeZone(bool withClip = true) {
        GameObject* go = world.CreateGameObject("WingsTo1");
        go->transform().SetPosition({0, 1.1f, 0});
        go->transform().SetLocalScale({4, 2.2f, 4});
        source = go->AddComponent<AudioSource>();
        source->SetPlayOnAwake(false);
        source->SetLoop(true);
        source->SetVolume(0.6f);
        if (withClip) source->SetClip(std::make_shared<AudioClip>("Crowd/Test", std::vector<float>(32000, 0.1f), 1, 8000));
        go->AddComponent<BoxCollider>()->isTrigger = true;
        Aisle* zone = go->AddComponent<Aisle>();
        // One step lets the zone start and take over the source's volume, so the source must be
        // fully set up before it.
        world.Step(0.02);
        return zone;
    }
    // People stand inside the zone, in a row along x, or far away.
    void SetPeopleInside(int inside) {
        // The row of people only grows. Those beyond the wanted number stay in the world and are
        // sent to x = 50, from where a later call can bring them back.
        while (int(people.size()) < inside) {
            GameObject* p = world.CreateGameObject("Passenger");
            p->AddComponent<TestPerson>();
            p->AddComponent<CapsuleCollider>()->radius = 0.2f;
            people.push_back(p);
        }
        // They stand 0.1 m apart from x = -1.5, so even 31 people end at x = 1.5, within the
        // zone's half width of 2.
        for (int i = 0; i < int(people.size()); ++i)
            people[std::size_t(i)]->transform().SetPosition(i < inside ? Vector3(-1.5f + 0.1f * float(i), 1, 0)
                                                                       : Vector3(50, 1, 0));
    }
    void NewEvent(std::optional<std::string> subtitle) {
        zone->newAudioEvent = true;
        zone->subtitle = std::move(subtitle);
    }

    CabinTestAssets assets;
    World world;
    SubtitleManager* line = MakeSubtitleLine(world);
    AudioSource* source = nullptr;
    Aisle* zone = nullptr;
    std::vector<GameObject*> people;
};

TEST_F(CrowdZoneTest, PlaysFromTheSecondPersonWithACrowdVolumeAndStopsBelowTwo) {
    zone = MakeZone();
    EXPECT_TRUE(zone->stopped);
    EXPECT_FLOAT_EQ(zone->baseVolume, 0.6f);
    SetPeopleInside(1);
    NewEvent("Evacuate!");
    // After each change of the crowd the world runs for a little over a second before the count is
    // read.
    StepSeconds(world, 1.2);
    EXPECT_EQ(zone->insidePersonsCount, 1);
    EXPECT_FALSE(source->isPlaying());
    EXPECT_TRUE(zone->newAudioEvent);  // pending until a crowd gathers
    EXPECT_EQ(line->shownText(), "");

    SetPeopleInside(2);
    StepSeconds(world, 1.1);
    EXPECT_EQ(zone->insidePersonsCount, 2);
    EXPECT_TRUE(source->isPlaying());
    EXPECT_FALSE(zone->newAudioEvent);
    EXPECT_FALSE(zone->stopped);
    EXPECT_GE(source->pitch(), 0.9f);
    EXPECT_LE(source->pitch(), 1.1f);
    // The volume is the number of people less one, times the base, divided by 15. Two people give
    // 1 × 0.6 / 15 = 0.04, ten give 0.36 and sixteen the full 0.6.
    EXPECT_NEAR(source->volume(), 0.6f / 15, 1e-6);
    EXPECT_EQ(line->shownText(), "Evacuate!");

    SetPeopleInside(10);
    StepSeconds(world, 1.1);
    EXPECT_NEAR(source->volume(), 9 * 0.6f / 15, 1e-6);
    // Thirty-one people would give 30 × 0.6 / 15 = 1.2.
    SetPeopleInside(31);
    StepSeconds(world, 1.1);
    EXPECT_FLOAT_EQ(source->volume(), 1.0f);  // twice the base, capped by the output

    SetPeopleInside(1);
    StepSeconds(world, 1.1);
    EXPECT_FALSE(source->isPlaying());
    EXPECT_TRUE(zone->stopped);
    // The line is emptied by hand, so that the text found at the end can only have come from the
    // zone's new start.
    line->StartNewSubtitle("");

    SetPeopleInside(3);  // back again: no new event, a new start and the subtitle again
    StepSeconds(world, 1.1);
    EXPECT_TRUE(source->isPlaying());
    EXPECT_NEAR(source->volume(), 2 * 0.6f / 15, 1e-6);
    EXPECT_EQ(line->shownText(), "Evacuate!");
}

TEST_F(CrowdZoneTest, ANewEventBringsItsVolumeAndAnAbsentSubtitleLeavesTheLineAlone) {
    zone = MakeZone();
    SetPeopleInside(16);
    // Text from elsewhere is put on the line first, so that an event without a subtitle can be
    // seen to leave it.
    line->StartNewSubtitle("Brace!");
    NewEvent(std::nullopt);
    StepSeconds(world, 1.1);
    EXPECT_FLOAT_EQ(source->volume(), 0.6f);  // 16 people: the full base volume
    EXPECT_EQ(line->shownText(), "Brace!");
    // The zone reads its base from the source when an event arrives. The crowd is still 16, so one
    // step later both the base and the volume are 15 × 0.3 / 15 = 0.3.
    source->SetVolume(0.3f);                     // the next event's volume
    NewEvent("");
    world.Step(0.02);
    EXPECT_FLOAT_EQ(zone->baseVolume, 0.3f);
    EXPECT_FLOAT_EQ(source->volume(), 0.3f);
    EXPECT_EQ(line->shownText(), "");  // the empty text clears the line
}

TEST_F(CrowdZoneTest, AZoneWithoutAClipNeverPlays) {
    zone = MakeZone(false);
    SetPeopleInside(5);
    NewEvent("x");
    // Two rounds of waiting show that the count goes on without a clip, while the event starts
    // nothing.
    StepSeconds(world, 2.2);
    EXPECT_EQ(zone->insidePersonsCount, 5);
    EXPECT_FALSE(source->isPlaying());
    EXPECT_TRUE(zone->stopped);
}

TEST(PlayerZoneTest, RedirectFollowsThePlayerAndCallToHeadLatches) {
    CabinTestAssets assets;
    World world;
    auto makeZone = [&](const char* name, Vector3 at) {
        GameObject* go = world.CreateGameObject(name);
        go->transform().SetPosition(at);
        go->AddComponent<BoxCollider>()->isTrigger = true;
        return go;
    };
    auto* redirect = makeZone("RedirectCollider4R", {0, 1, 0})->AddComponent<RedirectCollider>();
    auto* call = makeZone("CallToHead", {0, 1, 10})->AddComponent<CallToHeadCollider>();
    auto makeBody = [&](bool user) {
        GameObject* go = world.CreateGameObject(user ? "MaleUser" : "Passenger");
        go->AddComponent<TestPerson>()->isUser = user;
        go->AddComponent<Rigidbody>()->isKinematic = true;
        go->AddComponent<CapsuleCollider>()->radius = 0.2f;
        go->transform().SetPosition({20, 1, 0});
        return go;
    };
    GameObject* user = makeBody(true);
    GameObject* other = makeBody(false);
    world.Step(0.02);
    // The other person visits both zones first. Had either one reacted to just anybody, its flag
    // would already be set before the user moves.
    for (Vector3 at : {Vector3(0, 1, 0), Vector3(0, 1, 10)}) {
        other->transform().SetPosition(at);
        StepSeconds(world, 0.06);
    }
    EXPECT_FALSE(redirect->userIsIn);
    EXPECT_FALSE(call->wasTriggeredByUser);

    // The second pass shows that the redirect zone can be entered and left again, whereas the call
    // zone keeps its flag wherever the user goes. Each stop lasts 0.06 s, which is three steps.
    for (int pass = 0; pass < 2; ++pass) {
        user->transform().SetPosition({0, 1, 0});
        StepSeconds(world, 0.06);
        EXPECT_TRUE(redirect->userIsIn);
        user->transform().SetPosition({0, 1, 10});
        StepSeconds(world, 0.06);
        EXPECT_FALSE(redirect->userIsIn);
        EXPECT_TRUE(call->wasTriggeredByUser);
        user->transform().SetPosition({20, 1, 0});
        StepSeconds(world, 0.06);
        EXPECT_TRUE(call->wasTriggeredByUser);
    }
}

TEST(TutorialSphereTest, GlowsWithItsLightOnlyWhileOn) {
    World world;
    GameObject* go = world.CreateGameObject("TutorialSphere");
    auto* renderer = go->AddComponent<MeshRenderer>();
    // The light sits on a child object, so the sphere has to switch something outside its own
    // object.
    auto* light = world.CreateGameObject("Glow", &go->transform())->AddComponent<Light>();
    auto* sphere = go->AddComponent<TutorialSphere>();
    world.Step(0.02);
    sphere->On();
    EXPECT_TRUE(sphere->lighted);
    EXPECT_TRUE(light->enabled());
    // The glow is also a change of shader on the material, so the light and the shader are checked
    // together in each state.
    EXPECT_EQ(renderer->material()->shader().name(), TutorialSphere::kLitShader);
    sphere->Off();
    EXPECT_FALSE(sphere->lighted);
    EXPECT_FALSE(light->enabled());
    EXPECT_EQ(renderer->material()->shader().name(), TutorialSphere::kUnlitShader);
}

}  // namespace
