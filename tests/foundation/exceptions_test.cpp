#include "foundation/BUSY_GUARD.h"
#include "foundation/exceptions.h"
#include "platform/CException.h"
#include "support/foundation_test_env.h"

#include <memory>
#include <stdexcept>
#include <vector>

namespace {

// A stand-in for the element database's pending and committed tables.
struct FakeTables {
    std::vector<int> pending;
    std::vector<int> committed;
    int commits = 0;

    void install() {
        FoundationHooks& hooks = foundation_hooks();
        hooks.commit_pending = [this](bool, bool) {
            ++commits;
            int moved = static_cast<int>(pending.size());
            committed.insert(committed.end(), pending.begin(), pending.end());
            pending.clear();
            return moved;
        };
        hooks.clear_pending = [this] { pending.clear(); };
    }
};

class ExceptionReportTest : public FoundationTestEnv, public ::testing::WithParamInterface<int> {
protected:
    void SetUp() override {
        FoundationTestEnv::SetUp();
        g_verbosity = static_cast<signed char>(GetParam());
    }
    bool interactive() const { return GetParam() >= 1; }

    // An error is a box (and a stop beep) when interactive, the status line when quiet.
    void expect_error_shown(const char* text) {
        EXPECT_EQ(g_last_error_text, text);
        if (interactive()) {
            ASSERT_EQ(sink.boxes.size(), 1u);
            EXPECT_EQ(sink.boxes[0].text, text);
            EXPECT_EQ(sink.boxes[0].caption, "Quillon");
            EXPECT_EQ(sink.boxes[0].style, MB_OK | MB_ICONSTOP);
            EXPECT_EQ(sink.beeps, std::vector<unsigned>{MB_ICONSTOP});
            EXPECT_EQ(g_status_text, "");
        } else {
            EXPECT_TRUE(sink.boxes.empty());
            EXPECT_TRUE(sink.beeps.empty());
            CString status(text);
            status.Replace('\n', ' ');
            EXPECT_EQ(g_status_text, status);
        }
    }
    void expect_only_aborted() {
        EXPECT_TRUE(sink.boxes.empty());
        EXPECT_TRUE(sink.beeps.empty());
        EXPECT_EQ(g_status_text, "Aborted");
    }

    FakeTables tables;
};

TEST_P(ExceptionReportTest, ErrorTextIsShownLiterallyAndKept) {
    // Outside text with printf conversions must come out as it is.
    EXPECT_FALSE(run_guarded([] { throw KRV_EXCEPTION("Can't open 100%s.gbr"); }));
    expect_error_shown("Can't open 100%s.gbr");
    EXPECT_EQ(g_last_error_code, -1);
}

TEST_P(ExceptionReportTest, ThrowErrorFormatsItsText) {
    EXPECT_FALSE(run_guarded([] { throw_error("Layer %d: %s", 7, "empty"); }));
    expect_error_shown("Layer 7: empty");
}

TEST_P(ExceptionReportTest, EmptyTextsAreNotReported) {
    EXPECT_FALSE(run_guarded([] { throw_error(nullptr); }));
    EXPECT_FALSE(run_guarded([] { throw_error_plain(); }));
    EXPECT_TRUE(sink.boxes.empty());
    EXPECT_EQ(g_status_text, "");
    EXPECT_EQ(g_last_error_code, 0);
}

TEST_P(ExceptionReportTest, NumberedExceptionReportsOnceWhenThrown) {
    EXPECT_FALSE(run_guarded([] { throw KRV_EXCEPTION(25, "read", "top.gbr"); }));
    expect_error_shown("Error 25:\nCan't read file 'top.gbr'");
    EXPECT_EQ(g_last_error_code, 25);
}

TEST_P(ExceptionReportTest, UserCancelCommitsPendingAndShowsAborted) {
    tables.install();
    g_last_error_code = 0;
    EXPECT_FALSE(run_guarded([this] {
        tables.pending = {1, 2, 3};
        throw_user_cancel();
    }));
    EXPECT_EQ(tables.committed, (std::vector<int>{1, 2, 3}));
    EXPECT_TRUE(tables.pending.empty());
    EXPECT_EQ(g_last_error_code, -1);
    expect_only_aborted();
}

TEST_P(ExceptionReportTest, DeclinedPromptShowsOnlyAborted) {
    EXPECT_FALSE(run_guarded([] { throw_prompt_declined(); }));
    expect_only_aborted();
}

TEST_P(ExceptionReportTest, OtherStandardExceptionsShowTheirText) {
    EXPECT_FALSE(run_guarded([] { throw std::runtime_error("disk full"); }));
    expect_error_shown("disk full");
}

TEST_P(ExceptionReportTest, InternalErrorNamesTheFailureAndSupport) {
    EXPECT_FALSE(run_guarded([] { throw_internal_error("bad index %d", 4); }));
    ASSERT_EQ(g_last_error_text.Find("System error.\nbad index 4\n"), 0);
    EXPECT_NE(g_last_error_text.Find("technical support"), -1);
    EXPECT_EQ(internal_error_text(nullptr).Find("System error.\nPlease"), 0);
}

TEST_P(ExceptionReportTest, FrameworkExceptionIsReportedAndDeleted) {
    EXPECT_FALSE(run_guarded([] { throw new CFileException("Disk removed"); }));
    expect_error_shown("Disk removed");
    EXPECT_EQ(g_view_dirty, 1);
}

TEST_P(ExceptionReportTest, FrameworkMemoryExceptionGoesToTheDatabase) {
    int code = -99;
    foundation_hooks().report_database_exception = [&](CException* e, int c) {
        code = c;
        e->Delete();
    };
    EXPECT_FALSE(run_guarded([] { throw new CMemoryException(); }));
    EXPECT_EQ(code, 0);
    EXPECT_TRUE(sink.boxes.empty());
}

// A drawing that counts what the reporter does with it.
struct CountingDrawing : DEBUG_DRAWING {
    std::vector<int>* steps;
    int* freed;
    CountingDrawing(std::vector<int>* s, int* f) : steps(s), freed(f) {}
    ~CountingDrawing() override { ++*freed; }
    void draw(int step) const override { steps->push_back(step); }
};

TEST_P(ExceptionReportTest, DebugExceptionWithTextOnlyDrawsNothing) {
    EXPECT_FALSE(run_guarded([] { throw DEBUG_EXCEPTION(2, nullptr, "Command 12: bad %s"); }));
    expect_error_shown("Command 12: bad %s");
}

INSTANTIATE_TEST_SUITE_P(Verbosity, ExceptionReportTest, ::testing::Values(0, 1));

class DebugGroupsTest : public FoundationTestEnv, public ::testing::WithParamInterface<uint32_t> {};

// Codes 0 and 1 draw their drawing once, with the code as the step; every code frees it.
TEST_P(DebugGroupsTest, TheDrawingIsDrawnWithTheCodeAsStepThenFreed) {
    const int code = static_cast<int>(GetParam());
    std::vector<int> steps;
    int freed = 0;
    auto drawing = std::make_shared<CountingDrawing>(&steps, &freed);
    EXPECT_FALSE(run_guarded([d = std::move(drawing), code]() mutable {
        throw DEBUG_EXCEPTION(static_cast<uint32_t>(code), std::move(d), nullptr);
    }));
    EXPECT_EQ(steps, code <= 1 ? std::vector<int>{code} : std::vector<int>{});
    EXPECT_EQ(freed, 1);
    EXPECT_TRUE(sink.boxes.empty());
}

INSTANTIATE_TEST_SUITE_P(Codes, DebugGroupsTest, ::testing::Values(0u, 1u, 3u));

using GuardedRunTest = FoundationTestEnv;

TEST_F(GuardedRunTest, JobIsDestroyedBeforeReturning) {
    auto token = std::make_shared<int>(0);
    std::weak_ptr<int> watch = token;
    EXPECT_TRUE(run_guarded([token] {}));
    token.reset();
    EXPECT_TRUE(watch.expired());
    token = std::make_shared<int>(0);
    watch = token;
    EXPECT_FALSE(run_guarded([token] { throw_error("x"); }));
    token.reset();
    EXPECT_TRUE(watch.expired());
}

TEST_F(GuardedRunTest, LongLoopStoppedByEscKeepsItsCommittedResults) {
    for (int verbosity : {0, 1}) {
        SCOPED_TRACE(verbosity);
        reset();
        sink.boxes.clear();
        g_verbosity = static_cast<signed char>(verbosity);
        FakeTables tables;
        tables.install();
        int guards_during_report = -1;
        foundation_hooks().commit_pending = [&](bool, bool) {
            // The guards have ended by the time the reporter commits.
            guards_during_report = g_busy_count;
            tables.committed = tables.pending;
            return static_cast<int>(tables.pending.size());
        };
        bool ok = run_guarded([&] {
            WORKING_GUARD guard;
            for (int i = 0; i < 1000; ++i) {
                tables.pending.push_back(i);
                if (i == 40)
                    sink.request_abort();
                throw_if_user_abort();
            }
        });
        EXPECT_FALSE(ok);
        EXPECT_EQ(tables.committed.size(), 41u);
        EXPECT_TRUE(tables.pending.empty());
        EXPECT_EQ(guards_during_report, 0);
        EXPECT_EQ(g_status_text, "Aborted");
        EXPECT_EQ(g_last_error_code, -1);
        EXPECT_TRUE(sink.boxes.empty());
        EXPECT_EQ(g_busy_flag, 0);
    }
}

TEST_F(GuardedRunTest, FailedOperationDiscardsItsPendingResults) {
    FakeTables tables;
    tables.install();
    bool ok = run_guarded([&] {
        WORKING_GUARD guard;
        tables.pending = {1, 2};
        throw_error("Bad arc");
    });
    EXPECT_FALSE(ok);
    EXPECT_TRUE(tables.committed.empty());
    EXPECT_TRUE(tables.pending.empty());
    EXPECT_FALSE(g_pending_discard_deferred);
    // The normal end of a WORKING_GUARD discards too.
    {
        WORKING_GUARD guard;
        tables.pending = {3};
    }
    EXPECT_TRUE(tables.pending.empty());
}

using AbortPointTest = FoundationTestEnv;

TEST_F(AbortPointTest, CodeZeroDoesNotLeave) {
    bool reached_end = false;
    int code = run_at_recovery_point([&] {
        EXPECT_EQ(abort_operation(0), 0);
        reached_end = true;
    });
    EXPECT_EQ(code, 0);
    EXPECT_TRUE(reached_end);
    EXPECT_EQ(g_last_error_code, 0);
}

TEST_F(AbortPointTest, JumpReportsItsErrorAtTheRecoveryPoint) {
    g_last_error_code = 7;
    bool destroyed = false;
    struct Guard {
        bool* flag;
        ~Guard() { *flag = true; }
    };
    int code = run_at_recovery_point([&] {
        Guard guard{&destroyed};
        abort_operation(33);
        ADD_FAILURE() << "abort_operation returned";
    });
    EXPECT_EQ(code, 33);
    EXPECT_TRUE(destroyed);
    // The recovery point resets the old code first; the carried code has no arguments, so its
    // text is shown without them.
    EXPECT_EQ(g_last_error_code, 33);
    EXPECT_EQ(box_texts(), std::vector<std::string>{"Error 33:\nSyntax error in file ''"});
}

TEST_F(AbortPointTest, UserAbortLeavesWithMinusOne) {
    show_progress("Writing");
    request_user_abort();
    int code = run_at_recovery_point([] {
        check_user_abort();
        ADD_FAILURE() << "check_user_abort returned";
    });
    EXPECT_EQ(code, -1);
    EXPECT_EQ(g_last_error_code, -1);
    EXPECT_EQ(g_status_text, "Aborted");
    EXPECT_TRUE(sink.boxes.empty());
    EXPECT_FALSE(check_user_abort());
}

TEST_F(AbortPointTest, JumpWithoutRecoveryPointIsReportedAtTheEntry) {
    EXPECT_FALSE(run_guarded([] { abort_operation(5); }));
    EXPECT_EQ(box_texts(), std::vector<std::string>{"Error 5:\nFile I/O error"});
}

} // namespace
