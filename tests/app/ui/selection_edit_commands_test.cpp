// The edit tools and commands of the selection on a copy of a real board opened through the
// program, each started from its key or menu row: Transfer (J) moves the selected layer onto the
// typed one, and the job saved then opens again with it there; Mirror X (Shift+X) turns every
// pad about the selection's centre, Rotate (Ctrl+R) about a clicked point by the angle typed in
// its prompt; Match Two Points (Special > Match Two Points, four Enter clicks) lands a third pad on
// its target; the move tool (Shift+M) moves the selection by the two clicks' distance. Edit > Undo
// gives back a job that saves as before. Select > Components... lists the pads' component names and
// moves them between its lists; One Component By Name... says when the job has no components.
#include "tests/app/ui/view_tool_env.h"

#include "foundation/coord_text.h"
#include "foundation/point_text.h"

#include "app/dialog_exchange.h"
#include "app/dialogs/CExchangeDialog.h"
#include "app/dialogs/numeric_dialogs.h"
#include "app/selection_edit_commands.h"
#include "database/DBP.h"
#include "database/ELEMENT_TABLE.h"
#include "database/LAYER_CHOOSER_BASE.h"
#include "database/component_attributes.h"
#include "database/db_lengths.h"
#include "database/element_items.h"
#include "database/kind_actions.h"
#include "database/selection_moves.h"
#include "database/undo_recording.h"
#include "editing/edit_tracker_tools.h"
#include "editing/selection_edits.h"
#include "editing/ui/CAroundCursorDlg.h"
#include "geometry/lPOLY.h"
#include "geometry/lPOLYGROUP.h"
#include "geometry/lPOLYGROUP_CHAIN.h"
#include "platform/ui/CListBoxWSel.h"
#include "view/EDIT_TRACKER.h"
#include "view/SCREEN_GRID.h"
#include "view/VIEW_OVERLAYS.h"
#include "view/selection_state.h"
#include "view/tool_state.h"
#include "view/ui/CCompSelDlg.h"
#include "view/ui/CTarnView.h"
#include "view/view_window_ops.h"

#include <QCheckBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

#include <cmath>
#include <filesystem>

namespace {

const std::string k_ekf2 = QUILLON_TESTDATA_DIR "/gerbv/example/ekf2";

// Every pad of a table's layer, sorted.
std::vector<lPOINT> pads_of(int table, int layer) {
    std::vector<lPOINT> out;
    for (SUBLAYER* s = ELEMENT_TABLES[table].layers[layer].head; s; s = s->next)
        for (REGION* r = s->first; r; r = r->next)
            if (r->kind == KIND_PAD)
                for (ITEM_LINK* i = r->first_item(); i; i = i->next)
                    out.push_back(static_cast<PAD_ITEM*>(i)->pos);
    std::sort(out.begin(), out.end(),
              [](lPOINT a, lPOINT b) { return a.x != b.x ? a.x < b.x : a.y < b.y; });
    return out;
}

std::function<void(QDialog&)> type_and_accept(const char* text) {
    return [text](QDialog& dialog) {
        auto* d = dynamic_cast<CExchangeDialog*>(&dialog);
        ASSERT_NE(d, nullptr);
        QLineEdit* e = d->edit(k_id_number_edit);
        ASSERT_NE(e, nullptr);
        e->setText(text);
        dialog.accept();
    };
}

class SelectionEditCommandsTest : public ViewToolAppEnv {
protected:
    void open_board() {
        board_ = open_board_copy(k_ekf2, "ekf2");
        if (HasFatalFailure())
            return;
        find_view();
        if (HasFatalFailure())
            return;
        // Clicks land where the tests put the crosshair.
        g_screen_grid.snapping = false;
        layer_ = 0;
        size_t most = 0;
        for (int l = 1; l <= 255; ++l)
            if (pads_of(0, l).size() > most) {
                most = pads_of(0, l).size();
                layer_ = l;
            }
        ASSERT_GT(most, 10u);
    }
    void SetUp() override {
        RealAppEnv::SetUp();
        if (HasFatalFailure())
            return;
        open_board();
        if (HasFatalFailure())
            return;
        before_ = save("before.bin");
    }
    void TearDown() override {
        g_active_tool.clear();
        g_pending_tool.clear();
        g_modifier_state = 0;
        RealAppEnv::TearDown();
    }
    void select_layer() {
        deselect_all();
        select_layers(LAYER_CHOOSER_BASE::range_of(layer_, layer_), false);
        ASSERT_FALSE(ELEMENT_TABLES[1].layers[layer_].head == nullptr);
        clear_undo();
    }
    void undo_gives_back(const std::string& saved) {
        run_menu_item(57643);
        deselect_all();
        EXPECT_EQ(save("after_undo.bin").size(), saved.size());
    }

    std::string board_;
    // The job as opened, saved.
    std::string before_;
    int layer_ = 0;
};

TEST_F(SelectionEditCommandsTest, TransferByKeyMovesTheLayerAndTheSavedJobKeepsIt) {
    const std::vector<lPOINT> pads = pads_of(0, layer_);
    ASSERT_FALSE(layer_has_data(40));
    select_layer();
    g_modal_driver = type_and_accept("40");
    key(Qt::Key_J);
    g_modal_driver = nullptr;
    EXPECT_EQ(g_destination_layer, 40);
    EXPECT_FALSE(ELEMENT_TABLES[1].layers[layer_].has_data());
    EXPECT_EQ(pads_of(1, 40), pads);
    deselect_all();
    const std::string moved_job = folder.file("moved.bin");
    ASSERT_TRUE(app->save_document_as(moved_job.c_str()));

    select_all(true);
    clear_undo();
    // Error 98: the selected layers cannot all fit from 255 upwards; nothing moves.
    const std::vector<lPOINT> at_40 = pads_of(1, 40);
    g_modal_driver = type_and_accept("255");
    key(Qt::Key_J);
    g_modal_driver = nullptr;
    EXPECT_EQ(g_last_error_code, 98);
    EXPECT_EQ(pads_of(1, 40), at_40);
    EXPECT_TRUE(ELEMENT_TABLES[2].empty() && ELEMENT_TABLES[3].empty());
    deselect_all();

    stop();
    start({moved_job});
    if (HasFatalFailure())
        return;
    EXPECT_EQ(pads_of(0, 40), pads);
    EXPECT_TRUE(pads_of(0, layer_).empty());
}

TEST_F(SelectionEditCommandsTest, TransferIsUndoneByEditUndo) {
    select_layer();
    g_modal_driver = type_and_accept("41");
    key(Qt::Key_J);
    g_modal_driver = nullptr;
    ASSERT_TRUE(layer_has_data(41));
    undo_gives_back(before_);
    EXPECT_FALSE(layer_has_data(41));
}

// The centre question of Rotate and Mirror answered: the centre of the selection, or the cursor
// position (with the transcode report off); any other dialog (the angle) gets `angle`.
std::function<void(QDialog&)> answer_turn(bool at_cursor, const char* angle) {
    return [at_cursor, angle](QDialog& dialog) {
        if (auto* d = dynamic_cast<CAroundCursorDlg*>(&dialog)) {
            (at_cursor ? d->cursor_button() : d->centre_button())->setChecked(true);
            d->report_box()->setChecked(false);
            dialog.accept();
            return;
        }
        type_and_accept(angle)(dialog);
    };
}

std::vector<lPOINT> sorted(std::vector<lPOINT> v) {
    std::sort(v.begin(), v.end(),
              [](lPOINT a, lPOINT b) { return a.x != b.x ? a.x < b.x : a.y < b.y; });
    return v;
}

// Mirror X about the centre of the selection's extent turns at once when the centre question is
// answered; Rotate about the cursor position waits for the click and turns (x, y) about it into
// (-y, x) by the 90 degrees typed in its prompt.
TEST_F(SelectionEditCommandsTest, MirrorAndRotateByTheirKeysTurnEveryPad) {
    select_layer();
    const std::vector<lPOINT> pads = pads_of(1, layer_);
    const lPOINT c = rotation_centre(false);

    g_modal_driver = answer_turn(false, "0");
    key(Qt::Key_X, Qt::ShiftModifier);
    g_modal_driver = nullptr;
    EXPECT_EQ(g_active_tool.command, 0u) << "the turn ends the tool";
    std::vector<lPOINT> want;
    for (lPOINT p : pads)
        want.emplace_back(2 * c.x - p.x, p.y);
    EXPECT_EQ(pads_of(1, layer_), sorted(want));
    undo_gives_back(before_);
    EXPECT_EQ(pads_of(0, layer_), pads);

    select_layer();
    g_modal_driver = answer_turn(true, "90");
    key(Qt::Key_R, Qt::ControlModifier);
    ASSERT_EQ(g_active_tool.command, 32863u) << "Rotate waits for the click";
    EXPECT_EQ(pads_of(1, layer_), pads);
    const lPOINT p0(1000, 2000);
    click_at(p0);
    g_modal_driver = nullptr;
    EXPECT_EQ(g_active_tool.command, 0u);
    want.clear();
    for (lPOINT p : pads)
        want.emplace_back(p0.x - (p.y - p0.y), p0.y + (p.x - p0.x));
    EXPECT_EQ(pads_of(1, layer_), sorted(want));
    undo_gives_back(before_);
}

// Esc before the click of Rotate about the cursor turns nothing.
TEST_F(SelectionEditCommandsTest, EscBeforeTheRotateClickTurnsNothing) {
    select_layer();
    const std::vector<lPOINT> pads = pads_of(1, layer_);
    g_modal_driver = answer_turn(true, "90");
    key(Qt::Key_R, Qt::ControlModifier);
    ASSERT_EQ(g_active_tool.command, 32863u);
    key(Qt::Key_Escape);
    g_modal_driver = nullptr;
    EXPECT_EQ(g_active_tool.command, 0u);
    EXPECT_EQ(pads_of(1, layer_), pads);
    EXPECT_FALSE(undo_available());
}

// Two pads of the board are mapped onto targets a quarter turn away; a third pad lands on its own
// target within one unit.
TEST_F(SelectionEditCommandsTest, MatchTwoPointsLandsAThirdPadOnItsTarget) {
    select_layer();
    const std::vector<lPOINT> pads = pads_of(1, layer_);
    const lPOINT a = pads.front(), b = pads.back(), third = pads[pads.size() / 2];
    // The quarter turn about (1000, 2000).
    auto turn = [](lPOINT p) { return lPOINT(1000 - (p.y - 2000), 2000 + (p.x - 1000)); };
    run_menu_item(k_cmd_match_two_points);
    ASSERT_EQ(g_active_tool.command, k_cmd_match_two_points);
    click_at(a);
    click_at(b);
    click_at(turn(a));
    click_at(turn(b));
    EXPECT_EQ(g_active_tool.command, 0u);
    const std::vector<lPOINT> after = pads_of(1, layer_);
    const lPOINT target = turn(third);
    const bool found = std::any_of(after.begin(), after.end(), [&](lPOINT p) {
        return std::abs(p.x - target.x) <= 1 && std::abs(p.y - target.y) <= 1;
    });
    EXPECT_TRUE(found) << "no pad at " << target.x << ", " << target.y;
    undo_gives_back(before_);
}

TEST_F(SelectionEditCommandsTest, MoveToolMovesBetweenItsClicks) {
    select_layer();
    const std::vector<lPOINT> pads = pads_of(1, layer_);
    key(Qt::Key_M, Qt::ShiftModifier);
    ASSERT_EQ(g_active_tool.command, 32831u) << "Shift+M starts Move";
    click_at(lPOINT(10000, 10000));
    // The first click starts dragging the selection's outline (its box: several pads) from the
    // mark; it follows the cursor.
    ASSERT_NE(g_edit_tracker.flags & tracker_flag::dragged_outline, 0);
    ASSERT_TRUE(g_edit_tracker.dragged_outline);
    const lRECT box = ELEMENT_TABLES[1].extent(false, false, true);
    EXPECT_EQ(g_edit_tracker.dragged_outline->head->polygons->box, box);
    const auto dragged_offset = [](lPOINT cursor) {
        for (const TRACKER_SHAPE& shape : tracker_overlays(cursor))
            if (shape.kind == TRACKER_SHAPE::Outline)
                return shape.offset;
        return lPOINT::invalid();
    };
    EXPECT_EQ(dragged_offset(lPOINT(12000, 9000)), lPOINT(2000, -1000));
    click_at(lPOINT(13000, 6000));
    EXPECT_EQ(dragged_offset(lPOINT(13500, 6000)), lPOINT(500, 0)) << "again from the new mark";
    std::vector<lPOINT> want;
    for (lPOINT p : pads)
        want.emplace_back(p.x + 3000, p.y - 4000);
    EXPECT_EQ(pads_of(1, layer_), want);
    key(Qt::Key_Escape);
    EXPECT_EQ(g_edit_tracker.flags & tracker_flag::dragged_outline, 0) << "Esc ends the preview";
    undo_gives_back(before_);
    EXPECT_EQ(pads_of(0, layer_), pads);
}

// Change Coordinates on the one selected trace: the endpoint dialog shows its two ends, the
// same point twice keeps it open with its message, and OK with a new second end moves that end
// in one undo step; OK without a change records nothing.
TEST_F(SelectionEditCommandsTest, ChangeCoordinatesEditsTheTraceInTheEndpointDialog) {
    deselect_all();
    DBP found;
    for (int l = 1; l <= 255 && found.empty(); ++l)
        for (SUBLAYER* s = ELEMENT_TABLES[0].layers[l].head; s && found.empty(); s = s->next)
            for (REGION* r = s->first; r && found.empty(); r = r->next)
                if (r->kind == KIND_TRACE && r->first_item())
                    found = DBP{r, r->first_item()};
    ASSERT_FALSE(found.empty());
    const END_PTS old = found.segment();
    DBP_COLLECTION one;
    one.items.push_back(found);
    ASSERT_EQ(change_selection_of_collection(one, 0, false), 1);
    clear_undo();
    const std::string selected_job = save("selected.bin");

    // OK without a change: no undo step.
    g_modal_driver = [](QDialog& d) { d.accept(); };
    run_menu_item(k_cmd_change_coordinates);
    EXPECT_FALSE(undo_available());

    bool refused = false;
    const lPOINT moved(old.p2.x + 2500, old.p2.y - 1000);
    // The refusal's message box is closed as it comes up.
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [] {
        if (QWidget* box = QApplication::activeModalWidget())
            if (!qobject_cast<CDialogEndpoints*>(box))
                box->close();
    });
    closer.start(20);
    g_modal_driver = [&](QDialog& d) {
        auto* dialog = dynamic_cast<CDialogEndpoints*>(&d);
        ASSERT_NE(dialog, nullptr);
        save_ui_capture(&d, "change_coordinates.png");
        QLineEdit* x1 = dialog->edit(k_id_first_x);
        QLineEdit* y1 = dialog->edit(k_id_first_y);
        QLineEdit* x2 = dialog->edit(k_id_second_x);
        QLineEdit* y2 = dialog->edit(k_id_second_y);
        ASSERT_TRUE(x2->isEnabled()) << "a trace has two ends";
        EXPECT_EQ(parse_length(x1->text().toStdString().c_str()), old.p1.x);
        EXPECT_EQ(parse_length(y2->text().toStdString().c_str()), old.p2.y);
        x2->setText(x1->text());
        y2->setText(y1->text());
        d.accept();
        refused = d.result() != QDialog::Accepted;
        x2->setText(QString::fromStdString(format_db_length(moved.x).GetString()));
        y2->setText(QString::fromStdString(format_db_length(moved.y).GetString()));
        d.accept();
    };
    run_menu_item(k_cmd_change_coordinates);
    g_modal_driver = nullptr;
    EXPECT_TRUE(refused) << "the same point twice keeps the dialog open";
    const DBP after = single_selected_element();
    ASSERT_FALSE(after.empty());
    EXPECT_EQ(after.segment(), END_PTS(old.p1, moved));
    run_menu_item(57643);
    EXPECT_EQ(save("undone.bin"), selected_job) << "Undo gives the trace back";
}

} // namespace

namespace {

// Gives every pad of a layer a component name: the first `named` pads "R12", the rest none.
void name_pads(int layer, size_t named) {
    size_t n = 0;
    for (SUBLAYER* s = ELEMENT_TABLES[0].layers[layer].head; s; s = s->next)
        for (REGION* r = s->first; r; r = r->next)
            if (r->kind == KIND_PAD)
                for (ITEM_LINK* i = r->first_item(); i && n < named; i = i->next, ++n)
                    set_component_name(DBP{r, i}, "R12");
}

std::vector<std::string> texts_of(QListWidget* list) {
    std::vector<std::string> out;
    for (int i = 0; i < list->count(); ++i)
        out.push_back(list->item(i)->text().toStdString());
    return out;
}

TEST_F(SelectionEditCommandsTest, ComponentsWindowMovesANameBetweenItsLists) {
    deselect_all();
    name_pads(layer_, 3);
    run_menu_item(k_cmd_components_window);
    CCompSelDlg* window = CCompSelDlg::instance();
    ASSERT_NE(window, nullptr);
    EXPECT_FALSE(window->isModal());
    EXPECT_EQ(window->windowTitle().toStdString(), "Components");
    EXPECT_EQ(texts_of(window->visible_list()), std::vector<std::string>{"R12"});
    EXPECT_TRUE(texts_of(window->selected_list()).empty());
    EXPECT_FALSE(window->select_button()->isEnabled());
    window->visible_list()->item(0)->setSelected(true);
    ASSERT_TRUE(window->select_button()->isEnabled());
    window->select_button()->click();
    EXPECT_EQ(count_selected_elements(), 3);
    EXPECT_EQ(texts_of(window->selected_list()), std::vector<std::string>{"R12"});
    EXPECT_TRUE(texts_of(window->visible_list()).empty());
    // The menu row again brings back the same window.
    run_menu_item(k_cmd_components_window);
    EXPECT_EQ(CCompSelDlg::instance(), window);
    window->selected_list()->item(0)->setSelected(true);
    window->deselect_button()->click();
    EXPECT_EQ(count_selected_elements(), 0);
    window->close();
    QApplication::processEvents();
    EXPECT_EQ(CCompSelDlg::instance(), nullptr);
}

TEST_F(SelectionEditCommandsTest, SelectOneWithoutComponentsSaysSo) {
    g_last_error_text.Empty();
    bool asked = false;
    g_modal_driver = [&](QDialog& d) {
        asked = true;
        d.reject();
    };
    run_menu_item(k_cmd_select_one_component);
    g_modal_driver = nullptr;
    EXPECT_FALSE(asked);
    EXPECT_EQ(std::string(g_last_error_text.GetString()), "No components found");
}

} // namespace

namespace {

lPOINT middle(const lRECT& r) {
    return lPOINT(int32_t((int64_t(r.xmin) + r.xmax) / 2), int32_t((int64_t(r.ymin) + r.ymax) / 2));
}

TEST_F(SelectionEditCommandsTest, CenterToFrameMovesTheSelectionIntoTheFrame) {
    select_layer();
    ASSERT_TRUE(set_frame_rect(lRECT(-500000, -300000, 700000, 900000)));
    run_menu_item(k_cmd_centre_selection_on_frame);
    const lPOINT got = middle(ELEMENT_TABLES[1].extent(false, false, true));
    const lPOINT want = middle(job_frame());
    EXPECT_LE(std::abs(got.x - want.x), 1);
    EXPECT_LE(std::abs(got.y - want.y), 1);
    undo_gives_back(before_);
}

} // namespace

namespace {

// Move By Displacement moves the selection by the typed distance; Copy By Displacement starts
// from that last move and adds a copy there, the selection staying where it is.
TEST_F(SelectionEditCommandsTest, MoveAndCopyByDisplacementTakeTheTypedDistance) {
    select_layer();
    const std::vector<lPOINT> pads = pads_of(1, layer_);
    const int unselected = ELEMENT_TABLES[0].count_elements();
    const int selected = ELEMENT_TABLES[1].count_elements();
    std::vector<std::string> titles;
    std::string preset;
    g_modal_driver = [&](QDialog& dialog) {
        titles.push_back(dialog.windowTitle().toStdString());
        auto* xy = qobject_cast<CDialogXY*>(&dialog);
        ASSERT_NE(xy, nullptr);
        if (titles.size() == 1) {
            xy->x_edit()->setText("13");
            xy->y_edit()->setText("-7");
        } else {
            preset = xy->x_edit()->text().toStdString();
        }
        dialog.accept();
    };
    run_menu_item(k_cmd_move_by_displacement);
    const std::vector<lPOINT> moved = pads_of(1, layer_);
    ASSERT_EQ(moved.size(), pads.size());
    const lPOINT d(moved[0].x - pads[0].x, moved[0].y - pads[0].y);
    EXPECT_GT(d.x, 0);
    EXPECT_EQ(d.x, -d.y * 13 / 7);
    EXPECT_EQ(g_last_move_offset, d);
    run_menu_item(k_cmd_copy_by_displacement);
    g_modal_driver = nullptr;
    EXPECT_EQ(titles,
              (std::vector<std::string>{"Move Selection By", "Make Selection Copy Displaced By"}));
    EXPECT_EQ(preset, "13");
    EXPECT_EQ(pads_of(1, layer_), moved) << "the selection stays";
    EXPECT_EQ(ELEMENT_TABLES[0].count_elements(), unselected + selected);
    run_menu_item(57643);
    run_menu_item(57643);
    deselect_all();
    EXPECT_EQ(pads_of(0, layer_), pads);
}

TEST_F(SelectionEditCommandsTest, RepeatLastMoveMovesByTheLastMoveAndNamesIt) {
    select_layer();
    ASSERT_FALSE(HasFatalFailure());
    const std::vector<lPOINT> pads = pads_of(1, layer_);
    g_last_move_known = false;
    app->main_frame()->update_menu_states();
    QAction* repeat = app->main_frame()->action(k_cmd_repeat_last_move);
    ASSERT_NE(repeat, nullptr);
    EXPECT_FALSE(repeat->isEnabled()) << "no move yet";
    g_modal_driver = [](QDialog& dialog) {
        auto* xy = qobject_cast<CDialogXY*>(&dialog);
        ASSERT_NE(xy, nullptr);
        xy->x_edit()->setText("5");
        xy->y_edit()->setText("2");
        dialog.accept();
    };
    run_menu_item(k_cmd_move_by_displacement);
    g_modal_driver = nullptr;
    const lPOINT d = g_last_move_offset;
    app->main_frame()->update_menu_states();
    ASSERT_TRUE(repeat->isEnabled());
    EXPECT_EQ(repeat->text().toStdString(),
              std::string("Move by ") + point_paren_text(d).GetString());
    run_menu_item(k_cmd_repeat_last_move);
    const std::vector<lPOINT> twice = pads_of(1, layer_);
    ASSERT_EQ(twice.size(), pads.size());
    EXPECT_EQ(twice[0], lPOINT(pads[0].x + 2 * d.x, pads[0].y + 2 * d.y));
    run_menu_item(57643);
    deselect_all();
    const std::vector<lPOINT> once = pads_of(0, layer_);
    EXPECT_NE(std::find(once.begin(), once.end(), lPOINT(pads[0].x + d.x, pads[0].y + d.y)),
              once.end())
        << "Undo takes back the repeated move only";
}

} // namespace
