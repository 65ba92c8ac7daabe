/*
 * Loads small scene and template files into a world and checks what the objects look like at each
 * stage. Gadget notes what it sees in Awake and Start, which lets the tests prove that fields and
 * references are filled in first. Awake runs during the load or the cloning, Start in a later
 * World::Step. Each test creates its temporary assets before its world and writes its files before
 * loading them.
 */
#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/core/Registry.h"
#include "engine/core/SceneManager.h"
#include "engine/core/World.h"
#include "support/TempAssets.h"

using namespace engine;

namespace {

// A scene component with fields of each kind the files use.
class Gadget : public Component {
public:
    bool isFloorLevel = false;
    int count = 0;
    float speed = 0;
    std::string label;
    Vector3 offset;
    Color tint;
    // In a file a reference is a path of names, such as Cabin/1R. A handle tests false once its
    // object is destroyed, where a raw pointer would dangle.
    Handle<GameObject> partner;
    std::vector<Handle<GameObject>> others;
    // -1 means that Awake has not run; 0 would look like a reading of the default count.
    int awakeSawCount = -1;
    // Empty means that Start has not run, and a dash means that it ran without a partner.
    std::string startSawPartner;

    template <class F>
    static void Reflect(F& f) {
        // The two probe fields are not listed, so they are no part of the file format and their
        // values come from the instance's own Awake and Start.
        f("isFloorLevel", &Gadget::isFloorLevel)("count", &Gadget::count)("speed", &Gadget::speed);
        f("label", &Gadget::label)("offset", &Gadget::offset)("tint", &Gadget::tint);
        f("partner", &Gadget::partner)("others", &Gadget::others);
    }

protected:
    void Awake() override { awakeSawCount = count; }
    void Start() override { startSawPartner = partner ? partner->name() : "-"; }
};
CABINDRILL_COMPONENT(Gadget);

// The door refers to 1R and Crew, which stand later in the file, so references can be resolved
// only after the objects have been made.
const char* kCabin = R"({
  "objects": [
    { "name": "Cabin", "children": [
        { "name": "1L", "position": [1, 0, 5], "components": [
            { "type": "Gadget", "isFloorLevel": true, "count": 3, "speed": 1.5, "label": "door",
              "offset": [0, 1, 0], "tint": "#FF0000", "partner": "Cabin/1R", "others": ["Cabin/1R", "Crew"] } ] },
        { "name": "1R", "position": [-1, 0, 5] } ] },
    { "name": "Crew", "tag": "Player", "layer": "Person" }
  ]
})";

TEST(SceneTest, FieldsAndReferencesAreSetBeforeCreationSteps) {
    TempAssets assets;
    assets.Write("Scenes/Cabin.json", kCabin);
    World world;
    ASSERT_TRUE(world.scenes().LoadScene("Cabin"));
    auto* door = world.Find("Cabin/1L");
    ASSERT_TRUE(door);
    auto* g = door->GetComponent<Gadget>();
    ASSERT_TRUE(g);
    EXPECT_TRUE(g->isFloorLevel);
    // No step has run yet, so Awake ran within LoadScene and already saw the count from the file.
    EXPECT_EQ(g->awakeSawCount, 3);
    EXPECT_FLOAT_EQ(g->speed, 1.5f);
    EXPECT_EQ(g->tint, Color(1, 0, 0, 1));
    EXPECT_EQ(g->partner.get(), world.Find("Cabin/1R"));
    ASSERT_EQ(g->others.size(), 2u);
    EXPECT_EQ(g->others[1].get(), world.Find("Crew"));
    // The file gives the layer by name, and Person resolves to number 8.
    EXPECT_EQ(world.Find("Crew")->layer(), 8);
    world.Step(0.02);
    EXPECT_EQ(g->startSawPartner, "1R");
}

TEST(SceneTest, ClonesCopyFieldsAndKeepReferencesInsideTheirTree) {
    TempAssets assets;
    assets.Write("Scenes/Cabin.json", kCabin);
    World world;
    world.scenes().LoadScene("Cabin");
    auto* cabin = world.Find("Cabin");
    auto* copy = world.Instantiate(*cabin, {100, 0, 0}, Quaternion::identity());
    // Searched from the copy's own transform, since a path from the world's root could meet the
    // original.
    auto* g = copy->transform().Find("1L")->gameObject().GetComponent<Gadget>();
    EXPECT_EQ(g->awakeSawCount, 3);
    // The partner lies inside the cloned tree, so the reference moves to the matching object of
    // the copy.
    EXPECT_EQ(g->partner.get(), &copy->transform().Find("1R")->gameObject());
    EXPECT_EQ(g->others[1].get(), world.Find("Crew"));  // outside the clone: same object
    // The door's local x of 1 is added to the copy's 100.
    EXPECT_NEAR(copy->transform().Find("1L")->position().x, 101, 1e-4);
}

TEST(SceneTest, SingleLoadKeepsOnlyPersistentObjects) {
    TempAssets assets;
    assets.Write("Scenes/Cabin.json", kCabin);
    assets.Write("Scenes/Menu.json", R"({"objects": [{"name": "MenuRoot"}]})");
    World world;
    world.scenes().LoadScene("Cabin");
    auto* keeper = world.CreateGameObject("Keeper");
    world.DontDestroyOnLoad(keeper);
    // Crew is destroyed by the next load, so it is held by a handle that can still be asked
    // afterwards.
    Handle<GameObject> crew(world.Find("Crew"));

    world.scenes().LoadScene("Menu");
    EXPECT_FALSE(crew);
    EXPECT_TRUE(world.Find("Keeper"));
    EXPECT_TRUE(world.Find("MenuRoot"));
    EXPECT_EQ(world.scenes().GetActiveScene()->name(), "Menu");

    world.scenes().LoadScene("Cabin", LoadSceneMode::Additive);
    EXPECT_TRUE(world.Find("MenuRoot"));
    EXPECT_TRUE(world.Find("Crew"));
}

TEST(SceneTest, BackgroundLoadHoldsActivationUntilReleased) {
    TempAssets assets;
    assets.Write("Scenes/Cabin.json", kCabin);
    World world;
    auto op = world.scenes().LoadSceneAsync("Cabin");
    // Cleared before the first step, because a step may activate a scene that has finished
    // reading.
    op->allowSceneActivation = false;
    world.Step(0.02);
    world.Step(0.02);
    // Progress stands at 0.9 while activation is held back, and no object of the scene can be
    // found. The step after the release builds them.
    EXPECT_FLOAT_EQ(op->progress, 0.9f);
    EXPECT_FALSE(op->isDone);
    EXPECT_EQ(world.Find("Crew"), nullptr);
    op->allowSceneActivation = true;
    world.Step(0.02);
    EXPECT_TRUE(op->isDone);
    EXPECT_TRUE(world.Find("Crew"));
}

TEST(SceneTest, BadFilesAreReportedWithTheirNames) {
    TempAssets assets;
    // The list is never closed, so the parser fails and the whole load with it, unlike the entry
    // faults in Odd.
    assets.Write("Scenes/Broken.json", "{ \"objects\": [ ");
    assets.Write("Scenes/Odd.json",
                 R"({"objects": [{"name": "X", "components": [{"type": "NoSuchThing"}, {"type": "Gadget", "wings": 2}]}]})");
    World world;
    LogCapture log;
    EXPECT_FALSE(world.scenes().LoadScene("Missing"));
    EXPECT_TRUE(log.Contains("Missing"));
    EXPECT_FALSE(world.scenes().LoadScene("Broken"));
    EXPECT_TRUE(log.Contains("Broken.json"));
    // A known file with bad entries still loads what it can, naming each problem.
    EXPECT_TRUE(world.scenes().LoadScene("Odd"));
    EXPECT_TRUE(log.Contains("Scenes/Odd: X: unknown component type 'NoSuchThing'"));
    EXPECT_TRUE(log.Contains("has no field 'wings'"));
    // Gadget follows an unknown type and has an unknown field itself, yet it is still added.
    EXPECT_TRUE(world.Find("X")->GetComponent<Gadget>());
}

TEST(SceneTest, ComponentsSwitchedOffInTheFileWaitForTheirStart) {
    TempAssets assets;
    assets.Write("Scenes/Off.json", R"({"objects": [{"name": "X", "components": [{"type": "Gadget", "enabled": false, "partner": "X"}]}]})");
    World world;
    ASSERT_TRUE(world.scenes().LoadScene("Off"));
    auto* g = world.Find("X")->GetComponent<Gadget>();
    world.Step(0.02);
    EXPECT_FALSE(g->enabled());
    // Awake runs even for a disabled component: 0 is the default count, not the -1 of an Awake
    // that never ran. Start waits until the component is enabled and a step follows.
    EXPECT_EQ(g->awakeSawCount, 0);
    EXPECT_EQ(g->startSawPartner, "");
    g->SetEnabled(true);
    world.Step(0.02);
    EXPECT_EQ(g->startSawPartner, "X");
}

TEST(SceneTest, TemplatesAreClonedFromTheResourceStore) {
    TempAssets assets;
    assets.Write("Prefabs/Seat.json", R"({"objects": [{"name": "Seat", "components": [{"type": "Gadget", "count": 7}],
        "children": [{"name": "Cushion"}]}]})");
    World world;
    auto* tpl = Resources::LoadTemplate("Prefabs/Seat");
    ASSERT_TRUE(tpl);
    EXPECT_EQ(world.Find("Seat"), nullptr);  // templates are not in the scene
    // A template gets its fields but no Awake; the instance below reads 7 in its own.
    EXPECT_EQ(tpl->GetComponent<Gadget>()->awakeSawCount, -1);
    auto* parent = world.CreateGameObject("Row");
    parent->transform().SetPosition({0, 0, 3});
    auto* seat = Resources::Instantiate("Prefabs/Seat", parent);
    EXPECT_EQ(seat->GetComponent<Gadget>()->awakeSawCount, 7);
    // The template has no position of its own, so the seat sits at its parent's z of 3.
    EXPECT_NEAR(seat->transform().position().z, 3, 1e-5);
    EXPECT_TRUE(seat->transform().Find("Cushion"));
    LogCapture log;
    EXPECT_EQ(Resources::LoadTemplate("Prefabs/Nothing"), nullptr);
    EXPECT_TRUE(log.Contains("Prefabs/Nothing"));
    EXPECT_EQ(Resources::LoadText("../etc/passwd"), std::nullopt);
}

}  // namespace
