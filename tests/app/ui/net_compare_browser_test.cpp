// The net compare error browser in the running program: a seeded board (four pads in nets A and
// B under test on layers 1 and 2, the same pads as the reference on layers 10 and 11, a trace
// joining A to the top left pad of B) compared by the automation member NetCompare, the browser
// opened by the run (and replaced by the next run's): its title,
// the short's cause and nets, First/Next/Previous/Last, the selection of the nets' elements, the
// NUT and REF boxes switching the layers' visibility ("Visibility of %d layer(s) changed"),
// picking a cause, and the outer-layers flag kept in the settings when the browser closes. A
// short through two holes lists "Shorted holes:" with their points.
#include "real_app_env.h"

#include "analyses/net_compare.h"
#include "analyses/net_compare_settings.h"
#include "analyses/ui/CNetCompareErrors.h"
#include "app/ui/dialog_capture.h"
#include "automation/CScriptServer.h"
#include "automation/automation_members.h"
#include "automation/net_compare_members.h"
#include "database/ELEMENT_TABLE.h"
#include "database/EL_PLACE.h"
#include "database/LYDESC.h"
#include "database/element_insert.h"
#include "database/element_items.h"
#include "database/job_file.h"
#include "database/layer_types.h"
#include "database/net_names.h"
#include "foundation/messages.h"
#include "foundation/point_text.h"
#include "layers_dcodes/layer_data_ops.h"
#include "platform/ui/floating_windows.h"
#include "support/automation_member_call.h"
#include "support/database_test_dcode.h"
#include "view/ui/CTarnView.h"

#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>

#include <set>
#include <string>

namespace {

constexpr int32_t k_step = 1000000;

int32_t word(const char* net) {
    return (parse_net_text(net) << 6) | 1;
}

REGION* add_pad(int layer, int slot, lPOINT at, int32_t net) {
    REGION* r = EL_PLACE{0, layer, 1}.add_region(KIND_PAD, slot);
    add_pad_item(at);
    *item_net_word(KIND_PAD, r->first_item()) = net;
    return r;
}

class NetCompareBrowserTest : public RealAppEnv {
protected:
    void TearDown() override {
        close_net_compare_browser();
        QApplication::processEvents();
        discard_net_compare_errors();
        clear_member_handlers();
        g_job_setup = JOB_SETUP{};
        RealAppEnv::TearDown();
    }

    // The seeded board and one compare run; the browser opened as a run with errors opens it.
    void seeded_run() {
        const int round = define_test_dcode(10, k_shape_circle, 300000, 0);
        const int thin = define_test_dcode(11, k_shape_circle, 50000, 0);
        for (int layer : {1, 2, 10, 11}) {
            LAYER_DESCRIPTORS[layer].type = layer % 2 ? k_lt_cpu : k_lt_cpl;
            LAYER_DESCRIPTORS[layer].bnum = layer % 2 ? 1 : 2;
            LAYER_DESCRIPTORS[layer].state = LAYER_VISIBLE;
        }
        g_job_setup.reference_start_layer = 10;
        g_job_setup.reference_name = "board.ipc";
        const lPOINT at[4] = {{0, 0}, {k_step, 0}, {0, k_step}, {k_step, k_step}};
        const int32_t nut[4] = {word("A"), word("A"), word("A"), word("B")};
        const int32_t ref[4] = {word("A"), word("A"), word("B"), word("B")};
        for (int side : {0, 1})
            for (int k = 0; k < 4; ++k) {
                add_pad(1 + side, round, at[k], nut[k]);
                add_pad(10 + side, round, at[k], ref[k]);
            }
        REGION* t = EL_PLACE{0, 1, 1}.add_region(KIND_TRACE, thin);
        add_trace_item(END_PTS(lPOINT(0, 0), lPOINT(0, k_step)));
        *item_net_word(KIND_TRACE, t->first_item()) = word("A");
        run_compare();
    }
    // NetCompare as a client calls it, with messages shown (the browser opens only then): every
    // board layer under test, no options, no tolerance.
    void run_compare() {
        install_net_compare_automation_members();
        const nlohmann::json request = {
            {"id", 1}, {"member", "NetCompare"}, {"args", {"All", "FlagOnlyNUT=False", 0}}};
        CScriptServer server;
        const signed char quiet = g_verbosity;
        g_verbosity = 1;
        const nlohmann::json answer = run_member_request(request, server);
        g_verbosity = quiet;
        ASSERT_TRUE(answer["result"].is_number()) << answer.dump();
        ASSERT_GE(answer["result"].get<int>(), 1) << g_status_text.GetString();
        QApplication::processEvents();
    }
};

TEST_F(NetCompareBrowserTest, BrowserStepsThroughTheErrorsAndSelectsTheirNets) {
    start({});
    if (HasFatalFailure())
        return;
    g_app_settings.set(settings_field::net_compare_outer_only, uint8_t(0));
    seeded_run();
    if (HasFatalFailure())
        return;
    ASSERT_NE(net_compare_browser(), nullptr) << "the run opens the browser";
    // The next run closes the open browser before it starts and opens its own.
    run_compare();
    if (HasFatalFailure())
        return;
    EXPECT_EQ(floating_window_count(), 1u) << "one browser at a time";
    CNetCompareErrors* b = net_compare_browser();
    ASSERT_NE(b, nullptr);
    ASSERT_TRUE(b->isVisible());
    const int count = int(g_net_compare_errors->errors.size());
    const QString title = b->windowTitle();
    EXPECT_TRUE(title.startsWith(QString::asprintf("NetCompare: %d error", count)))
        << title.toStdString();
    EXPECT_TRUE(title.endsWith("#1: Short")) << title.toStdString();
    EXPECT_EQ(b->cause_heading()->text().toStdString(), "Shorting elements:");
    ASSERT_GE(b->cause_list()->count(), 1);
    EXPECT_TRUE(b->cause_list()->item(0)->text().contains("...")) << "first net...second net";
    ASSERT_EQ(b->nut_list()->count(), 1);
    EXPECT_EQ(b->nut_list()->item(0)->text().toStdString(), "A");
    EXPECT_GE(b->ref_list()->count(), 1);
    // The short's nets are selected on both sides.
    EXPECT_GT(ELEMENT_TABLES[1].count_elements(), 0);
    EXPECT_FALSE(b->previous_button()->isEnabled());
    EXPECT_EQ(b->next_button()->isEnabled(), count > 1);
    b->last_button()->click();
    EXPECT_EQ(b->current_error(), count - 1);
    EXPECT_FALSE(b->next_button()->isEnabled());
    b->first_button()->click();
    EXPECT_EQ(b->current_error(), 0);
    if (count > 1) {
        b->next_button()->click();
        EXPECT_EQ(b->current_error(), 1);
        b->previous_button()->click();
        EXPECT_EQ(b->current_error(), 0);
    }
    // Picking the cause selects the trace that joins the nets.
    b->cause_list()->setCurrentRow(b->cause_list()->count() - 1);
    QApplication::processEvents();
    EXPECT_EQ(ELEMENT_TABLES[1].count_elements(), 1);
    EXPECT_NE(std::string(g_status_text.GetString()).find("..."), std::string::npos)
        << g_status_text.GetString();
    capture(*b, "net_compare_browser");

    // R&EF unchecked hides the reference layers; checked again shows them.
    b->ref_box()->click();
    EXPECT_EQ(std::string(g_status_text.GetString()), "Visibility of 2 layer(s) changed");
    EXPECT_FALSE(LAYER_DESCRIPTORS[10].is_visible());
    EXPECT_FALSE(LAYER_DESCRIPTORS[11].is_visible());
    EXPECT_TRUE(LAYER_DESCRIPTORS[1].is_visible());
    b->ref_box()->click();
    EXPECT_EQ(std::string(g_status_text.GetString()), "Visibility of 2 layer(s) changed");
    EXPECT_TRUE(LAYER_DESCRIPTORS[10].is_visible());

    // The layer-state signal: a NUT layer hidden from the layer bar leaves the selection of
    // the nets on the visible layers only.
    b->first_button()->click();
    QApplication::processEvents();
    const int64_t both = ELEMENT_TABLES[1].count_elements();
    LAYER_CHOOSER_BASE layer2;
    layer2.set(2, true);
    ASSERT_EQ(set_layer_state_bits(layer2, false, LAYER_VISIBLE, true), 1);
    QApplication::processEvents();
    const int64_t fewer = ELEMENT_TABLES[1].count_elements();
    EXPECT_LT(fewer, both) << "nothing selected on the hidden layer";
    set_layer_state_bits(layer2, true, LAYER_VISIBLE, true);
    QApplication::processEvents();
    EXPECT_EQ(ELEMENT_TABLES[1].count_elements(), both);

    // Ctrl+PgUp (the frame's 1726) gives the browser the focus; Ctrl+PgUp there gives it back.
    CMainFrame* frame = app->main_frame();
    frame->show();
    frame->activateWindow();
    QApplication::setActiveWindow(frame);
    frame->view_area()->setFocus();
    QApplication::processEvents();
    run_menu_item(1726);
    QApplication::processEvents();
    QWidget* focus = QApplication::focusWidget();
    ASSERT_NE(focus, nullptr);
    EXPECT_TRUE(focus == b || b->isAncestorOf(focus)) << "the browser has the focus";
    QKeyEvent back(QEvent::KeyPress, Qt::Key_PageUp, Qt::ControlModifier);
    QApplication::sendEvent(b, &back);
    QApplication::processEvents();
    ASSERT_NE(CTarnView::current(), nullptr);
    EXPECT_TRUE(CTarnView::current()->hasFocus()) << "and the view has it back";

    // The outer-layers flag goes to the settings when the browser closes.
    b->outer_box()->click();
    EXPECT_TRUE(b->outer_box()->isChecked());
    close_net_compare_browser();
    QApplication::processEvents();
    EXPECT_EQ(net_compare_browser(), nullptr);
    EXPECT_EQ(floating_window_count(), 0u) << "the closed browser leaves the focus list";
    EXPECT_EQ(g_app_settings.get(settings_field::net_compare_outer_only), 1);

    // ... and comes back after a restart: the next browser opens with the box checked.
    stop();
    g_app_settings.set(settings_field::net_compare_outer_only, uint8_t(0));
    start({});
    if (HasFatalFailure())
        return;
    EXPECT_EQ(g_app_settings.get(settings_field::net_compare_outer_only), 1);
    clear_database(true, false);
    seeded_run();
    if (HasFatalFailure())
        return;
    ASSERT_NE(net_compare_browser(), nullptr);
    EXPECT_TRUE(net_compare_browser()->outer_box()->isChecked());
    close_net_compare_browser();
    g_app_settings.set(settings_field::net_compare_outer_only, uint8_t(0));
}

// A short that no element makes: net A under test sits on two holes whose reference holes are
// of nets A and B. The one error lists the two holes by their points, and with one error First
// and Last show it while Next and Previous are off.
TEST_F(NetCompareBrowserTest, AShortThroughHolesListsTheHolesAndOneErrorStaysPut) {
    start({});
    if (HasFatalFailure())
        return;
    const int round = define_test_dcode(10, k_shape_circle, 300000, 0);
    const struct {
        int layer, type, bnum;
    } layers[] = {{1, k_lt_cpu, 1}, {2, k_lt_dri, 0}, {10, k_lt_cpu, 1}, {11, k_lt_dri, 0}};
    for (const auto& l : layers) {
        LAYER_DESCRIPTORS[l.layer].type = uint8_t(l.type);
        LAYER_DESCRIPTORS[l.layer].bnum = uint8_t(l.bnum);
        LAYER_DESCRIPTORS[l.layer].state = LAYER_VISIBLE;
    }
    g_job_setup.reference_start_layer = 10;
    const lPOINT at[2] = {{0, 0}, {k_step, 0}};
    for (int k = 0; k < 2; ++k)
        for (int layer : {1, 2}) {
            add_pad(layer, round, at[k], word("A"));
            add_pad(layer + 9, round, at[k], word(k == 0 ? "A" : "B"));
        }
    run_compare();
    if (HasFatalFailure())
        return;
    ASSERT_EQ(g_net_compare_errors->errors.size(), 1u);
    CNetCompareErrors* b = net_compare_browser();
    ASSERT_NE(b, nullptr);
    EXPECT_TRUE(b->windowTitle().endsWith("#1: Short")) << b->windowTitle().toStdString();
    EXPECT_EQ(b->cause_heading()->text().toStdString(), "Shorted holes:");
    // Which hole comes first follows the pads' order within their net, which is not fixed.
    ASSERT_EQ(b->cause_list()->count(), 2);
    EXPECT_EQ(
        (std::set<std::string>{b->cause_list()->item(0)->text().toStdString(),
                               b->cause_list()->item(1)->text().toStdString()}),
        (std::set<std::string>{point_paren_text(at[0]).str(), point_paren_text(at[1]).str()}));
    // Picking a hole selects it and names it after its point, without the ": " of an element.
    select_all(false);
    b->cause_list()->setCurrentRow(0);
    QApplication::processEvents();
    EXPECT_EQ(ELEMENT_TABLES[1].count_elements(), 1) << "the hole alone";
    const std::string status = g_status_text.GetString();
    const std::string point = b->cause_list()->item(0)->text().toStdString();
    EXPECT_EQ(status.rfind(point, 0), 0u) << status;
    EXPECT_NE(status.compare(point.size(), 2, ": "), 0) << status;
    EXPECT_GT(status.size(), point.size()) << "the hole's description follows";
    for (QPushButton* button : {b->last_button(), b->first_button()}) {
        button->click();
        EXPECT_EQ(b->current_error(), 0);
        EXPECT_FALSE(b->next_button()->isEnabled());
        EXPECT_FALSE(b->previous_button()->isEnabled());
    }
}

} // namespace
