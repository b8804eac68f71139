#pragma once
// Thermal shapes as polygon groups, for the self-crossing repair's random cases: the apertures
// come from the program's own thermal model (THERMAL_PARAMS, 1 to 8 cuts at any angle) and from
// the thermal macros of real boards in ../shared/testdata (read by the Gerber reader and stored
// by the import's make_table_aperture), and are taken as their primitive lists give them: the
// dark ring's outer circle is the outline, its inner circle a hole, and every clear square-ended
// cut line a rectangular hole. The cuts run to or past the ring, so the holes cross the outline,
// each other and the inner circle.

#include "database/APERTURE.h"
#include "database/THERMAL_PARAMS.h"
#include "database/aperture_primitives.h"
#include "geometry/lPOLY.h"
#include "geometry/lPOLYGROUP.h"
#include "geometry/shape_outlines.h"
#include "gerber_nc_import/GerberReader.h"
#include "gerber_nc_import/IMPORT_OPTIONS.h"
#include "gerber_nc_import/IMPORT_TRANSFORM.h"
#include "gerber_nc_import/ImportSink.h"
#include "support/foundation_units_scope.h"
#include "support/gerber_collecting_sink.h"

#include <cmath>
#include <memory>
#include <string>
#include <vector>

// One thermal at the origin: outline and holes, and where it came from.
struct THERMAL_RINGS {
    std::string source;
    std::vector<lPOLY> rings; // outline first

    // A group of the rings turned by `degrees` about the origin and moved to `at`.
    std::unique_ptr<lPOLYGROUP> group_at(lPOINT at, double degrees) const {
        auto g = std::make_unique<lPOLYGROUP>();
        // Each hole goes in right after the outline: the last first keeps the order.
        for (size_t k = 0; k < rings.size(); ++k) {
            auto* p = new lPOLY(k == 0 ? rings[0] : rings[rings.size() - k]);
            if (degrees != 0)
                p->rotate(degrees);
            p->translate(at);
            g->add_hole(p);
        }
        return g;
    }
};

// The rings of a thermal's primitive list (a dark ring and clear square-ended lines); empty when
// the list holds anything else.
inline std::vector<lPOLY> thermal_list_rings(const PRIM_LIST_HEADER* list) {
    std::vector<lPOLY> outline, holes;
    bool other = false;
    for_each_primitive_fn(list, [&](const PRIM_TYPE* r) {
        const int32_t* b = r->body();
        if (r->type == k_prim_ring && r->polarity == 1 && outline.empty()) {
            outline.emplace_back(b[2], b[3], b[0]);
            if (b[1] > 0)
                holes.emplace_back(b[2], b[3], b[1]);
        } else if (r->type == k_prim_line_square && r->polarity == 0) {
            const double dx = double(b[3]) - b[1], dy = double(b[4]) - b[2];
            ROTATED_RECT cut;
            cut.cx = int32_t(std::lround((double(b[1]) + b[3]) / 2));
            cut.cy = int32_t(std::lround((double(b[2]) + b[4]) / 2));
            cut.w = int32_t(std::lround(std::hypot(dx, dy)));
            cut.h = b[0];
            cut.angle = std::atan2(dy, dx);
            holes.emplace_back(cut);
        } else {
            other = true;
        }
        return true;
    });
    if (other || outline.empty())
        return {};
    outline.insert(outline.end(), holes.begin(), holes.end());
    return outline;
}

// The thermal macros of the real boards' files, each aperture once; `failures` names a file the
// reader refused or whose thermals gave no rings.
inline std::vector<THERMAL_RINGS> board_thermals(const std::string& testdata,
                                                 std::string& failures) {
    static const char* const k_files[] = {
        "gerbv/example/thermal/bpB.GP1",
        "gerbv/example/thermal/dsp.GP1",
        "gerbv/example/dan/top.gbx",
        "tracespace/gerbers/macro-primitives/thermal-primitive.gbr",
        "tracespace/gerbers/macro-primitives/rotated-thermal-primitive.gbr",
        "tracespace/gerbers/macros/clear-with-thermal.gbr",
    };
    UnitsScope units(1000, 0);
    IMPORT_OPTIONS options;
    init_gerber_options(options, true);
    g_import_transform = IMPORT_TRANSFORM{};
    std::vector<THERMAL_RINGS> out;
    for (const char* name : k_files) {
        const std::string path = testdata + "/" + name;
        READER_FILE file;
        file.path = path.c_str();
        CollectingSink sink;
        GerberReader reader(sink, options, file);
        if (!reader.ReadGerber()) {
            failures += path + " not read; ";
            continue;
        }
        int found = 0;
        for (const auto& [dcode, source] : sink.apertures) {
            bool thermal = false;
            for (const ReaderPrimitive& p : source.primitives)
                thermal |= p.kind == k_reader_prim_thermal;
            APERTURE table;
            if (!thermal || !make_table_aperture(source, table))
                continue;
            std::vector<lPOLY> rings = thermal_list_rings(table.primitive_list());
            if (rings.empty())
                continue;
            out.push_back({std::string(name) + " D" + std::to_string(dcode), std::move(rings)});
            ++found;
        }
        if (found == 0)
            failures += path + " gave no thermal; ";
    }
    return out;
}

// A thermal of the program's own model: outer and inner diameters, cut width, 1 to 8 cuts from
// the first cut angle (empty rings when the model refuses the sizes).
inline THERMAL_RINGS model_thermal(int32_t outer, int32_t inner, int32_t cut, int cuts,
                                   double angle) {
    THERMAL_PARAMS params;
    params.outer = outer;
    params.inner = inner;
    params.cut = cut;
    params.cuts = cuts;
    params.angle = angle;
    APERTURE a;
    THERMAL_RINGS out{"thermal " + std::to_string(outer) + "/" + std::to_string(inner) + "/" +
                          std::to_string(cut) + " x" + std::to_string(cuts) + " at " +
                          std::to_string(angle),
                      {}};
    if (make_thermal_aperture(a, params))
        out.rings = thermal_list_rings(a.primitive_list());
    return out;
}
