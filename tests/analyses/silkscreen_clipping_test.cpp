// Silkscreen clipping by scratches on gerbv's orcad board: after the run no silkscreen of the top
// silk layer lies within the clearance (less a hundredth of it) of a top pad; layers that do not
// interfere report it and change nothing; the same layer twice and bad automation arguments are
// refused. The clipping method leaves no silkscreen trace it handles within the clearance of a pad
// (shapely's distances). Both methods again on KiCad's plot of its ecc83 demo board.
#include "analyses/silkscreen/silkscreen_clipping.h"
#include "database/LYDESC.h"
#include "database/aperture_services.h"
#include "foundation/messages.h"
#include "gerber_nc_import/IMPORT_OPTIONS.h"
#include "gerber_nc_import/IMPORT_TRANSFORM.h"
#include "polyops/polygon_offset.h"
#include "polysets/GRP_QT.h"
#include "support/boolean_engine_guard.h"
#include "support/database_test_dcode.h"
#include "support/foundation_test_folder.h"
#include "support/foundation_units_scope.h"
#include "support/imported_test_copy.h"
#include "support/imported_board_env.h"
#include "support/trimmed_copper_oracle.h"
#include "view/element_outline_sets.h"

#include <gtest/gtest.h>

#include "support/checkout_paths.h"
#include <cmath>
#include <filesystem>

namespace {

const std::string k_oracle =
    std::string(QUILLON_SOURCE_DIR) + "/tests/analyses/trimmed_copper_oracle.py";

class SilkscreenClipping : public ImportedBoardEnv {
protected:
    void SetUp() override {
        ImportedBoardEnv::SetUp();
        ASSERT_NO_FATAL_FAILURE(import_gerber_test_copy(folder, "gerbv/example/orcad/rs232_cm.top", 1));
        ASSERT_NO_FATAL_FAILURE(import_gerber_test_copy(folder, "gerbv/example/orcad/rs232_cm.sst", 2));
        g_app_settings.set(settings_field::silk_clip_flags, uint8_t(0));
    }
};

TEST_F(SilkscreenClipping, NoSilkscreenIsLeftWithinTheClearanceOfAPad) {
    const double clearance_mil = 8;
    const int n = ClipSilkscreen(1, 2, clearance_mil, 0.0, 0);
    ASSERT_GT(n, 0);
    EXPECT_NE(std::string(g_status_text.GetString()).find("corrected"), std::string::npos)
        << g_status_text.GetString();
    // The silkscreen as drawn (scratches taken out) against the pads grown by 99% of the
    // clearance: taking the grown pads away changes nothing.
    GRP_QT silk(2);
    silk.load_layer(false, true, false, 0);
    lPOLYGROUP_CHAIN area = silk.take_chain();
    silk.for_each_group([&](lPOLYGROUP* g) {
        lPOLYGROUP* copy = new lPOLYGROUP(*g);
        copy->next = nullptr;
        area.push_front(copy);
    });
    ASSERT_FALSE(area.is_empty());
    GRP_QT pads;
    build_layer_set(pads, 1, 3, nullptr, -1);
    lPOLYGROUP_CHAIN grown = pads.take_chain();
    offset_group_chain(grown, int(std::lround(2 * 0.99 * clearance_mil * g_db_units_per_mil)), false);
    lPOLYGROUP_CHAIN rest(area);
    subtract_chains(rest, grown, false);
    EXPECT_TRUE(group_chains_same_area(area, rest));
}

TEST_F(SilkscreenClipping, ClippedTracesKeepTheClearanceFromEveryPad) {
    ASSERT_EQ(std::system("/usr/bin/python3 -c 'import shapely' 2>/dev/null"), 0)
        << "python3-shapely is not installed (scripts/install-deps.sh)";
    const double clearance_mil = 8;
    const std::string pads = folder.file("pads.txt"), silk = folder.file("silk.txt");
    write_oracle_shapes(pads, 1, true, false);
    write_oracle_shapes(silk, 2, false, true, false);
    ASSERT_LT(shapely_oracle(k_oracle, pads, silk), clearance_mil * g_db_units_per_mil)
        << "the board's silkscreen comes near its pads";
    const int n = ClipSilkscreenTraces(1, 2, clearance_mil, 0.0, 0, 1);
    ASSERT_GT(n, 0);
    EXPECT_EQ(std::string(g_status_text.GetString()), std::to_string(n) + " traces changed");
    write_oracle_shapes(silk, 2, false, true, false);
    EXPECT_GE(shapely_oracle(k_oracle, pads, silk), 0.99 * clearance_mil * g_db_units_per_mil);
}

TEST_F(SilkscreenClipping, FarLayersAndBadArgumentsChangeNothing) {
    EXPECT_EQ(ClipSilkscreen(1, 1, 1.0, 0.0, 0), -1);
    EXPECT_EQ(ClipSilkscreen(0, 2, 1.0, 0.0, 0), -1);
    EXPECT_EQ(ClipSilkscreen(1, 2, -1.0, 0.0, 0), -1);
    EXPECT_EQ(ClipSilkscreenTraces(2, 2, 1.0, 0.0, 0, 1), -1);
    EXPECT_EQ(ClipSilkscreenTraces(1, 256, 1.0, 0.0, 0, 1), -1);
    EXPECT_EQ(ClipSilkscreenTraces(1, 2, 1.0, -2.0, 0, 1), -1);
    // Layer 3 holds one pad far away from the silkscreen.
    const int far = define_test_dcode(900, k_shape_circle, 1000, 0);
    const int32_t away = int32_t(std::lround(20000 * g_db_units_per_mil));
    pad(0, 3, 1, far, away, away);
    EXPECT_EQ(ClipSilkscreen(3, 2, 8.0, 0.0, 0), 0);
    EXPECT_EQ(std::string(g_status_text.GetString()), "No interfering elements found in layer 2");
}

// KiCad's own plot of its ecc83 demo board (tests/app/data/kicad_ecc83, made once by
// scripts/plot_kicad_board.py): front copper pads and front silkscreen.
class SilkscreenClippingKicad : public ImportedBoardEnv {
protected:
    void SetUp() override {
        ImportedBoardEnv::SetUp();
        ASSERT_NO_FATAL_FAILURE(import_plot("ecc83-pp-F_Cu.gbr", 1));
        ASSERT_NO_FATAL_FAILURE(import_plot("ecc83-pp-F_Silkscreen.gbr", 2));
        g_app_settings.set(settings_field::silk_clip_flags, uint8_t(0));
    }
    void import_plot(const char* name, int layer) {
        const std::string source =
            std::string(QUILLON_SOURCE_DIR) + "/tests/app/data/kicad_ecc83/" + name;
        const std::string copy = folder.file(name);
        std::filesystem::copy_file(source, copy, std::filesystem::copy_options::overwrite_existing);
        ASSERT_TRUE(import_gerber_file(copy.c_str(), layer)) << g_last_error_text.GetString();
    }
};

TEST_F(SilkscreenClippingKicad, ClippedTracesKeepTheClearanceFromEveryPad) {
    ASSERT_EQ(std::system("/usr/bin/python3 -c 'import shapely' 2>/dev/null"), 0)
        << "python3-shapely is not installed (scripts/install-deps.sh)";
    const double clearance_mil = 8;
    const std::string pads = folder.file("pads.txt"), silk = folder.file("silk.txt");
    write_oracle_shapes(pads, 1, true, false);
    write_oracle_shapes(silk, 2, false, true, false);
    ASSERT_LT(shapely_oracle(k_oracle, pads, silk), clearance_mil * g_db_units_per_mil)
        << "the board's silkscreen comes near its pads";
    // The trace method: every straight round-brush trace it handles keeps the clearance.
    ASSERT_GT(ClipSilkscreenTraces(1, 2, clearance_mil, 0.0, 0, 1), 0);
    write_oracle_shapes(silk, 2, false, true, false);
    EXPECT_GE(shapely_oracle(k_oracle, pads, silk), 0.99 * clearance_mil * g_db_units_per_mil);
}

TEST_F(SilkscreenClippingKicad, ScratchesLeaveNoSilkscreenWithinTheClearance) {
    const double clearance_mil = 8;
    ASSERT_GT(ClipSilkscreen(1, 2, clearance_mil, 0.0, 0), 0);
    GRP_QT silk(2);
    silk.load_layer(false, true, false, 0);
    lPOLYGROUP_CHAIN area = silk.take_chain();
    silk.for_each_group([&](lPOLYGROUP* g) {
        lPOLYGROUP* copy = new lPOLYGROUP(*g);
        copy->next = nullptr;
        area.push_front(copy);
    });
    ASSERT_FALSE(area.is_empty());
    GRP_QT pad_set;
    build_layer_set(pad_set, 1, 3, nullptr, -1);
    lPOLYGROUP_CHAIN grown = pad_set.take_chain();
    offset_group_chain(grown, int(std::lround(2 * 0.99 * clearance_mil * g_db_units_per_mil)), false);
    lPOLYGROUP_CHAIN rest(area);
    subtract_chains(rest, grown, false);
    EXPECT_TRUE(group_chains_same_area(area, rest));
}

} // namespace
