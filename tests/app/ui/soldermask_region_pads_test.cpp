// Special Modules > Soldermask/paste > Generate Soldermask From Padmaster on pcb-rnd's own Gerber
// export of two gEDA boards (tests/app/data/pcb_rnd_mask, made by
// scripts/make_pcb_rnd_mask_fixtures.sh): the sheet starts with the top copper as the padmaster
// and the top mask as the soldermask layer, and the openings made from the copper lie where
// pcb-rnd's own mask has them, the square pins that pcb-rnd draws as regions included; a board
// whose regions are pours gets no opening for them.
#include "real_app_env.h"

#include "analyses/soldermask/soldermask_generation.h"
#include "analyses/ui/CSoldermaskSheet.h"
#include "app/dialogs/CPropertySheet.h"
#include "app/soldermask_commands.h"
#include "database/ELEMENT_TABLE.h"
#include "database/LYDESC.h"
#include "database/REGION.h"
#include "database/element_items.h"
#include "database/layer_types.h"
#include "layers_dcodes/ui/CLayersCombo.h"

#include <gtest/gtest.h>

#include "support/checkout_paths.h"
#include <algorithm>
#include <filesystem>
#include <vector>

namespace {

namespace fs = std::filesystem;

const std::string k_fixtures = std::string(QUILLON_SOURCE_DIR) + "/tests/app/data/pcb_rnd_mask";

// The places of a layer's openings: every flash, and the box centre of every region.
std::vector<lPOINT> opening_places(int layer) {
    std::vector<lPOINT> out;
    for (int t = 0; t < 2; ++t) {
        if (layer > ELEMENT_TABLES[t].highest_layer)
            continue;
        for (SUBLAYER* s = ELEMENT_TABLES[t].layers[layer].head; s; s = s->next)
            for (REGION* r = s->first; r; r = r->next)
                for (ITEM_LINK* i = r->first_item(); i; i = i->next)
                    if (r->kind == KIND_PAD)
                        out.push_back(static_cast<PAD_ITEM*>(i)->pos);
                    else if (r->kind == KIND_POLYGON)
                        out.push_back(static_cast<POLY_ITEM*>(i)->group.bbox_center());
    }
    std::sort(out.begin(), out.end(),
              [](lPOINT a, lPOINT b) { return a.x != b.x ? a.x < b.x : a.y < b.y; });
    return out;
}

int layer_named(const char* part) {
    for (int l = 1; l <= 255; ++l)
        if (is_layer_active_with_data(l) && layer_desc(l).name.Find(part) >= 0)
            return l;
    return 0;
}

int count_kind(int layer, int kind) {
    return int(layer_kind_counts_both(layer, false).n[kind]);
}

class SoldermaskRegionPadsTest : public RealAppEnv {
protected:
    // Runs the menu command: the defaults of the layers page are noted, the openings go onto
    // an empty layer, swelled by a fixed amount.
    void generate_onto_empty_layer() {
        target = std::max(ELEMENT_TABLES[0].highest_layer, ELEMENT_TABLES[1].highest_layer) + 1;
        g_modal_driver = [&](QDialog& dialog) {
            auto& sheet = dynamic_cast<CPropertySheet&>(dialog);
            auto* layers = dynamic_cast<CSolderLayersPage*>(sheet.page(0));
            ASSERT_NE(layers, nullptr);
            proposed_padmaster = layers->padmaster()->selected_layer();
            proposed_mask = layers->soldermask()->selected_layer();
            layers->soldermask()->select_layer(target);
            sheet.accept();
        };
        run_menu_item(k_cmd_generate_soldermask);
        g_modal_driver = nullptr;
    }
    int target = 0, proposed_padmaster = 0, proposed_mask = 0;
};

TEST_F(SoldermaskRegionPadsTest, NumpresOpeningsLieWherePcbRndsMaskHasThemRegionPadsIncluded) {
    open_board_copy(k_fixtures + "/numpres", "numpres");
    if (HasFatalFailure())
        return;
    const int copper = layer_named("top.copper");
    const int mask = layer_named("top.mask");
    ASSERT_GT(copper, 0);
    ASSERT_GT(mask, 0);
    ASSERT_EQ(count_kind(copper, KIND_POLYGON), 22) << "the square pins are regions";
    generate_onto_empty_layer();
    EXPECT_EQ(proposed_padmaster, copper) << "the top copper, not the drill layer";
    EXPECT_EQ(proposed_mask, mask);
    const std::vector<lPOINT> made = opening_places(target);
    const std::vector<lPOINT> expected = opening_places(mask);
    ASSERT_EQ(expected.size(), 85u);
    ASSERT_EQ(made.size(), expected.size()) << g_status_text.GetString();
    EXPECT_EQ(count_kind(target, KIND_PAD), 85);
    const int32_t unit = int32_t(std::lround(g_db_units_per_mil * 0.01)) + 1;
    for (size_t k = 0; k < made.size(); ++k) {
        EXPECT_NEAR(made[k].x, expected[k].x, unit) << k;
        EXPECT_NEAR(made[k].y, expected[k].y, unit) << k;
    }
}

// hellboard's copper (the shared top copper of the same board) holds 360 vias and some 1800 pour
// pieces drawn as regions. pcb-rnd's mask has no opening at all, because the board tents its
// vias (mask 0 in the board file), which the copper cannot tell; the openings made are those of
// the vias, at pcb-rnd's drill hits, and none for a pour.
TEST_F(SoldermaskRegionPadsTest, HellboardPoursGetNoOpeningAndTheViasGetTheirs) {
    const std::string board = folder.file("hellboard");
    fs::create_directories(board);
    fs::copy_file(std::string(QUILLON_TESTDATA_DIR) +
                      "/gerbv/example/hellboard/hellboard.front.gbr",
                  board + "/hellboard.front.gbr");
    for (const auto& e : fs::directory_iterator(k_fixtures + "/hellboard"))
        fs::copy_file(e.path(), board + "/" + e.path().filename().string());
    start({board});
    if (HasFatalFailure())
        return;
    const int copper = layer_named("front");
    const int mask = layer_named("top.mask");
    const int drill = layer_named("pdrill");
    ASSERT_GT(copper, 0);
    ASSERT_GT(drill, 0);
    EXPECT_EQ(mask, 0) << "pcb-rnd's top mask is empty: no layer with data";
    ASSERT_GT(count_kind(copper, KIND_POLYGON), 1000);
    generate_onto_empty_layer();
    EXPECT_EQ(proposed_padmaster, copper);
    const std::vector<lPOINT> made = opening_places(target);
    const std::vector<lPOINT> vias = opening_places(drill);
    ASSERT_EQ(vias.size(), 360u);
    // The openings at no via, shown on failure.
    std::string strays;
    for (const lPOINT& p : made)
        if (std::none_of(vias.begin(), vias.end(), [&](lPOINT v) {
                return std::abs(v.x - p.x) < 100 && std::abs(v.y - p.y) < 100;
            }))
            strays += " (" + std::to_string(p.x) + ", " + std::to_string(p.y) + ")";
    EXPECT_TRUE(strays.empty()) << strays;
    ASSERT_EQ(made.size(), vias.size()) << g_status_text.GetString();
    const int32_t unit = int32_t(std::lround(g_db_units_per_mil * 0.01)) + 1;
    for (size_t k = 0; k < made.size(); ++k) {
        EXPECT_NEAR(made[k].x, vias[k].x, unit) << k;
        EXPECT_NEAR(made[k].y, vias[k].y, unit) << k;
    }
    EXPECT_NE(g_status_text.str().find("Regions left without an opening"), std::string::npos)
        << g_status_text.GetString();
}

} // namespace
