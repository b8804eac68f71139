#pragma once
// A fixture for undo tests: the element-store fixture with the layer descriptors, the D-code
// table (D10 to D13 defined as circles), the aperture counters, custom properties and the undo
// recorder installed, and an empty undo stack with a generous limit. Elements are compared as a
// multiset of signatures over the unselected and selected tables, nested blocks included.

#include "database/DCODE_TABLE.h"
#include "database/EL_PROP.h"
#include "database/PATH_ITEM.h"
#include "database/aperture_services.h"
#include "database/element_counts.h"
#include "database/sr_blocks.h"
#include "database/undo_execution.h"
#include "database/undo_recording.h"
#include "support/database_layer_env.h"

#include <algorithm>
#include <string>
#include <vector>

class UndoTestEnv : public LayerTestEnv {
protected:
    void SetUp() override {
        LayerTestEnv::SetUp();
        clear_dcode_table();
        install_tool_diameters();
        for (int n = 10; n <= 13; ++n)
            define_dcode(circle(100 * n), n);
        clear_undo();
        set_undo_memory_limit(k_undo_memory_ceiling);
        g_undo_prompt_when_exceeded = false;
        g_undo_limit_exceeded_dialog = nullptr;
    }
    void TearDown() override {
        clear_undo();
        clear_database(true, true);
        clear_dcode_table();
        g_prop_registry.clear();
        set_undo_memory_limit(512000);
        LayerTestEnv::TearDown();
    }

    static APERTURE circle(int32_t d) {
        APERTURE a;
        a.reset(k_shape_circle);
        a.x = d;
        a.y = 0;
        return a;
    }
    static int slot(int number) { return dcode_slot_of(number); }

    static std::string item_signature(int kind, ITEM_LINK* item) {
        std::string s;
        switch (kind) {
        case KIND_PAD: {
            auto* p = static_cast<PAD_ITEM*>(item);
            s = "pad " + std::to_string(p->pos.x) + "," + std::to_string(p->pos.y);
            break;
        }
        case KIND_TRACE: {
            auto* t = static_cast<TRACE_ITEM*>(item);
            s = "trace " + std::to_string(t->seg.p1.x) + "," + std::to_string(t->seg.p1.y) + "," +
                std::to_string(t->seg.p2.x) + "," + std::to_string(t->seg.p2.y);
            break;
        }
        case KIND_PATH:
            s = path_signature(static_cast<PATH_ITEM*>(item)->path);
            break;
        default:
            s = "kind " + std::to_string(kind);
        }
        if (const int32_t* net = item_net_word(kind, item))
            s += " net " + std::to_string(*net);
        if (PROP_LIST* props = item_props(kind, item))
            prop_list_for_each_const(*props,
                                     [&](const EL_PROP& p) { s += " " + p.format(false).str(); });
        return s;
    }

    // A routing path: its vertex words, open or closed, tool, flags, spare word and lead.
    static std::string path_signature(const ROUTING_PATH& p) {
        std::string s = p.path.is_open() ? "path open" : "path closed";
        for (int32_t i = 0; i < p.path.used; ++i)
            s += (i ? "," : " ") + std::to_string(p.path.coords[i]);
        s += " T" + std::to_string(p.tool) + " flags " + std::to_string(p.compensation_flags) +
             " spare " + std::to_string(p.spare) + " lead " + std::to_string(p.lead.mode);
        return s;
    }

    static void list_signatures(LIST_HOLDER* holder, const std::string& prefix,
                                std::vector<std::string>& out) {
        for (REGION* r = holder ? holder->first : nullptr; r; r = r->next) {
            if (SR_BLOCK* sr = r->sr_block()) {
                std::vector<std::string> nested;
                list_signatures(sr, "", nested);
                std::sort(nested.begin(), nested.end());
                std::string block = prefix + "sr " + std::to_string(sr->nx) + "x" +
                                    std::to_string(sr->ny) + " " + std::to_string(sr->dx) + "," +
                                    std::to_string(sr->dy) + " id " + std::to_string(sr->block_id);
                for (const auto& n : nested)
                    block += " [" + n + "]";
                out.push_back(block);
                continue;
            }
            if (!r->is_leaf())
                continue;
            const DIX_DESC& e = g_dcode_table.entries[std::min(r->slot, k_no_dcode_slot)];
            // A routing-path group's slot is its tool, not a D code.
            const std::string dcode =
                r->kind == KIND_PATH ? " group T" + std::to_string(r->slot)
                : r->slot < k_no_dcode_slot
                    ? " D" + std::to_string(e.number) + " d" + std::to_string(e.aperture.x)
                    : "";
            for (ITEM_LINK* i = r->first_item(); i; i = i->next)
                out.push_back(prefix + item_signature(r->kind, i) + dcode);
        }
    }

    // Every element of tables 0 and 1 with its layer and sublayer number, sorted.
    static std::vector<std::string> job_signature() {
        std::vector<std::string> out;
        for (int t = 0; t < 2; ++t)
            for (int l = 1; l <= 255; ++l)
                for (SUBLAYER* s = ELEMENT_TABLES[t].layers[l].head; s; s = s->next)
                    list_signatures(
                        s, "L" + std::to_string(l) + "." + std::to_string(s->number) + " ", out);
        std::sort(out.begin(), out.end());
        return out;
    }

    // D-code use counters and per-layer counts, to check that undo keeps them true.
    static std::vector<int64_t> counters() {
        std::vector<int64_t> out;
        for (int n = 10; n <= 13; ++n) {
            const DIX_DESC* e = find_dcode(n);
            out.push_back(e ? int64_t(e->flashes) + e->traces : -1);
        }
        for (int l = 1; l <= 8; ++l)
            out.push_back(g_layer_element_counts[l].total());
        return out;
    }

    // Each layer's element counters agree with a recount of its elements.
    static void expect_layer_counts_match_recount() {
        for (int l = 1; l <= 255; ++l)
            ASSERT_EQ(g_layer_element_counts[l].total(), layer_kind_counts_both(l, false).total())
                << "layer " << l;
    }

    static void undo_all() {
        while (undo_available())
            ASSERT_TRUE(undo_last_step());
    }
};
