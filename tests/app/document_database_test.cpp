#include "analyses/net_compare.h"
#include "app/ShellHooks.h"
#include "app/document_services.h"
#include "database/ELEMENT_TABLE.h"
#include "database/LYDESC.h"
#include "database/job_file.h"
#include "database/layer_sets.h"
#include "database/selection_moves.h"
#include "support/app_shell_hooks_env.h"

#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

namespace {

// The document's services over the real element database: a small job is placed in the tables
// after start-up's database services are installed.
class DocumentDatabaseTest : public ShellHooksEnv {
protected:
    void SetUp() override {
        ShellHooksEnv::SetUp();
        // Layers 2, 5 and 6 carry board layers 4, 1 and 4; layer 7 has board layer 0 and layer
        // 9 is hidden.
        const std::pair<int, int> board_layers[] = {{2, 4}, {5, 1}, {6, 4}, {7, 0}, {9, 3}};
        int x = 0;
        for (const auto& [layer, bnum] : board_layers) {
            desc(layer).bnum = uint8_t(bnum);
            pad(0, layer, 1, slot(10), x += 100, 0);
            pad(0, layer, 1, slot(11), x += 100, 0);
        }
        set_layer_flags(9, false, LAYER_VISIBLE);
    }
    static int elements() {
        return ELEMENT_TABLES[0].count_elements() + ELEMENT_TABLES[1].count_elements();
    }
};

TEST_F(DocumentDatabaseTest, LayerQueriesAnswerFromTheTables) {
    EXPECT_FALSE(database_is_empty());
    EXPECT_EQ(highest_layer_in_use(), 9);
    EXPECT_TRUE(is_layer_active_with_data(5));
    EXPECT_FALSE(is_layer_active_with_data(3)) << "no data";
    EXPECT_FALSE(is_layer_active_with_data(9)) << "hidden";
    EXPECT_EQ(layer_desc(6).bnum, 4);

    // The selected table counts as much as the unselected one.
    ASSERT_GT(select_all(true), 0);
    EXPECT_TRUE(ELEMENT_TABLES[0].empty());
    EXPECT_FALSE(database_is_empty());
    EXPECT_EQ(highest_layer_in_use(), 9);

    clear_database(true, false);
    EXPECT_TRUE(database_is_empty());
    EXPECT_EQ(highest_layer_in_use(), 0);
    EXPECT_FALSE(is_layer_active_with_data(5));
}

TEST_F(DocumentDatabaseTest, BoardLayerWalkSetsTheOperationLayers) {
    std::vector<std::vector<int>> seen; // board layer, g_op_board_layer, g_op_layer
    std::vector<bool> in_current;
    const int visited = for_each_board_layer([&](int board_layer) {
        seen.push_back({board_layer, g_op_board_layer, g_op_layer});
        in_current.push_back(is_in_current_board_layer(6));
        return true;
    });
    EXPECT_EQ(visited, 2) << "board layer 0 and hidden layers are never visited";
    const std::vector<std::vector<int>> expected{{1, 1, 5}, {4, 4, 2}};
    EXPECT_EQ(seen, expected);
    EXPECT_EQ(in_current, (std::vector<bool>{false, true}));
    EXPECT_EQ(g_op_board_layer, 2147483647);
    EXPECT_EQ(g_op_layer, 2) << "the end of the walk leaves the operation layer alone";

    // A callback that stops ends the walk at once.
    int calls = 0;
    EXPECT_EQ(for_each_board_layer([&](int) { return ++calls < 1; }), -1);
    EXPECT_EQ(calls, 1);
}

TEST_F(DocumentDatabaseTest, JobNameIsLayerDescriptorZeroAndANewJobResetsIt) {
    EXPECT_FALSE(name_empty_job("other"));
    EXPECT_STREQ(job_name(), "");
    set_job_path("/boards/run 7/panel.bin");
    EXPECT_STREQ(LAYER_DESCRIPTORS[0].name, "/boards/run 7/panel.bin") << "kept whole";
    EXPECT_STREQ(job_name(), "/boards/run 7/panel.bin");
    desc(5).assign_name("top.gbr");
    define_dcode(circle(800), 40);

    new_job(true);
    EXPECT_STREQ(job_name(), "");
    EXPECT_TRUE(database_is_empty());
    EXPECT_TRUE(desc(5).is_default(5)) << "a new job has default layer descriptors";
    EXPECT_EQ(find_dcode(40), nullptr) << "and no D codes of the old job";
    // Only an empty job takes the name of a file.
    EXPECT_TRUE(name_empty_job("quillon-no-such-job"));
    EXPECT_STREQ(job_name(), "quillon-no-such-job");
}

// A new job forgets the net compare of the old one: its errors and its reference (the layer the
// reference netlist starts at and its file), so that a compare in the new job neither starts at
// the old reference layer nor names the old file.
TEST_F(DocumentDatabaseTest, ANewJobForgetsTheNetCompareAndItsReference) {
    g_job_setup.reference_start_layer = 10;
    g_job_setup.reference_name = "board.ipc";
    g_net_compare_errors = std::make_unique<NETCMP_ERRORS>();
    new_job(true);
    EXPECT_EQ(g_net_compare_errors, nullptr);
    EXPECT_EQ(g_job_setup.reference_start_layer, 0);
    EXPECT_TRUE(g_job_setup.reference_name.IsEmpty());
}

TEST_F(DocumentDatabaseTest, EditBracketResetsTheOperationAndMakesOneUndoStep) {
    g_last_error_code = 12;
    g_op_count = 30;
    const int before = elements();
    ASSERT_EQ(move_layers(LAYER_CHOOSER_BASE::range_of(5, 6), 1, 0, false, false), 4);

    begin_or_end_edit(true);
    EXPECT_EQ(g_last_error_code, 0);
    EXPECT_EQ(g_op_count, 0);
    EXPECT_EQ(g_op_layer_range.first, 1);
    EXPECT_EQ(g_op_layer_range.last, 8) << "the hidden highest layer is left out";
    const int deleted = delete_selected_on_visible_layers();
    begin_or_end_edit(false);
    EXPECT_EQ(deleted, 4);
    EXPECT_EQ(elements(), before - 4);

    ASSERT_TRUE(undo_available());
    ASSERT_TRUE(undo_last_step());
    EXPECT_EQ(elements(), before) << "the bracket recorded the deletion as one step";
    EXPECT_FALSE(undo_available());
}

TEST_F(DocumentDatabaseTest, FoundTextsCountTheNoun) {
    const struct {
        int count;
        const char* text;
    } cases[] = {{0, "No elements found"}, {1, "One element found"}, {12, "12 elements found"}};
    for (const auto& c : cases)
        EXPECT_STREQ(count_found_text(c.count, "element", "found"), c.text);
}

} // namespace
