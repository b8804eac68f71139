// The stencil checks driven from Special Modules > Stencil Apertures on the 8-bit mixtape board
// opened through the program (a private copy), offscreen, with pictures of their dialogs under
// build/tests/ui_captures: the wall thickness prompt refusing 0, the three ratios of one selected
// paste pad; Sanity Check against a second import of the paste file (100.5 refused, the
// timestamp, one opening moved by 30 % of its pad marked at its centre), Display Check Results
// and Store Check Markers; the Check Point Tool with its options, a named box and its file read
// back by Python's csv module.
#include "chosen_file_driver.h"
#include "real_app_env.h"
#include "platform/HeadlessMessageSink.h"
#include "support/program_output.h"
#include "support/densified_ring.h"
#include "support/stencil_pad_moves.h"

#include "app/dialogs/numeric_dialogs.h"
#include "app/dialogs/text_dialogs.h"
#include "app/stencil_check_commands.h"
#include "database/DBP.h"
#include "database/element_items.h"
#include "database/layer_types.h"
#include "editing/edit_tracker_tools.h"
#include "foundation/units.h"
#include "geometry/shape_outlines.h"
#include "gerber_nc_import/import_dispatch.h"
#include "polyops/DBP_outlines.h"
#include "stencil/stencil_ratios.h"
#include "stencil/ui/CDialogStencilCheckplot.h"
#include "view/EDIT_TRACKER.h"
#include "view/SCREEN_GRID.h"
#include "view/markers.h"
#include "view/selection_engine.h"
#include "view/tool_state.h"
#include "view/view_window_ops.h"
#include "view_mouse_events.h"

#include <QLabel>
#include <QLineEdit>

#include <cmath>
#include <cstdio>
#include <fstream>

namespace {

const std::string k_mixtape = QUILLON_TESTDATA_DIR "/tracespace/boards/8bit-mixtape";

// Fixture that adds a stencil layer over a board's paste layer to the running program. The driver,
// the marker list, the message sink and the settings it touches are global, so whatever a test
// leaves in them has to be undone here.
class StencilCheckCommandsTest : public RealAppEnv {
protected:
    // The modal driver goes first: the tests give it lambdas that capture their locals by
    // reference, and those locals are gone when this runs, so a dialog opened during the base
    // teardown would call into dead variables.
    void TearDown() override {
        g_modal_driver = nullptr;
        g_marker_list.clear();
        // A null pointer means there is nothing to put back, either because the setup stopped
        // before installing the sink or because a test has already restored the earlier one. Since
        // sink_ is a member, it must be uninstalled before the fixture is destroyed.
        if (previous_sink_)
            set_message_sink(previous_sink_);
        RealAppEnv::TearDown();
    }

    int layer_named(const char* suffix) {
        return layer_named_with_suffix(suffix);
    }

    // The board, and a second import of its paste file as the stencil above every layer; only
    // the two shown.
    void open_with_stencil(const std::string& source = k_mixtape, const char* paste = "mixtape.gtp") {
        board_ = open_board_copy(source, "board");
        // A fatal assertion in a helper returns from that helper alone, so the caller has to ask
        // HasFatalFailure before it goes on. The tests do the same after calling this method.
        ASSERT_FALSE(HasFatalFailure());
        // Refusals show their error boxes here, not in a window that waits for a click.
        previous_sink_ = set_message_sink(&sink_);
        // The paste layer is looked up by its file name before the second import, because that
        // import reads a file of the same name.
        paste_ = layer_named(paste);
        ASSERT_GT(paste_, 0);
        stencil_ = ELEMENT_TABLES[0].find_empty_layer_run(1);
        ASSERT_GT(stencil_, paste_);
        ASSERT_TRUE(import_gerber_file(CString((board_ + "/" + paste).c_str()), stencil_));
        // The visible bit is cleared on the other layers and their remaining state bits stay as
        // they were. The cast is there because ~ promotes its operand to int.
        for (int l = 1; l <= 255; ++l)
            if (l != paste_ && l != stencil_)
                layer_desc(l).state &= uint8_t(~LAYER_VISIBLE);
        layer_desc(paste_).state |= LAYER_VISIBLE;
        layer_desc(stencil_).state |= LAYER_VISIBLE;
        layer_desc(paste_).type = k_lt_spu;
        layer_desc(stencil_).type = k_lt_stu;
        clear_undo();
    }

    // The first pad group of a layer (table 0).
    REGION* first_pads(int layer) {
        // Walks sublayers, then groups, and skips pad groups without items, so a non-null result
        // has a first item that can be read without a further test. The result is null when the
        // layer has no pads in this table.
        for (SUBLAYER* s = ELEMENT_TABLES[0].layers[layer].head; s; s = s->next)
            for (REGION* r = s->first; r; r = r->next)
                if (r->kind == KIND_PAD && r->first_item())
                    return r;
        return nullptr;
    }

    std::string board_;
    // Zero stands for "no layer yet"; usable layers count from 1, which is why the setup asserts
    // that the paste layer is above 0.
    int paste_ = 0, stencil_ = 0;
    HeadlessMessageSink sink_{nullptr};
    IMessageSink* previous_sink_ = nullptr;
};

// Takes the first line edit that Qt finds in the dialog, so it suits prompts with a single edit.
// The options dialog has several and its edits are picked by id instead.
void set_edit(QDialog& dialog, const char* text) {
    QLineEdit* edit = dialog.findChild<QLineEdit*>();
    ASSERT_NE(edit, nullptr);
    edit->setText(text);
}

TEST_F(StencilCheckCommandsTest, ThicknessPromptAndTheThreeRatiosOfOnePad) {
    open_with_stencil();
    ASSERT_FALSE(HasFatalFailure());
    REGION* r = first_pads(paste_);
    ASSERT_NE(r, nullptr);
    // The place is copied out before selecting, so the predicate compares against a plain value
    // and does not read the pad again while the selection is changing. Group and place together
    // must match exactly one pad.
    const lPOINT at = static_cast<PAD_ITEM*>(r->first_item())->pos;
    ASSERT_EQ(select_by_predicates(
                  0, [&](const REGION* g) { return g == r; },
                  [&](const DBP& e) { return static_cast<PAD_ITEM*>(e.item)->pos == at; }),
              1);
    // 0 and -1 are refused and the dialog stays open; 0.125 mm is kept.
    int shown = 0;
    bool refused = false;
    // The driver runs while the menu command is waiting in its dialog. One call therefore covers
    // two attempts: a refused accept leaves the dialog open with a result other than Accepted, and
    // the second accept lets the command finish.
    g_modal_driver = [&](QDialog& dialog) {
        ++shown;
        ASSERT_EQ(dialog.windowTitle(), "Stencil Wall Thickness");
        set_edit(dialog, "0");
        dialog.accept();
        refused = dialog.result() != QDialog::Accepted;
        save_ui_capture(&dialog, "stencil_wall_thickness.png");
        set_edit(dialog, "0.125 mm");
        dialog.accept();
    };
    run_menu_item(k_cmd_stencil_thickness);
    EXPECT_EQ(shown, 1);
    EXPECT_TRUE(refused);
    // The setting keeps the number together with the unit that was typed. An exact comparison
    // works because 0.125 is a power of two and has no rounding error as a double.
    const VALUE_WITH_UNITS t = g_app_settings.get(settings_field::stencil_wall_thickness);
    EXPECT_EQ(t.value, 0.125);
    EXPECT_EQ(t.unit, k_unit_mm);

    const APERTURE& a = g_dcode_table.entries[r->slot].aperture;
    // The selected pad is measured through table 1, while the search for it went through table 0.
    // Sides and thickness are all in database units, so the units cancel in the ratios.
    const lRECT box = ELEMENT_TABLES[1].extent(true, false, true);
    const double L = double(box.xmax) - box.xmin, W = double(box.ymax) - box.ymin;
    const double T = VALUE_WITH_UNITS(0.125, k_unit_mm).to_db();
    (void)a;
    // Expected values follow from the sides and the thickness. With L = 1 mm, W = 0.5 mm and T =
    // 0.125 mm, the area ratio is 0.5 / (2 * 1.5 * 0.125) = 1.33 and the aspect ratio is 0.5 /
    // 0.125 = 4. A negative expected value marks a row that is tested just for a result above
    // zero.
    struct ROW {
        unsigned id;
        const char* caption;
        double expected;
    } rows[] = {
        {k_cmd_stencil_area_ratio, "Area Ratio", L * W / (2 * (L + W) * T)},
        {k_cmd_stencil_aspect_ratio, "Aspect Ratio", std::min(L, W) / T},
        {k_cmd_stencil_surface_area_ratio, "Surface Area Ratio", -1},
    };
    for (const ROW& row : rows) {
        // The texts are copied out of the dialog while it is open and compared after the command
        // returns. They start empty for each row, so a missing label fails the comparison and
        // cannot pass on the previous row's text.
        CString value, label;
        g_modal_driver = [&](QDialog& dialog) {
            EXPECT_EQ(dialog.windowTitle().toStdString(), row.caption);
            value = dialog.findChild<QLineEdit*>()->text().toUtf8().constData();
            for (QLabel* l : dialog.findChildren<QLabel*>())
                if (l->text().startsWith("For thickness"))
                    label = l->text().toUtf8().constData();
            save_ui_capture(&dialog, (std::string("stencil_") + std::to_string(row.id) + ".png").c_str());
            dialog.accept();
        };
        run_menu_item(row.id);
        EXPECT_EQ(label, CString("For thickness 0.125 mm")) << row.caption;
        // The expected number goes through the program's own formatter, so the comparison is
        // between texts with the same rounding.
        if (row.expected >= 0)
            EXPECT_EQ(value, stencil_ratio_value_text(row.expected)) << row.caption;
        else
            EXPECT_GT(std::atof(value.GetString()), 0.0) << row.caption;
    }
}

TEST_F(StencilCheckCommandsTest, SanityCheckStoresTheStampThenMarksAMovedOpening) {
    open_with_stencil();
    ASSERT_FALSE(HasFatalFailure());
    // 100.5 is refused; 25 runs the check.
    bool refused = false;
    g_modal_driver = [&](QDialog& dialog) {
        ASSERT_EQ(dialog.windowTitle(), "Allowed Center Offset (Percent)");
        set_edit(dialog, "100.5");
        dialog.accept();
        refused = dialog.result() != QDialog::Accepted;
        // 100 is the accepted edge of the range just below the refused 100.5. The dialog is still
        // open after the refusal, so the same call can correct the value and run the check.
        set_edit(dialog, "100");
        save_ui_capture(&dialog, "stencil_sanity_check.png");
        dialog.accept();
    };
    run_menu_item(k_cmd_stencil_sanity_check);
    EXPECT_TRUE(refused);
    EXPECT_EQ(g_app_settings.get(settings_field::allowed_centre_offset_percent), 100.0);
    EXPECT_TRUE(g_marker_list.markers.empty());
    // No problem: the stamp went above the stencil (the quiet answer is Yes).
    const int stamp = stencil_ + 1;
    ASSERT_NE(ELEMENT_TABLES[0].layers[stamp].head, nullptr);
    EXPECT_EQ(ELEMENT_TABLES[0].layers[stamp].head->first->kind, KIND_TEXT);
    // Hiding the stamp's layer returns the board to the paste and stencil layers alone, the state
    // in which the first run started.
    layer_desc(stamp).state &= uint8_t(~LAYER_VISIBLE);
    // The enabled states are refreshed by hand before the action is read. With an empty marker
    // list there are no results to display.
    app->main_frame()->update_menu_states();
    EXPECT_FALSE(app->main_frame()->action(k_cmd_stencil_display_check_results)->isEnabled());

    // One opening (the one nearest the board's middle) moved right by 30 % of its pad's width.
    const PAD_AT moved = nearest_pad_to_middle(stencil_);
    ASSERT_NE(moved.pad, nullptr);
    // The shift must exceed the limit entered below: 30 percent against 25, so an opening over a
    // pad 100 units wide moves by 30 where 25 are allowed.
    ASSERT_GT(move_pad_right_by_share(moved, 0.3), 0);
    PAD_ITEM* pad = moved.pad;
    g_modal_driver = [&](QDialog& dialog) {
        set_edit(dialog, "25");
        dialog.accept();
    };
    run_menu_item(k_cmd_stencil_sanity_check);
    ASSERT_EQ(g_marker_list.markers.size(), 1u);
    // The pad's place is read after the move, so the marker is expected at the opening's new
    // centre, within 2 database units.
    EXPECT_NEAR(g_marker_list.markers.front().location().x, pad->pos.x, 2);
    EXPECT_NEAR(g_marker_list.markers.front().location().y, pad->pos.y, 2);
    EXPECT_EQ(g_marker_list.kind, 8);
    run_menu_item(k_cmd_stencil_display_check_results);
    run_menu_item(k_cmd_stencil_store_check_markers);
    EXPECT_NE(g_last_error_text.str() + g_status_text.str(), "");
    // The test does not assume which layer receives the stored markers. It searches all of them
    // for pads with D code numbers from 5000 up that sit exactly on the marker. The slot is tested
    // for being non-negative before it indexes the D code table.
    int stored = 0;
    for (int l = 1; l <= 255; ++l)
        for (SUBLAYER* s = ELEMENT_TABLES[0].layers[l].head; s; s = s->next)
            for (REGION* g = s->first; g; g = g->next)
                if (g->kind == KIND_PAD && g->slot >= 0 && g_dcode_table.entries[g->slot].number >= 5000)
                    for (ITEM_LINK* i = g->first_item(); i; i = i->next)
                        if (static_cast<PAD_ITEM*>(i)->pos == g_marker_list.markers.front().location())
                            ++stored;
    EXPECT_EQ(stored, 1);
    save_ui_capture(app->main_frame(), "stencil_check_markers.png");
}

TEST_F(StencilCheckCommandsTest, CheckPointToolWritesItsRecords) {
    open_with_stencil(QUILLON_TESTDATA_DIR "/tracespace/boards/core", "core.GTP");
    ASSERT_FALSE(HasFatalFailure());
    // A thickness different from the one typed below, so that finding 4 mil at the end proves the
    // dialog replaced it.
    g_app_settings.set(settings_field::stencil_wall_thickness, VALUE_WITH_UNITS(5, k_unit_mil));
    // The options dialog: 0 refused, then 4 mil and 2 decimals.
    bool refused = false;
    g_modal_driver = [&](QDialog& dialog) {
        auto* options = dynamic_cast<CDialogStencilCheckplot*>(&dialog);
        ASSERT_NE(options, nullptr);
        options->edit(CDialogStencilCheckplot::k_id_thickness)->setText("0");
        dialog.accept();
        refused = dialog.result() != QDialog::Accepted;
        options->edit(CDialogStencilCheckplot::k_id_thickness)->setText("4 mil");
        options->edit(CDialogStencilCheckplot::k_id_decimals)->setText("3");
        save_ui_capture(&dialog, "stencil_checkplot_options.png");
        dialog.accept();
    };
    run_menu_item(k_cmd_check_point_tool);
    EXPECT_TRUE(refused);
    ASSERT_EQ(g_active_tool.command, k_cmd_check_point_tool);
    // The tool carries the trace shape of the current D code at the cursor.
    EXPECT_EQ(g_edit_tracker.mode, 1);
    EXPECT_EQ(int(g_edit_tracker.edited.kind), 1);
    EXPECT_EQ(g_app_settings.get(settings_field::checkplot_decimals), 3);
    // A box round the paste pad nearest the board's middle, named with a comma and a quote.
    const PAD_AT middle = nearest_pad_to_middle(paste_);
    ASSERT_NE(middle.pad, nullptr);
    const lRECT pad_box = outline_polygons(DBP{middle.region, middle.pad}).get_bbox();
    // The box is drawn on the view with two clicks at its corners (the crosshair not snapped).
    g_screen_grid.snapping = false;
    // Three quarters of the full size on either side of the centre make a box 1.5 times the pad. A
    // pad 40 wide gives half_w = 30 and a box 60 wide, which leaves 10 free at each side.
    const int32_t half_w = int32_t((pad_box.xmax - pad_box.xmin) * 0.75),
                  half_h = int32_t((pad_box.ymax - pad_box.ymin) * 0.75);
    const lPOINT centre = middle.pad->pos;
    zoom_to_rect(lRECT(centre.x - 4 * half_w, centre.y - 4 * half_h, centre.x + 4 * half_w,
                       centre.y + 4 * half_h),
                 0, true);
    CTarnView* view = focus_current_view();
    ASSERT_NE(view, nullptr);
    const auto pixel = [](lPOINT p) {
        const lPOINT s = db_to_screen(p.x, p.y);
        return QPoint(s.x, s.y);
    };
    const QPoint first = pixel(centre - lPOINT(half_w, half_h)),
                 second = pixel(centre + lPOINT(half_w, half_h));
    // The move comes first so the view knows the cursor's place before the press. The release
    // reports no buttons held, as Qt does once the last one is up.
    const auto click = [&](QPoint p) {
        send_mouse(view, QEvent::MouseMove, p, Qt::NoButton, Qt::NoButton);
        send_mouse(view, QEvent::MouseButtonPress, p, Qt::LeftButton, Qt::LeftButton);
        send_mouse(view, QEvent::MouseButtonRelease, p, Qt::LeftButton, Qt::NoButton);
        QApplication::processEvents();
    };
    // Clicks land on whole pixels, so the corners are converted back from those pixels to get the
    // box the tool really receives. The absolute values make the result independent of the
    // direction of the screen's axes.
    const lPOINT c1 = pixel_to_db(first.x(), first.y()), c2 = pixel_to_db(second.x(), second.y());
    ROTATED_RECT box;
    box.cx = (c1.x + c2.x) / 2;
    box.cy = (c1.y + c2.y) / 2;
    box.w = std::abs(c2.x - c1.x);
    box.h = std::abs(c2.y - c1.y);
    ASSERT_GT(box.w, 2 * half_w * 9 / 10) << "the view shows the pad large enough";
    int asked = 0;
    g_modal_driver = [&](QDialog& dialog) {
        ++asked;
        // A comma and quotes in the name force the file writer to quote and escape the field,
        // which the csv reader checks later.
        set_edit(dialog, "U1, \"all\"");
        dialog.accept();
    };
    click(first);
    EXPECT_EQ(asked, 0) << "the first corner asks nothing";
    click(second);
    EXPECT_EQ(asked, 1) << "the second corner asks the box's text";
    ASSERT_EQ(g_active_tool.command, k_cmd_check_point_tool);
    bool named = false;
    for (int l = 1; l <= 255; ++l)
        named = named || layer_desc(l).name == "stencil-checkplot";
    EXPECT_TRUE(named);
    // Cancel of the next box's text ends the tool, and its end asks for the file.
    const std::string csv = folder.file("plot.csv");
    asked = 0;
    // The dialogs are told apart by their order: the first is the text prompt and is rejected, the
    // second is the file dialog and gets the path.
    g_modal_driver = [&](QDialog& dialog) {
        if (++asked == 1)
            dialog.reject();
        else
            choose_file(dialog, csv);
    };
    click(first);
    click(second);
    g_modal_driver = nullptr;
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(g_active_tool.command, 0u);
    ASSERT_TRUE(std::filesystem::exists(csv));
    const std::string script = folder.file("read.py");
    // The temporary stream closes at the end of this statement, so the script is complete before
    // Python starts. Its test recomputes the area ratio from the aspect ratio: sides 40 and 20
    // with T = 4 give an aspect ratio of 5, and 5 * 40 / (2 * 60) = 1.67 equals 800 / (2 * 60 *
    // 4).
    std::ofstream(script) << "import csv,sys\n"
                             "rows=list(csv.reader(open(sys.argv[1],newline=''),skipinitialspace=True))\n"
                             "print(rows[0][0])\n"
                             "print(min(len(r) for r in rows), max(len(r) for r in rows))\n"
                             "bad=[r for r in rows if abs(float(r[5])-float(r[6])*max(float(r[2]),float(r[3]))/(2*(float(r[2])+float(r[3])))) > 0.02*max(1,float(r[6]))]\n"
                             "print(len(bad))\n";
    const std::string out = program_output("/usr/bin/python3 " + script + " " + csv);
    EXPECT_EQ(out.substr(0, out.find('\n')), "U1, \"all\"");
    // The shortest and the longest record both have 13 fields, and none breaks the relation
    // between its two ratios.
    EXPECT_NE(out.find("\n13 13\n0\n"), std::string::npos) << out;

    // The ratios of every record against shapely's shapes of the paste and stencil openings in
    // the box (the sides of each one's minimum rotated rectangle, in mil for T = 4 mil): area
    // ratio a b / (2 (a + b) T) and aspect ratio min(a, b) / T within 1e-3 (the file's three
    // decimals).
    const std::string shapes = folder.file("shapes.txt");
    {
        // The enclosing block closes this stream, so the shapes are on disk before the second
        // script reads them.
        std::ofstream out_shapes(shapes);
        const double mil = db_units_per(k_unit_mil);
        for (const auto& [layer, kind] : {std::pair{paste_, "paste"}, std::pair{stencil_, "stencil"}})
            for (int t = 0; t < 2; ++t)
                for (SUBLAYER* s = ELEMENT_TABLES[t].layers[layer].head; s; s = s->next)
                    for (REGION* r = s->first; r; r = r->next)
                        for (ITEM_LINK* i = r->first_item(); i; i = i->next) {
                            const lPOLYGROUP_CHAIN chain = outline_polygons(DBP{r, i});
                            const lRECT b = chain.get_bbox();
                            // An opening counts when the centre of its bounding box lies in the
                            // drawn box. With a box 60 wide, a centre 25 from the middle is kept
                            // and one 31 away is skipped, as is an item without an outline.
                            if (!chain.head || std::abs((b.xmin + b.xmax) / 2 - box.cx) > box.w / 2 ||
                                std::abs((b.ymin + b.ymax) / 2 - box.cy) > box.h / 2)
                                continue;
                            out_shapes << kind;
                            for (const dPOINT& q : densified_ring(*chain.head->outline(), 1.0))
                                out_shapes << " " << q.x / mil << " " << q.y / mil;
                            out_shapes << "\n";
                        }
    }
    const std::string check = folder.file("check.py");
    // In a record the paste values start at column 2 and the stencil values at column 7, with the
    // area ratio 3 and the aspect ratio 4 columns further on, so columns 5 and 6, then 10 and 11.
    // Both ratios must match the same shape of that kind. The rotated rectangle gives the true
    // sides of a turned pad.
    std::ofstream(check)
        << "import csv, math, sys\n"
           "from shapely.geometry import Polygon\n"
           "T = 4.0\n"
           "rows = list(csv.reader(open(sys.argv[1], newline=''), skipinitialspace=True))\n"
           "shapes = {'paste': [], 'stencil': []}\n"
           "for line in open(sys.argv[2]):\n"
           "    kind, *v = line.split()\n"
           "    v = [float(x) for x in v]\n"
           "    c = list(Polygon(list(zip(v[0::2], v[1::2]))).minimum_rotated_rectangle.exterior.coords)\n"
           "    s1, s2 = math.dist(c[0], c[1]), math.dist(c[1], c[2])\n"
           "    a, b = min(s1, s2), max(s1, s2)\n"
           "    shapes[kind].append((a * b / (2 * (a + b) * T), a / T))\n"
           "near = lambda x, y: abs(x - y) <= 1e-3 * max(1.0, abs(y))\n"
           "bad = 0\n"
           "for r in rows:\n"
           "    for kind, at in (('paste', 2), ('stencil', 7)):\n"
           "        area, aspect = float(r[at + 3]), float(r[at + 4])\n"
           "        if not any(near(area, s[0]) and near(aspect, s[1]) for s in shapes[kind]):\n"
           "            bad += 1\n"
           "            print(kind, area, aspect, shapes[kind])\n"
           "print(len(rows), len(shapes['paste']) > 0, len(shapes['stencil']) > 0, bad)\n";
    // Error output is merged in, so a Python failure shows up in the text of the failed
    // comparison.
    const std::string checked = program_output("/usr/bin/python3 " + check + " " + csv + " " + shapes + " 2>&1");
    // One record, shapes found for both kinds, and no mismatch. The single record also shows that
    // the cancelled box wrote nothing.
    EXPECT_EQ(checked, "1 True True 0\n");

    // The options survive a restart of the program.
    g_app_settings.set(settings_field::allowed_centre_offset_percent, 40.0);
    // The earlier sink returns before the program stops, and the pointer is cleared so that
    // TearDown does not install it a second time after the restart.
    set_message_sink(previous_sink_);
    previous_sink_ = nullptr;
    stop();
    // The restart happens within the same process, where the settings object lives on. Resetting
    // it between stop and start means the values found afterwards must have come from storage.
    g_app_settings.reset_to_defaults();
    start({});
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(g_app_settings.get(settings_field::checkplot_decimals), 3);
    EXPECT_EQ(g_app_settings.get(settings_field::allowed_centre_offset_percent), 40.0);
    const VALUE_WITH_UNITS kept = g_app_settings.get(settings_field::stencil_wall_thickness);
    EXPECT_EQ(kept.value, 4.0);
    EXPECT_EQ(kept.unit, k_unit_mil);
}

} // namespace
