/*
 * Checks the ray, sphere cast and overlap queries of the physics world against a small scene whose
 * distances can be worked out by hand. The fixture lines shapes up along +z and steps once; the
 * tests then query from chosen points and compare names, order and distances. Tests that change
 * the scene step the world before asking again, except where they check what shows without a step.
 */
#include <cmath>
#include <functional>

#include "engine/physics/PhysicsFixture.h"

namespace physics_test {
namespace {

// Keeps the order of the hits, so comparing with a list of names checks the sorting as well.
std::vector<std::string> Names(const std::vector<RaycastHit>& hits) {
    std::vector<std::string> out;
    for (auto& h : hits) out.push_back(h.gameObject->name());
    return out;
}
// Follows each handle to its object, so the colliders must still be alive when this is called.
std::vector<std::string> Names(const std::vector<Handle<Collider>>& cs) {
    std::vector<std::string> out;
    for (auto& c : cs) out.push_back(c->gameObject().name());
    return out;
}

// Along +z from (0, 1, 0): a trigger zone (front face at z 2.5), a sphere on "Ignore
// Raycast" (3.75), a wall (5.5) and a person's capsule (7.7); below, the ground (top at
// y 0); an inactive sphere at z 1.5.
class QueryTest : public PhysicsTest {
protected:
    // The order in which the objects are made matters: the overlap test expects its answers in
    // this order, so a new object belongs where it does not disturb the lists of names.
    void SetUp() override {
        auto* ground = Make("Ground", {0, -0.5f, 0});
        ground->size = {20, 1, 40};
        auto* zone = Make("Zone", {0, 1, 3}, Body::None, true);
        zone->size = {2, 2, 1};
        zone->gameObject().SetLayer(Layers::NameToLayer("AudioZones"));
        auto* ghost = Make<SphereCollider>("Ghost", {0, 1, 4});
        ghost->radius = 0.25f;
        ghost->gameObject().SetLayer(Layers::NameToLayer("Ignore Raycast"));
        auto* wall = Make("Wall", {0, 1, 6});
        wall->size = {4, 4, 1};
        auto* person = Make<CapsuleCollider>("Person", {0, 0, 8}, Body::Kinematic);
        // The object's origin is at the feet, on the ground; raising the centre by 1 m puts the
        // capsule in the path of a ray from the eye.
        person->center = {0, 1, 0};
        person->radius = 0.3f;
        person->gameObject().SetLayer(Layers::NameToLayer("Person"));
        hidden = Make<SphereCollider>("Hidden", {0, 1, 1.5f});
        hidden->radius = 0.3f;
        hidden->gameObject().SetActive(false);
        Frames();
    }
    const Vector3 eye{0, 1, 0};
    // Kept so that a test can activate the object later.
    SphereCollider* hidden = nullptr;
};

// The sphere on "Ignore Raycast" plays no part in the first ray, and the trigger zone counts like
// a solid collider.
TEST_F(QueryTest, RaycastGivesTheNearestHitTriggersIncluded) {
    RaycastHit hit;
    ASSERT_TRUE(physics().Raycast(eye, Vector3::forward(), hit));
    EXPECT_EQ(hit.gameObject->name(), "Zone");
    EXPECT_EQ(hit.collider.get(), hit.gameObject->GetComponent<Collider>());
    EXPECT_NEAR(hit.distance, 2.5f, 1e-3f);
    EXPECT_NEAR(hit.point.z, 2.5f, 1e-3f);
    EXPECT_NEAR(hit.point.y, 1.0f, 1e-3f);
    EXPECT_NEAR(hit.normal.z, -1.0f, 1e-3f);
    EXPECT_TRUE(hit.isTrigger);
    EXPECT_EQ(hit.layer, Layers::NameToLayer("AudioZones"));
    // Empty because the zone was made with Body::None; the person below has a kinematic body and
    // does report one.
    EXPECT_FALSE(hit.rigidbody);

    // The mask lets the ray pass the zone and the wall. The capsule's near side is at 8 - 0.3 =
    // 7.7.
    ASSERT_TRUE(physics().Raycast(eye, Vector3::forward(), hit, 10.0f, Layers::GetMask("Person")));
    EXPECT_EQ(hit.gameObject->name(), "Person");
    EXPECT_NEAR(hit.distance, 7.7f, 1e-3f);
    EXPECT_TRUE(hit.rigidbody);
    EXPECT_FALSE(hit.isTrigger);
    // Ends 0.1 m before the zone's face at 2.5.
    EXPECT_FALSE(physics().Raycast(eye, Vector3::forward(), 2.4f));
    // A zero direction gives no hit rather than an error.
    EXPECT_FALSE(physics().Raycast(eye, Vector3::zero()));
}

TEST_F(QueryTest, RaycastAllIsNearestFirstAndFollowsTheMask) {
    struct Case {
        std::uint32_t mask;
        float maxDistance;
        std::vector<std::string> names;
    };
    // The default mask leaves out Ghost and Layers::All brings it in. A reach of 5 m ends before
    // the wall's face at 5.5, and an empty mask matches nothing. The ground appears in no row,
    // since the ray runs 1 m above its top.
    const Case cases[] = {
        {PhysicsWorld::DefaultRaycastLayers, Mathf::Infinity, {"Zone", "Wall", "Person"}},
        {Layers::All, Mathf::Infinity, {"Zone", "Ghost", "Wall", "Person"}},
        {Layers::GetMask("Person", "Default"), Mathf::Infinity, {"Wall", "Person"}},
        {Layers::All, 5.0f, {"Zone", "Ghost"}},
        {0, Mathf::Infinity, {}},
    };
    for (const Case& k : cases) {
        auto hits = physics().RaycastAll(eye, Vector3::forward(), k.maxDistance, k.mask);
        EXPECT_EQ(Names(hits), k.names) << "mask " << k.mask << ", up to " << k.maxDistance;
        // The distances must rise strictly, which no two faces here prevent by lying equally far
        // away.
        for (std::size_t i = 1; i < hits.size(); ++i) EXPECT_LT(hits[i - 1].distance, hits[i].distance);
    }
}

// A masked ray looks only at its layers' colliders: wherever they have moved, whichever
// layer they are on now, and inside a dynamic body whatever the body's own layer.
TEST_F(QueryTest, MaskedRaysFollowMovesLayerChangesAndBodies) {
    // Puts the name and the distance in tenths of a metre into one string, so 7.7 m reads as "77"
    // and small float errors vanish in the rounding. A miss reads "none".
    auto nearest = [&](const char* layer) {
        RaycastHit hit;
        bool found = physics().Raycast(eye, Vector3::forward(), hit, 20.0f, Layers::GetMask(layer));
        return found ? hit.gameObject->name() + " at " + std::to_string(int(std::lround(hit.distance * 10))) : "none";
    };
    EXPECT_EQ(nearest("Person"), "Person at 77");
    // Brings the person in front of the wall: 5 - 0.3 = 4.7, while the wall stays at 5.5.
    Find("Person")->transform().SetPosition({0, 0, 5});
    Frames();
    EXPECT_EQ(nearest("Person"), "Person at 47");
    EXPECT_EQ(nearest("Default"), "Wall at 55");

    // With the wall gone from Default, the ground is what remains there, and the ray does not meet
    // it. The person goes behind the wall, so finding it at 11.7 also shows that the mask still
    // sees through the wall.
    Find("Wall")->SetLayer(Layers::NameToLayer("Player"));
    Find("Person")->transform().SetPosition({0, 0, 12});
    Frames();
    EXPECT_EQ(nearest("Player"), "Wall at 55");
    EXPECT_EQ(nearest("Default"), "none");
    EXPECT_EQ(nearest("Person"), "Person at 117");

    // A body on Default carrying a ball on Person.
    auto* cart = Make<SphereCollider>("Cart", {0, 1, 2}, Body::Dynamic);
    cart->radius = 0.1f;
    // Without this the cart would drop out of the ray's path during the step.
    cart->gameObject().GetComponent<Rigidbody>()->useGravity = false;
    auto* ball = Make<SphereCollider>("Ball", {0, 1, 3});
    ball->radius = 0.25f;
    ball->gameObject().SetLayer(Layers::NameToLayer("Person"));
    // The ball has no Rigidbody of its own, so under the cart it belongs to the cart's body while
    // keeping its own layer.
    ball->transform().SetParent(&cart->transform());
    Frames();
    // The ball's near side is at 3 - 0.25 = 2.75, and 27.5 rounds up to 28. The cart in front, at
    // 2 - 0.1 = 1.9, must not hide it from this mask.
    EXPECT_EQ(nearest("Person"), "Ball at 28");
    EXPECT_EQ(nearest("Default"), "Cart at 19");
}

// The yes-or-no ray stops at its first certain hit: fans of rays from in front of, beside
// and inside the shapes, grazing their edges, answer as the nearest-hit ray does.
TEST_F(QueryTest, YesOrNoRaysAnswerAsTheNearestHitDoes) {
    // Counted to show at the end that the fans held a fair mix of hits and misses.
    int hits = 0, rays = 0;
    for (Vector3 origin : {eye, Vector3{0.6f, 1.9f, 8}, Vector3{0, 1, 8}, Vector3{-1, 0.2f, 4}})
        for (std::uint32_t mask : {Layers::All, Layers::GetMask("Person"), Layers::GetMask("Default", "Person")})
            for (float length : {2.0f, 9.0f})
                for (int i = 0; i < 72; ++i) {
                    // Steps of 5 degrees, so 72 rays make a full turn about the vertical.
                    float a = float(i) * 5.0f * 3.14159265f / 180.0f;
                    // The height term swings up and down three times per turn, so the rays also
                    // meet the ground and the upper edges. The vector is not of unit length, and
                    // both queries get it as it is.
                    Vector3 direction{std::sin(a), 0.3f * std::cos(3 * a), std::cos(a)};
                    RaycastHit hit;
                    bool nearest = physics().Raycast(origin, direction, hit, length, mask);
                    EXPECT_EQ(physics().Raycast(origin, direction, length, mask), nearest)
                        << "from " << origin.x << " " << origin.y << " " << origin.z << " ray " << i;
                    hits += nearest;
                    ++rays;
                }
    // There are 4 * 3 * 2 * 72 = 1728 rays, so the hits must lie between 345 and 1382. Were nearly
    // all rays to hit or to miss, agreement between the two queries would prove little.
    EXPECT_GT(hits, rays / 5);
    EXPECT_LT(hits, rays * 4 / 5);
}

TEST_F(QueryTest, RayStartingInsideAColliderDoesNotReportIt) {
    RaycastHit hit;
    // From z 3 to the wall's face at 5.5 is 2.5 m. Ghost lies between them but is outside the
    // default mask.
    ASSERT_TRUE(physics().Raycast({0, 1, 3}, Vector3::forward(), hit));  // inside the zone
    EXPECT_EQ(hit.gameObject->name(), "Wall");
    EXPECT_NEAR(hit.distance, 2.5f, 1e-3f);
    ASSERT_TRUE(physics().Raycast({0, 1, 6}, Vector3::forward(), hit));  // inside the wall
    EXPECT_EQ(hit.gameObject->name(), "Person");
    // Going back from inside the person, the ray meets the wall's rear face at 6.5 and then the
    // zone's at 3.5.
    EXPECT_EQ(Names(physics().RaycastAll({0, 1, 8}, Vector3::back(), 10.0f)), (Log{"Wall", "Zone"}));
    // Starts in the middle of the ground slab with nothing beneath it, so leaving through the
    // bottom face must not count as a hit.
    EXPECT_FALSE(physics().Raycast({0, -0.5f, 0}, Vector3::down()));  // out of the ground
    ASSERT_TRUE(physics().Raycast({0, 1, 8}, Vector3::back(), hit));  // out of the person's own capsule
    EXPECT_EQ(hit.gameObject->name(), "Wall");

    // A body's colliders are told apart: starting inside one, the ray still meets the other.
    auto* cart = Make<SphereCollider>("Cart", {0, 1, 10}, Body::Dynamic);
    cart->radius = 0.5f;
    cart->gameObject().GetComponent<Rigidbody>()->useGravity = false;
    auto* load = Make<SphereCollider>("Load", {0, 1, 12});
    load->radius = 0.5f;
    // Makes the load part of the cart's body, so the two spheres share one Rigidbody but remain
    // separate colliders.
    load->transform().SetParent(&cart->transform());
    Frames();
    ASSERT_TRUE(physics().Raycast({0, 1, 10}, Vector3::forward(), hit));
    EXPECT_EQ(hit.gameObject->name(), "Load");
    // The load's near side is at 12 - 0.5 = 11.5, and the ray starts at 10.
    EXPECT_NEAR(hit.distance, 1.5f, 1e-3f);
    EXPECT_EQ(Names(physics().RaycastAll({0, 1, 12}, Vector3::back(), 10.0f)), (Log{"Cart", "Person", "Wall", "Zone"}));
}

TEST_F(QueryTest, SphereCastAllIsNearestFirstWithOverlapsAtTheStart) {
    auto hits = physics().SphereCastAll(eye, 0.5f, Vector3::forward());
    ASSERT_EQ(Names(hits), (Log{"Zone", "Wall", "Person"}));
    // The distance is how far the sphere's centre travels until it touches: 2.5 - 0.5 = 2.0. The
    // point lies on the surface that was met, hence 2.5 below.
    EXPECT_NEAR(hits[0].distance, 2.0f, 0.01f);
    EXPECT_NEAR(hits[0].point.z, 2.5f, 0.01f);
    EXPECT_NEAR(hits[1].distance, 5.0f, 0.01f);
    EXPECT_NEAR(hits[2].distance, 7.2f, 0.01f);

    // Starting half in the ground and the zone: both first, at distance 0.
    hits = physics().SphereCastAll({0, 0.3f, 2.8f}, 0.5f, Vector3::forward(), 4.0f, Layers::All);
    ASSERT_EQ(Names(hits), (Log{"Ground", "Zone", "Ghost", "Wall"}));
    EXPECT_EQ(hits[0].distance, 0.0f);
    EXPECT_NEAR(hits[0].point.y, 0.0f, 1e-4f);  // the ground's surface below the origin
    EXPECT_EQ(hits[1].distance, 0.0f);
    // A collider overlapped at the start has no face that was met, so its normal is the reverse of
    // the cast direction.
    EXPECT_EQ(hits[0].normal, Vector3::back());
    // The spheres touch when their centres are 0.5 + 0.25 = 0.75 apart. Ghost sits 0.7 higher than
    // the path, which leaves 0.269 along z, so the distance is 4 - 0.269 - 2.8 = 0.931.
    EXPECT_NEAR(hits[2].distance, 4.0f - std::sqrt(0.75f * 0.75f - 0.7f * 0.7f) - 2.8f, 0.01f);
    EXPECT_NEAR(hits[3].distance, 2.2f, 0.01f);
}

TEST_F(QueryTest, OverlapsIncludeTriggersInRegistrationOrder) {
    EXPECT_EQ(Names(physics().OverlapSphere({0, 1, 3}, 0.2f)), Log{"Zone"});
    // No mask is given and Ghost is still found: unlike the rays, overlaps include "Ignore
    // Raycast" by default.
    EXPECT_EQ(Names(physics().OverlapSphere({0, 1, 3.5f}, 0.6f)), (Log{"Zone", "Ghost"}));
    EXPECT_EQ(Names(physics().OverlapSphere({0, 1, 3.5f}, 0.6f, Layers::GetMask("Ignore Raycast"))), Log{"Ghost"});
    EXPECT_EQ(Names(physics().OverlapSphere({0, 1, 2.2f}, 0.29f)), Log{});  // 1 cm short of the zone
    // The second vector holds half extents, so the box spans z 4 to 6. Read as full sizes it would
    // begin at 4.5 and miss Ghost, which ends at 4.25.
    EXPECT_EQ(Names(physics().OverlapBox({0, 1, 5}, {0.5f, 0.5f, 1.0f})), (Log{"Ghost", "Wall"}));
    EXPECT_EQ(Names(physics().OverlapBox({0, 1, 5}, {0.5f, 0.5f, 1.0f}, PhysicsWorld::DefaultRaycastLayers)),
              Log{"Wall"});
    EXPECT_EQ(Names(physics().OverlapBox({0, 0.5f, 8}, {0.1f, 0.1f, 0.1f})), (Log{"Person"}));

    // Written over a kept list, each answer leaves nothing of the one before.
    struct Case {
        Vector3 center;
        float radius;
        std::uint32_t mask;
        Log names;
    };
    // One list serves all the cases. The answers go from two names to one, to none and back to
    // one, so a leftover entry would show.
    std::vector<Handle<Collider>> kept;
    for (const Case& c : {Case{{0, 1, 3.5f}, 0.6f, Layers::All, {"Zone", "Ghost"}},
                          Case{{0, 1, 3.5f}, 0.6f, Layers::GetMask("Ignore Raycast"), {"Ghost"}},
                          Case{{0, 1, 2.2f}, 0.29f, Layers::All, {}}, Case{{0, 1, 3}, 0.2f, Layers::All, {"Zone"}}}) {
        physics().OverlapSphere(c.center, c.radius, c.mask, kept);
        EXPECT_EQ(Names(kept), c.names) << c.center.z << " " << c.radius;
    }
}

TEST_F(QueryTest, InactiveObjectsAreAbsentAndMovesShowAfterTheStep) {
    EXPECT_EQ(Names(physics().OverlapSphere({0, 1, 1.5f}, 0.1f)), Log{});
    hidden->gameObject().SetActive(true);
    // Activation shows at once, with no step between.
    EXPECT_EQ(Names(physics().OverlapSphere({0, 1, 1.5f}, 0.1f)), Log{"Hidden"});
    RaycastHit hit;
    ASSERT_TRUE(physics().Raycast(eye, Vector3::forward(), hit));
    EXPECT_EQ(hit.gameObject->name(), "Hidden");

    Find("Hidden")->transform().SetPosition({0, 5, 0});
    // The move has not reached the physics world yet, so the sphere is still found at its old
    // place. The reach of 2 m keeps the zone out of the answer.
    EXPECT_EQ(Names(physics().RaycastAll(eye, Vector3::forward(), 2.0f)), Log{"Hidden"});
    // Brings the new position in without advancing the simulation.
    physics().SyncTransforms();
    EXPECT_EQ(Names(physics().RaycastAll(eye, Vector3::forward(), 2.0f)), Log{});
}

// Fields changed by code on a collider that does not move take effect in the next step.
TEST_F(QueryTest, ResizedAndRecentredCollidersShowAfterTheStep) {
    auto* wall = static_cast<BoxCollider*>(Find("Wall")->GetComponent<Collider>());
    // Several steps with nothing changed, so that the edits below reach a collider that has been
    // at rest.
    Frames(3);
    // Probes at y 4, above the wall as made, whose top is at 1 + 2 = 3.
    auto above = [&] { return Names(physics().OverlapSphere({0, 4, 6}, 0.1f)); };
    EXPECT_EQ(above(), Log{});
    // The top rises to 1 + 3.5 = 4.5, past the probe.
    wall->size = {4, 7, 1};
    Frames();
    EXPECT_EQ(above(), Log{"Wall"});
    wall->size = {4, 4, 1};
    // Back at the old size but with its centre at 1 + 3 = 4, the wall spans y 2 to 6 and still
    // holds the probe.
    wall->center = {0, 3, 0};
    Frames();
    EXPECT_EQ(above(), Log{"Wall"});
    wall->center = {0, 0, 0};
    // Two fields change before one step, and both must take effect: the wall leaves the upper
    // probe and its hits now report a trigger.
    wall->isTrigger = true;
    Frames();
    EXPECT_EQ(above(), Log{});
    EXPECT_TRUE(physics().OverlapSphere({0, 1, 6}, 0.1f).at(0).get() == wall);
    RaycastHit hit;
    // Starts past the zone, which ends at 3.5, so the trigger hit has to be the wall.
    ASSERT_TRUE(physics().Raycast({0, 1, 5.2f}, Vector3::forward(), hit));
    EXPECT_TRUE(hit.isTrigger);
}

// A walker's off-centre capsule follows every change of its object and centre: after each,
// it is found where its centre now is and no longer where it was.
TEST_F(QueryTest, OffCentreCapsuleFollowsItsObject) {
    // The cast holds because SetUp made this object with a CapsuleCollider.
    auto* person = static_cast<CapsuleCollider*>(Find("Person")->GetComponent<Collider>());
    Transform& t = person->transform();
    struct Step {
        const char* what;
        std::function<void()> change;
    };
    // Each far enough from the last that the capsule, as it is after it, misses the last centre.
    const Step steps[] = {
        {"walked", [&] { t.SetPosition({5, 5, 8}); }},
        {"walked on", [&] { t.SetPosition({5, 5, 12}); }},
        {"laid down", [&] { t.Rotate(Vector3::right(), 90.0f); }},
        {"moved lying", [&] { t.SetPosition({9, 5, 12}); }},
        {"moved lying again", [&] { t.SetPosition({9, 9, 12}); }},
        {"recentred", [&] { person->center = {0, -1, 0}; }},
        {"moved recentred", [&] { t.SetPosition({9, 9, 16}); }},
        {"grown and moved", [&] {
             // Scale and position change within one step. The scale also doubles the centre's
             // offset from the object, from 1 m to 2 m.
             t.SetLocalScale({2, 2, 2});
             t.SetPosition({15, 9, 16});
         }},
        {"moved grown", [&] { t.SetPosition({15, 15, 16}); }},
        {"stood up", [&] { t.SetRotation(Quaternion::identity()); }},
        {"moved standing", [&] { t.SetPosition({15, 15, 20}); }},
    };
    Frames();
    // The capsule's centre in world space, including the object's rotation and scale; it starts at
    // (0, 1, 8).
    Vector3 was = t.TransformPoint(person->center);
    // The steps build on one another, so their order matters: each starts from the pose the one
    // before it left.
    for (const Step& s : steps) {
        s.change();
        Frames();
        const Vector3 now = t.TransformPoint(person->center);
        EXPECT_EQ(Names(physics().OverlapSphere(now, 0.05f)), Log{"Person"}) << s.what;
        // Catches a capsule that was added at its new place but can still be found at the old one.
        EXPECT_EQ(Names(physics().OverlapSphere(was, 0.05f)), Log{}) << s.what;
        was = now;
    }
}

// The same for the fields of spheres and capsules, each kind its own.
TEST_F(QueryTest, ReshapedSpheresAndCapsulesShowAfterTheStep) {
    auto* ghost = static_cast<SphereCollider*>(Find("Ghost")->GetComponent<Collider>());
    auto* person = static_cast<CapsuleCollider*>(Find("Person")->GetComponent<Collider>());
    // Ghost at z 4 reaches 5 with radius 1, past its probe at 4.8, but only 4.25 as made. The
    // person's centre is at y 1, so a height of 4 puts its top at 3, past the probe at 2.8.
    // Direction 2 lays the capsule along z, out to 9.
    struct Case {
        const char* what;
        Vector3 probe;  // outside the collider as made, inside once changed
        std::function<void(bool changed)> set;
        const char* name;
    } cases[] = {
        {"sphere radius", {0, 1, 4.8f}, [&](bool on) { ghost->radius = on ? 1.0f : 0.25f; }, "Ghost"},
        {"capsule radius", {0, 1, 8.8f}, [&](bool on) { person->radius = on ? 1.0f : 0.3f; }, "Person"},
        {"capsule height", {0, 2.8f, 8}, [&](bool on) { person->height = on ? 4.0f : 2.0f; }, "Person"},
        {"capsule direction", {0, 1, 8.85f}, [&](bool on) { person->direction = on ? 2 : 1; }, "Person"},
    };
    Frames(3);
    for (auto& c : cases) {
        auto at = [&] { return Names(physics().OverlapSphere(c.probe, 0.05f, Layers::All)); };
        EXPECT_EQ(at(), Log{}) << c.what;
        c.set(true);
        Frames();
        EXPECT_EQ(at(), Log{c.name}) << c.what;
        // Tests shrinking as well as growing, and restores the collider, because three of the rows
        // share the person's capsule.
        c.set(false);
        Frames();
        EXPECT_EQ(at(), Log{}) << c.what;
    }
}

}  // namespace
}  // namespace physics_test
