#pragma once
// The shapely oracle of the trace-trimming tests (tests/analyses/trimmed_copper_oracle.py): a
// layer's pads and straight traces written one a line, and the script's answer (the union area
// of one file, or the distance between the unions of two).

#include "database/APERTURE.h"
#include "database/ELEMENT_TABLE.h"
#include "database/REGION.h"
#include "database/aperture_services.h"
#include "database/element_items.h"
#include "support/program_output.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <string>

// The layer's pads of round, box and oblong shapes (when `pads`) and its straight traces (when
// `traces`; square-brush ones only with `square_traces`), both tables.
inline void write_oracle_shapes(const std::string& path, int layer, bool pads, bool traces,
                                bool square_traces = true) {
    std::ofstream out(path);
    for (int t = 0; t < 2; ++t)
        for (SUBLAYER* s = ELEMENT_TABLES[t].layers[layer].head; s; s = s->next)
            for (REGION* r = s->first; r; r = r->next) {
                const APERTURE* a = aperture_of_slot(r->slot);
                if (!r->is_leaf() || !a)
                    continue;
                int32_t hx = 0, hy = 0;
                aperture_half_size(r->slot, &hx, &hy);
                for (ITEM_LINK* i = r->first_item(); i; i = i->next) {
                    if (r->kind == KIND_TRACE && traces) {
                        const bool round = a->shape == k_shape_circle;
                        if (!round && !square_traces)
                            continue;
                        const END_PTS& e = static_cast<TRACE_ITEM*>(i)->seg;
                        out << (round ? "t " : "s ") << e.p1.x << " " << e.p1.y << " " << e.p2.x
                            << " " << e.p2.y << " " << a->x << "\n";
                    } else if (r->kind == KIND_PAD && pads) {
                        const lPOINT p = static_cast<PAD_ITEM*>(i)->pos;
                        switch (a->shape) {
                        case k_shape_circle:
                        case k_shape_octagon:
                        case k_shape_drill:
                        case k_shape_thermal:
                            out << "c " << p.x << " " << p.y << " " << std::max(hx, hy) << "\n";
                            break;
                        case k_shape_square:
                        case k_shape_rectangle:
                        case k_shape_diamond:
                        case k_shape_rounded_rect:
                            out << "b " << p.x << " " << p.y << " " << hx << " " << hy << "\n";
                            break;
                        case k_shape_obround:
                        case k_shape_obround_x:
                            out << "o " << p.x << " " << p.y << " " << hx << " " << hy << "\n";
                            break;
                        default:
                            break; // not a window of the trimming engine
                        }
                    }
                }
            }
}

// The union area of the file's shapes, or with a second file the distance between the unions;
// `script` is the oracle's path.
inline double shapely_oracle(const std::string& script, const std::string& path,
                             const std::string& second = "") {
    return std::atof(
        program_output("/usr/bin/python3 " + script + " " + path + " " + second).c_str());
}
