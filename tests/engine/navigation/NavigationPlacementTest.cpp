// Putting points on the mesh: the quick ways give what the whole search gives.
#include <DetourNavMeshQuery.h>
#include <DetourPathCorridor.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/navigation/NavCrowd.h"
#include "engine/navigation/NavMesh.h"
#include "tests/engine/navigation/NavigationFixture.h"

namespace engine::testing {
namespace {

class NavigationPlacementTest : public NavigationTest {};

// Floors meeting at a step within climbing height and at one beyond it, and a loft above
// the floor: points over each, at their edges, between them, above and below them.
TEST_F(NavigationPlacementTest, SamplingGivesWhatDetoursWholeSearchBoxGives) {
    Floor(0, 0, 6, 6);
    Floor(5, 0, 4, 6, 0.25f, "Step");
    Floor(-5, 0, 4, 6, 0.45f, "Ledge");
    Floor(0, 0, 3, 3, 2.5f, "Loft");
    NavigationSystem& nav = world.Service<NavigationSystem>();
    const NavMesh* mesh = nav.navMesh();
    ASSERT_TRUE(mesh);
    const Vector3 e = mesh->settings().projectionExtents;
    const float extents[3] = {e.x, e.y, e.z};
    std::vector<float> xs = {-7.5f, -3.0f, -1.5f, 0.0f, 1.5f, 3.0f, 7.0f, 8.5f}, zs = {-3.0f, -1.5f, 0.0f, 3.0f, 3.6f};
    for (float v = -8.2f; v < 8.2f; v += 0.37f) xs.push_back(v);
    for (float v = -3.9f; v < 3.9f; v += 0.41f) zs.push_back(v);
    int found = 0, missed = 0;
    dtPolyRef before = 0;
    NavGround kept;  // what the hinted projections last read, one polygon after another
    for (float x : xs)
        for (float z : zs)
            for (float y : {-0.6f, 0.0f, 0.1f, 0.29f, 0.31f, 0.5f, 0.74f, 1.5f, 2.2f, 2.5f, 2.81f, 3.4f}) {
                const float p[3] = {x, y, z};
                dtPolyRef ref = 0;
                float whole[3];
                const bool there =
                    dtStatusSucceed(mesh->query()->findNearestPoly(p, extents, mesh->filter(), &ref, whole)) && ref;
                Vector3 sampled;
                ASSERT_EQ(nav.SamplePosition({x, y, z}, sampled), there) << x << ", " << y << ", " << z;
                if (!there) {
                    ++missed;
                    continue;
                }
                ++found;
                EXPECT_EQ(sampled, ToVector3(whole)) << x << ", " << y << ", " << z;
                // Told the polygon it lies over, the one the point before lay over, or one beside.
                dtPolyRef own = 0;
                Vector3 unhinted;
                ASSERT_TRUE(mesh->Project({x, y, z}, own, unhinted));
                std::vector<dtPolyRef> hints = {own, before};
                for (Vector3 nudge : {Vector3(0.05f, 0, 0), Vector3(-0.05f, 0, 0), Vector3(0, 0, 0.05f), Vector3(0, 0, -0.05f)}) {
                    dtPolyRef beside = 0;
                    Vector3 unused;
                    if (mesh->Project(Vector3(x, y, z) + nudge, beside, unused)) hints.push_back(beside);
                }
                for (dtPolyRef hint : hints)
                    for (NavGround* read : {static_cast<NavGround*>(nullptr), &kept}) {
                        dtPolyRef hinted = 0;
                        Vector3 at;
                        ASSERT_TRUE(mesh->Project({x, y, z}, hinted, at, hint, read));
                        EXPECT_EQ(hinted, own) << x << ", " << y << ", " << z;
                        EXPECT_TRUE(SameBits(at, unhinted)) << x << ", " << y << ", " << z;
                    }
                before = own;
            }
    EXPECT_GT(found, 1000);
    EXPECT_GT(missed, 50) << "some points lie out of reach";

}

// The mesh of these floors, built in `world`.
const NavMesh* MeshOf(World& world, const std::vector<NavBox>& floors) {
    for (const NavBox& box : floors) {
        auto* floor = world.CreateGameObject("Floor")->AddComponent<NavMeshSurface>();
        floor->center = box.center;
        floor->size = box.size;
    }
    return world.Service<NavigationSystem>().navMesh();
}

// On the polygons' corners and edges, where one polygon meets another, a little above and below,
// and beside them, well above and under them, told any polygon: a step within climbing height on
// each side of a floor, and a floor of two boxes of one height under a loft.
TEST(NavigationProjecting, APolygonItMayLieOverChangesNothing) {
    const std::vector<std::vector<NavBox>> layouts = {
        {{{0, -0.05f, 0}, {6, 0.1f, 6}}, {{5, 0.2f, 0}, {4, 0.1f, 6}}},
        {{{0, -0.05f, 0}, {6, 0.1f, 6}}, {{-5, 0.2f, 0}, {4, 0.1f, 6}}},
        {{{0, -0.05f, 0}, {6, 0.1f, 6}}, {{0, 0.2f, 5}, {6, 0.1f, 4}}},
        {{{0, -0.05f, 0}, {6, 0.1f, 6}}, {{0, 0.2f, -5}, {6, 0.1f, 4}}, {{4.5f, 0.1f, 2}, {3, 0.1f, 2}}},
        {{{-1.5f, -0.05f, 0}, {3, 0.1f, 6}}, {{1.5f, -0.05f, 0}, {3, 0.1f, 6}}, {{0, 2.45f, 0}, {2, 0.1f, 2}}}};
    for (std::size_t l = 0; l < layouts.size(); ++l) {
        SCOPED_TRACE(l);
        World world;
        const NavMesh* mesh = MeshOf(world, layouts[l]);
        ASSERT_TRUE(mesh);
        std::vector<dtPolyRef> all;
        std::vector<Vector3> onEdges;
        const dtNavMesh& nm = *mesh->mesh();
        for (int t = 0; t < nm.getMaxTiles(); ++t) {
            const dtMeshTile* tile = nm.getTile(t);
            if (!tile->header) continue;
            for (int i = 0; i < tile->header->polyCount; ++i) {
                const dtPoly& poly = tile->polys[i];
                all.push_back(nm.getPolyRefBase(tile) | dtPolyRef(i));
                for (int k = 0; k < poly.vertCount; ++k) {
                    const Vector3 a = ToVector3(&tile->verts[poly.verts[k] * 3]);
                    const Vector3 b = ToVector3(&tile->verts[poly.verts[(k + 1) % poly.vertCount] * 3]);
                    for (Vector3 p : {a, (a + b) * 0.5f, a + (b - a) * 0.25f})
                        for (float dy : {0.0f, 0.1f, -0.1f}) onEdges.push_back(p + Vector3(0, dy, 0));
                    for (Vector3 off : {Vector3(0.2f, 0, 0), Vector3(-0.2f, 0, 0), Vector3(0, 0, 0.2f), Vector3(0, 0, -0.2f),
                                        Vector3(0.15f, 0.7f, -0.1f), Vector3(-0.1f, -0.5f, 0.15f)})
                        onEdges.push_back(a + (b - a) * 0.4f + off);
                }
            }
        }
        int told = 0;
        NavGround kept;  // what the hinted projections last read, one polygon after another
        for (Vector3 p : onEdges) {
            dtPolyRef own = 0;
            Vector3 unhinted;
            if (!mesh->Project(p, own, unhinted)) continue;
            for (dtPolyRef hint : all)
                for (NavGround* read : {static_cast<NavGround*>(nullptr), &kept}) {
                    dtPolyRef hinted = 0;
                    Vector3 at;
                    ASSERT_TRUE(mesh->Project(p, hinted, at, hint, read));
                    EXPECT_EQ(hinted, own) << p.x << ", " << p.y << ", " << p.z;
                    EXPECT_TRUE(SameBits(at, unhinted)) << p.x << ", " << p.y << ", " << p.z;
                    ++told;
                }
        }
        EXPECT_GT(told, 30);
    }
}

// A walker slid along its path by small steps within a polygon, over its edges, up and down the
// step, off the mesh's side, against it and along it, and by a point that is no point: it goes
// where Detour's corridor takes it, bit for bit, with the same path. The step is a floor of its own off a corner of
// the other (level polygons), or one along a whole side (a polygon over both heights).
struct Layout {
    const char* what;
    NavBox step;
    Vector3 goal;
    std::size_t polygonsCrossed;
};

TEST(NavigationSliding, GoesWhereDetoursCorridorMoveGoes) {
    for (const Layout& layout : {Layout{"StepOffACorner", {{4.5f, 0.2f, 2}, {3, 0.1f, 2}}, {5.5f, 0.25f, 2}, 4},
                                 Layout{"StepAlongASide", {{5, 0.2f, 0}, {4, 0.1f, 6}}, {6.5f, 0.25f, 2}, 1}}) {
        SCOPED_TRACE(layout.what);
        World world;
        const NavMesh* mesh = MeshOf(world, {NavBox{{0, -0.05f, 0}, {6, 0.1f, 6}}, layout.step});
        ASSERT_TRUE(mesh);
        dtPolyRef ref = 0;
        Vector3 start;
        ASSERT_TRUE(mesh->Project({-2.5f, 0, -2}, ref, start));
        std::vector<dtPolyRef> polys;
        Vector3 end;
        ASSERT_EQ(mesh->FindPath(ref, start, layout.goal, polys, end), NavMeshPathStatus::PathComplete);
        NavCrowd crowd(*mesh);
        const int slot = crowd.Add(ref, start, {}, false);
        crowd.SetPath(slot, polys.data(), int(polys.size()), end);
        dtPathCorridor detour;
        ASSERT_TRUE(detour.init(NavMesh::kMaxPathPolys));
        const float from[3] = {start.x, start.y, start.z}, to[3] = {end.x, end.y, end.z};
        detour.reset(ref, from);
        detour.setCorridor(to, polys.data(), int(polys.size()));
        std::vector<Vector3> moves;
        const Vector3 ahead = Vector3(end.x - start.x, 0, end.z - start.z).normalized() * 0.15f;
        for (int i = 0; i < 70; ++i) moves.push_back(ahead + Vector3(0.04f * float((i % 5) - 2), 0.01f * float(i % 3), 0));
        for (int i = 0; i < 80; ++i) moves.push_back(-ahead);  // back over the polygons it crossed
        for (int i = 0; i < 60; ++i) moves.push_back({0.03f, 0, 0.12f});  // into the side, then along it
        for (Vector3 m : {Vector3(0.9f, 0, 0.4f), Vector3(-0.7f, 0.3f, 0), Vector3(0, 0, 9), Vector3(0, 0, -9),
                          Vector3(0, Mathf::Infinity, 0), Vector3(0.05f, -0.2f, 0.05f)})
            moves.push_back(m);
        int moved = 0;
        float highest = start.y;
        std::vector<dtPolyRef> crossed = {ref};
        for (Vector3 m : moves) {
            const Vector3 target = crowd.Position(slot) + m;
            crowd.MoveAlongSurface(slot, target);
            const float t[3] = {target.x, target.y, target.z};
            detour.movePosition(t, mesh->query(), mesh->filter());
            const Vector3 ours = crowd.Position(slot), theirs = ToVector3(detour.getPos());
            ASSERT_TRUE(SameBits(ours, theirs)) << "to " << target.x << ", " << target.y << ", " << target.z;
            const std::span<const dtPolyRef> path = crowd.Path(slot);
            ASSERT_EQ(std::vector<dtPolyRef>(path.begin(), path.end()),
                      std::vector<dtPolyRef>(detour.getPath(), detour.getPath() + detour.getPathCount()));
            moved += ours != start;
            highest = std::max(highest, ours.y);
            if (crossed.back() != crowd.FirstPoly(slot)) crossed.push_back(crowd.FirstPoly(slot));
        }
        EXPECT_GT(moved, 50);
        EXPECT_GE(crossed.size(), layout.polygonsCrossed);
        EXPECT_GT(highest, 0.2f) << "up the step";
    }
}

// Whether nobody walks near a place, asked before anybody was looked for, around the walkers and
// far beyond them on every side, at many reaches and right at one walker's reach (either side of
// it by a rounding): the answer is the one a look at every walker gives. A still body is nobody.
// So too once the walkers stepped a little, all of them, and once one stepped over into another
// coarse cell.
TEST(NavigationReach, NoWalkerWithinAnswersAsALookAtEveryWalker) {
    World world;
    const NavMesh* mesh = MeshOf(world, {NavBox{{0, -0.05f, 0}, {20, 0.1f, 8}}});
    ASSERT_TRUE(mesh);
    NavCrowd crowd(*mesh);
    EXPECT_FALSE(crowd.NoWalkerWithin({0, 0, 0}, 1)) << "nobody looked for yet";
    std::vector<int> walkers;
    for (Vector3 p : {Vector3(-6, 0, -2), Vector3(-1.3f, 0, 0.7f), Vector3(0.2f, 0, 0.25f), Vector3(4.9f, 0, -3.1f),
                      Vector3(7.5f, 0, 2.9f), Vector3(9, 0, 0)}) {
        dtPolyRef ref = 0;
        Vector3 on;
        ASSERT_TRUE(mesh->Project(p, ref, on));
        const bool still = p.x == 9;
        const int slot = crowd.Add(ref, on, {}, still);
        if (!still) walkers.push_back(slot);
    }
    struct Step {
        const char* what;
        int who;  // of the walkers; -1 for every one
        Vector3 by;
    };
    for (const Step& step : {Step{"as put down", -1, {}}, Step{"every one a little", -1, {0.3f, 0, -0.2f}},
                             Step{"one into another cell", 2, {3.5f, 0, 0}}}) {
        SCOPED_TRACE(step.what);
        for (std::size_t k = 0; k < walkers.size(); ++k)
            if ((step.who < 0 || step.who == int(k)) && step.by != Vector3::zero())
                crowd.MoveAlongSurface(walkers[k], crowd.Position(walkers[k]) + step.by);
        crowd.IndexWalkers();
        auto none = [&](Vector3 q, float reach) {
            for (int w : walkers) {
                const Vector3 d = crowd.Position(w) - q;
                if (d.x * d.x + d.z * d.z <= reach * reach) return false;
            }
            return true;
        };
        std::vector<std::pair<Vector3, float>> asked;
        for (float x = -40; x <= 40; x += 0.7f)
            for (float z = -30; z <= 30; z += 0.9f)
                for (float reach : {0.3f, 1.2f, 4.5f, 30.0f}) asked.push_back({{x, 0.4f, z}, reach});
        for (int w : walkers)
            for (float reach : {0.5f, 2.2f})
                for (Vector3 side : {Vector3(1, 0, 0), Vector3(-1, 0, 0), Vector3(0, 0, 1), Vector3(0, 0, -1)}) {
                    const Vector3 q = crowd.Position(w) + side * reach;
                    asked.push_back({q, reach});
                    asked.push_back({{std::nextafter(q.x, q.x + side.x), q.y, std::nextafter(q.z, q.z + side.z)}, reach});
                }
        int clear = 0, near = 0;
        for (const auto& [q, reach] : asked) {
            const bool expected = none(q, reach);
            ASSERT_EQ(crowd.NoWalkerWithin(q, reach), expected) << q.x << ", " << q.z << " within " << reach;
            (expected ? clear : near)++;
        }
        EXPECT_GT(near, 100);
        EXPECT_GT(clear, 10000);
    }
}

// A walker's way past an obstacle that keeps moving along its lane, first far from it and then
// in its way; the obstacle is put on the mesh as it sees fit, or afresh every frame (switched
// off and on again). It comes toward the walker, moving itself or carried by its parent, or
// goes ahead of it, slower, so that where it was is nearer the walker than where it is.
constexpr double kFrame = 0.02;

struct Lane {
    const char* what;
    bool carried;
    float startX, perFrame;
};

std::vector<Vector3> WalkPastAMovingObstacle(bool placedEveryFrame, const Lane& lane) {
    World world;
    auto* floor = world.CreateGameObject("Floor")->AddComponent<NavMeshSurface>();
    floor->center = {0, -0.05f, 0};
    floor->size = {30, 0.1f, 6};
    GameObject* walker = world.CreateGameObject("Walker");
    walker->transform().SetPosition({-12, 0, 0});
    auto* agent = walker->AddComponent<NavMeshAgent>();
    GameObject* thing = world.CreateGameObject("Obstacle");
    thing->transform().SetPosition({lane.startX, 0, 0.3f});
    GameObject* mover = thing;
    if (lane.carried) {
        mover = world.CreateGameObject("Carrier");
        thing->transform().SetParent(&mover->transform());
    }
    auto* obstacle = thing->AddComponent<NavMeshObstacle>();
    obstacle->radius = 0.4f;
    world.Step(kFrame);
    EXPECT_TRUE(agent->SetDestination({12, 0, 0}));
    std::vector<Vector3> way;
    for (int f = 0; f < 900; ++f) {  // 24 m at 1.5 m/s, and a detour
        mover->transform().SetPosition(mover->transform().position() + Vector3(lane.perFrame, 0, 0));
        if (placedEveryFrame) {
            obstacle->SetEnabled(false);
            obstacle->SetEnabled(true);
        }
        world.Step(kFrame);
        way.push_back(walker->transform().position());
    }
    return way;
}

// While nobody is near, the obstacle's exact place is left off; it is met where it is.
TEST(NavigationPlacement, AMovingObstacleIsMetWhereItIsAsIfPutInPlaceEveryFrame) {
    for (const Lane& lane : {Lane{"coming", false, 12, -0.02f}, Lane{"carried", true, 12, -0.02f},
                             Lane{"going ahead", false, -6, 0.01f}}) {
        SCOPED_TRACE(lane.what);
        const std::vector<Vector3> way = WalkPastAMovingObstacle(false, lane);
        EXPECT_EQ(way, WalkPastAMovingObstacle(true, lane));
        float widest = 0.0f;
        for (Vector3 p : way) widest = std::max(widest, std::fabs(p.z));
        EXPECT_GT(widest, 0.2f) << "the walker stepped aside";
        EXPECT_LT(std::hypot(way.back().x - 12.0f, way.back().z), 0.1f) << "and arrived";
    }
}

}  // namespace
}  // namespace engine::testing
