#pragma once
// A large synthetic job for walk tests and benchmarks: every layer 1 to 255 holds one sublayer
// with a group of plain pads and a step-and-repeat block nested three deep:
//   sublayer: [SR1 (2 x 3), pads slot 10]
//   SR1:      [SR2 (3 x 2), pads slot 11]
//   SR2:      [SR3 (2 x 2), pads slot 12]
//   SR3:      [pads slot 13]
// Each pad's x is its own id (unique over the job). The expected walk order follows from this
// description alone, so tests can check the walks against it.

#include "database/ELEMENT_TABLE.h"
#include "database/EL_PLACE.h"
#include "database/element_insert.h"

#include <cstdint>
#include <vector>

struct SYNTHETIC_JOB {
    static constexpr int LAYERS = 255;
    static constexpr int NESTED_PADS = 40; // per nested group
    int top_pads = 0;                      // per layer
    struct LEVEL {
        int nx, ny, dx, dy;
    };
    static constexpr LEVEL levels[3] = {
        {2, 3, 100000, 50000}, {3, 2, 10000, 5000}, {2, 2, 1000, 500}};
    // ids[layer][g]: the pad ids of group g (0 top, 1..3 nested levels) in list order.
    std::vector<std::vector<std::vector<int>>> ids;

    static SR_BLOCK* add_block(LIST_HOLDER* holder, const LEVEL& level) {
        return create_sr_block(holder, level.nx, level.ny, level.dx, level.dy, 0);
    }

    static void add_pads(LIST_HOLDER* holder, int layer, int slot, int count, int& next_id,
                         std::vector<int>& list_order) {
        LIST_HOLDER* saved = g_insert_list_override;
        g_insert_list_override = holder;
        EL_PLACE{0, layer, 1}.add_region(KIND_PAD, slot);
        for (int k = 0; k < count; ++k) {
            add_pad_item(lPOINT(next_id, layer));
            list_order.insert(list_order.begin(), next_id++); // new items go to the head
        }
        g_insert_list_override = saved;
    }

    // Builds about `total` elements (items, not placed copies) into table 0.
    void build(int total) {
        top_pads = total / LAYERS - 3 * NESTED_PADS;
        ids.assign(LAYERS + 1, std::vector<std::vector<int>>(4));
        int next_id = 1;
        for (int l = 1; l <= LAYERS; ++l) {
            SUBLAYER* s = ELEMENT_TABLES[0].layers[l].get_sublayer(1);
            add_pads(s, l, 10, top_pads, next_id, ids[l][0]);
            SR_BLOCK* sr1 = add_block(s, levels[0]);
            add_pads(sr1, l, 11, NESTED_PADS, next_id, ids[l][1]);
            SR_BLOCK* sr2 = add_block(sr1, levels[1]);
            add_pads(sr2, l, 12, NESTED_PADS, next_id, ids[l][2]);
            SR_BLOCK* sr3 = add_block(sr2, levels[2]);
            add_pads(sr3, l, 13, NESTED_PADS, next_id, ids[l][3]);
            ELEMENT_TABLES[0].raise_highest(l);
        }
    }

    int64_t placed_per_layer() const {
        int64_t c1 = levels[0].nx * levels[0].ny, c2 = c1 * levels[1].nx * levels[1].ny,
                c3 = c2 * levels[2].nx * levels[2].ny;
        return top_pads + NESTED_PADS * (c1 + c2 + c3);
    }
};
