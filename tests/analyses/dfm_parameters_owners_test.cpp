// The parameters file's sections of other operations reach those operations: restored through
// RestoreParametersFromFile, silkscreen clipping and the swell of the selection then run on a
// real board exactly as with the same values given directly, and the draw-to-flash, netlist and
// swell values land where their commands read them. A file that fails leaves them all as they
// were.
#include "analyses/dfm/DFM_PARAMETERS.h"
#include "analyses/drc/board_layer_netlist.h"
#include "analyses/silkscreen/silkscreen_clipping.h"
#include "database/DCODE_TABLE.h"
#include "database/EL_COUNTER.h"
#include "database/ELEMENT_TABLE.h"
#include "database/REGION.h"
#include "database/element_items.h"
#include "foundation/units.h"
#include "database/element_counts.h"
#include "database/selection_moves.h"
#include "database/undo_execution.h"
#include "database/undo_recording.h"
#include "editing/scale_swell.h"
#include "fabrication/draw_to_flash.h"
#include "fabrication/single_shape.h"
#include "foundation/messages.h"
#include "layers_dcodes/TRANSCODE_REPORT.h"
#include "support/imported_board_env.h"
#include "support/imported_test_copy.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <string>

namespace {

namespace f = settings_field;

// Mils in database units.
int32_t mil(double x) {
    // Rounds to the nearest unit instead of truncating, so fractional lengths such as 0.1 or 0.5
    // mil compare equal to the stored whole database units.
    return int32_t(std::lround(x * db_units_per(k_unit_mil)));
}

// The operations' own state that the file may change, put back after each test.
struct OWNER_STATE {
    // The member initializers copy the live globals, so constructing an OWNER_STATE is the act of
    // taking the snapshot. An operation's state added to the parameters file needs a member here
    // and a line in restore(), or its value leaks into the next test.
    APP_SETTINGS settings = g_app_settings;
    SILK_CLIP_LENGTHS silk = g_silk_clip;
    SWELL_PARAMS swell = g_swell_params;
    uint8_t guided = g_drawn_pad_guided;
    DTOF_PARAMS dtof = dtof_params();
    DFM_JSON_RUNTIME runtime = g_dfm_json_runtime;
    void restore() const {
        g_app_settings = settings;
        g_silk_clip = silk;
        g_swell_params = swell;
        g_drawn_pad_guided = guided;
        set_dtof_params(dtof);
        // Assigned a second time so that the saved settings stand last, after the set_dtof_params
        // call; the draw-to-flash start D code is held both in those parameters and in the
        // settings.
        g_app_settings = settings;
        g_dfm_json_runtime = runtime;
    }
};

class DfmParametersOwners : public ImportedBoardEnv {
protected:
    // The snapshot is taken after the base fixture has set up its environment, and TearDown undoes
    // the two in the opposite order.
    void SetUp() override {
        ImportedBoardEnv::SetUp();
        saved_ = std::make_unique<OWNER_STATE>();
    }
    void TearDown() override {
        saved_->restore();
        ImportedBoardEnv::TearDown();
    }
    // Writes the text as a parameters file and restores it through the automation entry.
    bool restore(const std::string& text) {
        const std::string path = folder.file("parameters.json");
        // The temporary stream is destroyed at the end of this statement, which flushes and closes
        // the file before it is read back. The file name is fixed, so a second call in one test
        // replaces the first text.
        std::ofstream(path) << text;
        return restore_parameters_from_file(path.c_str());
    }
    // Loads the board on layer 1 and its silkscreen on layer 2, the pair of layers the clipping
    // test passes on. Callers wrap it in ASSERT_NO_FATAL_FAILURE because a failed ASSERT here
    // returns from this helper only, not from the test.
    void load_orcad() {
        ASSERT_NO_FATAL_FAILURE(import_gerber_test_copy(folder, "gerbv/example/orcad/rs232_cm.top", 1));
        ASSERT_NO_FATAL_FAILURE(import_gerber_test_copy(folder, "gerbv/example/orcad/rs232_cm.sst", 2));
    }
    // Joins the layer's element counts into one comparable string: counts 3, 0 and 5 give
    // "3/0/5/". The separator keeps 1, 12 apart from 11, 2. It compares how many elements of each
    // kind there are, not where they lie.
    static std::string layer_signature(int layer) {
        const ELEMENT_COUNTS c = layer_kind_counts_both(layer, false);
        std::string out;
        for (int32_t n : c.n)
            out += std::to_string(n) + "/";
        return out;
    }
    // Held by pointer because the snapshot must be made in SetUp, not when the fixture object is
    // constructed.
    std::unique_ptr<OWNER_STATE> saved_;
};

const char* const k_silk = R"({"ClipSilkScreen": {"options": 2, "method": 1,
    "deleteShorterThan": "3 mil", "clearance": "8 mil"}})";

TEST_F(DfmParametersOwners, SilkscreenClippingRunsWithTheRestoredValues) {
    ASSERT_NO_FATAL_FAILURE(load_orcad());
    ASSERT_TRUE(restore(k_silk)) << g_last_error_text.GetString();
    EXPECT_EQ(g_silk_clip.clearance, mil(8));
    EXPECT_EQ(g_silk_clip.delete_shorter_than, mil(3));
    EXPECT_EQ(g_app_settings.get(f::silk_clip_method), 1);
    EXPECT_EQ(g_app_settings.get(f::silk_clip_flags), 2);
    // The command's run takes the stored values: the same result as the values given directly
    // on a fresh copy of the board.
    const int by_file = clip_silkscreen_traces(1, 2);
    // A positive result is required first, otherwise two runs that both clipped nothing would
    // count as equal.
    ASSERT_GT(by_file, 0) << g_last_error_text.GetString();
    const std::string silk_by_file = layer_signature(2);
    // The first run has altered layer 2, so the direct run needs the board imported again;
    // clipping already clipped silkscreen would not be comparable.
    clear_database(true, false);
    ASSERT_NO_FATAL_FAILURE(load_orcad());
    const int direct = ClipSilkscreenTraces(1, 2, 8.0, 3.0, 0, 1);
    EXPECT_EQ(by_file, direct);
    EXPECT_EQ(silk_by_file, layer_signature(2));
}

TEST_F(DfmParametersOwners, SwellOfARealLayerUsesTheRestoredAmountAndRange) {
    clear_undo();
    set_undo_memory_limit(k_undo_memory_ceiling);
    ASSERT_NO_FATAL_FAILURE(
        import_gerber_test_copy(folder, "gerbv/example/orcad/rs232_cm.smt", 1));
    ASSERT_TRUE(restore(R"({"SwellSelection": {"transcodeTo": "500-600", "swellAmount": "2 mil",
        "transcodeAll": true, "roundedCornersForPolygons": false}})"))
        << g_last_error_text.GetString();
    EXPECT_FALSE(g_swell_params.is_percent);
    EXPECT_DOUBLE_EQ(g_swell_params.length.value, 2.0);
    EXPECT_EQ(g_swell_params.length.unit, k_unit_mil);
    select_all(true);
    // Filled before the swell, since the old sizes are needed afterwards. Elements that share a D
    // code write the same entry again, so the map ends up with one entry per D code in use.
    std::map<int, int32_t> sizes; // D code of the selected elements -> X size before
    for (SUBLAYER* sub = ELEMENT_TABLES[1].layers[1].head; sub; sub = sub->next)
        for (REGION* r = sub->first; r; r = r->next)
            if (r->kind <= KIND_ARC)
                sizes[g_dcode_table.entries[r->slot].number] = g_dcode_table.entries[r->slot].aperture.x;
    // Needs at least two D codes, so that the report comparison below covers more than a single
    // transcode.
    ASSERT_GT(sizes.size(), 1u);
    const DC_RANGE range = swell_range();
    ASSERT_EQ(range.first, 500);
    ASSERT_EQ(range.last, 600);
    ASSERT_TRUE(swell_selection(range.first, range.last)) << g_last_error_text.GetString();
    // Every used D code went to one of the range, 2 mil larger.
    const std::vector<CString>& lines = g_transcode_report.lines();
    // One report line per D code in use: none skipped and none reported twice.
    ASSERT_EQ(lines.size(), sizes.size());
    for (const CString& line : lines) {
        int from = 0, to = 0;
        ASSERT_EQ(std::sscanf(line.GetString(), "D%d --> D%d", &from, &to), 2) << line.GetString();
        EXPECT_GE(to, 500);
        EXPECT_LE(to, 600);
        ASSERT_NE(find_dcode(to), nullptr);
        // The amount is added once to the whole X size, not once per side: a 50 mil aperture
        // becomes 52 mil, not 54.
        EXPECT_EQ(find_dcode(to)->aperture.x, sizes[from] + mil(2)) << line.GetString();
    }
    clear_undo();
}

TEST_F(DfmParametersOwners, DrawToFlashAndNetlistValuesLandWhereTheirCommandsReadThem) {
    ASSERT_TRUE(restore(R"({
        "ConvertToPads": {"dCode": 321, "tolerance": "0.5 mil"},
        "ConvertToPadsGlobal": {"options": 3, "method": 1, "margin": "1 mil",
            "resolution": "0.1 mil", "minSize": "4 mil", "maxSize": "80 mil", "tolerance": "0.2 mil"},
        "ConvertToPadsSingle": {"options": 65, "oldShapesMode": 2, "useFirstUnused": false},
        "Netlist": {"extractOptions": 33, "exportOptions": 256, "minNetSeparation": 1.5,
            "verticalAdjacencySeparation": 2, "minPlaneSize": 3, "doVerticalAdjacency": true}})"))
        << g_last_error_text.GetString();
    // The tolerance here comes from ConvertToPads (0.5 mil), while the one in ConvertToPadsGlobal
    // (0.2 mil) goes to the settings. The two differ in the text so that a mix-up would show.
    const DTOF_PARAMS single = dtof_params();
    EXPECT_EQ(single.pad_dcode, 321);
    EXPECT_EQ(single.tolerance, mil(0.5));
    EXPECT_EQ(single.options, 65);
    // Mode 2 of oldShapesMode is the choice that keeps the old shapes.
    EXPECT_EQ(single.action, k_old_keep);
    EXPECT_EQ(single.pad_dcode_choice, 0);
    // The one dCode value reaches two places: the single-shape parameters and the start D code in
    // the settings.
    EXPECT_EQ(g_app_settings.get(f::drawn_pads_start_dcode), 321);
    EXPECT_EQ(g_app_settings.get(f::drawn_pads_flags), 3u);
    EXPECT_EQ(g_drawn_pad_guided, 1);
    EXPECT_EQ(g_app_settings.get(f::drawn_pads_from_size).to_db(), mil(4));
    EXPECT_EQ(g_app_settings.get(f::drawn_pads_to_size).to_db(), mil(80));
    EXPECT_EQ(g_app_settings.get(f::drawn_pads_margin).to_db(), mil(1));
    EXPECT_EQ(g_app_settings.get(f::drawn_pads_resolution).to_db(), mil(0.1));
    EXPECT_EQ(g_app_settings.get(f::drawn_pads_tolerance).to_db(), mil(0.2));
    EXPECT_EQ(g_app_settings.get(netlist_settings::word1), 33);
    EXPECT_EQ(g_app_settings.get(netlist_settings::word2), 256);
    EXPECT_DOUBLE_EQ(g_dfm_json_runtime.netlist_min_net_separation, 1.5);
    // The single-shape choice back on.
    ASSERT_TRUE(restore(R"({"ConvertToPadsSingle": {"options": 64, "oldShapesMode": 0,
        "useFirstUnused": true}})"));
    EXPECT_EQ(dtof_params().pad_dcode_choice, 1);
    EXPECT_EQ(dtof_params().tolerance, mil(0.5)) << "a section not in the file keeps its values";
}

// The text holds the sections without the outer braces, because the test puts a valid section in
// front and adds the closing brace. The error part is matched as a substring of the last error.
struct OwnerBadCase {
    const char* name;
    const char* text;
    const char* error_part;
};

class DfmParametersOwnersBad : public DfmParametersOwners,
                               public ::testing::WithParamInterface<OwnerBadCase> {};

TEST_P(DfmParametersOwnersBad, NamesTheKeyAndChangesNoOwner) {
    // These starting values differ from what the case texts would store, so a section applied
    // before the failure shows up below.
    g_silk_clip = {1234, 567};
    g_swell_params.is_percent = true;
    g_swell_params.percent = 7;
    g_drawn_pad_guided = 0;
    // Taken after the values above are set, so its settings image is the state the failed restore
    // must leave.
    const OWNER_STATE before;
    // The section before the bad one is valid: nothing of it may stay either.
    const std::string text =
        std::string(R"({"ConvertToPadsGlobal": {"options": 3, "method": 1}, )") +
        GetParam().text + "}";
    EXPECT_FALSE(restore(text));
    EXPECT_NE(std::string(g_last_error_text.GetString()).find(GetParam().error_part),
              std::string::npos)
        << g_last_error_text.GetString();
    EXPECT_EQ(g_silk_clip.clearance, 1234);
    EXPECT_EQ(g_silk_clip.delete_shorter_than, 567);
    EXPECT_TRUE(g_swell_params.is_percent);
    EXPECT_EQ(g_swell_params.percent, 7);
    EXPECT_EQ(g_drawn_pad_guided, 0);
    // Compares the whole settings image byte by byte, so a change to a field not named in this
    // test is caught too.
    EXPECT_EQ(std::memcmp(before.settings.image(), g_app_settings.image(), APP_SETTINGS::k_image_size),
              0);
}

// In each case a valid section also stands before the bad one within the text: clipping before a
// bad swell, or swell before a negative clearance. The case name becomes part of the test name, so
// it must be unique and use only letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, DfmParametersOwnersBad,
    ::testing::Values(
        OwnerBadCase{"ReversedRange",
                     R"("ClipSilkScreen": {"options": 1, "method": 1,
                        "deleteShorterThan": "1 mil", "clearance": "2 mil"}, "SwellSelection": {"transcodeTo": "600-500", "swellAmount": "1 mil",
                        "transcodeAll": true, "roundedCornersForPolygons": false})",
                     "\"600-500\" is not a valid D Code range"},
        OwnerBadCase{"RangeBelowTheFirstDCode",
                     R"("ClipSilkScreen": {"options": 1, "method": 1,
                        "deleteShorterThan": "1 mil", "clearance": "2 mil"}, "SwellSelection": {"transcodeTo": "1-3", "swellAmount": "1 mil",
                        "transcodeAll": true, "roundedCornersForPolygons": false})",
                     "is not a valid D Code range"},
        OwnerBadCase{"PercentWithText",
                     R"("ClipSilkScreen": {"options": 1, "method": 1,
                        "deleteShorterThan": "1 mil", "clearance": "2 mil"}, "SwellSelection": {"transcodeTo": "D200", "swellAmount": "5% more",
                        "transcodeAll": true, "roundedCornersForPolygons": false})",
                     "\"5% more\" is not a valid percentage"},
        OwnerBadCase{"HugeAmount",
                     R"("ClipSilkScreen": {"options": 1, "method": 1,
                        "deleteShorterThan": "1 mil", "clearance": "2 mil"}, "SwellSelection": {"transcodeTo": "All", "swellAmount": "2000 inch",
                        "transcodeAll": true, "roundedCornersForPolygons": false})",
                     "is not a valid swell amount"},
        OwnerBadCase{"NegativeClearance",
                     R"("SwellSelection": {"transcodeTo": "D200", "swellAmount": "1 mil",
                        "transcodeAll": true, "roundedCornersForPolygons": false},
                        "ClipSilkScreen": {"options": 0, "method": 0, "deleteShorterThan": "0",
                        "clearance": "-2 mil"})",
                     "\"clearance\": the length must not be negative"}),
    [](const ::testing::TestParamInfo<OwnerBadCase>& info) { return info.param.name; });

// The text also checks leniency: "all" in lower case, and spaces around a negative percentage,
// which is kept with its sign and fraction.
TEST_F(DfmParametersOwners, APercentageAndAllAreKeptAsTheSwellDialogKeepsThem) {
    ASSERT_TRUE(restore(R"({"SwellSelection": {"transcodeTo": "all", "swellAmount": " -12.5% ",
        "transcodeAll": false, "roundedCornersForPolygons": true}})"))
        << g_last_error_text.GetString();
    EXPECT_TRUE(g_swell_params.is_percent);
    EXPECT_DOUBLE_EQ(g_swell_params.percent, -12.5);
    // "All" is the job's D codes (every D-code number while the job has none).
    ASSERT_GT(g_dcode_table.count, 0);
    // The first and last index entries serve as the ends of the range, which relies on the index
    // being in D-code number order.
    EXPECT_EQ(swell_range().first, g_dcode_table.index[0].number);
    EXPECT_EQ(swell_range().last, g_dcode_table.index[g_dcode_table.count - 1].number);
    // With transcodeAll false and rounded corners true, the two low bits must read 2: the lowest
    // clear, the next set. The mask leaves the other flags out of the check.
    EXPECT_EQ(g_app_settings.get(f::swell_flags) & 3, 2);
}

} // namespace
