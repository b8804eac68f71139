// Undo gives back the job's D codes and tools byte for byte and its elements as they were: a
// real board is imported and selected, the job's tables are saved (the job image without
// elements: setup, tools, D codes) and its elements listed, a command runs as one undo step and
// is undone, and the tables saved again must equal the first ones, the elements the first list.
// The undo layer itself keeps what a step did to the D-code and tool tables (the D codes and
// tools a step made for twins included), so no command has to record them itself. The whole job
// image saved after Undo equals the one saved before the command, byte for byte: every element
// back in its table, its group and its place in the group.
#include "database/DCODE_TABLE.h"
#include "database/LAYER_CHOOSER_BASE.h"
#include "database/TOOL_TABLE.h"
#include "database/job_file.h"
#include "database/selection_moves.h"
#include "editing/pad_conversions.h"
#include "editing/polygon_edit.h"
#include "editing/scale_swell.h"
#include "editing/selection_edits.h"
#include "editing/selection_rotation.h"
#include "foundation/units.h"
#include "geometry/transform.h"
#include "gerber_nc_import/IMPORT_OPTIONS.h"
#include "gerber_nc_import/import_dispatch.h"
#include "layers_dcodes/TRANSCODE_REPORT.h"
#include "layers_dcodes/dcode_transcoding.h"
#include "support/database_undo_env.h"
#include "support/test_data_guard.h"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace {

struct BytesCase {
    const char* name;
    const char* file; // below gerbv/example, imported into layer 1 and selected
    // Imported into layer 2 and left unselected (null: none).
    const char* unselected_file;
    // Runs the command; its result must show that it changed the job.
    std::function<bool()> act;
};

class UndoJobBytes : public UndoTestEnv, public ::testing::WithParamInterface<BytesCase> {
protected:
    void SetUp() override {
        UndoTestEnv::SetUp();
        keep_reports_out_of_test_data();
        g_tool_table.reset();
        clear_dcode_table();
        g_transcode_report.begin("test");
        install_selection_edit_undo_actions();
    }
    void TearDown() override {
        g_tool_table.reset();
        UndoTestEnv::TearDown();
    }
    static void import_board(const char* file, const char* unselected_file) {
        init_gerber_options(g_import_options, true);
        g_import_kind = 0;
        const std::string path = std::string(QUILLON_TESTDATA_DIR) + "/gerbv/example/" + file;
        ASSERT_TRUE(import_gerber_file(path.c_str(), 1)) << path;
        if (unselected_file) {
            const std::string other =
                std::string(QUILLON_TESTDATA_DIR) + "/gerbv/example/" + unselected_file;
            ASSERT_TRUE(import_gerber_file(other.c_str(), 2)) << other;
        }
        select_all(true);
        if (unselected_file)
            deselect_layer(2);
        clear_undo();
    }
    // The job image of no layer: the setup, the tool table and the D-code table.
    static std::vector<uint8_t> table_bytes() {
        std::vector<uint8_t> image;
        EXPECT_TRUE(save_job_image(image, 14, 0, LAYER_CHOOSER_BASE()));
        return image;
    }
    // The whole job image: setup, tables and every element of every layer in file order.
    static std::vector<uint8_t> job_bytes() {
        std::vector<uint8_t> image;
        EXPECT_TRUE(save_job_image(image, 14, 0, LAYER_CHOOSER_BASE::all_layers()));
        return image;
    }
    // The first differing byte, for the failure message.
    static std::string first_difference(const std::vector<uint8_t>& a,
                                        const std::vector<uint8_t>& b) {
        size_t i = 0;
        while (i < a.size() && i < b.size() && a[i] == b[i])
            ++i;
        return "sizes " + std::to_string(a.size()) + " and " + std::to_string(b.size()) +
               ", first difference at byte " + std::to_string(i);
    }
};

void PrintTo(const BytesCase& c, std::ostream* os) {
    *os << c.name;
}

TEST_P(UndoJobBytes, UndoSavesTheTablesAsBefore) {
    const BytesCase& c = GetParam();
    import_board(c.file, c.unselected_file);
    const std::vector<uint8_t> before = table_bytes();
    const std::vector<std::string> elements = job_signature();
    ASSERT_GT(elements.size(), 10u);
    ASSERT_TRUE(c.act()) << c.name << " changed nothing";
    ASSERT_NE(job_signature(), elements) << c.name << " left the elements as they were";
    ASSERT_TRUE(undo_last_step());
    const std::vector<uint8_t> after = table_bytes();
    EXPECT_TRUE(after == before) << first_difference(before, after);
    EXPECT_EQ(job_signature(), elements);
    EXPECT_FALSE(undo_available());
}

TEST_P(UndoJobBytes, UndoSavesTheWholeJobAsBefore) {
    const BytesCase& c = GetParam();
    import_board(c.file, c.unselected_file);
    const std::vector<uint8_t> before = job_bytes();
    ASSERT_TRUE(c.act()) << c.name << " changed nothing";
    ASSERT_TRUE(undo_last_step());
    const std::vector<uint8_t> after = job_bytes();
    EXPECT_TRUE(after == before) << first_difference(before, after);
}

// Pads To Holes makes a drill D code (from D2000) and a tool for every round D code: the twins
// and their tools go again with Undo.
bool pads_to_holes() {
    return transcode_pads_and_holes(1, LAYER_CHOOSER_BASE::all_layers()) > 0;
}

bool unique_shapes() {
    return consolidate_similar_dcodes(0, k_unique_other_shapes | k_unique_drill_tools) > 0;
}

// The selection moves onto a new D code (chosen before the step, as Ctrl+T's picker makes it);
// from several D codes it keeps no aperture of its own and is no part of the saved job.
bool transcode_to_new_dcode() {
    DIX_DESC* target = get_or_create_dcode_rec(next_free_dcode_number(900));
    return target && transcode_selection_to_dcode(g_dcode_table.slot_of(target)) > 0;
}

// Rectangular pads at 30 degrees take new D codes; with the whole job selected their apertures
// turn in place instead.
bool rotate_by_30() {
    return rotate_or_mirror_selection(1000, 2000, false, 30, false, "") > 0;
}

bool mirror_in_y() {
    return rotate_or_mirror_selection(0, 500, true, 0, false, "") > 0;
}

bool move_selection() {
    transform_offset = lPOINT(12345, -6789);
    return move_or_copy_selection(k_move_by_offset, 0) > 0;
}

bool copy_selection() {
    transform_offset = lPOINT(-40000, 250);
    return move_or_copy_selection(k_copy_by_offset, 0) > 0;
}

bool transfer_selection() {
    return move_or_copy_selection(k_transfer_to_layers, 7) > 0;
}

bool replicate_selection() {
    return move_or_copy_selection(k_replicate_to_layers, 9) > 0;
}

bool absolute_origin() {
    return set_absolute_origin(100000, -20000, 2);
}

// Scale by 2 about the origin, the D codes following (shared ones transcoded into 200-250).
bool scale_by_two() {
    g_scale_params = SCALE_PARAMS();
    g_scale_params.x_factor = g_scale_params.y_factor = 2;
    g_scale_params.origin_mode = 2;
    g_app_settings.set(settings_field::scale_flags, k_scale_dcodes_flag);
    const int n = scale_selection(200, 250);
    g_app_settings.set(settings_field::scale_flags, uint8_t(0));
    return n > 0;
}

bool swell_by_two_mil() {
    g_swell_params = SWELL_PARAMS();
    g_swell_params.length = VALUE_WITH_UNITS(2.0, k_unit_mil);
    return swell_selection(200, 1000);
}

// A polygon edit as its menu row runs it: one step, the replacements committed.
bool polygon_edit(int op) {
    UndoStepScope undo;
    POLYGON_EDIT_COUNTS counts;
    if (!run_polygon_edit(op, counts))
        return false;
    commit_pending(true, false);
    return counts.visited > 0;
}

const BytesCase k_cases[] = {
    {"PadsToHolesOnRs232Top", "orcad/rs232_cm.top", nullptr, pads_to_holes},
    {"UniqueShapesOnEkf2Inner", "ekf2/l1.grb", nullptr, unique_shapes},
    {"TranscodeSelectionOnRs232Bottom", "orcad/rs232_cm.bot", nullptr, transcode_to_new_dcode},
    {"RotateSelectionOnRs232Top", "orcad/rs232_cm.top", "orcad/rs232_cm.bot", rotate_by_30},
    {"RotateWholeRs232Top", "orcad/rs232_cm.top", nullptr, rotate_by_30},
    {"MirrorSelectionOnRs232Top", "orcad/rs232_cm.top", "orcad/rs232_cm.bot", mirror_in_y},
    {"MoveSelectionOnRs232Top", "orcad/rs232_cm.top", "orcad/rs232_cm.bot", move_selection},
    {"CopySelectionOnRs232Top", "orcad/rs232_cm.top", "orcad/rs232_cm.bot", copy_selection},
    {"TransferSelectionOnRs232Top", "orcad/rs232_cm.top", "orcad/rs232_cm.bot", transfer_selection},
    {"ReplicateSelectionOnRs232Top", "orcad/rs232_cm.top", nullptr, replicate_selection},
    {"AbsoluteOriginOnRs232", "orcad/rs232_cm.top", "orcad/rs232_cm.bot", absolute_origin},
    {"ScaleSelectionOnRs232Top", "orcad/rs232_cm.top", "orcad/rs232_cm.bot", scale_by_two},
    {"SwellSelectionOnRs232Bottom", "orcad/rs232_cm.bot", "orcad/rs232_cm.top", swell_by_two_mil},
    {"SkeletonsOnMentorArtwork", "Mentor-BoardStation/artwork_1.grb", nullptr,
     [] { return polygon_edit(k_polygon_op_skeleton); }},
    {"InscribedPadsOnMentorArtwork", "Mentor-BoardStation/artwork_1.grb", nullptr,
     [] { return polygon_edit(k_polygon_op_inscribed_pad); }},
};

INSTANTIATE_TEST_SUITE_P(Commands, UndoJobBytes, ::testing::ValuesIn(k_cases),
                         [](const auto& info) { return std::string(info.param.name); });

// A step that defines D codes and changes a tool without recording either: Undo takes the new
// D codes out and gives the tool its diameter and type back.
TEST_F(UndoJobBytes, AStepThatRecordsNoTablesStillUndoesThem) {
    define_dcode(circle(500), 20);
    pad(0, 1, 1, slot(20), 0, 0);
    TOOL_DESC tool;
    tool.tool = 7;
    tool.diameter = 1234;
    tool.type = k_tool_plated;
    ASSERT_TRUE(g_tool_table.set_tool(tool));
    const std::vector<uint8_t> before = table_bytes();
    {
        UndoStepScope step;
        ASSERT_TRUE(define_dcode(circle(700), 21));
        ASSERT_TRUE(define_dcode(circle(900), 20));
        TOOL_DESC changed = tool;
        changed.diameter = 4321;
        changed.type = k_tool_nonplated;
        ASSERT_TRUE(g_tool_table.set_tool(changed));
    }
    ASSERT_TRUE(undo_available());
    ASSERT_TRUE(undo_last_step());
    EXPECT_EQ(find_dcode(21), nullptr);
    ASSERT_NE(find_dcode(20), nullptr);
    EXPECT_EQ(find_dcode(20)->aperture.x, 500);
    EXPECT_EQ(g_tool_table.diameters[7], 1234);
    EXPECT_EQ(g_tool_table.types[7], k_tool_plated);
    EXPECT_TRUE(table_bytes() == before);
}

// A step that changes no table and no element leaves no undo step.
TEST_F(UndoJobBytes, AStepThatChangesNothingLeavesNoStep) {
    define_dcode(circle(500), 20);
    {
        UndoStepScope step;
        ASSERT_TRUE(define_dcode(circle(500), 20));
    }
    EXPECT_FALSE(undo_available());
}

} // namespace
