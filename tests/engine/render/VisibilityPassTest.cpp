#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderWorld.h"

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

}  // namespace
