#pragma once
// A fixture for element-store tests: the foundation fixture plus empty element tables, an empty
// D-code table (only D10), neutral database services, every layer descriptor's state Visible only
// (put back as it was after the test), all display bits on and no step-and-repeat state, before
// and after each test. Small builders place pads, traces and
// blocks directly into the tables.

#include "database/DCODE_TABLE.h"
#include "database/ELEMENT_TABLE.h"
#include "database/ELEMENT_VALUE.h"
#include "database/EL_COUNTER.h"
#include "database/EL_PLACE.h"
#include "database/TEXT_BLOCK.h"
#include "database/db_services.h"
#include "database/element_engine.h"
#include "database/element_insert.h"
#include "database/kind_actions.h"
#include "database/selection_moves.h"
#include "foundation/exceptions.h"
#include "support/foundation_test_env.h"
#include "support/layer_states_scope.h"

#include <optional>
#include <vector>

class DatabaseTestEnv : public FoundationTestEnv {
protected:
    void SetUp() override {
        FoundationTestEnv::SetUp();
        reset_database();
        layer_states_.emplace([](int) { return LAYER_VISIBLE; });
    }
    void TearDown() override {
        reset_database();
        layer_states_.reset();
        FoundationTestEnv::TearDown();
    }

    static void reset_database() {
        reset_db_services();
        install_database_hooks();
        ELEMENT_DISPLAY_MASK = 0x1F;
        clear_database(true, true);
        clear_dcode_table();
        SR_STACK_ARRAY.release();
        CURRENT_SR_OFFSET = SR_OFFSET();
        g_insert_list_override = nullptr;
        g_insert_layer_override = nullptr;
        g_walk_flags = 0;
        g_op_count = 0;
        g_el_counter = EL_COUNTER();
        ALL_DCODES_MODE = ALL_LAYERS_MODE = true;
        g_view_dirty = 0;
    }

    // A fresh aperture of a shape and sizes (no owned data), for define_dcode.
    static APERTURE simple_aperture(int shape, int32_t x, int32_t y) {
        APERTURE a;
        a.reset(shape);
        a.x = x;
        a.y = y;
        return a;
    }

    static REGION* pad(int table, int layer, int sublayer, int slot, int x, int y) {
        REGION* r = EL_PLACE{table, layer, sublayer}.add_region(KIND_PAD, slot);
        add_pad_item(lPOINT(x, y));
        return r;
    }

    static REGION* trace(int table, int layer, int sublayer, int slot, END_PTS s) {
        REGION* r = EL_PLACE{table, layer, sublayer}.add_region(KIND_TRACE, slot);
        add_trace_item(s);
        return r;
    }

    // A new step-and-repeat block at the head of a list.
    static SR_BLOCK* sr_block(LIST_HOLDER* holder, int nx, int ny, int dx, int dy, int id = 0) {
        return create_sr_block(holder, nx, ny, dx, dy, id);
    }

    // The sublayer numbers of a layer in order.
    static std::vector<int> numbers(const LAYER_DATA& l) {
        std::vector<int> out;
        for (SUBLAYER* s = l.head; s; s = s->next)
            out.push_back(s->number);
        return out;
    }

    static TEXT_BLOCK* text_block(LIST_HOLDER* holder, const char* font = "Arial") {
        auto* r = new REGION(KIND_TEXT, 12);
        auto* t = new TEXT_BLOCK;
        t->font_name = font;
        r->set_block(t);
        r->holder = holder;
        r->next = holder->first;
        holder->first = r;
        return t;
    }

    // Adds a pad into a given list (nested blocks included).
    static REGION* pad_in(LIST_HOLDER* holder, int slot, int x, int y) {
        LIST_HOLDER* saved = g_insert_list_override;
        g_insert_list_override = holder;
        SUBLAYER* s = holder_sublayer(holder);
        REGION* r = EL_PLACE{s->table_id(), s->layer(), s->number}.add_region(KIND_PAD, slot);
        add_pad_item(lPOINT(x, y));
        g_insert_list_override = saved;
        return r;
    }

    static LAYER_DATA& layer(int table, int l) { return ELEMENT_TABLES[table].layers[l]; }

private:
    // Every layer Visible while the test runs, as a cleared job's descriptors are.
    std::optional<LayerStatesScope> layer_states_;
};
