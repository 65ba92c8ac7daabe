/*
 * Runs an evacuation slide and its raft seats through a simulated world in 0.02 s frames and
 * checks the results from outside. MakeSlide builds the object tree that the Slide works on, then
 * steps one frame so that it can start. Each slide test then sets the request flags or moves
 * objects, steps on, and reads the slide's fields, the manager's event queue, the animator states
 * or the count of sounds played. Where a test depends on the water or door flag, that flag has to
 * be set before this first frame. The jump place test at the end uses a world of its own.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/animation/Animator.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Log.h"
#include "engine/physics/Collider.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "game/cabin/Door.h"
#include "game/cabin/JumpPlace.h"
#include "game/cabin/RaftSeat.h"
#include "game/cabin/Slide.h"
#include "game/runtime/SimulationManager.h"
#include "tests/game/cabin/CabinTestSupport.h"

using namespace engine;

namespace {

// Both the mesh bounds and the expected tilt angle use this length, so the asin check stays right
// if it changes.
constexpr float kLength = 6.0f;

class SlideTest : public ::testing::Test {
protected:
    void SetUp() override { manager = world.CreateGameObject("SimulationManager")->AddComponent<SimulationManager>(); }

    // A slide out of a left door: flat when deployed, its 6 m running out along -x.
    Slide* MakeSlide(const std::string& name, const std::vector<std::string>& places = {},
                     const char* preSlide = nullptr, bool doorOnWings = false) {
        GameObject* go = world.CreateGameObject(name);
        go->transform().SetEulerAngles({0, -90, 0});
        go->AddComponent<AudioSource>()->SetPlayOnAwake(false);
        GameObject* model = world.CreateGameObject("SlideModel", &go->transform());
        // The mesh spans local y from 0 to -6. The pitch of 270 degrees turns its -y into the
        // parent's +z, and the parent's yaw of -90 turns that into -x.
        model->transform().SetLocalEulerAngles({270, 0, 0});
        model->AddComponent<MeshRenderer>()->mesh =
            std::make_shared<Mesh>("Slide", PrimitiveType::Box, Bounds({0, -kLength / 2, 0}, {1.8f, kLength, 0.5f}));
        // Starts disabled, so a test that finds it enabled knows that the deployment did it.
        model->AddComponent<BoxCollider>()->SetEnabled(false);
        model->AddComponent<Animator>("Animation/Slide");
        world.CreateGameObject("SlideCollider", &model->transform())->SetActive(false);
        world.CreateGameObject("RaftBarriers", &go->transform())->SetActive(false);
        // Without places there is no Seats child at all, so most tests also cover a slide that has
        // no raft seats.
        if (!places.empty()) {
            GameObject* seats = world.CreateGameObject("Seats", &model->transform());
            // Children are created in list order. The sorting test relies on this to tell two
            // places of the same name apart.
            for (const std::string& p : places) {
                GameObject* place = world.CreateGameObject(p, &seats->transform());
                place->AddComponent<BoxCollider>()->isTrigger = true;
            }
        }
        if (preSlide) {
            GameObject* pre = world.CreateGameObject(preSlide, &go->transform());
            pre->AddComponent<MeshRenderer>()->SetEnabled(false);
            pre->AddComponent<Animator>("Animation/Slide");
        }
        // The flag is set before the first frame, because isOnWings of the slide is checked right
        // after MakeSlide returns.
        if (doorOnWings) go->AddComponent<Door>()->isOnWings = true;
        Slide* slide = go->AddComponent<Slide>();
        slide->slideGameObject = model;
        // The model has to be assigned before this frame. Callers read seatPlaces and isOnWings
        // without stepping again.
        world.Step(0.02);
        return slide;
    }

    bool InState(GameObject* go, const char* state) {
        return go->GetComponent<Animator>()->GetCurrentAnimatorStateInfo(0).IsName(state);
    }

    std::vector<std::string> PlaceNames(const Slide& slide) {
        std::vector<std::string> names;
        for (auto& s : slide.seatPlaces) names.push_back(s->gameObject().name());
        return names;
    }

    // Declared before the world, so it is built first and destroyed last, and outlives every
    // object that the world holds.
    CabinTestAssets assets;
    World world;
    SimulationManager* manager = nullptr;
};

TEST_F(SlideTest, ARequestWaitsForDeployableThenDeploysInAboutTwoSeconds) {
    Slide* slide = MakeSlide("1L");
    // A request alone does nothing: after half a second there is neither a deployment nor an
    // event.
    slide->deployingRequested = true;
    StepSeconds(world, 0.5);
    EXPECT_FALSE(slide->isDeploying);
    EXPECT_TRUE(manager->runtimeEventQueue.empty());

    slide->deployable = true;
    // One frame is enough to close the waiting event and open the deploying one, in that order.
    world.Step(0.02);
    ASSERT_TRUE(slide->isDeploying);
    ASSERT_EQ(manager->runtimeEventQueue.size(), 2u);
    const auto& waiting = manager->runtimeEventQueue[0];
    const auto& deploying = manager->runtimeEventQueue[1];
    EXPECT_EQ(waiting.action, "waiting to deploy slide");
    EXPECT_FALSE(waiting.started);
    EXPECT_EQ(deploying.action, "slide deploying");
    EXPECT_TRUE(deploying.started);
    EXPECT_EQ(deploying.objectName, "");
    EXPECT_EQ(deploying.subject, slide->slideGameObject);
    EXPECT_EQ(CabinTestAssets::Plays(world, Slide::kDeploymentSound), 1);
    EXPECT_TRUE(slide->slideGameObject->GetComponent<BoxCollider>()->enabled());  // on land

    double seconds = 0;
    // The 5 s cap turns a slide that does not finish into a failed check instead of an endless
    // loop. The frame that began the deployment is not counted in seconds.
    while (!slide->deployed && seconds < 5) {
        world.Step(0.02);
        seconds += 0.02;
    }
    EXPECT_GT(seconds, 1.9);
    EXPECT_LT(seconds, 2.45);
    EXPECT_TRUE(slide->slideCollider->activeSelf());
    EXPECT_NEAR(slide->slideWidth, kLength, 1e-3);
    EXPECT_NEAR(slide->slideY, 0.0f, 1e-5);
    // The closing event is given another second to arrive, and the sound must still have been
    // played only once by then.
    StepSeconds(world, 1.0);
    ASSERT_EQ(manager->runtimeEventQueue.size(), 3u);
    EXPECT_EQ(manager->runtimeEventQueue[2].action, "slide deploying");
    EXPECT_FALSE(manager->runtimeEventQueue[2].started);
    EXPECT_EQ(CabinTestAssets::Plays(world, Slide::kDeploymentSound), 1);
}

TEST_F(SlideTest, OnWaterTheRaftBarriersComeUpInsteadOfTheCollider) {
    // Set before MakeSlide, which already steps a frame.
    manager->evacuationIsOnWater = true;
    Slide* slide = MakeSlide("1L");
    slide->deployingRequested = slide->deployable = true;
    world.Step(0.02);
    EXPECT_TRUE(world.Find("RaftBarriers"));
    EXPECT_FALSE(slide->slideGameObject->GetComponent<BoxCollider>()->enabled());
}

TEST_F(SlideTest, ADeployedSlideWaitsForTheGroundThenFollowsIt) {
    Slide* slide = MakeSlide("1L");
    slide->deployingRequested = slide->deployable = true;
    // 2.6 s is longer than the 2.45 s limit on a deployment in the first test, so the slide is
    // down by now.
    StepSeconds(world, 2.6);
    ASSERT_TRUE(slide->deployed);
    Quaternion flat = slide->slideGameObject->transform().rotation();
    StepSeconds(world, 0.2);  // no ground yet: the place scene has not arrived
    EXPECT_FLOAT_EQ(slide->prevAlphaX, 0.0f);
    EXPECT_FLOAT_EQ(Quaternion::Angle(flat, slide->slideGameObject->transform().rotation()), 0.0f);

    GameObject* ground = world.CreateGameObject("TerrainAttachedObjects");
    ground->transform().SetPosition({0, -3.4f, 0});
    world.Step(0.02);
    // The first frame with ground raises the tilt by one full step of 0.005 rad.
    EXPECT_NEAR(slide->prevAlphaX, 0.005f, 1e-6);
    StepSeconds(world, 0.2);
    // One frame and then ten more make 11 steps: 11 * 0.005 = 0.055 rad.
    EXPECT_NEAR(slide->prevAlphaX, 0.055f, 1e-5);  // rises by at most 0.005 a frame
    // 0.055 rad is about 3.15 degrees. Over 6 m the far end sinks about 0.33 m, and half the
    // mesh's thickness adds 0.25 m, so the bounds reach about -0.58, below the -0.5 checked next.
    EXPECT_NEAR(Quaternion::Angle(flat, slide->slideGameObject->transform().rotation()), 0.055f * Mathf::Rad2Deg, 0.01f);
    // The far end goes down: the slide tilts about its own x axis, in the vertical plane.
    EXPECT_LT(slide->slideGameObject->GetComponent<MeshRenderer>()->bounds().min().y, -0.5f);

    ground->transform().SetPosition({0, -0.5f, 0});  // the ground comes up: the tilt falls whole
    world.Step(0.02);
    EXPECT_NEAR(slide->prevAlphaX, 0.0f, 1e-5);

    ground->transform().SetPosition({0, -3.4f, 0});
    // 3 s is 150 frames, room for a climb of 0.75 rad. The tilt has therefore stopped at its
    // target, the arcsine of the drop over the slide's length.
    StepSeconds(world, 3.0);
    EXPECT_NEAR(slide->prevAlphaX, std::asin((0.0f - Slide::slideHeight + 3.4f) / kLength), 1e-4);
}

TEST_F(SlideTest, RaftPlacesSortByRowThenColumnAndKeepRowZeroLast) {
    LogCapture log;
    // "Raft" does not parse as a place: it is left out of seatPlaces and named in the log. The
    // other five sort by row and column, with row 0 after all the others.
    Slide* slide = MakeSlide("1L", {"02B", "01C", "00A", "01A", "Raft", "01A"});
    EXPECT_EQ(PlaceNames(*slide), (std::vector<std::string>{"01A", "01A", "01C", "02B", "00A"}));
    // Equal places keep the children's order.
    Transform* seats = slide->slideGameObject->transform().FindDirectChild("Seats");
    // The two 01A places are children 3 and 5, and the earlier one has to come first.
    EXPECT_EQ(slide->seatPlaces[0]->myGameObject.get(), &seats->GetChild(3)->gameObject());
    EXPECT_EQ(slide->seatPlaces[0]->row, 1);
    EXPECT_EQ(slide->seatPlaces[2]->column, Schemas::SeatColumnType::C);
    EXPECT_TRUE(log.Contains("'Raft'"));
    // The row needs two digits and the column letter must be a known one: M is accepted, N is not,
    // and "3C" lacks a digit.
    EXPECT_EQ(RaftSeat::ParsePlaceName("03N"), std::nullopt);
    EXPECT_EQ(RaftSeat::ParsePlaceName("3C"), std::nullopt);
    EXPECT_EQ(RaftSeat::ParsePlaceName("12M")->row, 12);
}

TEST_F(SlideTest, RaftSeatQueries) {
    Slide* slide = MakeSlide("1L", {"01A", "01B", "02A"});
    auto place = [&](int i) { return slide->seatPlaces[std::size_t(i)].get(); };
    // Unrotated, so the tie below is exact in floating point.
    slide->transform().SetRotation(Quaternion::identity());
    slide->slideGameObject->transform().SetLocalRotation(Quaternion::identity());
    // The places stand at x = 0, 2 and 4, all at height 5, while the queries below ask from height
    // 0.
    for (int i = 0; i < 3; ++i) place(i)->myGameObject->transform().SetPosition({float(i) * 2.0f, 5.0f, 0});

    place(0)->occupiedByUser = true;
    // The argument decides whether a place marked occupiedByUser still counts as free.
    EXPECT_EQ(slide->GetFirstFreeSeat(false), place(1));
    EXPECT_EQ(slide->GetFirstFreeSeat(true), place(0));

    // Halfway between the first two: the first in order wins the tie (heights ignored).
    Vector3 between(1.0f, 0, 0);
    // Place 0 is returned although occupiedByUser is set, so this query goes by the free flag
    // alone.
    EXPECT_EQ(slide->GetCloserFreeSeat(between), place(0));
    RaftSeat* taken = slide->GetAndLockCloserFreeSeat(between);
    EXPECT_EQ(taken, place(0));
    // Locking clears the free flag and also turns the place's trigger into a solid collider.
    EXPECT_FALSE(taken->free);
    EXPECT_FALSE(taken->gameObject().GetComponent<BoxCollider>()->isTrigger);
    EXPECT_FALSE(slide->IsCloserSeatFree({0.1f, 0, 0}));  // the nearest is taken, others are free
    // x = 3.9 is nearest to place 2 at x = 4, which is still free.
    EXPECT_TRUE(slide->IsCloserSeatFree({3.9f, 0, 0}));
    // With place 0 locked, place 1 at distance 1 comes next, then place 2 at distance 3, then null
    // once nothing is left.
    EXPECT_EQ(slide->GetAndLockCloserFreeSeat(between), place(1));
    EXPECT_EQ(slide->GetAndLockCloserFreeSeat(between), place(2));
    EXPECT_EQ(slide->GetAndLockCloserFreeSeat(between), nullptr);
    EXPECT_EQ(slide->GetFirstFreeSeat(true), nullptr);
}

TEST_F(SlideTest, OnlyWingSlidesUseAPreSlideOfTheirSide) {
    // A pre-slide is used only when the slide is on the wings, by its name or its door, and the
    // child's name matches the slide's side. The last two cases each break one of these
    // conditions.
    struct Case {
        const char* name;
        const char* child;
        bool doorOnWings;
        bool usesPreSlide;
    } cases[] = {
        {"LeftOverwingSlide", "SlidePreLeft", false, true},
        {"RightOverwingSlide", "SlidePreRight", false, true},
        {"3L", "SlidePreLeft", true, true},
        {"RightOverwingSlide", "SlidePreLeft", false, false},
        {"1L", "SlidePreLeft", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + c.child);
        Slide* slide = MakeSlide(c.name, {}, c.child, c.doorOnWings);
        EXPECT_EQ(slide->isOnWings, c.doorOnWings || std::string(c.name).find("Overwing") != std::string::npos);
        GameObject* pre = &slide->transform().FindDirectChild(c.child)->gameObject();
        slide->deployingRequested = slide->deployable = true;
        StepSeconds(world, 0.04);
        // Two frames in, either the pre-slide has left Packed while the main slide still waits, or
        // the main slide has gone first and the pre-slide stays hidden.
        EXPECT_EQ(pre->GetComponent<MeshRenderer>()->enabled(), c.usesPreSlide);
        EXPECT_EQ(!InState(pre, "Packed"), c.usesPreSlide);
        EXPECT_EQ(InState(slide->slideGameObject.get(), "Packed"), c.usesPreSlide);
        StepSeconds(world, 1.5);
        EXPECT_FALSE(InState(slide->slideGameObject.get(), "Packed"));
        // A pre-slide plays the deployment sound as well, so its cases count two plays.
        EXPECT_EQ(CabinTestAssets::Plays(world, Slide::kDeploymentSound), c.usesPreSlide ? 2 : 1);
        // The slide is removed and the sound history emptied, so that the next case starts its
        // count from zero.
        world.Destroy(&slide->gameObject());
        world.Step(0.02);
        world.Service<AudioSystem>().ClearHistory();
    }
}

TEST(JumpPlaceTest, IsOnTheWingsByItsNameOrItsDoor) {
    World world;
    struct Case {
        const char* name;
        bool doorOnWings, onWings;
    } cases[] = {{"LeftOverwingJumpPlace", false, true}, {"3L", true, true}, {"1L", false, false}};
    for (const Case& c : cases) {
        GameObject* go = world.CreateGameObject(c.name);
        go->AddComponent<Door>()->isOnWings = c.doorOnWings;
        auto* place = go->AddComponent<JumpPlace>();
        // Set to false beforehand to show that the first frame makes the place free again.
        place->free = false;
        world.Step(0.02);
        EXPECT_EQ(place->isOnWings, c.onWings) << c.name;
        EXPECT_TRUE(place->free);
    }
}

}  // namespace
