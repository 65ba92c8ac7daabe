/*
 * Writes faulty scene, template and part files into temporary assets, loads them and checks that
 * the expected line is logged once while the sound parts still load. Small components supply plain
 * fields, a field reader that throws and a constructor that throws. The fixture holds the assets,
 * the world and the captured log. After the loads a fresh component must wake at once, which shows
 * that the loader closed its creation batch even when building failed.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "engine/core/Log.h"
#include "engine/core/Registry.h"
#include "engine/core/SceneManager.h"
#include "engine/core/World.h"
#include "support/TempAssets.h"

using namespace engine;

namespace {

// Target for values of the wrong kind or range. The flag awoken is set by Awake, and BatchClosed
// reads it to see whether the creation step has run.
class Fields : public Component {
public:
    int count = 0;
    float speed = 0;
    std::string label;
    bool awoken = false;
    template <class F>
    static void Reflect(F& f) {
        // These texts are the keys in the file, and together with the type name they form the
        // label in messages, such as Fields.count.
        f("count", &Fields::count)("speed", &Fields::speed)("label", &Fields::label);
    }

protected:
    void Awake() override { awoken = true; }
};
CABINDRILL_COMPONENT(Fields);

// A field type whose reader assumes a text and so throws on anything else.
struct Careless {
    std::string text;
};

class Explodes : public Component {
public:
    // Static because the loader constructs the component itself, so a test has no instance to arm
    // beforehand. It is set just around the load that must fail.
    static inline bool armed = false;
    Explodes() {
        if (armed) throw std::runtime_error("no room for it");
    }
};
CABINDRILL_COMPONENT(Explodes);

}  // namespace

namespace engine {
// A specialisation must be declared in the template's namespace and before the first use that
// would instantiate it, so the anonymous namespace is closed here and reopened before
// CarelessField.
template <>
struct FieldCodec<Careless> {
    // For a number such as 12, get<std::string>() throws a type_error; the loader is expected to
    // catch it and log it against the field.
    static void Read(const Json& j, Careless& out, LoadContext&) { out.text = j.get<std::string>(); }
    static Json Write(const Careless& c) { return c.text; }
    static void Copy(const Careless& s, Careless& d, const CloneMap&) { d = s; }
};
}  // namespace engine

namespace {

class CarelessField : public Component {
public:
    Careless value;
    template <class F>
    static void Reflect(F& f) {
        f("value", &CarelessField::value);
    }
};
CABINDRILL_COMPONENT(CarelessField);

class SceneFileFaults : public ::testing::Test {
protected:
    // Members are built in this order and destroyed in reverse, so the assets outlive the world.
    TempAssets assets;
    World world;
    LogCapture log;

    // The batch of the load is over: a component added now gets its creation step at once.
    bool BatchClosed() { return world.CreateGameObject("After")->AddComponent<Fields>()->awoken; }
    // Counts lines, not occurrences: a line holding the text twice still adds 1.
    int LinesWith(const std::string& text) {
        int n = 0;
        for (auto& l : log.Lines()) n += l.find(text) != std::string::npos;
        return n;
    }
};

TEST_F(SceneFileFaults, AValueOfTheWrongKindOrRangeIsNamedAndTheRestOfTheFileLoads) {
    // Each object is placed in a scene ahead of a good one, and logged is a piece of the line it
    // must cause. A question mark stands in the path where the name is unusable. The numbers probe
    // different limits: 32 is one past the last layer, 3000000000 exceeds a 32-bit int, 1e20
    // exceeds 64-bit integers, and 1e60 exceeds even a float.
    struct Case {
        const char* object;
        const char* logged;
    } cases[] = {
        {R"({"name": 5})", "Scenes/Bad: ?: \"name\" must be a text, not 5"},
        {R"({"name": "T", "tag": 3})", "Scenes/Bad: T: \"tag\" must be a text, not 3"},
        {R"({"name": "L", "layer": true})", "Scenes/Bad: L: \"layer\" must be a layer's name or a number 0..31, not true"},
        {R"({"name": "L", "layer": 1e60})", "Scenes/Bad: L: \"layer\" must be a layer's name or a number 0..31, not 1e+60"},
        {R"({"name": "L", "layer": 1e20})", "not 1e+20"},
        {R"({"name": "L", "layer": 32})", "not 32"},
        {R"({"name": "C", "components": [5]})", "Scenes/Bad: C: component 1 must be an object with a \"type\" text, not 5"},
        {R"({"name": "C", "components": [{"type": 7}]})", "component 1 must be an object with a \"type\" text, not 7"},
        {R"({"name": "C", "components": {"type": "Fields"}})", "Scenes/Bad: C: \"components\" must be a list, not a object"},
        {R"({"name": "C", "components": [{"type": "Fields", "enabled": "no"}]})", "\"enabled\" must be true or false"},
        {R"({"name": "C", "components": [{"type": "Fields", "count": 1e60}]})", "Scenes/Bad: C: Fields.count: number 1e+60 is out of range"},
        {R"({"name": "C", "components": [{"type": "Fields", "count": 3000000000}]})", "Fields.count: number 3000000000 is out of range"},
        {R"({"name": "C", "components": [{"type": "Fields", "speed": 1e60}]})", "Fields.speed: number 1e+60 is out of range"},
        {R"({"name": "C", "components": [{"type": "Fields", "label": 12}]})", "Fields.label: expected a text"},
        {R"({"name": "C", "components": [{"type": "CarelessField", "value": 12}]})", "Scenes/Bad: C: CarelessField.value: [json.exception.type_error"},
        {R"({"name": "P", "position": [1e60, 0, 0]})", "Scenes/Bad: P: number 1e+60 is out of range"},
        {R"({"name": "S", "set": 4})", "\"set\" must be an object of component types, not 4"},
        {R"({"name": "S", "set": {"Fields": 4}})", "\"set\" of 'Fields' must be an object of fields, not 4"},
        {R"({"name": "K", "children": 5})", "Scenes/Bad: K: \"children\" must be a list, not 5"},
        {R"({"name": "K", "children": [{"name": [1]}]})", "Scenes/Bad: K/?: \"name\" must be a text, not a array"},
        {R"({"name": "A", "active": 1})", "\"active\" must be true or false, not 1"},
        {R"({"name": "X", "template": 9})", "Scenes/Bad: X: \"template\" must be a text, not 9"},
        {R"(7)", "an object entry must be a JSON object, not 7"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.object);
        // The good object comes after the bad one, so finding it shows that loading went on past
        // the fault.
        assets.Write("Scenes/Bad.json", std::string(R"({"objects": [)") + c.object + R"(, {"name": "Good"}]})");
        log.Clear();
        // A bad entry does not make the load fail. The default mode also replaces the scene of the
        // previous case, so a Good found below comes from this load.
        EXPECT_TRUE(world.scenes().LoadScene("Bad"));
        EXPECT_EQ(LinesWith(c.logged), 1) << (log.Lines().empty() ? "nothing logged" : log.Lines().front());
        EXPECT_TRUE(world.Find("Good"));
        EXPECT_TRUE(BatchClosed());
    }
}

TEST_F(SceneFileFaults, ABuildThatFailsHalfWayLeavesTheWorldAsItWas) {
    // First and its child come before the component that throws, so there is something to take
    // back.
    assets.Write("Scenes/Boom.json", R"({"objects": [{"name": "First", "children": [{"name": "Kid"}]},
        {"name": "Second", "components": [{"type": "Explodes"}]}]})");
    Explodes::armed = true;
    // Taken before an additive load, which removes nothing of its own, so any difference
    // afterwards would be a leftover of the failed build.
    std::size_t objects = world.objectCount();
    EXPECT_TRUE(world.scenes().LoadScene("Boom", LoadSceneMode::Additive));
    Explodes::armed = false;
    EXPECT_EQ(LinesWith("Scenes/Boom: Second: cannot build: no room for it"), 1);
    EXPECT_EQ(world.Find("First"), nullptr);
    EXPECT_EQ(world.objectCount(), objects);
    // Checked last, because it adds an object and would upset the count above.
    EXPECT_TRUE(BatchClosed());
}

TEST_F(SceneFileFaults, TemplateRingsAreRefusedWithOneLineNamingTheFile) {
    // The chain in the message runs from the outermost template to the repeated one. The file
    // named is the one whose reference closes the ring: with A using B and B using A, that is
    // Prefabs/B.
    struct Case {
        const char* name;
        std::vector<std::pair<const char*, const char*>> files;
        const char* logged;
        bool built;  // a template whose only object is the ring has nothing left
    } cases[] = {
        {"itself", {{"Prefabs/A", R"({"objects": [{"name": "A", "template": "Prefabs/A"}]})"}},
         "Prefabs/A: A: template 'Prefabs/A' contains itself: Prefabs/A -> Prefabs/A", false},
        {"through a child",
         {{"Prefabs/A", R"({"objects": [{"name": "A", "children": [{"name": "Inner", "template": "Prefabs/A"}]}]})"}},
         "Prefabs/A: A/Inner: template 'Prefabs/A' contains itself: Prefabs/A -> Prefabs/A", true},
        {"a ring of two",
         {{"Prefabs/A", R"({"objects": [{"name": "A", "template": "Prefabs/B"}]})"},
          {"Prefabs/B", R"({"objects": [{"name": "B", "template": "Prefabs/A"}]})"}},
         "Prefabs/B: B: template 'Prefabs/A' contains itself: Prefabs/A -> Prefabs/B -> Prefabs/A", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A reused world would answer with the Prefabs/A of the previous case instead of the
        // rewritten file.
        World fresh;  // templates are kept per world
        for (auto& [path, text] : c.files) assets.Write(std::string(path) + ".json", text);
        assets.Write("Scenes/Ring.json", R"({"objects": [{"name": "X", "template": "Prefabs/A"}]})");
        log.Clear();
        EXPECT_TRUE(fresh.scenes().LoadScene("Ring"));
        EXPECT_EQ(LinesWith(c.logged), 1) << (log.Lines().empty() ? "nothing logged" : log.Lines().front());
        // Counted without the file name, so a second report of the same ring from another file
        // would show.
        EXPECT_EQ(LinesWith("contains itself"), 1);
        // In the child case only Inner is dropped; the root of A remains, so X can still be built.
        EXPECT_EQ(fresh.Find("X") != nullptr, c.built);
        EXPECT_TRUE(fresh.CreateGameObject("After")->AddComponent<Fields>()->awoken);
    }
}

TEST_F(SceneFileFaults, NestingIsBoundedInDepthAndIncludesInRepeats) {
    // Ten templates, each holding the next.
    for (int i = 0; i < 10; ++i)
        assets.Write("Prefabs/T" + std::to_string(i) + ".json",
                     R"({"objects": [{"name": "T", "children": [{"name": "Next", "template": "Prefabs/T)" +
                         std::to_string(i + 1) + R"("}]}]})");
    assets.Write("Prefabs/T10.json", R"({"objects": [{"name": "Leaf"}]})");
    // A part that includes itself ten times, and a scene that includes it twice.
    std::string tenTimes = R"("Parts/P")";
    // Nine more make ten. If repeats were followed, each level would multiply the includes by ten.
    for (int i = 0; i < 9; ++i) tenTimes += R"(, "Parts/P")";
    assets.Write("Parts/P.json", R"({"include": [)" + tenTimes + R"(], "objects": [{"name": "Row"}]})");
    // Children nested 100,000 deep.
    std::string deep;
    // The text is built flat, one opening per level here and one closing per level below. At this
    // depth, code that calls itself once per level could exhaust the stack.
    for (int i = 0; i < 100000; ++i) deep += R"({"name": "n", "children": [)";
    deep += R"({"name": "Deep"})";
    for (int i = 0; i < 100000; ++i) deep += "]}";
    assets.Write("Scenes/Nest.json", R"({"include": ["Parts/P", "Parts/P"], "objects": [
        {"name": "Chain", "template": "Prefabs/T0"}, )" + deep + "]}");

    EXPECT_TRUE(world.scenes().LoadScene("Nest"));
    // T0 to T7 are eight templates, so the reference to T8 inside T7 is the first one refused.
    EXPECT_EQ(LinesWith("Prefabs/T7: T/Next: templates nested more than 8 deep: Prefabs/T0 -> "), 1);
    EXPECT_EQ(LinesWith("Parts/P: include: 'Parts/P' is included more than once"), 1);
    // This count and the next one meet the same line, the one about depth. The second include of
    // Parts/P in the scene therefore adds no line under the scene's name.
    EXPECT_EQ(LinesWith("Scenes/Nest: "), 1);
    EXPECT_EQ(LinesWith("Scenes/Nest: n/n/n/"), 1);
    EXPECT_EQ(LinesWith("objects nested more than 64 deep; the deeper ones are left out"), 1);
    EXPECT_TRUE(world.Find("Chain"));
    EXPECT_TRUE(world.Find("Row"));
    EXPECT_EQ(world.Find("Deep"), nullptr);
    EXPECT_TRUE(BatchClosed());
}

}  // namespace
