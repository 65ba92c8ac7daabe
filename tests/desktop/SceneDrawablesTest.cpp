#include "engine/desktop/SceneDrawables.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "engine/animation/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/core/Resources.h"
#include "engine/core/World.h"
#include "engine/desktop/Mat4.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderWorld.h"
#include "engine/render/SkinnedMeshRenderer.h"

namespace engine {
namespace {

// A transform's placement composed from the local ones: asking for its world placement
// would fill the transform's cache, and the collector must not lean on anybody asking.
Mat4 Composed(const Transform& t) {
    Mat4 m = Mat4::Identity();
    for (const Transform* p = &t; p; p = p->parent()) m = Mat4::TRS(p->localPosition(), p->localRotation(), p->localScale()) * m;
    return m;
}

// A body's bone matrices are worked out again only once a bone has moved: from frame to
// frame, what is collected must stay where the bones are now, whatever moved.
TEST(SceneDrawablesTest, BodiesFollowTheirBonesFromFrameToFrame) {
    World world;
    GameObject* eye = world.CreateGameObject("Eye");
    eye->transform().SetPosition({0, 1, -4});
    eye->AddComponent<Camera>();
    auto place = [&](Vector3 at) {
        GameObject* body = Resources::Instantiate("Prefabs/Characters/PassengerMaleHigh");
        body->GetComponent<Animator>()->SetEnabled(false);  // the pose holds unless a case moves it
        body->transform().SetPosition(at);
        return body;
    };
    GameObject* body = place({0, 0, 0});
    ASSERT_NE(body, nullptr);
    SceneDrawables drawables;
    // Every piece's bone where its transform has it.
    auto expectAtTheBones = [&](const char* what) {
        SCOPED_TRACE(what);
        drawables.Collect(world.Service<RenderWorld>());
        int checked = 0;
        for (SkinnedMeshRenderer* r : body->GetComponentsInChildren<SkinnedMeshRenderer>()) {
            // Only the shown level of detail is drawn.
            const Drawable* d = nullptr;
            for (const Drawable& each : drawables.drawables())
                if (each.body && each.body == r->sharedMesh) d = &each;
            if (!d) continue;
            const std::vector<Handle<GameObject>>& bones = r->bones();
            for (std::size_t i = 0; i < d->pieceCount && i < bones.size(); ++i) {
                if (!bones[i]) continue;
                const Mat4 at = Composed(bones[i]->transform()), drawn = drawables.BoneMatrix(d->firstBone + i);
                for (int row = 0; row < 3; ++row)
                    for (int column = 0; column < 4; ++column)
                        EXPECT_NEAR(drawn(row, column), at(row, column), 1e-4f) << r->sharedMesh->pieces()[i].bone;
                ++checked;
            }
        }
        EXPECT_GT(checked, 10);
    };
    struct Case {
        const char* what;
        std::function<void()> change;
    };
    const Case cases[] = {
        {"nothing moves", [] {}},
        {"the body steps aside", [&] { body->transform().SetPosition({0.5f, 0, 0}); }},
        {"its head turns", [&] {
             std::function<Transform*(Transform&)> find = [&](Transform& t) -> Transform* {
                 if (t.gameObject().name() == "Bip001 Head") return &t;
                 for (Transform* c : t.children())
                     if (Transform* found = find(*c)) return found;
                 return nullptr;
             };
             Transform* head = find(body->transform());
             ASSERT_NE(head, nullptr);
             head->SetLocalRotation(head->localRotation() * Quaternion::AngleAxis(40, Vector3::up()));
         }},
        {"another body takes its place", [&] {
             world.Destroy(body);
             world.Step(0.02);
             body = place({-0.5f, 0, 0.5f});
         }},
    };
    world.Step(0.02);
    expectAtTheBones("first frame");
    for (const Case& c : cases) {
        c.change();
        world.Step(0.02);
        expectAtTheBones(c.what);
    }
}

}  // namespace
}  // namespace engine
