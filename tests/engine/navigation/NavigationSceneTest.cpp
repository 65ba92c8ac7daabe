/*
 * Loads cabin scenes from JSON text and checks that the navigation mesh keeps step with them. The
 * fixture writes the scene files, loads the cabin and keeps its crew agent; the tests then run
 * frames and read agents, obstacles and the navigation service. One test walks the crew past a
 * parked trolley, one adds a wing of floor and takes it away again, and one, with floors made in
 * code, checks what a bad surface and a failed rebuild leave behind.
 */
#include "engine/core/Log.h"
#include "engine/core/Registry.h"
#include "engine/core/SceneManager.h"
#include "support/TempAssets.h"
#include "tests/engine/navigation/NavigationFixture.h"

namespace engine::testing {
namespace {

// A behaviour that sets off in its start step, the first frame after its scene came in.
class SetsOff : public Component {
public:
    Vector3 target;
    bool accepted = false;
    // Lists target under the name the scene text uses, so a scene can set it; accepted is left
    // out, as Start writes it.
    template <class F>
    static void Reflect(F& f) {
        f("target", &SetsOff::target);
    }

protected:
    // Needs a NavMeshAgent on the same object. The answer is kept because the frame calls this,
    // and the test can only look afterwards.
    void Start() override { accepted = gameObject().GetComponent<NavMeshAgent>()->SetDestination(target); }
};
CABINDRILL_COMPONENT(SetsOff);

// An aisle with a door area across its front end, a crew member in the aisle and a
// trolley parked in the door area.
const char* kCabin = R"({"objects": [
  {"name": "Aisle", "components": [{"type": "NavMeshSurface", "center": [0, 2.95, 0], "size": [0.6, 0.1, 20]}]},
  {"name": "DoorArea", "components": [{"type": "NavMeshSurface", "center": [1.5, 2.95, 9.5], "size": [3.6, 0.1, 1]}]},
  {"name": "Crew", "position": [0, 3, -8], "components": [
    {"type": "NavMeshAgent", "speed": 2.0, "radius": 0.25, "stoppingDistance": 0.2, "updateRotation": false},
    {"type": "SetsOff", "target": [3, 3, 9.5]}]},
  {"name": "Trolley", "position": [1.6, 3, 9.75], "components": [{"type": "NavMeshObstacle", "radius": 0.3, "height": 1.0}]}
]})";

// The wing outside the door, a step of 5 cm down: a place scene brought in on top.
const char* kWing = R"({"objects": [
  {"name": "Wing", "components": [{"type": "NavMeshSurface", "center": [5.5, 2.9, 9.5], "size": [5, 0.1, 3]}]}
]})";

class NavigationSceneTest : public NavigationTest {
protected:
    TempAssets assets;
    NavMeshAgent* crew = nullptr;

    // Writes both scenes but loads only the cabin, so a test can bring in the wing when it wants.
    // No frame has run when this returns, so SetsOff has not started yet.
    void LoadCabin() {
        assets.Write("Scenes/Cabin.json", kCabin);
        assets.Write("Scenes/Wing.json", kWing);
        ASSERT_TRUE(world.scenes().LoadScene("Cabin"));
        GameObject* go = world.Find("Crew");
        ASSERT_TRUE(go);
        crew = go->GetComponent<NavMeshAgent>();
        ASSERT_TRUE(crew);
    }
};

TEST_F(NavigationSceneTest, TheMeshOfAnActivatedSceneServesItsFirstFrame) {
    LoadCabin();
    EXPECT_FLOAT_EQ(crew->speed, 2.0f);
    EXPECT_FLOAT_EQ(crew->radius, 0.25f);
    EXPECT_FALSE(crew->updateRotation);
    Frame();
    // The length checked next bends at x 0.3, z 9, where the aisle's side meets the door area: 0.3
    // by 17 m from the start, then 2.7 by 0.5 m.
    ASSERT_TRUE(world.Find("Crew")->GetComponent<SetsOff>()->accepted);
    // Up the aisle to its corner with the door area, then across to the target.
    EXPECT_NEAR(crew->remainingDistance(), std::hypot(0.3f, 17.0f) + std::hypot(2.7f, 0.5f), 0.15f);
    auto* trolley = world.Find("Trolley")->GetComponent<NavMeshObstacle>();
    EXPECT_FLOAT_EQ(trolley->radius, 0.3f);
    EXPECT_FLOAT_EQ(trolley->height, 1.0f);
    float clearance = 1e9f;
    // The frame limit makes a stuck agent fail the checks below instead of hanging the test.
    for (int i = 0; i < 1000 && crew->remainingDistance() > crew->stoppingDistance; ++i) {
        Frame();
        clearance = std::min(clearance, FloorDistance(Pos(*crew), Pos(*trolley)));
    }
    EXPECT_LE(crew->remainingDistance(), crew->stoppingDistance);
    EXPECT_NEAR(Pos(*crew).y, 3.0f, 0.01f);
    EXPECT_GT(Pos(*crew).x, 2.5f);
    // The two radii add up to 0.55 m, less 3 cm of tolerance. The straight line from the corner to
    // the target passes about 0.50 m from the trolley's centre, so the crew has to swerve.
    EXPECT_GE(clearance, 0.3f + 0.25f - 0.03f) << "kept clear of the trolley";
}

TEST_F(NavigationSceneTest, AnAdditiveSceneBringsMoreFloorAndEveryAgentKeepsGoing) {
    LoadCabin();
    Frames(20);
    NavigationSystem& nav = world.Service<NavigationSystem>();
    // The cabin's floor ends at x 3.3, so this point is 2.7 m beyond it until the wing, x 3 to 8,
    // is there.
    const Vector3 onWing{6, 2.95f, 9.5f};
    Vector3 onMesh;
    EXPECT_FALSE(nav.SamplePosition(onWing, onMesh));
    NavMeshAgent* passenger = Agent({0, 3, 5}, "Passenger");
    EXPECT_FALSE(passenger->SetDestination(onWing)) << "no wing yet";

    ASSERT_TRUE(world.scenes().LoadScene("Wing", LoadSceneMode::Additive));
    // No frame has run since the load, so the query itself must already see the new floor.
    EXPECT_TRUE(nav.SamplePosition(onWing, onMesh));
    EXPECT_TRUE(crew->hasPath()) << "replanned on the new mesh";
    EXPECT_NEAR(crew->destination().x, 3.0f, 0.05f);
    ASSERT_TRUE(passenger->SetDestination(onWing));
    for (int i = 0; i < 1000 && passenger->remainingDistance() > 0.05f; ++i) Frame();
    EXPECT_LT(FloorDistance(Pos(*passenger), onWing), 0.1f);
    EXPECT_NEAR(Pos(*passenger).y, 2.95f, 0.01f) << "stepped down onto the wing";

    // The wing goes again (its object switched off): walking there is over.
    world.Find("Wing")->SetActive(false);
    EXPECT_FALSE(nav.SamplePosition(onWing, onMesh));
    EXPECT_FALSE(passenger->isOnNavMesh()) << "nothing is left under it";
    EXPECT_TRUE(crew->isOnNavMesh());
}

TEST_F(NavigationSceneTest, ABadSurfaceIsNamedAndLeftOutAndAFailedBuildKeepsTheMesh) {
    Floor(0, 0, 4, 4);
    NavMeshSurface* bad = Floor(10, 0, 4, 4, 0, "BrokenStep");
    bad->size = {-1, 0.1f, 4};
    LogCapture log;
    NavMeshAgent* agent = Agent({0, 0, 0});
    EXPECT_TRUE(agent->isOnNavMesh());
    EXPECT_TRUE(log.Contains("BrokenStep")) << "the object is named";
    EXPECT_TRUE(log.Contains("bad box"));

    NavigationSystem& nav = world.Service<NavigationSystem>();
    const int polygons = nav.polygonCount();
    // Drops the lines of the first build, so the match below can only come from the rebuild.
    log.Clear();
    // A cell size of zero makes the build fail; the old polygons must still carry a path.
    nav.settings().cellSize = 0;
    nav.Rebuild();
    EXPECT_TRUE(log.Contains("the previous mesh stays"));
    EXPECT_EQ(nav.polygonCount(), polygons);
    EXPECT_TRUE(agent->SetDestination({1, 0, 1}));
}

}  // namespace
}  // namespace engine::testing
