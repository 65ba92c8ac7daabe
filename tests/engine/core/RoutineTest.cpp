/*
 * Drives coroutines with steps of 0.02 s and checks on which frame each segment runs and what ends
 * a routine. StartCoroutine runs the first segment at once; later segments run inside World::Step
 * when their wait is over. The expected frame numbers rely on the count starting afresh with each
 * World.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"

using namespace engine;

namespace {

class Owner : public Component {
public:
    std::vector<std::string> log;
    Routine Child() {
        log.push_back("child@" + std::to_string(Time::frameCount()));
        co_await NextFrame();
        log.push_back("child-end@" + std::to_string(Time::frameCount()));
    }
    Routine Main() {
        log.push_back("start@" + std::to_string(Time::frameCount()));
        co_await NextFrame();
        log.push_back("frame@" + std::to_string(Time::frameCount()));
        co_await WaitForSeconds(0.1f);
        log.push_back("seconds@" + std::to_string(Time::frameCount()));
        // The child begins on the frame of the await, and the parent goes on in the frame where
        // the child ends: child at 7, child-end and after-child both at 8.
        co_await Child();
        log.push_back("after-child@" + std::to_string(Time::frameCount()));
    }
};

TEST(RoutineTest, SegmentsResumeOnTheirFrames) {
    World world;
    auto* o = world.CreateGameObject("O")->AddComponent<Owner>();
    world.Step(0.02);  // frame 1
    o->StartCoroutine(o->Main());
    for (int i = 0; i < 10; ++i) world.Step(0.02);
    // First segment synchronously; 0.1 s from frame 2 (t=0.04) falls due at t=0.14 (frame 7).
    EXPECT_EQ(o->log, (std::vector<std::string>{"start@1", "frame@2", "seconds@7", "child@7", "child-end@8",
                                                "after-child@8"}));
}

TEST(RoutineTest, ScaledWaitsStandStillWhilePaused) {
    World world;
    auto* o = world.CreateGameObject("O")->AddComponent<Owner>();
    bool done = false;
    // A coroutine lambda keeps its captures in the closure, not in the coroutine's frame, so the
    // closure needs a name and must live as long as the routine is resumed.
    auto wait = [&]() -> Routine {
        co_await WaitForSeconds(0.1f);
        done = true;
    };
    o->StartCoroutine(wait());
    world.SetTimeScale(0);
    // Twenty steps are 0.4 s of unscaled time, four times the wait, so a wait on unscaled time
    // would have ended.
    for (int i = 0; i < 20; ++i) world.Step(0.02);
    EXPECT_FALSE(done);
    world.SetTimeScale(1);
    for (int i = 0; i < 5; ++i) world.Step(0.02);
    EXPECT_TRUE(done);
}

TEST(RoutineTest, RoutinesEndWithTheirOwner) {
    struct Case {
        const char* name;
        std::function<void(World&, Owner*)> end;
    };
    std::vector<Case> cases = {
        {"destroyed component", [](World& w, Owner* o) { w.Destroy(o); }},
        {"destroyed object", [](World& w, Owner* o) { w.Destroy(&o->gameObject()); }},
        {"deactivated object", [](World&, Owner* o) { o->gameObject().SetActive(false); }},
        {"stopped", [](World&, Owner* o) { o->StopAllCoroutines(); }},
    };
    for (auto& c : cases) {
        World world;
        auto* o = world.CreateGameObject("O")->AddComponent<Owner>();
        int resumed = 0;
        auto loop = [&]() -> Routine {
            for (;;) {
                co_await NextFrame();
                ++resumed;
            }
        };
        o->StartCoroutine(loop());
        world.Step(0.02);
        // One resume proves that the routine was running before it is ended.
        ASSERT_EQ(resumed, 1) << c.name;
        // The component may be gone after this call, so only the local counter is read from here
        // on.
        c.end(world, o);
        for (int i = 0; i < 3; ++i) world.Step(0.02);
        EXPECT_EQ(resumed, 1) << c.name;
    }
}

TEST(RoutineTest, WaitUntilChecksEachFrame) {
    World world;
    auto* o = world.CreateGameObject("O")->AddComponent<Owner>();
    bool flag = false;
    std::uint64_t resumedAt = 0;
    auto r = [&]() -> Routine {
        co_await WaitUntil([&] { return flag; });
        resumedAt = Time::frameCount();
    };
    o->StartCoroutine(r());
    world.Step(0.02);
    // Two steps with the flag down show that the wait holds; the third step is frame 3.
    world.Step(0.02);
    flag = true;
    world.Step(0.02);
    EXPECT_EQ(resumedAt, 3u);
}

}  // namespace
