/*
 * Checks how an aircraft settles after landing on water or on land: the gears fold, the ground
 * comes up, broken parts move away and a broken wing drops debris. The fixture lays out named
 * objects for the animator to find and puts a DamageManager beside it. A test marks its damage
 * first, then Run sets the scenario and starts the animation, and the frames stepped afterwards
 * carry it out. The flag simulationStarted is static, so the fixture clears it when a test ends.
 */
#include <gtest/gtest.h>

#include "engine/render/RenderSettings.h"
#include "game/effects/DamageManager.h"
#include "game/effects/PlaneAnimator.h"
#include "tests/game/effects/EffectsTestScene.h"

using namespace engine;

namespace {

// The aircraft of a generated mission resting on a place scene: reference levels,
// gears, engines, the ground plane and the place's root.
class PlaneAnimatorTest : public ::testing::Test, public EffectsTestScene {
protected:
    // The animator is handed no references, so these names are its link to the parts and must stay
    // as they are. Expected results build on the positions: floor at 2.2, ground at -3, head at z
    // 15.
    PlaneAnimatorTest() {
        Make("FuselageBottomLevel", {0, 1.0f, 0});
        Make("FloorLevel", {0, 2.2f, 0});
        leftEngine = Make("LeftEngineBottomLevel", {-5, 0.5f, 2});
        rightEngine = Make("RightEngineBottomLevel", {5, 0.5f, 2});
        leftWing = Make("LeftWingBottomLevel", {-8, 1.5f, 0});
        rightWing = Make("RightWingBottomLevel", {8, 1.5f, 0});
        head = Make("HeadBottomLevel", {0, 1.2f, 15});
        Make("TailBottomLevel", {0, 1.4f, -15});
        leftGear = Make("RearGear_L", {-3, 0.5f, 0});
        Make("Strut", {}, leftGear);
        rightGear = Make("RearGear_R", {3, 0.5f, 0});
        Make("Strut", {}, rightGear);
        noseGear = Make("NoseGear", {0, 0.5f, 12});
        ground = Make("GroundPlane", {0, -3, 0});
        terrain = Make("TerrainAttachedObjects", {0, -3, 0});
        Make("LeftOverwing1", {-2, 2.2f, 1});
        Make("RightOverwing2", {2, 2.2f, 1});
        // A known starting distance is needed because the water test expects it halved to 400,
        // with the old 800 kept in maxFogDistance.
        RenderSettings::Current().fogEndDistance = 800;
        GameObject* plane = Make("PlaneAndPlaceholders");
        damage = plane->AddComponent<DamageManager>();
        animator = plane->AddComponent<PlaneAnimator>();
    }
    ~PlaneAnimatorTest() override { PlaneAnimator::simulationStarted = false; }

    // The scenario comes first because it decides between water and land. One frame then lets the
    // components start before Init looks up the gears, and StartAnimation only sets things going:
    // the caller must step frames to see an effect.
    void Run(bool onWater) {
        Scenario(onWater);
        Frames(1);
        animator->Init();
        PlaneAnimator::StartAnimation();
    }

    GameObject *leftEngine, *rightEngine, *leftWing, *rightWing, *head, *leftGear, *rightGear, *noseGear, *ground,
        *terrain;
    DamageManager* damage;
    PlaneAnimator* animator;
};

}  // namespace

TEST_F(PlaneAnimatorTest, OnWaterTheGroundRisesToHalfAMetreBelowTheFloor) {
    // This has to be read before Run, since the gear is already folded one frame after it.
    Quaternion noseBefore = noseGear->transform().rotation();
    Run(true);
    EXPECT_FLOAT_EQ(RenderSettings::Current().fogEndDistance, 400.0f);
    EXPECT_FLOAT_EQ(animator->maxFogDistance, 800.0f);
    Frames(1);
    EXPECT_EQ(animator->lastGearDirection, -1) << "gears up at once on water";
    // The turn is multiplied from the left, so the 110 degrees are about the fixed X axis and not
    // about the gear's own, possibly turned, axis.
    EXPECT_LT(Quaternion::Angle(noseGear->transform().rotation(),
                                Quaternion::AngleAxis(-110, Vector3::right()) * noseBefore),
              0.05f);
    EXPECT_TRUE(animator->gearsBroken);
    EXPECT_FALSE(noseGear->activeSelf()) << "hidden once the collapse begins";
    EXPECT_FALSE(leftGear->activeSelf());
    Frames(60);
    EXPECT_FALSE(PlaneAnimator::simulationStarted);
    EXPECT_EQ(animator->yOffset, 1.0f);
    // The ground climbs from -3 to 1.7, half a metre under the floor at 2.2. The terrain objects
    // must end at the same place, or they would part from the ground they stand on.
    EXPECT_NEAR(ground->transform().position().y, 2.2f - 0.5f, 1e-5);
    EXPECT_EQ(terrain->transform().position(), ground->transform().position());
    EXPECT_EQ(ground->transform().position().x, 0.0f);
}

TEST_F(PlaneAnimatorTest, OnLandWithoutDamageNothingCollapses) {
    Run(false);
    Frames(1);
    EXPECT_FALSE(PlaneAnimator::simulationStarted);
    EXPECT_FALSE(animator->gearsBroken);
    EXPECT_TRUE(noseGear->activeSelf());
    EXPECT_EQ(animator->lastGearDirection, 1);
    // With the gears down the ground comes up from -3 to 0 and no further; the later check shows
    // that nothing keeps moving it.
    EXPECT_EQ(ground->transform().position(), Vector3(0, 0, 0));
    Frames(20);
    EXPECT_EQ(ground->transform().position(), Vector3(0, 0, 0));
}

TEST_F(PlaneAnimatorTest, BrokenPartsMoveAwayAndEachWingDropsDebrisOnce) {
    damage->SetDamage(Schemas::BrimlowAircraftComponentType::LeftWing);
    damage->SetDamage(Schemas::BrimlowAircraftComponentType::Head);
    Vector3 headStart = head->transform().position();
    Vector3 rightWingStart = rightWing->transform().position();
    Run(false);
    Frames(1);
    ASSERT_TRUE(animator->damagesApplied);
    ASSERT_TRUE(animator->scrapL);
    // Only the left wing was damaged; the broken head drops nothing, so the right side stays
    // empty.
    EXPECT_FALSE(animator->scrapR);
    EXPECT_EQ(animator->scrapL->transform().parent()->gameObject().name(), "LeftOverwing1");
    EXPECT_EQ(animator->scrapL->transform().localPosition(), Vector3(1, -0.5f, 1));

    // The mission removes the debris once the player has chosen an exit.
    world.Destroy(animator->scrapL.get());
    Frames(60);
    // The handle reads as none once its object is gone, so an empty handle alone can't mean that
    // debris is still to be made.
    EXPECT_FALSE(animator->scrapL);
    // Debris could reappear loose in the scene or hung under an exit, so both places are counted.
    // The fixture gives the exits no children, so any child found there would be debris.
    int debris = 0;
    for (GameObject* root : world.RootObjects()) debris += root->name() == "Debris";
    for (GameObject* exit : {world.Find("LeftOverwing1"), world.Find("RightOverwing2")})
        debris += exit->transform().childCount();
    EXPECT_EQ(debris, 0) << "not made again";

    Frames(40);  // 2 s: the damaged aircraft's animation has ended
    EXPECT_FALSE(PlaneAnimator::simulationStarted);
    Frames(50);  // the parts take 3 s to their ends
    Vector3 headEnd = head->transform().position();
    // The head travels 4 forward, from z 15 to 19, while sinking to the ground's height.
    EXPECT_NEAR(headEnd.z, headStart.z + 4, 1e-3);
    EXPECT_NEAR(headEnd.y, ground->transform().position().y, 1e-3) << "down onto the risen ground";
    EXPECT_EQ(rightWing->transform().position(), rightWingStart) << "not broken";
    // On land, once collapsed, the engines ride up on the ground and slide forward.
    EXPECT_GT(leftEngine->transform().position().z, 2.0f);
}

// Run is not used here because starting the animation could move the gears too; this way only the
// direct calls do.
TEST_F(PlaneAnimatorTest, ABrokenEngineIsNoDamageAndGearMovesAreNotRepeated) {
    damage->SetDamage(Schemas::BrimlowAircraftComponentType::LeftEngine);
    damage->SetDamage(Schemas::BrimlowAircraftComponentType::RightEngine);
    EXPECT_FALSE(damage->HaveDamages());

    Scenario(false);
    animator->Init();  // finds the gears; down already, so it moves nothing
    Quaternion before = noseGear->transform().rotation();
    animator->DeployGears(true, 0);  // already down: nothing
    Frames(2);
    EXPECT_EQ(noseGear->transform().rotation(), before);
    animator->RetractGears(false, 0);
    animator->RetractGears(true, 0);  // asked while the first runs: dropped
    Frames(2);
    EXPECT_TRUE(animator->inGearDeploy);
    // Less than one degree after two frames shows that the first request is a slow move and that
    // the second did not make the gear jump to its end.
    EXPECT_LT(Quaternion::Angle(noseGear->transform().rotation(), before), 1.0f);
    Frames(400);
    EXPECT_FALSE(animator->inGearDeploy);
    EXPECT_LT(Quaternion::Angle(noseGear->transform().rotation(),
                                Quaternion::AngleAxis(-110, Vector3::right()) * before),
              0.05f);
}
