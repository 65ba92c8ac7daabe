#include "tests/desktop/WindowTest.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "engine/animation/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/core/Resources.h"
#include "engine/core/SceneManager.h"
#include "engine/desktop/CabinFurniture.h"
#include "engine/desktop/SceneDrawables.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "engine/render/WindowHints.h"
#include "game/cabin/Seat.h"
#include "game/effects/EmergencyLightManager.h"
#include "game/runtime/Passenger.h"
#include "game/runtime/SimulationManagerForMG.h"

namespace engine {
namespace {

// Pixels of a frame close to a colour in every channel.
int CountLike(const Picture& p, Color c, float by) {
    int n = 0;
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x) {
            Color s = p.At(x, y);
            if (std::abs(s.r - c.r) < by && std::abs(s.g - c.g) < by && std::abs(s.b - c.b) < by) ++n;
        }
    return n;
}

// Pixels whose hue is that of `c` (brightness aside, as lighting leaves it), bright enough to tell.
int CountHue(const Picture& p, Color c) {
    auto chroma = [](Color k) {
        float m = std::max({k.r, k.g, k.b, 1e-4f});
        return Color{k.r / m, k.g / m, k.b / m, m};
    };
    const Color want = chroma(c);
    int n = 0;
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x) {
            Color s = chroma(p.At(x, y));
            if (s.a > 0.25f && std::abs(s.r - want.r) < 0.08f && std::abs(s.g - want.g) < 0.08f &&
                std::abs(s.b - want.b) < 0.08f)
                ++n;
        }
    return n;
}

constexpr Color kClear{0.19f, 0.30f, 0.47f, 1};
using namespace furniture_colours;

// A cabin scene with its mission and overlays out of the way.
void LoadCabin(World& world, const char* scene) {
    ASSERT_TRUE(world.scenes().LoadScene(scene));
    if (auto* mission = world.FindObjectOfType<SimulationManagerForMG>()) mission->SetEnabled(false);
    for (const char* overlay : {"ScreenFade", "Canvas"})
        if (GameObject* go = world.Find(overlay)) world.Destroy(go);
    world.Step(0.02);
}

// A camera `eye` from an object of the scene, looking along `look`.
void LookFrom(World& world, const char* from, Vector3 eye, Vector3 look) {
    if (GameObject* old = world.Find("FurnitureCamera")) world.Destroy(old);
    world.Step(0.02);
    GameObject* at = world.Find(from);
    ASSERT_NE(at, nullptr) << from;
    GameObject* camera = world.CreateGameObject("FurnitureCamera");
    camera->SetTag("MainCamera");
    camera->transform().SetPositionAndRotation(at->transform().position() + eye, Quaternion::LookRotation(look));
    camera->AddComponent<Camera>()->fieldOfView = 60;
}

// CABINDRILL_SHOTS=<folder> keeps the pictures.
void Keep(DesktopSession& session, const std::string& name) {
    if (const char* dir = std::getenv("CABINDRILL_SHOTS")) {
        std::string error;
        session.SaveScreenshot(std::string(dir) + "/" + name + ".png", error);
    }
}

// Views of the furnished cabins, inside and out: each shows more than the sky, and the
// furniture that only the window draws (windows lit by the sky, floor-path lights, an
// inflated slide) where it should be.
TEST_F(WindowTest, FurnishedCabinsInsideAndOut) {
    struct View {
        const char* scene;
        const char* name;
        const char* from;  // an object of the cabin, the eye offset from it
        Vector3 eye;
        Vector3 look;  // from the eye
        const char* deployed;  // an exit whose door opens and slide inflates first (their animators
                               // are off until the exit is used)
        int panes, pathLights, slide;  // pixels at least
    };
    const View views[] = {
        {"AirbusA320", "a320-seat", "PlaneAndPlaceholders/A10", {0.1f, 1.2f, -0.25f}, {0.2f, -0.2f, 1}, nullptr, 30, 0, 0},
        {"AirbusA320", "a320-aisle", "PlaneAndPlaceholders/C10", {0.5f, 1.6f, -0.4f}, {0, -0.3f, 1}, nullptr, 30, 20, 0},
        {"AirbusA320", "a320-outside", "PlaneAndPlaceholders/1L", {-10, 0.5f, -5}, {1, -0.12f, 0.15f}, "PlaneAndPlaceholders/1L", 10, 0, 200},
        {"Boeing777300ER", "777-seat", "PlaneAndPlaceholders/C30", {0.1f, 1.2f, -0.25f}, {-0.3f, -0.15f, 1}, nullptr, 30, 0, 0},
        {"Boeing777300ER", "777-outside", "PlaneAndPlaceholders/2L", {-30, 2, 4}, {1, -0.2f, -0.5f}, "PlaneAndPlaceholders/2L", 10, 0, 200},
        {"EmbraerERJ145", "erj145-outside", "PlaneAndPlaceholders/1L", {-7, 3.5f, -4}, {0.8f, -0.45f, 0.5f}, "PlaneAndPlaceholders/1L", 10, 0, 200},
    };
    std::string loaded;
    for (const View& v : views) {
        SCOPED_TRACE(v.name);
        if (loaded != v.scene) {
            LoadCabin(world, v.scene);
            loaded = v.scene;
            // The path lights lit throughout, as in a cabin without their switch.
            if (auto* lights = world.FindObjectOfType<EmergencyLightManager>()) world.Destroy(&lights->gameObject());
        }
        if (v.deployed) {
            GameObject* exit = world.Find(v.deployed);
            ASSERT_NE(exit, nullptr);
            for (auto [model, state] : {std::pair{"DoorModel", "Opened"}, std::pair{"SlideModel", "SlideFullyDeployed"}}) {
                Transform* t = exit->transform().FindDirectChild(model);
                ASSERT_NE(t, nullptr) << model;
                auto* animator = t->gameObject().GetComponent<Animator>();
                animator->SetEnabled(true);
                animator->Play(state);
            }
        }
        LookFrom(world, v.from, v.eye, v.look);

        Picture p = Run(3);
        std::string error;
        auto file = std::filesystem::temp_directory_path() / (std::string("cabindrill-furnished-") + v.name + ".png");
        EXPECT_TRUE(session->SaveScreenshot(file, error)) << error;
        Keep(*session, std::string("furnished-") + v.name);
        EXPECT_GT(p.CountUnlike(kClear, 0.05f, 0, 0, 1, 1), p.width * p.height / 10) << "more than the sky";
        EXPECT_GE(CountLike(p, kPane, 0.06f), v.panes) << "windows";
        EXPECT_GE(CountLike(p, kPathLight, 0.06f), v.pathLights) << "floor-path lights";
        if (v.deployed) {
            auto* slide = world.Find(std::string(v.deployed) + "/SlideModel")->GetComponent<MeshRenderer>();
            EXPECT_GE(CountHue(p, slide->sharedMaterial()->color()), v.slide) << "the inflated slide";
        }
    }
}

// An object of the scene in `parent`.
GameObject* Child(World& world, const char* name, Transform& parent) {
    GameObject* go = world.CreateGameObject(name);
    go->transform().SetParent(&parent);
    return go;
}

// A box of the scene, `size` across, at `at` in `parent`.
MeshRenderer* BoxPart(World& world, const char* name, Transform& parent, Vector3 at, Vector3 size) {
    GameObject* go = Child(world, name, parent);
    go->transform().SetLocalPosition(at);
    auto* r = go->AddComponent<MeshRenderer>();
    r->mesh = std::make_shared<Mesh>(name, PrimitiveType::Box, Bounds{{}, size});
    return r;
}

// The lowest and highest corner of what a drawable draws, in the world.
std::pair<Vector3, Vector3> Extent(const Drawable& d) {
    Vector3 lo{1e9f, 1e9f, 1e9f}, hi = lo * -1.0f;
    for (const MeshVertex& v : d.mesh->geometry.vertices) {
        Vector3 q = d.model.TransformPoint(v.position);
        lo = {std::min(lo.x, q.x), std::min(lo.y, q.y), std::min(lo.z, q.z)};
        hi = {std::max(hi.x, q.x), std::max(hi.y, q.y), std::max(hi.z, q.z)};
    }
    return {lo, hi};
}

// Seat blocks are known by the cabin scenes' name, or by their place in a side of the
// cabin's "Seats" with a back (a level renames its blocks); boxes otherwise are not seats.
TEST(CabinFurnitureTest, SeatBlocksAreKnownByNameOrByTheirPlace) {
    struct Case {
        const char* parent;  // its side's parent
        const char* name;
        bool back, seats;
    };
    const Case cases[] = {
        {"Seats", "SeatBlock (01)", true, true},
        {"Seats", "A320_Seats_25", true, true},
        {"Seats", "A320_Seats_26", false, false},
        {"Galleys", "A320_Seats_27", true, false},
    };
    World world;
    Transform& root = world.CreateGameObject("PlaneAndPlaceholders")->transform();
    CabinFurniture furniture;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GameObject* parent = world.CreateGameObject(c.parent);
        parent->transform().SetParent(&root);
        GameObject* side = world.CreateGameObject("Left");
        side->transform().SetParent(&parent->transform());
        GameObject* block = world.CreateGameObject(c.name);
        block->transform().SetParent(&side->transform());
        auto* r = block->AddComponent<MeshRenderer>();
        r->mesh = std::make_shared<Mesh>("Block", PrimitiveType::Box, Bounds{{0, 0.225f, 0}, {1.05f, 0.45f, 0.55f}});
        if (c.back) world.CreateGameObject("Back")->transform().SetParent(&block->transform());
        std::vector<Drawable> out;
        bool replaces = false;
        EXPECT_EQ(furniture.Add(*r, MaterialLook{}, Mat4::Identity(), out, replaces), c.seats);
        if (c.seats) {
            EXPECT_TRUE(replaces && out.size() == 2) << "cushions and frame in place of the box";
        }
    }
}

// Someone who sits on a seat place, parented to it.
struct Sitter : Component, SeatBeltWearer {
    const GameObject* FastenedBeltSeat() const override { return nullptr; }
    std::optional<Hips> BeltedHips() const override { return std::nullopt; }
};

// A block has a cushion on each of its seat places beside it, whether someone sits there
// or not; an object with more than a sitter on it is no seat place.
TEST(CabinFurnitureTest, SeatsHaveCushionsWhoeverSitsOnThem) {
    struct Case {
        const char* name;
        const char* onMiddle;  // what is parented to the middle place: a sitter, something else, or nothing
        int cushions;
    };
    const Case cases[] = {{"empty", nullptr, 3}, {"occupied", "sitter", 3}, {"holding a box", "box", 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        World world;
        Transform& root = world.CreateGameObject("PlaneAndPlaceholders")->transform();
        GameObject* seats = world.CreateGameObject("Seats");
        seats->transform().SetParent(&root);
        GameObject* side = world.CreateGameObject("Right");
        side->transform().SetParent(&seats->transform());
        GameObject* block = world.CreateGameObject("A320_Seats_25");
        block->transform().SetParent(&side->transform());
        block->transform().SetLocalPosition({0.96f, 0, -7.03f});
        world.CreateGameObject("Back")->transform().SetParent(&block->transform());
        auto* r = block->AddComponent<MeshRenderer>();
        r->mesh = std::make_shared<Mesh>("Block", PrimitiveType::Box, Bounds{{0, 0.225f, 0}, {1.4f, 0.45f, 0.55f}});
        for (const char* seat : {"D25", "E25", "F25"}) {
            GameObject* place = world.CreateGameObject(seat);
            place->transform().SetParent(&root);
            const float x = seat[0] == 'D' ? 0.49f : seat[0] == 'E' ? 0.96f : 1.43f;
            place->transform().SetLocalPosition({x, 0, -6.93f});
            if (seat[0] != 'E' || !c.onMiddle) continue;
            GameObject* on = world.CreateGameObject(c.onMiddle);
            on->transform().SetParent(&place->transform());
            if (std::string(c.onMiddle) == "sitter") on->AddComponent<Sitter>();
            else on->AddComponent<MeshRenderer>();
        }
        CabinFurniture furniture;
        std::vector<Drawable> out;
        bool replaces = false;
        ASSERT_TRUE(furniture.Add(*r, MaterialLook{}, Mat4::Identity(), out, replaces));
        ASSERT_EQ(out.size(), 2u) << "cushions and frame";
        // A seat's fabric is three hexahedra (cushion, back, headrest): their vertices tell the seats.
        MeshGeometry one;
        AddHexahedron(one, {Vector3{0, 0, 0}, {1, 0, 0}, {1, 0, 1}, {0, 0, 1}, {0, 1, 0}, {1, 1, 0}, {1, 1, 1}, {0, 1, 1}});
        EXPECT_EQ(out[0].mesh->geometry.vertices.size(), std::size_t(c.cushions) * 3 * one.vertices.size());
    }
}

// A belt fastened round whoever sits in it, a grown-up or a child, whether the child sits
// on the cushion or raised above it as children settle on their seats: it hugs the hips
// drawn on the body, its buckle in front of their top; and all belts share one mesh.
TEST(CabinFurnitureTest, BeltsFitTheHipsOfWhoeverWearsThem) {
    struct Case {
        const char* look;
        float raised;  // above the seat place
    };
    const Case cases[] = {
        {"PassengerMaleHigh", 0}, {"PassengerFemaleLow", 0}, {"PassengerChildHigh", 0}, {"PassengerChildLow", 0.1f}};
    World world;
    struct Sitting {
        GameObject* place;
        GameObject* body;
    };
    std::vector<Sitting> sitting;
    for (const Case& c : cases) {
        // Places turned a quarter, to tell the seat's frame from the world's.
        GameObject* place = world.CreateGameObject("Place");
        place->transform().SetPositionAndRotation({float(sitting.size()), 0.3f, 2}, Quaternion::AngleAxis(90, Vector3::up()));
        GameObject* body = Resources::Instantiate(std::string("Prefabs/Characters/") + c.look);
        ASSERT_NE(body, nullptr) << c.look;
        auto* animator = body->GetComponent<Animator>();
        animator->SetBool("Seated", true);
        animator->Play("Seated.FastenSeatBelt", 0, 0.9f);
        auto* person = body->AddComponent<Passenger>();
        auto seat = std::make_shared<::Seat>();
        seat->gameObject = place;
        person->AssignSeat(seat);
        body->transform().SetLocalPosition({0, c.raised, 0});
        body->transform().SetLocalRotation(Quaternion::identity());
        person->SetEnabled(false);  // its own steps off, so that the pose played here holds
        person->hasSeatBeltFastened = true;
        sitting.push_back({place, body});
    }
    for (int i = 0; i < 3; ++i) world.Step(0.02);
    CabinFurniture furniture;
    furniture.Observe(world);
    std::vector<Drawable> belts;
    furniture.AddBelts(belts);
    ASSERT_EQ(belts.size(), 2 * std::size(cases)) << "webbing and buckle each";
    for (const Drawable& d : belts) EXPECT_EQ(d.mesh, belts[d.color == belts[0].color ? 0 : 1].mesh) << "one mesh for all";

    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(std::string(cases[i].look) + (cases[i].raised > 0 ? " raised" : ""));
        const Transform& seat = sitting[i].place->transform();
        // The hips drawn on the body, in the seat's frame.
        Vector3 lo{1e9f, 1e9f, 1e9f}, hi = lo * -1.0f;
        const Transform* pelvis = sitting[i].body->transform().FindDirectChild("Bip001 Pelvis");
        ASSERT_NE(pelvis, nullptr);
        for (SkinnedMeshRenderer* r : sitting[i].body->GetComponentsInChildren<SkinnedMeshRenderer>())
            for (const MeshPiece& piece : r->sharedMesh->pieces())
                if (piece.bone == "Bip001 Pelvis")
                    for (float x : {-0.5f, 0.5f})
                        for (float y : {-0.5f, 0.5f})
                            for (float z : {-0.5f, 0.5f}) {
                                Vector3 q = seat.InverseTransformPoint(pelvis->TransformPoint(
                                    piece.center + Vector3{x * piece.size.x, y * piece.size.y, z * piece.size.z}));
                                lo = {std::min(lo.x, q.x), std::min(lo.y, q.y), std::min(lo.z, q.z)};
                                hi = {std::max(hi.x, q.x), std::max(hi.y, q.y), std::max(hi.z, q.z)};
                            }
        ASSERT_LT(lo.x, hi.x) << "hips drawn";
        // Its belt: the drawables near its seat.
        const Drawable *webbing = nullptr, *buckle = nullptr;
        for (const Drawable& d : belts)
            if ((d.center - seat.position()).magnitude() < 0.7f) (d.color == kBuckle ? buckle : webbing) = &d;
        ASSERT_TRUE(webbing && buckle);
        // Round the front half of the hips, between their sides and a little out from them.
        float left = 0, right = 0, front = -1e9f;
        for (const MeshVertex& v : webbing->mesh->geometry.vertices) {
            Vector3 q = seat.InverseTransformPoint(webbing->model.TransformPoint(v.position));
            if (q.z < (lo.z + hi.z) / 2) continue;
            left = std::min(left, q.x);
            right = std::max(right, q.x);
            front = std::max(front, q.z);
        }
        for (auto [what, gap] : {std::pair{"left", lo.x - left}, std::pair{"right", right - hi.x}, std::pair{"front", front - hi.z}}) {
            EXPECT_GT(gap, 0.0f) << what << ": the belt cuts through the hips";
            EXPECT_LT(gap, 0.045f) << what << ": the belt stands off the hips";
        }
        const Vector3 clasp = seat.InverseTransformPoint(buckle->center);
        EXPECT_NEAR(clasp.x, (lo.x + hi.x) / 2, 0.01f);
        EXPECT_NEAR(clasp.y, hi.y - 0.02f, 0.025f) << "the buckle at the top of the hips";
        EXPECT_GT(clasp.z, hi.z);
    }
}

// A cabin lower than its doors (a regional jet's) keeps its furniture under the roof: the
// bins and galley cabinets end at the ceiling, the door's opening and frame reach it and
// no further, and the exit sign hangs from it in front of the door instead of over the
// opening, where a taller cabin has it. A bag lying in its shut bin is not drawn: its
// corners stood out of the narrow bins' slanted doors and, the bins lowered, the roof.
TEST(CabinFurnitureTest, ALowCabinKeepsItsFurnitureUnderTheRoof) {
    struct Case {
        const char* name;
        float height;  // of the walls, the ceiling's underside
        bool signOverOpening;
    };
    const Case cases[] = {{"low", 1.82f, false}, {"tall", 2.25f, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        World world;
        Transform& root = world.CreateGameObject("PlaneAndPlaceholders")->transform();
        GameObject* fuselage = Child(world, "Fuselage", root);
        GameObject* exit = Child(world, "1L", root);
        exit->transform().SetPositionAndRotation({-1.05f, 0, 4}, Quaternion::AngleAxis(-90, Vector3::up()));
        MeshRenderer* door = BoxPart(world, "DoorModel", exit->transform(), {0, 0.95f, 0}, {0.9f, 1.9f, 0.1f});
        GameObject* bins = Child(world, "OverheadBins", root);
        MeshRenderer* bin = BoxPart(world, "OverheadBinLeft_03", bins->transform(), {-0.7f, 1.85f, 2}, {0.44f, 0.45f, 1.345f});
        MeshRenderer* bag = BoxPart(world, "LuggageInBin", bin->transform(), {0, -0.05f, 0}, {0.4f, 0.25f, 0.2f});
        BoxPart(world, "Ceiling", fuselage->transform(), {0, c.height + 0.05f, 0}, {2.1f, 0.1f, 16});
        MeshRenderer* pieces[] = {bin, BoxPart(world, "WallLeft", fuselage->transform(), {-1.1f, c.height / 2, 0}, {0.1f, c.height, 16}),
                                  BoxPart(world, "FrontBulkhead", fuselage->transform(), {0, c.height / 2, 8}, {2.1f, c.height, 0.1f})};
        CabinFurniture furniture;
        for (MeshRenderer* r : pieces) {
            SCOPED_TRACE(r->gameObject().name());
            const Transform& t = r->transform();
            std::vector<Drawable> out;
            bool replaces = false;
            ASSERT_TRUE(furniture.Add(*r, MaterialLook{}, Mat4::TRS(t.position(), t.rotation(), Vector3::one()), out, replaces));
            float top = -1e9f;
            for (const Drawable& d : out) {
                const auto [lo, hi] = Extent(d);
                top = std::max(top, hi.y);
                if (!(d.color == kExitSign)) continue;
                if (c.signOverOpening) {
                    EXPECT_GT(lo.y, 1.9f) << "the sign over the opening";
                } else {
                    EXPECT_NEAR(hi.y, c.height, 0.005f) << "the sign hung from the ceiling";
                    EXPECT_GT(lo.x, door->transform().position().x + 0.05f) << "the sign in front of the door";
                }
            }
            EXPECT_LE(top, c.height + 1e-4f) << "under the roof";
            if (r == bin) {
                EXPECT_NEAR(top, std::min(c.height, 2.075f), 1e-4f) << "the bin up to the ceiling or its own top";
            }
        }
        std::vector<Drawable> out;
        bool replaces = false;
        EXPECT_TRUE(furniture.Add(*bag, MaterialLook{}, Mat4::Identity(), out, replaces) && replaces && out.empty())
            << "the bag in its shut bin";
    }
}

// From outside: the cabin rests on its wings, the lower fuselage reaching from under the
// floor, out to the walls' outer faces, down to the wings' underside (the cabin scenes
// leave a gap, 1.1 m under the 777's floor); a cabin without wings gets none. The wings
// carry engines unless the level places its own (and hides them when they break off),
// which are drawn as nacelles then.
TEST(CabinFurnitureTest, TheCabinRestsOnItsWingsAndTheirEngines) {
    struct Case {
        const char* name;
        bool wings, ownEngines;
    };
    const Case cases[] = {{"wings", true, false}, {"the level's engines", true, true}, {"no wings", false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        World world;
        Transform& root = world.CreateGameObject("PlaneAndPlaceholders")->transform();
        GameObject* fuselage = Child(world, "Fuselage", root);
        fuselage->transform().SetLocalPosition({0, 0, 2});
        MeshRenderer* floor = BoxPart(world, "Floor", fuselage->transform(), {0, -0.05f, 0}, {5.87f, 0.1f, 59.5f});
        BoxPart(world, "WallLeft", fuselage->transform(), {-2.985f, 1.45f, 0}, {0.1f, 2.9f, 59.5f});
        MeshRenderer* wing = nullptr;
        if (c.wings) wing = BoxPart(world, "WingLeft", Child(world, "Wings", root)->transform(), {-17.4675f, -1.35f, 6}, {29.065f, 0.3f, 14});
        MeshRenderer* engine = BoxPart(world, c.ownEngines ? "Engine_L" : "Spare", world.CreateGameObject("AircraftParts")->transform(),
                                       {-9.7f, -2.6f, 13}, {3.4f, 3.4f, 6});
        CabinFurniture furniture;
        const Transform& t = floor->transform();
        std::vector<Drawable> out;
        bool replaces = true;
        ASSERT_TRUE(furniture.Add(*floor, MaterialLook{}, Mat4::TRS(t.position(), t.rotation(), Vector3::one()), out, replaces));
        EXPECT_FALSE(replaces) << "the floor drawn as well";
        const Drawable* belly = nullptr;
        for (const Drawable& d : out)
            if (d.color == kHull) belly = &d;
        ASSERT_EQ(belly != nullptr, c.wings);
        if (belly) {
            const auto [lo, hi] = Extent(*belly);
            EXPECT_NEAR(hi.y, -0.1f, 1e-4f) << "up to the floor's underside";
            EXPECT_NEAR(lo.y, -1.5f, 1e-4f) << "down to the wings' underside";
            EXPECT_NEAR(lo.x, -3.035f, 1e-4f) << "out to the walls";
            EXPECT_NEAR(hi.x, 3.035f, 1e-4f);
            EXPECT_NEAR(lo.z, 2 - 29.75f, 1e-3f) << "the fuselage's length";
        }
        if (wing) {
            out.clear();
            ASSERT_TRUE(furniture.Add(*wing, MaterialLook{}, Mat4::Identity(), out, replaces));
            EXPECT_EQ(out.size(), c.ownEngines ? 1u : 3u) << "the wing, with or without an engine and its intake";
        }
        out.clear();
        EXPECT_EQ(furniture.Add(*engine, MaterialLook{}, Mat4::Identity(), out, replaces), c.ownEngines);
        if (c.ownEngines) {
            EXPECT_TRUE(replaces && out.size() == 2) << "a nacelle and its intake in place of the box";
        }
    }
}

// Engines are drawn where the game plays them: each engine hazard of a scene (its unsafe
// zones, a level's explosion, the fires and smokes outside) lies in a drawn nacelle's
// plan, and the explosion within its height too, whether the wings carry the engines, the
// tail does, or the level places its own.
TEST(CabinFurnitureTest, EnginesAreDrawnAtTheirHazards) {
    const std::vector<const char*> zones{"UnsafeAreaLeftEngine", "UnsafeAreaRightEngine"};
    const std::vector<const char*> fires{"BigFireLeftEngine", "BigFireRightEngine", "BigSmokeLeftEngine", "BigSmokeRightEngine"};
    std::vector<const char*> exploding = zones;
    exploding.push_back("EngineExplosion");
    struct Case {
        const char* scene;
        std::vector<const char*> hazards;
    };
    const Case cases[] = {
        {"DM02_UnplannedDitching_A320", exploding}, {"DM04_Survivor", exploding}, {"DM00_Tutorial_A320", zones},
        {"AirbusA320", fires},  // the mission scene: no ground, so no zones
        {"DM01_Overrun_777", zones}, {"DM03_AFatalEncounter", zones}, {"Boeing777300ER", zones},
        {"DM05_RejectedTakeOff", zones}, {"DM06_CabinSmoke", zones}, {"EmbraerERJ145", fires},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scene);
        World world;
        LoadCabin(world, c.scene);
        // Landed, as the zones act: the ground moves under a flying aircraft.
        if (GameObject* ground = world.Find("TerrainAttachedObjects"))
            ground->transform().SetPosition({0, ground->transform().position().y, 0});
        CabinFurniture furniture;
        std::vector<std::pair<Vector3, Vector3>> nacelles;
        for (const char* name : {"Engine_L", "Engine_R", "PlaneAndPlaceholders/Wings/WingLeft", "PlaneAndPlaceholders/Wings/WingRight"}) {
            GameObject* go = world.Find(name);
            auto* r = go ? go->GetComponent<MeshRenderer>() : nullptr;
            if (!r) continue;
            const Transform& t = go->transform();
            std::vector<Drawable> out;
            bool replaces = false;
            ASSERT_TRUE(furniture.Add(*r, MaterialLook{}, Mat4::TRS(t.position(), t.rotation(), t.lossyScale()), out, replaces)) << name;
            const bool own = name[0] == 'E';  // its nacelle comes first, in the level's colour
            for (const Drawable& d : out)
                if ((own ? &d == &out.front() : d.color == kEngine) && !d.mesh->geometry.vertices.empty())
                    nacelles.push_back(Extent(d));
        }
        EXPECT_EQ(nacelles.size(), 2u) << "an engine a side";
        for (const char* hazard : c.hazards) {
            const GameObject* go = world.Find(hazard);
            ASSERT_NE(go, nullptr) << hazard;
            const Vector3 p = go->transform().position();
            const bool height = std::string(hazard) == "EngineExplosion";
            auto in = [](float v, float lo, float hi) { return v >= lo - 0.01f && v <= hi + 0.01f; };
            EXPECT_TRUE(std::any_of(nacelles.begin(), nacelles.end(), [&](const auto& n) {
                return in(p.x, n.first.x, n.second.x) && in(p.z, n.first.z, n.second.z) && (!height || in(p.y, n.first.y, n.second.y));
            })) << hazard << " at " << p.x << ", " << p.y << ", " << p.z << " lies in no drawn engine";
        }
    }
}

// An exit's slide is known by its name, and a raft also by its seats beside the exit's
// door (a level renames it); a box with seats elsewhere is none.
TEST(CabinFurnitureTest, SlidesAndRaftsAreKnownByNameOrByTheirPlace) {
    struct Case {
        const char* name;
        bool seats, besideDoor, slide;
    };
    const Case cases[] = {
        {"SlideModel", false, true, true},
        {"A320_SlideRaft", true, true, true},
        {"A320_SlideRaft", true, false, false},
        {"A320_SlideRaft", false, true, false},
    };
    World world;
    CabinFurniture furniture;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + (c.seats ? " with seats" : "") + (c.besideDoor ? " beside a door" : ""));
        GameObject* exit = world.CreateGameObject("1L");
        if (c.besideDoor) world.CreateGameObject("DoorModel")->transform().SetParent(&exit->transform());
        GameObject* slide = world.CreateGameObject(c.name);
        slide->transform().SetParent(&exit->transform());
        if (c.seats) world.CreateGameObject("Seats")->transform().SetParent(&slide->transform());
        auto* r = slide->AddComponent<MeshRenderer>();
        r->mesh = std::make_shared<Mesh>("Raft", PrimitiveType::Box, Bounds{{}, {2, 6, 0.4f}});
        std::vector<Drawable> out;
        bool replaces = false;
        EXPECT_EQ(furniture.Add(*r, MaterialLook{}, Mat4::Identity(), out, replaces), c.slide);
        if (c.slide) {
            EXPECT_TRUE(replaces && out.size() == 2) << "tubes and bed in place of the box";
        }
    }
}

// The path lights of a long cabin come in lengths of a few rows, so that the window leaves
// out those behind the eye or hidden: none is lost where one length ends, and none keeps
// the bottom face that lies on the floor.
TEST(CabinFurnitureTest, PathLightsComeInLengthsOfAFewRows) {
    World world;
    LoadCabin(world, "Boeing777300ER");
    GameObject* floor = world.Find("PlaneAndPlaceholders/Fuselage/Floor");
    ASSERT_NE(floor, nullptr);
    CabinFurniture furniture;
    std::vector<Drawable> out;
    bool replaces = false;
    ASSERT_TRUE(furniture.Add(*floor->GetComponent<MeshRenderer>(), MaterialLook{}, Mat4::Identity(), out, replaces));
    std::map<long, std::vector<float>> lines;  // each edge's lights along it, by its place across
    int lengths = 0;
    for (const Drawable& d : out) {
        if (d.color.r != kPathLight.r || d.color.g != kPathLight.g || d.color.b != kPathLight.b) continue;
        ++lengths;
        EXPECT_LT(d.radius, 3.0f) << "a length of lights reaches too far to be left out";
        const MeshGeometry& g = d.mesh->geometry;
        for (std::size_t i = 0; i < g.indices.size(); i += 3)
            EXPECT_GT(g.vertices[g.indices[i]].normal.y, -0.5f) << "a light's face looks down into the floor";
        // Five faces of four corners a light.
        ASSERT_EQ(g.vertices.size() % 20, 0u);
        for (std::size_t v = 0; v < g.vertices.size(); v += 20) {
            Vector3 c = Vector3::zero();
            for (std::size_t k = v; k < v + 20; ++k) c = c + g.vertices[k].position * (1.0f / 20);
            lines[std::lround(c.x * 100)].push_back(c.z);
        }
    }
    EXPECT_GT(lengths, 8);
    EXPECT_GE(lines.size(), 4u) << "both edges of both aisles";
    for (auto& [x, zs] : lines) {
        std::sort(zs.begin(), zs.end());
        EXPECT_GT(zs.size(), 40u) << "the edge at " << float(x) / 100;
        for (std::size_t i = 1; i < zs.size(); ++i) EXPECT_LT(zs[i] - zs[i - 1], 0.36f) << "a gap at " << zs[i];
    }
}

// The furniture comes in chunks to leave out what the seats in front hide: every face
// stays, each in one chunk whose sphere holds it, and a seat block has several.
TEST(CabinFurnitureTest, FurnitureChunksHoldTheirFaces) {
    World world;
    LoadCabin(world, "Boeing777300ER");
    CabinFurniture furniture;
    std::size_t meshes = 0, chunked = 0, seatBlocksChunked = 0;
    for (MeshRenderer* r : world.FindObjectsOfType<MeshRenderer>()) {
        std::vector<Drawable> out;
        bool replaces = false;
        if (!furniture.Add(*r, MaterialLook{}, Mat4::Identity(), out, replaces)) continue;
        for (const Drawable& d : out) {
            const StaticMesh& m = *d.mesh;
            ++meshes;
            if (m.chunks.empty()) continue;
            ++chunked;
            if (r->gameObject().name().rfind("SeatBlock (", 0) == 0 && m.chunks.size() > 2) ++seatBlocksChunked;
            ASSERT_EQ(m.chunkStarts.size(), m.chunks.size() + 1);
            ASSERT_EQ(m.chunkStarts.front(), 0);
            ASSERT_EQ(std::size_t(m.chunkStarts.back()), m.geometry.indices.size());
            for (std::size_t c = 0; c < m.chunks.size(); ++c) {
                ASSERT_LT(m.chunkStarts[c], m.chunkStarts[c + 1]) << "an empty chunk";
                EXPECT_EQ(m.chunkStarts[c] % 3, 0);
                for (int i = m.chunkStarts[c]; i < m.chunkStarts[c + 1]; ++i) {
                    const Vector3 p = m.geometry.vertices[m.geometry.indices[std::size_t(i)]].position;
                    EXPECT_LE((p - m.chunks[c].center).magnitude(), m.chunks[c].radius * 1.0001f + 1e-5f);
                }
            }
        }
    }
    EXPECT_GT(meshes, 100u);
    EXPECT_GT(chunked, 50u);
    EXPECT_GT(seatBlocksChunked, 20u);

    // Sorted into chunks, a row of boxes keeps the same faces.
    MeshGeometry row;
    for (int i = 0; i < 6; ++i) AddBox(row, {0.45f * float(i), 0.5f, 0}, {0.4f, 1, 0.5f});
    auto faces = [](const MeshGeometry& g) {
        std::vector<std::array<float, 9>> all;
        for (std::size_t i = 0; i + 2 < g.indices.size(); i += 3) {
            std::array<float, 9>& f = all.emplace_back();
            for (std::size_t k = 0; k < 3; ++k) {
                const Vector3 p = g.vertices[g.indices[i + k]].position;
                f[k * 3] = p.x, f[k * 3 + 1] = p.y, f[k * 3 + 2] = p.z;
            }
        }
        std::sort(all.begin(), all.end());
        return all;
    };
    const StaticMeshPtr chunks = MakeStaticMesh(row);
    EXPECT_GT(chunks->chunks.size(), 2u);
    EXPECT_EQ(faces(chunks->geometry), faces(row));
}

// The floor-path lights and exit signs glow only while the emergency lighting is on:
// dark once the scene's switch fades them out as it starts, lit when it is switched on,
// dark when it is switched off, and lit in a cabin that has no switch for it.
TEST_F(WindowTest, PathLightsAndExitSignsFollowTheEmergencyLighting) {
    LoadCabin(world, "AirbusA320");
    EmergencyLightManager* lighting = nullptr;
    struct Step {
        const char* name;
        void (*act)(World&, EmergencyLightManager*&);
        bool lit;
    };
    const Step steps[] = {
        {"level-start", [](World& w, EmergencyLightManager*& l) { l = w.FindObjectOfType<EmergencyLightManager>(); }, false},
        {"switched-on", [](World&, EmergencyLightManager*& l) { l->On(); }, true},
        {"switched-off", [](World&, EmergencyLightManager*& l) { l->Off(); }, false},
        {"no-switch", [](World& w, EmergencyLightManager*& l) { w.Destroy(&l->gameObject()); }, true},
    };
    struct View {
        const char* name;
        Vector3 eye, look;  // from the front left door
        Color glow;
        int lit;  // pixels at least
    };
    const View views[] = {
        {"sign", {2.9f, 1.5f, -0.6f}, {-1, 0.1f, 0.15f}, kExitSign, 100},
        {"path", {1.85f, 1.6f, -4.5f}, {0, -0.35f, 1}, kPathLight, 40},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        s.act(world, lighting);
        for (int i = 0; i < 35; ++i) world.Step(0.02);  // past the 0.5 s fade
        for (const View& v : views) {
            SCOPED_TRACE(v.name);
            LookFrom(world, "PlaneAndPlaceholders/1L", v.eye, v.look);
            Picture p = Run(2);
            Keep(*session, std::string("emergency-lighting-") + s.name + "-" + v.name);
            if (s.lit) EXPECT_GE(CountLike(p, v.glow, 0.06f), v.lit);
            else EXPECT_EQ(CountLike(p, v.glow, 0.06f), 0);
        }
    }
}

// The ground outside is the sea when the scenario puts the aircraft on water or the scene
// has a water plane, and land with a runway otherwise.
TEST_F(WindowTest, TheGroundIsTheSeaOnWater) {
    LoadCabin(world, "AirbusA320");
    // The place of a generated mission, as its manager loads it.
    ASSERT_TRUE(world.scenes().LoadScene("River", LoadSceneMode::Additive));
    // Down at the runway's left edge line, ahead of the nose.
    LookFrom(world, "PlaneAndPlaceholders/1L", {-22, 12, 14}, {-0.2f, -1, 0.05f});
    auto* mission = world.FindObjectOfType<SimulationManagerForMG>(true);
    ASSERT_NE(mission, nullptr);
    const int all = kWidth * kHeight;

    Picture land = Run(2);
    Keep(*session, "ground-land");
    EXPECT_LT(CountHue(land, kSea), all / 100) << "no sea on land";
    EXPECT_GT(CountHue(land, kMarking), 200) << "the runway's edge line";

    mission->evacuationIsOnWater = true;
    Picture sea = Run(2);
    Keep(*session, "ground-scenario-on-water");
    EXPECT_GT(CountHue(sea, kSea), all / 2) << "the sea";
    EXPECT_EQ(CountHue(sea, kMarking), 0) << "no runway on water";

    // A see-through water plane as the ditching level has: the sea under it whatever the
    // scenario says.
    GameObject* ground = world.Find("TerrainAttachedObjects");
    ASSERT_NE(ground, nullptr);
    GameObject* water = world.CreateGameObject("Water");
    water->transform().SetPosition(ground->transform().position() + Vector3{0, 0.4f, 0});
    auto* r = water->AddComponent<MeshRenderer>();
    r->mesh = std::make_shared<Mesh>("Water", PrimitiveType::Box, Bounds{{}, {400, 0.1f, 400}});
    r->sharedMaterial()->SetColor("_Color", {0.12f, 0.31f, 0.48f, 0.8f});
    Picture saidSo = Run(2);
    mission->evacuationIsOnWater = false;
    Picture planeOnly = Run(2);
    Keep(*session, "ground-water-plane");
    EXPECT_GT(saidSo.ChangedFrom(sea, 0.05f), all / 2) << "the plane shows";
    EXPECT_LT(planeOnly.ChangedFrom(saidSo, 0.05f), all / 200) << "the same sea under the plane";
}

}  // namespace
}  // namespace engine
