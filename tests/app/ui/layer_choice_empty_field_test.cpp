// A cleared layer field of the layer-choice dialog, offscreen from the menus on a real board: every
// command that asks for a set of layers refuses it (the dialog stays open with the refusal and
// nothing changes after Cancel), those that only show, hide or select layers too.
#include "tests/app/ui/real_app_env.h"

#include "database/ELEMENT_TABLE.h"
#include "database/LYDESC.h"
#include "database/REGION.h"
#include "database/LAYER_DATA.h"
#include "database/element_items.h"
#include "database/kind_actions.h"
#include "database/layer_sets.h"
#include "database/selection_moves.h"
#include "foundation/messages.h"
#include "layers_dcodes/ui/CLayersChooseDialog.h"

#include <QDialog>
#include <QLineEdit>

#include <functional>

namespace {

struct EMPTY_FIELD_CASE {
    const char* name;
    unsigned command;
    const char* title;
};

// Every element's reference point and the layer's state bits, per layer and table.
std::vector<std::vector<int64_t>> job_fingerprint() {
    std::vector<std::vector<int64_t>> out;
    for (int layer = 1; layer <= 255; ++layer) {
        std::vector<int64_t> v{int64_t(LAYER_DESCRIPTORS[layer].state)};
        for (int t = 0; t < 2; ++t)
            for (SUBLAYER* s = ELEMENT_TABLES[t].layers[layer].head; s; s = s->next)
                for (REGION* r = s->first; r; r = r->next)
                    for (ITEM_LINK* i = r->first_item(); i; i = i->next) {
                        const lPOINT p = item_reference_point(r->kind, i);
                        v.insert(v.end(), {t, s->number, r->kind, p.x, p.y});
                    }
        out.push_back(std::move(v));
    }
    return out;
}

class LayerChoiceEmptyField : public RealAppEnv,
                              public ::testing::WithParamInterface<EMPTY_FIELD_CASE> {
protected:
    void TearDown() override {
        g_modal_driver = nullptr;
        RealAppEnv::TearDown();
    }
};

TEST_P(LayerChoiceEmptyField, ACommandThatChangesDataRefusesAClearedField) {
    const EMPTY_FIELD_CASE& c = GetParam();
    start({k_real_app_board});
    ASSERT_FALSE(HasFatalFailure());
    g_db_services.set_current_layer(1);
    if (c.command == 33653) {
        // Convert To Positive offers the negative layers.
        LAYER_DESCRIPTORS[2].state |= LAYER_NEGATIVE;
    }
    if (c.command == 32839) {
        // Replicate asks for a set of layers when the selection lies in one layer.
        ASSERT_GT(select_layers(LAYER_CHOOSER_BASE::range_of(1, 1), false), 0);
    }
    const auto before = job_fingerprint();
    std::vector<std::string> titles;
    bool refused = false;
    std::string error;
    g_modal_driver = [&](QDialog& d) {
        titles.push_back(d.windowTitle().toStdString());
        auto* choose = qobject_cast<CLayersChooseDialog*>(&d);
        ASSERT_NE(choose, nullptr) << "only the layer choice opens";
        g_last_error_text.Empty();
        choose->text_field()->setText("  ");
        EXPECT_FALSE(choose->typed_set().any());
        d.accept();
        refused = d.result() != QDialog::Accepted;
        error = g_last_error_text.GetString();
        d.reject();
    };
    run_menu_item(c.command);
    g_modal_driver = nullptr;
    EXPECT_EQ(titles, std::vector<std::string>{c.title});
    EXPECT_TRUE(refused) << "the dialog stays open";
    EXPECT_EQ(error, "Type at least one layer: numbers and ranges such as 1-3, 7, or All");
    EXPECT_TRUE(job_fingerprint() == before) << "no layer changed";
}

INSTANTIATE_TEST_SUITE_P(
    Commands, LayerChoiceEmptyField,
    ::testing::Values(EMPTY_FIELD_CASE{"MoveLayersByDisplacement", 33101, "Move Layers"},
                      EMPTY_FIELD_CASE{"ReplicateLayer", 33068, "Replicate Layer 1 To"},
                      EMPTY_FIELD_CASE{"ReplicateSelection", 32839,
                                       "Replicate Selection To Layers"},
                      EMPTY_FIELD_CASE{"ScratchHoleLayers", 33432, "Scratch Hole Layers"},
                      EMPTY_FIELD_CASE{"ConvertToPositive", 33653, "Convert To Positive"},
                      EMPTY_FIELD_CASE{"ToggleVisibility", 33036, "Toggle Visibility Of"},
                      EMPTY_FIELD_CASE{"MakeVisibleOnly", 33172, "Make Visible Only"},
                      EMPTY_FIELD_CASE{"MakeGroupVisible", 33356,
                                       "Make Visible Group Of Layers"},
                      EMPTY_FIELD_CASE{"MakeGroupInvisible", 33357,
                                       "Make Invisible Group Of Layers"},
                      EMPTY_FIELD_CASE{"SelectLayers", 33540, "Select Layers"}),
    [](const ::testing::TestParamInfo<EMPTY_FIELD_CASE>& info) {
        return std::string(info.param.name);
    });

class LayerChoiceEmptyFieldKept : public RealAppEnv {
protected:
    void TearDown() override {
        g_modal_driver = nullptr;
        RealAppEnv::TearDown();
    }
};

// Regression: the visibility commands read a cleared field as every layer (as "All" does), so
// Make Visible Only with the field emptied by mistake showed every layer; now the field is refused
// and, after Cancel, the one visible layer stays the only one.
TEST_F(LayerChoiceEmptyFieldKept, MakeVisibleOnlyRefusesAClearedFieldAndKeepsTheLayersShown) {
    start({k_real_app_board});
    ASSERT_FALSE(HasFatalFailure());
    for (int l = 1; l <= 255; ++l)
        set_layer_flags(l, l == 1, LAYER_VISIBLE);
    bool refused = false;
    g_modal_driver = [&](QDialog& d) {
        auto* choose = qobject_cast<CLayersChooseDialog*>(&d);
        ASSERT_NE(choose, nullptr);
        choose->text_field()->clear();
        d.accept();
        refused = d.result() != QDialog::Accepted;
        d.reject();
    };
    run_menu_item(33172);
    g_modal_driver = nullptr;
    EXPECT_TRUE(refused);
    for (int l = 1; l <= 255; ++l)
        if (layer_has_data(l))
            EXPECT_EQ(LAYER_DESCRIPTORS[l].is_visible(), l == 1) << l;
}

// The dialog itself: by default a blank text is every layer; named as no layer it is empty, and
// "<" then opens the list on no layer.
TEST_F(LayerChoiceEmptyFieldKept, TheDialogReadsABlankFieldAsTheCallerSays) {
    start({k_real_app_board});
    ASSERT_FALSE(HasFatalFailure());
    LAYER_CHOOSER_BASE set = LAYER_CHOOSER_BASE::range_of(3, 4);
    CLayersChooseDialog dialog("Layers", &set);
    dialog.text_field()->setText("");
    EXPECT_TRUE(dialog.typed_set().contains(1));
    EXPECT_TRUE(dialog.typed_set().contains(255));
    dialog.set_empty_names_no_layer(true);
    EXPECT_FALSE(dialog.typed_set().any());
    dialog.text_field()->setText("all");
    EXPECT_TRUE(dialog.typed_set().contains(200)) << "\"All\" still names every layer";
    dialog.text_field()->setText("2, 5");
    EXPECT_EQ(dialog.typed_set().to_vector(), (std::vector<int>{2, 5}));
}

} // namespace
