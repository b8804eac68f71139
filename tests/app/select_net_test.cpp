// Selecting a net from one pad on a board plotted by KiCad with X2 net attributes, opened as a
// document through its Gerber job file: exactly the pads and traces whose files carry that
// TO.N name are selected (counted again by a plain reading of the Gerber text), and a pad of a
// layer without nets selects nothing.
#include "app/CTarnDoc.h"
#include "app/app_state.h"
#include "database/ELEMENT_TABLE.h"
#include "database/element_counts.h"
#include "database/net_names.h"
#include "gerber_nc_import/IMPORT_OPTIONS.h"
#include "support/app_shell_hooks_env.h"
#include "view/closest_search.h"
#include "view/selection_engine.h"
#include "view/selection_state.h"

#include <gtest/gtest.h>

#include "support/checkout_paths.h"
#include <fstream>
#include <memory>
#include <regex>
#include <sstream>
#include <string>

namespace {

const std::string k_plots = std::string(QUILLON_SOURCE_DIR) + "/tests/app/data/kicad_ecc83";

// Flashes and draws of a Gerber file made while the object attribute TO.N names `net`
// (regions are not counted).
int net_operations(const std::string& path, const std::string& net) {
    std::ifstream in(path);
    EXPECT_TRUE(in) << path;
    std::string line, current;
    bool in_region = false;
    int count = 0;
    while (std::getline(in, line)) {
        if (line.rfind("%TO.N,", 0) == 0)
            current = line.substr(6, line.size() - 6 - 2);
        else if (line.rfind("%TD", 0) == 0)
            current.clear();
        else if (line.rfind("G36", 0) == 0)
            in_region = true;
        else if (line.rfind("G37", 0) == 0)
            in_region = false;
        else if (!in_region && current == net &&
                 (line.find("D03*") != std::string::npos || line.find("D01*") != std::string::npos))
            ++count;
    }
    return count;
}

class SelectNetTest : public ShellHooksEnv {
protected:
    SelectNetTest() : ShellHooksEnv(true) {}
    void SetUp() override {
        ShellHooksEnv::SetUp();
        install_selection_services();
        g_app_state = 2;
        g_app_mode = APP_MODE();
        doc = std::make_unique<CTarnDoc>();
        ASSERT_TRUE(doc->OnOpenDocument((k_plots + "/ecc83-pp.gbrjob").c_str()))
            << g_last_error_text.GetString();
    }
    void TearDown() override {
        doc.reset();
        g_selection_state.set_layer_scope(true);
        g_closest_candidates.clear();
        clear_database(true, false);
        g_app_mode = APP_MODE();
        ShellHooksEnv::TearDown();
    }
    // The first pad of a layer whose net text is `net` (any pad when net is empty).
    static bool find_pad(int layer, const std::string& net, lPOINT& at) {
        for (SUBLAYER* s = ELEMENT_TABLES[0].layers[layer].head; s; s = s->next)
            for (REGION* r = s->first; r; r = r->next)
                if (r->kind == KIND_PAD)
                    for (ITEM_LINK* i = r->items.next; i; i = i->next) {
                        const int32_t word = *item_net_word(KIND_PAD, i);
                        if (net.empty() || net == net_word_text(word, false).GetString()) {
                            at = static_cast<PAD_ITEM*>(i)->pos;
                            return true;
                        }
                    }
        return false;
    }

    std::unique_ptr<CTarnDoc> doc;
};

TEST_F(SelectNetTest, PickedPadSelectsExactlyItsNetOnBothCopperLayers) {
    const std::string net = "Net-(C1-Pad1)";
    const int expected = net_operations(k_plots + "/ecc83-pp-F_Cu.gbr", net) +
                         net_operations(k_plots + "/ecc83-pp-B_Cu.gbr", net);
    ASSERT_GT(expected, 2);
    lPOINT pad;
    ASSERT_TRUE(find_pad(1, net, pad));
    EXPECT_EQ(select_net_at_point(0, pad), expected);
    EXPECT_EQ(count_selected_elements(), expected);
    // Every selected element carries the net, every element left does not.
    for (int t : {0, 1}) {
        for (int l = 1; l <= ELEMENT_TABLES[t].highest_layer; ++l) {
            for (SUBLAYER* s = ELEMENT_TABLES[t].layers[l].head; s; s = s->next) {
                for (REGION* r = s->first; r; r = r->next) {
                    if (!r->is_leaf() || r->kind > KIND_PATH)
                        continue;
                    for (ITEM_LINK* i = r->items.next; i; i = i->next) {
                        const bool on_net =
                            net_word_text(*item_net_word(r->kind, i), false) == net.c_str();
                        EXPECT_EQ(on_net, t == 1) << "layer " << l;
                    }
                }
            }
        }
    }
    EXPECT_EQ(g_selection_state.all_nets, 1);
}

TEST_F(SelectNetTest, APadWithoutANetSelectsNothing) {
    // Layer 3 is the top solder mask, whose pads carry no net.
    g_selection_state.set_layer_scope(false);
    g_selection_state.set_current_layer(3, false);
    lPOINT pad;
    ASSERT_TRUE(find_pad(3, "", pad));
    EXPECT_EQ(select_net_at_point(0, pad), 0);
    EXPECT_EQ(count_selected_elements(), 0);
    EXPECT_EQ(std::string(g_status_text.GetString()), "Could not select anything");
}

} // namespace
