/*
 * Puts elements into the global tables, turns the contents of those tables into comparable text
 * and steps the undo recorder back. A test adds geometry with the adders, takes elements() as a
 * snapshot, runs an edit, calls undo_all and compares a second snapshot with the first. The tables
 * and the undo state are global, so the history is cleared both before and after each test.
 */
#pragma once
// A fixture for the trace repair, arc conversion and snapping tests: the import fixture with the
// undo recorder installed, helpers that add traces, arcs and pads to a table and layer, and the
// element multiset of tables 0 and 1 (layer, sublayer, table, kind, D code, geometry, net) that
// Undo must give back exactly.

#include "database/DCODE_TABLE.h"
#include "database/ELEMENT_TABLE.h"
#include "database/EL_PLACE.h"
#include "database/element_insert.h"
#include "database/element_items.h"
#include "database/undo_execution.h"
#include "database/undo_recording.h"
#include "support/database_test_dcode.h"
#include "support/nc_import_env.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

class TraceRepairEnv : public NcImportEnv {
protected:
    void SetUp() override {
        NcImportEnv::SetUp();
        clear_undo();
        set_undo_memory_limit(k_undo_memory_ceiling);
        g_undo_prompt_when_exceeded = false;
        g_undo_limit_exceeded_dialog = nullptr;
    }
    void TearDown() override {
        clear_undo();
        // A fixed limit, not one saved by SetUp.
        set_undo_memory_limit(512000);
        NcImportEnv::TearDown();
    }

    static DBP trace(int table, int layer, int slot, END_PTS s) {
        // add_region comes first because add_trace_item receives only the geometry, not where it
        // belongs; arc and pad follow the same order.
        EL_PLACE{table, layer, 1}.add_region(KIND_TRACE, slot);
        // EXPECT rather than ASSERT, which cannot be used in a function returning a value; after a
        // failure the cursor is still returned.
        EXPECT_TRUE(add_trace_item(s));
        ELEMENT_TABLES[table].raise_highest(layer);
        return g_walk_cursor;
    }
    static DBP arc(int table, int layer, int slot, const lARC& a) {
        EL_PLACE{table, layer, 1}.add_region(KIND_ARC, slot);
        EXPECT_TRUE(add_arc_item(a));
        ELEMENT_TABLES[table].raise_highest(layer);
        return g_walk_cursor;
    }
    static DBP pad(int table, int layer, int slot, lPOINT p) {
        EL_PLACE{table, layer, 1}.add_region(KIND_PAD, slot);
        EXPECT_TRUE(add_pad_item(p));
        ELEMENT_TABLES[table].raise_highest(layer);
        return g_walk_cursor;
    }
    // A clockwise arc about c of radius r from `start` to `end` (relative); a full circle when
    // they are equal.
    static lARC make_arc(lPOINT c, int32_t r, lPOINT start, lPOINT end) {
        // The points are offsets from c: with c (100,100) and r 50, start (50,0) and end (0,-50)
        // give the quarter from (150,100) to (100,50). The radius is not checked against them.
        if (start == end) {
            lARC a = lARC::make_circle(c, r);
            a.start = a.end = start;
            a.update_quadrants();
            // Set after update_quadrants so that the recomputation cannot drop the flag.
            a.quadrants |= ARC_FULL_CIRCLE;
            return a;
        }
        lARC a;
        a.centre = c;
        a.radius = r;
        a.start = start;
        a.end = end;
        a.update_quadrants();
        return a;
    }

    // The region's kind selects the cast, so i must be an item of r. A trace reads like "T0 L3.1
    // D10 trace 0,0,100,0 n5"; a slot without a D code gives D-1.
    static std::string signature(int table, int layer, const SUBLAYER* s, const REGION* r,
                                 const ITEM_LINK* i) {
        std::string g =
            "T" + std::to_string(table) + " L" + std::to_string(layer) + "." +
            std::to_string(s->number) + " D" +
            std::to_string(r->slot < k_no_dcode_slot ? g_dcode_table.entries[r->slot].number : -1) +
            " ";
        switch (r->kind) {
        case KIND_PAD: {
            const auto* p = static_cast<const PAD_ITEM*>(i);
            return g + "pad " + std::to_string(p->pos.x) + "," + std::to_string(p->pos.y) + " n" +
                   std::to_string(p->net);
        }
        case KIND_TRACE: {
            const auto* t = static_cast<const TRACE_ITEM*>(i);
            return g + "trace " + std::to_string(t->seg.p1.x) + "," + std::to_string(t->seg.p1.y) +
                   "," + std::to_string(t->seg.p2.x) + "," + std::to_string(t->seg.p2.y) + " n" +
                   std::to_string(t->net);
        }
        // Only the low five bits of quadrants are written: 0x25 appears as q5.
        case KIND_ARC: {
            const lARC& a = static_cast<const ARC_ITEM*>(i)->arc;
            return g + "arc " + std::to_string(a.centre.x) + "," + std::to_string(a.centre.y) +
                   " r" + std::to_string(a.radius) + " " + std::to_string(a.start.x) + "," +
                   std::to_string(a.start.y) + " " + std::to_string(a.end.x) + "," +
                   std::to_string(a.end.y) + " q" + std::to_string(a.quadrants & 0x1F);
        }
        // Other kinds carry no geometry, so a comparison sees only their place and number.
        default:
            return g + "kind " + std::to_string(r->kind);
        }
    }
    // Every element of tables 0 and 1 (with its table when with_table), sorted.
    static std::vector<std::string> elements(bool with_table = true) {
        std::vector<std::string> out;
        for (int t = 0; t < 2; ++t)
            for (int l = 1; l <= 255; ++l)
                for (SUBLAYER* s = ELEMENT_TABLES[t].layers[l].head; s; s = s->next)
                    for (REGION* r = s->first; r; r = r->next)
                        for (ITEM_LINK* i = r->first_item(); i; i = i->next)
                            out.push_back(signature(with_table ? t : 0, l, s, r, i));
        // Sorting makes snapshots independent of list order, while duplicates stay as separate
        // entries. Without with_table both tables write T0, so an element moved between them
        // compares equal.
        std::sort(out.begin(), out.end());
        return out;
    }
    static int count_kind(int table, int kind) {
        int n = 0;
        for (int l = 1; l <= 255; ++l)
            for (SUBLAYER* s = ELEMENT_TABLES[table].layers[l].head; s; s = s->next)
                for (REGION* r = s->first; r; r = r->next)
                    if (r->kind == kind)
                        n += r->item_count();
        return n;
    }
    // ASSERT leaves the loop at the first failed step, which could otherwise repeat for ever; the
    // calling test still continues.
    static void undo_all() {
        while (undo_available())
            ASSERT_TRUE(undo_last_step());
    }
};
