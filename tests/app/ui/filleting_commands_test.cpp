// Special Modules > Add Filleting... on ekf2 opened through the program (hellboard's copper has
// no traces): the "Filleting" sheet with its five pages, a bad reduction factor, endpoint factor
// and D code keep it open, only visited pages are stored (and the chosen type's page decides the
// first new D code), teardrops are added to l1, Undo gives back the identical elements, and the
// job saved after the run reopens with the fillets; then snowmen from l1 into l3 through the
// destination, and Cancel changes nothing.

#include "job_elements.h"
#include "real_app_env.h"

#include "app/dialogs/CExchangeDialog.h"
#include "app/dialogs/CPropertySheet.h"
#include "app/filleting_commands.h"
#include "app/job_saving.h"
#include "database/DCODE_TABLE.h"
#include "database/LYDESC.h"
#include "database/element_items.h"
#include "database/selection_moves.h"
#include "database/undo_recording.h"
#include "editing/tool_layers.h"
#include "editing/ui/CFilletingDlg.h"
#include "fabrication/filleting.h"
#include "fabrication/ui/CToolLayers.h"
#include "fabrication/ui/CToolOptions.h"
#include "layers_dcodes/ui/CLayersCombo.h"
#include "layers_dcodes/ui/CLayersSelect.h"

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QTimer>

#include <algorithm>
#include <regex>

namespace {

const std::string k_ekf2 = QUILLON_TESTDATA_DIR "/gerbv/example/ekf2";

// The job's elements with D-code numbers in place of slots (a reopened job numbers its slots
// anew).
std::multiset<std::string> elements_by_dcode() {
    // Matches a blank, an "s" and digits, and captures the digits as the slot. If slot 12 holds D
    // code 47, an element text with " s12" in it comes out with " D47" in the same place.
    static const std::regex slot(" s([0-9]+)");
    // A multiset ignores the order of the elements but keeps duplicates, so losing one of two
    // identical elements still shows as a difference.
    std::multiset<std::string> out;
    for (const std::string& e : job_elements()) {
        std::smatch m;
        if (!std::regex_search(e, m, slot)) {
            out.insert(e);
            continue;
        }
        const int s = std::stoi(m[1].str());
        // A slot at or above k_no_dcode_slot must not index the table; such an element gets -1 and
        // reads "D-1".
        const int number = s < k_no_dcode_slot ? g_dcode_table.entries[s].number : -1;
        out.insert(m.prefix().str() + " D" + std::to_string(number) + m.suffix().str());
    }
    return out;
}

// Sums the items of all regions of one kind on a layer, over every sublayer in both element
// tables. The tests call it before and after a run and take the difference as the number added,
// independently of what the status line reports.
int count_on_layer(int layer, int kind) {
    int n = 0;
    for (int t = 0; t < 2; ++t)
        for (SUBLAYER* s = ELEMENT_TABLES[t].layers[layer].head; s; s = s->next)
            for (REGION* r = s->first; r; r = r->next)
                if (r->kind == kind)
                    n += r->item_count();
    return n;
}

// The layer read from the file of that base name.
int layer_named(const char* base) {
    // Layer numbers start at 1, so 0 is free to mean "not found", and the tests assert a result
    // above 0 before using it.
    for (int l = 1; l <= ELEMENT_TABLES[0].highest_layer; ++l) {
        const std::string name = LAYER_DESCRIPTORS[l].name.GetString();
        // Accepts the bare name or the name followed by a dot and an extension. The dot matters:
        // "l1" matches "l1.gbr" but not "l10.gbr".
        if (name == base || name.rfind(std::string(base) + ".", 0) == 0)
            return l;
    }
    return 0;
}

class FilletingCommandsTest : public RealAppEnv {
protected:
    void open_board() {
        // A fatal assertion inside a helper only returns from that helper, so the failure is asked
        // for here and again by each test after open_board().
        open_board_copy(k_ekf2, "ekf2");
        if (HasFatalFailure())
            return;
        // Every 20 ms this closes an active modal window that is not a CExchangeDialog. A message
        // box raised by a refused accept() would otherwise wait for a user and hang the test.
        QObject::connect(&closer_, &QTimer::timeout, [] {
            if (QWidget* modal = QApplication::activeModalWidget())
                if (!dynamic_cast<CExchangeDialog*>(modal))
                    modal->close();
        });
        closer_.start(20);
    }
    // Selects the row whose user data is the source layer and deselects the others, then checks
    // through layers() that the page sees the choice. It returns void because ASSERT macros need
    // that.
    static void pick_source(CPropertySheet& sheet, int source) {
        auto* layers = dynamic_cast<CToolLayers*>(sheet.page(0));
        ASSERT_NE(layers, nullptr);
        QListWidget* list = layers->layer_list();
        for (int row = 0; row < list->count(); ++row)
            list->item(row)->setSelected(list->item(row)->data(Qt::UserRole).toInt() == source);
        ASSERT_TRUE(layers->layers().contains(source));
    }
    QTimer closer_;
};

TEST_F(FilletingCommandsTest, SheetRefusesBadValuesThenAddsTeardropsAndIsUndone) {
    open_board();
    ASSERT_FALSE(HasFatalFailure());
    const int front = layer_named("l1");
    ASSERT_GT(front, 0);
    g_app_settings.set(settings_field::fillet_flags, uint8_t(0x34));
    // Taken in the same session as the Undo below, so the texts can be compared with their slot
    // numbers as they are.
    const auto before = job_elements();
    const int traces_before = count_on_layer(front, KIND_TRACE);
    int opened = 0;
    // Runs while the menu command has the sheet open and plays the user. It holds references to
    // locals of the test, so it must be cleared before they go out of scope.
    g_modal_driver = [&](QDialog& dialog) {
        ++opened;
        auto& sheet = dynamic_cast<CPropertySheet&>(dialog);
        EXPECT_EQ(sheet.windowTitle().toStdString(), "Filleting");
        ASSERT_EQ(sheet.page_count(), 5);
        EXPECT_NE(dynamic_cast<CToolOptions*>(sheet.page(1)), nullptr);
        pick_source(sheet, front);
        sheet.set_active_page(2);
        auto* type = dynamic_cast<CFilletPage*>(sheet.page(2));
        ASSERT_NE(type, nullptr);
        static_cast<QRadioButton*>(type->field(CFilletPage::k_id_teardrop))->setChecked(true);
        // The Snowman page is visited and its first D code changed; the Teardrop page's wins.
        sheet.set_active_page(3);
        auto* snowman = dynamic_cast<CSnomanPage*>(sheet.page(3));
        ASSERT_NE(snowman, nullptr);
        EXPECT_EQ(static_cast<QComboBox*>(snowman->field(CSnomanPage::k_id_round))->count(), 5);
        auto* reduction = static_cast<QLineEdit*>(snowman->field(CSnomanPage::k_id_reduction));
        // Each bad value is corrected before the next one is typed, so every refusal below has a
        // single cause.
        reduction->setText("1.5");
        sheet.accept();
        EXPECT_NE(sheet.result(), QDialog::Accepted) << "a reduction factor above 1";
        reduction->setText("0.4");
        // Both pages write fillet_first_dcode. Typing 300 here and 200 on the teardrop page makes
        // it visible which one was kept.
        static_cast<QLineEdit*>(snowman->field(CSnomanPage::k_id_first_dcode))->setText("300");
        sheet.set_active_page(4);
        auto* tear = dynamic_cast<CTeardropPage*>(sheet.page(4));
        ASSERT_NE(tear, nullptr);
        auto* factor = static_cast<QLineEdit*>(tear->field(CTeardropPage::k_id_endpoint));
        factor->setText("1");
        sheet.accept();
        EXPECT_NE(sheet.result(), QDialog::Accepted) << "an endpoint factor of 1";
        factor->setText("1.75");
        auto* first = static_cast<QLineEdit*>(tear->field(CTeardropPage::k_id_first_dcode));
        first->setText("3");
        sheet.accept();
        EXPECT_NE(sheet.result(), QDialog::Accepted) << "D3 is no D code number";
        first->setText("200");
        sheet.accept();
        EXPECT_EQ(sheet.result(), QDialog::Accepted);
    };
    run_menu_item(k_cmd_add_filleting);
    g_modal_driver = nullptr;
    // One opening for four accept() calls shows that the refusals left the same sheet open.
    EXPECT_EQ(opened, 1);
    using namespace settings_field;
    EXPECT_EQ(g_app_settings.get(fillet_endpoint_factor), 1.75);
    // The snowman page was visited, so its factor is stored even though teardrops were chosen.
    EXPECT_EQ(g_app_settings.get(fillet_reduction_factor), 0.4);
    EXPECT_EQ(g_app_settings.get(fillet_first_dcode), 200) << "the teardrop page decides";
    EXPECT_TRUE(g_app_settings.get(fillet_flags) & FILLET_TEARDROP);
    const int added = count_on_layer(front, KIND_TRACE) - traces_before;
    // Rules out a run that adds next to nothing, for which the status text below would still agree
    // with the count.
    EXPECT_GT(added, 50);
    EXPECT_EQ(g_status_text.str(), "Traces added = " + std::to_string(added) + ". D Codes set = 0");
    // Saved and reopened, the fillets are there; Undo gives back the board.
    const auto filleted = elements_by_dcode();
    const std::string saved = folder.file("filleted.bin");
    ASSERT_TRUE(app->save_document_as(saved.c_str()));
    run_menu_item(57643); // Edit > Undo
    EXPECT_EQ(job_elements(), before);
    // With the modified flag cleared, opening the saved job does not stop to ask about saving the
    // undone one.
    app->document()->SetModifiedFlag(false);
    ASSERT_TRUE(app->OpenDocumentFile(saved.c_str()));
    QApplication::processEvents();
    EXPECT_EQ(elements_by_dcode(), filleted);
}

TEST_F(FilletingCommandsTest, SnowmenGoToTheDestinationLayerAndCancelChangesNothing) {
    open_board();
    ASSERT_FALSE(HasFatalFailure());
    const int front = layer_named("l1");
    const int fab = layer_named("l3");
    ASSERT_GT(front, 0);
    ASSERT_GT(fab, 0);
    const auto before = job_elements();
    const uint8_t flags = g_app_settings.get(settings_field::fillet_flags);
    // Cancel: nothing stored, nothing run.
    g_modal_driver = [&](QDialog& dialog) {
        auto& sheet = dynamic_cast<CPropertySheet&>(dialog);
        sheet.set_active_page(2);
        // The type is changed on a visited page, so the unchanged flags below show that reject()
        // drops even an edit that accept() would have stored.
        static_cast<QRadioButton*>(sheet.page(2)->field(CFilletPage::k_id_snowman))
            ->setChecked(true);
        sheet.reject();
    };
    run_menu_item(k_cmd_add_filleting);
    EXPECT_EQ(g_app_settings.get(settings_field::fillet_flags), flags);
    EXPECT_EQ(job_elements(), before);
    // The destination layer may hold pads already, so only the growth from here counts.
    const int pads_on_fab = count_on_layer(fab, KIND_PAD);
    g_modal_driver = [&](QDialog& dialog) {
        auto& sheet = dynamic_cast<CPropertySheet&>(dialog);
        pick_source(sheet, front);
        auto* layers = dynamic_cast<CToolLayers*>(sheet.page(0));
        ASSERT_NE(layers->combo(), nullptr);
        // The source is picked in the list and the destination in the combo of the same page;
        // accepting leaves the destination in g_destination_layer.
        EXPECT_TRUE(layers->combo()->select_layer(fab));
        sheet.set_active_page(2);
        static_cast<QRadioButton*>(sheet.page(2)->field(CFilletPage::k_id_snowman))
            ->setChecked(true);
        sheet.set_active_page(3);
        static_cast<QRadioButton*>(sheet.page(3)->field(CSnomanPage::k_id_new))->setChecked(true);
        static_cast<QLineEdit*>(sheet.page(3)->field(CSnomanPage::k_id_first_dcode))
            ->setText("500");
        sheet.accept();
        EXPECT_EQ(sheet.result(), QDialog::Accepted);
    };
    run_menu_item(k_cmd_add_filleting);
    g_modal_driver = nullptr;
    EXPECT_EQ(g_destination_layer, fab);
    const int added = count_on_layer(fab, KIND_PAD) - pads_on_fab;
    EXPECT_GT(added, 50);
    // Searches for the pad count instead of comparing the whole line, because the status text may
    // say more than that.
    EXPECT_NE(g_status_text.str().find("Pads added = " + std::to_string(added)), std::string::npos)
        << g_status_text;
    EXPECT_NE(find_dcode(500), nullptr) << "new snowman D codes start at D500";
    run_menu_item(57643);
    // The reference was taken before the cancelled run, and a single Undo is enough to get back to
    // it although the pads went to a different layer from the source.
    EXPECT_EQ(job_elements(), before);
}

} // namespace
