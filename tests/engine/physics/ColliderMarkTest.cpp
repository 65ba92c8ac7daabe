// A collider marked by the ray that met it reads as still until anything about it that a
// query sees changes, or it leaves the world, even for a moment; marked layers read as still
// until that happens to any collider on them.
#include <functional>
#include <random>

#include "engine/physics/PhysicsFixture.h"

namespace physics_test {
namespace {

// One case of a table shared by two suites, ColliderMark and RayStillMeets. The change gets the
// marked collider and reaches anything else through its world.
struct Change {
    const char* what;
    std::function<void(CapsuleCollider&)> change;
    // In ColliderMark this is the expected answer of StillSince, in RayStillMeets that of the
    // method of the same name. The two differ for the same change: an upright capsule turned about
    // its own axis is no longer still, but the ray still meets it.
    bool still;  // after the change and the next step
};

// A person's capsule, standing at `at`: a ray a metre up meets it.
class PeopleTest : public PhysicsTest {
protected:
    CapsuleCollider* Person(const std::string& name, Vector3 at) {
        auto* c = Make<CapsuleCollider>(name, at, Body::Kinematic);
        // Puts the capsule's middle a metre above the object's origin, level with the rays cast at
        // y = 1. A tilt therefore swings the capsule about its foot, not about its middle.
        c->center = {0, 1, 0};
        c->radius = 0.3f;
        c->gameObject().SetLayer(Layers::NameToLayer("Person"));
        return c;
    }
};

class ColliderMark : public PeopleTest, public ::testing::WithParamInterface<Change> {};

TEST_P(ColliderMark, StaysStillUntilWhatTheQueriesSeeChanges) {
    auto* person = Person("Person", {0, 0, 3});
    // The case that moves another object finds it by this name.
    Make("Other", {5, 0, 0});
    Frames(2);  // placed by the first step, new to it
    const std::uint32_t people = Layers::GetMask("Person");
    PhysicsWorld::ColliderMark met;
    // The capsule's near side is at z = 3 - 0.3 = 2.7 and this ray ends at z = 2. A cast that
    // misses must leave the mark empty, which the next check relies on.
    EXPECT_FALSE(physics().Raycast({0, 1, 0}, Vector3::forward(), 2.0f, people, met)) << "short of it";
    EXPECT_FALSE(physics().StillSince(met)) << "nothing marked";
    ASSERT_TRUE(physics().Raycast({0, 1, 0}, Vector3::forward(), 5.0f, people, met));
    EXPECT_EQ(met.collider.get(), person);
    Frames(3);
    EXPECT_TRUE(physics().StillSince(met)) << "steps alone change nothing";

    // Nothing is asked until a step has run, since values set on a component count once a step
    // reads them. The case that destroys the person may leave the pointer dangling, so from here
    // on only the mark is used.
    GetParam().change(*person);
    Frames();
    EXPECT_EQ(physics().StillSince(met), GetParam().still) << GetParam().what;
}

// There is no tolerance here: a move of 0.001 m is a change, while setting the same position again
// is not. What counts is the state the queries see, not whether a setter was called.
INSTANTIATE_TEST_SUITE_P(
    Changes, ColliderMark,
    ::testing::Values(
        Change{"another collider moves", [](CapsuleCollider& c) { c.world().Find("Other")->transform().SetPosition({5, 0, 1}); },
               true},
        Change{"set where it already is", [](CapsuleCollider& c) { c.transform().SetPosition({0, 0, 3}); }, true},
        Change{"moved a millimetre", [](CapsuleCollider& c) { c.transform().SetPosition({0, 0, 3.001f}); }, false},
        Change{"turned", [](CapsuleCollider& c) { c.transform().Rotate(Vector3::up(), 10.0f); }, false},
        Change{"widened", [](CapsuleCollider& c) { c.radius = 0.35f; }, false},
        Change{"made a trigger", [](CapsuleCollider& c) { c.isTrigger = true; }, false},
        Change{"to another layer", [](CapsuleCollider& c) { c.gameObject().SetLayer(Layers::NameToLayer("Player")); },
               false},
        Change{"off and on again", [](CapsuleCollider& c) {
                   // Both calls come before the next step, so the collider ends exactly as it
                   // began. Comparing its state before and after would miss this; having left the
                   // world is what must end the mark.
                   c.SetEnabled(false);
                   c.SetEnabled(true);
               }, false},
        Change{"its object off", [](CapsuleCollider& c) { c.gameObject().SetActive(false); }, false},
        Change{"destroyed", [](CapsuleCollider& c) { c.world().Destroy(&c.gameObject()); }, false},
        Change{"made dynamic", [](CapsuleCollider& c) { c.gameObject().GetComponent<Rigidbody>()->isKinematic = false; },
               false}));

// The marked collider alone, asked again once moved: with nobody else about, the same answer
// as the whole cast, down to rays that only graze it. Asked for a quick answer, a grazing
// ray is declined and every other one answered.
struct Ask {
    const char* what;
    Vector3 moveTo;  // of the marked person
    Vector3 origin;
    float length;
    const char* layers;
    // The answer expected of the whole cast, and of the marked ray when it is not asked to be
    // quick.
    bool meets;
    // The ray runs so close to the surface that the quick form returns false and sets its unsure
    // flag, although the full answer is true.
    bool grazes = false;
};

class MarkedRay : public PeopleTest, public ::testing::WithParamInterface<Ask> {};

TEST_P(MarkedRay, MeetsTheMarkedColliderAsTheWholeCastWould) {
    auto* person = Person("Person", {0, 0, 3});
    Frames(2);
    const std::uint32_t people = Layers::GetMask("Person");
    PhysicsWorld::ColliderMark met;
    ASSERT_TRUE(physics().Raycast({0, 1, 0}, Vector3::forward(), 5.0f, people, met));
    // The mark is now out of date on purpose: RaycastMeets has to test the collider where it
    // stands now, not where it was marked.
    person->transform().SetPosition(GetParam().moveTo);
    Frames();

    const Ask& a = GetParam();
    const std::uint32_t mask = Layers::GetMask(a.layers);
    bool unsure = false;
    // Passing the flag asks for the quick answer. For the grazing case meets and grazes are both
    // true, so this call must give false with unsure set, and the same call without the flag must
    // give true.
    EXPECT_EQ(physics().RaycastMeets(a.origin, Vector3::forward(), a.length, mask, met, &unsure), a.meets && !a.grazes)
        << a.what;
    EXPECT_EQ(unsure, a.grazes) << a.what;
    EXPECT_EQ(physics().RaycastMeets(a.origin, Vector3::forward(), a.length, mask, met), a.meets) << a.what;
    EXPECT_EQ(physics().Raycast(a.origin, Vector3::forward(), a.length, mask), a.meets) << a.what;
    // The person moved after the first mark, so that mark alone would no longer be still. It can
    // only hold here because a RaycastMeets that meets brings the mark up to date.
    if (a.meets) {
        EXPECT_TRUE(physics().StillSince(met)) << a.what << ": the mark is of the collider as it stands";
    }
}

// With a radius of 0.3, a shift of 0.2 keeps the ray inside, 0.3 puts it right on the surface and
// 1 clears it. At z = 6 the near side is at 5.7, past the ray's end at 5. A ray that starts inside
// the capsule does not meet it.
INSTANTIATE_TEST_SUITE_P(
    Asks, MarkedRay,
    ::testing::Values(Ask{"moved along the ray", {0, 0, 2}, {0, 1, 0}, 5.0f, "Person", true},
                      Ask{"moved aside, still across", {0.2f, 0, 3}, {0, 1, 0}, 5.0f, "Person", true},
                      Ask{"moved off the ray", {1, 0, 3}, {0, 1, 0}, 5.0f, "Person", false},
                      Ask{"grazed at its side", {0.3f, 0, 3}, {0, 1, 0}, 5.0f, "Person", true, true},
                      Ask{"beyond the ray", {0, 0, 6}, {0, 1, 0}, 5.0f, "Person", false},
                      Ask{"the ray starts inside it", {0, 0, 3}, {0, 1, 3}, 5.0f, "Person", false},
                      Ask{"its layer not asked", {0, 0, 3}, {0, 1, 0}, 5.0f, "Player", false}));

TEST_F(PeopleTest, AMarkedRayLooksAtTheMarkedColliderOnly) {
    CapsuleCollider* first = Person("First", {0, 0, 3});
    Person("Second", {2, 0, 3});
    Frames(2);
    const std::uint32_t people = Layers::GetMask("Person");
    PhysicsWorld::ColliderMark met;
    ASSERT_TRUE(physics().Raycast({0, 1, 0}, Vector3::forward(), 5.0f, people, met));
    ASSERT_EQ(met.collider.get(), first);
    EXPECT_FALSE(physics().RaycastMeets({2, 1, 0}, Vector3::forward(), 5.0f, people, met)) << "the second is not marked";
    // Shows that the ray does reach the second person, so the false before it comes from the mark
    // and not from a miss.
    EXPECT_TRUE(physics().Raycast({2, 1, 0}, Vector3::forward(), 5.0f, people));
    world.Destroy(&first->gameObject());
    Frames();
    // A mark may outlive its collider: asking with it must simply give false.
    EXPECT_FALSE(physics().RaycastMeets({0, 1, 0}, Vector3::forward(), 5.0f, people, met)) << "gone";
}

// A ray that RaycastMeets found well inside the marked person meets it still after a move
// shorter than the mark's leeway, with its shape, layer and registration kept.
class RayStillMeets : public ColliderMark {};

TEST_P(RayStillMeets, WhileTheMarkedColliderMovedLessThanTheLeeway) {
    auto* person = Person("Person", {0, 0, 3});
    Make("Other", {5, 0, 0});
    Frames(2);
    const std::uint32_t people = Layers::GetMask("Person");
    PhysicsWorld::ColliderMark met;
    ASSERT_TRUE(physics().Raycast({0, 1, 0}, Vector3::forward(), 5.0f, people, met));
    EXPECT_FALSE(physics().RayStillMeets(met, people)) << "the whole cast measures no leeway";
    // Only this call measures the leeway, so it has to come before the change, while the person
    // stands where the ray goes through its axis.
    ASSERT_TRUE(physics().RaycastMeets({0, 1, 0}, Vector3::forward(), 5.0f, people, met));
    // A ray through the axis is one radius, 0.3, deep, so the leeway should come close to that but
    // never above it.
    EXPECT_GT(met.leeway, 0.25f) << "through its axis, three metres out";
    EXPECT_FALSE(physics().RayStillMeets(met, Layers::GetMask("Player"))) << "its layer not asked";

    GetParam().change(*person);
    Frames();
    EXPECT_EQ(physics().RayStillMeets(met, people), GetParam().still) << GetParam().what;
    // Only a true answer is held against the whole cast. False just means that it can't be told
    // cheaply: a capsule switched off and on is still in the ray's way, yet gets false.
    if (GetParam().still) {
        EXPECT_TRUE(physics().Raycast({0, 1, 0}, Vector3::forward(), 5.0f, people)) << GetParam().what;
    }
}

// The shuffle moves it by the root of 0.05² + 0.1², about 0.11, under the 0.25 that the leeway
// exceeds; 0.31 is more than the radius. Leaning 30 degrees about the foot carries the middle
// about 0.52 away.
INSTANTIATE_TEST_SUITE_P(
    Changes, RayStillMeets,
    ::testing::Values(
        Change{"stood still", [](CapsuleCollider&) {}, true},
        Change{"shuffled a few centimetres", [](CapsuleCollider& c) { c.transform().SetPosition({0.05f, 0, 3.1f}); },
               true},
        Change{"turned about its axis", [](CapsuleCollider& c) { c.transform().Rotate(Vector3::up(), 40.0f); }, true},
        Change{"moved off the ray", [](CapsuleCollider& c) { c.transform().SetPosition({0.31f, 0, 3}); }, false},
        Change{"leant over", [](CapsuleCollider& c) { c.transform().Rotate(Vector3::right(), 30.0f); }, false},
        Change{"widened", [](CapsuleCollider& c) { c.radius = 0.35f; }, false},
        Change{"to a layer not asked", [](CapsuleCollider& c) { c.gameObject().SetLayer(Layers::NameToLayer("Player")); },
               false},
        Change{"off and on again", [](CapsuleCollider& c) {
                   c.SetEnabled(false);
                   c.SetEnabled(true);
               }, false},
        Change{"destroyed", [](CapsuleCollider& c) { c.world().Destroy(&c.gameObject()); }, false},
        Change{"made dynamic", [](CapsuleCollider& c) { c.gameObject().GetComponent<Rigidbody>()->isKinematic = false; },
               false}));

// Wherever the marked person goes and however it turns, a ray said to meet it still does, and
// most short moves are told so: a leeway wider than the ray's depth fails here.
TEST_F(PeopleTest, ARayStillMeetsOnlyWhatTheCastWouldMeet) {
    auto* person = Person("Person", {0, 0, 3});
    Frames(2);
    const std::uint32_t people = Layers::GetMask("Person");
    // A fixed seed, so that each run draws from the same sequence.
    std::mt19937 random(5);
    std::uniform_real_distribution<float> offset(-0.4f, 0.4f), angle(-8.0f, 8.0f);
    int told = 0;
    for (int i = 0; i < 200; ++i) {
        const Vector3 from(offset(random) * 0.5f, 1 + offset(random), 0);
        // Undoes the last round's move and turn, and the step makes the world see it before the
        // new mark is measured.
        person->transform().SetPosition({0, 0, 3});
        person->transform().SetRotation(Quaternion::identity());
        Frames();
        // A mark made by hand from the collider alone is enough for RaycastMeets, which fills in
        // the rest when it meets.
        PhysicsWorld::ColliderMark met{person};
        if (!physics().RaycastMeets(from, Vector3::forward(), 5.0f, people, met)) continue;
        // The longest move drawn is about 0.46, from 0.2, 0.1 and 0.4 along the axes, so some
        // rounds go past any leeway the radius allows and others stay well within it.
        person->transform().SetPosition({offset(random) * 0.5f, offset(random) * 0.25f, 3 + offset(random)});
        person->transform().Rotate(Vector3(angle(random), angle(random), angle(random)));
        Frames();
        if (!physics().RayStillMeets(met, people)) continue;
        ++told;
        EXPECT_TRUE(physics().Raycast(from, Vector3::forward(), 5.0f, people)) << "ray " << i;
    }
    // Without this, an implementation that always declined would pass, as declined rounds are
    // skipped.
    EXPECT_GT(told, 20);
}

struct LayerChange {
    const char* what;
    // Takes the world rather than a collider, since some cases add an object or destroy one.
    std::function<void(World&)> change;
    // Adding a collider to the marked layers, switching one off or destroying one shows at once. A
    // move, a new size or a new layer of one already there shows only after the step.
    bool stillAtOnce;  // before the step reads what was set
    bool still;        // after the step
};

class LayersMark : public PeopleTest, public ::testing::WithParamInterface<LayerChange> {};

TEST_P(LayersMark, StayStillUntilACollidersOnThemChanges) {
    Person("Person", {0, 0, 3});
    // Person() puts it on the Person layer first; it is moved to its own before any step runs, so
    // the mark never covers it.
    Person("Player", {2, 0, 3})->gameObject().SetLayer(Layers::NameToLayer("Player"));
    Frames(2);
    const std::uint32_t people = Layers::GetMask("Person");
    EXPECT_FALSE(physics().StillSince(PhysicsWorld::LayersMark{})) << "nothing marked";
    PhysicsWorld::LayersMark mark = physics().MarkLayers(people);
    Frames(3);
    EXPECT_TRUE(physics().StillSince(mark)) << "steps alone change nothing";

    const LayerChange& c = GetParam();
    c.change(world);
    EXPECT_EQ(physics().StillSince(mark), c.stillAtOnce) << c.what << ", before the step";
    Frames();
    EXPECT_EQ(physics().StillSince(mark), c.still) << c.what;
    // A mark that has ended must not stay ended: once the change has settled, a new mark holds
    // through a step. The exception is the body made dynamic, which is expected to keep moving.
    if (!c.still) {
        Frames(2);
        mark = physics().MarkLayers(people);
        Frames();
        // The case is picked out by its text, so renaming it in the table changes what is expected
        // here. The std::string makes this compare characters, not pointers.
        bool moves = c.what == std::string("made dynamic");
        EXPECT_EQ(physics().StillSince(mark), !moves) << c.what << ": marked anew";
    }
}

// The object must exist and hold a capsule, as neither lookup is checked.
CapsuleCollider& Named(World& w, const char* name) { return *w.Find(name)->GetComponent<CapsuleCollider>(); }

INSTANTIATE_TEST_SUITE_P(
    Changes, LayersMark,
    ::testing::Values(
        LayerChange{"one on another layer moves", [](World& w) { w.Find("Player")->transform().SetPosition({3, 0, 3}); },
                    true, true},
        LayerChange{"one set where it already is", [](World& w) { w.Find("Person")->transform().SetPosition({0, 0, 3}); },
                    true, true},
        LayerChange{"one moved", [](World& w) { w.Find("Person")->transform().SetPosition({0, 0, 3.001f}); }, true, false},
        LayerChange{"one widened", [](World& w) { Named(w, "Person").radius = 0.35f; }, true, false},
        LayerChange{"one added", [](World& w) {
                        // The collider exists before its layer is set, so the layer it has when
                        // the mark is asked about decides, not the one it was created on.
                        w.CreateGameObject("New")->AddComponent<SphereCollider>();
                        w.Find("New")->SetLayer(Layers::NameToLayer("Person"));
                    }, false, false},
        LayerChange{"one added on another layer", [](World& w) {
                        w.CreateGameObject("New")->AddComponent<SphereCollider>();
                        w.Find("New")->SetLayer(Layers::NameToLayer("Player"));
                    }, true, true},
        LayerChange{"one comes from another layer",
                    [](World& w) { w.Find("Player")->SetLayer(Layers::NameToLayer("Person")); }, true, false},
        LayerChange{"one goes to another layer",
                    [](World& w) { w.Find("Person")->SetLayer(Layers::NameToLayer("Player")); }, true, false},
        LayerChange{"one off and on again", [](World& w) {
                        Named(w, "Person").SetEnabled(false);
                        Named(w, "Person").SetEnabled(true);
                    }, false, false},
        LayerChange{"one destroyed between frames", [](World& w) { w.Destroy(w.Find("Person")); }, false, false},
        LayerChange{"made dynamic",
                    [](World& w) { w.Find("Person")->GetComponent<Rigidbody>()->isKinematic = false; }, true, false}));

}  // namespace
}  // namespace physics_test
