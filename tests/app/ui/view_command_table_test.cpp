// The view's command table row by row, offscreen on the arduino-uno board opened through the
// program: each row's menu item carries its key, runs from the menu, and its check mark, radio
// mark and enabled state follow what it changed; the rows that give the keyboard focus back to
// the view do so from a bar's entry field, the others leave it where it was.
#include "tests/app/ui/chosen_file_driver.h"
#include "tests/app/ui/real_app_env.h"

#include "app/ShellHooks.h"
#include "database/ELEMENT_TABLE.h"
#include "database/LIMITS_ARRAY.h"
#include "database/selection_moves.h"
#include "view/VIEW_OVERLAYS.h"
#include "view/layer_stepping.h"

#include <QLineEdit>

#include <string>
#include <vector>

namespace {

struct TOGGLE_ROW {
    const char* name;
    unsigned id;
    const char* key; // the menu item's shortcut, empty for none
    bool focus;      // the row gives the focus back to the view
};

// Rows whose check mark follows a switch: two runs switch it and back.
const TOGGLE_ROW k_toggles[] = {
    {"IncludeOrigin", 33310, "", false},
    {"Pads", 32802, "Shift+P", true},
    {"Traces", 32803, "Shift+T", true},
    {"Polygons", 33221, "Shift+I", true},
    {"Selected", 32804, "Shift+S", true},
    {"Unselected", 32805, "Shift+U", true},
    {"BoardZeroAlwaysVisible", 33589, "", false},
    {"XorLayerColours", 33226, "", false},
    {"IntensityContrast", 33363, "", false},
    {"FullScreenCursor", 32792, "", true},
    {"DragCursorWithMouse", 32933, "Space", false},
    {"PanAtViewMargins", 33086, "", false},
    {"FrameVisible", 33360, "", false},
    {"ArcChamferMode", 33441, "", false},
    {"OldToolCodesDialog", 33840, "", false},
    {"DisplayGrid", 32789, "G", true},
};

struct RADIO_ROWS {
    const char* name;
    std::vector<unsigned> ids;
};

// Groups whose radio mark moves to the row run; each gives the focus back.
const RADIO_ROWS k_radios[] = {
    {"SelectedDisplay", {33081, 33082, 33083, 33084}},
    {"CoordinateDisplay", {32911, 32912}},
    {"GridAnchoring", {32914, 32915}},
    {"GridInterval", {32916, 32917}},
};

class ViewCommandTable : public RealAppEnv {
protected:
    void SetUp() override {
        RealAppEnv::SetUp();
        start({k_real_app_board});
    }
    QAction* item(unsigned id) {
        app->main_frame()->update_menu_states();
        return app->main_frame()->action(id);
    }
    bool checked(unsigned id) { return item(id)->isChecked(); }
    // The keyboard focus to the Position bar's zoom field.
    void focus_elsewhere() {
        QLineEdit* zoom = app->main_frame()->findChild<QLineEdit*>("control1739");
        ASSERT_NE(zoom, nullptr);
        app->main_frame()->activateWindow();
        zoom->setFocus();
        QApplication::processEvents();
        ASSERT_FALSE(shell_hooks().view_has_focus());
    }
};

class ViewCommandToggles : public ViewCommandTable,
                           public ::testing::WithParamInterface<TOGGLE_ROW> {};

TEST_P(ViewCommandToggles, RunsFromItsItemWithItsKeyAndCheckMark) {
    ASSERT_FALSE(HasFatalFailure());
    const TOGGLE_ROW& r = GetParam();
    QAction* a = item(r.id);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->shortcut(), QKeySequence(r.key));
    EXPECT_TRUE(a->isCheckable());
    const bool before = checked(r.id);
    for (int run = 1; run <= 2; ++run) {
        focus_elsewhere();
        ASSERT_FALSE(HasFatalFailure());
        run_menu_item(r.id);
        EXPECT_EQ(checked(r.id), run == 1 ? !before : before) << "run " << run;
        EXPECT_EQ(shell_hooks().view_has_focus(), r.focus) << "run " << run;
    }
}

INSTANTIATE_TEST_SUITE_P(Rows, ViewCommandToggles, ::testing::ValuesIn(k_toggles),
                         [](const ::testing::TestParamInfo<TOGGLE_ROW>& info) {
                             return std::string(info.param.name);
                         });

class ViewCommandRadios : public ViewCommandTable,
                          public ::testing::WithParamInterface<RADIO_ROWS> {};

TEST_P(ViewCommandRadios, TheMarkMovesToTheRowRunAndTheFocusComesBack) {
    ASSERT_FALSE(HasFatalFailure());
    const std::vector<unsigned>& ids = GetParam().ids;
    // Each row in turn, then the first again.
    std::vector<unsigned> order(ids.rbegin(), ids.rend());
    order.push_back(ids.back());
    for (const unsigned id : order) {
        focus_elsewhere();
        ASSERT_FALSE(HasFatalFailure());
        run_menu_item(id);
        for (const unsigned other : ids)
            EXPECT_EQ(checked(other), other == id) << other << " after " << id;
        EXPECT_TRUE(shell_hooks().view_has_focus()) << id;
    }
}

INSTANTIATE_TEST_SUITE_P(Rows, ViewCommandRadios, ::testing::ValuesIn(k_radios),
                         [](const ::testing::TestParamInfo<RADIO_ROWS>& info) {
                             return std::string(info.param.name);
                         });

// The rows without a mark: their key, and whether they give the focus back (zooming to all data
// and panning do, a zoom step, centring at the cursor and the reference zoom do not).
TEST_F(ViewCommandTable, PlainRowsGiveTheFocusBackAsTheTableSays) {
    ASSERT_FALSE(HasFatalFailure());
    struct ROW {
        unsigned id;
        const char* key;
        bool focus;
    };
    for (const ROW& r :
         {ROW{32811, "Home", true}, ROW{32808, "PgUp", false}, ROW{32809, "PgDown", false},
          ROW{33097, "End", false}, ROW{33004, "Shift+End", false}, ROW{33033, "Shift+-", false},
          ROW{33034, "-", false}, ROW{32894, "", true}, ROW{32896, "", true}, ROW{32898, "", true},
          ROW{32899, "", true}}) {
        EXPECT_EQ(item(r.id)->shortcut(), QKeySequence(r.key)) << r.id;
        focus_elsewhere();
        ASSERT_FALSE(HasFatalFailure());
        run_menu_item(r.id);
        EXPECT_EQ(shell_hooks().view_has_focus(), r.focus) << r.id;
    }
}

// The rows that are enabled only in a situation: On Selection with a selection, Last Marked
// Position with a mark, Write blankouts with areas, the grid's Shift+G and Ctrl+G with the grid
// shown.
TEST_F(ViewCommandTable, RowsAreEnabledOnlyInTheirSituation) {
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(item(34078)->shortcut(), QKeySequence("Ctrl+Shift+Home"));
    EXPECT_FALSE(item(34078)->isEnabled()) << "nothing selected";
    select_all(true);
    EXPECT_TRUE(item(34078)->isEnabled());
    focus_elsewhere();
    run_menu_item(34078);
    EXPECT_TRUE(shell_hooks().view_has_focus()) << "On Selection gives the focus back";
    select_all(false);

    EXPECT_EQ(item(32997)->shortcut(), QKeySequence("H"));
    EXPECT_FALSE(item(32997)->isEnabled()) << "no mark";
    run_menu_item(32990); // Mark
    EXPECT_TRUE(item(32997)->isEnabled());
    run_menu_item(32990);
    EXPECT_FALSE(item(32997)->isEnabled()) << "the mark toggled off";

    g_limits.clear();
    EXPECT_FALSE(item(33153)->isEnabled()) << "no blankout areas";
    g_limits.add_frame(LIMITS{0, 0, 1000, 1000});
    EXPECT_TRUE(item(33153)->isEnabled());
    g_limits.clear();

    if (checked(32789))
        run_menu_item(32789);
    EXPECT_FALSE(item(1287)->isEnabled()) << "the grid is hidden";
    EXPECT_FALSE(item(1288)->isEnabled());
    run_menu_item(32789);
    for (const unsigned id : {1287u, 1288u}) {
        ASSERT_TRUE(item(id)->isEnabled()) << id;
        const bool before = checked(id);
        focus_elsewhere();
        run_menu_item(id);
        EXPECT_NE(checked(id), before) << id;
        EXPECT_TRUE(shell_hooks().view_has_focus()) << id;
        run_menu_item(id);
    }
    EXPECT_EQ(item(1287)->shortcut(), QKeySequence("Shift+G"));
    EXPECT_EQ(item(1288)->shortcut(), QKeySequence("Ctrl+G"));
    run_menu_item(32789);

    for (const unsigned id : {32797u, 32798u, 33262u, 33263u})
        EXPECT_TRUE(item(id)->isEnabled()) << id << ": the board holds data";
}

// The mark is a point of its job: File > New and File > Open of another file drop it, so that
// Last Marked Position never goes to a point of the job before.
TEST_F(ViewCommandTable, ANewJobDropsTheMark) {
    ASSERT_FALSE(HasFatalFailure());
    run_menu_item(32990); // Mark
    ASSERT_TRUE(item(32997)->isEnabled());
    run_menu_item(57600); // File > New
    EXPECT_FALSE(item(32997)->isEnabled()) << "File > New";

    run_menu_item(32990);
    ASSERT_TRUE(item(32997)->isEnabled());
    int dialogs = 0;
    run_with_chosen_file(app->main_frame(), 57601, k_real_app_board + "/arduino-uno.gko", &dialogs);
    EXPECT_EQ(dialogs, 1);
    EXPECT_GT(ELEMENT_TABLES[0].highest_layer, 0) << "the file was opened";
    EXPECT_FALSE(item(32997)->isEnabled()) << "File > Open";
}

} // namespace
