// The quote form's DFM verbs in the running program, offscreen: a copy of the arduino-uno board
// opened as a folder, Special Modules > Vantic DFM... opens the quote window, and the form's
// console sends measurement, query, layer and editing lines; the answers come back to the form,
// and an edit made by a verb is the job's; the netlist extraction lists the open pads and leaves
// the nets in the job.
#include "app/quote_commands.h"
#include "app/ui/member_call.h"
#include "app/ui/real_app_env.h"
#include "automation/dfm_members.h"
#include "automation/quote_data.h"
#include "automation/ui/CMarbeckDlg.h"
#include "automation/ui/Tolvane.h"
#include "database/LYDESC.h"
#include "database/element_counts.h"
#include "database/element_items.h"
#include "database/layer_types.h"
#include "foundation/messages.h"
#include "foundation/units.h"
#include "view/markers.h"

#include <QApplication>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>

namespace {

const std::string k_arduino = QUILLON_TESTDATA_DIR "/tracespace/boards/arduino-uno";

class QuoteDfmVerbsUi : public RealAppEnv {
protected:
    void TearDown() override {
        if (CMarbeckDlg* w = CMarbeckDlg::instance()) {
            w->form()->OriginalCustomerBinFile.clear();
            w->close_and_destroy();
            QApplication::processEvents();
        }
        RealAppEnv::TearDown();
    }
    QString send(CMarbeckDlg* w, const std::string& line) {
        w->form()->send(QString::fromStdString(line));
        return w->form()->last_code();
    }
    std::string answer(CMarbeckDlg* w) const { return w->form()->last_answer().toStdString(); }
    int layer_named(const char* suffix) const {
        for (int l = 1; l <= 255; ++l)
            if (std::string(layer_desc(l).name.GetString()).find(suffix) != std::string::npos)
                return l;
        return 0;
    }
};

TEST_F(QuoteDfmVerbsUi, TheFormMeasuresQueriesAndEditsTheOpenBoard) {
    open_board_copy(k_arduino, "arduino-uno");
    ASSERT_FALSE(HasFatalFailure());
    const int copper = layer_named(".cmp");
    const int drill = layer_named(".drd");
    const int outline = layer_named(".gko");
    ASSERT_GT(copper, 0);
    ASSERT_GT(drill, 0);
    ASSERT_GT(outline, 0);
    run_menu_item(k_cmd_vantic_dfm);
    CMarbeckDlg* w = CMarbeckDlg::instance();
    ASSERT_NE(w, nullptr);
    ASSERT_EQ(send(w, "SetUnits, mils"), "Yes");
    const std::string c = std::to_string(copper);
    ASSERT_EQ(send(w, "GetMinimumSpacing, " + c), "Yes") << g_last_error_text.GetString();
    EXPECT_EQ(answer(w).rfind(c + ", ", 0), 0u) << answer(w);
    ASSERT_EQ(send(w, "GetElementCounts, False, False, " + c), "Yes");
    EXPECT_EQ(answer(w).rfind("L" + c + ": Pads=", 0), 0u) << answer(w);
    ASSERT_EQ(send(w, "GetDrillInfo, All"), "Yes");
    EXPECT_EQ(answer(w).rfind("T", 0), 0u) << answer(w);
    ASSERT_EQ(send(w, "OutlineIsUnbrokenPath, " + std::to_string(outline)), "Yes");
    EXPECT_EQ(answer(w).rfind("Closed\n", 0), 0u) << answer(w);
    ASSERT_EQ(send(w, "StopAfterXErrors, 2, False"), "Yes");
    ASSERT_EQ(send(w, "MinimumSpacing, 100, 200, " + c), "Yes");
    const std::string limited = answer(w);
    EXPECT_EQ(std::count(limited.begin(), limited.end(), '\n'), 2) << limited;
    // An insert file in the form's folder: the pad is the job's.
    const std::string folder_of_form = w->form()->TempDirectory.toStdString();
    std::ofstream(folder_of_form + "/insert.txt") << "Pad, True, 10, X100, Y200, 200\n";
    ASSERT_EQ(send(w, "InsertElements, insert.txt"), "Yes") << g_last_error_text.GetString();
    EXPECT_EQ(layer_kind_counts_both(200, false).n[0], 1);
    std::ofstream(folder_of_form + "/bad.txt") << "Pad, True, 10, X0, Y0, 201\nPad, 1, 2\n";
    EXPECT_EQ(send(w, "InsertElements, bad.txt"), "5");
    EXPECT_EQ(layer_kind_counts_both(201, false).total(), 0);
}

// The script member DFM_FindMinimumSpacing and the DFM form's GetMinimumSpacing (Special Modules >
// Vantic DFM...) find the same smallest gap between copper areas on each copper layer of the open
// board: the member's marker is as long as the gap the form answers.
TEST_F(QuoteDfmVerbsUi, MinimumSpacingMemberEqualsTheFormsMeasure) {
    open_board_copy(k_arduino, "arduino-uno");
    ASSERT_FALSE(HasFatalFailure());
    run_menu_item(k_cmd_vantic_dfm);
    CMarbeckDlg* w = CMarbeckDlg::instance();
    ASSERT_NE(w, nullptr);
    ASSERT_EQ(send(w, "SetUnits, mils"), "Yes");
    for (const char* suffix : {".cmp", ".sol"}) {
        SCOPED_TRACE(suffix);
        const int layer = layer_named(suffix);
        ASSERT_GT(layer, 0);
        const std::string c = std::to_string(layer);
        ASSERT_EQ(send(w, "GetMinimumSpacing, " + c), "Yes") << g_last_error_text.GetString();
        std::string line = answer(w);
        std::replace(line.begin(), line.end(), ',', ' ');
        int answered_layer = 0;
        double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
        ASSERT_TRUE(std::istringstream(line) >> answered_layer >> x1 >> y1 >> x2 >> y2) << line;
        EXPECT_EQ(answered_layer, layer);
        const double form_gap = std::hypot(x2 - x1, y2 - y1) * g_db_units_per_mil;
        ASSERT_GT(form_gap, 0.0) << "the board's copper layers have gaps";

        // The member as a script calls it, in batch mode: the markers stay in the list.
        install_dfm_automation_members();
        const int verbosity = g_verbosity;
        g_verbosity = 0;
        g_marker_list.clear();
        call_member("DFM_FindMinimumSpacing", {c, 0, folder.file("min_spacing.txt")});
        g_verbosity = verbosity;
        EXPECT_EQ(g_last_error_code, 0);
        const auto gap = std::find_if(g_marker_list.markers.begin(), g_marker_list.markers.end(),
                                      [](const GX_MARKER& m) { return m.kind == 2; });
        ASSERT_NE(gap, g_marker_list.markers.end()) << "a minimum-spacing marker";
        const lRECT b = gap->int_box();
        const double member_gap = std::hypot(double(b.xmax) - b.xmin, double(b.ymax) - b.ymin);
        // The form prints 3 decimals of a mil; the marker's ends are whole units.
        EXPECT_NEAR(member_gap, form_gap, 2.0 + 0.001 * g_db_units_per_mil)
            << "member " << member_gap << ", form " << form_gap << " database units";
        std::ifstream report(folder.file("min_spacing.txt"));
        std::string first;
        EXPECT_TRUE(std::getline(report, first)) << "the script's report file";
        EXPECT_EQ(first.rfind(c + ", ", 0), 0u) << first;
    }
}

TEST_F(QuoteDfmVerbsUi, TheFormExtractsTheNetsAndListsTheOpenPads) {
    open_board_copy(k_arduino, "arduino-uno");
    ASSERT_FALSE(HasFatalFailure());
    const int top = layer_named(".cmp");
    const int bottom = layer_named(".sol");
    const int drill = layer_named(".drd");
    ASSERT_GT(top, 0);
    ASSERT_GT(bottom, 0);
    ASSERT_GT(drill, 0);
    set_layer_type(top, k_lt_cpu);
    set_layer_type(bottom, k_lt_cpl);
    set_layer_type(drill, k_lt_dri);
    layer_desc(top).bnum = 1;
    layer_desc(bottom).bnum = 2;
    layer_desc(drill).bnum = 0;
    run_menu_item(k_cmd_vantic_dfm);
    CMarbeckDlg* w = CMarbeckDlg::instance();
    ASSERT_NE(w, nullptr);
    ASSERT_EQ(send(w, "ExtractNetlist, True, nets.bin"), "Yes") << g_last_error_text.GetString();
    // One line per open pad, each on one of the outer copper layers.
    const std::string lines = answer(w);
    ASSERT_FALSE(lines.empty());
    std::istringstream in(lines);
    int count = 0;
    for (std::string line; std::getline(in, line); ++count) {
        const int layer = std::atoi(line.c_str());
        EXPECT_TRUE(layer == top || layer == bottom) << line;
    }
    EXPECT_GT(count, 50);
    int with_net = 0;
    for (SUBLAYER* s = ELEMENT_TABLES[0].layers[top].head; s; s = s->next)
        for (REGION* r = s->first; r; r = r->next)
            if (r->kind == KIND_PAD)
                for (ITEM_LINK* i = r->first_item(); i; i = i->next)
                    with_net += net_word_has_net(static_cast<PAD_ITEM*>(i)->net) ? 1 : 0;
    EXPECT_GE(with_net, count / 2) << "the nets stay in the job";
    const std::string saved = w->form()->TempDirectory.toStdString() + "/nets.bin";
    EXPECT_TRUE(std::ifstream(saved).good()) << saved;
}

} // namespace
