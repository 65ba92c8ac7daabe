/*
 * Checks the pool of worker threads and the one-job-at-a-time BackgroundWorker built around a work
 * function and a completion. Both run away from the test's thread, so results come back through an
 * Outcome, whose semaphore is released last in each completion. Exceptions thrown by work must end
 * up in the log or in the Result instead of ending the process.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <semaphore>
#include <stdexcept>
#include <thread>

#include "engine/core/Log.h"
#include "engine/platform/BackgroundWorker.h"
#include "engine/platform/WorkerThreads.h"

using namespace engine;
using namespace std::chrono_literals;

TEST(WorkerThreads, RunAndWaitIdleEvenWhenWorkThrows) {
    LogCapture log;
    std::atomic<int> ran{0};
    for (int i = 0; i < 20; ++i) ASSERT_TRUE(WorkerThreads::Start([&] { ++ran; }));
    ASSERT_TRUE(WorkerThreads::Start([] { throw std::runtime_error("disk gone"); }, "append"));
    ASSERT_TRUE(WorkerThreads::WaitIdle(10s));
    EXPECT_EQ(ran, 20);
    EXPECT_EQ(WorkerThreads::Running(), 0u);
    EXPECT_TRUE(log.Contains("worker thread 'append' failed: disk gone"));
}

namespace {

// Carries what a completion saw back to the test. The fields are plain, so the test reads them
// only after acquiring done.
struct Outcome {
    std::binary_semaphore done{0};
    BackgroundWorker::Result result;
    std::thread::id thread;
    // Starts as true, so that only a completion that ran and found the worker free can make it
    // false.
    bool busyInCompletion = true;
};

}  // namespace

TEST(BackgroundWorker, CompletionFollowsWorkOnTheWorkerThread) {
    BackgroundWorker worker;
    Outcome out;
    // Holds the first job open, so the busy checks below cannot race with its end.
    std::atomic<bool> release{false};
    ASSERT_TRUE(worker.Run(
        [&](const BackgroundWorker::Token&) {
            while (!release) std::this_thread::sleep_for(1ms);
        },
        [&](const BackgroundWorker::Result& r) {
            out.result = r;
            out.thread = std::this_thread::get_id();
            out.busyInCompletion = worker.isBusy();
            out.done.release();
        }));
    EXPECT_TRUE(worker.isBusy());
    EXPECT_FALSE(worker.Run([](const BackgroundWorker::Token&) {}, {}));  // one at a time
    release = true;
    ASSERT_TRUE(out.done.try_acquire_for(10s));
    EXPECT_NE(out.thread, std::this_thread::get_id());
    EXPECT_FALSE(out.result.failed());
    EXPECT_FALSE(out.result.cancelled);
    EXPECT_FALSE(out.busyInCompletion);  // the completion may start the next job
}

TEST(BackgroundWorker, ReportsFailureAndCancellation) {
    BackgroundWorker worker;
    Outcome failed;
    worker.Run([](const BackgroundWorker::Token&) { throw std::runtime_error("cannot open logData.db"); },
               [&](const BackgroundWorker::Result& r) {
                   failed.result = r;
                   failed.done.release();
               });
    ASSERT_TRUE(failed.done.try_acquire_for(10s));
    EXPECT_EQ(failed.result.error, "cannot open logData.db");

    // Run refuses a job while another is active, so the loop below waits for the worker to be free
    // before starting the next.
    Outcome cancelled;
    std::atomic<bool> sawCancel{false};
    while (worker.isBusy()) std::this_thread::sleep_for(1ms);
    ASSERT_TRUE(worker.Run(
        [&](const BackgroundWorker::Token& token) {
            while (!token.cancellationPending()) std::this_thread::sleep_for(1ms);
            // Reached only once the token reports the cancel, as the loop above has no other way
            // out.
            sawCancel = true;
        },
        [&](const BackgroundWorker::Result& r) {
            cancelled.result = r;
            cancelled.done.release();
        }));
    worker.Cancel();
    ASSERT_TRUE(cancelled.done.try_acquire_for(10s));
    EXPECT_TRUE(sawCancel);
    EXPECT_TRUE(cancelled.result.cancelled);
    // Cancelling is not a failure: the two outcomes are reported separately.
    EXPECT_FALSE(cancelled.result.failed());
}

TEST(BackgroundWorker, OutlivedByItsWork) {
    // Declared outside the inner block because the completion writes to it after the worker object
    // is gone.
    Outcome out;
    {
        BackgroundWorker worker;
        worker.Run([](const BackgroundWorker::Token&) { std::this_thread::sleep_for(20ms); },
                   [&](const BackgroundWorker::Result& r) {
                       out.result = r;
                       out.done.release();
                   });
    }
    ASSERT_TRUE(out.done.try_acquire_for(10s));
    EXPECT_FALSE(out.result.failed());
}
