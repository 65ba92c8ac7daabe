/*
 * Loads the cabin scenes by name and compares what stands in them with what the game code looks up
 * by name, position or component. The first test lets each scene run quietly for a while, then
 * goes through the exits and seats of an Airplane built for the same model. The second holds
 * single places to bands along the cabin's length, and the third lets one door slide deploy and
 * settle. The scene has to be loaded before anything is looked up, and the slide needs its steps
 * before its shape is measured.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/SceneManager.h"
#include "engine/core/World.h"
#include "engine/render/Renderer.h"
#include "game/cabin/Airplane.h"
#include "game/cabin/Door.h"
#include "game/cabin/JumpPlace.h"
#include "game/cabin/OxygenMask.h"
#include "game/cabin/RaftSeat.h"
#include "game/cabin/RedirectCollider.h"
#include "game/cabin/Slide.h"
#include "game/common/Utils.h"
#include "game/runtime/SimulationManager.h"
#include "game/levels/GameOverManager.h"
#include "game/runtime/SimulationManagerForMG.h"

using namespace engine;

namespace {

// Indexed by the number of an Aisle's aisleName, so the order here must follow that enumeration: 0
// is Doors1, 3 is WingsTo2 and 15 is Doors5. A name moved or left out would shift those behind it
// and fail the zone check.
const char* const kAisleNames[] = {"Doors1",    "WingsTo1",  "WingDoors", "WingsTo2",  "From1To2L", "From1To2R",
                                   "Doors2",    "From2To3L", "From2To3R", "Doors3",    "From3To4L", "From3To4R",
                                   "Doors4",    "From4To5L", "From4To5R", "Doors5"};

// Everything the behaviours and level scripts find in a cabin, read back from its scene.
TEST(CabinSceneTest, EachCabinSceneLoadsCleanlyWithWhatThePeopleAndScriptsFind) {
    using M = Schemas::AircraftModelType;
    // The ground flag tells whether the scene has its outdoor objects, and objects lists what is
    // expected in this cabin beyond the names common to all three.
    struct Case {
        M model;
        const char* scene;
        bool ground;
        std::vector<const char*> objects;
    } cases[] = {
        {M::AirbusA320, "AirbusA320", false,
         {"LeftOverwingSlide", "RightOverwingSlide", "LeftOverwingJumpPlace", "From3To4L", "From3To4R", "WingsTo1",
          "OverheadBinDoor_11", "OverheadBinDoor_29"}},
        {M::Boeing777300ER, "Boeing777300ER", true, {"From3To4L", "From3To4R", "Doors3", "Doors4"}},
        {M::EmbraerERJ145, "EmbraerERJ145", false,
         {"LeftOverwingJumpPlace", "RightOverwingJumpPlace", "WingsTo1", "WingsTo2", "OverheadBin_00",
          "OverheadBin_02", "OverheadBin_03", "OverheadBin_05", "OverheadBin_06"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scene);
        World world;
        LogCapture log;
        ASSERT_TRUE(world.scenes().LoadScene(c.scene));
        // The cabin as people find it: a generated mission's manager would bring its place.
        if (auto* mission = world.FindObjectOfType<SimulationManagerForMG>()) mission->SetEnabled(false);
        if (auto* end = world.FindObjectOfType<GameOverManager>()) end->SetEnabled(false);
        // A hundred steps of 20 ms are two simulated seconds. The log capture was opened before
        // the load, so a message from loading or from these steps fails the check below, which
        // then prints the first one.
        for (int i = 0; i < 100; ++i) world.Step(0.02);
        EXPECT_TRUE(log.Lines().empty()) << log.Lines().front();

        for (const char* name : {"PlaneAndPlaceholders", "AircraftFront", "Seats", "2DSoundEvent",
                                 "PublicAddressSystemEN", "CSeat1L", "PassengerTriggeredAudioSources/Aisles",
                                 "PassengerTriggeredAudioSources/SeatBlocks"})
            EXPECT_TRUE(world.Find(name)) << name;
        for (const char* name : c.objects) EXPECT_TRUE(world.Find(name)) << name;
        // The comparison works both ways: with ground true each of these must exist, and with
        // ground false none of them may.
        for (const char* name : {"TerrainAttachedObjects", "SafePlacesOnLand", "SafeAreas", "UnsafeAreas"})
            EXPECT_EQ(world.Find(name) != nullptr, c.ground) << name;
        EXPECT_GT(world.Find("AircraftFront")->transform().position().z, world.Find("2DSoundEvent")->transform().position().z);

        // Each zone is named after its aisle name.
        for (Transform* t : world.Find("PassengerTriggeredAudioSources/Aisles")->transform().children()) {
            Aisle* aisle = t->gameObject().GetComponent<Aisle>();
            ASSERT_TRUE(aisle) << t->gameObject().name();
            EXPECT_EQ(t->gameObject().name(), kAisleNames[int(aisle->aisleName)]);
        }

        // Built after the scene has loaded and run, because its exits and seats are compared with
        // the objects in this world.
        Airplane plane(c.model);
        auto* manager = SimulationManager::simulationManagerInstance.get();
        ASSERT_TRUE(manager);
        // There must be as many masks in the manager's list as the model has seats.
        EXPECT_EQ(manager->oxygenMaskList.size(), std::size_t(plane.GetSeatNumber()));
        for (const auto& [name, position] : plane.exitPositions) {
            SCOPED_TRACE(name);
            GameObject* exit = world.Find(name);
            ASSERT_TRUE(exit->GetComponent<Door>());
            for (const char* child : {"AislePlace", "CrewPlace", "SlidePlace", "JumpPlace", "SafePlace",
                                      "InsideRespawnPlace", "OutsideRespawnPlace"})
                EXPECT_TRUE(exit->transform().FindDirectChild(child)) << child;
            bool overwing = name.find("Overwing") != std::string::npos;
            // Dropping the last character gives the name shared by a side or a row: LeftOverwing1
            // becomes LeftOverwing, whose jump place is LeftOverwingJumpPlace, and 4L becomes 4.
            std::string stem = name.substr(0, name.size() - 1);
            GameObject* holder = overwing ? world.Find(stem + "JumpPlace") : exit;
            // A way down is either a slide on the exit itself or a JumpPlace. Overwing exits of
            // one side share a single holder for it, while another exit must carry it on its own
            // object.
            EXPECT_TRUE(exit->GetComponent<Slide>() || (holder && holder->GetComponent<JumpPlace>()));
            // The spacing rules below concern floor level doors only, so overwing exits that are
            // not at floor level end here.
            if (!exit->GetComponent<Door>()->isFloorLevel) continue;
            // The crew at a door must not stand where a row's passengers step into the aisle,
            // and facing doors each end their own queue.
            Vector3 crew = exit->transform().FindDirectChild("CrewPlace")->position();
            // Distances are measured along the floor, so differences in height do not help a crew
            // place that is too close. Seats without an object in the scene are passed over.
            for (const SeatRef& seat : plane.GetAllSeats())
                if (seat && seat->gameObject)
                    EXPECT_GT(Utils::FloorDistance(crew, seat->gameObject->transform().position()), 0.5f)
                        << "crew place on seat " << seat->gameObject->name();
            // The facing door has the same stem and the other letter, so 4L is paired with 4R.
            // Where the scene has no such object the check is left out.
            std::string facing = stem + (name.back() == 'L' ? "R" : "L");
            if (GameObject* other = world.Find(facing))
                EXPECT_GT(Utils::FloorDistance(exit->transform().FindDirectChild("AislePlace")->position(),
                                               other->transform().FindDirectChild("AislePlace")->position()),
                          0.5f)
                    << "shares its queue's head with " << facing;
        }
    }
}

// The places the level scripts have written into their rules.
TEST(CabinSceneTest, ThePlacementsTheLevelScriptsRelyOn) {
    // A place passes with its z from zMin to zMax, both included, and its x below xMax. Bounds of
    // 99 or -99 leave that end practically open, as for 1L, which only has to lie at 5.9 or
    // further forward.
    struct Case {
        const char* scene;
        const char* object;
        float zMin, zMax, xMax;
    } cases[] = {
        {"AirbusA320", "LeftOverwing1", 2.0f, 3.3f, -1.0f},
        {"AirbusA320", "LeftOverwing2", 2.0f, 3.3f, -1.0f},
        {"AirbusA320", "RightOverwing2", 2.0f, 3.3f, 5.0f},
        {"AirbusA320", "A10", 2.0f, 3.3f, 0.0f},
        {"AirbusA320", "F11", 2.0f, 3.3f, 5.0f},
        {"AirbusA320", "C09", 3.3f, 5.9f, 0.0f},
        {"AirbusA320", "D12", -5.5f, 2.0f, 5.0f},
        {"AirbusA320", "1L", 5.9f, 99.0f, 0.0f},
        {"AirbusA320", "2R", -99.0f, -5.5f, 5.0f},
        {"Boeing777300ER", "4L", -12.3f, -5.6f, 0.0f},
        {"Boeing777300ER", "Doors4", -12.3f, -5.6f, 5.0f},
        {"EmbraerERJ145", "LeftOverwing1", 1.0f, 2.35f, -1.0f},
        {"EmbraerERJ145", "C14", 1.26f, 1.28f, 5.0f},
        {"EmbraerERJ145", "B10", 3.84f, 3.86f, 5.0f},
        {"EmbraerERJ145", "1R", 7.5f, 10.7f, 5.0f},
        {"EmbraerERJ145", "Doors1", 7.5f, 10.7f, 5.0f},
    };
    World world;
    std::string loaded;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.scene) + " " + c.object);
        // Rows of one scene stand together, so the scene is loaded once for all of them. The name
        // is remembered within the call itself.
        if (loaded != c.scene) {
            ASSERT_TRUE(world.scenes().LoadScene(loaded = c.scene));
        }
        GameObject* go = world.Find(c.object);
        ASSERT_TRUE(go);
        Vector3 p = go->transform().position();
        // Half the length is taken off and added only for aisle zones; other objects are judged by
        // their position alone. A Doors4 zone 6 m long centred at -9 would span -12 to -6 and just
        // fit its band of -12.3 to -5.6.
        float half = go->transform().lossyScale().z / 2;  // a zone's whole length must lie inside
        EXPECT_GE(p.z - (go->GetComponent<Aisle>() ? half : 0.0f), c.zMin);
        EXPECT_LE(p.z + (go->GetComponent<Aisle>() ? half : 0.0f), c.zMax);
        EXPECT_LT(p.x, c.xMax);
    }
}

TEST(CabinSceneTest, ADoorSlideDeploysAndComesToRestOnTheGround) {
    World world;
    ASSERT_TRUE(world.scenes().LoadScene("Boeing777300ER"));
    world.Step(0.02);
    Slide* slide = world.Find("4L")->GetComponent<Slide>();
    ASSERT_TRUE(slide && !slide->seatPlaces.empty());
    EXPECT_EQ(slide->seatPlaces.front()->gameObject().name(), "01A");
    // Both flags are set before the world steps on, and the slide then deploys by itself during
    // the steps.
    slide->deployingRequested = slide->deployable = true;
    // Waits at most 125 steps, which is 2.5 s, and stops as soon as the slide reports itself
    // deployed.
    for (int i = 0; i < 125 && !slide->deployed; ++i) world.Step(0.02);
    ASSERT_TRUE(slide->deployed);
    // Another four seconds let the slide sink to its resting angle, which is reached later than
    // the deployed flag.
    for (int i = 0; i < 200; ++i) world.Step(0.02);
    float ground = world.Find("TerrainAttachedObjects")->transform().position().y;
    // The resting angle has the slide's width as the long side of a right triangle and the drop to
    // the ground, less the slide's height, as its upright side. A drop of half the width would
    // give asin(0.5), about 0.52 rad or 30 degrees.
    EXPECT_NEAR(slide->prevAlphaX, std::asin((slide->slideY - Slide::slideHeight - ground) / slide->slideWidth), 1e-4);
    // Its far end reaches down to the ground; its top stays at the sill.
    Bounds b = slide->slideGameObject->GetComponent<Renderer>()->bounds();
    EXPECT_NEAR(b.min().y, ground, 0.6f);
    // The far end must lie beyond x = -8.935, so a slide hanging straight down at the door would
    // fail although it reached the ground.
    EXPECT_LT(b.min().x, -2.935f - 6.0f);
    EXPECT_NEAR(b.max().y, 0.0f, 0.3f);
}

}  // namespace
