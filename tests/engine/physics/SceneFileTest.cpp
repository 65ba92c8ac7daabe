/*
 * Writes small JSON scenes into temporary assets, loads them through the world's scene manager and
 * checks what the physics components made of them. Good values are followed from the loaded fields
 * into a running step and an overlap query. Bad ones must be logged with enough context to find
 * them, and still leave a usable object behind.
 */
#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/core/SceneManager.h"
#include "engine/physics/PhysicsFixture.h"
#include "support/TempAssets.h"

namespace physics_test {
namespace {

// A cabin described in a scene file: a zone the player's body walks into.
const char* kScene = R"({
  "objects": [
    { "name": "Floor", "position": [0, -0.5, 0], "components": [
        { "type": "BoxCollider", "size": [10, 1, 10], "material": { "dynamicFriction": 0.2, "staticFriction": 0.3 } } ] },
    { "name": "RedirectCollider1L", "layer": "AudioZones", "position": [0, 1, 0], "components": [
        { "type": "SphereCollider", "isTrigger": true, "radius": 1.5 } ] },
    { "name": "MaleUser", "layer": "Player", "position": [0, 0, 0], "components": [
        { "type": "Rigidbody", "isKinematic": true, "useGravity": false, "freezeRotation": true, "mass": 70,
          "interpolation": 1 },
        { "type": "CapsuleCollider", "center": [0, 0.9, 0], "radius": 0.3, "height": 1.8, "direction": 1 } ] }
  ]
})";

TEST(PhysicsSceneFile, CollidersAndBodiesReadTheirFields) {
    TempAssets assets;
    assets.Write("Scenes/Zones.json", kScene);
    World world;
    ASSERT_TRUE(world.scenes().LoadScene("Zones"));
    auto* floor = world.Find("Floor")->GetComponent<BoxCollider>();
    ASSERT_TRUE(floor);
    EXPECT_EQ(floor->size, Vector3(10, 1, 10));
    EXPECT_FLOAT_EQ(floor->material->dynamicFriction, 0.2f);
    EXPECT_FLOAT_EQ(floor->material->staticFriction, 0.3f);
    auto* user = world.Find("MaleUser");
    auto* body = user->GetComponent<Rigidbody>();
    ASSERT_TRUE(body);
    EXPECT_TRUE(body->isKinematic);
    EXPECT_FALSE(body->useGravity);
    EXPECT_TRUE(body->freezeRotation);
    EXPECT_FLOAT_EQ(body->mass, 70.0f);
    // The scene file gives this as the plain number 1.
    EXPECT_EQ(body->interpolation, RigidbodyInterpolation::Interpolate);
    auto* capsule = user->GetComponent<CapsuleCollider>();
    EXPECT_EQ(capsule->center, Vector3(0, 0.9f, 0));
    EXPECT_FLOAT_EQ(capsule->height, 1.8f);

    // The capsule spans y 0 to 1.8 and the zone -0.5 to 2.5, so they overlap without moving; two
    // steps must still give a single enter.
    auto* zoneEars = world.Find("RedirectCollider1L")->AddComponent<Listener>();
    for (int i = 0; i < 2; ++i) world.Step(0.02);
    EXPECT_EQ(zoneEars->Take(), Log{"enter MaleUser"});
    // The probe lies within the capsule's lower cap (centre y 0.3, radius 0.3) and also inside the
    // zone, so a count of 1 shows that the layer names were read.
    EXPECT_EQ(world.Service<PhysicsWorld>().OverlapSphere({0, 0.1f, 0}, 0.05f, Layers::GetMask("Player")).size(), 1u);
}

TEST(PhysicsSceneFile, BadFieldsAreReportedWithTheFile) {
    TempAssets assets;
    assets.Write("Scenes/Bad.json", R"({ "objects": [ { "name": "Crate", "components": [
        { "type": "BoxCollider", "material": { "bounce": 1 } },
        { "type": "CapsuleCollider", "direction": 5 } ] } ] })");
    World world;
    // Has to exist before the load to catch what the load logs.
    LogCapture log;
    world.scenes().LoadScene("Bad");
    EXPECT_TRUE(log.Contains("Scenes/Bad: Crate"));
    EXPECT_TRUE(log.Contains("unknown material field 'bounce'"));
    world.Step(0.02);
    EXPECT_TRUE(log.Contains("CapsuleCollider on 'Crate': direction 5 is not 0, 1 or 2"));
    ASSERT_TRUE(world.Find("Crate"));
    // The rejected direction 5 falls back to axis 1, an upright capsule.
    EXPECT_EQ(world.Find("Crate")->GetComponent<CapsuleCollider>()->Geometry({1, 1, 1}).axis, 1);
}

}  // namespace
}  // namespace physics_test
