// Whole real copper layers against Clipper (libpolyclipping) and GEOS, both fed the merged
// layer with its arcs chorded to a sagitta of 0.05 mil and of 0.01 mil (the second argument, in
// hundredths of a mil): the union of the layer's polarity stack (merge_polarity_stack against
// Clipper's non-zero union and GEOS's unary union of the layer's outlines), and the grow and
// shrink of the merged layer by 5 mil (offset_group_chain and regroup_chain against Clipper's
// ClipperOffset with round joins at the same arc tolerance and GEOS's buffer with as many
// segments a quarter circle as that tolerance takes). Each figure is CPU time of this thread;
// the counters *_vs_clipper and *_vs_geos are our time over theirs (below 1: faster).
//
// The grown and shrunk layers are also compared with Clipper's: diff_ppm is the area of the
// symmetric difference in millionths of our area, and widest_piece_mil the inscribed width of the
// largest piece of that difference (a piece of copper one side has and the other has not shows
// there, where the chord tolerance alone leaves slivers of a fraction of a mil).
//
// Measured side by side in one run (RelWithDebInfo, one iteration per layer, one process at a
// time, machine load 10 to 20 on 15 cores), main before and after the batched cut and the
// shared hole offsets below; CPU ms of ours, then (ours / Clipper, ours / GEOS):
//
//                        union              grow                 shrink
//   before: hellboard 0.05   665 (2.8/1.18)     13,816 (20.9/3.9)    53,796 (278/472)
//           hellboard 0.01   733 (2.3/1.03)     14,604 (20.1/3.7)    54,947 (197/378)
//           ekf2 l0 0.05     1,215 (1.06/0.32)  734 (0.32/0.11)      777 (0.19/0.49)
//           ekf2 l0 0.01     996 (0.39/0.19)    742 (0.13/0.07)      799 (0.06/0.55)
//           arduino 0.05     1,224 (6.1/1.05)   336 (4.2/2.5)        405 (1.11/0.61)
//           arduino 0.01     1,397 (2.7/0.82)   324 (2.4/1.6)        410 (0.25/0.36)
//           StickHub 0.05    136 (7.0/1.37)     280 (16.0/8.8)       199 (7.3/8.4)
//           StickHub 0.01    126 (3.7/1.10)     256 (11.4/13.8)      172 (3.2/5.9)
//   after:  hellboard 0.05   763 (2.6/1.22)     2,542 (3.8/0.65)     1,493 (8.9/13.3)
//           hellboard 0.01   747 (2.6/1.11)     2,826 (3.1/0.66)     1,732 (6.4/12.6)
//           ekf2 l0 0.05     1,006 (0.82/0.23)  814 (0.34/0.11)      850 (0.20/0.39)
//           ekf2 l0 0.01     954 (0.42/0.21)    710 (0.13/0.09)      781 (0.06/0.45)
//           arduino 0.05     1,324 (6.2/1.07)   340 (3.8/2.3)        453 (1.08/0.69)
//           arduino 0.01     1,286 (2.8/0.80)   344 (2.4/1.7)        411 (0.24/0.30)
//           StickHub 0.05    138 (7.0/1.37)     291 (16.4/9.7)       203 (7.3/8.6)
//           StickHub 0.01    127 (3.8/1.12)     256 (11.2/13.4)      177 (3.4/6.1)
//
// (hellboard front: 2,205 outlines, one plane with 1,440 holes; ekf2 l0: 14,203 outlines, 3,023
// areas; arduino-uno cmp: 11,379 outlines, 951 areas; StickHub F_Cu: 980 outlines, 34 areas.)
// The differences from the peers are the same before and after on every layer (hellboard grow
// 4.9 ppm, widest piece 0.044 mil; shrink 32.4 ppm, 0.012 mil; the widest piece of any layer
// 0.109 mil, arduino's shrink), and so are the union's counts. The shrinks' pieces 4 to 5.5 mil
// wide that the peers did not have (ekf2 l0 near 63842774 54190000, arduino near 13913639
// 27500273, StickHub near 58854189 -34453793, database units of 1e-7 inch) were a fault, mended
// before this run: a round corner narrower than the shrink takes the disc about a corner beside
// it along; the widest shrink pieces there are now 0.106, 0.109 and 0.107 mil.
//
// What changed: the shrink cut the shrunk plane once for every grown hole crossing its
// outline, each an engine run over the whole plane; every member is now cut by all the cutters
// that cross it in one run (GRP_QT::subtract). The grow sent each of the plane's holes through
// the kit and, where its moved sides tangle, the Boolean clean-up (about 10 ms each); holes of
// one shape now meet the kit once (offset_group_widths). Left: hellboard's shrink (the grown
// holes' union and the one cut, 8.9x Clipper), its grow (3.8x Clipper, under GEOS), the unions
// of arduino (6.2x Clipper, most of it one engine run over its plane's 30,412 edges) and
// StickHub (7x), and StickHub's offsets (16x / 7x): the engine's own snap rounding.
//
// Then, the snap rounding's searches (one run, RelWithDebInfo, load 15 to 20 on 11 cores, the
// build before and this one in turns; ours ms, ours / Clipper):
//
//                        union               grow                shrink
//   before: arduino 0.05   1,420 (6.3)         439 (4.9)           452 (1.00)
//           arduino 0.01   1,503 (3.1)         331 (2.3)           382 (0.23)
//           StickHub 0.05  140 (7.3)           291 (17.4)          183 (7.3)
//           StickHub 0.01  131 (3.8)           268 (7.5)           247 (3.5)
//   after:  arduino 0.05   1,321 (6.0)         349 (3.9)           412 (1.01)
//           arduino 0.01   1,353 (2.3)         414 (2.5)           407 (0.24)
//           StickHub 0.05  128 (6.6)           199 (12.0)          167 (6.6)
//           StickHub 0.01  115 (3.4)           198 (7.6)           233 (2.9)
//   (another run) before: hellboard 0.05  750 (2.9)  2,435 (3.7)  1,526 (7.9)
//                         ekf2 l0 0.05    1,194 (1.13)  743 (0.33)  864 (0.22)
//                 after:  hellboard 0.05  669 (2.4)  1,715 (2.4)  1,552 (7.7)
//                         ekf2 l0 0.05    972 (0.88)  774 (0.32)  774 (0.19)
//
// and our union and grow alone (QUILLON_GROW_BENCH_ONLY_OURS=grow, five of each a run, three
// runs of each build in turns, ms): StickHub union 139-165 -> 117-160, grow 280-371 -> 206-254;
// arduino union 1,393-1,645 -> 1,438-1,495, grow 362-426 -> 384-408 (the same within the load's
// noise); hellboard grow 2,777-2,790 -> 1,865-1,867 (two runs each). The results are the same word
// for word (the digests of the union, grow and shrink of hellboard, ekf2 l0, arduino and StickHub),
// and so are the differences from the peers. What changed: the hot-point grid's cells keep their
// points sorted by x and by y, and a piece looks only through those within its window across (a
// crowded cell held a hundred points; StickHub's grow looked at 83 million hot points in five runs,
// now 3 million); an arc within one quadrant is refused a pixel far outside its ends' box before
// its angles are taken; the bent pieces' meeting search meets again only the pieces that changed
// since its last round, not every piece of an edge that gained a split, and not two straight pieces
// that only share an end (most of its pairs); its sweep keeps the pieces in reach in bands of y.
// Left: the union is still 6x Clipper on arduino and StickHub at 0.05 mil, StickHub's grow 12x: the
// engine's per-pair work (the edge intersection of every pair of pieces whose boxes meet, 20 % of
// the time, and the snapping's rounds) is spread over the whole run, with no one pass left that
// grows faster than the pairs.
//
// Then the engine's bookkeeping between rounds (an edge's splits kept in order along it, the
// courses' meetings handed on by the intersection, sort keys beside their indices, the strip
// union's boxes in arrays; one run, the build before and this one in turns, load 20 to 25; ours
// ms, ours / Clipper; bench/README.md has our side alone over six runs, 5 to 12 % less):
//
//                        union               grow                shrink
//   before: arduino 0.05   1,204 (5.6)         331 (3.8)           384 (1.11)
//           arduino 0.01   1,332 (2.5)         426 (2.7)           371 (0.22)
//           StickHub 0.05  108 (6.0)           195 (12.1)          166 (6.7)
//           StickHub 0.01  126 (3.4)           188 (7.8)           157 (3.0)
//           hellboard 0.05 783 (3.1)           1,676 (2.6)         1,511 (7.8)
//           ekf2 l0 0.05   965 (0.88)          694 (0.31)          735 (0.20)
//   after:  arduino 0.05   1,255 (5.9)         346 (3.6)           341 (0.89)
//           arduino 0.01   1,125 (2.5)         305 (2.3)           381 (0.25)
//           StickHub 0.05  101 (5.8)           174 (11.2)          145 (6.1)
//           StickHub 0.01  99 (3.1)            174 (7.7)           143 (2.7)
//           hellboard 0.05 598 (2.5)           1,516 (2.4)         1,410 (7.3)
//           ekf2 l0 0.05   802 (0.76)          659 (0.31)          681 (0.17)
//
// The same digests and the same differences from the peers before and after. StickHub's grow
// is the engine as well: 80 % of it cleans the raw offset rings the quick untangling declines
// (44 of 75 rings, 12,442 of 12,690 pieces), 12 % unites the grown groups.
//
// Then a group's moved holes leave the result in one positive-winding clean-up of the result's
// rings and the holes' rings turned round, in place of uniting the holes and cutting the union
// out (one run, each build once in turns, load 10 to 14; ours ms, ours / Clipper): hellboard's
// shrink 1,607 (8.0) -> 907 (4.7) at 0.05 mil and 1,497 (5.6) -> 867 (3.4) at 0.01 mil; the
// other offsets the same within the noise (bench/README.md), and so are the differences from
// the peers (ekf2 l0's shrink 576.7 -> 576.8 ppm, the rest unchanged).
//
// Then the rounds after the first look only near what changed (the same digests; each build
// in turns, load 10 to 12; ours ms, ours / Clipper, at 0.05 mil): arduino union 982-1,035
// (5.2-5.4) -> 883-933 (4.4-4.5), StickHub 116-120 (7.1-7.3) -> 89-94 (5.6-5.7), hellboard
// 634-673 (2.1-2.7) -> 614-695 (2.3), ekf2 l0 846-850 (0.79-0.81) -> 776-910 (0.76-0.89).
//
// Then the classification's rays counted line by line in one sweep (the same digests; both
// builds twice in turns, load 12 to 15; ours ms, ours / Clipper, at 0.05 mil): arduino union
// 820-837 (4.5-4.6) -> 826-835 (4.3-4.4), StickHub 101-104 (6.7) -> 105-108 (6.9), hellboard
// 557-574 (2.3-2.4) -> 520-683 (2.3-2.8), ekf2 l0 726-750 (0.73) -> 720-751 (0.72-0.73): within
// the noise of one run; our union alone (three runs of each in turns) arduino 826-919 ->
// 804-825, ekf2 l0 740-785 -> 734-749, hellboard 515-568 -> 491-577, StickHub 87-95 -> 88-96
// (bench/README.md).
//
// Then the pairs of pieces that cannot meet told apart before their meetings are worked out
// (four exact tests in the search for bent pieces' meetings; the same digests at both chord
// sizes): our union alone, each build in turns, ms: arduino 819-826 -> 737-750, StickHub 90-91
// -> 83, hellboard 483-519 -> 468-472, ekf2 l0 784-788 -> 690-736; side by side with the peers
// in bench/README.md.
//
// Then the first meetings and the bent pieces' search pass over pairs that can meet only at
// their shared end or not at all (the same digests; our union alone, each build in turns, ms):
// arduino 776-808 -> 712-735, StickHub 84-90 -> 77-78, hellboard 464-482 -> 442-453, ekf2 l0
// 705-729 -> 651-699; with segments apart by 1.5 units passed over too, arduino 725-738 ->
// 696-713, StickHub 83-84 -> 77-80, hellboard 466-467 -> 399-418, ekf2 l0 689-694 -> 637-647.
// Against Clipper then (ours / Clipper, before -> after, one run of each): arduino 4.2 -> 4.0 at
// 0.05 mil, 1.95 -> 1.85 at 0.01; StickHub 5.1 -> 4.8, 3.0 -> 2.7; hellboard 2.3 -> 1.96, 1.84
// -> 1.67; ekf2 l0 0.67 -> 0.66; the panel 2.3 at 0.05 mil (22.0 s against 9.4), 1.01 at 0.01.
//
// Then stable radix sorts of the engine's large key arrays, an arc piece's end radii read once
// an axis in the ray count, a settled edge's box kept from the snapping round it settled in
// (the same digests; our union alone, each build three times in turns, load 19-21, ms):
// arduino 747-761 -> 678-704, StickHub 77-81 -> 74-75, hellboard 427-446 -> 406-430, ekf2 l0
// 665-707 -> 645-680; with the peers and the panel (layer 4) in bench/README.md.
//
// QUILLON_GROW_BENCH_LAYER names another layer (testdata-relative) in place of the list below;
// QUILLON_GROW_BENCH_ALWAYS_CLEAN sends every raw offset ring through the Boolean clean-up (the
// slow road, to tell its results from the quick one's). QUILLON_GROW_BENCH_ONLY_OURS=union (or
// grow, or shrink) times only our own union (and that offset), without the peers, five times
// over: a run to profile.

#include "bench/export/child_run.h"
#include "bench/support/empty_import_job.h"
#include "bench/support/thread_cpu_clock.h"
#include "foundation/units.h"
#include "gerber_nc_import/import_dispatch.h"
#include "polyops/layer_outline_stacks.h"
#include "polyops/offset_ring_untangling.h"
#include "polyops/polygon_offset.h"
#include "polyops/set_operations.h"
#include "polysets/POLARITY_STACK.h"
#include "polysets/regroup_chain.h"
#include "support/checkout_paths.h"
#include "tests/support/densified_ring.h"
#include "tests/support/foundation_units_scope.h"

#include <benchmark/benchmark.h>
#include <geos_c.h>
#include <polyclipping/clipper.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

const char* const k_layers[] = {
    "gerbv/example/hellboard/hellboard.front.gbr",
    "gerbv/example/ekf2/l0.grb",
    "tracespace/boards/arduino-uno/arduino-uno.cmp",
    "kicad9/StickHub/gerber/StickHub-F_Cu.gtl",
};
// Layer 4: a 5 x 5 production panel of arduino-uno's top copper (export/make_panel.py, 7.6 MB),
// written once into the scratch folder; only its union is timed.
constexpr int k_panel_layer = 4;

std::string layer_path(int index) {
    if (const char* other = std::getenv("QUILLON_GROW_BENCH_LAYER"))
        return std::string(QUILLON_TESTDATA_DIR) + "/" + other;
    if (index != k_panel_layer)
        return std::string(QUILLON_TESTDATA_DIR) + "/" + k_layers[index];
    return scratch_panel(std::string(QUILLON_TESTDATA_DIR) + "/" + k_layers[2],
                         "arduino_uno_cmp_panel.gbr");
}

// Clipper works on coordinates scaled by this (its arc tolerance and offsets in the same frame).
constexpr double k_clipper_scale = 4;

ClipperLib::Path clipper_ring(const lPOLY& p, double sagitta) {
    ClipperLib::Path path;
    for (const dPOINT& q : densified_ring(p, sagitta))
        path.push_back(ClipperLib::IntPoint(ClipperLib::cInt(std::llround(q.x * k_clipper_scale)),
                                            ClipperLib::cInt(std::llround(q.y * k_clipper_scale))));
    return path;
}

// The rings of a chain of groups, outlines positive and holes negative as Clipper reads them.
ClipperLib::Paths clipper_rings(const lPOLYGROUP_CHAIN& chain, double sagitta) {
    ClipperLib::Paths out;
    for (const lPOLYGROUP* g = chain.head; g; g = g->next)
        for (const lPOLY* p = g->polygons; p; p = p->next) {
            out.push_back(clipper_ring(*p, sagitta));
            if (ClipperLib::Orientation(out.back()) != (p == g->polygons))
                ClipperLib::ReversePath(out.back());
        }
    return out;
}

GEOSGeometry* geos_ring_of(GEOSContextHandle_t ctx, const std::vector<dPOINT>& pts) {
    GEOSCoordSequence* seq = GEOSCoordSeq_create_r(ctx, unsigned(pts.size() + 1), 2);
    for (size_t k = 0; k <= pts.size(); ++k)
        GEOSCoordSeq_setXY_r(ctx, seq, unsigned(k), pts[k % pts.size()].x, pts[k % pts.size()].y);
    return GEOSGeom_createLinearRing_r(ctx, seq);
}

GEOSGeometry* geos_groups(GEOSContextHandle_t ctx, const lPOLYGROUP_CHAIN& chain, double sagitta) {
    std::vector<GEOSGeometry*> polys;
    for (const lPOLYGROUP* g = chain.head; g; g = g->next) {
        std::vector<GEOSGeometry*> holes;
        for (const lPOLY* h = g->holes(); h; h = h->next)
            holes.push_back(geos_ring_of(ctx, densified_ring(*h, sagitta)));
        polys.push_back(GEOSGeom_createPolygon_r(
            ctx, geos_ring_of(ctx, densified_ring(*g->polygons, sagitta)), holes.data(),
            unsigned(holes.size())));
    }
    return GEOSGeom_createCollection_r(ctx, GEOS_MULTIPOLYGON, polys.data(),
                                       unsigned(polys.size()));
}

// Clipper's result paths (scaled) as one GEOS geometry in database units, through a union that
// sorts them into outlines and holes.
GEOSGeometry* geos_of_paths(GEOSContextHandle_t ctx, const ClipperLib::Paths& paths) {
    ClipperLib::Clipper sort;
    sort.AddPaths(paths, ClipperLib::ptSubject, true);
    ClipperLib::PolyTree tree;
    sort.Execute(ClipperLib::ctUnion, tree, ClipperLib::pftNonZero, ClipperLib::pftNonZero);
    auto ring = [&](const ClipperLib::Path& p) {
        std::vector<dPOINT> pts;
        for (const ClipperLib::IntPoint& q : p)
            pts.push_back(dPOINT(double(q.X) / k_clipper_scale, double(q.Y) / k_clipper_scale));
        return geos_ring_of(ctx, pts);
    };
    std::vector<GEOSGeometry*> polys;
    std::vector<const ClipperLib::PolyNode*> todo(tree.Childs.begin(), tree.Childs.end());
    while (!todo.empty()) {
        const ClipperLib::PolyNode* outer = todo.back();
        todo.pop_back();
        std::vector<GEOSGeometry*> holes;
        for (const ClipperLib::PolyNode* hole : outer->Childs) {
            holes.push_back(ring(hole->Contour));
            todo.insert(todo.end(), hole->Childs.begin(), hole->Childs.end());
        }
        polys.push_back(
            GEOSGeom_createPolygon_r(ctx, ring(outer->Contour), holes.data(), unsigned(holes.size())));
    }
    return GEOSGeom_createCollection_r(ctx, GEOS_MULTIPOLYGON, polys.data(),
                                       unsigned(polys.size()));
}

// A digest of every word of every ring of the chain, in order (to tell whether a change of the
// engine left its results as they were).
uint64_t chain_digest(const lPOLYGROUP_CHAIN& chain) {
    uint64_t h = 1469598103934665603ull;
    for (const lPOLYGROUP* g = chain.head; g; g = g->next)
        for (const lPOLY* p = g->polygons; p; p = p->next) {
            for (int32_t k = 0; k < p->used; ++k)
                h = (h ^ uint32_t(p->coords[k])) * 1099511628211ull;
            h = (h ^ 0x5a5a5a5au) * 1099511628211ull;
        }
    return h;
}

struct DIFFERENCE {
    double ppm = 0;
    double widest = 0; // database units
    double wx = 0, wy = 0;
};

// The symmetric difference of the two regions, and the widest of its pieces (twice the largest
// inscribed circle's radius, taken from the piece of largest area and the next few).
DIFFERENCE compare(GEOSContextHandle_t ctx, const GEOSGeometry* ours, const GEOSGeometry* theirs) {
    DIFFERENCE out;
    GEOSGeometry* a = GEOSMakeValid_r(ctx, ours);
    GEOSGeometry* b = GEOSMakeValid_r(ctx, theirs);
    GEOSGeometry* d = GEOSSymDifference_r(ctx, a, b);
    double area = 0, total = 0;
    GEOSArea_r(ctx, d, &area);
    GEOSArea_r(ctx, a, &total);
    out.ppm = total > 0 ? 1e6 * area / total : 0;
    std::vector<std::pair<double, int>> pieces;
    for (int k = 0; k < GEOSGetNumGeometries_r(ctx, d); ++k) {
        double s = 0;
        GEOSArea_r(ctx, GEOSGetGeometryN_r(ctx, d, k), &s);
        pieces.push_back({s, k});
    }
    std::sort(pieces.rbegin(), pieces.rend());
    for (size_t k = 0; k < pieces.size() && k < 20; ++k) {
        const GEOSGeometry* piece = GEOSGetGeometryN_r(ctx, d, pieces[k].second);
        GEOSGeometry* circle = GEOSMaximumInscribedCircle_r(ctx, piece, 0.5);
        if (!circle)
            continue;
        double len = 0, x = 0, y = 0;
        GEOSLength_r(ctx, circle, &len);
        const GEOSGeometry* start = GEOSGeomGetStartPoint_r(ctx, circle);
        if (start) {
            GEOSGeomGetX_r(ctx, start, &x);
            GEOSGeomGetY_r(ctx, start, &y);
            GEOSGeom_destroy_r(ctx, const_cast<GEOSGeometry*>(start));
        }
        if (2 * len > out.widest) {
            out.widest = 2 * len;
            out.wx = x;
            out.wy = y;
        }
        GEOSGeom_destroy_r(ctx, circle);
    }
    for (GEOSGeometry* g : {a, b, d})
        GEOSGeom_destroy_r(ctx, g);
    return out;
}

// The merged layer of one file, with its polarity stack's outlines for the peers' unions.
struct LAYER {
    lPOLYGROUP_CHAIN merged;
    double merge_cpu = 0;
    int outlines = 0;
    ClipperLib::Paths stack_paths;
    std::vector<lPOLYGROUP_CHAIN*> dark_chains;
};

bool load_layer(const std::string& path, double sagitta, LAYER& out, GEOSContextHandle_t ctx,
                GEOSGeometry*& geos_stack) {
    empty_import_job();
    if (!import_gerber_file(path.c_str(), 1))
        return false;
    POLARITY_STACK stack;
    if (!layer_polarity_stack(stack, 1))
        return false;
    // The peers get the stack's dark layers only when it has no clear ones (their union of the
    // outlines is then the same region).
    std::vector<GEOSGeometry*> polys;
    for (const auto& layer : stack.layers) {
        for (const lPOLYGROUP* g = layer->groups.head; g; g = g->next) {
            for (const lPOLY* p = g->polygons; p; p = p->next) {
                out.stack_paths.push_back(clipper_ring(*p, sagitta));
                if (ClipperLib::Orientation(out.stack_paths.back()) != (p == g->polygons))
                    ClipperLib::ReversePath(out.stack_paths.back());
            }
            ++out.outlines;
        }
        GEOSGeometry* all = geos_groups(ctx, layer->groups, sagitta);
        polys.push_back(all);
    }
    geos_stack = polys.size() == 1 ? polys[0] : nullptr;
    for (size_t k = 1; k < polys.size(); ++k)
        GEOSGeom_destroy_r(ctx, polys[k]);
    if (polys.size() > 1)
        GEOSGeom_destroy_r(ctx, polys[0]);
    const double cpu = thread_cpu_seconds();
    out.merged = merge_polarity_stack(stack);
    out.merge_cpu = thread_cpu_seconds() - cpu;
    return true;
}

void BM_LayerUnionAndGrow(benchmark::State& state) {
    install_boolean_engine();
    UnitsScope units(1000, 0);
    const std::string path = layer_path(int(state.range(0)));
    if (path.empty()) {
        state.SkipWithError("the panel could not be written (python3, bench/export/make_panel.py)");
        return;
    }
    const double sagitta_mil = double(state.range(1)) / 100;
    GEOSContextHandle_t ctx = GEOS_init_r();
    g_offset_rings_always_cleaned = std::getenv("QUILLON_GROW_BENCH_ALWAYS_CLEAN") != nullptr;
    const char* only_ours = std::getenv("QUILLON_GROW_BENCH_ONLY_OURS");
    for (auto _ : state) {
        const double sagitta = sagitta_mil * g_db_units_per_mil;
        if (only_ours) {
            double union_cpu = 0, offset_cpu = 0;
            const std::string what = only_ours;
            const int rounds = state.range(0) == k_panel_layer ? 1 : 5;
            for (int round = 0; round < rounds; ++round) {
                LAYER layer;
                GEOSGeometry* geos_stack = nullptr;
                if (!load_layer(path, sagitta, layer, ctx, geos_stack)) {
                    state.SkipWithError(("the layer did not import: " + path).c_str());
                    break;
                }
                if (geos_stack)
                    GEOSGeom_destroy_r(ctx, geos_stack);
                union_cpu += layer.merge_cpu;
                const uint64_t union_digest = chain_digest(layer.merged);
                if (what == "grow" || what == "shrink") {
                    const int w =
                        (what == "grow" ? 2 : -2) * int(std::llround(5 * g_db_units_per_mil));
                    const double cpu = thread_cpu_seconds();
                    offset_group_chain(layer.merged, w, false);
                    regroup_chain(layer.merged, true);
                    offset_cpu += thread_cpu_seconds() - cpu;
                }
                state.counters["areas"] = layer.merged.count();
                if (round == 0)
                    std::printf("%s at %.2f mil: union digest %016llx, %s digest %016llx\n",
                                path.c_str(), sagitta_mil, (unsigned long long)union_digest,
                                what.c_str(), (unsigned long long)chain_digest(layer.merged));
            }
            state.counters["union_cpu_ms"] = 1000 * union_cpu / rounds;
            state.counters["offset_cpu_ms"] = 1000 * offset_cpu / rounds;
            continue;
        }
        LAYER layer;
        GEOSGeometry* geos_stack = nullptr;
        if (!load_layer(path, sagitta, layer, ctx, geos_stack)) {
            state.SkipWithError(("the layer did not import: " + path).c_str());
            break;
        }
        const double mil = g_db_units_per_mil;
        const double sagitta_db = sagitta_mil * mil;
        // The union: Clipper and GEOS over the same outlines (GEOS only for a stack of one
        // polarity, whose union is the layer).
        double cpu = thread_cpu_seconds();
        {
            ClipperLib::Clipper c;
            c.AddPaths(layer.stack_paths, ClipperLib::ptSubject, true);
            ClipperLib::Paths united;
            c.Execute(ClipperLib::ctUnion, united, ClipperLib::pftNonZero,
                      ClipperLib::pftNonZero);
            benchmark::DoNotOptimize(united);
        }
        const double clipper_union = thread_cpu_seconds() - cpu;
        double geos_union = 0;
        if (geos_stack) {
            cpu = thread_cpu_seconds();
            GEOSGeometry* u = GEOSUnaryUnion_r(ctx, geos_stack);
            geos_union = thread_cpu_seconds() - cpu;
            GEOSGeom_destroy_r(ctx, u);
            GEOSGeom_destroy_r(ctx, geos_stack);
        }
        state.counters["outlines"] = layer.outlines;
        if (state.range(0) == k_panel_layer) {
            state.counters["areas"] = layer.merged.count();
            state.counters["union_cpu_ms"] = 1000 * layer.merge_cpu;
            state.counters["union_vs_clipper"] = layer.merge_cpu / clipper_union;
            state.counters["union_clipper_ms"] = 1000 * clipper_union;
            if (geos_union > 0)
                state.counters["union_vs_geos"] = layer.merge_cpu / geos_union;
            continue;
        }
        state.counters["areas"] = layer.merged.count();
        state.counters["union_cpu_ms"] = 1000 * layer.merge_cpu;
        state.counters["union_vs_clipper"] = layer.merge_cpu / clipper_union;
        if (geos_union > 0)
            state.counters["union_vs_geos"] = layer.merge_cpu / geos_union;

        const ClipperLib::Paths rings = clipper_rings(layer.merged, sagitta_db);
        GEOSGeometry* input = geos_groups(ctx, layer.merged, sagitta_db);
        const int quadsegs =
            int(std::ceil((M_PI / 2) / (2 * std::acos(1 - sagitta_db / (5 * mil)))));
        for (const int sign : {1, -1}) {
            const char* name = sign > 0 ? "grow" : "shrink";
            const int w = sign * 2 * int(std::llround(5 * mil));
            lPOLYGROUP_CHAIN ours(layer.merged);
            cpu = thread_cpu_seconds();
            offset_group_chain(ours, w, false);
            regroup_chain(ours, true);
            const double ours_cpu = thread_cpu_seconds() - cpu;

            cpu = thread_cpu_seconds();
            ClipperLib::ClipperOffset co(2.0, sagitta_db * k_clipper_scale);
            co.AddPaths(rings, ClipperLib::jtRound, ClipperLib::etClosedPolygon);
            ClipperLib::Paths theirs;
            co.Execute(theirs, sign * 5 * mil * k_clipper_scale);
            const double clipper_cpu = thread_cpu_seconds() - cpu;

            cpu = thread_cpu_seconds();
            GEOSGeometry* buffered = GEOSBuffer_r(ctx, input, sign * 5 * mil, quadsegs);
            const double geos_cpu = thread_cpu_seconds() - cpu;

            GEOSGeometry* ours_geos = geos_groups(ctx, ours, sagitta_db);
            GEOSGeometry* clipper_geos = geos_of_paths(ctx, theirs);
            const DIFFERENCE d = compare(ctx, ours_geos, clipper_geos);
            const DIFFERENCE dg = compare(ctx, ours_geos, buffered);
            std::printf("%s %s at %.2f mil: ours %.0f ms, Clipper %.0f ms, GEOS %.0f ms; "
                        "difference from Clipper %.1f ppm (widest piece %.3f mil at %.0f %.0f), "
                        "from GEOS %.1f ppm (widest %.3f mil at %.0f %.0f)\n",
                        name, path.c_str(), sagitta_mil, 1000 * ours_cpu, 1000 * clipper_cpu,
                        1000 * geos_cpu, d.ppm, d.widest / mil, d.wx, d.wy, dg.ppm,
                        dg.widest / mil, dg.wx, dg.wy);
            state.counters[std::string(name) + "_cpu_ms"] = 1000 * ours_cpu;
            state.counters[std::string(name) + "_vs_clipper"] = ours_cpu / clipper_cpu;
            state.counters[std::string(name) + "_vs_geos"] = ours_cpu / geos_cpu;
            state.counters[std::string(name) + "_diff_ppm"] = d.ppm;
            state.counters[std::string(name) + "_widest_piece_mil"] =
                std::max(d.widest, dg.widest) / mil;
            for (GEOSGeometry* g : {buffered, ours_geos, clipper_geos})
                GEOSGeom_destroy_r(ctx, g);
        }
        GEOSGeom_destroy_r(ctx, input);
        state.counters["union_clipper_ms"] = 1000 * clipper_union;
    }
    GEOS_finish_r(ctx);
    g_offset_rings_always_cleaned = false;
    clear_database(true, true);
    clear_aperture_tables();
}
BENCHMARK(BM_LayerUnionAndGrow)
    ->ArgsProduct({{0, 1, 2, 3, k_panel_layer}, {5, 1}})
    ->ArgNames({"layer", "sagitta_cmil"})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

} // namespace
