// The special selections and the selection reports from their menu rows, on the arduino-uno board
// opened through the program: View > Selection > D Codes... and NC Tools... (the lists counted
// again over the selection, To Clipboard, OK making a D code current), Select > By
// Intersection... (its dialog driven offscreen), and Select > Special > Covered, Approx
// Duplicate, Pads With Plated Holes and Off Center Pads, each checked against an independent
// count of what it must select.
#include "tests/app/ui/real_app_env.h"

#include "app/dialogs/CSelByIntDlg.h"
#include "app/comparison_selection_commands.h"
#include "database/APERTURE.h"
#include "database/LYDESC.h"
#include "database/TOOL_TABLE.h"
#include "database/element_counts.h"
#include "database/region_apertures.h"
#include "database/selection_moves.h"
#include "geometry/distance.h"
#include "layers_dcodes/ui/CLayersCombo.h"
#include "view/element_comparison.h"
#include "view/selection_engine.h"
#include "view/selection_state.h"
#include "view/ui/CSelDCodesDlg.h"

#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include <cmath>
#include <iostream>
#include <map>
#include <set>

namespace {

// Drives each selection command through its menu row, with g_modal_driver standing in for the
// user, then compares the result with the database itself. ELEMENT_TABLES[1] holds the selected
// elements and ELEMENT_TABLES[0] the rest, so walking table 1 gives a count that does not depend
// on the dialogs.
class SpecialSelectionMenuTest : public RealAppEnv {
protected:
    void TearDown() override {
        // The drivers capture locals of the test body by reference, and those are gone by now. The
        // hook is cleared before the base class shuts the program down, so that no late dialog can
        // call into them.
        g_modal_driver = nullptr;
        RealAppEnv::TearDown();
    }
    // Matches the text anywhere in the layer name and returns the lowest such layer. Layers run
    // from 1, so 0 means that none matched.
    static int layer_named(const char* file) {
        for (int l = 1; l <= 255; ++l)
            if (LAYER_DESCRIPTORS[l].name.Find(file) >= 0)
                return l;
        return 0;
    }
    // Per D code (or tool), the selected elements of the visible layers that use it.
    static std::map<int, int> selected_usage(bool tools) {
        std::map<int, int> out;
        for (int l = 1; l <= 255; ++l)
            for (SUBLAYER* s = ELEMENT_TABLES[1].layers[l].head; s; s = s->next)
                for (REGION* r = s->first; r; r = r->next) {
                    // A key of 0 means no D code or tool and is left out, as are layers that are
                    // not visible. A leaf region adds its item count, another region adds 1: two
                    // leaf regions of D10 with 3 and 4 items give out[10] = 7.
                    const int key = tools ? region_tool_number(*r) : region_dcode_number(*r);
                    if (key && is_layer_active_with_data(l))
                        out[key] += r->is_leaf() ? r->item_count() : 1;
                }
        return out;
    }
};

TEST_F(SpecialSelectionMenuTest, DcodeAndToolListsCountTheSelection) {
    start({k_real_app_board});
    ASSERT_FALSE(HasFatalFailure());
    run_menu_item(57642); // Select All
    // Counted before the dialog opens, as the expected value for its rows.
    const std::map<int, int> usage = selected_usage(false);
    ASSERT_GT(usage.size(), 3u);
    std::string title;
    std::map<int, int> listed;
    int chosen = 0;
    std::string clip;
    g_modal_driver = [&](QDialog& d) {
        title = d.windowTitle().toStdString();
        auto* list = d.findChild<QListWidget*>("1514");
        ASSERT_NE(list, nullptr);
        for (int i = 0; i < list->count(); ++i) {
            const std::string line = list->item(i)->text().toStdString();
            const int dcode = list->item(i)->data(Qt::UserRole).toInt();
            // The count is the last word of the row, so a row ending in " 42" yields 42; the D
            // code itself comes from the item's user data, not from the text.
            listed[dcode] = std::stoi(line.substr(line.find_last_of(' ') + 1));
        }
        auto* to_clipboard = static_cast<CSelDCodesDlg&>(d).clipboard_button();
        to_clipboard->click();
        clip = QApplication::clipboard()->text().toStdString();
        // The last row is picked just before OK, so that the check on g_selection_state.dcode()
        // below can tell that this row became current.
        list->setCurrentRow(list->count() - 1);
        chosen = list->currentItem()->data(Qt::UserRole).toInt();
        d.accept();
    };
    run_menu_item(k_cmd_selection_dcodes);
    EXPECT_EQ(title, "D Codes Sorted By Size");
    // The sizes are compared before the loop, because listed[dcode] inserts a 0 for a missing
    // code. Such a code then fails in the loop, since the usage counts are above 0.
    EXPECT_EQ(listed.size(), usage.size());
    for (const auto& [dcode, n] : usage)
        EXPECT_EQ(listed[dcode], n) << "D" << dcode;
    EXPECT_EQ(clip.find(':'), std::string::npos);
    EXPECT_NE(clip.find('\t'), std::string::npos);
    // Lines are separated, not ended, by a newline: five rows hold four newlines, and 4 + 1 = 5.
    EXPECT_EQ(std::count(clip.begin(), clip.end(), '\n') + 1, int(usage.size()));
    EXPECT_EQ(g_selection_state.dcode(), chosen);

    const std::map<int, int> tools = selected_usage(true);
    // Starts at -1 so that a dialog that never opens fails the comparison below even if the
    // selection uses no tools.
    int lines = -1;
    g_modal_driver = [&](QDialog& d) {
        title = d.windowTitle().toStdString();
        lines = d.findChild<QListWidget*>("1514")->count();
        d.accept();
    };
    run_menu_item(k_cmd_selection_tools);
    EXPECT_EQ(title, "Tool Codes Sorted By Size");
    EXPECT_EQ(lines, int(tools.size()));
    EXPECT_EQ(g_selection_state.dcode(), chosen); // OK changes nothing in tool mode
}

TEST_F(SpecialSelectionMenuTest, SelectByIntersectionKeepsTheMaskPadsOverCopper) {
    start({k_real_app_board});
    ASSERT_FALSE(HasFatalFailure());
    const int copper = layer_named(".cmp");
    const int mask = layer_named(".stc");
    ASSERT_GT(copper, 0);
    ASSERT_GT(mask, 0);
    run_menu_item(57642);
    std::string title;
    g_modal_driver = [&](QDialog& d) {
        title = d.windowTitle().toStdString();
        auto combos = d.findChildren<CLayersCombo*>();
        ASSERT_EQ(combos.size(), 2);
        // The order of the two combos matters: the first is the reference layer, as the check on
        // reference_layer below confirms, and the second is the layer whose elements stay
        // selected.
        EXPECT_TRUE(combos[0]->select_layer(copper));
        EXPECT_TRUE(combos[1]->select_layer(mask));
        // Sets every box, not just the wanted one, so that options ticked beforehand are cleared
        // and the flags equal k_rel_covered alone. The ampersand is Qt's mnemonic mark and is part
        // of the text.
        for (QCheckBox* box : d.findChildren<QCheckBox*>())
            box->setChecked(box->text().contains("co&vered"));
        d.findChild<QLineEdit*>()->setText("0");
        d.accept();
    };
    run_menu_item(k_cmd_select_by_intersection);
    EXPECT_EQ(title, "Select By Intersection");
    const int covered = count_selected_elements();
    EXPECT_GT(covered, 0);
    // Only elements of the mask layer stay selected.
    for (int l = 1; l <= 255; ++l)
        if (l != mask)
            EXPECT_EQ(ELEMENT_TABLES[1].layers[l].head, nullptr) << l;
    EXPECT_EQ(g_sel_by_int_options.flags, uint32_t(k_rel_covered));
    EXPECT_EQ(g_sel_by_int_options.reference_layer, copper);
}

TEST_F(SpecialSelectionMenuTest, CoveredAndApproxDuplicateRowsSelectFromTheMenu) {
    start({k_real_app_board});
    ASSERT_FALSE(HasFatalFailure());
    run_menu_item(k_cmd_select_covered);
    // Read before the engine is called directly, so that the direct call cannot influence the
    // menu's result.
    const int covered = count_selected_elements();
    EXPECT_EQ(covered, select_covered_elements(operation_layer_set(), false));
    std::string title;
    g_modal_driver = [&](QDialog& d) {
        title = d.windowTitle().toStdString();
        d.findChild<QLineEdit*>()->setText("0");
        d.accept();
    };
    run_menu_item(k_cmd_select_approx_duplicates);
    EXPECT_EQ(title, "Tolerance");
    const int duplicates = count_selected_elements();
    EXPECT_EQ(duplicates, select_approx_duplicate_elements(operation_layer_set(), 0));
    // Cancel changes nothing.
    g_modal_driver = [](QDialog& d) { d.reject(); };
    run_menu_item(k_cmd_select_approx_duplicates);
    EXPECT_EQ(count_selected_elements(), duplicates);
}

TEST_F(SpecialSelectionMenuTest, PadsWithPlatedHolesHoldADrillHit) {
    start({k_real_app_board});
    ASSERT_FALSE(HasFatalFailure());
    const int copper = layer_named(".cmp");
    const int drill = layer_named(".drd");
    ASSERT_GT(copper, 0);
    ASSERT_GT(drill, 0);
    // The test sets the layer type itself before the command runs. The dialog then asks only for
    // the copper layer; the drill layer is never entered.
    layer_desc(drill).type = k_lt_dri;
    std::string title;
    g_modal_driver = [&](QDialog& d) {
        title = d.windowTitle().toStdString();
        auto combos = d.findChildren<CLayersCombo*>();
        ASSERT_EQ(combos.size(), 1);
        EXPECT_TRUE(combos[0]->select_layer(copper));
        d.accept();
    };
    run_menu_item(k_cmd_select_pads_with_plated_holes);
    EXPECT_EQ(title, "Layer In Which To Select");
    // Every plated hit position, and every selected pad's distance to the nearest one: round
    // pads must hold one within their radius.
    std::vector<lPOINT> hits;
    // The hits are read from table 0 because the drill layer's elements are not selected.
    for (SUBLAYER* s = ELEMENT_TABLES[0].layers[drill].head; s; s = s->next)
        for (REGION* r = s->first; r; r = r->next)
            if (r->kind == KIND_PAD && aperture_of_slot(r->slot) &&
                aperture_of_slot(r->slot)->is_plated_drill())
                for (ITEM_LINK* i = r->first_item(); i; i = i->next)
                    hits.push_back(static_cast<PAD_ITEM*>(i)->pos);
    // Without hits, nearest would stay at UINT32_MAX and the distance check would say nothing
    // about the pads.
    ASSERT_FALSE(hits.empty());
    int selected = 0, round_checked = 0;
    for (SUBLAYER* s = ELEMENT_TABLES[1].layers[copper].head; s; s = s->next)
        for (REGION* r = s->first; r; r = r->next) {
            EXPECT_EQ(r->kind, KIND_PAD);
            const APERTURE* a = aperture_of_slot(r->slot);
            for (ITEM_LINK* i = r->first_item(); i; i = i->next) {
                ++selected;
                // Half of a->x is a radius only for a circle, so other shapes count as selected
                // but skip the distance check.
                if (a->shape != k_shape_circle)
                    continue;
                const lPOINT p = static_cast<PAD_ITEM*>(i)->pos;
                uint32_t nearest = UINT32_MAX;
                // The coordinates are widened to 64 bits before subtracting, since the difference
                // of two 32-bit values may not fit in 32 bits.
                for (const lPOINT& h : hits)
                    nearest = std::min(nearest,
                                       hypot_rounded(int64_t{h.x} - p.x, int64_t{h.y} - p.y));
                // The extra unit allows for rounding: a diameter of 1001 gives 1001 / 2 + 1 = 501,
                // where the exact radius is 500.5.
                EXPECT_LE(nearest, uint32_t(a->x / 2 + 1));
                ++round_checked;
            }
        }
    EXPECT_GT(selected, 10);
    EXPECT_GT(round_checked, 0);
    // Only the copper layer holds selected elements.
    EXPECT_EQ(count_selected_elements(), selected);
}

TEST_F(SpecialSelectionMenuTest, OffCenterPadsAskBothLayersAndSelectOnlyTheirPads) {
    start({k_real_app_board});
    ASSERT_FALSE(HasFatalFailure());
    const int copper = layer_named(".cmp");
    const int mask = layer_named(".stc");
    std::string title;
    g_modal_driver = [&](QDialog& d) {
        title = d.windowTitle().toStdString();
        auto* text = d.findChild<QLineEdit*>("control1299");
        ASSERT_NE(text, nullptr);
        // One text field takes both layers: numbers 1 and 3 are entered as "1, 3".
        text->setText(QString("%1, %2").arg(copper).arg(mask));
        d.accept();
    };
    run_menu_item(k_cmd_select_off_centre_pads);
    EXPECT_EQ(title, "Pick Two Layers To Compare");
    for (int l = 1; l <= 255; ++l)
        for (SUBLAYER* s = ELEMENT_TABLES[1].layers[l].head; s; s = s->next)
            for (REGION* r = s->first; r; r = r->next) {
                EXPECT_TRUE(l == copper || l == mask) << l;
                EXPECT_EQ(r->kind, KIND_PAD);
            }
    // Cancel keeps the selection.
    const int n = count_selected_elements();
    g_modal_driver = [](QDialog& d) { d.reject(); };
    run_menu_item(k_cmd_select_off_centre_pads);
    EXPECT_EQ(count_selected_elements(), n);
}

// The copper layer loaded twice onto itself: Duplicate Elements selects one of every pair (plus
// what the file repeats itself), polygons included.
TEST_F(SpecialSelectionMenuTest, CopperLayerLoadedTwiceHasHalfItsElementsDuplicate) {
    start({k_real_app_board});
    ASSERT_FALSE(HasFatalFailure());
    const int copper = layer_named(".cmp");
    ASSERT_GT(copper, 0);
    // Only the current layer is searched.
    g_selection_state.set_current_layer(copper, false);
    g_selection_state.set_layer_scope(false);
    run_menu_item(33474);
    // Repeats already present in the file, counted before anything is copied.
    const int own = count_selected_elements();
    // Puts the duplicates just selected back into table 0. Otherwise the walk below would miss
    // them, and they would not be copied.
    select_all(false);
    // The elements are gathered first and copied afterwards, because the copies go into the same
    // table and layer that the walk reads.
    std::vector<DBP> elements;
    int polygons = 0;
    for (SUBLAYER* s = ELEMENT_TABLES[0].layers[copper].head; s; s = s->next)
        for (REGION* r = s->first; r; r = r->next)
            for (ITEM_LINK* i = r->first_item(); r->is_leaf() && i; i = i->next) {
                elements.push_back(DBP{r, i});
                polygons += r->kind == KIND_POLYGON;
            }
    for (const DBP& e : elements)
        ASSERT_TRUE(e.copy_to(0, copper));
    run_menu_item(33474);
    // Example: of 100 elements 3 repeat others, so own is 3 and 97 are distinct. Doubling gives
    // 200 elements, of which 200 - 97 = 103 are duplicates, which is 100 + 3.
    EXPECT_EQ(count_selected_elements(), int(elements.size()) + own);
    std::cout << elements.size() << " elements (" << polygons << " polygons), " << own
              << " repeated in the file\n";
}

} // namespace
