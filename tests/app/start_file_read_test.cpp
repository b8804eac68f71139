// The start's file read on a worker while the user-interface thread works on: what the read
// writes is the caller's after the join, its status lines and beeps come back in their order on
// the caller's sink and never reach it while the read runs, and a read that asks anything or
// throws is not kept. Built alone with ThreadSanitizer as well (tests/CMakeLists.txt).
#include "app/start_file_read.h"

#include "platform/HeadlessMessageSink.h"

#include <gtest/gtest.h>

#include <pthread.h>
#include <sched.h>

#include <atomic>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// What the read writes: touched by the worker until the join, by the test afterwards.
std::vector<int> g_read_store;

struct START_READ_CASE {
    const char* what;
    // What the read does between its status lines.
    int (*middle)();
    bool kept;
    bool asked;
    bool throws;
};

class StartFileReadTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_read_store.clear();
        previous_ = set_message_sink(&sink_);
    }
    void TearDown() override { set_message_sink(previous_); }

    HeadlessMessageSink sink_{nullptr};
    IMessageSink* previous_ = nullptr;
};

TEST_F(StartFileReadTest, KeepsAQuietReadAndGivesWayToOneThatAsksOrThrows) {
    const START_READ_CASE cases[] = {
        {"quiet", [] { return 0; }, true, false, false},
        {"a box", [] { return message_sink().message_box("Warning", "Continue?", MB_YESNO); },
         false, true, false},
        {"a choice",
         [] {
             return message_sink().choose("Pick", "One", {"a", "b"}).IsEmpty() ? 0 : 1;
         },
         false, true, false},
        {"a dialog", [] { return message_sink().refuse_window("Options") ? 0 : 1; }, false, true,
         false},
        {"a throw", []() -> int { throw std::runtime_error("damaged"); }, false, false, true},
    };
    for (const START_READ_CASE& c : cases) {
        SCOPED_TRACE(c.what);
        g_read_store.clear();
        sink_.panes[1].Empty();
        std::atomic<int> polls_after_middle{-1};
        START_FILE_READ read("board", [&c, &polls_after_middle](const CString& path) {
            IMessageSink& sink = message_sink();
            sink.set_status_pane(1, "Reading " + path);
            g_read_store.push_back(1);
            const int answer = c.middle();
            // A reader that asked stops at its next abort poll.
            polls_after_middle = sink.poll_abort_key() ? 1 : 0;
            g_read_store.push_back(answer);
            sink.beep(MB_ICONWARNING);
            sink.set_status_pane(1, "Imported: \"" + path + "\"");
            return true;
        });
        read.start();
        // The user-interface thread's own work meanwhile, on its own sink.
        for (int i = 0; i < 1000; ++i)
            message_sink().set_status_pane(0, "Starting");
        EXPECT_EQ(read.join(), c.kept);
        EXPECT_EQ(read.join(), c.kept) << "a second join answers the same";
        EXPECT_EQ(read.asked(), c.asked);
        if (!c.throws) {
            EXPECT_EQ(polls_after_middle.load(), c.asked ? 1 : 0);
            ASSERT_EQ(g_read_store.size(), 2u);
            if (c.asked)
                EXPECT_EQ(g_read_store[1], c.what == std::string("a box") ? IDNO : 0)
                    << "answered No or Cancel";
            EXPECT_EQ(read.recorded(), 3u);
        } else {
            EXPECT_EQ(g_read_store.size(), 1u);
        }
        EXPECT_TRUE(sink_.panes[1].IsEmpty()) << "nothing reached this thread's sink";
        EXPECT_TRUE(sink_.boxes.empty());
        read.replay();
        const CString last = c.throws ? "Reading board" : "Imported: \"board\"";
        EXPECT_EQ(sink_.panes[1], last);
    }
}

TEST_F(StartFileReadTest, AReadNeverStartedIsNotKept) {
    START_FILE_READ read("board", [](const CString&) {
        g_read_store.push_back(1);
        return true;
    });
    EXPECT_FALSE(read.join());
    EXPECT_TRUE(g_read_store.empty());
}

// The worker begins away from the processor of the thread that starts it (the two would take
// turns there while other processors stand idle), and may then use every processor the caller
// may.
TEST_F(StartFileReadTest, TheWorkerBeginsOffTheCallersProcessorAndMayThenUseAllOfItsOwn) {
    cpu_set_t original;
    ASSERT_EQ(pthread_getaffinity_np(pthread_self(), sizeof original, &original), 0);
    std::vector<int> mine;
    for (int cpu = 0; cpu < CPU_SETSIZE && mine.size() < 2; ++cpu)
        if (CPU_ISSET(cpu, &original))
            mine.push_back(cpu);
    if (mine.size() < 2)
        GTEST_SKIP() << "one processor only";
    cpu_set_t two;
    CPU_ZERO(&two);
    CPU_SET(mine[0], &two);
    CPU_SET(mine[1], &two);
    ASSERT_EQ(pthread_setaffinity_np(pthread_self(), sizeof two, &two), 0);
    cpu_set_t seen;
    CPU_ZERO(&seen);
    START_FILE_READ read("board", [&seen](const CString&) {
        pthread_getaffinity_np(pthread_self(), sizeof seen, &seen);
        return true;
    });
    const int before = sched_getcpu();
    read.start();
    const int after = sched_getcpu();
    EXPECT_TRUE(read.join());
    pthread_setaffinity_np(pthread_self(), sizeof original, &original);
    EXPECT_TRUE(CPU_EQUAL(&seen, &two)) << "the worker may use both of the caller's processors";
    EXPECT_TRUE(read.begun_on() == mine[0] || read.begun_on() == mine[1]) << read.begun_on();
    if (before == after)
        EXPECT_NE(read.begun_on(), before);
}

} // namespace
