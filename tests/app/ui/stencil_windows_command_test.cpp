// Special Modules > Stencil Apertures > Windows... over the running program and a real board:
// the sheet "Stencil Windows" refuses a gap in percent, a reduce/expand value whose normal form
// does not fit its slot and a radius of 0 (each keeping the sheet open), accepts 5% and -10mil,
// splits the selected paste pads of 8bit-mixtape into windows, Edit > Undo gives back the pads,
// and the values are there again after a restart.
#include "stencil_sheet_env.h"

#include "app/dialogs/CPropertySheet.h"
#include "app/stencil_commands.h"
#include "database/db_lengths.h"
#include "database/element_visits.h"
#include "database/job_file.h"
#include "stencil/stencil_apply.h"
#include "stencil/stencil_settings.h"
#include "stencil/ui/stencil_pages.h"

#include <QLineEdit>
#include <QMessageBox>
#include <QRadioButton>
#include <QTimer>

namespace {

const std::string k_mixtape = QUILLON_TESTDATA_DIR "/tracespace/boards/8bit-mixtape";

class StencilWindowsCommandTest : public StencilSheetEnv {
protected:
    static int count_kind(int table, int layer, int kind) {
        int n = 0;
        for (SUBLAYER* s = ELEMENT_TABLES[table].layers[layer].head; s; s = s->next)
            for (REGION* r = s->first; r; r = r->next)
                if (r->kind == kind)
                    n += r->item_count();
        return n;
    }
};

TEST_F(StencilWindowsCommandTest, SheetRefusesBadValuesSplitsPadsAndKeepsItsValues) {
    open_board_copy(k_mixtape, "mixtape");
    ASSERT_FALSE(HasFatalFailure());
    const int paste = layer_named(".gtp");
    ASSERT_GT(paste, 0);
    const int pads = count_kind(0, paste, KIND_PAD);
    ASSERT_GT(pads, 10);
    // Nothing selected: the row is disabled.
    app->main_frame()->update_menu_states();
    EXPECT_FALSE(app->main_frame()->action(k_cmd_stencil_windows)->isEnabled());
    ASSERT_GE(select_layer(0, paste), pads); // pads and the regions of the layer
    const auto before = layer_dcode_signature();
    const auto all_polygons = [&] {
        return count_kind(0, paste, KIND_POLYGON) + count_kind(1, paste, KIND_POLYGON);
    };
    const int polygons_before = all_polygons();

    int opened = 0;
    g_modal_driver = [&](QDialog& dialog) {
        ++opened;
        auto& sheet = dynamic_cast<CPropertySheet&>(dialog);
        EXPECT_EQ(sheet.windowTitle().toStdString(), "Stencil Windows");
        ASSERT_EQ(sheet.page_count(), 3);
        EXPECT_STREQ(sheet.page(0)->caption(), "Geometry");
        EXPECT_STREQ(sheet.page(1)->caption(), "Reduce/Expand");
        EXPECT_STREQ(sheet.page(2)->caption(), "Rounded Corners");
        std::string box;
        // The windows page: a gap in percent, then a count out of range.
        set_text(sheet, 0, CStencilSplit::k_id_gap, "5%");
        EXPECT_FALSE(press_ok(sheet, box));
        EXPECT_EQ(box, "% is not supported for gap");
        set_text(sheet, 0, CStencilSplit::k_id_gap, "4mil");
        set_text(sheet, 0, CStencilSplit::k_id_x, "1001");
        EXPECT_FALSE(press_ok(sheet, box));
        EXPECT_EQ(box, "1001 is not a valid value.\nEnter a value between 1 and 1000");
        set_text(sheet, 0, CStencilSplit::k_id_x, "3");
        set_text(sheet, 0, CStencilSplit::k_id_y, "2");
        // Reduce/expand outside pair mode: Left, Right, Top and Bottom.
        sheet.set_active_page(1);
        CPropertyPage* swell = sheet.page(1);
        EXPECT_NE(swell->field(CStencilSwell::k_id_top_label), nullptr);
        // A value whose normal form does not fit its 14 characters.
        set_text(sheet, 1, CStencilSwell::k_id_value, "-1234.56789mil");
        EXPECT_FALSE(press_ok(sheet, box));
        EXPECT_EQ(box, "-1234.56789 mil is too long (max 14 chars)");
        set_text(sheet, 1, CStencilSwell::k_id_value, "abc");
        EXPECT_FALSE(press_ok(sheet, box));
        EXPECT_EQ(box, "abc\nCheck syntax. Example: -10.0mil or 5%");
        // Asymmetrical: the symmetric text is no longer checked; 5% and -10mil pass.
        qobject_cast<QRadioButton*>(swell->field(CStencilSwell::k_id_asymmetrical))->click();
        EXPECT_FALSE(swell->field(CStencilSwell::k_id_value)->isEnabled());
        set_text(sheet, 1, CStencilSwell::k_id_left, "5%");
        set_text(sheet, 1, CStencilSwell::k_id_right, "-10mil");
        set_text(sheet, 1, CStencilSwell::k_id_bottom, "-1mil");
        set_text(sheet, 1, CStencilSwell::k_id_top, "-1mil");
        // The radius must be at least one database unit.
        set_text(sheet, 2, CRoundedCorners::k_id_radius, "0");
        EXPECT_FALSE(press_ok(sheet, box));
        EXPECT_NE(box.find("is not a valid length"), std::string::npos) << box;
        set_text(sheet, 2, CRoundedCorners::k_id_radius, "2mil");
        save_ui_capture(&sheet, "stencil_windows_sheet.png");
        EXPECT_TRUE(press_ok(sheet, box)) << box;
    };
    run_menu_item(k_cmd_stencil_windows);
    g_modal_driver = nullptr;
    EXPECT_EQ(opened, 1);
    const int mil = int(g_db_units_per_mil);
    EXPECT_EQ(g_app_settings.get(settings_field::windows_gap), 4 * mil);
    EXPECT_EQ(g_app_settings.get(settings_field::windows_num_x), 3);
    EXPECT_EQ(g_app_settings.get(settings_field::rounded_radius), 2 * mil);
    EXPECT_EQ(stencil_value_text(STENCIL_SLOT_LEFT).str(), "5%");
    EXPECT_EQ(stencil_value_text(STENCIL_SLOT_RIGHT).str(), "-10 mil");
    EXPECT_EQ(stencil_value_text(STENCIL_SLOT_SYMMETRICAL).str(), "-5%") << "not chosen, not stored";

    // The pads that can be split are replaced by polygons; the rest stay.
    EXPECT_GT(all_polygons() - polygons_before, pads);
    EXPECT_LT(count_kind(0, paste, KIND_PAD) + count_kind(1, paste, KIND_PAD), pads);
    EXPECT_NE(g_status_text.str().find(" replaced with "), std::string::npos) << g_status_text.str();
    ASSERT_NE(g_current_stencil_model, nullptr);
    EXPECT_EQ(g_current_stencil_model->kind, STENCIL_WINDOWS);
    save_ui_capture(app->main_frame(), "stencil_windows_board.png");
    run_menu_item(57643); // Edit > Undo
    EXPECT_EQ(all_polygons(), polygons_before);
    EXPECT_EQ(layer_dcode_signature(), before);

    // The values are there at the next start.
    stop();
    start({});
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(g_app_settings.get(settings_field::windows_gap), 4 * mil);
    EXPECT_EQ(g_app_settings.get(settings_field::windows_num_y), 2);
    EXPECT_EQ(g_app_settings.get(settings_field::stencil_flags) & stencil_flag::asymmetrical,
              stencil_flag::asymmetrical);
    EXPECT_EQ(stencil_value_text(STENCIL_SLOT_RIGHT).str(), "-10 mil");
    CStencilSplit split;
    EXPECT_EQ(qobject_cast<QLineEdit*>(split.field(CStencilSplit::k_id_gap))->text().toStdString(),
              format_db_length(4 * mil).str());
}

} // namespace
