#include <benchmark/benchmark.h>

#include <vector>

#include "engine/animation/AnimationSystem.h"
#include "engine/animation/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"

namespace {

using namespace engine;

// A cabin's worth of people: some walking and turning, some idle, some waving, each
// with a move handler like the walkers steered by a navigation agent.
class TakesRotation : public Component, public AnimatorMoveHandler {
public:
    void OnAnimatorMove(Animator& a) override { transform().SetRotation(a.rootRotation()); }
};

void BM_AnimationPhase400Animators(benchmark::State& state) {
    World world;
    std::vector<Animator*> animators;
    for (int i = 0; i < 400; ++i) {
        GameObject* go = world.CreateGameObject("Person");
        go->transform().SetPosition({float(i % 6), 0, float(i / 6) * 0.8f});
        animators.push_back(go->AddComponent<Animator>("Animation/Example"));
        if (i % 2 == 0) go->AddComponent<TakesRotation>();
    }
    AnimationSystem& system = world.Service<AnimationSystem>();
    const int speed = Animator::StringToHash("Speed");
    const int angular = Animator::StringToHash("AngularSpeed");
    int frame = 0;
    for (auto _ : state) {
        // What the behaviours do in their per-frame steps, then the animation update.
        for (std::size_t i = 0; i < animators.size(); ++i) {
            Animator* a = animators[i];
            a->SetFloat(speed, i % 3 == 0 ? 1.2f : 0.0f, 0.1f, 0.02f);
            a->SetFloat(angular, i % 5 == 0 ? 30.0f : 0.0f, 0.25f, 0.02f);
            if ((frame + int(i)) % 200 == 0) a->SetTrigger("Wave");
            benchmark::DoNotOptimize(a->GetCurrentAnimatorStateInfo(0).IsName("Locomotion.Idle"));
            benchmark::DoNotOptimize(a->IsInTransition(0));
        }
        system.UpdateAll(0.02);
        ++frame;
    }
    state.SetItemsProcessed(state.iterations() * 400);
}
BENCHMARK(BM_AnimationPhase400Animators)->Unit(benchmark::kMicrosecond);

}  // namespace
