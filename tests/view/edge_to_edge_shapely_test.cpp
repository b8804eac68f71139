// Edge-to-edge clearances of pad and trace pairs on a real board (tracespace's arduino-uno top
// copper) against shapely's distance between the same outlines (densified within a quarter unit;
// shape_difference_oracle.py beside this file): within one unit, centre distances of pad pairs
// exact.
#include "database/ELEMENT_TABLE.h"
#include "database/element_items.h"
#include "editing/edge_to_edge.h"
#include "foundation/messages.h"
#include "geometry/lPOLYGROUP_CHAIN.h"
#include "gerber_nc_import/IMPORT_OPTIONS.h"
#include "gerber_nc_import/import_dispatch.h"
#include "polyops/DBP_outlines.h"
#include "support/boolean_engine_guard.h"
#include "support/densified_ring.h"
#include "support/foundation_test_folder.h"
#include "view/selection_aperture_env.h"

#include <gtest/gtest.h>

#include "support/checkout_paths.h"
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace {

const std::string k_board =
    std::string(QUILLON_TESTDATA_DIR) + "/tracespace/boards/arduino-uno/arduino-uno.cmp";
const std::string k_oracle =
    std::string(QUILLON_SOURCE_DIR) + "/tests/view/shape_difference_oracle.py";

class EdgeToEdgeShapely : public SelectionApertureEnv {
protected:
    EngineGuard engine_;
};


// Works in two passes: 60 pairs are measured here while their outlines go to a text file, then the
// script reads that file in one run and its answers are matched back by pair number.
TEST_F(EdgeToEdgeShapely, ClearancesOfPadAndTracePairsAgreeWithShapely) {
    ASSERT_EQ(std::system("/usr/bin/python3 -c 'import shapely' 2>/dev/null"), 0)
        << "python3-shapely is not installed (scripts/install-deps.sh)";
    init_gerber_options(g_import_options, true);
    g_import_kind = 0;
    ASSERT_TRUE(import_gerber_file(k_board.c_str(), 1)) << g_last_error_text.GetString();
    // Pads and traces with area, in table order.
    std::vector<DBP> elements;
    for (SUBLAYER* s = ELEMENT_TABLES[0].layers[1].head; s; s = s->next)
        for (REGION* r = s->first; r; r = r->next)
            if (r->is_leaf() && (r->kind == KIND_PAD || r->kind == KIND_TRACE))
                for (ITEM_LINK* i = r->first_item(); i; i = i->next)
                    if (!outline_polygons(DBP{r, i}).is_empty())
                        elements.push_back(DBP{r, i});
    // Sampling below steps by size / 30, so more than 100 elements give a step of at least 3 and
    // 30 different starting elements.
    ASSERT_GT(elements.size(), 100u);
    struct PAIR {
        lPOINT a_centre, b_centre;
        bool pads;
        EDGE_TO_EDGE m;
    };
    // Keyed by the pair number k, so the answers may come back in any order.
    std::map<int, PAIR> pairs;
    TestFolder folder;
    const std::string in = folder.file("pairs.txt"), out = folder.file("distances.txt");
    std::ofstream script(in);
    // 17 significant digits let a double survive the trip through text unchanged.
    script.precision(17);
    std::vector<DBP> pads;
    for (const DBP& e : elements)
        if (e.kind() == KIND_PAD)
            pads.push_back(e);
    // With fewer than 30 pads the step pads.size() / 30 would be 0 and pads[0] would be taken 30
    // times. With 95 pads the step is 3 and the last index 29 * 3 = 87, still in range.
    ASSERT_GT(pads.size(), 30u);
    for (size_t k = 0; k < 60; ++k) {
        // The first half: pads with their nearest pad; the rest: any element with its nearest.
        const bool pads_only = k < 30;
        const DBP a = pads_only ? pads[k * (pads.size() / 30)]
                                : elements[(k - 30) * (elements.size() / 30)];
        const lPOINT ca = a.center();
        DBP b;
        double best = 0;
        for (const DBP& e : pads_only ? pads : elements) {
            // Without this an element would be its own nearest at distance 0. Another element with
            // the same centre still qualifies.
            if (e == a)
                continue;
            const lPOINT ce = e.center();
            const double d = std::hypot(double(ce.x) - ca.x, double(ce.y) - ca.y);
            // The first candidate is taken through b.empty(), so the initial best of 0 is never
            // compared; on a tie the earlier element stays.
            if (b.empty() || d < best) {
                best = d;
                b = e;
            }
        }
        const DBP pair[2] = {a, b};
        lPOLYGROUP_CHAIN one, two;
        ASSERT_TRUE(element_outlines(pair, one, two));
        write_chain_line(script, 'P', int(k), one.head, 0.25);
        write_chain_line(script, 'Q', int(k), two.head, 0.25);
        PAIR p;
        p.a_centre = ca;
        p.b_centre = b.center();
        // Taken from the kinds, not from pads_only, because the second half can also meet two
        // pads.
        p.pads = a.kind() == KIND_PAD && b.kind() == KIND_PAD;
        p.m = measure_element_pair(pair, false);
        ASSERT_TRUE(p.m.ok) << k;
        pairs[int(k)] = p;
    }
    // Flushes the buffered tail to disk before the script opens the file; the stream's destructor
    // would run only at the end of the test.
    script.close();
    ASSERT_EQ(std::system(("/usr/bin/python3 " + k_oracle + " " + in + " " + out).c_str()), 0);
    std::ifstream answers(out);
    int id = 0, judged = 0, pad_pairs = 0;
    double distance = 0;
    // Stops at the end of the file or at the first text that is not a number, so a short answer
    // file is noticed only by the count after the loop.
    while (answers >> id >> distance) {
        const PAIR& p = pairs.at(id);
        ++judged;
        // Chords lie inside their arcs: shapely's distance may exceed ours by the sagitta.
        EXPECT_NEAR(p.m.clearance, distance, 1.25) << "pair " << id;
        if (p.pads) {
            ++pad_pairs;
            const double centre = std::hypot(double(p.b_centre.x) - p.a_centre.x,
                                             double(p.b_centre.y) - p.a_centre.y);
            // The exact distance is rounded to the nearest unit: offsets of 300 and 401 give
            // 500.8, hence 501.
            EXPECT_EQ(p.m.centre_distance, int32_t(std::lround(centre))) << "pair " << id;
        }
    }
    EXPECT_EQ(judged, 60);
    EXPECT_GT(pad_pairs, 5);
}

} // namespace
