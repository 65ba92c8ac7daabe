#include "engine/desktop/CabinFurniture.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <map>
#include <optional>

#include "engine/animation/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/desktop/Mat4.h"
#include "engine/desktop/SceneDrawables.h"
#include "engine/navigation/NavMeshSurface.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/WindowHints.h"

namespace engine {

namespace {
using namespace furniture_colours;

// An emergency light switched off: its lens, shaded like the rest.
constexpr float kDarkLens = 0.35f;

constexpr float kSeatTop = 0.45f;  // the cushion's top above the floor
constexpr float kWindowY = 1.15f;  // a window's middle above the floor
constexpr float kWindowPitch = 0.72f;
constexpr float kDoorSwing = 165;  // degrees: out and back along the fuselage
constexpr float kBinDoorSwing = 100;
constexpr float kLightsLength = 4;  // metres of floor-path lights drawn as one

bool StartsWith(const std::string& s, std::string_view prefix) { return s.rfind(prefix, 0) == 0; }
bool EndsWith(const std::string& s, std::string_view suffix) {
    return s.size() >= suffix.size() && s.compare(s.size() - suffix.size(), suffix.size(), suffix) == 0;
}

const std::string& ParentName(const Transform& t) {
    static const std::string none;
    return t.parent() ? t.parent()->gameObject().name() : none;
}

// A seat block: named so by the cabin scenes, or renamed by a level but still in a side of
// the cabin's "Seats".
bool IsSeatBlock(const Transform& t) {
    if (StartsWith(t.gameObject().name(), "SeatBlock (")) return true;
    const Transform* side = t.parent();
    return side && side->parent() && side->parent()->gameObject().name() == "Seats" && t.FindDirectChild("Back");
}

// An exit's slide, or its raft under whatever name a level gives it.
bool IsSlide(const Transform& t) {
    if (t.gameObject().name() == "SlideModel") return true;
    return t.FindDirectChild("Seats") && t.parent() && t.parent()->FindDirectChild("DoorModel");
}

float Smooth(float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    return t * t * (3 - 2 * t);
}

// How far an animator's open-close states have gone: 0 shut (or packed), 1 open;
// `unknown` without an animator in some state.
float Openness(const GameObject& go, const char* opening, const char* open, const char* closing, float unknown) {
    const auto* a = go.GetComponent<Animator>();
    if (!a) return unknown;
    AnimatorStateInfo s = a->GetCurrentAnimatorStateInfo(0);
    if (!s.layer) return unknown;
    if (s.IsName(open)) return 1;
    if (s.IsName(opening)) return Smooth(s.normalizedTime);
    if (closing && s.IsName(closing)) return 1 - Smooth(s.normalizedTime);
    return 0;
}

std::string Key(const char* kind, std::initializer_list<float> values) {
    std::string key = kind;
    char buffer[24];
    for (float v : values) {
        std::snprintf(buffer, sizeof buffer, ":%.2f", double(v));
        key += buffer;
    }
    return key;
}

// A seat's placeholder: an object of its own with nothing on it but whoever sits there
// (people are parented to their seats), so that an occupied seat keeps its cushion.
bool IsSeatPlace(const Transform& t) {
    if (!t.gameObject().components().empty()) return false;
    return std::all_of(t.children().begin(), t.children().end(),
                       [](const Transform* c) { return c->gameObject().GetComponent<SeatBeltWearer>() != nullptr; });
}

// The seats of a block, by their places' x across it: the seat placeholders stand beside
// the blocks (one per seat, 0.1 m in front of the block's middle) in the cabin's root.
std::vector<float> SeatCentres(const GameObject& block, float width) {
    std::vector<float> xs;
    const Transform& t = block.transform();
    const Transform* root = t.parent() && t.parent()->parent() ? t.parent()->parent()->parent() : nullptr;
    if (root) {
        for (const Transform* c : root->children()) {
            if (!IsSeatPlace(*c)) continue;
            Vector3 p = t.InverseTransformPoint(c->position());
            if (std::fabs(p.y) < 0.1f && std::fabs(p.z - 0.1f) < 0.08f && std::fabs(p.x) < width / 2) xs.push_back(p.x);
        }
    }
    if (xs.empty()) {
        const int n = std::max(1, int(std::lround(width / 0.5f)));
        for (int i = 0; i < n; ++i) xs.push_back((float(i) + 0.5f) * width / float(n) - width / 2);
    }
    std::sort(xs.begin(), xs.end());
    return xs;
}

// A seat's width: the block's, less the room between its outer seats.
float SeatWidth(const std::vector<float>& xs, float width) {
    return std::max(0.3f, width - (xs.back() - xs.front()));
}

std::array<Vector3, 8> Corners(float x0, float x1, float y0, float y1, float z0, float z1) {
    return {Vector3{x0, y0, z0}, {x1, y0, z0}, {x1, y0, z1}, {x0, y0, z1},
            {x0, y1, z0}, {x1, y1, z0}, {x1, y1, z1}, {x0, y1, z1}};
}

// A cylinder `length` long along `axis` (x, y or z), `diameter` across.
void AddTube(MeshGeometry& g, Vector3 center, char axis, float length, float diameter, int slices = 10) {
    static const MeshGeometry unit10 = MakeCylinder(10), unit16 = MakeCylinder(16);
    const MeshGeometry& unit = slices > 10 ? unit16 : unit10;
    Quaternion turn = axis == 'x'   ? Quaternion::AngleAxis(90, Vector3::forward())
                      : axis == 'z' ? Quaternion::AngleAxis(90, Vector3::right())
                                    : Quaternion::identity();
    AddPart(g, unit, center, turn, {diameter, length / 2, diameter});
}
}  // namespace

namespace {
// The sphere round the box of some corners.
StaticMesh::Chunk Around(const std::vector<Vector3>& corners) {
    bool first = true;
    Vector3 lo{}, hi{};
    for (const Vector3& q : corners) {
        if (first) lo = hi = q, first = false;
        lo = {std::min(lo.x, q.x), std::min(lo.y, q.y), std::min(lo.z, q.z)};
        hi = {std::max(hi.x, q.x), std::max(hi.y, q.y), std::max(hi.z, q.z)};
    }
    return {(lo + hi) * 0.5f, (hi - lo).magnitude() * 0.5f};
}

// Chunks start at about a seat's width; a big mesh gets bigger ones, as many as a drawn
// shape has pieces to leave out.
constexpr float kChunkSize = 0.5f;
constexpr std::size_t kMostChunks = 48;

// Sorts the faces of `mesh` into chunks of a grid, by their middles.
void Chunk(StaticMesh& mesh) {
    MeshGeometry& g = mesh.geometry;
    const std::size_t faces = g.indices.size() / 3;
    auto corner = [&](std::size_t f, int i) { return g.vertices[g.indices[f * 3 + std::size_t(i)]].position; };
    std::vector<std::array<int, 3>> cells(faces);
    for (float size = kChunkSize;; size *= 1.5f) {
        std::map<std::array<int, 3>, int> chunks;
        for (std::size_t f = 0; f < faces; ++f) {
            const Vector3 middle = (corner(f, 0) + corner(f, 1) + corner(f, 2)) * (1.0f / 3);
            auto at = [&](float v) { return int(std::floor(v / size)); };
            cells[f] = {at(middle.x), at(middle.y), at(middle.z)};
            chunks.emplace(cells[f], 0);
        }
        if (chunks.size() > kMostChunks) continue;
        if (chunks.size() <= 1) return;
        // Top down, so that the chunks a row in front leaves showing, its top, are
        // neighbours in the index list and go in one draw call.
        std::vector<std::array<int, 3>> order;
        for (const auto& [cell, index] : chunks) order.push_back(cell);
        std::stable_sort(order.begin(), order.end(), [](const auto& a, const auto& b) { return a[1] > b[1]; });
        for (std::size_t i = 0; i < order.size(); ++i) chunks[order[i]] = int(i);
        std::vector<std::vector<std::uint32_t>> indices(chunks.size());
        for (std::size_t f = 0; f < faces; ++f) {
            auto& to = indices[std::size_t(chunks[cells[f]])];
            to.insert(to.end(), g.indices.begin() + std::ptrdiff_t(f * 3), g.indices.begin() + std::ptrdiff_t(f * 3 + 3));
        }
        g.indices.clear();
        std::vector<Vector3> corners;
        for (const auto& chunk : indices) {
            mesh.chunkStarts.push_back(int(g.indices.size()));
            corners.clear();
            for (std::uint32_t i : chunk) corners.push_back(g.vertices[i].position);
            mesh.chunks.push_back(Around(corners));
            g.indices.insert(g.indices.end(), chunk.begin(), chunk.end());
        }
        mesh.chunkStarts.push_back(int(g.indices.size()));
        return;
    }
}
}  // namespace

StaticMeshPtr MakeStaticMesh(MeshGeometry geometry) {
    auto mesh = std::make_shared<StaticMesh>();
    if (!geometry.vertices.empty()) {
        std::vector<Vector3> corners;
        for (const MeshVertex& v : geometry.vertices) corners.push_back(v.position);
        const StaticMesh::Chunk all = Around(corners);
        mesh->center = all.center;
        mesh->radius = all.radius;
    }
    mesh->geometry = std::move(geometry);
    Chunk(*mesh);
    mesh->parts = PartsOf(mesh->geometry);
    return mesh;
}

StaticMeshPtr CabinFurniture::Shared(const std::string& key, MeshGeometry geometry) {
    StaticMeshPtr& mesh = shared_[key];
    if (!mesh) mesh = MakeStaticMesh(std::move(geometry));
    return mesh;
}

namespace {
// The hips the belt is made round, in the seat place's frame: a seated grown-up's of the
// usual size, their hip joints so far apart. Others' belts are this one moved and scaled
// to their hips, so that all share one mesh.
constexpr Vector3 kGrownUpHips{0, 0.5f, -0.16f};
constexpr float kGrownUpHipJoints = 0.2f;

// A strap of webbing from `a` to `b`, its flat side facing `face`.
void AddStrap(MeshGeometry& g, Vector3 a, Vector3 b, Vector3 face) {
    static const MeshGeometry unit = MakeBox();
    const Vector3 d = b - a;
    AddPart(g, unit, (a + b) * 0.5f, Quaternion::LookRotation(d, face), {0.045f, 0.008f, d.magnitude() + 0.01f});
}

// A lap belt fastened, in the seat place's frame (its floor under the sitter, facing
// +z), round a grown-up's hips (kGrownUpHips): from the anchors at the cushion's back
// corners round the hips to the buckle in front of the belly, low over the tops of the
// thighs.
void LapBelt(MeshGeometry& webbing, MeshGeometry& buckle) {
    for (float side : {-1.0f, 1.0f}) {
        const Vector3 anchor{side * 0.22f, 0.46f, -0.24f}, hip{side * 0.19f, 0.56f, -0.08f},
            front{side * 0.14f, 0.565f, -0.03f}, middle{side * 0.035f, 0.565f, -0.025f};
        AddStrap(webbing, anchor, hip, {side, 0, 0});
        AddStrap(webbing, hip, front, {side, 0, 1});
        AddStrap(webbing, front, middle, Vector3::forward());
    }
    AddBox(buckle, {0, 0.565f, -0.018f}, {0.08f, 0.05f, 0.014f});
}

// An engine a level places itself, named so.
bool IsOwnEngine(const std::string& name) { return name == "Engine_L" || name == "Engine_R"; }
bool HasOwnEngines(const World& world) { return world.Find("Engine_L") || world.Find("Engine_R"); }

// Where the scene's engine hazards put the engine of a side (-1 left, 1 right), in the
// world: its unsafe zone, else the level's engine explosion (mirrored when on the other
// side), else the fire outside it. What the game does there decides where it is drawn.
std::optional<Vector3> EngineHazard(const World& world, float side) {
    const bool left = side < 0;
    for (const char* name : {left ? "UnsafeAreaLeftEngine" : "UnsafeAreaRightEngine", "EngineExplosion",
                             left ? "BigFireLeftEngine" : "BigFireRightEngine"})
        if (const GameObject* go = world.Find(name)) {
            Vector3 p = go->transform().position();
            // The ground and its zones move under a flying aircraft; landed, they come to rest
            // about its middle, where the zones act.
            for (const Transform* up = go->transform().parent(); up; up = up->parent())
                if (up->gameObject().name() == "TerrainAttachedObjects") {
                    p.x -= up->position().x;
                    p.z -= up->position().z;
                }
            if (p.x * side < 0) p.x = -p.x;
            return p;
        }
    return std::nullopt;
}

// A large plane named as the sea the aircraft floats on.
bool HasWaterPlane(const World& world) {
    const GameObject* water = world.Find("Water");
    const auto* r = water && water->activeInHierarchy() ? water->GetComponent<MeshRenderer>() : nullptr;
    return r && r->mesh && r->mesh->bounds().size().x > 100;
}
}  // namespace

void CabinFurniture::Observe(const World& world) {
    for (auto it = known_.begin(); it != known_.end();) it = it->second.object ? std::next(it) : known_.erase(it);
    const auto* lighting = world.FindObjectOfType<EmergencyLightingSwitch>();
    emergencyLighting_ = lighting ? std::clamp(lighting->EmergencyLightingLevel(), 0.0f, 1.0f) : 1.0f;
    const auto* ground = world.FindObjectOfType<WaterGround>();
    water_ = (ground && ground->GroundIsWater()) || HasWaterPlane(world);
    belts_.clear();
    for (const SeatBeltWearer* wearer : world.FindObjectsOfType<SeatBeltWearer>()) {
        const GameObject* seat = wearer->FastenedBeltSeat();
        if (!seat) continue;
        const Transform& t = seat->transform();
        Belt belt{Mat4::TRS(t.position(), t.rotation(), Vector3::one())};
        if (const auto hips = wearer->BeltedHips(); hips && hips->joints > 0) {
            // Round their hips where they are (a child sits raised on some seats), scaled
            // by the spread of their hip joints against a grown-up's.
            belt.scale = std::clamp(hips->joints / kGrownUpHipJoints, 0.3f, 1.5f);
            const Vector3 at = Quaternion::Inverse(t.rotation()) * (hips->middle - t.position());
            belt.model = belt.model * Mat4::Translation(at) * Mat4::Scale(Vector3::one() * belt.scale) *
                         Mat4::Translation(-kGrownUpHips);
        }
        belts_.push_back(belt);
    }
    if (!belts_.empty() && !belt_) {
        MeshGeometry webbing, buckle;
        LapBelt(webbing, buckle);
        belt_ = MakeStaticMesh(std::move(webbing));
        buckle_ = MakeStaticMesh(std::move(buckle));
    }
}

void CabinFurniture::AddBelts(std::vector<Drawable>& out) const {
    for (const Belt& belt : belts_) {
        for (const auto& [mesh, color] : {std::pair{&belt_, kWebbing}, std::pair{&buckle_, kBuckle}}) {
            Drawable d;
            d.mesh = *mesh;
            d.model = belt.model;
            d.color = color;
            d.center = belt.model.TransformPoint((*mesh)->center);
            d.radius = (*mesh)->radius * belt.scale;
            out.push_back(std::move(d));
        }
    }
}

namespace {
// The seat block's lower half: cushions over a pan on legs, armrests between the seats.
void SeatBase(const std::vector<float>& xs, float width, float seat, MeshGeometry& fabric, MeshGeometry& frame) {
    for (float x : xs) {
        float h = seat / 2 - 0.025f;
        AddHexahedron(fabric, {Vector3{x - h, 0.32f, -0.22f}, {x + h, 0.32f, -0.22f}, {x + h, 0.32f, 0.25f},
                               {x - h, 0.32f, 0.25f}, {x - h, kSeatTop, -0.22f}, {x + h, kSeatTop, -0.22f},
                               {x + h, kSeatTop - 0.025f, 0.25f}, {x - h, kSeatTop - 0.025f, 0.25f}});
    }
    AddBox(frame, {0, 0.285f, 0.0f}, {width - 0.04f, 0.07f, 0.42f});
    for (float x : {-width / 2 + 0.12f, width / 2 - 0.12f}) {
        // Standing on the floor, the leg on its foot: their bottoms never show.
        AddHexahedron(frame, Corners(x - 0.025f, x + 0.025f, 0, 0.25f, -0.2f, 0.18f), false);
        AddBox(frame, {x, 0.02f, -0.01f}, {0.06f, 0.04f, 0.46f}, false);
    }
    std::vector<float> arms{xs.front() - seat / 2 + 0.025f};
    for (std::size_t i = 0; i + 1 < xs.size(); ++i) arms.push_back((xs[i] + xs[i + 1]) / 2);
    arms.push_back(xs.back() + seat / 2 - 0.025f);
    for (float x : arms) {
        AddBox(frame, {x, 0.61f, -0.02f}, {0.05f, 0.05f, 0.40f});
        AddBox(frame, {x, 0.45f, -0.17f}, {0.035f, 0.28f, 0.05f});
    }
}

// The backs, leaning a little, with headrests: in the back's frame (its foot at the
// cushion's top, behind the sitter).
void SeatBacks(const std::vector<float>& xs, float seat, MeshGeometry& fabric) {
    constexpr float kTop = 0.52f, kLean = 0.06f;
    for (float x : xs) {
        float h = seat / 2 - 0.02f;
        AddHexahedron(fabric, {Vector3{x - h, 0, -0.06f}, {x + h, 0, -0.06f}, {x + h, 0, 0.06f}, {x - h, 0, 0.06f},
                               {x - h, kTop, -0.06f - kLean}, {x + h, kTop, -0.06f - kLean},
                               {x + h, kTop, 0.04f - kLean}, {x - h, kTop, 0.04f - kLean}});
        float r = seat * 0.36f;
        AddHexahedron(fabric, Corners(x - r, x + r, kTop - 0.02f, kTop + 0.15f, -0.07f - kLean, 0.06f - kLean));
    }
}

// A bin in its own frame: half across, its bottom and top, half along, and how far the
// foot of its door face slants in.
struct BinShape {
    float hx, bottom, top, hz, slant;
};

// The bin's box, its top brought down to the ceiling where the box reaches into it (low
// cabins), so that it does not stand out of the roof.
BinShape ShapeOfBin(const Transform& bin, Vector3 size) {
    BinShape s{size.x / 2, -size.y / 2, size.y / 2, size.z / 2, std::min(0.12f, size.x / 4)};
    const Transform* root = bin.parent() ? bin.parent()->parent() : nullptr;
    const Transform* ceiling = root ? root->Find("Fuselage/Ceiling") : nullptr;
    if (const auto* r = ceiling ? ceiling->gameObject().GetComponent<MeshRenderer>() : nullptr; r && r->mesh) {
        const Bounds& b = r->mesh->bounds();
        const float under = bin.InverseTransformPoint(ceiling->TransformPoint(b.center - Vector3{0, b.extents.y, 0})).y;
        if (under > s.bottom + 0.1f) s.top = std::min(s.top, under);
    }
    return s;
}

// A bin's body, its door(s) on the aisle side(s) `sides` (-1, +1 or 0 for both).
void BinBody(const BinShape& s, int sides, MeshGeometry& body) {
    const float hx = s.hx, hz = s.hz;
    float x0 = -hx, x1 = hx;
    if (sides <= 0) x0 += s.slant;
    if (sides >= 0) x1 -= s.slant;
    AddHexahedron(body, {Vector3{x0, s.bottom, -hz}, {x1, s.bottom, -hz}, {x1, s.bottom, hz}, {x0, s.bottom, hz},
                         {-hx, s.top, -hz}, {hx, s.top, -hz}, {hx, s.top, hz}, {-hx, s.top, hz}});
}

// A bin door hanging from its hinge (the origin) down the slanted face on the `dir` side.
void BinDoor(const BinShape& s, float dir, MeshGeometry& door, MeshGeometry& latch) {
    const float hz = s.hz - 0.02f, t = 0.025f;
    const float bx = -dir * s.slant, by = s.bottom - s.top;
    AddHexahedron(door, {Vector3{bx, by, -hz}, {bx + dir * t, by, -hz}, {bx + dir * t, by, hz}, {bx, by, hz},
                         {0, 0, -hz}, {dir * t, 0, -hz}, {dir * t, 0, hz}, {0, 0, hz}});
    AddBox(latch, {bx + dir * (t + 0.01f) * 1.2f, by + 0.06f, 0}, {0.02f, 0.03f, std::min(0.3f, hz)});
}

// A galley against a bulkhead: carts below a counter, cabinets above up to the ceiling at
// most, facing -z (the cabin) in the bulkhead's frame, `floor` and `ceiling` the cabin's
// heights in it.
void Galley(float width, float floor, float ceiling, float face, MeshGeometry& panels, MeshGeometry& handles) {
    const float w = width / 2, z0 = face - 0.55f;
    AddHexahedron(panels, Corners(-w, w, floor, floor + 1.0f, z0, face));
    AddHexahedron(panels, Corners(-w, w, floor + 1.0f, floor + 1.04f, z0 - 0.03f, face));
    AddHexahedron(panels, Corners(-w, w, floor + 1.45f, std::min(floor + 2.0f, ceiling), face - 0.4f, face));
    const int carts = std::max(1, int(width / 0.36f));
    for (int i = 0; i < carts; ++i) {
        float x = -w + (float(i) + 0.5f) * width / float(carts);
        AddBox(handles, {x, floor + 0.85f, z0 - 0.015f}, {width / float(carts) * 0.6f, 0.03f, 0.03f});
        AddBox(handles, {x, floor + 0.5f, z0 - 0.004f}, {0.012f, 0.8f, 0.008f});
    }
    AddBox(handles, {0, floor + 1.2f, face - 0.01f}, {width * 0.8f, 0.3f, 0.02f});
}
}  // namespace

CabinFurniture::Known CabinFurniture::Recognise(Renderer& r, const MaterialLook& look) {
    GameObject& go = r.gameObject();
    const Transform& t = go.transform();
    const std::string& name = go.name();
    const std::string& parent = ParentName(t);
    Known k;
    k.object = &go;
    auto* mr = dynamic_cast<MeshRenderer*>(&r);
    if (!mr || !mr->mesh || mr->mesh->primitive() != PrimitiveType::Box) return k;
    const Vector3 size = mr->mesh->bounds().size();
    const Color dim{look.color.r * 0.8f, look.color.g * 0.8f, look.color.b * 0.8f, look.color.a};

    if (IsSeatBlock(t)) {
        std::vector<float> xs = SeatCentres(go, size.x);
        const float seat = SeatWidth(xs, size.x);
        std::string key = Key("seats", {size.x, seat});
        for (float x : xs) key += Key("", {x});
        MeshGeometry fabric, frame;
        SeatBase(xs, size.x, seat, fabric, frame);
        // The backs go in the same mesh: one shape per block instead of two.
        if (const Transform* back = t.FindDirectChild("Back")) {
            MeshGeometry backs;
            SeatBacks(xs, seat, backs);
            AddPart(fabric, backs, back->localPosition());
            key += Key("b", {back->localPosition().y, back->localPosition().z});
        }
        k.kind = Kind::Seats;
        k.parts = {{Shared(key + "f", std::move(fabric)), look.color}, {Shared(key + "m", std::move(frame)), kFrame}};
    } else if (name == "Back" && t.parent() && IsSeatBlock(*t.parent())) {
        k.kind = Kind::SeatBacks;  // drawn with its block
    } else if (name == "LuggageInBin" && t.parent() && ParentName(*t.parent()) == "OverheadBins") {
        // Out of sight in its bin, which stays shut until the bag is taken: drawn, its
        // corners would stand out of a narrow bin's slanted door or a low cabin's roof.
        k.kind = Kind::Stowed;
    } else if (parent == "OverheadBins") {
        const float x = t.localPosition().x;
        const int sides = std::fabs(x) < size.x / 2 ? 0 : (x > 0 ? -1 : 1);
        const BinShape shape = ShapeOfBin(t, size);
        MeshGeometry body;
        BinBody(shape, sides, body);
        k.kind = Kind::Bin;
        k.parts = {{Shared(Key("bin", {size.x, shape.bottom, shape.top, size.z, shape.slant, float(sides)}), std::move(body)),
                    look.color}};
        for (int dir : {-1, 1}) {
            if (sides != 0 && sides != dir) continue;
            MeshGeometry door, latch;
            BinDoor(shape, float(dir), door, latch);
            Vector3 hinge{float(dir) * shape.hx, shape.top, 0};
            float turn = float(dir) * kBinDoorSwing;
            std::string key = Key("bindoor", {shape.bottom, shape.top, size.z, shape.slant, float(dir)});
            k.parts.push_back({Shared(key, std::move(door)), look.color, false, hinge, Vector3::forward(), turn});
            k.parts.push_back({Shared(key + "l", std::move(latch)), kFrame, false, hinge, Vector3::forward(), turn});
        }
    } else if ((name == "WallLeft" || name == "WallRight") && parent == "Fuselage") {
        // Openings where the exits are, with frames and an exit sign over each, windows
        // all along between them. In a cabin lower than a door the opening reaches the
        // ceiling.
        const Transform* root = t.parent()->parent();
        const float side = t.localPosition().x > 0 ? 1.0f : -1.0f, inner = -side * size.x / 2;
        const float floor = -size.y / 2, thick = size.x, height = size.y;
        struct Gap {
            float z, halfWidth, bottom, top;
        };
        std::vector<Gap> gaps;
        for (const Transform* c : root ? root->children() : std::vector<Transform*>{}) {
            const Transform* model = c->FindDirectChild("DoorModel");
            const bool door = model != nullptr;
            if (!model) model = c->FindDirectChild("HatchModel");
            if (!model) continue;
            Vector3 p = t.InverseTransformPoint(c->position());
            if (p.x * side < -0.5f || std::fabs(p.z) > size.z / 2) continue;  // the other side's
            gaps.push_back(door ? Gap{p.z, 0.46f, 0, std::min(1.92f, height)} : Gap{p.z, 0.26f, 0.46f, std::min(1.44f, height)});
        }
        std::sort(gaps.begin(), gaps.end(), [](const Gap& a, const Gap& b) { return a.z < b.z; });
        MeshGeometry wall, panes, frames, signs;
        float from = -size.z / 2;
        for (const Gap& g : gaps) {
            const float z0 = std::max(from, g.z - g.halfWidth), z1 = g.z + g.halfWidth;
            if (z0 > from) AddHexahedron(wall, Corners(-thick / 2, thick / 2, floor, -floor, from, z0));
            if (g.top < height) AddHexahedron(wall, Corners(-thick / 2, thick / 2, floor + g.top, -floor, z0, z1));
            if (g.bottom > 0) AddHexahedron(wall, Corners(-thick / 2, thick / 2, floor, floor + g.bottom, z0, z1));
            from = std::max(from, z1);
            const float h = g.halfWidth + 0.025f, y0 = floor + g.bottom - 0.05f, y1 = std::min(floor + g.top + 0.05f, -floor);
            for (float zz : {g.z - h, g.z + h}) AddBox(frames, {0, (y0 + y1) / 2, zz}, {thick + 0.01f, y1 - y0, 0.05f});
            for (float y : {g.bottom, g.top})
                if (y > 0 && y < height)
                    AddBox(frames, {0, floor + y + (y == g.top ? 0.025f : -0.025f), g.z}, {thick + 0.01f, 0.05f, 2 * h + 0.05f});
            // Over the opening, or hung from the ceiling in front of a door that reaches it.
            const bool hung = floor + g.top + 0.2f > -floor - 0.06f;
            AddBox(signs, {inner - side * (hung ? 0.12f : 0.02f), hung ? -floor - 0.06f : floor + g.top + 0.2f, g.z},
                   {0.03f, 0.12f, 0.34f});
        }
        if (from < size.z / 2) AddHexahedron(wall, Corners(-thick / 2, thick / 2, floor, -floor, from, size.z / 2));
        for (float z = -size.z / 2 + 0.6f; z < size.z / 2 - 0.6f; z += kWindowPitch) {
            bool clear = std::all_of(gaps.begin(), gaps.end(),
                                     [&](const Gap& g) { return std::fabs(g.z - z) > g.halfWidth + 0.25f; });
            if (!clear) continue;
            AddBox(panes, {0, floor + kWindowY, z}, {thick + 0.02f, 0.30f, 0.22f});
            AddBox(frames, {0, floor + kWindowY, z}, {thick + 0.01f, 0.40f, 0.31f});
        }
        k.kind = Kind::Wall;
        k.parts = {{MakeStaticMesh(std::move(wall)), look.color},
                   {MakeStaticMesh(std::move(frames)), kFrame},
                   {MakeStaticMesh(std::move(panes)), kPane, true},
                   {MakeStaticMesh(std::move(signs)), kExitSign, true, {}, Vector3::up(), 0, true}};
    } else if ((name == "FrontBulkhead" || name == "RearBulkhead") && parent == "Fuselage") {
        // The bulkhead's frame is unturned: the cabin lies towards the fuselage's middle.
        const bool front = t.localPosition().z > 0;
        MeshGeometry panels, handles;
        Galley(size.x * 0.45f, -size.y / 2, size.y / 2, -size.z / 2, panels, handles);
        k.kind = Kind::Bulkhead;
        Quaternion face = front ? Quaternion::identity() : Quaternion::AngleAxis(180, Vector3::up());
        MeshGeometry turnedPanels, turnedHandles;
        AddPart(turnedPanels, panels, Vector3::zero(), face);
        AddPart(turnedHandles, handles, Vector3::zero(), face);
        k.parts = {{MakeStaticMesh(std::move(turnedPanels)), kGalley}, {MakeStaticMesh(std::move(turnedHandles)), kFrame}};
    } else if (name == "Floor" && parent == "Fuselage") {
        // Floor-path lights along both edges of every aisle.
        const Transform* root = t.parent()->parent();
        const Transform* walkable = root ? root->FindDirectChild("Walkable") : nullptr;
        // In lengths of a few rows, so that the window leaves out those behind the eye or
        // hidden; their bottoms lie on the floor.
        std::map<int, MeshGeometry> lights;
        for (const Transform* c : walkable ? walkable->children() : std::vector<Transform*>{}) {
            const auto* surface = c->gameObject().GetComponent<NavMeshSurface>();
            if (!surface || !EndsWith(c->gameObject().name(), "Aisle")) continue;
            for (float edge : {-1.0f, 1.0f}) {
                Vector3 from = c->TransformPoint(surface->center + Vector3{edge * (surface->size.x / 2 - 0.04f), 0, -surface->size.z / 2});
                Vector3 to = c->TransformPoint(surface->center + Vector3{edge * (surface->size.x / 2 - 0.04f), 0, surface->size.z / 2});
                Vector3 a = t.InverseTransformPoint(from), b = t.InverseTransformPoint(to);
                const float length = (b - a).magnitude();
                for (float s = 0.3f; s < length - 0.3f; s += 0.35f) {
                    Vector3 p = a + (b - a) * (s / length);
                    AddBox(lights[int(std::floor(p.z / kLightsLength))], {p.x, size.y / 2 + 0.004f, p.z},
                           {0.025f, 0.01f, 0.12f}, false);
                }
            }
        }
        // The lower fuselage, which the cabin scenes leave out, from the floor down to the
        // wings' underside: without it the cabin hovers over its wings.
        MeshGeometry belly;
        const Transform* wing = root ? root->Find("Wings/WingLeft") : nullptr;
        const auto* wingShape = wing ? wing->gameObject().GetComponent<MeshRenderer>() : nullptr;
        if (wingShape && wingShape->mesh) {
            const Bounds& b = wingShape->mesh->bounds();
            const float bottom = t.InverseTransformPoint(wing->TransformPoint(b.center - Vector3{0, b.extents.y, 0})).y;
            float half = size.x / 2;  // out to the walls' outer faces
            const Transform* wall = t.parent()->FindDirectChild("WallLeft");
            if (const auto* w = wall ? wall->gameObject().GetComponent<MeshRenderer>() : nullptr; w && w->mesh)
                half = std::fabs(t.InverseTransformPoint(wall->position()).x) + w->mesh->bounds().size().x / 2;
            if (bottom < -size.y / 2) AddHexahedron(belly, Corners(-half, half, bottom, -size.y / 2, -size.z / 2, size.z / 2));
        }
        k.kind = Kind::Floor;
        k.parts = {{MakeStaticMesh(std::move(belly)), kHull}};
        for (auto& [block, geometry] : lights)
            k.parts.push_back({MakeStaticMesh(std::move(geometry)), kPathLight, true, {}, Vector3::up(), 0, true});
    } else if (name == "DoorModel") {
        // Hinged at its front edge, swinging out and forward.
        const float front = t.TransformDirection(Vector3::right()).z > 0 ? 1.0f : -1.0f;
        const float hx = size.x / 2, hz = size.z / 2;
        MeshGeometry panel, fittings, pane;
        auto at = [&](Vector3 p) { return p - Vector3{front * hx, 0, hz}; };
        AddBox(panel, at({0, 0, 0}), size);
        AddBox(fittings, at({-front * (hx - 0.18f), 0.05f, -hz - 0.02f}), {0.04f, 0.35f, 0.04f});
        AddBox(fittings, at({0, 0, 0}), {size.x * 0.96f, 0.04f, size.z + 0.02f});
        AddBox(pane, at({0, 0.45f, 0}), {0.2f, 0.26f, size.z + 0.02f});
        Vector3 hinge{front * hx, 0, hz};
        const float turn = front * kDoorSwing;
        k.kind = Kind::Door;
        std::string key = Key("door", {size.x, size.y, size.z, front});
        k.parts = {{Shared(key + "p", std::move(panel)), look.color, false, hinge, Vector3::up(), turn},
                   {Shared(key + "f", std::move(fittings)), kFrame, false, hinge, Vector3::up(), turn},
                   {Shared(key + "w", std::move(pane)), kPane, true, hinge, Vector3::up(), turn}};
    } else if (name == "HatchModel") {
        MeshGeometry panel, fittings, pane;
        AddBox(panel, {0, 0, 0}, size);
        AddBox(fittings, {0, size.y / 2 - 0.12f, -size.z / 2 - 0.02f}, {0.22f, 0.05f, 0.05f});
        AddBox(pane, {0, 0.15f, 0}, {0.22f, 0.3f, size.z + 0.02f});
        std::string key = Key("hatch", {size.x, size.y, size.z});
        k.kind = Kind::Hatch;
        k.parts = {{Shared(key + "p", std::move(panel)), look.color},
                   {Shared(key + "f", std::move(fittings)), kFrame},
                   {Shared(key + "w", std::move(pane)), kPane, true}};
    } else if (IsSlide(t)) {
        // Its length along -y from the sill, its top face along +z: inflated tubes on a bed.
        const float length = size.y, width = size.x;
        const bool raft = t.FindDirectChild("Seats") != nullptr;
        const float tube = raft ? 0.4f : 0.3f;
        MeshGeometry tubes, bed;
        for (float side : {-1.0f, 1.0f}) AddTube(tubes, {side * (width - tube) / 2, -length / 2, tube / 2}, 'y', length, tube);
        AddTube(tubes, {0, -tube / 2, tube / 2}, 'x', width, tube);
        if (raft) AddTube(tubes, {0, -length + tube / 2, tube / 2}, 'x', width, tube);
        AddBox(bed, {0, -length / 2, 0.06f}, {width - tube, length - (raft ? 2 * tube : tube / 2), 0.08f});
        std::string key = Key(raft ? "raft" : "slide", {length, width});
        k.kind = Kind::Slide;
        k.parts = {{Shared(key + "t", std::move(tubes)), look.color}, {Shared(key + "b", std::move(bed)), dim}};
    } else if ((name == "WingLeft" || name == "WingRight") && parent == "Wings") {
        // Straight by the fuselage, where people walk on it, then swept back and tapered.
        const float out = t.localPosition().x > 0 ? 1.0f : -1.0f;
        const float span = size.x, hy = size.y / 2, hz = size.z / 2;
        const float root = -out * span / 2, kink = root + out * span * 0.25f, tip = out * span / 2;
        const float sweep = std::tan(Mathf::Deg2Rad * 28) * std::fabs(tip - kink), tipChord = size.z * 0.3f;
        const float rise = std::fabs(tip - kink) * 0.08f;
        MeshGeometry wing, engine, intake;
        auto section = [&](float x0, float x1, float front0, float back0, float front1, float back1, float t0, float t1,
                           float y0, float y1) {
            std::array<Vector3, 8> c{Vector3{x0, y0 - t0, back0}, {x1, y1 - t1, back1}, {x1, y1 - t1, front1},
                                     {x0, y0 - t0, front0}, {x0, y0 + t0, back0}, {x1, y1 + t1, back1},
                                     {x1, y1 + t1, front1}, {x0, y0 + t0, front0}};
            AddHexahedron(wing, c);
        };
        section(root, kink, hz, -hz, hz, -hz, hy, hy * 0.9f, 0, 0);
        const float tipFront = hz - sweep;
        section(kink, tip, hz, -hz, tipFront, tipFront - tipChord, hy * 0.9f, hy * 0.4f, 0, rise);
        // Engines hang under the wing, or beside the rear fuselage on small aircraft, where the
        // scene's engine hazards are; without any, a large wing still gets them in a likely
        // place. A level with engines of its own (which it hides when they break off) has only those.
        const bool own = HasOwnEngines(go.world()), underWing = span > 11;
        const std::optional<Vector3> hazard = own ? std::nullopt : EngineHazard(go.world(), out);
        if (hazard || (underWing && !own)) {
            const float radius = std::clamp(span * 0.055f, 0.45f, 1.6f), nacelle = radius * 3.4f;
            Vector3 centre;
            if (hazard) {
                const Vector3 at = t.InverseTransformPoint(*hazard);
                centre = {at.x, 0, at.z};
            } else {
                centre.x = kink + (tip - kink) * 0.15f;
                centre.z = hz - sweep * 0.15f + nacelle * 0.35f - nacelle / 2;
            }
            if (underWing) {
                // The pylon reaches back under the wing's leading edge from wherever the nacelle hangs.
                centre.y = -hy - 0.1f - radius;
                const float along = std::clamp((centre.x - kink) * out / std::fabs(tip - kink), 0.0f, 1.0f);
                const float edge = hz - sweep * along;
                const float front = centre.z + nacelle * 0.3f, back = std::min(centre.z - nacelle * 0.3f, edge - 0.6f);
                const float top = -hy + 0.05f, bottom = centre.y + radius * 0.6f;
                AddBox(engine, {centre.x, (top + bottom) / 2, (front + back) / 2}, {0.3f, top - bottom, front - back});
            } else {
                // At the height of the cabin's windows, on a strut from the fuselage's side.
                centre.y = kWindowY - t.localPosition().y;
                const float inner = centre.x - out * radius * 0.8f;
                AddBox(engine, {(root + inner) / 2, centre.y, centre.z}, {std::fabs(inner - root), 0.25f, nacelle * 0.5f});
            }
            AddTube(engine, centre, 'z', nacelle, radius * 2, 16);
            AddTube(intake, {centre.x, centre.y, centre.z + nacelle / 2 + 0.01f}, 'z', 0.02f, radius * 1.7f, 16);
        }
        k.kind = Kind::Wing;
        k.parts = {{MakeStaticMesh(std::move(wing)), look.color},
                   {MakeStaticMesh(std::move(engine)), kEngine},
                   {MakeStaticMesh(std::move(intake)), kFrame}};
    } else if (IsOwnEngine(name)) {
        // A nacelle along the box, its intake at the front.
        const float diameter = std::min(size.x, size.y);
        MeshGeometry engine, intake;
        AddTube(engine, Vector3::zero(), 'z', size.z, diameter, 16);
        AddTube(intake, {0, 0, size.z / 2 + 0.01f}, 'z', 0.02f, diameter * 0.85f, 16);
        const std::string key = Key("engine", {size.x, size.y, size.z});
        k.kind = Kind::Engine;
        k.parts = {{Shared(key, std::move(engine)), look.color}, {Shared(key + "i", std::move(intake)), kFrame}};
    } else if (name == "Ground" && parent == "TerrainAttachedObjects" && size.x > 100) {
        // Land gets a runway under the aircraft, water (a blue ground, or the sea the
        // aircraft is said to float on) a few crests of waves.
        const Bounds& bounds = mr->mesh->bounds();
        const float top = bounds.max().y + 0.01f, length = size.z * 0.95f;
        MeshGeometry marks, lines;  // the runway and its lines, or the crests and the sea under them
        Color colour = kAsphalt, under = kMarking;
        const bool blue = look.color.b > look.color.g && look.color.b > look.color.r;
        k.water = water_;
        if (blue || water_) {
            colour = kWaveCrest;
            // The sea replaces the land's own shape.
            if (water_) {
                under = blue ? look.color : kSea;
                AddBox(lines, bounds.center, size);
            }
            // Crests of uneven length, close together near the aircraft where they show.
            const float reach = std::min(size.x, size.z) * 0.3f;
            for (float z = -reach; z < reach; z += 3)
                for (float x = -reach; x < reach; x += 13)
                    AddBox(marks, {x + std::fmod(z * 7, 11.0f), top, z}, {4 + std::fmod(std::fabs(z * 13 + x), 6.0f), 0.02f, 0.4f});
        } else {
            AddBox(marks, {0, top, 0}, {45, 0.02f, length});
            for (float z = -length / 2 + 20; z < length / 2 - 20; z += 50) AddBox(lines, {0, top + 0.015f, z}, {0.9f, 0.02f, 30});
            for (float x : {-21.5f, 21.5f}) AddBox(lines, {x, top + 0.015f, 0}, {0.9f, 0.02f, length});
        }
        k.kind = Kind::Ground;
        k.parts = {{MakeStaticMesh(std::move(marks)), colour}, {MakeStaticMesh(std::move(lines)), under}};
    }
    return k;
}

bool CabinFurniture::Add(Renderer& r, const MaterialLook& look, const Mat4& world, std::vector<Drawable>& out,
                         bool& replaces) {
    auto it = known_.find(&r);
    if (it == known_.end() || it->second.object != &r.gameObject() ||
        (it->second.kind == Kind::Ground && it->second.water != water_))
        it = known_.insert_or_assign(&r, Recognise(r, look)).first;
    Known& k = it->second;
    if (k.kind == Kind::None) return false;
    replaces = k.kind != Kind::Floor && (k.kind != Kind::Ground || k.water) && k.kind != Kind::Bulkhead;

    GameObject& go = r.gameObject();
    float open = 0;
    Mat4 placed = world;
    if (k.kind == Kind::Door) {
        open = Openness(go, "Opening", "Opened", "Closing", 0);
    } else if (k.kind == Kind::Bin) {
        // Open once its bag, seen lying in it, has been taken (bins whose bag was never
        // shown stay shut).
        const Transform* bag = go.transform().FindDirectChild("LuggageInBin");
        const bool there = bag && bag->gameObject().activeSelf();
        k.bagSeen = k.bagSeen || there;
        open = k.bagSeen && !there ? 1.0f : 0.0f;
    } else if (k.kind == Kind::Slide) {
        // Packed in the door until it inflates, growing out of the sill.
        const float grown = Openness(go, "Inflating", "SlideFullyDeployed", nullptr, 1);
        if (grown <= 0) return true;
        placed = world * Mat4::Scale({0.3f + 0.7f * grown, std::max(grown, 0.05f), 0.3f + 0.7f * grown});
    }
    const Vector3 s = go.transform().lossyScale();
    const float scale = std::max({std::fabs(s.x), std::fabs(s.y), std::fabs(s.z)});
    for (const Part& p : k.parts) {
        if (p.mesh->geometry.indices.empty()) continue;
        Drawable d;
        d.mesh = p.mesh;
        d.model = p.turn != 0 ? placed * Mat4::Translation(p.pivot) * Mat4::Rotation(Quaternion::AngleAxis(p.turn * open, p.axis))
                              : placed;
        d.color = {p.color.r, p.color.g, p.color.b, look.color.a};
        d.unlit = p.unlit || look.unlit;
        if (p.emergency) {
            const float lit = emergencyLighting_, dark = kDarkLens * (1 - lit);
            d.color = {p.color.r * (lit + dark), p.color.g * (lit + dark), p.color.b * (lit + dark), look.color.a};
            d.unlit = lit > 0.05f;
        }
        d.blended = look.blended;
        d.hurt = look.hurt;
        d.mirrored = d.model.Mirrors();
        d.center = d.model.TransformPoint(p.mesh->center);
        d.radius = p.mesh->radius * scale;
        out.push_back(std::move(d));
    }
    return true;
}

}  // namespace engine
