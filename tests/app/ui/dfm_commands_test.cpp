// The DFM results in the program: hellboard opened through the program, the minimum-spacing
// search run as a script runs it shows its report in the text window and opens the marker
// navigator on the sorted markers; Special Modules > DFM > Display Results... opens it again
// after it was closed, and is disabled while there are no markers.

#include "real_app_env.h"

#include "analyses/dfm/DFM_ANALYSIS.h"
#include "analyses/dfm/dfm_checks.h"
#include "app/dfm_commands.h"
#include "automation/CScriptServer.h"
#include "automation/dfm_members.h"
#include "view/markers.h"
#include "view/ui/CNavigateMarkersDlg.h"

#include <QDialog>
#include <QPlainTextEdit>
#include <QTextEdit>

namespace {

const std::string k_hellboard = QUILLON_TESTDATA_DIR "/gerbv/example/hellboard";

class DfmCommandsTest : public RealAppEnv {};

TEST_F(DfmCommandsTest, DisplayResultsOpensTheNavigatorOnTheLastCheck) {
    open_board_copy(k_hellboard, "hellboard");
    ASSERT_FALSE(HasFatalFailure());
    app->main_frame()->update_menu_states();
    QAction* row = app->main_frame()->action(k_cmd_dfm_display_results);
    ASSERT_NE(row, nullptr);
    g_marker_list.clear();
    app->main_frame()->update_menu_states();
    EXPECT_FALSE(row->isEnabled()) << "no markers yet";

    // The report goes to the modal text window.
    std::string report;
    g_modal_driver = [&](QDialog& dialog) {
        if (auto* edit = dialog.findChild<QPlainTextEdit*>())
            report = edit->toPlainText().toStdString();
        else if (auto* text = dialog.findChild<QTextEdit*>())
            report = text->toPlainText().toStdString();
        dialog.accept();
    };
    set_messages_mode(1);
    CScriptServer server;
    dfm_find_minimum(server, "All", 0, 0, "");
    EXPECT_NE(report.find("Minimum Spacing for "), std::string::npos) << report;
    EXPECT_NE(report.find("Layer Spacing"), std::string::npos) << report;
    ASSERT_FALSE(g_marker_list.markers.empty());
    // The markers are sorted by layer for the navigator.
    int last = 0;
    for (const GX_MARKER& m : g_marker_list.markers) {
        EXPECT_GE(m.layer, last);
        last = m.layer;
    }
    CNavigateMarkersDlg* navigator = CNavigateMarkersDlg::instance();
    ASSERT_NE(navigator, nullptr) << "the search opens the navigator";
    navigator->close();
    QApplication::processEvents();
    EXPECT_EQ(CNavigateMarkersDlg::instance(), nullptr);

    run_menu_item(k_cmd_dfm_display_results);
    navigator = CNavigateMarkersDlg::instance();
    ASSERT_NE(navigator, nullptr);
    EXPECT_NE(std::string(navigator->caption_text().GetString()).find("DFM Results"),
              std::string::npos);
    navigator->close();
    QApplication::processEvents();
    set_messages_mode(0);
}

} // namespace
