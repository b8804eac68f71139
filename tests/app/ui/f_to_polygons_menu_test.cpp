// Edit > Edit Selection > Polygons > F To Polygons... on F traces the program made itself: the
// regions of a real Gerber file become F-trace contours through Polygons To F..., and F To
// Polygons (its "F To Polygons" dialog shown, captured under build/tests/ui_captures and
// accepted) turns them back into as many polygons covering the same area; a cancelled dialog
// changes nothing, and each step is one Undo.

#include "real_app_env.h"

#include "app/contour_commands.h"
#include "app/polygon_edit_commands.h"
#include "database/DBP.h"
#include "database/selection_moves.h"
#include "editing/polygon_edit.h"
#include "editing/ui/CFToPolygonsDlg.h"
#include "foundation/messages.h"
#include "job_elements.h"
#include "polyops/DBP_outlines.h"

#include <QDialog>

#include <regex>

namespace {

namespace fs = std::filesystem;

// The polygons of both tables: how many, and the area of their outlines.
std::pair<int, double> polygons_and_area() {
    int count = 0;
    double area = 0;
    for (int t = 0; t < 2; ++t)
        for (int l = 1; l <= 255; ++l)
            for (SUBLAYER* s = ELEMENT_TABLES[t].layers[l].head; s; s = s->next)
                for (REGION* r = s->first; r; r = r->next)
                    if (r->kind == KIND_POLYGON)
                        for (ITEM_LINK* i = r->first_item(); i; i = i->next) {
                            ++count;
                            area += outline_polygons(DBP{r, i}).area();
                        }
    return {count, area};
}

class FToPolygonsMenuTest : public RealAppEnv {};

TEST_F(FToPolygonsMenuTest, ContoursMadeByPolygonsToFComeBackAsThePolygons) {
    const std::string copy = folder.file("artwork_1.grb");
    fs::copy(QUILLON_TESTDATA_DIR "/gerbv/example/Mentor-BoardStation/artwork_1.grb", copy);
    start({copy});
    ASSERT_FALSE(HasFatalFailure());
    set_undo_memory_limit(k_undo_memory_ceiling);
    clear_undo();
    const std::multiset<std::string> original = elements_any_table();
    const auto [polygons, area] = polygons_and_area();
    ASSERT_GT(polygons, 2);

    select_all(true);
    g_modal_driver = [](QDialog& d) {
        EXPECT_EQ(d.windowTitle().toStdString(), "D Code for F traces");
        d.accept();
    };
    run_menu_item(k_cmd_polygons_to_f);
    ASSERT_TRUE(std::regex_match(g_status_text.str(),
                                 std::regex("[0-9]+ polygons converted into [0-9]+ traces")))
        << g_status_text.str();
    EXPECT_EQ(polygons_and_area().first, 0);
    const std::multiset<std::string> contours = elements_any_table();

    // Cancel changes nothing.
    select_all(true);
    g_modal_driver = [](QDialog& d) { d.reject(); };
    run_menu_item(k_cmd_f_to_polygons);
    EXPECT_EQ(elements_any_table(), contours);

    select_all(true);
    bool shown = false;
    g_modal_driver = [&](QDialog& d) {
        shown = qobject_cast<CFToPolygonsDlg*>(&d) != nullptr;
        EXPECT_EQ(d.windowTitle().toStdString(), "F To Polygons");
        save_ui_capture(&d, "f_to_polygons_dialog.png");
        d.accept();
    };
    run_menu_item(k_cmd_f_to_polygons);
    g_modal_driver = nullptr;
    EXPECT_TRUE(shown);
    const auto [back, back_area] = polygons_and_area();
    EXPECT_EQ(back, polygons) << g_status_text.str();
    EXPECT_NEAR(back_area, area, 1e-3 * area);
    save_ui_capture(app->main_frame(), "f_to_polygons_result.png");

    // One Undo gives back the contours, a second the regions as they were.
    run_menu_item(57643);
    EXPECT_EQ(elements_any_table(), contours);
    run_menu_item(57643);
    EXPECT_EQ(elements_any_table(), original);
}

} // namespace
