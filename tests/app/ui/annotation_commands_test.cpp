// The annotation tools on a copy of a real board opened through the program, each started from
// its menu row: Setup > Dimensioning... stores what its boxes say ("Append units" checked writes
// the unit name); Insert > Dimension takes three clicks and leaves a selected dimension whose
// text block survives save and reopen; Insert > Location writes the clicked point's coordinates
// beside a target; Insert > Arrow draws a head and a shaft. Edit > Undo gives back a job that
// saves as before.
#include "tests/app/ui/view_tool_env.h"

#include "app/annotation_commands.h"
#include "database/TEXT_BLOCK.h"
#include "database/element_items.h"
#include "database/selection_moves.h"
#include "database/undo_recording.h"
#include "editing/annotations.h"
#include "editing/ui/CInsLocDlg.h"
#include "foundation/units.h"
#include "view/SCREEN_GRID.h"
#include "view/tool_state.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QTimer>

#include <set>

namespace {

const std::string k_ekf2 = QUILLON_TESTDATA_DIR "/gerbv/example/ekf2";

// The distinct texts of the text blocks of a table (an insertion writes one block on every layer
// of the operation range).
std::set<std::string> texts_of(int table) {
    std::set<std::string> out;
    for (int l = 1; l <= 255; ++l)
        for (SUBLAYER* s = ELEMENT_TABLES[table].layers[l].head; s; s = s->next)
            for (REGION* r = s->first; r; r = r->next)
                if (r->kind == KIND_TEXT)
                    out.insert(r->text_block()->text.str());
    return out;
}

// The number of traces of a table (text strokes nested in blocks not counted).
int traces_of(int table) {
    int n = 0;
    for (int l = 1; l <= 255; ++l)
        for (SUBLAYER* s = ELEMENT_TABLES[table].layers[l].head; s; s = s->next)
            for (REGION* r = s->first; r; r = r->next)
                if (r->kind == KIND_TRACE)
                    for (ITEM_LINK* i = r->first_item(); i; i = i->next)
                        ++n;
    return n;
}

class AnnotationCommandsTest : public ViewToolAppEnv {
protected:
    void SetUp() override {
        RealAppEnv::SetUp();
        if (HasFatalFailure())
            return;
        board_ = open_board_copy(k_ekf2, "ekf2");
        if (HasFatalFailure())
            return;
        find_view();
        if (HasFatalFailure())
            return;
        g_screen_grid.snapping = false;
        g_dimension_tolerance = CString();
    }
    void TearDown() override {
        g_active_tool.clear();
        g_pending_tool.clear();
        g_modifier_state = 0;
        g_modal_driver = nullptr;
        g_dimension_tolerance = CString();
        RealAppEnv::TearDown();
    }
    // The job saved now, and where the crosshair is (the job keeps it).
    void keep_job_as_before() {
        crosshair_before_ = g_view_window.previous_centre;
        before_ = save("before.bin");
    }
    void undo_gives_back() {
        run_menu_item(57643);
        deselect_all();
        g_view_window.previous_centre = crosshair_before_;
        const std::string after = save("after_undo.bin");
        size_t at = 0;
        while (at < after.size() && at < before_.size() && after[at] == before_[at])
            ++at;
        EXPECT_EQ(after.size(), before_.size());
        EXPECT_EQ(at, before_.size()) << "first difference at byte " << at;
    }
    // The tool's menu row again ends it.
    void end_tool(unsigned id) {
        run_menu_item(id);
        EXPECT_EQ(g_active_tool.command, 0u);
    }
    // Setup > Dimensioning... answered with the boxes as given.
    void set_up_dimensioning(bool append_units, const char* digits, bool exactly) {
        bool seen = false;
        g_modal_driver = [&](QDialog& dialog) {
            auto* d = dynamic_cast<CInsLocDlg*>(&dialog);
            ASSERT_NE(d, nullptr);
            seen = true;
            auto* units = static_cast<QCheckBox*>(d->field(CInsLocDlg::k_id_append_units));
            EXPECT_TRUE(units->text().contains(current_unit_name()));
            units->setChecked(append_units);
            d->edit(CInsLocDlg::k_id_digits)->setText(digits);
            static_cast<QRadioButton*>(
                d->field(exactly ? CInsLocDlg::k_id_exactly : CInsLocDlg::k_id_maximum))
                ->setChecked(true);
            dialog.accept();
        };
        run_menu_item(k_cmd_dimensioning_setup);
        g_modal_driver = nullptr;
        EXPECT_TRUE(seen);
    }

    std::string board_;
    std::string before_;
    lPOINT crosshair_before_;
};

// The box says what the dimension writes: checked, the unit name follows the number.
TEST_F(AnnotationCommandsTest, AppendUnitsBoxWritesTheUnitName) {
    set_up_dimensioning(true, "2", true);
    const uint32_t flags = g_app_settings.get(text_parameter_field::flags);
    EXPECT_EQ(flags & k_dim_no_units, 0u);
    EXPECT_EQ(flags & k_dim_exact_digits, k_dim_exact_digits);
    EXPECT_EQ(g_app_settings.get(text_parameter_field::digits), 2u);
    EXPECT_EQ(dimension_unit_suffix().str(), std::string(" ") + current_unit_name());

    set_up_dimensioning(false, "3", false);
    EXPECT_EQ(g_app_settings.get(text_parameter_field::flags) & k_dim_no_units, k_dim_no_units);
    EXPECT_TRUE(dimension_unit_suffix().IsEmpty());

    // Digits outside 0 to 6 keep the dialog open (its message box is closed as it comes);
    // Cancel then changes nothing.
    bool stayed_open = false;
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [] {
        if (QWidget* box = QApplication::activeModalWidget())
            if (!qobject_cast<CInsLocDlg*>(box))
                box->close();
    });
    closer.start(20);
    g_modal_driver = [&](QDialog& dialog) {
        auto* d = dynamic_cast<CInsLocDlg*>(&dialog);
        ASSERT_NE(d, nullptr);
        d->edit(CInsLocDlg::k_id_digits)->setText("9");
        dialog.accept();
        stayed_open = dialog.result() != QDialog::Accepted;
        dialog.reject();
    };
    run_menu_item(k_cmd_dimensioning_setup);
    closer.stop();
    g_modal_driver = nullptr;
    EXPECT_TRUE(stayed_open);
    EXPECT_EQ(g_app_settings.get(text_parameter_field::digits), 3u);
}

TEST_F(AnnotationCommandsTest, DimensionByItsMenuRowSurvivesSaveAndReopen) {
    set_up_dimensioning(true, "3", false);
    const int32_t length = int32_t(std::lround(2000 * g_db_units_per_mil));
    const std::string expected = format_dimension_number(length).str() + " " + current_unit_name();
    run_menu_item(k_cmd_insert_dimension);
    ASSERT_EQ(g_active_tool.command, k_cmd_insert_dimension);
    click_at(lPOINT(0, 0));
    click_at(lPOINT(length, 0));
    EXPECT_TRUE(texts_of(1).empty()) << "nothing before the third click";
    click_at(lPOINT(length / 2, length / 4));
    EXPECT_EQ(texts_of(1), std::set<std::string>{expected});
    // The line, its two arrowheads of three traces and the two end bars, all selected.
    EXPECT_GE(traces_of(1), 8);
    EXPECT_EQ(g_active_tool.command, k_cmd_insert_dimension) << "the tool stays for the next";
    end_tool(k_cmd_insert_dimension);
    deselect_all();
    const std::string saved = folder.file("dimensioned.bin");
    ASSERT_TRUE(app->save_document_as(saved.c_str())) << g_last_error_text.str();

    stop();
    start({saved});
    if (HasFatalFailure())
        return;
    EXPECT_EQ(texts_of(0), std::set<std::string>{expected});
}

TEST_F(AnnotationCommandsTest, LocationAndArrowAreUndoneByEditUndo) {
    set_up_dimensioning(false, "1", false);
    // The job keeps the text options: the job as it is with them is what Undo gives back.
    keep_job_as_before();
    const int32_t x = int32_t(std::lround(1500 * g_db_units_per_mil));
    const int32_t y = int32_t(std::lround(-250 * g_db_units_per_mil));
    run_menu_item(k_cmd_insert_location);
    ASSERT_EQ(g_active_tool.command, k_cmd_insert_location);
    click_at(lPOINT(x, y));
    end_tool(k_cmd_insert_location);
    const std::string expected =
        "  " + format_dimension_number(x).str() + ", " + format_dimension_number(y).str();
    EXPECT_EQ(texts_of(0), std::set<std::string>{expected});
    undo_gives_back();
    EXPECT_TRUE(texts_of(0).empty());

    run_menu_item(k_cmd_insert_arrow);
    ASSERT_EQ(g_active_tool.command, k_cmd_insert_arrow);
    click_at(lPOINT(x, y));
    click_at(lPOINT(x + 100000, y + 50000));
    const int traces = traces_of(1);
    EXPECT_GT(traces, 0);
    EXPECT_EQ(traces % 4, 0) << "a head of three traces and the shaft on each layer";
    end_tool(k_cmd_insert_arrow);
    undo_gives_back();
}

TEST_F(AnnotationCommandsTest, EscThatEndsAToolDoesNotAbortTheNextSave) {
    // Esc ends the tool; the key press must not be taken later as the abort of a save.
    run_menu_item(k_cmd_insert_location);
    ASSERT_EQ(g_active_tool.command, k_cmd_insert_location);
    key(Qt::Key_Escape);
    ASSERT_EQ(g_active_tool.command, 0u);
    const std::string saved = folder.file("after_esc.bin");
    EXPECT_TRUE(app->save_document_as(saved.c_str())) << g_last_error_text.str();
    EXPECT_TRUE(std::filesystem::exists(saved));
}

} // namespace
