/*
 * Checks that POLY_OP_SCOPE saves the global state of a polygon operation on entry and puts it
 * back on exit, whether the block ends normally or by an exception. The fixture seeds
 * g_current_grp_qt and poly_op_mode with non-zero values, so a restore that is skipped or merely
 * clears them shows up.
 */
#include "geometry/POLY_OP_SCOPE.h"

#include "foundation/exceptions.h"

#include <gtest/gtest.h>

namespace {

// Stands in for a polygon set: only its address is used.
GRP_QT* fake_set(int k) {
    return reinterpret_cast<GRP_QT*>(static_cast<uintptr_t>(0x1000 * k));
}

class PolyOpScopeTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A progress context left over from an earlier test would change who owns the progress, so
        // the run stops here before the globals are touched.
        ASSERT_EQ(g_progress_top, nullptr);
        g_current_grp_qt = fake_set(1);
        poly_op_mode = 0x4;
    }
    void TearDown() override {
        g_current_grp_qt = nullptr;
        poly_op_mode = 0;
    }
};

} // namespace

TEST_F(PolyOpScopeTest, NestedScopesRestoreEverything) {
    {
        POLY_OP_SCOPE outer;
        EXPECT_TRUE(outer.owns_progress());
        EXPECT_NE(g_progress_top, nullptr);
        EXPECT_EQ(poly_op_mode, 1u);
        g_current_grp_qt = fake_set(2);
        // Makes the mode 1 | 4 = 5, a value the inner scope must first replace with 1 and then
        // bring back.
        poly_op_mode |= 0x4;
        {
            POLY_OP_SCOPE inner;
            EXPECT_FALSE(inner.owns_progress());
            g_current_grp_qt = fake_set(3);
            EXPECT_EQ(poly_op_mode, 1u);
        }
        EXPECT_EQ(g_current_grp_qt, fake_set(2));
        EXPECT_EQ(poly_op_mode, 5u);
    }
    EXPECT_EQ(g_progress_top, nullptr);
    EXPECT_EQ(g_current_grp_qt, fake_set(1));
    EXPECT_EQ(poly_op_mode, 0x4u);
}

TEST_F(PolyOpScopeTest, ExistingProgressContextIsUsed) {
    PROGRESS_CONTEXT mine;
    {
        POLY_OP_SCOPE scope;
        EXPECT_FALSE(scope.owns_progress());
        EXPECT_EQ(g_progress_top, &mine);
    }
    EXPECT_EQ(g_progress_top, &mine);
}

TEST_F(PolyOpScopeTest, InactiveScopeLeavesTheCallersState) {
    {
        POLY_OP_SCOPE scope(nullptr, false);
        EXPECT_EQ(poly_op_mode, 0x4u);
        EXPECT_EQ(g_progress_top, nullptr);
        // The 9 must survive the end of the block: an inactive scope neither sets the mode nor
        // restores the old 4.
        poly_op_mode = 9;
    }
    EXPECT_EQ(poly_op_mode, 9u);
}

TEST_F(PolyOpScopeTest, ExceptionRestoresState) {
    try {
        POLY_OP_SCOPE scope;
        g_current_grp_qt = fake_set(7);
        throw_error("boom");
    } catch (const KRV_EXCEPTION&) {
    }
    EXPECT_EQ(g_current_grp_qt, fake_set(1));
    EXPECT_EQ(poly_op_mode, 0x4u);
    EXPECT_EQ(g_progress_top, nullptr);
}
