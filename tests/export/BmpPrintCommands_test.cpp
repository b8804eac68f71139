// The window-free steps of File > Print To ".bmp" File: modes and button texts by command, the
// typed resolution, and the print over the job frame in the database's units.
#include "export/bmp_print_commands.h"

#include "database/aperture_services.h"
#include "support/database_test_env.h"
#include "support/export_bmp_checks.h"
#include "support/foundation_test_folder.h"
#include "support/foundation_units_scope.h"
#include "view/VIEW_OVERLAYS.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

TEST(BmpPrintCommands, CommandsSetTheirModeAndButtonTexts) {
    struct Case {
        unsigned id;
        int mode;
        const char* save_button;
        const char* layers_button;
    };
    const Case cases[] = {{33276, 0, "&Colors", "&Colors"},
                          {33277, 1, "&Colors", "&Colors"},
                          {33278, 2, nullptr, "&Options"},
                          {33279, 3, nullptr, "&Options"}};
    for (const Case& c : cases) {
        BMP_OUTPUT_STATE state;
        ASSERT_EQ(bmp_mode_of_command(c.id), c.mode);
        state.set_bmp_mode(bmp_mode_of_command(c.id));
        EXPECT_EQ(CString(bmp_options_button_text(state, false)), CString(c.save_button)) << c.id;
        EXPECT_EQ(CString(bmp_options_button_text(state, true)), CString(c.layers_button)) << c.id;
    }
    EXPECT_EQ(bmp_mode_of_command(33275), -1);
    EXPECT_EQ(bmp_mode_of_command(33280), -1);
    EXPECT_EQ(bmp_proposed_name("/jobs/board"), CString("/jobs/board.bmp"));
    EXPECT_EQ(bmp_resolution_group_title(true), CString("Resolution (dots/cm)"));
    EXPECT_EQ(bmp_resolution_group_title(false), CString("Resolution (dpi)"));
    EXPECT_EQ(bmp_resolution_text(1200), CString("1200"));
    EXPECT_EQ(bmp_resolution_text(118.11), CString("118.11"));
}

class BmpPrint : public DatabaseTestEnv {
protected:
    void SetUp() override {
        DatabaseTestEnv::SetUp();
        install_tool_diameters();
        saved_frame = job_frame();
        g_verbosity = 0;
    }
    void TearDown() override {
        set_frame_rect(saved_frame);
        g_dcode_table.entries[1].aperture.reset(k_shape_undefined);
        DatabaseTestEnv::TearDown();
    }
    lRECT saved_frame;
    TestFolder folder;
};

// A metric database: the resolution is in dots per centimetre, the file carries it in dots per
// inch, and frame mode covers the job frame, or the data when no frame is set.
TEST_F(BmpPrint, MetricDatabasePrintsTheJobFrameInDotsPerCentimetre) {
    UnitsScope units(1000, k_unit_mm);
    ASSERT_TRUE(METRIC_UNITS);
    const int32_t cm = static_cast<int32_t>(db_units_per(k_unit_cm));
    export_rect_aperture(1, cm, cm);
    pad(0, 1, 1, 1, cm / 2, cm / 2);
    BMP_OUTPUT_STATE state;
    state.set_bmp_mode(2);
    state.set_colour_choice(1);
    ASSERT_TRUE(apply_frame_bmp_options(state, true, "20"));

    ASSERT_TRUE(set_frame_rect(lRECT(0, 0, 2 * cm, cm)));
    const std::string framed = folder.file("framed.bmp");
    ASSERT_TRUE(print_bmp(state, framed.c_str()));
    EXPECT_EQ(state.per_centimetre, 1);
    BmpFacts facts = export_bmp_facts(framed);
    EXPECT_NEAR(facts.width, 40, 1);
    EXPECT_NEAR(facts.height, 20, 1);
    EXPECT_NEAR(double(facts.dark), 400.0, 40.0);
    EXPECT_EQ(facts.x_pels_per_meter, 2000); // 20 dots per cm

    ASSERT_TRUE(set_frame_rect(lRECT(0, 0, 0, 0)));
    const std::string data = folder.file("data.bmp");
    ASSERT_TRUE(print_bmp(state, data.c_str()));
    facts = export_bmp_facts(data);
    EXPECT_NEAR(facts.width, 20, 1);
    EXPECT_NEAR(facts.height, 20, 1);
}

TEST_F(BmpPrint, AnUnwritableFileIsReportedAsAFailure) {
    UnitsScope units(1000, k_unit_mil);
    export_rect_aperture(1, 1000, 1000);
    pad(0, 1, 1, 1, 0, 0);
    BMP_OUTPUT_STATE state;
    state.set_bmp_mode(2);
    state.resolution = 100;
    EXPECT_FALSE(print_bmp(state, folder.file("missing/folder/x.bmp").c_str()));
    // The reason follows on a second line: the file that cannot be written, and why.
    EXPECT_EQ(g_last_error_text,
              CString("Bitmap generation failed\nCan't write file '" +
                      folder.file("missing/folder/x.bmp") + "': No such file or directory"));
}

} // namespace
