#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderWorld.h"
#include "engine/render/SkinnedMeshRenderer.h"

using namespace engine;

namespace {

// Counts what its object is told; may switch off or destroy another renderer on being seen.
class Listener : public Component, public VisibilityListener {
public:
    int shown = 0, hidden = 0;
    Renderer* switchOff = nullptr;
    GameObject* destroy = nullptr;
    void OnBecameVisible() override {
        ++shown;
        if (switchOff) switchOff->SetEnabled(false);
        if (destroy) world().DestroyImmediate(destroy);
        switchOff = nullptr;
        destroy = nullptr;
    }
    void OnBecameInvisible() override { ++hidden; }
};

// A camera at the origin looking along +z and a row of boxes 5 m ahead, each with a listener.
struct Row {
    Row() {
        auto* eye = world.CreateGameObject("Eye");
        eye->SetTag("MainCamera");
        eye->AddComponent<Camera>();
        for (int i = 0; i < 6; ++i) Box(float(i) - 2.5f);
        Frame();
    }
    MeshRenderer* Box(float x) {
        auto* go = world.CreateGameObject("Box" + std::to_string(boxes.size()));
        go->transform().SetPosition({x, 0, 5});
        boxes.push_back(go->AddComponent<MeshRenderer>());
        listeners.push_back(go->AddComponent<Listener>());
        return boxes.back();
    }
    std::vector<Renderer*> Seen() const { return RenderWorld::Current().visibleRenderers(); }
    void Frame() { world.Step(0.02); }

    World world;
    std::vector<MeshRenderer*> boxes;
    std::vector<Listener*> listeners;
};

TEST(VisibilityPassTest, RenderersDestroyedLeaveTheOthersSeenInOrder) {
    struct Case {
        const char* what;
        std::vector<int> destroyed;
    } cases[] = {{"the first", {0}}, {"one in the middle", {2}}, {"the last", {5}},
                 {"every other", {0, 2, 4}}, {"all but one", {0, 1, 2, 4, 5}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Row row;
        std::vector<Renderer*> kept;
        for (int i = 0; i < int(row.boxes.size()); ++i)
            if (std::find(c.destroyed.begin(), c.destroyed.end(), i) == c.destroyed.end())
                kept.push_back(row.boxes[std::size_t(i)]);
        for (int i : c.destroyed) row.world.Destroy(&row.boxes[std::size_t(i)]->gameObject());
        row.Frame();
        row.Frame();
        EXPECT_EQ(row.Seen(), kept);
        // The others heard nothing: they were in view throughout.
        for (Renderer* r : kept) {
            auto* l = r->gameObject().GetComponent<Listener>();
            EXPECT_EQ(l->shown, 1);
            EXPECT_EQ(l->hidden, 0);
        }
        // One added afterwards comes last, and a survivor moving out of view is seen to go.
        kept.push_back(row.Box(0));
        kept.front()->transform().SetPosition({0, 0, -5});
        row.Frame();
        EXPECT_EQ(kept.front()->gameObject().GetComponent<Listener>()->hidden, 1);
        kept.erase(kept.begin());
        EXPECT_EQ(row.Seen(), kept);
    }
}

// Told it is seen, a renderer's listener destroys one listed before it at once: the one
// listed after it is still seen in the same pass.
TEST(VisibilityPassTest, ARendererDestroyedByAListenerSkipsNoneOfTheRest) {
    Row row;
    auto& boxes = row.boxes;
    for (MeshRenderer* b : boxes) b->transform().SetPosition({0, 0, -5});
    row.Frame();
    ASSERT_TRUE(row.Seen().empty());
    row.listeners[2]->destroy = &boxes[1]->gameObject();
    for (MeshRenderer* b : {boxes[1], boxes[2], boxes[3], boxes[4]}) b->transform().SetPosition({0, 0, 5});
    row.Frame();
    EXPECT_EQ(row.Seen(), (std::vector<Renderer*>{boxes[2], boxes[3], boxes[4]}));
    EXPECT_EQ(row.listeners[3]->shown, 2);
}

// With the camera still and nothing switched, a renderer that moves into view is seen; if
// its listener switches off another, one listed after it is not seen in the same pass and
// one listed before it in the next.
TEST(VisibilityPassTest, AListenerOfARendererThatMovedSwitchesOthersInOrder) {
    Row row;
    auto& boxes = row.boxes;
    boxes[2]->transform().SetPosition({0, 0, -5});
    row.Frame();
    row.Frame();  // the one after a listener ran reads everything anew
    ASSERT_FALSE(boxes[2]->isVisible());
    row.listeners[2]->switchOff = boxes[4];
    boxes[2]->transform().SetPosition({0, 0, 5});
    row.Frame();
    EXPECT_TRUE(boxes[2]->isVisible());
    EXPECT_FALSE(boxes[4]->isVisible());
    EXPECT_EQ(row.listeners[4]->hidden, 1);

    boxes[2]->transform().SetPosition({0, 0, -5});
    row.Frame();
    row.Frame();
    row.listeners[2]->switchOff = boxes[0];
    boxes[2]->transform().SetPosition({0, 0, 5});
    row.Frame();
    EXPECT_TRUE(boxes[0]->isVisible()) << "read before the listener ran";
    row.Frame();
    EXPECT_FALSE(boxes[0]->isVisible());
    EXPECT_EQ(row.Seen(), (std::vector<Renderer*>{boxes[1], boxes[2], boxes[3], boxes[5]}));
}

// A box made in the place of one destroyed comes last, though its transform is listed before
// the others' (it takes the number the destroyed one's gave up): those that come into view in a
// still frame are told in the renderers' order, so the listener of one listed before it
// switches it off unseen.
TEST(VisibilityPassTest, RenderersSeenInAStillFrameAreToldInTheirOrder) {
    Row row;
    row.world.Destroy(&row.boxes[0]->gameObject());
    row.Frame();
    MeshRenderer* late = row.Box(0);
    Listener* heard = row.listeners.back();
    MeshRenderer* early = row.boxes[3];
    for (MeshRenderer* b : {late, early}) b->transform().SetPosition({0, 0, -5});
    row.Frame();
    row.Frame();  // the one after a listener ran reads everything anew
    ASSERT_FALSE(late->isVisible());
    ASSERT_FALSE(early->isVisible());
    row.listeners[3]->switchOff = late;
    for (MeshRenderer* b : {late, early}) b->transform().SetPosition({0, 0, 5});
    row.Frame();
    EXPECT_TRUE(early->isVisible());
    EXPECT_FALSE(late->isVisible());
    EXPECT_EQ(heard->shown, 0);
}

// A renderer two levels below a turned, unevenly scaled object (so its matrix shears), with
// bounds far off its centre, and a twin of the same objects without one: the renderer must
// be seen exactly when the twin's sphere is. Only the twin is read, so reads made here
// leave the renderer's transform as the pass would.
struct Twins {
    Twins() {
        auto* eye = world.CreateGameObject("Eye");
        eye->SetTag("MainCamera");
        camera = eye->AddComponent<Camera>();
        for (Rig* rig : {&shown, &twin}) {
            rig->top = &world.CreateGameObject("Top")->transform();
            rig->mid = &world.CreateGameObject("Mid", rig->top)->transform();
            rig->leaf = &world.CreateGameObject("Leaf", rig->mid)->transform();
            rig->other = &world.CreateGameObject("Other")->transform();
            rig->top->SetPosition({0, 0, -24});
            rig->mid->SetLocalRotation(Quaternion::Euler(0, 30, 0));
            rig->mid->SetLocalScale({1.5f, 0.7f, 1.2f});
            rig->leaf->SetLocalPosition({0.3f, 0.1f, -0.2f});
            rig->leaf->SetLocalRotation(Quaternion::Euler(10, -30, 5));
            rig->leaf->SetLocalScale({0.8f, 1.1f, 0.9f});
            rig->other->SetPosition({0, 0, -200});
        }
        renderer = shown.leaf->gameObject().AddComponent<MeshRenderer>();
        // Far along the leaf's own z: turning or scaling the leaf moves them a long way.
        renderer->mesh = std::make_shared<Mesh>("Far", PrimitiveType::Box, Bounds({0.4f, 0.2f, 30}, {1, 0.5f, 0.8f}));
    }
    struct Rig {
        Transform *top, *mid, *leaf, *other;
    };
    void Both(const std::function<void(Rig&)>& f) {
        f(shown);
        f(twin);
    }
    bool TwinSeen() const {
        const Bounds local = renderer->mesh->bounds();
        const Vector3 s = twin.leaf->lossyScale(), e = local.extents;
        const float radius = Vector3(e.x * std::fabs(s.x), e.y * std::fabs(s.y), e.z * std::fabs(s.z)).magnitude();
        return camera->view().Sees(twin.leaf->TransformPoint(local.center), radius);
    }
    void Frame() { world.Step(0.02); }

    World world;
    Camera* camera = nullptr;
    Rig shown, twin;
    MeshRenderer* renderer = nullptr;
};

// After the objects above it moved for a few frames, each change that takes it out of view
// is seen in the next frame.
TEST(VisibilityPassTest, ARendererBelowOthersIsSeenToGoWhateverMovedIt) {
    struct Case {
        const char* what;
        std::function<void(Twins&, Twins::Rig&)> change;
    } cases[] = {
        {"moved within its parent", [](Twins&, Twins::Rig& r) { r.leaf->SetLocalPosition({0, 0, -50}); }},
        {"turned", [](Twins&, Twins::Rig& r) { r.leaf->SetLocalRotation(Quaternion::Euler(0, 180, 0)); }},
        {"shrunk", [](Twins&, Twins::Rig& r) { r.leaf->SetLocalScale({0.8f, 1.1f, 0.1f}); }},
        {"placed in the world", [](Twins&, Twins::Rig& r) { r.leaf->SetPosition({0, 0, -100}); }},
        {"given another parent", [](Twins&, Twins::Rig& r) { r.leaf->SetParent(r.other, false); }},
        {"its parent turned", [](Twins&, Twins::Rig& r) { r.mid->SetLocalRotation(Quaternion::Euler(0, 200, 0)); }},
        {"the top moved", [](Twins&, Twins::Rig& r) { r.top->SetPosition({60, 0, -24}); }},
        {"given a centred mesh", [](Twins& t, Twins::Rig& r) {
             if (&r == &t.shown) t.renderer->mesh = Mesh::Primitive(PrimitiveType::Box);
         }},
        // Its sphere made again, to the bit what it was, while the view moved.
        {"set where it was as the camera turned", [](Twins& t, Twins::Rig& r) {
             r.top->SetPosition(r.top->position());
             if (&r == &t.shown) t.camera->transform().SetRotation(Quaternion::Euler(0, 180, 0));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Twins t;
        for (float x : {0.0f, 0.01f, 0.02f}) {
            t.Both([&](Twins::Rig& r) { r.top->SetPosition({x, 0, -24}); });
            t.Frame();
        }
        ASSERT_TRUE(t.TwinSeen());
        ASSERT_TRUE(t.renderer->isVisible());
        t.Both([&](Twins::Rig& r) { c.change(t, r); });
        t.Frame();
        EXPECT_FALSE(t.TwinSeen());
        EXPECT_FALSE(t.renderer->isVisible());
    }
}

// Moved in small steps out across an edge of the still view and back, a renderer is seen in
// each frame exactly when the twin's sphere is: what a test found holds only while the sphere
// is far enough from every edge.
TEST(VisibilityPassTest, ARendererMovedInStepsIsSeenExactlyAsItsSphereIs) {
    struct Case {
        const char* what;
        float far;
        bool centred;  // a mesh centred on the leaf: growing it keeps the sphere's centre
        std::function<void(Twins::Rig&, float)> place;  // out along the way and back, 0 to 1
    } cases[] = {
        {"slid out at a side", 1000, false, [](Twins::Rig& r, float f) { r.top->SetPosition({40 * f, 0, -24}); }},
        {"slid out at the other side", 1000, false, [](Twins::Rig& r, float f) { r.top->SetPosition({-40 * f, 0, -24}); }},
        {"lifted out at the top", 1000, false, [](Twins::Rig& r, float f) { r.top->SetPosition({0, 30 * f, -24}); }},
        {"lowered out at the bottom", 1000, false, [](Twins::Rig& r, float f) { r.top->SetPosition({0, -30 * f, -24}); }},
        {"taken behind the eye", 1000, false, [](Twins::Rig& r, float f) { r.top->SetPosition({0, 0, -24 - 40 * f}); }},
        {"taken out beyond the far clip", 20, false, [](Twins::Rig& r, float f) { r.top->SetPosition({0, 0, -24 + 30 * f}); }},
        {"shrunk and turned at a side", 1000, false, [](Twins::Rig& r, float f) {
             r.top->SetPosition({20, 0, -24});
             r.leaf->SetLocalScale({20.8f - 20 * f, 21.1f - 20 * f, 0.9f});
             r.leaf->SetLocalRotation(Quaternion::Euler(10, -28 - 2 * f, 5));
         }},
        {"shrunk where it stands at a side", 1000, true, [](Twins::Rig& r, float f) {
             r.top->SetPosition({40, 0, 0});
             r.leaf->SetLocalScale(Vector3::one() * (60 - 59 * f));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Twins t;
        t.camera->farClipPlane = c.far;
        if (c.centred) t.renderer->mesh = Mesh::Primitive(PrimitiveType::Box);
        int changes = 0;
        bool was = false;
        constexpr int kSteps = 4000;
        for (int k = 0; k <= kSteps; ++k) {
            const float f = 1 - std::fabs(2 * float(k) / kSteps - 1);
            t.Both([&](Twins::Rig& r) { c.place(r, f); });
            t.Frame();
            ASSERT_EQ(t.renderer->isVisible(), t.TwinSeen()) << "step " << k;
            changes += k > 0 && t.renderer->isVisible() != was;
            was = t.renderer->isVisible();
        }
        EXPECT_EQ(changes, 2) << "out across an edge and back";
    }
}

// In a frame where the camera and what is shown stand still, each renderer that was moved or
// given another mesh is seen to go, among others destroyed around it in the same frame.
TEST(VisibilityPassTest, AStillFrameSeesEachRendererThatChanged) {
    const auto far = std::make_shared<Mesh>("Far", PrimitiveType::Box, Bounds({0, 0, -30}, {1, 1, 1}));
    const Vector3 behind{0, 0, -5};
    struct Case {
        const char* what;
        std::function<void(Row&)> change;
        std::vector<int> seen;  // boxes; a second renderer on box 3's object is seen while it holds
    } cases[] = {
        {"a mesh set as one before it goes",
         [&](Row& r) {
             r.boxes[4]->mesh = far;
             r.world.DestroyImmediate(&r.boxes[1]->gameObject());
         },
         {0, 2, 3, 5}},
        {"moved as one before it goes",
         [&](Row& r) {
             r.boxes[4]->transform().SetPosition(behind);
             r.world.DestroyImmediate(&r.boxes[1]->gameObject());
         },
         {0, 2, 3, 5}},
        {"moved as the one after it goes",
         [&](Row& r) {
             r.boxes[3]->transform().SetPosition(behind);
             r.world.DestroyImmediate(&r.boxes[4]->gameObject());
         },
         {0, 1, 2, 5}},
        {"moved, then destroyed",
         [&](Row& r) {
             r.boxes[2]->transform().SetPosition(behind);
             r.world.DestroyImmediate(&r.boxes[2]->gameObject());
             r.boxes[5]->transform().SetPosition(behind);
         },
         {0, 1, 3, 4}},
        {"a mesh set away and back", [&](Row& r) {
             r.boxes[1]->mesh = far;
             r.boxes[1]->mesh = Mesh::Primitive(PrimitiveType::Box);
             r.boxes[3]->mesh = far;
         },
         {0, 1, 2, 4, 5}},
        {"two renderers on one object moved", [&](Row& r) { r.boxes[3]->transform().SetPosition(behind); },
         {0, 1, 2, 4, 5}},
        {"the second of two renderers given a mesh", [&](Row& r) {
             r.boxes[3]->gameObject().GetComponent<SkinnedMeshRenderer>()->sharedMesh = far;
         },
         {0, 1, 2, 3, 4, 5}},
        {"two renderers on one object moved as one before them goes", [&](Row& r) {
             r.boxes[3]->transform().SetPosition(behind);
             r.world.DestroyImmediate(&r.boxes[1]->gameObject());
         },
         {0, 2, 4, 5}},
        {"the first of two renderers on an object gone, then the object moved", [&](Row& r) {
             Transform& t = r.boxes[3]->transform();
             r.world.Destroy(r.boxes[3]);
             r.Frame();
             t.SetPosition(behind);
         },
         {0, 1, 2, 4, 5}},
        {"the second of two renderers on an object gone, then the object moved", [&](Row& r) {
             r.world.Destroy(r.boxes[3]->gameObject().GetComponent<SkinnedMeshRenderer>());
             r.Frame();
             r.boxes[3]->transform().SetPosition(behind);
         },
         {0, 1, 2, 4, 5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Row row;
        Handle<SkinnedMeshRenderer> second = row.boxes[3]->gameObject().AddComponent<SkinnedMeshRenderer>();
        second->sharedMesh = Mesh::Primitive(PrimitiveType::Box);
        row.Frame();
        row.Frame();
        ASSERT_EQ(row.Seen().size(), 7u);
        c.change(row);
        row.Frame();
        std::vector<Renderer*> expected;
        for (int i : c.seen) expected.push_back(row.boxes[std::size_t(i)]);
        if (second && !(second->transform().position() == behind) && !(second->sharedMesh == far))
            expected.push_back(second.get());
        EXPECT_EQ(row.Seen(), expected);
        if (std::find(c.seen.begin(), c.seen.end(), 1) != c.seen.end()) {
            EXPECT_EQ(row.listeners[1]->hidden, 0) << "a mesh set back was never out of view";
        }
    }
}

}  // namespace
