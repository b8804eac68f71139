// A step-and-repeat block exported as such renders in gerbv like its ungrouped copies: gerbv's
// rs232_cm.top, selected whole, becomes a 3 x 2 block (a 100 mil gap between the images); layer 1
// is written once with the block (%SR) and once after Ungroup, and the two pictures agree.
#include "database/ELEMENT_TABLE.h"
#include "database/selection_moves.h"
#include "editing/step_repeat.h"
#include "export/gerber_export.h"
#include "foundation/units.h"
#include "gerber_nc_import/IMPORT_OPTIONS.h"
#include "gerber_nc_import/import_dispatch.h"
#include "support/database_undo_env.h"
#include "support/foundation_test_folder.h"
#include "support/test_data_guard.h"

#include "../export/gerbv_render.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

class StepRepeatGerbv : public UndoTestEnv {
protected:
    void SetUp() override {
        UndoTestEnv::SetUp();
        ASSERT_EQ(std::system("gerbv --version > /dev/null 2>&1"), 0) << "gerbv is not installed";
        keep_reports_out_of_test_data();
        clear_dcode_table();
        init_gerber_options(g_import_options, true);
        g_import_kind = 0;
        const std::string path =
            std::string(QUILLON_TESTDATA_DIR) + "/gerbv/example/orcad/rs232_cm.top";
        ASSERT_TRUE(import_gerber_file(path.c_str(), 1)) << path;
        clear_undo();
    }

    // Layer 1 as RS-274X in `name`; the file's text.
    std::string export_layer(const char* name, bool step_repeat_codes) {
        GERBER_EXPORT_REQUEST r;
        r.kind = EXPORT_RS274X;
        r.folder = folder.path().string().c_str();
        EXPORT_LAYER l;
        l.layer = 1;
        l.name = name;
        l.type = 5;
        r.layers = {l};
        r.quiet = true;
        r.settings.time_stamp_header = false;
        r.settings.step_repeat_codes = step_repeat_codes;
        const GERBER_EXPORT_RESULT result = export_layers(r);
        EXPECT_TRUE(result.ok) << g_last_error_text.GetString();
        return folder.read(name);
    }

    RENDERED_IMAGE render(const char* name, const lRECT& box) {
        const double inch = db_units_per(k_unit_inch);
        return render_with_gerbv(folder.file(name), folder.file(std::string(name) + ".png"), 200,
                                 box.width() / inch + 0.2, box.height() / inch + 0.2,
                                 box.xmin / inch - 0.1, box.ymin / inch - 0.1);
    }

    TestFolder folder;
};

TEST_F(StepRepeatGerbv, ABlockRendersLikeItsUngroupedCopies) {
    ASSERT_GT(select_all(true), 0);
    const int32_t gap = int32_t(db_units_per(k_unit_inch) / 10);
    const int id = step_and_repeat_selection(3, 2, gap, gap, SR_TO_EDGES, false);
    ASSERT_GT(id, 0);
    deselect_all();
    const lRECT box = ELEMENT_TABLES[0].extent(true, false, true);
    ASSERT_FALSE(box.is_inverted());

    const std::string with_block = export_layer("block.gbr", true);
    EXPECT_NE(with_block.find("%SRX3Y2"), std::string::npos);
    ASSERT_TRUE(ungroup_sr_blocks(0));
    EXPECT_EQ(selected_sr_block(), nullptr);
    const std::string copies = export_layer("copies.gbr", true);
    EXPECT_EQ(copies.find("%SRX3Y2"), std::string::npos);
    // Ungrouping left the same extent.
    EXPECT_EQ(ELEMENT_TABLES[0].extent(true, false, true), box);

    const RENDERED_IMAGE a = render("block.gbr", box);
    const RENDERED_IMAGE b = render("copies.gbr", box);
    ASSERT_GT(a.dark_count(), 10000);
    ASSERT_EQ(a.width, b.width);
    ASSERT_EQ(a.height, b.height);
    // The six images are all there: six times the dark pixels of one, within edge rounding.
    EXPECT_LT(double(differing_pixels(a, b)), 0.001 * double(a.dark_count()))
        << differing_pixels(a, b) << " of " << a.dark_count();
}

} // namespace
