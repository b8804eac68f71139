// Setup > Frame > Corners and Surround All Data, Go > Center Of Data and the polygon correction
// method on a real board opened through the program: the dialogs (filled in offscreen and
// captured under build/tests/ui_captures), the frame they leave, the cursor, and the refusals.
#include "tests/app/ui/real_app_env.h"

#include "app/dialog_exchange.h"
#include "app/dialogs/frame_dialogs.h"
#include "app/frame_setup_commands.h"
#include "database/DBP.h"
#include "database/db_services.h"
#include "foundation/APP_SETTINGS.h"
#include "foundation/coord_text.h"
#include "view/RenderState.h"
#include "view/VIEW_OVERLAYS.h"
#include "view/selection_engine.h"
#include "view/view_window_ops.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDialog>
#include <QKeySequence>
#include <QLineEdit>
#include <QPushButton>

namespace {

// Fixture for the frame dialogs: answer() installs a driver that fills in the next dialog,
// run_menu_item() then opens it, and the test checks the settings, frame or cursor left behind.
// element_box() supplies an independently computed extent to compare with.
class FrameSetupTest : public RealAppEnv {
protected:
    void TearDown() override {
        // Cleared first, since the driver may refer to this fixture or to locals of a test body
        // that has already ended.
        g_modal_driver = nullptr;
        RealAppEnv::TearDown();
    }
    // Types the texts into the dialog's line edits in order, captures it and presses OK.
    void answer(std::vector<std::string> texts, const char* capture) {
        // The texts are copied into the driver because it runs after answer() has returned. The
        // capture name is kept as a bare pointer, so pass a string literal.
        g_modal_driver = [this, texts, capture](QDialog& d) {
            title = d.windowTitle().toStdString();
            auto edits = d.findChildren<QLineEdit*>();
            // A dialog with more or fewer edits than texts stops here, before a value can land in
            // the wrong field.
            ASSERT_EQ(size_t(edits.size()), texts.size());
            for (size_t i = 0; i < texts.size(); ++i)
                edits[i]->setText(QString::fromStdString(texts[i]));
            save_ui_capture(&d, capture);
            d.accept();
        };
    }
    // The box of every element of the visible layers of a set, grown by the apertures: counted
    // element by element, apart from the layer extents the program keeps.
    static lRECT element_box(const LAYER_CHOOSER_BASE& layers) {
        // Grows with each element found; the caller tests is_inverted() to learn whether there was
        // any.
        lRECT box;
        for (int t : {0, 1})
            for (int l = 1; l <= ELEMENT_TABLES[t].highest_layer; ++l) {
                // Hidden layers and layers outside the set add nothing, to match the active data
                // that the command frames.
                if (!layers.contains(l) || !LAYER_DESCRIPTORS[l].is_visible())
                    continue;
                for (SUBLAYER* s = ELEMENT_TABLES[t].layers[l].head; s; s = s->next)
                    for (REGION* r = s->first; r; r = r->next)
                        if (r->is_leaf())
                            for (ITEM_LINK* i = r->first_item(); i; i = i->next)
                                box.include(DBP{r, i}.extent(true));
            }
        return box;
    }
    // Window title noted by the driver, so that it can be checked after the dialog has closed.
    std::string title;
};

TEST_F(FrameSetupTest, MenuRowsCarryTheirKeys) {
    start({});
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(app->main_frame()->action(32816)->shortcut(), QKeySequence("Ctrl+W"));
    EXPECT_EQ(app->main_frame()->action(32903)->shortcut(), QKeySequence("C"));
    for (unsigned id : {33106u, 33729u})
        EXPECT_NE(app->main_frame()->action(id), nullptr) << id;
}

TEST_F(FrameSetupTest, SurroundAllDataFramesTheActiveDataWithTheMargins) {
    start({k_real_app_board});
    ASSERT_FALSE(HasFatalFailure());
    g_app_settings.set(settings_field::frame_include_scratch, uint8_t(0));
    answer({"1mm", "2mm"}, "frame_around_active_data.png");
    run_menu_item(32816);
    EXPECT_EQ(title, "Frame Around Active Data");
    EXPECT_EQ(g_app_settings.get(settings_field::frame_margin_x), parse_length("1mm"));
    EXPECT_EQ(g_app_settings.get(settings_field::frame_margin_y), parse_length("2mm"));
    const lRECT data = element_box(operation_layer_set());
    ASSERT_FALSE(data.is_inverted());
    const int32_t mx = parse_length("1mm"), my = parse_length("2mm");
    // The margin is added on both sides: 1mm in x makes the frame 2mm wider than the data, and 2mm
    // in y makes it 4mm higher.
    EXPECT_EQ(job_frame(), lRECT(data.xmin - mx, data.ymin - my, data.xmax + mx, data.ymax + my));
    // At zero width the apertures do not grow the frame.
    const uint8_t saved = g_view_display_flags;
    // Sets one bit and leaves the other display flags alone. The flags are global, so the saved
    // value is put back right after the command.
    g_view_display_flags |= 2;
    answer({"0", "0"}, "frame_around_active_data_zero.png");
    run_menu_item(32816);
    g_view_display_flags = saved;
    EXPECT_EQ(job_frame(), layer_set_extent(operation_layer_set(), false, false, true));
    // Guards the check above: if both extents were equal, the test could not tell whether
    // apertures were left out.
    EXPECT_NE(job_frame(), data);
}

TEST_F(FrameSetupTest, SurroundAllDataOfAnEmptyJobKeepsTheFrame) {
    start({});
    ASSERT_FALSE(HasFatalFailure());
    const lRECT before = job_frame();
    answer({"1mm", "1mm"}, "frame_around_no_data.png");
    run_menu_item(32816);
    EXPECT_EQ(job_frame(), before);
    EXPECT_NE(g_status_text.Find("There is no data in active layers"), -1)
        << g_status_text.GetString();
    // Cancel changes nothing either.
    g_modal_driver = [](QDialog& d) { d.reject(); };
    // A value planted after the accepted run; it survives only if the cancelled dialog stores
    // nothing.
    g_app_settings.set(settings_field::frame_margin_x, int32_t(7));
    run_menu_item(32816);
    EXPECT_EQ(g_app_settings.get(settings_field::frame_margin_x), 7);
}

TEST_F(FrameSetupTest, CornersSetTheFrameAndKeepAZeroWidth) {
    start({k_real_app_board});
    ASSERT_FALSE(HasFatalFailure());
    // Gives a known start of 30mm by 40mm, so the width that has to survive is 30mm.
    ASSERT_TRUE(set_frame_rect(lRECT(0, 0, parse_length("30mm"), parse_length("40mm"))));
    const int64_t old_width = job_frame().width();
    answer({"10mm", "20mm", "10mm", "5mm"}, "frame_corners.png");
    run_menu_item(33106);
    EXPECT_EQ(title, "Frame");
    // Both x values are 10mm, a zero width, so the old 30mm is kept and x runs from 10mm to 40mm.
    // The y values were typed as 20mm and 5mm and come out in order, 5mm to 20mm.
    EXPECT_EQ(job_frame(), lRECT(parse_length("10mm"), parse_length("5mm"),
                                 int32_t(parse_length("10mm") + old_width), parse_length("20mm")));
    // A corner beyond the coordinate range keeps the dialog open and the frame as it was.
    const lRECT before = job_frame();
    bool stayed_open = false;
    // Closes any modal window other than the corners dialog, so a message about the bad corner
    // cannot block the test.
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [] {
        if (QWidget* box = QApplication::activeModalWidget())
            if (!qobject_cast<CSetupFrameCorners*>(box))
                box->close();
    });
    closer.start(20);
    g_modal_driver = [&](QDialog& d) {
        d.findChildren<QLineEdit*>().at(0)->setText("2000000mm");
        d.accept();
        // Has to be read before reject(), which sets a result of its own and would make this true
        // in every case.
        stayed_open = d.result() != QDialog::Accepted;
        // The refused dialog is still open and must be ended here for the menu command to return.
        d.reject();
    };
    run_menu_item(33106);
    closer.stop();
    EXPECT_TRUE(stayed_open);
    EXPECT_EQ(job_frame(), before);
}

TEST_F(FrameSetupTest, AroundAllDataFillsTheExtentOnlyWhenThereIsData) {
    start({});
    ASSERT_FALSE(HasFatalFailure());
    {
        // Built directly, without the menu, and destroyed at the end of the block, before the
        // program is stopped.
        CSetupFrameCorners empty;
        EXPECT_FALSE(empty.around_all_data()->isEnabled());
    }
    stop();
    start({k_real_app_board});
    ASSERT_FALSE(HasFatalFailure());
    CSetupFrameCorners dialog;
    ASSERT_TRUE(dialog.around_all_data()->isEnabled());
    // Only fills the edits; the dialog is never accepted, so the values are read from the fields
    // and not from the frame.
    dialog.around_all_data()->click();
    const lRECT box = extent_all_tables(false, false, true, 0);
    // The expected value takes the same trip through text and back as the field, so rounding in
    // the printed length cannot cause a mismatch.
    EXPECT_EQ(parse_length(CString(dialog.edit(k_id_corner_x1)->text().toStdString())),
              parse_length(db_length_text(box.xmin)));
    EXPECT_EQ(parse_length(CString(dialog.edit(k_id_corner_y2)->text().toStdString())),
              parse_length(db_length_text(box.ymax)));
    save_ui_capture(&dialog, "frame_corners_around_all_data.png");
}

TEST_F(FrameSetupTest, CenterOfDataMovesTheCursorToTheDataInTheFrame) {
    start({k_real_app_board});
    ASSERT_FALSE(HasFatalFailure());
    // A null frame is refused and the cursor stays.
    ASSERT_TRUE(set_frame_rect(lRECT(5, 5, 5, 5)));
    const lPOINT cursor = view_cursor();
    run_menu_item(32903);
    EXPECT_EQ(view_cursor(), cursor);
    EXPECT_NE(g_status_text.Find("Frame is null"), -1) << g_status_text.GetString();
    // A frame around everything: the middle of all the data.
    const lRECT data = element_box(operation_layer_set());
    ASSERT_TRUE(
        set_frame_rect(lRECT(data.xmin - 10, data.ymin - 10, data.xmax + 10, data.ymax + 10)));
    run_menu_item(32903);
    // The sum is made in 64 bits because two 32-bit coordinates can overflow: 1,500,000,000 +
    // 2,000,000,000 is above 2,147,483,647, while their middle, 1,750,000,000, fits again.
    EXPECT_EQ(view_cursor(), lPOINT(int32_t((int64_t(data.xmin) + data.xmax) / 2),
                                    int32_t((int64_t(data.ymin) + data.ymax) / 2)));
    // A frame away from all data: its own middle.
    ASSERT_TRUE(set_frame_rect(
        lRECT(data.xmax + 1000, data.ymax + 1000, data.xmax + 3000, data.ymax + 5000)));
    run_menu_item(32903);
    // The frame starts 1000 units beyond the data and ends 3000 beyond in x and 5000 in y, so its
    // middle lies 2000 and 3000 beyond.
    EXPECT_EQ(view_cursor(), lPOINT(data.xmax + 2000, data.ymax + 3000));
}

TEST_F(FrameSetupTest, PolygonCorrectionMethodIsKept) {
    start({});
    ASSERT_FALSE(HasFatalFailure());
    // Starts from method 0, so that the preselected button can be checked and choosing button 1 is
    // a real change.
    g_app_settings.set(settings_field::polygon_wf_method, uint8_t(0));
    g_modal_driver = [this](QDialog& d) {
        title = d.windowTitle().toStdString();
        auto* dialog = qobject_cast<CPolyWFMethodDlg*>(&d);
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->methods()->checkedId(), 0);
        dialog->methods()->button(1)->setChecked(true);
        save_ui_capture(&d, "polygon_correction_method.png");
        d.accept();
    };
    run_menu_item(33729);
    EXPECT_EQ(title, "Method for correcting self-intersecting polygons");
    EXPECT_EQ(g_app_settings.get(settings_field::polygon_wf_method), 1);
}

TEST_F(FrameSetupTest, PathVertexTextIsTheViewsOwn) {
    start({});
    ASSERT_FALSE(HasFatalFailure());
    const CString text = g_db_services.path_vertex_text(lPOINT(0, 0));
    // Compares just the first eight characters, the length of "Vertex X"; the remainder of the
    // text is left unchecked.
    EXPECT_EQ(text.Left(8), CString("Vertex X")) << text.GetString();
}

} // namespace
