#include "tests/desktop/WindowTest.h"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/animation/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/core/Resources.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Settings.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/RenderWorld.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "engine/ui/Canvas.h"
#include "game/cabin/Seat.h"
#include "game/effects/EmergencyLightManager.h"
#include "game/runtime/Passenger.h"
#include "game/runtime/QuorvinBehavior.h"
#include "game/runtime/SimulationManager.h"
#include "game/runtime/UserPassenger.h"

namespace engine {
namespace {

// People in the A320 cabin as a player meets them, one view per moment of a drill. Each
// view is compared with the same view of the empty cabin, so what counts is the people.
// CABINDRILL_SHOTS=<folder> keeps the pictures.
class PeopleScenesTest : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        if (!session) return;
        ASSERT_TRUE(world.scenes().LoadScene("AirbusA320"));
        // The path lights lit throughout, not fading out while the pictures are taken.
        if (auto* lights = world.FindObjectOfType<EmergencyLightManager>()) world.Destroy(&lights->gameObject());
        world.Step(0.02);
        // The mission's interface starts black until its level fades in; only the cabin matters here.
        for (ui::Canvas* c : world.FindObjectsOfType<ui::Canvas>()) c->gameObject().SetActive(false);
        // The cabin lights as a level turns them on.
        GameObject* sun = world.CreateGameObject("Sun");
        sun->transform().SetEulerAngles({50, 160, 0});
        sun->AddComponent<Light>()->type = LightType::Directional;
        RenderWorld::Current().settings.ambientLight = {0.45f, 0.45f, 0.45f, 1};
    }
    void Look(Vector3 from, Vector3 at) {
        if (!eye) {
            eye = world.CreateGameObject("PeopleCamera");
            eye->SetTag("MainCamera");
            eye->AddComponent<Camera>()->fieldOfView = 60;
        }
        eye->transform().SetPositionAndRotation(from, Quaternion::LookRotation(at - from));
    }
    GameObject* Place(const std::string& look, Vector3 at, Quaternion facing, const char* state) {
        GameObject* p = Resources::Instantiate("Prefabs/Characters/" + look);
        EXPECT_TRUE(p);
        if (!p) return nullptr;
        p->transform().SetPositionAndRotation(at, facing);
        p->GetComponent<Animator>()->Play(state, 0, 0.0f);
        people.push_back(p);
        return p;
    }
    GameObject* Seat(const char* seat, const std::string& look, const char* state) {
        GameObject* s = world.Find(std::string("PlaneAndPlaceholders/") + seat);
        EXPECT_TRUE(s) << seat;
        return s ? Place(look, s->transform().position(), s->transform().rotation(), state) : nullptr;
    }
    // A passenger on its seat as the scenario manager makes one, so that the window knows
    // whose belt is fastened on which seat.
    Passenger* SitOn(GameObject* body, const char* seat) {
        GameObject* place = world.Find(std::string("PlaneAndPlaceholders/") + seat);
        auto* p = body->AddComponent<Passenger>();
        auto s = std::make_shared<::Seat>();
        s->gameObject = place;
        p->AssignSeat(s);
        body->transform().SetPositionAndRotation(place->transform().position(), place->transform().rotation());
        return p;
    }
    void PlayAll(const char* state) {
        for (GameObject* p : people) p->GetComponent<Animator>()->Play(state, 0, 0.0f);
    }
    Picture Shot(const std::string& name, int frames) {
        Picture p = Run(frames);
        if (const char* dir = std::getenv("CABINDRILL_SHOTS")) {
            std::string error;
            session->SaveScreenshot(std::string(dir) + "/" + name + ".png", error);
        }
        return p;
    }
    // Shown, the people change a good part of the view and the frame is more than one colour.
    void ExpectPeople(const Picture& empty, const Picture& shot, int share, const char* what) {
        EXPECT_GT(shot.ChangedFrom(empty), shot.width * shot.height / share) << what;
        EXPECT_LT(shot.ShadesOf(2).commonest, 0.6f) << what << ": mostly one colour";
    }

    GameObject* eye = nullptr;
    std::vector<GameObject*> people;
};

const char* const kLooks[] = {"PassengerFemaleHigh", "PassengerMaleHigh", "PassengerChildHigh",
                              "PassengerMaleLow", "PassengerFemaleLow", "PassengerMaleHigh"};

// A row belted in, then braced: from the aisle between it and the row in front, looking back at it.
TEST_F(PeopleScenesTest, ARowBeltedInThenBraced) {
    Vector3 row = world.Find("PlaneAndPlaceholders/C04")->transform().position();
    Look({0, 1.8f, row.z + 1.3f}, {0, 0.7f, row.z});
    Picture empty = Run(2);
    const char* seats[] = {"A04", "B04", "C04", "D04", "E04", "F04"};
    for (int i = 0; i < 6; ++i) {
        GameObject* body = Seat(seats[i], kLooks[i], "Seated.FastenSeatBelt");
        body->GetComponent<Animator>()->SetBool("Seated", true);
        // Belted, their own steps off so that the poses played here hold.
        Passenger* p = SitOn(body, seats[i]);
        p->SetEnabled(false);
        p->hasSeatBeltFastened = true;
    }
    // Late in the gesture: the hands held on the buckle.
    Picture belted = Shot("row-belted", 45);
    ExpectPeople(empty, belted, 12, "the belted row");
    for (GameObject* p : people) p->GetComponent<Animator>()->SetBool("Brace", true);
    PlayAll("Posture.KeepBracePosition");
    Picture braced = Shot("row-braced", 20);
    ExpectPeople(empty, braced, 14, "the braced row");
    // Bent over, the people leave the upper half of the row (the seat backs behind their heads).
    EXPECT_LT(braced.ChangedFrom(empty, 0.15f, 0.5f), belted.ChangedFrom(empty, 0.15f, 0.5f))
        << "braced heads lower than belted ones";
}

// A passenger's belt shows on the seat from the moment it is fastened and goes once it is
// unfastened: seen from the aisle just ahead of the seat, each time in the same idle pose,
// so that the belt is all that changes.
TEST_F(PeopleScenesTest, TheBeltShowsWhileFastened) {
    GameObject* place = world.Find("PlaneAndPlaceholders/C06");
    ASSERT_TRUE(place);
    const Vector3 at = place->transform().position();
    Look({0.3f, 1.45f, at.z + 0.35f}, at + Vector3(0, 0.6f, -0.05f));
    GameObject* body = Seat("C06", "PassengerMaleHigh", "Seated.IdleSeated");
    ASSERT_TRUE(body);
    body->GetComponent<Animator>()->SetBool("Seated", true);
    Passenger* person = SitOn(body, "C06");
    auto still = [&](const std::string& name) {
        body->GetComponent<Animator>()->Play("Seated.IdleSeated", 0, 0.0f);
        return Shot(name, 2);
    };
    auto gesture = [&](const char* name) {
        auto request = std::make_shared<Schemas::PersonBehaviorType>();
        request->Name = name;
        person->SetTrackBehavior(request);
        Handle<QuorvinBehavior> b = person->mainBehavior;
        for (int i = 0; i < 300 && b && !b->completed; ++i) world.Step(0.02);
        EXPECT_TRUE(!b || b->completed) << name;
    };
    Picture unbelted = still("belt-unfastened-before");
    gesture("FastenSeatBelt");
    ASSERT_TRUE(person->hasSeatBeltFastened);
    Picture belted = still("belt-fastened");
    gesture("UnfastenSeatBelt");
    ASSERT_FALSE(person->hasSeatBeltFastened);
    Picture unbeltedAgain = still("belt-unfastened-after");
    const int belt = belted.ChangedFrom(unbelted, 0.1f);
    EXPECT_GT(belt, 300) << "the belt over the lap";
    EXPECT_LT(unbeltedAgain.ChangedFrom(unbelted, 0.1f), belt / 20) << "gone once unfastened";
}

// People walking up the aisle toward a camera at the front galley.
TEST_F(PeopleScenesTest, PeopleWalkTheAisle) {
    Look({0, 1.65f, 10.6f}, {0, 1.0f, 5});
    Picture empty = Run(2);
    Quaternion forward = Quaternion::LookRotation({0, 0, 1});
    for (int i = 0; i < 4; ++i) {
        GameObject* p =
            Place(kLooks[i], {i % 2 ? 0.12f : -0.12f, 0, 8.3f - 1.1f * float(i)}, forward, "Locomotion.WalkRun");
        p->GetComponent<Animator>()->SetFloat("Speed", 1.2f);
        // Mid-stride, not all in step.
        p->GetComponent<Animator>()->Play("Locomotion.WalkRun", 0, 0.3f * float(i));
    }
    ExpectPeople(empty, Shot("aisle-walking", 3), 20, "walkers");
}

// A person down the front left slide, seen from beside the fuselage.
TEST_F(PeopleScenesTest, APersonOnTheSlide) {
    GameObject* slide = world.Find("PlaneAndPlaceholders/1L/SlideModel");
    ASSERT_TRUE(slide);
    // Inflated (its animator is off until the exit is used).
    auto* inflation = slide->GetComponent<Animator>();
    ASSERT_TRUE(inflation);
    inflation->SetEnabled(true);
    inflation->Play("SlideFullyDeployed");
    // Deployed and resting on the ground, the slide falls away from the sill.
    Transform& t = slide->transform();
    t.Rotate(Vector3::right(), 35, Space::Self);
    if (t.TransformPoint({0, -5.8f, 0}).y > t.position().y) t.Rotate(Vector3::right(), -70, Space::Self);
    Vector3 down = t.TransformDirection({0, -1, 0}), surface = t.TransformDirection({0, 0, 1});
    if (surface.y < 0) surface = surface * -1.0f;
    Vector3 onIt = t.TransformPoint({0, -2.6f, 0}) + surface * 0.25f;
    Look(onIt + Vector3(0.3f, 0.9f, -2.8f), onIt + Vector3(0, 0.4f, 0));
    Picture empty = Run(2);
    Place("PassengerFemaleHigh", onIt, Quaternion::LookRotation(down, surface), "Exit.Sliding");
    ExpectPeople(empty, Shot("slide", 3), 60, "the person on the slide");
}

// A crew member at the front left door points the passengers to it.
TEST_F(PeopleScenesTest, ACrewMemberPointsAtTheExit) {
    GameObject* door = world.Find("PlaneAndPlaceholders/1L");
    ASSERT_TRUE(door);
    Vector3 at = door->transform().position() + Vector3(1.5f, 0, -0.1f);
    Look({0.2f, 1.75f, at.z - 2.6f}, at + Vector3(-0.5f, 1.3f, 0));
    Picture empty = Run(2);
    // Facing aft, her right arm points outboard to the door.
    Place("CrewFemale", at, Quaternion::LookRotation({0, 0, -1}), "CrewSpecific.Point_Still");
    ExpectPeople(empty, Shot("crew-pointing", 3), 40, "the crew member");
}

// The life vest worn on the chest grows as its blend shape 0 goes from 100 (flat) to 0.
TEST_F(PeopleScenesTest, TheWornVestInflates) {
    // Standing in the aisle, facing the camera.
    Look({0, 1.4f, 7.5f}, {0, 1.2f, 6});
    GameObject* p = Place("PassengerMaleHigh", {0, 0, 6}, Quaternion::LookRotation({0, 0, 1}), "Standing.IdleWithLifeVest");
    ASSERT_TRUE(p);
    SkinnedMeshRenderer* vest = nullptr;
    for (auto* r : p->GetComponentsInChildren<SkinnedMeshRenderer>(true))
        if (r->gameObject().name() == "LifeVest" && r->blendShapeCount() == 1) vest = r;
    ASSERT_TRUE(vest);
    vest->gameObject().SetActive(true);
    auto yellow = [](const Picture& pic) {
        int n = 0;
        for (int y = 0; y < pic.height; ++y)
            for (int x = 0; x < pic.width; ++x) {
                Color c = pic.At(x, y);
                n += c.r > 0.3f && c.g > 0.25f && c.b < 0.4f * c.r;
            }
        return n;
    };
    vest->SetBlendShapeWeight(0, 100);
    int flat = yellow(Shot("vest-deflated", 3));
    vest->SetBlendShapeWeight(0, 0);
    int inflated = yellow(Shot("vest-inflated", 3));
    EXPECT_GT(flat, 500) << "the flat vest shows";
    EXPECT_GT(inflated, flat * 11 / 10) << "inflated, the vest stands out from the chest";
}

// The player's own view from the seat at the start of level 2, through the level's camera;
// looking down, their own seat under the eye, and the same frame drawn again once the
// belt is fastened shows it across the lap.
TEST_F(WindowTest, ThePlayersViewFromTheSeat) {
    Settings::DeleteAll();
    ASSERT_TRUE(world.scenes().LoadScene("DM02_UnplannedDitching_A320"));
    while (world.time().time < 8) world.Step(0.02);
    Picture p = Run(3);
    auto keep = [&](const char* name) {
        if (const char* dir = std::getenv("CABINDRILL_SHOTS")) {
            std::string error;
            session->SaveScreenshot(std::string(dir) + "/" + name + ".png", error);
        }
    };
    keep("player-seat");
    EXPECT_LT(p.ShadesOf(2).commonest, 0.6f) << "the cabin, not the clear colour";

    auto* player = world.FindObjectOfType<UserPassenger>();
    ASSERT_TRUE(player && player->currentSeat && !player->hasSeatBeltFastened);
    Camera* camera = SimulationManager::simulationManagerInstance->userCamera.get();
    ASSERT_TRUE(camera);
    camera->transform().Rotate(Vector3::right(), 75, Space::Self);
    // A step to see what the turned camera sees (its own seat, under it); then the two
    // frames are drawn without one, so that nothing but the belt tells them apart.
    Run(1);
    auto draw = [&] {
        session->Draw();
        return Picture{session->window().width(), session->window().height(), session->window().ReadPixels()};
    };
    Picture down = draw();
    keep("player-seat-down");
    const Color lap = down.Mean(0.4f, 0.6f, 0.6f, 0.9f);
    EXPECT_GT(lap.b, lap.r + 0.15f) << "the seat's blue cushion under the eye, not the grey floor";
    player->hasSeatBeltFastened = true;
    Picture belted = draw();
    keep("player-seat-belted");
    EXPECT_GT(belted.ChangedFrom(down), 500) << "the belt";
    EXPECT_EQ(belted.ChangedFrom(down, 0.15f, 0.3f), 0) << "low in the view";
}

}  // namespace
}  // namespace engine
