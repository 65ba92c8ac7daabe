/*
 * Checks that work posted from a worker waits for the world's next Step, then runs on the stepping
 * thread in posting order. A queue may outlive its world, but its posts are then refused.
 */
#include <gtest/gtest.h>

#include <memory>
#include <thread>
#include <vector>

#include "engine/core/World.h"
#include "engine/platform/MainThreadQueue.h"
#include "engine/platform/WorkerThreads.h"

using namespace engine;

TEST(MainThreadQueue, WorkerPostsRunOnTheMainThreadInOrder) {
    World world;
    MainThreadQueue queue(world);
    std::vector<int> ran;
    std::vector<std::thread::id> threads;
    // The queue is captured by value and the vectors by reference; they are touched only when Step
    // runs the posts.
    WorkerThreads::Start([&, queue] {
        for (int i = 0; i < 5; ++i)
            queue.Post([&, i] {
                ran.push_back(i);
                threads.push_back(std::this_thread::get_id());
            });
    });
    ASSERT_TRUE(WorkerThreads::WaitIdle(std::chrono::seconds(10)));
    EXPECT_TRUE(ran.empty());  // nothing runs outside a frame
    world.Step(0.02);
    EXPECT_EQ(ran, (std::vector<int>{0, 1, 2, 3, 4}));
    for (auto id : threads) EXPECT_EQ(id, std::this_thread::get_id());
}

TEST(MainThreadQueue, PostsAfterTheWorldEndedAreDropped) {
    auto world = std::make_unique<World>();
    MainThreadQueue queue = MainThreadQueue::OfCurrentWorld();
    world.reset();
    bool ran = false;
    EXPECT_FALSE(queue.Post([&] { ran = true; }));
    // Stepping a new world shows that the refused post did not move over to it.
    World next;
    next.Step(0.02);
    EXPECT_FALSE(ran);
}
