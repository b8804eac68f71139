// Also built alone with ThreadSanitizer (QUILLON_TSAN): keep it free of other core code.
#include "foundation/MAIN_THREAD_QUEUE.h"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

TEST(MainThreadQueue, EmptyQueueRunsNothing) {
    MAIN_THREAD_QUEUE queue;
    EXPECT_FALSE(queue.run_next());
    EXPECT_EQ(queue.size(), 0u);
}

TEST(MainThreadQueue, JobThatIsNotDoneGoesToTheEnd) {
    MAIN_THREAD_QUEUE queue;
    std::string order;
    int a_runs = 0;
    queue.post([&] {
        order += 'A';
        // The first run returns false because a_runs is 1, so A goes behind B and finishes on its
        // second run. run_next returns true whenever a job ran, finished or not, which is why all
        // three passes succeed.
        return ++a_runs == 2;
    });
    queue.post([&] {
        order += 'B';
        return true;
    });
    for (int pass = 0; pass < 3; ++pass)
        EXPECT_TRUE(queue.run_next());
    EXPECT_EQ(order, "ABA");
    EXPECT_EQ(queue.size(), 0u);
    EXPECT_FALSE(queue.run_next());
}

TEST(MainThreadQueue, PostOrRunQueuesOnlyUnfinishedJobs) {
    MAIN_THREAD_QUEUE queue;
    int runs = 0;
    queue.post_or_run([&] { return ++runs > 0; });
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(queue.size(), 0u);
    // This run raises the count to 2, which is not above 2, so the job is queued; run_next then
    // brings it to 3 and it is done.
    queue.post_or_run([&] { return ++runs > 2; });
    EXPECT_EQ(queue.size(), 1u);
    queue.run_next();
    EXPECT_EQ(runs, 3);
    EXPECT_EQ(queue.size(), 0u);
}

TEST(MainThreadQueue, ThrowingJobIsAlreadyRemoved) {
    MAIN_THREAD_QUEUE queue;
    // The job leaves the queue before it runs; otherwise one that throws would stay in front and
    // throw again on each call.
    queue.post([]() -> bool { throw std::runtime_error("job failed"); });
    EXPECT_THROW(queue.run_next(), std::runtime_error);
    EXPECT_EQ(queue.size(), 0u);
    // The lock was released by the throw.
    queue.post([] { return true; });
    EXPECT_TRUE(queue.run_next());
}

TEST(MainThreadQueue, JobsFromManyThreadsRunInOrderOnTheMainThread) {
    MAIN_THREAD_QUEUE queue;
    constexpr int k_threads = 6;
    constexpr int k_jobs = 300;
    const std::thread::id main_thread = std::this_thread::get_id();
    std::vector<std::vector<int>> seen(k_threads);
    // Atomic because a job run on the wrong thread would count here at the same time as others.
    // The seen vectors have no lock and rely on jobs running on the main thread alone.
    std::atomic<int> off_main{0};
    std::atomic<int> posted{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < k_threads; ++t) {
        // t is copied because the loop changes it while the thread runs. The locals taken by
        // reference outlive their users: all jobs have run and all threads are joined before the
        // test returns.
        threads.emplace_back([&, t] {
            for (int i = 0; i < k_jobs; ++i) {
                queue.post([&, t, i] {
                    if (std::this_thread::get_id() != main_thread)
                        ++off_main;
                    seen[t].push_back(i);
                    return true;
                });
                ++posted;
            }
        });
    }
    // The idle loop of the main thread, running while the others still post.
    int ran = 0;
    // The loop counts jobs up to 6 * 300 = 1800 instead of stopping at an empty queue, since the
    // queue can be empty for a moment while threads still post.
    while (ran < k_threads * k_jobs) {
        if (queue.run_next())
            ++ran;
        else
            std::this_thread::yield();
    }
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(off_main.load(), 0);
    EXPECT_EQ(queue.size(), 0u);
    for (int t = 0; t < k_threads; ++t) {
        // Order is checked within each posting thread; how the jobs of different threads
        // interleave is left open.
        ASSERT_EQ(seen[t].size(), static_cast<size_t>(k_jobs));
        for (int i = 0; i < k_jobs; ++i)
            ASSERT_EQ(seen[t][i], i) << "thread " << t;
    }
}

} // namespace
