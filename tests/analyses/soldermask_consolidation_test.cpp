// Soldermask consolidation: small figures (a lone pad keeps its D code, a straight round trace
// becomes an obround of its full length, a diagonal one a rectangle of its box, a full circle a
// circle of its outer width, round pads whose boxes overlap but whose circles do not stay apart,
// touching squares merge, the largest shape size, measuring only) and rs232_cm.smt against an independent count of the connected grown boxes.
#include "analyses/soldermask_consolidation.h"

#include "database/APERTURE.h"
#include "database/LYDESC.h"
#include "foundation/messages.h"
#include "foundation/units.h"
#include "polyops/shape_match.h"
#include "polysets/GRP_QT.h"
#include "support/boolean_engine_guard.h"
#include "support/foundation_test_folder.h"
#include "support/imported_test_copy.h"
#include "support/trace_repair_env.h"
#include "view/element_outline_sets.h"

#include <cmath>
#include <numeric>

namespace {

// Fixture for the consolidation tests. Each test draws or imports openings on layer 1, runs the
// pass into layer 2 and reads back the resulting pads with flashes(). Sizes are given in mils and
// turned into database units by mils().
class Consolidation : public TraceRepairEnv {
protected:
    void SetUp() override {
        TraceRepairEnv::SetUp();
        // Rounded to a whole number of units once, so whole mil values stay exact multiples:
        // mils(1040) - mils(1000) is exactly mils(40), which the touching squares rely on.
        mil_ = int32_t(std::lround(g_db_units_per_mil));
        // The options are global and one test lowers largest_shape; without this reset that limit
        // would carry over into the tests run after it.
        g_autoblob = AUTOBLOB_OPTIONS{};
    }
    int32_t mils(double m) const { return int32_t(std::lround(m * mil_)); }
    // One output pad with its aperture's shape and size copied out, so the checks need no further
    // look into the database.
    struct FLASH {
        lPOINT pos;
        int shape;
        int32_t x, y;
        int number;
    };
    // Gives one entry per pad item, not per region, so the size of the result is the number of
    // flashes on the layer. Every pad region there must have a slot with an aperture.
    static std::vector<FLASH> flashes(int layer) {
        std::vector<FLASH> out;
        for (SUBLAYER* s = ELEMENT_TABLES[0].layers[layer].head; s; s = s->next)
            for (REGION* r = s->first; r; r = r->next)
                if (r->kind == KIND_PAD)
                    for (ITEM_LINK* i = r->first_item(); i; i = i->next) {
                        const APERTURE* a = aperture_of_slot(r->slot);
                        out.push_back({static_cast<PAD_ITEM*>(i)->pos, a->shape, a->x, a->y,
                                       g_dcode_table.entries[r->slot].number});
                    }
        return out;
    }
    int32_t mil_ = 1;
};

TEST_F(Consolidation, SingleOpeningsBecomeTheirOwnShapes) {
    const int round = define_test_dcode(10, k_shape_circle, mils(10), 0);
    const int pad_slot = define_test_dcode(11, k_shape_circle, mils(60), 0);
    struct CASE {
        const char* what;
        int kind; // 0 pad, 1 trace, 2 arc
        // A pad uses p1 alone, a trace both ends; the arc ignores it and is built from its own
        // centre and radius.
        END_PTS seg;
        int shape;
        double x_mil, y_mil;
        // Zero leaves the number unchecked, for shapes that get a new aperture.
        int number; // the flash's D code when it keeps the element's own
    };
    // The expected sizes include the 10 mil brush: a 100 mil trace becomes 110 by 10, the diagonal
    // one 100 + 10 by 50 + 10, and the circle of radius 50 mil 2 * 50 + 10 = 110 across.
    const CASE cases[] = {
        {"lone pad", 0, END_PTS(0, 0, 0, 0), k_shape_circle, 60, 0, 11},
        {"straight round trace", 1, END_PTS(0, 0, mils(100), 0), k_shape_obround, 110, 10, 0},
        {"diagonal round trace", 1, END_PTS(0, 0, mils(100), mils(50)), k_shape_rectangle, 110, 60,
         0},
        {"full circle", 2, END_PTS(0, 0, 0, 0), k_shape_circle, 110, 0, 0},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.what);
        clear_database(true, true);
        // The returned slots are dropped: the cases go on using round and pad_slot from before the
        // clear, so both codes must land in the same slots again.
        define_test_dcode(10, k_shape_circle, mils(10), 0);
        define_test_dcode(11, k_shape_circle, mils(60), 0);
        if (c.kind == 0)
            pad(0, 1, pad_slot, c.seg.p1);
        else if (c.kind == 1)
            trace(0, 1, round, c.seg);
        else
            arc(0, 1, round, make_arc({0, 0}, mils(50), {mils(50), 0}, {mils(50), 0}));
        EXPECT_EQ(autoblob_layer(1, 2), 1);
        EXPECT_EQ(g_status_text, "1 found");
        const auto out = flashes(2);
        ASSERT_EQ(out.size(), 1u);
        EXPECT_EQ(out[0].shape, c.shape);
        EXPECT_NEAR(out[0].x, mils(c.x_mil), 1);
        EXPECT_NEAR(out[0].y, mils(c.y_mil), 1);
        if (c.number)
            EXPECT_EQ(out[0].number, c.number);
    }
}

TEST_F(Consolidation, RoundPadsApartSquaresTouchingAndTheSizeLimit) {
    const int round = define_test_dcode(11, k_shape_circle, mils(60), 0);
    const int square = define_test_dcode(12, k_shape_square, mils(40), 0);
    // Boxes overlap diagonally, circles do not touch.
    pad(0, 1, round, {0, 0});
    // The 60 mil boxes overlap by 10 mil on both axes, but the centres are about 70.7 mil apart,
    // more than the 60 mil the two radii add up to.
    pad(0, 1, round, {mils(50), mils(50)});
    // Two squares whose edges touch.
    pad(0, 1, square, {mils(1000), 0});
    // Both squares have an edge at 1020 mil, so together they span 80 by 40 mil. With the two
    // circles that makes three shapes.
    pad(0, 1, square, {mils(1040), 0});
    EXPECT_EQ(autoblob_layer(1, 0), 3) << "measured only";
    EXPECT_TRUE(flashes(2).empty());
    EXPECT_EQ(autoblob_layer(1, 2), 3);
    // Without this flag the loop would pass even if no rectangle had been written.
    bool merged = false;
    for (const FLASH& f : flashes(2))
        if (f.shape == k_shape_rectangle) {
            merged = true;
            EXPECT_NEAR(f.x, mils(80), 1);
            EXPECT_NEAR(f.y, mils(40), 1);
        }
    EXPECT_TRUE(merged);
    g_autoblob.largest_shape = mils(70);
    EXPECT_EQ(autoblob_layer(1, 0), 2) << "the 80 mil shape is beyond the limit";
}

// The oracle: the grown boxes joined while they meet (round ones by their circles), merged boxes
// taken as plain boxes, until nothing meets.
int connected_shapes(std::vector<BLOB> shapes) {
    // The comparisons are strict, so boxes that merely share an edge meet. A round shape against a
    // plain box is judged by the boxes alone.
    const auto meet = [](const BLOB& a, const BLOB& b) {
        if (a.box.xmax < b.box.xmin || b.box.xmax < a.box.xmin || a.box.ymax < b.box.ymin ||
            b.box.ymax < a.box.ymin)
            return false;
        // A size above zero is the diameter of a round shape; zero marks a plain box.
        if (a.size > 0 && b.size > 0) {
            const auto centre = [](const lRECT& r) {
                // Summed in 64 bits, as two 32-bit coordinates could overflow.
                return std::make_pair((int64_t(r.xmin) + r.xmax) / 2, (int64_t(r.ymin) + r.ymax) / 2);
            };
            const auto [ax, ay] = centre(a.box);
            const auto [bx, by] = centre(b.box);
            const double d = std::hypot(double(ax - bx), double(ay - by));
            // Twice the distance is held against the sum of the diameters, which avoids halving
            // odd sizes.
            return 2 * std::llround(d) <= int64_t(a.size) + b.size;
        }
        return true;
    };
    // A merged box covers corners that none of its members did, so it may meet a shape that was
    // apart before. Boxes 0..10 and 10..20 on both axes join to 0..20, which now meets a small box
    // around (15, 5). Each repeated pass has lost at least one shape, so the loop ends.
    for (bool changed = true; changed;) {
        changed = false;
        std::vector<size_t> parent(shapes.size());
        std::iota(parent.begin(), parent.end(), 0);
        const auto find = [&](size_t x) {
            while (parent[x] != x)
                x = parent[x] = parent[parent[x]];
            return x;
        };
        for (size_t i = 0; i < shapes.size(); ++i)
            for (size_t j = i + 1; j < shapes.size(); ++j)
                if (meet(shapes[i], shapes[j]))
                    parent[find(i)] = find(j);
        std::vector<BLOB> next;
        // Maps a group's root to its place in next; -1 means no member has been seen yet.
        std::vector<int> index(shapes.size(), -1);
        for (size_t i = 0; i < shapes.size(); ++i) {
            const size_t r = find(i);
            if (index[r] < 0) {
                index[r] = int(next.size());
                // The first member goes in unchanged, so a shape that meets nothing stays round
                // for the next pass.
                next.push_back(shapes[i]);
                continue;
            }
            BLOB& b = next[size_t(index[r])];
            b.box = b.box.union_with(shapes[i].box);
            // From here on the group counts as a plain box, even if all its members were circles.
            b.size = 0;
            changed = true;
        }
        shapes = next;
    }
    return int(shapes.size());
}

// The grown boxes of a layer's pads and traces, as the pass makes them.
std::vector<BLOB> grown_boxes(int layer) {
    std::vector<BLOB> boxes;
    for (SUBLAYER* s = ELEMENT_TABLES[0].layers[layer].head; s; s = s->next)
        for (REGION* r = s->first; r; r = r->next) {
            // Other kinds add no box, so the count can match the pass only on layers whose
            // openings are pads and traces.
            if (r->kind != KIND_PAD && r->kind != KIND_TRACE)
                continue;
            const APERTURE* a = aperture_of_slot(r->slot);
            if (!a)
                continue;
            const lPOINT size = a->get_size(true);
            // Halves are rounded up, so an odd size of 61 grows by 31 each way and the box never
            // falls short of the aperture.
            const int32_t hx = (size.x + 1) / 2,
                          hy = a->shape == k_shape_circle ? hx : (size.y + 1) / 2;
            for (ITEM_LINK* i = r->first_item(); i; i = i->next) {
                BLOB b;
                if (r->kind == KIND_PAD) {
                    const lPOINT p = static_cast<PAD_ITEM*>(i)->pos;
                    b.box = lRECT(p.x, p.y, p.x, p.y);
                    b.size = a->shape == k_shape_circle ? a->x : 0;
                } else {
                    const END_PTS e = static_cast<TRACE_ITEM*>(i)->seg;
                    // The box of the end points, grown below by half the brush on each side.
                    b.box = e.bounding_box();
                }
                b.box.inflate_xy(hx, hy);
                boxes.push_back(b);
            }
        }
    return boxes;
}

TEST_F(Consolidation, SoldermasksMatchTheConnectedBoxes) {
    struct CASE {
        const char* file;
        bool merges; // some openings touch
    };
    for (const CASE& c : {CASE{"gerbv/example/orcad/rs232_cm.smt", false},
                          CASE{"gerbv/example/ekf2/stp0.grb", true}}) {
        SCOPED_TRACE(c.file);
        clear_database(true, true);
        clear_dcode_table();
        clear_undo();
        TestFolder folder;
        ASSERT_NO_FATAL_FAILURE(import_gerber_test_copy(folder, c.file, 1));
        const std::vector<BLOB> boxes = grown_boxes(1);
        // Keeps the comparison from passing on an almost empty import.
        ASSERT_GT(boxes.size(), 30u);
        const int expected = connected_shapes(boxes);
        // Checks the oracle itself: it must join something in the file with touching openings and
        // nothing in the other.
        EXPECT_EQ(expected < int(boxes.size()), c.merges) << expected << " of " << boxes.size();
        EXPECT_EQ(autoblob_layer(1, 2), expected);
        EXPECT_EQ(int(flashes(2).size()), expected);
        // Undo takes the flashes out again.
        undo_all();
        EXPECT_TRUE(flashes(2).empty());
    }
}

// Every opening of a real mask layer lies under the consolidated pads: the openings' area less
// the pads' area leaves no piece wider than a few database units (the rounding of box halves).
TEST_F(Consolidation, EveryOpeningIsCoveredByAnOutputPad) {
    EngineGuard engine;
    for (const char* file : {"gerbv/example/orcad/rs232_cm.smt", "gerbv/example/ekf2/stp0.grb"}) {
        SCOPED_TRACE(file);
        clear_database(true, true);
        clear_dcode_table();
        clear_undo();
        TestFolder folder;
        ASSERT_NO_FATAL_FAILURE(import_gerber_test_copy(folder, file, 1));
        ASSERT_GT(autoblob_layer(1, 2), 0);
        GRP_QT openings, pads;
        build_layer_set(openings, 1, 3, nullptr, -1);
        build_layer_set(pads, 2, 3, nullptr, -1);
        lPOLYGROUP_CHAIN rest = openings.take_chain();
        lPOLYGROUP_CHAIN cover = pads.take_chain();
        // An empty set of openings would leave nothing uncovered and prove nothing.
        ASSERT_FALSE(rest.is_empty());
        subtract_chains(rest, cover, false);
        int uncovered = 0;
        // Slivers too thin for the inscribed figure of size 10 are put down to rounding and not
        // counted.
        for (lPOLYGROUP* g = rest.head; g; g = g->next)
            if (!g->is_empty() && !inscribed_centre_if_fits(*g, 10).is_invalid())
                ++uncovered;
        EXPECT_EQ(uncovered, 0);
    }
}

} // namespace
