// Special Modules > Compare Layers and > Soldermask/paste on gerbv's orcad board opened through
// the program: the "Compare Layers" dialog refuses lists that do not read, lists sharing a layer,
// a stop-after count of 0 and a tolerance that is no length, then keeps its fields and finds the
// differences of the top and bottom copper (markers shown, Show and Save Differences enabled, the
// saved file listing them); Compare By Layer Name with no pairs reports it. The "Generate
// Soldermask" sheet keeps a bad percentage or D code on its page, stores only visited pages,
// swells the top pads onto an empty layer as one undo step that Undo takes back, and Cancel
// changes nothing.

#include "job_elements.h"
#include "real_app_env.h"

#include "analyses/layercompare/layer_compare.h"
#include "analyses/soldermask/soldermask_generation.h"
#include "analyses/silkscreen/silkscreen_clipping.h"
#include "analyses/ui/CClipSilkscreenSheet.h"
#include "analyses/ui/CCompareLayersDlg.h"
#include "analyses/ui/CSoldermaskSheet.h"
#include "app/CCustomFileDialog.h"
#include "app/dialogs/CPropertySheet.h"
#include "app/layer_compare_commands.h"
#include "app/soldermask_commands.h"
#include "database/LYDESC.h"
#include "fabrication/ui/CToolLayers.h"
#include "layers_dcodes/ui/CLayersCombo.h"
#include "layers_dcodes/ui/CLayersListDialog.h"
#include "layers_dcodes/ui/CLayersSelect.h"
#include "view/markers.h"
#include "view/ui/CNavigateMarkersDlg.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QListWidget>
#include <QRadioButton>
#include <QTimer>

#include <fstream>
#include <sstream>

namespace {

// Runs the layer comparison, soldermask and silkscreen commands by menu id and works their modal
// dialogs from a callback. Each test sets g_modal_driver before run_menu_item, because the dialog
// opens and is answered while that call is still running; results are checked after it returns.
// The fixture supplies the opened board copy and the layer numbers. The commands leave their
// results in globals such as g_marker_list, g_app_settings and g_soldermask, so the steps within a
// test depend on their order.
const std::string k_orcad = QUILLON_TESTDATA_DIR "/gerbv/example/orcad";

// Matches the whole name and returns the lowest layer number that has it. 0 means no match, so a
// caller must check for a number above 0 before using it as a layer.
int layer_named(const char* file) {
    for (int l = 1; l <= 255; ++l)
        if (std::string(LAYER_DESCRIPTORS[l].name.GetString()) == file)
            return l;
    return 0;
}

class LayerCompareCommandsTest : public RealAppEnv {
protected:
    // The board has to be open before the lookups below, since they read the layer table that
    // loading it fills.
    void SetUp() override {
        RealAppEnv::SetUp();
        open_board_copy(k_orcad, "orcad");
        top = layer_named("rs232_cm.top");
        bottom = layer_named("rs232_cm.bot");
        // One past the highest layer in use: if that is 12, empty is 13. The cap keeps the number
        // inside the layer range 1 to 255.
        empty = std::min(255, highest_layer_in_use_of_job() + 1);
        // Message boxes (the run's reports) are closed as they open.
        QObject::connect(&closer_, &QTimer::timeout, [] {
            // The property sheets and the compare dialog are spared because the tests work them
            // through the driver; a tick that landed while one was open would otherwise close it
            // halfway through.
            if (QWidget* modal = QApplication::activeModalWidget())
                if (!dynamic_cast<CPropertySheet*>(modal) && !dynamic_cast<CCompareLayersDlg*>(modal))
                    modal->close();
        });
        // A message box runs its own event loop, which still delivers timer ticks, so the box
        // closes within about 20 ms. With no one to press its button, the test would otherwise
        // hang there.
        closer_.start(20);
    }
    // The driver lambdas capture locals of the test body by reference, so the global is cleared
    // here as well, for the case where a fatal assertion leaves the test before its own reset.
    void TearDown() override {
        g_modal_driver = nullptr;
        if (CNavigateMarkersDlg* open = CNavigateMarkersDlg::instance())
            open->close();
        RealAppEnv::TearDown();
    }
    // Elements are spread over two tables, and a layer may be used in just one of them, so the
    // larger of the two maxima counts.
    static int highest_layer_in_use_of_job() {
        return std::max(ELEMENT_TABLES[0].highest_layer, ELEMENT_TABLES[1].highest_layer);
    }
    // The enabled flag of an action is only as fresh as the last menu update, so the update comes
    // first. An id without an action reads as disabled.
    bool enabled(unsigned id) {
        app->main_frame()->update_menu_states();
        QAction* item = app->main_frame()->action(id);
        return item && item->isEnabled();
    }
    int top = 0, bottom = 0, empty = 0;
    QTimer closer_;
};

TEST_F(LayerCompareCommandsTest, FindDifferencesRefusesBadFieldsThenMarksTheDifferences) {
    ASSERT_GT(top, 0);
    ASSERT_GT(bottom, 0);
    // Only active layers are compared.
    EXPECT_TRUE(LAYER_DESCRIPTORS[top].is_visible() && LAYER_DESCRIPTORS[bottom].is_visible());
    // The expectation above does not stop the test, so the visible bit is set here to let the
    // comparison run on both layers in any case.
    LAYER_DESCRIPTORS[top].state |= LAYER_VISIBLE;
    LAYER_DESCRIPTORS[bottom].state |= LAYER_VISIBLE;
    // Taken before any comparison has run; the same two checks after the run then show that it was
    // the run that enabled the commands.
    EXPECT_FALSE(enabled(k_cmd_compare_show_differences));
    EXPECT_FALSE(enabled(k_cmd_compare_save_differences));
    const std::string a = std::to_string(top), b = std::to_string(bottom);
    int opened = 0;
    // This driver is entered twice, one call inside the other: clicking the "<" button opens the
    // layer list, which calls the lambda again before click() returns. The list branch returns
    // before the counter, so opened stays 1 for the single compare dialog.
    g_modal_driver = [&](QDialog& dialog) {
        // The "<" button's layer list: the bottom layer is chosen there.
        if (auto* list = dynamic_cast<CLayersListDialog*>(&dialog)) {
            LAYER_CHOOSER_BASE one;
            one.set(bottom, true);
            list->choose(one);
            list->accept();
            return;
        }
        ++opened;
        auto& d = dynamic_cast<CCompareLayersDlg&>(dialog);
        EXPECT_EQ(d.windowTitle().toStdString(), "Compare Layers");
        d.pick_button(1)->click();
        EXPECT_EQ(d.second_list()->text().toStdString(), b) << "the list's choice is typed in";
        EXPECT_FALSE(d.first_list()->text().isEmpty()) << "the defaults name layers";
        EXPECT_FALSE(d.second_list()->text().isEmpty());
        struct Bad {
            const char* first;
            const char* second;
            const char* stop;
            const char* tolerance;
        };
        // Each row spoils one thing and keeps the other fields valid, so a refusal can be traced
        // to that field. An empty list and a negative tolerance are refused too, not only text
        // that does not parse.
        for (const Bad& bad : {Bad{"x", b.c_str(), "5", "0.5"}, Bad{"", b.c_str(), "5", "0.5"},
                               Bad{a.c_str(), a.c_str(), "5", "0.5"},
                               Bad{a.c_str(), b.c_str(), "0", "0.5"},
                               Bad{a.c_str(), b.c_str(), "5", "much"},
                               Bad{a.c_str(), b.c_str(), "5", "-1"}}) {
            d.first_list()->setText(bad.first);
            d.second_list()->setText(bad.second);
            d.stop_after_edit()->setText(bad.stop);
            d.tolerance_edit()->setText(bad.tolerance);
            d.accept();
            EXPECT_NE(d.result(), QDialog::Accepted)
                << bad.first << " | " << bad.second << " | " << bad.stop << " | " << bad.tolerance;
            EXPECT_EQ(d.stop_after_edit()->text().toStdString(), bad.stop) << "fields are kept";
        }
        d.first_list()->setText(QString::fromStdString(a));
        d.second_list()->setText(QString::fromStdString(b));
        d.stop_after_edit()->setText("7");
        d.tolerance_edit()->setText("0.5mil");
        d.method_button(1)->setChecked(true);
        d.accept();
        EXPECT_EQ(d.result(), QDialog::Accepted);
    };
    run_menu_item(k_cmd_compare_find_differences);
    EXPECT_EQ(opened, 1);
    using namespace settings_field;
    EXPECT_EQ(g_app_settings.get(layer_compare_stop_after), 7);
    // The method is packed into the options value with other settings, so compare_method takes it
    // out; 1 is the index of the button checked in the dialog.
    EXPECT_EQ(compare_method(g_app_settings.get(layer_compare_options)), 1);
    // The count equals the stop-after value of 7, which shows the search ended at the limit. It is
    // fatal because the saved file and the later marker counts rely on the same 7.
    ASSERT_EQ(g_marker_list.markers.size(), 7u)
        << "top and bottom differ in many places; " << g_last_error_text.GetString() << " | "
        << g_status_text.GetString();
    EXPECT_TRUE(enabled(k_cmd_compare_show_differences));
    ASSERT_TRUE(enabled(k_cmd_compare_save_differences));
    // The dialog opens again with the stored values.
    g_modal_driver = [&](QDialog& dialog) {
        auto& d = dynamic_cast<CCompareLayersDlg&>(dialog);
        EXPECT_EQ(d.stop_after_edit()->text().toStdString(), "7");
        EXPECT_TRUE(d.method_button(1)->isChecked());
        dialog.reject();
    };
    run_menu_item(k_cmd_compare_find_differences);
    EXPECT_EQ(g_marker_list.markers.size(), 7u) << "Cancel runs nothing";
    const std::string file = folder.file("differences.txt");
    g_modal_driver = [&](QDialog& dialog) {
        auto* chooser = dynamic_cast<CCustomFileDialog*>(&dialog);
        ASSERT_NE(chooser, nullptr);
        // The path is also typed into the name field of Qt's own dialog, found by its object name,
        // because accept() takes the file from that field.
        chooser->selectFile(QString::fromStdString(file));
        if (auto* name = chooser->findChild<QLineEdit*>("fileNameEdit"))
            name->setText(QString::fromStdString(file));
        dialog.accept();
    };
    run_menu_item(k_cmd_compare_save_differences);
    g_modal_driver = nullptr;
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    // Including the line end in the match rules out a longer number such as 70, and requires the
    // file to use CR LF.
    EXPECT_NE(text.str().find("Count=7\r\n"), std::string::npos) << text.str();
    run_menu_item(k_cmd_compare_show_differences);
    EXPECT_EQ(g_marker_list.markers.size(), 7u);
    // No two layers share a name: Compare By Layer Name says so.
    run_menu_item(k_cmd_compare_by_layer_name);
    EXPECT_NE(std::string(g_last_error_text.GetString()).find("Could not find pairs"),
              std::string::npos)
        << g_last_error_text.GetString();
}

TEST_F(LayerCompareCommandsTest, SoldermaskSheetKeepsBadValuesOutAndGeneratesOneUndoStep) {
    ASSERT_GT(top, 0);
    const auto before = job_elements();
    // Cancel changes nothing.
    g_modal_driver = [&](QDialog& dialog) {
        auto& sheet = dynamic_cast<CPropertySheet&>(dialog);
        // Page 3 is made active so that it counts as visited; a page never visited is not stored
        // anyway, and Cancel would then prove nothing.
        sheet.set_active_page(3);
        static_cast<QLineEdit*>(sheet.page(3)->field(CSolderSwellPage::k_id_percentage))
            ->setText("150");
        sheet.reject();
    };
    const double percentage = g_soldermask.percentage;
    run_menu_item(k_cmd_generate_soldermask);
    EXPECT_EQ(g_soldermask.percentage, percentage);
    EXPECT_EQ(job_elements(), before);
    // Remembered so that the run by amount below can be shown to leave the stored method alone.
    const uint8_t method = g_app_settings.get(settings_field::soldermask_method);
    int opened = 0;
    g_modal_driver = [&](QDialog& dialog) {
        ++opened;
        auto& sheet = dynamic_cast<CPropertySheet&>(dialog);
        EXPECT_EQ(sheet.windowTitle().toStdString(), "Generate Soldermask");
        // A failed ASSERT here leaves only the lambda, not the test; the checks after
        // run_menu_item still run.
        ASSERT_EQ(sheet.page_count(), 4);
        auto* layers = dynamic_cast<CSolderLayersPage*>(sheet.page(0));
        ASSERT_NE(layers, nullptr);
        EXPECT_TRUE(layers->padmaster()->select_layer(top));
        layers->soldermask()->select_layer(empty);
        sheet.set_active_page(2);
        auto* first = static_cast<QLineEdit*>(
            sheet.page(2)->field(CSolderOptionsPage::k_id_first_dcode));
        first->setText("2");
        sheet.accept();
        EXPECT_NE(sheet.result(), QDialog::Accepted) << "D2 is no D code number";
        // The D code is corrected before moving to page 3, since a bad value holds the sheet on
        // its page.
        first->setText("700");
        sheet.set_active_page(3);
        auto* swell = sheet.page(3);
        static_cast<QRadioButton*>(swell->field(CSolderSwellPage::k_id_by_amount))
            ->setChecked(true);
        auto* p = static_cast<QLineEdit*>(swell->field(CSolderSwellPage::k_id_percentage));
        // Swelling by amount is already chosen, yet 0 is still refused: the percentage is checked
        // in both modes.
        p->setText("0");
        sheet.accept();
        EXPECT_NE(sheet.result(), QDialog::Accepted) << "a percentage of 0";
        p->setText("120");
        // The method buttons have consecutive ids, so this checks the fourth one. With swelling by
        // amount chosen, the choice must not reach the settings.
        static_cast<QRadioButton*>(swell->field(CSolderSwellPage::k_id_method + 3))
            ->setChecked(true);
        static_cast<QLineEdit*>(swell->field(CSolderSwellPage::k_id_amount))->setText("4");
        sheet.accept();
        EXPECT_EQ(sheet.result(), QDialog::Accepted);
    };
    run_menu_item(k_cmd_generate_soldermask);
    g_modal_driver = nullptr;
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(g_soldermask.first_new_dcode, 700);
    EXPECT_EQ(g_soldermask.percentage, 120.0);
    EXPECT_EQ(g_app_settings.get(settings_field::soldermask_method), method)
        << "the method is stored only when swelling by percentage";
    const ELEMENT_COUNTS made = layer_kind_counts_both(empty, false);
    EXPECT_EQ(made.n[KIND_PAD], layer_kind_counts_both(top, false).n[KIND_PAD]);
    // Keeps the equality above from passing on two layers without pads, 0 against 0.
    EXPECT_GT(made.n[KIND_PAD], 20);
    EXPECT_EQ(LAYER_DESCRIPTORS[empty].type, 9);
    EXPECT_NE(std::string(g_status_text.GetString()).find("Pads/traces created = "),
              std::string::npos)
        << g_status_text.GetString();
    // A single Undo must bring back the whole snapshot; had the run recorded several steps, some
    // of the new pads would remain.
    run_menu_item(57643); // Edit > Undo
    EXPECT_EQ(job_elements(), before);
}

TEST_F(LayerCompareCommandsTest, ClipSilkscreenSheetRefusesABadClearanceThenAddsScratches) {
    const int silk = layer_named("rs232_cm.sst");
    ASSERT_GT(silk, 0);
    ASSERT_GT(top, 0);
    const auto before = job_elements();
    const int polygons_before = layer_kind_counts_both(silk, false).n[KIND_POLYGON];
    int opened = 0;
    g_modal_driver = [&](QDialog& dialog) {
        ++opened;
        auto& sheet = dynamic_cast<CPropertySheet&>(dialog);
        EXPECT_EQ(sheet.windowTitle().toStdString(), "Clip Silkscreen");
        ASSERT_EQ(sheet.page_count(), 3);
        auto* layers = dynamic_cast<CToolLayers*>(sheet.page(0));
        ASSERT_NE(layers, nullptr);
        QListWidget* list = layers->layer_list();
        // Sets every row, so any selection the page started with is cleared and just the
        // silkscreen layer stays chosen. The layer number comes from the item's user data, as a
        // row index need not match it.
        for (int row = 0; row < list->count(); ++row)
            list->item(row)->setSelected(list->item(row)->data(Qt::UserRole).toInt() == silk);
        ASSERT_NE(layers->combo(), nullptr);
        EXPECT_TRUE(layers->combo()->select_layer(top));
        sheet.set_active_page(2);
        auto* clearance =
            static_cast<QLineEdit*>(sheet.page(2)->field(CSilkPage::k_id_clearance));
        clearance->setText("much");
        sheet.accept();
        EXPECT_NE(sheet.result(), QDialog::Accepted) << "no length";
        EXPECT_EQ(clearance->text().toStdString(), "much") << "the field is kept";
        clearance->setText("8mil");
        sheet.accept();
        EXPECT_EQ(sheet.result(), QDialog::Accepted);
    };
    run_menu_item(k_cmd_clip_silkscreen);
    g_modal_driver = nullptr;
    EXPECT_EQ(opened, 1);
    // The typed 8mil is stored in database units, rounded to the nearest whole unit, so a
    // conversion that truncates could miss by one.
    EXPECT_EQ(g_silk_clip.clearance, int32_t(std::lround(8 * g_db_units_per_mil)));
    // The clipping adds polygons to the silkscreen layer itself. Only growth is checked, as the
    // exact number depends on the board's artwork.
    EXPECT_GT(layer_kind_counts_both(silk, false).n[KIND_POLYGON], polygons_before);
    run_menu_item(57643); // Edit > Undo
    EXPECT_EQ(job_elements(), before);
}

} // namespace
