/*
 * Moves pads between the element tables and checks the returned counts, the highest used layer and
 * the links afterwards. Table 0 holds the unselected elements and table 1 the selected ones, while
 * tables 2 and 3 hold pending results that a commit hands back to the first two. The later tests
 * reach the same commit and clear through the foundation hooks and through the error report.
 */
#include "database/element_counts.h"
#include "database/selection_moves.h"
#include "database/undo_execution.h"
#include "database/undo_recording.h"
#include "support/database_test_env.h"
#include "support/layer_states_scope.h"

#include <gtest/gtest.h>

namespace {

class SelectionMoves : public DatabaseTestEnv {};

TEST_F(SelectionMoves, SelectAllIntoEmptyTableTakesWholeLayers) {
    pad(0, 2, 0, 10, 0, 0);
    pad(0, 7, 0, 10, 0, 0);
    pad(0, 7, 0, 11, 1, 0);
    EXPECT_EQ(select_all(true), 3);
    EXPECT_EQ(ELEMENT_TABLES[0].highest_layer, 0);
    EXPECT_EQ(ELEMENT_TABLES[1].highest_layer, 7);
    EXPECT_EQ(count_selected_elements(), 3);
    // The sublayer now hangs in table 1, so its region must point back to it, and it must point to
    // the layer of table 1 rather than to the one it left.
    EXPECT_EQ(layer(1, 7).head->first->holder, layer(1, 7).head);
    EXPECT_EQ(layer(1, 7).head->owner, &layer(1, 7));
    EXPECT_EQ(deselect_all(), 3);
    EXPECT_EQ(ELEMENT_TABLES[1].highest_layer, 0);
}

TEST_F(SelectionMoves, SelectAllMergesGroupByGroup) {
    pad(0, 3, 0, 10, 0, 0);
    pad(0, 3, 0, 10, 1, 0);
    pad(1, 3, 0, 10, 2, 0);
    // Counts the two pads that moved, not the one already selected. The next check finds all three
    // in one region.
    EXPECT_EQ(select_all(true), 2);
    EXPECT_EQ(layer(1, 3).head->first->item_count(), 3);
    EXPECT_EQ(layer(1, 3).count, 1);
}

TEST_F(SelectionMoves, CommitRenumbersAbovePaintAndScratch) {
    struct CASE {
        int existing_top;
        // With top 4 the pending sublayers 1 and 2 arrive as 5 and 6. With top 3 only one new
        // number, 4, appears, so three sublayers end up as two.
        std::vector<int> expected;
    } cases[] = {{4, {4, 5, 6}}, {3, {3, 4}}};
    for (const CASE& c : cases) {
        pad(0, 5, c.existing_top, 10, 0, 0);
        pad(2, 5, 1, 10, 1, 0);
        pad(2, 5, 2, 10, 2, 0);
        commit_pending(false, true);
        EXPECT_EQ(numbers(layer(0, 5)), c.expected);
        clear_database(true, true);
    }
}

TEST_F(SelectionMoves, SwappedCommitInvertsSelection) {
    pad(2, 1, 0, 10, 0, 0);
    pad(3, 1, 0, 10, 1, 0);
    commit_pending_swapped(true, false, false);
    EXPECT_EQ(layer(1, 1).count_elements(), 1);
    EXPECT_EQ(layer(0, 1).count_elements(), 1);
    // The x of 0 identifies the pad from table 2: swapped, it goes to the selection, where a
    // normal commit would put it in table 0.
    EXPECT_EQ(static_cast<PAD_ITEM*>(layer(1, 1).head->first->first_item())->pos.x, 0);
}

TEST_F(SelectionMoves, SelectLayers) {
    pad(0, 2, 0, 10, 0, 0);
    pad(0, 4, 0, 10, 0, 0);
    pad(1, 6, 0, 10, 0, 0);
    // An empty choice gives -1, which sets it apart from a choice that selects 0 elements.
    EXPECT_EQ(select_layers(LAYER_CHOOSER_BASE(), false), -1);
    EXPECT_EQ(select_layers(LAYER_CHOOSER_BASE::range_of(2, 3), false), 1);
    EXPECT_EQ(ELEMENT_TABLES[1].highest_layer, 2);
    EXPECT_EQ(layer(0, 6).count_elements(), 1); // deselected first
    EXPECT_EQ(deselect_layer(2), 1);
    EXPECT_EQ(ELEMENT_TABLES[1].highest_layer, 0);
}

TEST_F(SelectionMoves, ClearDatabaseRunsHooksInOrder) {
    // Static, so that the lambdas can reach it without a capture; it is cleared in case the test
    // runs more than once in a process.
    static std::vector<int> calls;
    calls.clear();
    register_clear_hook([] { calls.push_back(1); });
    register_clear_hook([] { calls.push_back(2); });
    pad(0, 1, 0, 10, 0, 0);
    clear_database(true, false);
    EXPECT_EQ(calls, (std::vector<int>{1, 2}));
    EXPECT_EQ(ELEMENT_TABLES[0].highest_layer, 0);
    EXPECT_EQ(g_layer_element_counts[1].n[KIND_PAD], 0);
}

// The visible layer's pad is deleted and recorded once: Undo gives back that one pad.
TEST_F(SelectionMoves, DeleteSelectedOnVisibleLayersRecordsUndo) {
    clear_undo();
    pad(1, 1, 0, 10, 0, 0);
    pad(1, 2, 0, 10, 0, 0);
    // Layer 2 gets state 0 and is thus not visible, so its selected pad must survive the deletion.
    const LayerStatesScope states([](int l) { return l == 2 ? 0u : LAYER_VISIBLE; });
    {
        // The inner block closes the undo step before undo_last_step() is called.
        const UndoStepScope step;
        EXPECT_EQ(delete_selected_on_visible_layers(), 1);
    }
    EXPECT_EQ(ELEMENT_TABLES[1].highest_layer, 2);
    EXPECT_EQ(layer(1, 1).count_elements(), 0);
    ASSERT_TRUE(undo_last_step());
    EXPECT_EQ(layer(1, 1).count_elements(), 1);
    EXPECT_EQ(layer(1, 2).count_elements(), 1);
    clear_undo();
}

} // namespace

#include "database/layer_operations.h"
#include "foundation/FoundationHooks.h"
#include "platform/CException.h"

namespace {

class DatabaseHooks : public DatabaseTestEnv {};

TEST_F(DatabaseHooks, FoundationCommitsAndClearsThroughTheHooks) {
    pad(2, 1, 0, 10, 0, 0);
    pad(3, 1, 0, 10, 1, 0);
    // An ASSERT, because the next line calls the hook and must not be reached when it is unset.
    ASSERT_TRUE(foundation_hooks().commit_pending);
    EXPECT_EQ(foundation_hooks().commit_pending(false, false), 2);
    EXPECT_EQ(layer(0, 1).count_elements(), 1);
    EXPECT_EQ(layer(1, 1).count_elements(), 1);
    pad(2, 1, 0, 10, 2, 0);
    foundation_hooks().clear_pending();
    EXPECT_EQ(ELEMENT_TABLES[2].highest_layer, 0);
}

TEST_F(DatabaseHooks, MemoryFailureReportsAndReturnsPending) {
    g_verbosity = 0;
    pad(2, 1, 0, 10, 0, 0);
    // The failure must return the pending pad to table 0 and leave table 2 empty, so that an
    // operation cut short loses no elements.
    report_database_exception(new CMemoryException, 0);
    EXPECT_EQ(g_last_error_code, 142);
    EXPECT_EQ(ELEMENT_TABLES[2].highest_layer, 0);
    EXPECT_EQ(layer(0, 1).count_elements(), 1); // not lost
    g_last_error_code = 0;
    // Without an exception object the general code 101 is set instead of 142.
    report_database_exception(static_cast<CException*>(nullptr), 2048);
    EXPECT_EQ(g_last_error_code, 101);
    // 2048 / 1024 gives 2.00, while 100 stays in plain bytes.
    EXPECT_EQ(byte_count_text(2048), "2.00 KBytes");
    EXPECT_EQ(byte_count_text(100), "100 bytes");
}

} // namespace
