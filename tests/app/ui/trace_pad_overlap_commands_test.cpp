// Special Modules > Trace/Pad Overlap on gerbv's orcad board opened through the program, with
// every track of the top copper plotted twice: the "Overlap" sheet refuses a margin that is no
// length (keeping the text on its page), moves the copies to an empty destination layer as one
// undo step that Undo takes back, keeps its operation and margin for the next time, and Cancel
// changes nothing. Each of the retract, extend, covered and dangling operations runs from the
// sheet's "Operation" page and Undo takes it back; Clip Silkscreen Traces with the clipping
// method cuts the silkscreen traces off the pads and Undo takes that back.

#include "job_elements.h"
#include "real_app_env.h"

#include "analyses/overlap/trace_pad_overlap.h"
#include "analyses/silkscreen/silkscreen_clipping.h"
#include "analyses/ui/CClipSilkscreenSheet.h"
#include "analyses/ui/COverlapSheet.h"
#include "app/dialogs/CPropertySheet.h"
#include "app/soldermask_commands.h"
#include "database/DBP.h"
#include "database/LYDESC.h"
#include "fabrication/ui/CToolLayers.h"
#include "foundation/coord_text.h"
#include "layers_dcodes/ui/CLayersCombo.h"
#include "layers_dcodes/ui/CLayersSelect.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QTimer>

#include <set>
#include <tuple>

namespace {

const std::string k_orcad = QUILLON_TESTDATA_DIR "/gerbv/example/orcad";

// The scan starts at layer 1, which leaves 0 free to mean that no descriptor carries this exact
// name. The tests therefore assert a result above 0 before using it as a layer. If two layers had
// the same name, the lower number would win.
int layer_named(const char* file) {
    for (int l = 1; l <= 255; ++l)
        if (std::string(LAYER_DESCRIPTORS[l].name.GetString()) == file)
            return l;
    return 0;
}

// Adds up the items of the trace regions in both element tables. Selecting moves elements from
// table 0 to table 1, so a count over one table would change with the selection; this sum changes
// only when traces are added, removed or change layer.
int layer_traces(int layer) {
    int n = 0;
    for (int t = 0; t < 2; ++t)
        for (SUBLAYER* s = ELEMENT_TABLES[t].layers[layer].head; s; s = s->next)
            for (REGION* r = s->first; r; r = r->next)
                if (r->kind == KIND_TRACE)
                    n += r->item_count();
    return n;
}

// Gives each test a freshly opened copy of the board, default overlap settings and a timer that
// closes stray message boxes. A test sets g_modal_driver first and then runs the menu item,
// because the sheet is operated from inside that call.
class TracePadOverlapCommandsTest : public RealAppEnv {
protected:
    void SetUp() override {
        RealAppEnv::SetUp();
        open_board_copy(k_orcad, "orcad");
        // Looked up after the board is open, because the descriptors hold its file names only from
        // then on.
        top = layer_named("rs232_cm.top");
        // One layer above the highest in use in either table, capped at 255, the last layer the
        // helpers here scan. With highest layers 9 and 7 this gives 10.
        empty = std::min(
            255, std::max(ELEMENT_TABLES[0].highest_layer, ELEMENT_TABLES[1].highest_layer) + 1);
        // The settings are global and the sheet shows them when it opens, so values accepted in an
        // earlier test would carry over. The first test relies on this reset when it expects radio
        // 0 to be checked.
        g_overlap = OVERLAP_SETTINGS{};
        // Message boxes (the run's report) are closed as they open.
        QObject::connect(&closer_, &QTimer::timeout, [] {
            // The property sheet is modal too, so it has to be excluded here or the timer would
            // close it while the driver is working on it. With no modal window open the pointer is
            // null and nothing happens.
            if (QWidget* modal = QApplication::activeModalWidget())
                if (!dynamic_cast<CPropertySheet*>(modal))
                    modal->close();
        });
        // The timer fires inside the nested event loop of a message box as well, so a box that
        // blocks run_menu_item is closed after about 20 ms and the test goes on.
        closer_.start(20);
    }
    void TearDown() override {
        // The drivers capture local variables of the test by reference. A failed ASSERT leaves the
        // test before its own reset line, so the driver is cleared here, before the base class
        // closes the program.
        g_modal_driver = nullptr;
        RealAppEnv::TearDown();
    }
    // Selects one layer in the list of the first page and another in its combo box. An ASSERT that
    // fails here returns from this helper only, so the calling driver continues with its next
    // line.
    static void pick_layer(CPropertySheet& sheet, int layer, int combo_layer) {
        auto* layers = dynamic_cast<CToolLayers*>(sheet.page(0));
        ASSERT_NE(layers, nullptr);
        QListWidget* list = layers->layer_list();
        // Every row gets true or false, so rows that the sheet had selected beforehand are
        // cleared. The row's user data is the layer number.
        for (int row = 0; row < list->count(); ++row)
            list->item(row)->setSelected(list->item(row)->data(Qt::UserRole).toInt() == layer);
        ASSERT_NE(layers->combo(), nullptr);
        EXPECT_TRUE(layers->combo()->select_layer(combo_layer));
    }
    int top = 0, empty = 0;
    QTimer closer_;
};

TEST_F(TracePadOverlapCommandsTest, SheetRefusesABadMarginThenTransfersTheDuplicates) {
    ASSERT_GT(top, 0);
    // The links are gathered before the copying starts, because copy_to adds traces to the very
    // layer being walked and the loop would meet its own copies.
    std::vector<DBP> tracks;
    for (SUBLAYER* s = ELEMENT_TABLES[0].layers[top].head; s; s = s->next)
        for (REGION* r = s->first; r; r = r->next)
            if (r->kind == KIND_TRACE)
                for (ITEM_LINK* i = r->first_item(); i; i = i->next)
                    tracks.push_back(DBP{r, i});
    ASSERT_GT(tracks.size(), 50u);
    // The board's own tracks, each counted once (ends as an unordered pair, with the D code).
    std::set<std::tuple<int, int, int, int, int>> distinct;
    for (const DBP& d : tracks) {
        END_PTS e = d.segment();
        // Orders the ends by x, then by y, so a track drawn in either direction gives the same
        // key. A track from (5,1) to (2,7) is stored as (2,7) to (5,1).
        if (std::tie(e.p2.x, e.p2.y) < std::tie(e.p1.x, e.p1.y))
            std::swap(e.p1, e.p2);
        distinct.insert({d.region->slot, e.p1.x, e.p1.y, e.p2.x, e.p2.y});
    }
    for (const DBP& d : tracks)
        ASSERT_TRUE(d.copy_to(0, top));
    const int plotted = layer_traces(top);
    ASSERT_EQ(plotted, 2 * int(tracks.size()));
    // Taken after the duplicates are plotted, so Undo has to bring back the doubled layer and not
    // the board as it was opened.
    const auto before = elements_any_table();
    // The checks inside the driver run only if a dialog opens. Without this count, a menu item
    // that opened nothing would skip them unnoticed.
    int opened = 0;
    g_modal_driver = [&](QDialog& dialog) {
        ++opened;
        auto& sheet = dynamic_cast<CPropertySheet&>(dialog);
        EXPECT_EQ(sheet.windowTitle().toStdString(), "Overlap");
        ASSERT_EQ(sheet.page_count(), 3);
        auto* layers = dynamic_cast<CToolLayers*>(sheet.page(0));
        ASSERT_NE(layers, nullptr);
        QListWidget* list = layers->layer_list();
        for (int row = 0; row < list->count(); ++row)
            list->item(row)->setSelected(list->item(row)->data(Qt::UserRole).toInt() == top);
        ASSERT_NE(layers->combo(), nullptr);
        EXPECT_TRUE(layers->combo()->select_layer(empty));
        sheet.set_active_page(2);
        auto* page = dynamic_cast<COverlapPage*>(sheet.page(2));
        ASSERT_NE(page, nullptr);
        EXPECT_TRUE(page->radio(0)->isChecked());
        auto* margin = static_cast<QLineEdit*>(page->field(COverlapPage::k_id_margin));
        margin->setText("much");
        sheet.accept();
        EXPECT_NE(sheet.result(), QDialog::Accepted) << "no length";
        EXPECT_EQ(margin->text().toStdString(), "much") << "the field is kept";
        margin->setText("3mil");
        sheet.accept();
        EXPECT_EQ(sheet.result(), QDialog::Accepted);
    };
    run_menu_item(k_cmd_trace_pad_overlap);
    g_modal_driver = nullptr;
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(g_overlap.code, 0);
    // The setting holds database units, rounded to a whole number, not the text typed.
    EXPECT_EQ(g_overlap.margin, int32_t(std::lround(3 * g_db_units_per_mil)));
    // With 100 tracks of which 95 are distinct, 200 are plotted, 95 stay on this layer and 105 go
    // to the destination.
    EXPECT_EQ(layer_traces(top), int(distinct.size())) << "one of each track stays";
    EXPECT_EQ(layer_traces(empty), plotted - int(distinct.size()));
    run_menu_item(57643); // Edit > Undo
    EXPECT_EQ(elements_any_table(), before);
    EXPECT_EQ(layer_traces(empty), 0);

    // The sheet comes back with its values; Cancel changes nothing.
    g_modal_driver = [&](QDialog& dialog) {
        auto& sheet = dynamic_cast<CPropertySheet&>(dialog);
        sheet.set_active_page(2);
        auto* page = dynamic_cast<COverlapPage*>(sheet.page(2));
        ASSERT_NE(page, nullptr);
        EXPECT_TRUE(page->radio(0)->isChecked());
        // The text is parsed and compared as a length, because the sheet may write the stored
        // value differently from the "3mil" that was typed.
        const QString margin =
            static_cast<QLineEdit*>(page->field(COverlapPage::k_id_margin))->text();
        EXPECT_EQ(parse_length(CString(margin.toStdString().c_str())), g_overlap.margin)
            << margin.toStdString();
        // Another operation is chosen before rejecting, so that Cancel has a change to discard.
        page->radio(10)->setChecked(true);
        sheet.reject();
    };
    run_menu_item(k_cmd_trace_pad_overlap);
    g_modal_driver = nullptr;
    EXPECT_EQ(g_overlap.code, 0) << "Cancel keeps the operation";
    EXPECT_EQ(elements_any_table(), before);
}

TEST_F(TracePadOverlapCommandsTest, EachPadOperationRunsFromTheSheetAndUndoTakesItBack) {
    ASSERT_GT(top, 0);
    const auto before = elements_any_table();
    // Pairs a radio button with the operation code expected in the settings. Buttons 2 and 3 share
    // code 3, 5 and 6 share code 2, and 7 and 8 share code 4, so the code alone does not tell
    // which button was used.
    struct ROW {
        int radio, code;
    };
    int changed = 0;
    for (const ROW row : {ROW{1, 6}, ROW{2, 3}, ROW{3, 3}, ROW{4, 1}, ROW{5, 2}, ROW{6, 2},
                          ROW{7, 4}, ROW{8, 4}, ROW{9, 5}}) {
        int opened = 0;
        g_modal_driver = [&](QDialog& dialog) {
            ++opened;
            auto& sheet = dynamic_cast<CPropertySheet&>(dialog);
            pick_layer(sheet, top, empty);
            sheet.set_active_page(2);
            auto* page = dynamic_cast<COverlapPage*>(sheet.page(2));
            ASSERT_NE(page, nullptr);
            page->radio(row.radio)->setChecked(true);
            static_cast<QLineEdit*>(page->field(COverlapPage::k_id_margin))->setText("1mil");
            sheet.accept();
            EXPECT_EQ(sheet.result(), QDialog::Accepted);
        };
        run_menu_item(k_cmd_trace_pad_overlap);
        g_modal_driver = nullptr;
        EXPECT_EQ(opened, 1) << row.radio;
        EXPECT_EQ(g_overlap.code, row.code) << row.radio;
        EXPECT_NE(std::string(g_status_text.GetString()).find(" found"), std::string::npos)
            << row.radio << ": " << g_status_text.GetString();
        // An operation that changed nothing has nothing to undo. Either way the next row starts
        // from the same elements.
        if (elements_any_table() == before)
            continue;
        ++changed;
        run_menu_item(57643); // Edit > Undo
        EXPECT_EQ(elements_any_table(), before) << row.radio;
    }
    EXPECT_GE(changed, 5) << "most operations find something on a real board";
}

// Here the list selects the silkscreen layer to be cut and the combo box names the copper layer.
TEST_F(TracePadOverlapCommandsTest, ClipSilkscreenByClippingTracesFromItsMenuItem) {
    const int silk = layer_named("rs232_cm.sst");
    ASSERT_GT(silk, 0);
    ASSERT_GT(top, 0);
    const auto before = elements_any_table();
    const int traces_before = layer_traces(silk);
    int opened = 0;
    g_modal_driver = [&](QDialog& dialog) {
        ++opened;
        auto& sheet = dynamic_cast<CPropertySheet&>(dialog);
        EXPECT_EQ(sheet.windowTitle().toStdString(), "Clip Silkscreen");
        pick_layer(sheet, silk, top);
        sheet.set_active_page(2);
        // The method is chosen before the check box is looked at, because the box is expected to
        // be enabled for clipping.
        static_cast<QRadioButton*>(sheet.page(2)->field(CSilkPage::k_id_clipping))
            ->setChecked(true);
        auto* remove = static_cast<QCheckBox*>(sheet.page(2)->field(CSilkPage::k_id_delete));
        EXPECT_TRUE(remove->isEnabled()) << "enabled for the clipping method";
        remove->setChecked(true);
        static_cast<QLineEdit*>(sheet.page(2)->field(CSilkPage::k_id_clearance))->setText("8mil");
        sheet.accept();
        EXPECT_EQ(sheet.result(), QDialog::Accepted);
    };
    run_menu_item(k_cmd_clip_silkscreen);
    g_modal_driver = nullptr;
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(g_app_settings.get(settings_field::silk_clip_method), 1);
    const std::string status = g_status_text.GetString();
    ASSERT_NE(status.find("traces changed"), std::string::npos) << status;
    // atoi reads the number at the start of the text: "12 traces changed" gives 12, and a text
    // that starts with a word gives 0 and fails.
    EXPECT_GT(std::atoi(status.c_str()), 0) << status;
    // Clipping can split a trace as well as remove one, so a difference in either direction is
    // accepted.
    EXPECT_NE(layer_traces(silk), traces_before);
    run_menu_item(57643); // Edit > Undo (the elements come back selected)
    EXPECT_EQ(elements_any_table(), before);
}

} // namespace
