#pragma once
// A small job of plain pads and traces for fuzz targets and benchmarks: the job and the D-code
// table are emptied, D10 (round, 1000 units) and D11 (round, 400 units) defined, and `pads` pads
// of D10 and `traces` traces of D11 (3000 units long) laid out 1000 to a row, 5000 units apart,
// in sublayer 1 of one layer of one table.

#include "database/DCODE_TABLE.h"
#include "database/ELEMENT_TABLE.h"
#include "database/EL_PLACE.h"
#include "database/element_insert.h"
#include "database/selection_moves.h"

inline void build_pads_and_traces_job(int table, int layer, int pads, int traces) {
    clear_database(true, false);
    clear_dcode_table();
    APERTURE round;
    round.reset(k_shape_circle);
    round.x = 1000;
    define_dcode(round, 10);
    round.x = 400;
    define_dcode(round, 11);
    EL_PLACE{table, layer, 1}.add_region(KIND_PAD, dcode_slot_of(10));
    for (int i = 0; i < pads; ++i)
        add_pad_item(lPOINT((i % 1000) * 5000, (i / 1000) * 5000));
    EL_PLACE{table, layer, 1}.add_region(KIND_TRACE, dcode_slot_of(11));
    for (int i = 0; i < traces; ++i) {
        const lPOINT a((i % 1000) * 5000, (i / 1000) * 5000 + 2500);
        add_trace_item(END_PTS{a, lPOINT(a.x + 3000, a.y)});
    }
    ELEMENT_TABLES[table].raise_highest(layer);
}
