// The layer-moving tools, Replicate to a set of layers, Insert > Into Layers and Align Visible
// Layers to a guide element on a copy of a real board opened through the program, each from its
// menu row (or the layer bar's menu): Move Chosen Layers asks its layers, then moves exactly those
// by the distance of its two clicks; the layer bar's Move moves its own layer; Replicate of one
// selected layer copies it into every typed layer; Into Layers sends new pads to the typed layers;
// Align with "Closest To Selected Pad" brings a shifted copy of a layer back under the guide.
// Edit > Undo gives back the job as it was.
#include "tests/app/ui/view_tool_env.h"

#include "app/selection_edit_commands.h"
#include "database/DBP.h"
#include "database/LAYER_CHOOSER_BASE.h"
#include "database/LYDESC.h"
#include "database/db_services.h"
#include "database/element_items.h"
#include "database/kind_actions.h"
#include "database/layer_operations.h"
#include "database/layer_sets.h"
#include "database/selection_moves.h"
#include "editing/selection_edits.h"
#include "foundation/coord_text.h"
#include "foundation/messages.h"
#include "foundation/point_text.h"
#include "layers_dcodes/layer_alignment.h"
#include "layers_dcodes/layer_moves.h"
#include "layers_dcodes/ui/CLayerBarMenu.h"
#include "layers_dcodes/ui/CLayersForInsertDialog.h"
#include "layers_dcodes/ui/CLayersToolbar.h"
#include "view/SCREEN_GRID.h"
#include "view/element_insertion.h"
#include "view/selection_engine.h"
#include "view/tool_state.h"

#include <QLineEdit>
#include <QRadioButton>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// The reference point of every element of a layer in tables 0 and 1, sorted.
std::vector<lPOINT> points_of(int layer, int table = -1) {
    std::vector<lPOINT> out;
    for (int t = 0; t < 2; ++t) {
        if (table >= 0 && t != table)
            continue;
        for (SUBLAYER* s = ELEMENT_TABLES[t].layers[layer].head; s; s = s->next)
            for (REGION* r = s->first; r; r = r->next)
                for (ITEM_LINK* i = r->first_item(); i; i = i->next)
                    out.push_back(item_reference_point(r->kind, i));
    }
    std::sort(out.begin(), out.end(),
              [](lPOINT a, lPOINT b) { return a.x != b.x ? a.x < b.x : a.y < b.y; });
    return out;
}

std::vector<lPOINT> shifted(std::vector<lPOINT> v, int32_t dx, int32_t dy) {
    for (lPOINT& p : v)
        p = lPOINT(p.x + dx, p.y + dy);
    return v;
}

// Types a layer text into a layer dialog's field and presses OK.
std::function<void(QDialog&)> type_layers(const char* text, std::string* title = nullptr,
                                          std::string* preset = nullptr) {
    return [=](QDialog& d) {
        if (title)
            *title = d.windowTitle().toStdString();
        auto* e = d.findChild<QLineEdit*>("control1299");
        ASSERT_NE(e, nullptr);
        if (preset)
            *preset = e->text().toStdString();
        e->setText(text);
        d.accept();
    };
}

class LayerMoveToolsTest : public ViewToolAppEnv {
protected:
    void SetUp() override {
        RealAppEnv::SetUp();
        if (HasFatalFailure())
            return;
        open_board_copy(k_real_app_board, "arduino");
        if (HasFatalFailure())
            return;
        find_view();
        if (HasFatalFailure())
            return;
        g_screen_grid.snapping = false;
        for (int l : {1, 2, 3})
            ASSERT_TRUE(layer_has_data(l)) << l;
        before_points_ = all_points();
    }
    void TearDown() override {
        g_modal_driver = nullptr;
        g_active_tool.clear();
        g_pending_tool.clear();
        g_modifier_state = 0;
        g_tool_layers.reset();
        g_insert_layers = INSERT_LAYERS();
        g_align_choices = ALIGN_CHOICES();
        RealAppEnv::TearDown();
    }
    // Every element's place on every layer, as opened.
    static std::vector<std::vector<lPOINT>> all_points() {
        std::vector<std::vector<lPOINT>> out;
        for (int l = 1; l <= 255; ++l)
            out.push_back(points_of(l));
        return out;
    }
    void undo_gives_back() {
        run_menu_item(57643);
        deselect_all();
        EXPECT_EQ(all_points(), before_points_) << "Undo gives back every element";
    }

    std::vector<std::vector<lPOINT>> before_points_;
};

TEST_F(LayerMoveToolsTest, MoveChosenLayersMovesTheChosenLayersByItsTwoClicks) {
    const std::vector<lPOINT> l1 = points_of(1), l2 = points_of(2), l3 = points_of(3);
    LAYER_CHOOSER_BASE with_data;
    for (int l = 1; l <= 255; ++l)
        with_data.set(l, is_layer_active_with_data(l));
    std::string title, preset;
    g_modal_driver = type_layers("1-2", &title, &preset);
    run_menu_item(33182);
    g_modal_driver = nullptr;
    EXPECT_EQ(title, "Move");
    EXPECT_EQ(preset, with_data.to_text().GetString()) << "preset to the active layers with data";
    ASSERT_EQ(g_active_tool.command, 33182u);
    ASSERT_NE(g_tool_layers, nullptr);
    EXPECT_EQ(g_tool_layers->to_text(), CString("1-2"));
    click_at(lPOINT(10000, 10000));
    click_at(lPOINT(13000, 6000));
    EXPECT_EQ(points_of(1), shifted(l1, 3000, -4000));
    EXPECT_EQ(points_of(2), shifted(l2, 3000, -4000));
    EXPECT_EQ(points_of(3), l3) << "a layer not chosen stays";
    EXPECT_EQ(g_active_tool.command, 33182u) << "the tool stays for the next move";
    key(Qt::Key_Escape);
    EXPECT_EQ(g_active_tool.command, 0u);
    EXPECT_EQ(g_tool_layers, nullptr) << "the chosen layers go with the tool";
    undo_gives_back();
}

TEST_F(LayerMoveToolsTest, MoveChosenLayersEndsOnCancelOrAnEmptyChoice) {
    g_modal_driver = [](QDialog& d) { d.reject(); };
    run_menu_item(33182);
    EXPECT_EQ(g_active_tool.command, 0u);
    EXPECT_EQ(g_tool_layers, nullptr);
    g_last_error_text.Empty();
    g_modal_driver = type_layers("");
    run_menu_item(33182);
    g_modal_driver = nullptr;
    EXPECT_EQ(g_active_tool.command, 0u);
    EXPECT_STREQ(g_last_error_text.GetString(), "You did not choose any layers");
    EXPECT_EQ(all_points(), before_points_);
}

TEST_F(LayerMoveToolsTest, TheLayerBarsMoveMovesItsLayer) {
    const std::vector<lPOINT> l2 = points_of(2), l3 = points_of(3);
    g_db_services.set_current_layer(3);
    ASSERT_TRUE(CLayersToolbar::context_menu());
    CLayersToolbar::context_menu()(3, QPoint(10, 10));
    auto* menu = CLayersToolbar::current()->findChild<CLayerBarMenu*>("layer_bar_menu");
    ASSERT_NE(menu, nullptr);
    menu->prepare();
    QAction* entry = menu->action(33331);
    ASSERT_NE(entry, nullptr);
    ASSERT_TRUE(entry->isEnabled());
    entry->trigger();
    menu->close();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QApplication::processEvents();
    ASSERT_EQ(g_active_tool.command, 33331u);
    ASSERT_NE(g_tool_layers, nullptr);
    EXPECT_EQ(g_tool_layers->to_text(), CString("3"));
    click_at(lPOINT(0, 0));
    click_at(lPOINT(-2500, 1500));
    EXPECT_EQ(points_of(3), shifted(l3, -2500, 1500));
    EXPECT_EQ(points_of(2), l2);
    key(Qt::Key_Escape);
    EXPECT_EQ(g_tool_layers, nullptr);
    undo_gives_back();
}

TEST_F(LayerMoveToolsTest, ReplicateOfOneLayerCopiesItIntoEveryTypedLayer) {
    const std::vector<lPOINT> l1 = points_of(1);
    ASSERT_FALSE(layer_has_data(40) || layer_has_data(42));
    select_layers(LAYER_CHOOSER_BASE::range_of(1, 1), false);
    clear_undo();
    std::string title, preset;
    g_modal_driver = type_layers("40, 42", &title, &preset);
    run_menu_item(k_cmd_replicate_selection);
    g_modal_driver = nullptr;
    EXPECT_EQ(title, "Replicate Selection To Layers");
    EXPECT_EQ(preset, std::to_string(first_free_layer(1)));
    EXPECT_EQ(points_of(40, 0), l1);
    EXPECT_EQ(points_of(42, 0), l1);
    EXPECT_FALSE(layer_has_data(41));
    EXPECT_EQ(points_of(1, 1), l1) << "the source keeps its selection";
    EXPECT_NE(std::string(g_status_text.GetString()).find("replicated to layers 40, 42"),
              std::string::npos)
        << g_status_text.GetString();
    undo_gives_back();
    EXPECT_FALSE(layer_has_data(40) || layer_has_data(42));

    // One typed layer replicates as to a first target layer.
    select_layers(LAYER_CHOOSER_BASE::range_of(1, 1), false);
    clear_undo();
    g_modal_driver = type_layers("43");
    run_menu_item(k_cmd_replicate_selection);
    g_modal_driver = nullptr;
    EXPECT_EQ(points_of(43, 0), l1);
}

TEST_F(LayerMoveToolsTest, IntoLayersSendsInsertedPadsToTheTypedLayers) {
    std::string title;
    bool opened_active = false;
    g_modal_driver = [&](QDialog& d) {
        auto* dialog = dynamic_cast<CLayersForInsertDialog*>(&d);
        ASSERT_NE(dialog, nullptr);
        title = d.windowTitle().toStdString();
        opened_active = dialog->active_radio()->isChecked();
        save_ui_capture(&d, "insert_into_layers.png");
        dialog->text_field()->setText("44-45");
        dialog->specified_radio()->setChecked(true);
        d.accept();
    };
    run_menu_item(33657);
    EXPECT_EQ(title, "Insert Into Layers...");
    EXPECT_TRUE(opened_active);
    ASSERT_TRUE(g_insert_layers.enabled);
    EXPECT_EQ(g_insert_layers.layers.to_text(), CString("44-45"));
    EXPECT_TRUE(LAYER_DESCRIPTORS[44].is_visible() && LAYER_DESCRIPTORS[45].is_visible());

    // Insert > Pad: one click puts a pad on each of the two layers.
    const lPOINT at(12345, 6789);
    run_menu_item(32818);
    click_at(at);
    key(Qt::Key_Escape);
    for (int l : {44, 45})
        EXPECT_EQ(points_of(l), std::vector<lPOINT>{at}) << l;

    // An empty set is refused and the dialog stays; the set is kept.
    bool stayed = false;
    g_modal_driver = [&](QDialog& d) {
        auto* dialog = dynamic_cast<CLayersForInsertDialog*>(&d);
        ASSERT_NE(dialog, nullptr);
        EXPECT_TRUE(dialog->specified_radio()->isChecked());
        EXPECT_EQ(dialog->text_field()->text().toStdString(), "44-45");
        dialog->text_field()->setText("");
        d.accept();
        stayed = d.isVisible() || d.result() != QDialog::Accepted;
        d.reject();
    };
    run_menu_item(33657);
    EXPECT_TRUE(stayed);
    EXPECT_EQ(g_insert_layers.layers.to_text(), CString("44-45"));

    // Back to the active layers.
    g_modal_driver = [](QDialog& d) {
        dynamic_cast<CLayersForInsertDialog&>(d).active_radio()->setChecked(true);
        d.accept();
    };
    run_menu_item(33657);
    g_modal_driver = nullptr;
    EXPECT_FALSE(g_insert_layers.enabled);
}

// A copy of layer 1 on layer 40, shifted by 10 mil: with one pad of layer 1 selected as the guide,
// Align Visible Layers in its "Closest To Selected Pad" mode moves layer 40 back onto layer 1.
TEST_F(LayerMoveToolsTest, AlignToAGuideElementBringsTheShiftedCopyBack) {
    select_layers(LAYER_CHOOSER_BASE::range_of(1, 1), false);
    ASSERT_GT(move_or_copy_selection(k_replicate_to_layers, 40), 0);
    deselect_all();
    const int mil = parse_length("1mil");
    move_layers_by(10 * mil, 0, LAYER_CHOOSER_BASE::range_of(40, 40));
    const std::vector<lPOINT> l1 = points_of(1), shifted40 = points_of(40);
    ASSERT_EQ(shifted40, shifted(l1, 10 * mil, 0));
    for (int l = 1; l <= 255; ++l)
        if (l != 1 && l != 40)
            LAYER_DESCRIPTORS[l].state &= ~LAYER_VISIBLE;
    g_db_services.set_current_layer(1);
    const auto accept = [](QDialog& d) { d.accept(); };

    // The pads of layer 1, any of which can be the guide.
    std::vector<DBP> pads;
    for (SUBLAYER* sub = ELEMENT_TABLES[0].layers[1].head; sub; sub = sub->next)
        for (REGION* r = sub->first; r; r = r->next)
            if (r->kind == KIND_PAD)
                for (ITEM_LINK* i = r->first_item(); i; i = i->next)
                    pads.push_back(DBP{r, i});
    ASSERT_GT(pads.size(), 10u);
    const auto select_pads = [&](std::vector<size_t> which) {
        deselect_all();
        DBP_COLLECTION chosen;
        for (size_t k : which)
            chosen.items.push_back(pads[k]);
        if (!chosen.items.empty())
            ASSERT_EQ(change_selection_of_collection(chosen, 0, false), int(which.size()));
    };

    // No guide, then two: the error names which, and nothing moves.
    struct GuideCase {
        std::vector<size_t> selected;
        const char* says;
    };
    for (const GuideCase& c :
         {GuideCase{{}, "Currently there are no elements selected.\n"},
          GuideCase{{0, 7}, "More than one element is currently selected.\n"}}) {
        ASSERT_NO_FATAL_FAILURE(select_pads(c.selected));
        g_align_choices.mode = 3;
        g_last_error_text.Empty();
        g_modal_driver = accept;
        run_menu_item(32841);
        const std::string text = g_last_error_text.GetString();
        EXPECT_EQ(text.rfind("For this operation you need to select one element ONLY", 0), 0u)
            << text;
        EXPECT_NE(text.find(c.says), std::string::npos) << text;
        EXPECT_EQ(points_of(40), shifted40);
    }

    // One guide pad: layer 40 comes back, layer 1 stays; under each match rule.
    for (int rule : {0, 1, 2}) {
        // pads[] point into the elements, which selecting moves: find them again.
        pads.clear();
        deselect_all();
        for (SUBLAYER* sub = ELEMENT_TABLES[0].layers[1].head; sub; sub = sub->next)
            for (REGION* r = sub->first; r; r = r->next)
                if (r->kind == KIND_PAD)
                    for (ITEM_LINK* i = r->first_item(); i; i = i->next)
                        pads.push_back(DBP{r, i});
        ASSERT_NO_FATAL_FAILURE(select_pads({pads.size() / 2}));
        clear_undo();
        g_align_choices.mode = 3;
        g_align_choices.rule = rule;
        g_modal_driver = accept;
        run_menu_item(32841);
        g_modal_driver = nullptr;
        EXPECT_EQ(points_of(40), l1) << "rule " << rule;
        EXPECT_EQ(points_of(1), l1);
        EXPECT_EQ(g_status_text, format_string("Layer 40 moved by %s",
                                               point_paren_text(lPOINT(-10 * mil, 0)).GetString()))
            << "rule " << rule;
        run_menu_item(57643);
        EXPECT_EQ(points_of(40), shifted40) << "Undo puts the layer back";
    }
}

} // namespace
