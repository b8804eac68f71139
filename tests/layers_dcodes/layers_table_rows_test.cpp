/*
 * Checks the row model of the layers table and the layer operations around it: wildcard renaming,
 * destination ranges, moving and replicating, inserting and changing the paths in names. The
 * fixture gives layers different pad counts, so a count identifies the contents while the name
 * identifies the descriptor, and a test can tell whether both arrived at the same layer.
 * Operations that can fail return -1 or false with a message in a CString, and the tests then look
 * for unchanged layers or an empty undo history.
 */
#include "layers_dcodes/layers_table_rows.h"

#include "database/LYDESC.h"
#include "database/element_counts.h"
#include "layers_dcodes/layer_data_ops.h"
#include "support/database_undo_env.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class LayersTableRows : public UndoTestEnv {
protected:
    void SetUp() override {
        UndoTestEnv::SetUp();
        reset_all_layer_descs();
    }
    // A loaded layer with `pads` pads, named.
    void load(int l, int pads, const char* name) {
        for (int i = 0; i < pads; ++i)
            pad(0, l, 1, slot(10), 100 * l + i, 10 * i);
        LAYER_DESCRIPTORS[l].name = name;
    }
    // Joins the names with a space after each one, so an empty name still shows up as an extra
    // space.
    static std::string names(int first, int last) {
        std::string text;
        for (int l = first; l <= last; ++l)
            text += std::string(LAYER_DESCRIPTORS[l].name.GetString()) + " ";
        return text;
    }
    // Layer: pads, for the loaded layers 1 to 30.
    static std::string loaded() {
        // Reads the data and not the descriptors, so a layer that has only a name is left out;
        // names() covers that side.
        std::string text;
        for (int l = 1; l <= 30; ++l)
            if (layer_has_data(l))
                text += std::to_string(l) + ":" +
                        std::to_string(layer_kind_counts_both(l, false).total()) + " ";
        return text;
    }
};

// Only layer 5 differs between the cases, and its base name decides which of the two renaming
// schemes applies to the whole run.
struct WildcardCase {
    const char* name;
    const char* layer5; // the name of layer 5
    const char* expected;
};

class LayersTableWildcard : public LayersTableRows,
                            public ::testing::WithParamInterface<WildcardCase> {};

TEST_P(LayersTableWildcard, StarExtensionRenamesTheRunUpToTheHighestLayer) {
    load(3, 1, "old.gto");
    load(4, 1, "old.gtl");
    load(5, 1, GetParam().layer5);
    load(6, 1, "old.drl");
    LAYERS_TABLE_ROWS rows(false);
    // Rows count from 0 here, so row 2 is layer 3. The edit reaches on to layer 6, the highest
    // loaded one. With "old" as the base of all four names each extension is kept; with
    // "bottom.gbl" among them the extension becomes the layer number in two digits, as in
    // "board.03".
    EXPECT_TRUE(rows.set_cell(2, k_col_name, "board.*"));
    EXPECT_EQ(names(3, 6), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Names, LayersTableWildcard,
                         ::testing::Values(WildcardCase{"SharedBaseKeepsExtensions", "old.gbl",
                                                        "board.gto board.gtl board.gbl board.drl "},
                                           WildcardCase{"OtherBaseNumbersThem", "bottom.gbl",
                                                        "board.03 board.04 board.05 board.06 "}),
                         [](const auto& info) { return std::string(info.param.name); });

struct RangeCase {
    const char* name;
    const char* text;
    // A first layer of 0 can mark refusal because layer numbers start at 1.
    int first, last; // 0: refused
    const char* error;
};

class LayersTableDestination : public LayersTableRows,
                               public ::testing::WithParamInterface<RangeCase> {};

TEST_P(LayersTableDestination, ThreeLayersGoToARangeThatHoldsThem) {
    const RangeCase& c = GetParam();
    int first = 0, last = 0;
    CString error;
    // The first argument is the number of layers to place. "20" grows to 20-22, "254" would need
    // 254-256 and passes the limit of 255, "20-21" holds just two, and "30-40" is returned as
    // typed although three layers would fit in less.
    EXPECT_EQ(destination_range(3, c.text, &first, &last, &error), c.first != 0);
    if (c.first) {
        EXPECT_EQ(first, c.first);
        EXPECT_EQ(last, c.last);
    } else {
        EXPECT_EQ(std::string(error.GetString()), c.error);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Ranges, LayersTableDestination,
    ::testing::Values(RangeCase{"Single", "20", 20, 22, ""},
                      RangeCase{"PastTheLastLayer", "254", 0, 0,
                                "Destination range 254-256 exceeds limits"},
                      RangeCase{"TooSmall", "20-21", 0, 0, "Destination range 20-21 is too small"},
                      RangeCase{"Wide", "30-40", 30, 40, ""},
                      RangeCase{"NotARange", "x", 0, 0,
                                "x is not a valid layer range.\nEnter a range (l or l-m)\nWhere l "
                                "and m are numbers between 1 and 255"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(LayersTableRows, TransferOfThreeLayersToTwentyIsOneUndoStep) {
    load(2, 1, "a");
    load(3, 2, "b");
    load(4, 3, "c");
    clear_undo();
    const auto job = job_signature();
    CString error;
    // The fourth argument chooses between moving and replicating; false moves, so layers 2 to 4
    // are gone from the loaded list afterwards. Order is kept: the layer with one pad lands on 20,
    // the one with three on 22.
    EXPECT_EQ(transfer_layers({2, 3, 4}, 20, false, &error), 3);
    EXPECT_EQ(loaded(), "20:1 21:2 22:3 ");
    EXPECT_EQ(names(20, 22), "a b c ");
    // Three layers are moved, but the history must hold a single entry, so one undo has to return
    // all the elements and the names as well.
    ASSERT_TRUE(undo_last_step());
    EXPECT_FALSE(undo_available()) << "one step";
    EXPECT_EQ(job_signature(), job);
    EXPECT_EQ(names(2, 4), "a b c ");
}

TEST_F(LayersTableRows, ReplicateOntoItselfIsRefused) {
    load(2, 1, "a");
    load(3, 1, "b");
    CString error;
    // Two layers starting at 3 would fill 3-4, and layer 3 is itself a source. The unchanged
    // counts show that nothing was copied before the refusal.
    EXPECT_EQ(transfer_layers({2, 3}, 3, true, &error), -1);
    EXPECT_EQ(std::string(error.GetString()), "Cannot replicate. Source and destination overlap");
    EXPECT_EQ(loaded(), "2:1 3:1 ");
}

TEST_F(LayersTableRows, BoardLayerRowsShowUnusedBoardLayers) {
    load(1, 1, "one");
    load(2, 2, "two");
    load(3, 3, "three");
    LAYER_DESCRIPTORS[1].bnum = 1;
    LAYER_DESCRIPTORS[2].bnum = 1;
    // Giving all the remaining descriptors board layer 3 makes that the highest number in use.
    // Board layer 2 is then the one gap, which gives three rows with an unused one in the middle.
    for (int l = 3; l <= 255; ++l)
        LAYER_DESCRIPTORS[l].bnum = 3;
    LAYERS_TABLE_ROWS rows(true);
    ASSERT_EQ(rows.row_count(), 3);
    EXPECT_EQ(std::string(rows.row_label(0).GetString()), "1");
    EXPECT_EQ(std::string(rows.cell_text(0, k_col_name).GetString()), "one");
    // Layers 1 and 2 share board layer 1, so their one and two pads add up to 3, while the name
    // shown comes from the first of them.
    EXPECT_EQ(std::string(rows.cell_text(0, k_col_pads).GetString()), "3") << "summed counts";
    EXPECT_EQ(std::string(rows.cell_text(1, k_col_name).GetString()), "<Unused>");
    EXPECT_EQ(std::string(rows.cell_text(1, k_col_type).GetString()), "");
    EXPECT_EQ(std::string(rows.cell_text(2, k_col_name).GetString()), "three");
    EXPECT_FALSE(rows.column_has_values(k_col_board_layer));
    EXPECT_FALSE(rows.column_has_values(k_col_scratch));
    EXPECT_EQ(rows.row_of_layer(2), -1) << "layer 2 is not the first of its board layer";
    // Unlike row_of_layer, this lookup accepts any layer of the group, so layer 2 is found in row
    // 0.
    EXPECT_EQ(rows.row_holding(2), 0);
    // A name typed into a board-layer row names every layer of it.
    EXPECT_TRUE(rows.set_cell(0, k_col_name, "pair.gbr"));
    EXPECT_EQ(names(1, 2), "pair.gbr pair.gbr ");
}

TEST_F(LayersTableRows, InsertSelectionMakesRoomAboveTheInsertionPoint) {
    load(2, 1, "two");
    load(3, 2, "three");
    load(4, 3, "four");
    load(5, 4, "five");
    load(6, 5, "six");
    clear_undo();
    const auto job = job_signature();
    CString error;
    // Layers 5 and 6 go in front of layer 2, and the old layers 2 to 4 move up by two to 4 to 6.
    // The pad counts 4, 5, 1, 2, 3 confirm that the data followed the names.
    EXPECT_EQ(insert_layers_before(5, 6, 2, &error), 2);
    EXPECT_EQ(names(2, 6), "five six two three four ");
    EXPECT_EQ(loaded(), "2:4 3:5 4:1 5:2 6:3 ");
    ASSERT_TRUE(undo_last_step());
    EXPECT_EQ(job_signature(), job);
    EXPECT_EQ(names(2, 6), "two three four five six ");
}

TEST_F(LayersTableRows, InsertSelectionWithoutRoomChangesNothing) {
    load(1, 1, "one");
    // Layer 2 is the only free layer, and it lies below the insertion point. Inserting one layer
    // before 3 needs a free place from there upwards, so the call has to fail.
    for (int l = 3; l <= 255; ++l)
        load(l, 1, "full");
    CString error;
    EXPECT_EQ(insert_layers_before(1, 1, 3, &error), -1);
    EXPECT_EQ(std::string(error.GetString()), "Not enough room after layer 3");
    // No clear_undo comes before this, so the check also relies on the loads recording no step.
    EXPECT_FALSE(undo_available());
}

struct PathCase {
    const char* name;
    const char* layer_name;
    int choice;
    const char* expected;
};

class LayerNamePaths : public ::testing::TestWithParam<PathCase> {};

// The current folder is passed without a closing slash and the job folder with one, so both
// spellings are covered. A shared prefix is not enough: "/home/me/workshop" begins with
// "/home/me/work" but is another folder, and the name stays whole. Folder matching ignores case
// and treats backslashes as slashes.
TEST_P(LayerNamePaths, EachChoiceOfThePathButton) {
    const PathCase& c = GetParam();
    EXPECT_EQ(std::string(
                  layer_name_path_changed(c.layer_name, c.choice, "/home/me/work", "/jobs/Board1/")
                      .GetString()),
              c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Choices, LayerNamePaths,
    ::testing::Values(
        PathCase{"StripSlashes", "/jobs/board1/top.gbr", k_path_strip, "top.gbr"},
        PathCase{"StripBackslashesAndDrive", "C:\\cam\\bot.gbr", k_path_strip, "bot.gbr"},
        PathCase{"StripDriveOnly", "D:drill.drl", k_path_strip, "drill.drl"},
        PathCase{"StripPlainName", "plain.gbr", k_path_strip, "plain.gbr"},
        PathCase{"RelativeToCurrent", "/home/me/work/sub/a.gbr", k_path_relative_current,
                 "sub/a.gbr"},
        PathCase{"RelativeToCurrentOtherFolder", "/home/me/workshop/a.gbr", k_path_relative_current,
                 "/home/me/workshop/a.gbr"},
        PathCase{"RelativeToJobWithoutCase", "/JOBS/board1/a.gbr", k_path_relative_job, "a.gbr"},
        PathCase{"RelativeToJobBackslashes", "\\jobs\\board1\\a.gbr", k_path_relative_job, "a.gbr"},
        PathCase{"FillInPlainName", "a.gbr", k_path_fill_in, "/jobs/Board1/a.gbr"},
        PathCase{"FillInKeepsRootedNames", "/x/a.gbr", k_path_fill_in, "/x/a.gbr"},
        PathCase{"FillInKeepsDriveNames", "c:a.gbr", k_path_fill_in, "c:a.gbr"}),
    [](const ::testing::TestParamInfo<PathCase>& info) { return std::string(info.param.name); });

TEST_F(LayersTableRows, PathChoiceLeavesEmptyNamesAlone) {
    load(1, 1, "/jobs/a.gbr");
    load(2, 1, "");
    // Just layer 1 counts as changed: layer 2 has an empty name and layer 3 was never loaded. The
    // second space in the expected text comes from the empty name.
    EXPECT_EQ(change_layer_name_paths({1, 2, 3}, k_path_strip, "/", "/jobs"), 1);
    EXPECT_EQ(names(1, 2), "a.gbr  ");
}

} // namespace
