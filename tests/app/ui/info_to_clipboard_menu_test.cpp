// Setup > Preferences > Info To Clipboard When Selecting on a real board opened through the
// program's window: with the switch on, a new selection of one round pad puts its diameter
// twice, its circumference and its area on the window system's clipboard; with it off, the
// clipboard stays as it was.
#include "board_pads.h"
#include "real_app_env.h"

#include "database/APERTURE.h"
#include "database/DBP.h"
#include "database/db_lengths.h"
#include "database/element_items.h"
#include "foundation/APP_SETTINGS.h"
#include "foundation/coord_text.h"
#include "foundation/units.h"
#include "view/selection_engine.h"

#include <QClipboard>

#include <cmath>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

namespace {

// A new selection of exactly this element, through the selection engine.
int select_only(const DBP& element) {
    const ITEM_LINK* item = element.item;
    return select_by_predicates(
        0, [](const REGION*) { return true; }, [item](const DBP& e) { return e.item == item; });
}

class InfoToClipboardMenuTest : public RealAppEnv {};

TEST_F(InfoToClipboardMenuTest, ANewSelectionOfOneRoundPadPutsItsMeasuresOnTheClipboard) {
    const std::string board = folder.file("arduino");
    std::filesystem::copy(k_real_app_board, board);
    start({board});
    ASSERT_FALSE(HasFatalFailure());
    const DBP pad = first_unselected_pad(
        [](const APERTURE& a) { return a.shape == k_shape_circle && a.x > 0; });
    ASSERT_FALSE(pad.empty()) << "the board has round pads";
    const int32_t d = pad.aperture()->x;
    QClipboard* clipboard = QApplication::clipboard();

    // Off (the default): nothing is copied.
    clipboard->setText("before");
    ASSERT_EQ(g_app_settings.get(settings_field::info_to_clipboard), 0);
    ASSERT_EQ(select_only(pad), 1);
    EXPECT_EQ(clipboard->text().toStdString(), "before");

    run_menu_item(34098); // Setup > Preferences > Info To Clipboard When Selecting
    EXPECT_NE(g_app_settings.get(settings_field::info_to_clipboard), 0);
    EXPECT_TRUE(app->main_frame()->action(34098)->isChecked());
    ASSERT_EQ(select_only(pad), 1);
    std::istringstream words(clipboard->text().toStdString());
    std::vector<std::string> measures;
    for (std::string w; words >> w;)
        measures.push_back(w);
    ASSERT_EQ(measures.size(), 4u) << clipboard->text().toStdString();
    const std::string diameter = format_db_length(d).GetString();
    EXPECT_EQ(measures[0], diameter);
    EXPECT_EQ(measures[1], diameter);
    // The circumference in the display unit to its decimals; the area as areas are shown.
    const double dd = d / g_user_unit_factor;
    EXPECT_NEAR(std::stod(measures[2]), M_PI * dd, 1e-3 * M_PI * dd);
    EXPECT_EQ(measures[3], area_to_text(M_PI * double(d) * d / 4, false, -1).GetString());
}

} // namespace
