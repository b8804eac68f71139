// The pad-window operations from their menu items on gerbv's orcad board opened through the
// program: Special Modules > Trace/Pad Overlap runs each of the retract, extend, covered and
// dangling operations chosen on the sheet's "Operation" page, and Undo takes each back; Clip
// Silkscreen Traces with the clipping method cuts the silkscreen traces off the pads and Undo
// takes that back.

#include "job_elements.h"
#include "real_app_env.h"

#include "analyses/overlap/trace_pad_overlap.h"
#include "analyses/silkscreen/silkscreen_clipping.h"
#include "analyses/ui/CClipSilkscreenSheet.h"
#include "analyses/ui/COverlapSheet.h"
#include "app/dialogs/CPropertySheet.h"
#include "app/soldermask_commands.h"
#include "database/LYDESC.h"
#include "fabrication/ui/CToolLayers.h"
#include "layers_dcodes/ui/CLayersCombo.h"
#include "layers_dcodes/ui/CLayersSelect.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QTimer>

namespace {

const std::string k_orcad = QUILLON_TESTDATA_DIR "/gerbv/example/orcad";

// Returns the first layer from 1 to 255 whose descriptor name matches exactly, or 0 when none
// does. A test that skipped the check for 0 would go on to work with a layer number outside that
// range.
int layer_named(const char* file) {
    for (int l = 1; l <= 255; ++l)
        if (std::string(LAYER_DESCRIPTORS[l].name.GetString()) == file)
            return l;
    return 0;
}

// Counts trace items, not regions, and does so over both tables, so that selecting a trace leaves
// the number as it was.
int layer_traces(int layer) {
    int n = 0;
    for (int t = 0; t < 2; ++t)
        for (SUBLAYER* s = ELEMENT_TABLES[t].layers[layer].head; s; s = s->next)
            for (REGION* r = s->first; r; r = r->next)
                if (r->kind == KIND_TRACE)
                    n += r->item_count();
    return n;
}

// Each test starts from its own opened board with the copper, silkscreen and spare layers already
// looked up. The sheets are operated by a driver that runs while run_menu_item is still waiting,
// and the timer clears away message boxes in the meantime.
class TracePadTrimCommandsTest : public RealAppEnv {
protected:
    void SetUp() override {
        RealAppEnv::SetUp();
        open_board_copy(k_orcad, "orcad");
        top = layer_named("rs232_cm.top");
        silk = layer_named("rs232_cm.sst");
        // The spare layer is the number after the highest one used in either table, at most 255.
        // It serves as the combo box choice for the pad operations.
        empty = std::min(
            255, std::max(ELEMENT_TABLES[0].highest_layer, ELEMENT_TABLES[1].highest_layer) + 1);
        // Puts the global settings back to their defaults, so that the outcome does not depend on
        // the order in which tests run.
        g_overlap = OVERLAP_SETTINGS{};
        QObject::connect(&closer_, &QTimer::timeout, [] {
            // Property sheets are left to the driver; another modal widget is taken for a message
            // box and closed.
            if (QWidget* modal = QApplication::activeModalWidget())
                if (!dynamic_cast<CPropertySheet*>(modal))
                    modal->close();
        });
        closer_.start(20);
    }
    void TearDown() override {
        // Needed when an ASSERT ends a test early: the driver would otherwise keep references to
        // locals that are gone.
        g_modal_driver = nullptr;
        RealAppEnv::TearDown();
    }
    // The function returns void because ASSERT macros need that, so a failure is recorded but not
    // passed back to the driver as a value.
    static void pick_layer(CPropertySheet& sheet, int layer, int combo_layer) {
        auto* layers = dynamic_cast<CToolLayers*>(sheet.page(0));
        ASSERT_NE(layers, nullptr);
        QListWidget* list = layers->layer_list();
        // Setting the state of every row leaves exactly the wanted layer selected, whatever the
        // list showed at first.
        for (int row = 0; row < list->count(); ++row)
            list->item(row)->setSelected(list->item(row)->data(Qt::UserRole).toInt() == layer);
        ASSERT_NE(layers->combo(), nullptr);
        EXPECT_TRUE(layers->combo()->select_layer(combo_layer));
    }
    int top = 0, silk = 0, empty = 0;
    QTimer closer_;
};

TEST_F(TracePadTrimCommandsTest, EachPadOperationRunsFromTheSheetAndUndoTakesItBack) {
    ASSERT_GT(top, 0);
    const auto before = elements_any_table();
    // The button index and the code it should store differ: button 1 gives code 6, while buttons 2
    // and 3 both give code 3.
    struct ROW {
        int radio, code;
    };
    // Counts the operations that altered the board, so that the test cannot pass with all nine
    // doing nothing.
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
        // Blocks until the driver has accepted the sheet and the operation has run, so the
        // settings and the status text can be read straight afterwards.
        run_menu_item(k_cmd_trace_pad_overlap);
        g_modal_driver = nullptr;
        EXPECT_EQ(opened, 1) << row.radio;
        EXPECT_EQ(g_overlap.code, row.code) << row.radio;
        EXPECT_NE(std::string(g_status_text.GetString()).find(" found"), std::string::npos)
            << row.radio << ": " << g_status_text.GetString();
        // Undo is run only after a real change. Since it must restore the starting elements, the
        // nine operations do not build on one another.
        if (elements_any_table() == before)
            continue;
        ++changed;
        run_menu_item(57643); // Edit > Undo
        EXPECT_EQ(elements_any_table(), before) << row.radio;
    }
    EXPECT_GE(changed, 5) << "most operations find something on a real board";
}

TEST_F(TracePadTrimCommandsTest, ClipSilkscreenByClippingTracesFromItsMenuItem) {
    ASSERT_GT(silk, 0);
    ASSERT_GT(top, 0);
    const auto before = elements_any_table();
    const int traces_before = layer_traces(silk);
    int opened = 0;
    g_modal_driver = [&](QDialog& dialog) {
        ++opened;
        auto& sheet = dynamic_cast<CPropertySheet&>(dialog);
        EXPECT_EQ(sheet.windowTitle().toStdString(), "Clip Silkscreen");
        // The silkscreen is the layer to cut, and the copper layer goes into the combo box.
        pick_layer(sheet, silk, top);
        sheet.set_active_page(2);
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
    // The count stands at the front of the status text, where atoi stops at the first character
    // that is no digit.
    EXPECT_GT(std::atoi(status.c_str()), 0) << status;
    EXPECT_NE(layer_traces(silk), traces_before);
    run_menu_item(57643); // Edit > Undo (the elements come back selected)
    // The snapshot was taken with the elements unselected, and they return selected, so the
    // comparison must not depend on which table holds them.
    EXPECT_EQ(elements_any_table(), before);
}

} // namespace
