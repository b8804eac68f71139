#pragma once
// gerbv's protel-pnp board as the tests that need its real footprints see it: the parts of its
// placement file (with the pin-1 position the file gives) and the rule that finds one placed
// part's own copper pads, from which a test makes that footprint's package.
//
// The rule (tests only; the placement file names no pads): the pads of a footprint lie in the
// box spanned by its pin 1 and the point opposite it across the part's middle (pin 1 is a corner
// of the pin array of every footprint here, and the middle is that of the pins). Of the pads in
// that box a part owns those whose point opposite across its middle is a pad of the same size,
// and those on the box's rim that lie in no other part's box (pin 3 of a SOT-23, which has no
// twin). This keeps the pads of a part lying between the rows of a larger one (the SSOP-28 and
// SOL-28 that share U200) with their own part, and leaves out vias and test pads inside a box
// and vias inside a larger pad.
// A part whose pads found so are not centred on its middle (a SOT-23 variant whose pin 1 is the
// lone pin spans no box) takes the pads nearest its middle until they are centred. The nearest-
// centre rule that came before gave an SO-8 three of its eight pads: the outer pads of a part lie
// nearer to the middles of the small parts beside it than to its own.

#include "database/DBP.h"
#include "database/ELEMENT_TABLE.h"
#include "database/REGION.h"
#include "database/element_insert.h"
#include "database/selection_moves.h"
#include "editing/selection_rotation.h"
#include "geometry/lPOLYGROUP.h"
#include "view/selection_engine.h"
#include "view/simple_pads.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <string>
#include <vector>

struct PROTEL_PART {
    std::string ref, footprint;
    double x = 0, y = 0;           // the middle, mil
    double pin1_x = 0, pin1_y = 0; // pin 1, mil
    double degrees = 0;
    bool top = true;
};

// The rows of the placement file (quoted comma-separated, lengths in mil), in file order.
inline std::vector<PROTEL_PART> protel_parts(const std::string& board_folder) {
    std::vector<PROTEL_PART> parts;
    std::ifstream in(board_folder + "/Pick_Place_for_SE_SG_IF_V2.csv", std::ios::binary);
    std::string line;
    while (std::getline(in, line)) {
        std::vector<std::string> f;
        std::string cur;
        bool quoted = false;
        for (char c : line) {
            if (c == '"')
                quoted = !quoted;
            else if (c == ',' && !quoted)
                f.push_back(cur), cur.clear();
            else if (c != '\r')
                cur += c;
        }
        f.push_back(cur);
        if (f.size() < 10 || f[0] == "Designator")
            continue;
        PROTEL_PART p;
        p.ref = f[0];
        p.footprint = f[1];
        p.x = std::stod(f[2]);
        p.y = std::stod(f[3]);
        p.pin1_x = std::stod(f[6]);
        p.pin1_y = std::stod(f[7]);
        p.top = f[8] == "T";
        p.degrees = std::stod(f[9]);
        parts.push_back(p);
    }
    return parts;
}

// The part's own pads among `pads` (the copper pads with a mask opening of the part's side) by
// the rule above; `parts` are the parts of that side, `mil` the database units per mil.
inline std::vector<const LAYER_PAD*> protel_own_pads(const PROTEL_PART& part,
                                                     const std::vector<PROTEL_PART>& parts,
                                                     const std::vector<LAYER_PAD>& pads,
                                                     double mil) {
    const double t = 2 * mil;
    struct BOX {
        double x0, y0, x1, y1;
        bool holds(double x, double y) const { return x >= x0 && x <= x1 && y >= y0 && y <= y1; }
    };
    const auto box_of = [&](const PROTEL_PART& p) {
        const double ax = p.pin1_x * mil, ay = p.pin1_y * mil;
        const double bx = 2 * p.x * mil - ax, by = 2 * p.y * mil - ay;
        return BOX{std::min(ax, bx) - t, std::min(ay, by) - t, std::max(ax, bx) + t,
                   std::max(ay, by) + t};
    };
    const double cx = part.x * mil, cy = part.y * mil;
    const BOX box = box_of(part);
    const auto has_twin = [&](const LAYER_PAD& p) {
        const double tx = 2 * cx - p.x, ty = 2 * cy - p.y;
        for (const LAYER_PAD& q : pads)
            if (std::abs(q.x - tx) <= t && std::abs(q.y - ty) <= t &&
                std::min(q.w, q.h) == std::min(p.w, p.h) &&
                std::max(q.w, q.h) == std::max(p.w, p.h))
                return true;
        return false;
    };
    const auto on_rim = [&](const LAYER_PAD& p) {
        const bool wide = box.x1 - box.x0 > 4 * t, high = box.y1 - box.y0 > 4 * t;
        return (wide && (p.x - box.x0 <= 2 * t || box.x1 - p.x <= 2 * t)) ||
               (high && (p.y - box.y0 <= 2 * t || box.y1 - p.y <= 2 * t));
    };
    const auto in_other_box = [&](const LAYER_PAD& p) {
        for (const PROTEL_PART& o : parts)
            if (&o != &part && box_of(o).holds(p.x, p.y))
                return true;
        return false;
    };
    const auto centred = [&](const std::vector<const LAYER_PAD*>& own) {
        if (own.empty())
            return false;
        double x0 = 1e18, y0 = 1e18, x1 = -1e18, y1 = -1e18;
        for (const LAYER_PAD* p : own) {
            x0 = std::min(x0, double(p->x));
            x1 = std::max(x1, double(p->x));
            y0 = std::min(y0, double(p->y));
            y1 = std::max(y1, double(p->y));
        }
        return std::abs((x0 + x1) / 2 - cx) <= 3 * mil && std::abs((y0 + y1) / 2 - cy) <= 3 * mil;
    };
    // A small pad inside a larger one (a via in a pad of the SO-16) is no pin.
    const auto inside_larger = [&](const LAYER_PAD& p) {
        for (const LAYER_PAD& q : pads)
            if (double(q.w) * q.h > double(p.w) * p.h && std::abs(q.x - p.x) <= q.w / 2 &&
                std::abs(q.y - p.y) <= q.h / 2)
                return true;
        return false;
    };
    std::vector<const LAYER_PAD*> own;
    for (const LAYER_PAD& p : pads)
        if (box.holds(p.x, p.y) && (has_twin(p) || (on_rim(p) && !in_other_box(p))) &&
            !inside_larger(p))
            own.push_back(&p);
    if (centred(own))
        return own;
    std::vector<const LAYER_PAD*> near;
    for (const LAYER_PAD& p : pads)
        if (std::hypot(p.x - cx, p.y - cy) < 300 * mil && !inside_larger(p) &&
            std::find(own.begin(), own.end(), &p) == own.end())
            near.push_back(&p);
    std::stable_sort(near.begin(), near.end(), [&](const LAYER_PAD* a, const LAYER_PAD* b) {
        return std::hypot(a->x - cx, a->y - cy) < std::hypot(b->x - cx, b->y - cy);
    });
    for (const LAYER_PAD* p : near) {
        own.push_back(p);
        if (centred(own))
            return own;
    }
    return {};
}

// Lays a part's own pads out as Create from CAM Data reads a package, on a run of empty layers:
// the pads copied to the first layer, or, for a part of one pad (BIGPAD, LPT50X50), a frame
// 10 mil round the pad there as the package outline (one polygon alone on the first layer is
// the outline) and the pad on the next layer. The pads of a turned part are turned back about
// its middle `c` (by the program's own rotation of the selection), so that the package is the
// footprint at 0 degrees. The first layer of the run, 0 when there is no room.
inline int protel_package_layers(const std::vector<const LAYER_PAD*>& own, double degrees, lPOINT c,
                                 double mil) {
    const int first = ELEMENT_TABLES[0].find_empty_layer_run(3);
    if (first <= 0 || own.empty())
        return 0;
    const int pins = own.size() == 1 ? first + 1 : first;
    if (pins != first) {
        const int32_t m10 = int32_t(std::lround(10 * mil));
        const LAYER_PAD& only = *own.front();
        EL_PLACE{0, first, 1}.add_region(KIND_POLYGON, NO_SLOT);
        add_polygon_item(
            new lPOLYGROUP(lPOLY(lRECT(only.x - only.w / 2 - m10, only.y - only.h / 2 - m10,
                                       only.x + only.w / 2 + m10, only.y + only.h / 2 + m10))));
        ELEMENT_TABLES[0].raise_highest(first);
    }
    for (const LAYER_PAD* p : own)
        DBP{const_cast<REGION*>(p->group), const_cast<PAD_ITEM*>(p->item)}.copy_to(0, pins);
    if (std::fmod(degrees + 360.0, 360.0) != 0.0) {
        select_by_predicates(
            0, [&](const REGION* g) { return g->layer() == first || g->layer() == pins; },
            [](const DBP&) { return true; });
        const int turned = rotate_or_mirror_selection(c.x, c.y, false, -degrees, false, "");
        select_all(false);
        if (turned <= 0)
            return 0;
    }
    return first;
}
