// Layer compare on a real copper layer: a layer against its own copy gives no difference with
// every method; one track moved by 2 mil in the copy gives markers at that track; the tolerance
// floor (5 units), the stop-after count (0 refused), the raster method's one marker per pair,
// the saved markers file and the pairing by layer name.
#include "analyses/layercompare/layer_compare.h"
#include "database/LYDESC.h"
#include "database/aperture_services.h"
#include "database/element_items.h"
#include "foundation/messages.h"
#include "gerber_nc_import/IMPORT_OPTIONS.h"
#include "polysets/GRP_QT.h"
#include "support/boolean_engine_guard.h"
#include "support/clipper_paths.h"
#include "support/foundation_test_folder.h"
#include "support/foundation_units_scope.h"
#include "support/imported_test_copy.h"
#include "support/imported_board_env.h"
#include "view/element_outline_sets.h"
#include "view/markers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>

namespace {

// Fixture with the same Gerber file imported into layers 1 and 2, so the two start out equal and a
// difference comes only from what a test changes. The tests move a track on layer 2 and leave
// layer 1 as the reference.
class LayerCompare : public ImportedBoardEnv {
protected:
    void SetUp() override {
        ImportedBoardEnv::SetUp();
        // The marker list is global and outlives a test. It is emptied here and again in TearDown,
        // because the tests count its entries and one of them relies on it being empty before any
        // compare.
        g_marker_list.clear();
        ASSERT_NO_FATAL_FAILURE(import_gerber_test_copy(folder, k_board, 1));
        ASSERT_NO_FATAL_FAILURE(import_gerber_test_copy(folder, k_board, 2));
    }
    void TearDown() override {
        g_marker_list.clear();
        ImportedBoardEnv::TearDown();
    }
    // The longest trace of a layer (the one that is moved).
    static TRACE_ITEM* longest_trace(int layer) {
        TRACE_ITEM* best = nullptr;
        // Starting below zero lets even a trace of zero length be chosen, so a null result means
        // that the layer holds no trace at all.
        double best_length = -1;
        for (SUBLAYER* s = ELEMENT_TABLES[0].layers[layer].head; s; s = s->next)
            for (REGION* r = s->first; r; r = r->next) {
                // The cast below is valid only for regions of this kind, so the check has to come
                // first.
                if (r->kind != KIND_TRACE)
                    continue;
                for (ITEM_LINK* i = r->first_item(); i; i = i->next) {
                    auto* t = static_cast<TRACE_ITEM*>(i);
                    // One operand is widened to double before the subtraction, so far apart
                    // coordinates can't overflow int32_t.
                    const double l = std::hypot(double(t->seg.p2.x) - t->seg.p1.x,
                                                double(t->seg.p2.y) - t->seg.p1.y);
                    if (l > best_length) {
                        best_length = l;
                        best = t;
                    }
                }
            }
        return best;
    }
    // Moves the trace across its own direction by d units (x for a mostly vertical trace).
    static END_PTS move_across(TRACE_ITEM* t, int32_t d) {
        // The old position is returned so that a caller can measure against it. The trace is
        // changed in place and stays moved until its segment is written back.
        const END_PTS before = t->seg;
        // A trace from (0, 0) to (100, 1000) has 100 < 1000, so its x values change. A slanted
        // trace shifts by less than d across itself: at exactly 45 degrees y changes, and a move
        // of 2 mil gives about 1.4 mil, still above the 0.5 mil tolerance used here.
        const bool vertical = std::abs(t->seg.p2.x - t->seg.p1.x) < std::abs(t->seg.p2.y - t->seg.p1.y);
        for (lPOINT* p : {&t->seg.p1, &t->seg.p2})
            (vertical ? p->x : p->y) += d;
        return before;
    }
    static double distance_to_segment(lPOINT p, const END_PTS& s) {
        const double dx = double(s.p2.x) - s.p1.x, dy = double(s.p2.y) - s.p1.y;
        const double l2 = dx * dx + dy * dy;
        // Position of the foot of the perpendicular along the segment, 0 at p1 and 1 at p2.
        // Clamping makes points past an end measure to that end: for (0, 0) to (10, 0) and the
        // point (13, 4), 1.3 becomes 1 and the distance is 5. A segment of zero length uses p1.
        double t = l2 > 0 ? ((double(p.x) - s.p1.x) * dx + (double(p.y) - s.p1.y) * dy) / l2 : 0;
        t = std::clamp(t, 0.0, 1.0);
        return std::hypot(s.p1.x + t * dx - p.x, s.p1.y + t * dy - p.y);
    }
    static constexpr const char* k_board = "gerbv/example/orcad/rs232_cm.top";
};

const int k_methods[] = {0, k_compare_copper, k_compare_raster};

TEST_F(LayerCompare, ALayerEqualsItsCopyWithEveryMethod) {
    const int32_t tolerance = int32_t(std::lround(0.5 * g_db_units_per_mil));
    for (int method : k_methods) {
        EXPECT_EQ(compare_layer_lists({1}, {2}, uint8_t(method), 50, tolerance), 0) << method;
        EXPECT_TRUE(g_marker_list.markers.empty()) << method;
        EXPECT_EQ(g_last_error_code, 0);
    }
}

TEST_F(LayerCompare, ATrackMovedTwoMilIsFoundByEveryMethodAtThatTrack) {
    TRACE_ITEM* t = longest_trace(2);
    ASSERT_NE(t, nullptr);
    // Both positions are kept because a marker may lie where layer 1 still has the track or where
    // layer 2 now has it.
    const END_PTS before = move_across(t, int32_t(std::lround(2 * g_db_units_per_mil)));
    const END_PTS after = t->seg;
    const int32_t tolerance = int32_t(std::lround(0.5 * g_db_units_per_mil));
    const double near = 30 * g_db_units_per_mil; // the trace's width and the move, generously
    for (int method : k_methods) {
        const int n = compare_layer_lists({1}, {2}, uint8_t(method), 50, tolerance);
        EXPECT_GE(n, 1) << method;
        if (method == k_compare_raster) {
            EXPECT_EQ(n, 1) << "one marker per pair";
        }
        // The list is not cleared between methods, so this also shows that each run replaces the
        // markers of the one before.
        EXPECT_EQ(int(g_marker_list.markers.size()), n);
        for (const GX_MARKER& m : g_marker_list.markers) {
            EXPECT_EQ(m.kind, 1);
            EXPECT_TRUE((m.layer == 1 && m.second_layer == 2) || (m.layer == 2 && m.second_layer == 1));
            const lPOINT p = m.location();
            EXPECT_LT(std::min(distance_to_segment(p, before), distance_to_segment(p, after)), near)
                << "method " << method << " marker at " << p.x << ", " << p.y;
        }
        EXPECT_TRUE(layer_compare_markers_current());
    }
    // The element method selects the two different tracks (one on each layer).
    EXPECT_EQ(compare_layer_lists({1}, {2}, 0, 50, tolerance), 2);
}

// Clipper's exclusive or of the two layers' chorded outlines; its pieces that hold a circle wider
// than the tolerance (non-empty when shrunk by half of it) are where the copper method must put
// its markers, one each.
ClipperLib::Paths layer_paths(int layer) {
    GRP_QT set;
    build_layer_set(set, layer, 3, nullptr, -1);
    ClipperLib::Paths paths = clipper_paths(set.groups.head);
    ClipperLib::Paths united;
    // Merges overlapping outlines of one layer into a single area before the layers are compared.
    ClipperLib::SimplifyPolygons(paths, united, ClipperLib::pftNonZero);
    return united;
}

TEST_F(LayerCompare, CopperMarkersAreTheWidePiecesOfClippersExclusiveOr) {
    TRACE_ITEM* t = longest_trace(2);
    ASSERT_NE(t, nullptr);
    move_across(t, int32_t(std::lround(2 * g_db_units_per_mil)));
    const int32_t tolerance = int32_t(std::lround(0.5 * g_db_units_per_mil));
    // The high stop-after count keeps the budget from cutting the number of markers short, since n
    // must equal the number of wide pieces.
    const int n = compare_layer_lists({1}, {2}, k_compare_copper, 1000, tolerance);
    ClipperLib::Clipper xor_op;
    xor_op.AddPaths(layer_paths(1), ClipperLib::ptSubject, true);
    xor_op.AddPaths(layer_paths(2), ClipperLib::ptClip, true);
    ClipperLib::PolyTree pieces;
    ASSERT_TRUE(xor_op.Execute(ClipperLib::ctXor, pieces, ClipperLib::pftNonZero,
                               ClipperLib::pftNonZero));
    std::vector<ClipperLib::Paths> wide;
    for (ClipperLib::PolyNode* node = pieces.GetFirst(); node; node = node->GetNext()) {
        // The walk visits nested nodes too. A hole is added with its outer contour below, while an
        // island inside a hole is an outer contour of its own and gets its own turn.
        if (node->IsHole())
            continue;
        ClipperLib::Paths piece{node->Contour};
        for (ClipperLib::PolyNode* hole : node->Childs)
            piece.push_back(hole->Contour);
        ClipperLib::ClipperOffset shrink(2.0, 0.05 * 16);
        shrink.AddPaths(piece, ClipperLib::jtRound, ClipperLib::etClosedPolygon);
        // Clipper's coordinates here are 16 to the database unit. With 1000 units to the mil the
        // tolerance is 500, so the piece shrinks by 16 * 497 / 2 = 3976 Clipper units on each
        // side.
        ClipperLib::Paths inner;
        // Half the tolerance less the 3 units of slack the inscribed circle test allows.
        shrink.Execute(inner, -16.0 * (tolerance - 3) / 2.0);
        if (!inner.empty())
            wide.push_back(piece);
    }
    // Without this, a run that found nothing on either side would pass as 0 equal to 0.
    ASSERT_FALSE(wide.empty());
    EXPECT_EQ(n, int(wide.size()));
    // Each piece can be claimed once, so a second marker in the same piece fails.
    std::vector<bool> taken(wide.size(), false);
    for (const GX_MARKER& m : g_marker_list.markers) {
        const lPOINT p = m.location();
        // Widened before scaling: 16 times a coordinate of 134217728 or more no longer fits in
        // int32_t.
        const ClipperLib::IntPoint q(ClipperLib::cInt(p.x) * 16, ClipperLib::cInt(p.y) * 16);
        bool inside = false;
        // PointInPolygon gives 0 only for a point outside; a marker on the contour itself gives -1
        // and counts as inside. Index 0 is the outer contour, pushed first above.
        for (size_t i = 0; i < wide.size() && !inside; ++i)
            if (!taken[i] && ClipperLib::PointInPolygon(q, wide[i][0]) != 0) {
                taken[i] = inside = true;
            }
        EXPECT_TRUE(inside) << "marker at " << p.x << ", " << p.y;
    }
}

TEST_F(LayerCompare, TheToleranceHasAFloorOfFiveUnits) {
    TRACE_ITEM* t = longest_trace(2);
    ASSERT_NE(t, nullptr);
    struct Case {
        int32_t move, tolerance;
        bool differs;
    };
    // A move of 4 stays under the floor even when the tolerance asked for is 0, and 60 exceeds the
    // floor but not a tolerance of 100.
    for (const Case& c : {Case{4, 0, false}, Case{4, 5, false}, Case{60, 0, true},
                          Case{60, 100, false}}) {
        // Put back after each case so that moves don't add up; otherwise the second case would be
        // 8 units off and exceed the floor.
        const END_PTS kept = t->seg;
        move_across(t, c.move);
        const int n = compare_layer_lists({1}, {2}, 0, 50, c.tolerance);
        EXPECT_EQ(n > 0, c.differs) << c.move << " " << c.tolerance << " gave " << n;
        t->seg = kept;
    }
}

TEST_F(LayerCompare, AStopAfterCountOfZeroIsRefusedAndTheBudgetStopsTheRun) {
    move_across(longest_trace(2), int32_t(std::lround(2 * g_db_units_per_mil)));
    // Refusal is -1, distinct from 0, which means that the layers are equal.
    EXPECT_EQ(compare_layer_lists({1}, {2}, 0, 0, 5), -1);
    EXPECT_EQ(g_last_error_code, 136);
    EXPECT_TRUE(g_marker_list.markers.empty());
    // The automation calls refuse a zero count, a negative tolerance and layer numbers outside 1
    // to 255 in the same way.
    EXPECT_EQ(CompareTwoLayersEx(1, 2, 0, 0, 0.5), -1);
    EXPECT_EQ(CompareTwoLayersEx(1, 2, 0, 5, -1.0), -1);
    EXPECT_EQ(CompareTwoLayersEx(0, 2, 0, 5, 0.5), -1);
    EXPECT_EQ(CompareTwoLayers(1, 256, 0), -1);
    EXPECT_EQ(compare_layer_lists({1}, {2}, 0, 1, 5), 1) << "a budget of one stops at the first";
    EXPECT_EQ(CompareTwoLayersEx(1, 2, 0, 50, 0.5), 2);
    EXPECT_EQ(CompareTwoLayers(1, 2, 0), 2);
}

TEST_F(LayerCompare, SavedMarkersListEveryDifference) {
    move_across(longest_trace(2), int32_t(std::lround(2 * g_db_units_per_mil)));
    const std::string path = folder.file("differences.txt");
    EXPECT_FALSE(SaveCompareLayersErrors(path.c_str())) << "no compare markers yet";
    // The moved track bares a strip along one side and covers one along the other, hence two
    // copper differences.
    ASSERT_EQ(compare_layer_lists({1}, {2}, k_compare_copper, 50, 500), 2);
    ASSERT_TRUE(SaveCompareLayersErrors(path.c_str()));
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    // Searching backwards from position 0 can match only at the start, so this tests the file's
    // first line.
    EXPECT_EQ(text.str().rfind("Korvath markers file V1\r\n", 0), 0u);
    EXPECT_NE(text.str().find("Count=2\r\n"), std::string::npos);
    g_marker_list.clear();
    EXPECT_FALSE(SaveCompareLayersErrors(path.c_str()));
}

TEST_F(LayerCompare, LayersArePairedByName) {
    // The pair must be found although the names differ in folder, letter case and a trailing
    // blank.
    LAYER_DESCRIPTORS[1].name = "rev1/Top.gbr";
    LAYER_DESCRIPTORS[2].name = "TOP.GBR ";
    EXPECT_EQ(compare_layers_by_name(), 0);
    move_across(longest_trace(2), int32_t(std::lround(4 * g_db_units_per_mil)));
    EXPECT_EQ(compare_layers_by_name(), 1);
    EXPECT_EQ(g_marker_list.markers.size(), 1u);
    ASSERT_NO_FATAL_FAILURE(import_gerber_test_copy(folder, k_board, 3));
    // With the drive prefix ignored, three layers now share one name and no single pair can be
    // formed, so the call fails. A layer with an empty name makes it fail too.
    LAYER_DESCRIPTORS[3].name = "c:top.gbr";
    EXPECT_EQ(compare_layers_by_name(), -1);
    LAYER_DESCRIPTORS[3].name = "";
    EXPECT_EQ(compare_layers_by_name(), -1);
}

TEST(LayerLists, ParseAndFormat) {
    std::vector<int> out;
    CString bad;
    // Commas and blanks both separate items, and a range includes both its ends. Formatting writes
    // the numbers out singly and doesn't fold them back into ranges.
    EXPECT_TRUE(parse_layer_list("1, 3 5-7", out, bad));
    EXPECT_EQ(out, (std::vector<int>{1, 3, 5, 6, 7}));
    EXPECT_EQ(layer_list_text(out), CString("1, 3, 5, 6, 7"));
    // In order: below the first layer, above the last, not a number, a range running backwards,
    // and a bad item after an empty one.
    for (const char* wrong : {"0", "256", "x", "3-1", "2,,q"}) {
        EXPECT_FALSE(parse_layer_list(wrong, out, bad)) << wrong;
        EXPECT_FALSE(bad.IsEmpty());
    }
    // An empty text is a valid list of no layers, not an error.
    EXPECT_TRUE(parse_layer_list("", out, bad));
    EXPECT_TRUE(out.empty());
}

} // namespace
