// Touching elements: a chain A-B-C found in breadth-first order, stroked outlines that touch
// against boxes that only overlap, a pad inside a polygon against a pad on its hole's edge, a
// thermal pad whose outline has several groups, and candidates of other layers.

#include "database/DBP.h"
#include "database/ELEMENT_TABLE.h"
#include "database/EL_PLACE.h"
#include "database/THERMAL_PARAMS.h"
#include "database/VIEW_WINDOW.h"
#include "database/element_insert.h"
#include "database/element_items.h"
#include "database/element_walks.h"
#include "geometry/lPOLY.h"
#include "geometry/lPOLYGROUP.h"
#include "geometry/lPOLYGROUP_CHAIN.h"
#include "polyops/element_outlines.h"
#include "support/boolean_engine_guard.h"
#include "support/database_test_dcode.h"
#include "support/foundation_test_folder.h"
#include "support/geos_polygons.h"
#include "support/imported_test_copy.h"
#include "support/nc_import_env.h"
#include "view/touching_elements.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>
#include <utility>
#include <vector>

namespace {

// Builds small layouts by hand and asks collect_touching_elements which of them connect to a start
// element. The helpers trace, pad and polygon each insert one element into table 0 and return its
// DBP, which the tests then use as candidate, as start and as expected result. The circle and
// thermal apertures are defined in SetUp, after the base class has prepared the environment.
class TouchingElements : public NcImportEnv {
protected:
    void SetUp() override {
        NcImportEnv::SetUp();
        round_ = define_test_dcode(10, k_shape_circle, 100, 0);
        THERMAL_PARAMS t;
        t.outer = 4000;
        t.inner = 2400;
        t.cut = 400;
        APERTURE thermal;
        ASSERT_TRUE(make_thermal_aperture(thermal, t));
        ASSERT_TRUE(define_dcode(thermal, 11));
        // Regions take a slot, not a D-code number, so 11 is translated here before pad can use
        // it.
        thermal_ = dcode_slot_of(11);
    }
    // add_region must come first, because add_trace_item gets no layer or aperture of its own. The
    // insert leaves g_walk_cursor on the new item, and returning it by value keeps the result when
    // later inserts move the cursor.
    DBP trace(int layer, END_PTS s) {
        EL_PLACE{0, layer, 1}.add_region(KIND_TRACE, round_);
        add_trace_item(s);
        ELEMENT_TABLES[0].raise_highest(layer);
        return g_walk_cursor;
    }
    DBP pad(int layer, int slot, lPOINT p) {
        EL_PLACE{0, layer, 1}.add_region(KIND_PAD, slot);
        add_pad_item(p);
        ELEMENT_TABLES[0].raise_highest(layer);
        return g_walk_cursor;
    }
    // A null hole gives a solid rectangle. The group is allocated here and handed to
    // add_polygon_item, so nothing here deletes it; NO_SLOT is used because a polygon has no
    // aperture.
    DBP polygon(int layer, lRECT outline, const lRECT* hole) {
        EL_PLACE{0, layer, 1}.add_region(KIND_POLYGON, NO_SLOT);
        auto* g = new lPOLYGROUP(lPOLY(outline));
        if (hole)
            g->add_hole(new lPOLY(*hole));
        g->orient(true);
        add_polygon_item(g);
        ELEMENT_TABLES[0].raise_highest(layer);
        return g_walk_cursor;
    }
    // Identifies an element by its region and item pointers and drops the order, for tests where
    // only membership matters.
    static std::set<std::pair<REGION*, ITEM_LINK*>> as_set(const std::vector<DBP>& v) {
        std::set<std::pair<REGION*, ITEM_LINK*>> out;
        for (const DBP& e : v)
            out.insert({e.region, e.item});
        return out;
    }
    // collect_touching_elements cuts the vector down to the result in place, so the candidates are
    // taken by value and the caller's list stays whole.
    static std::vector<DBP> touching(std::vector<DBP> candidates, const DBP& start) {
        collect_touching_elements(candidates, start);
        return candidates;
    }
    EngineGuard engine;
    int round_ = 0, thermal_ = 0;
};

TEST_F(TouchingElements, ChainIsFoundBreadthFirst) {
    const DBP a = trace(1, END_PTS(0, 0, 1000, 0));
    const DBP b = trace(1, END_PTS(1000, 0, 1000, 1000));
    const DBP c = trace(1, END_PTS(1000, 1000, 2000, 1000));
    const DBP far = trace(1, END_PTS(0, 5000, 1000, 5000));
    // The start is passed last and C first, so the input order cannot produce the expected one by
    // chance. A and B may come in either order, but C must follow both.
    const auto found = touching({c, far, b, a}, a);
    ASSERT_EQ(found.size(), 3u);
    EXPECT_EQ(found[2], c) << "C is reached through B only";
    EXPECT_TRUE((found[0] == a && found[1] == b) || (found[0] == b && found[1] == a));
}

// Each stroke reaches 50 to either side of its centre line, so two parallel ones meet at a centre
// distance of up to 100: c at 100 is in, b at 150 is out.
TEST_F(TouchingElements, StrokesMustTouchNotOnlyTheirBoxes) {
    const DBP a = trace(1, END_PTS(0, 0, 1000, 0));
    // Parallel, 150 apart: the outlines of width 100 stay 50 apart, the grown boxes overlap.
    const DBP b = trace(1, END_PTS(0, 150, 1000, 150));
    // 100 apart: the outlines touch.
    const DBP c = trace(1, END_PTS(0, -100, 1000, -100));
    const auto found = touching({a, b, c}, a);
    EXPECT_EQ(as_set(found), as_set({a, c}));
}

// Contact means that outlines meet, not that areas overlap. The pad at (2000, 2000) lies wholly in
// the copper and crosses no edge; the one at (4000, 5000) spans x 3950 to 4050 and so crosses the
// hole's edge at x = 4000.
TEST_F(TouchingElements, PadInsideAPolygonIsNotConnectedButOneOnItsHoleEdgeIs) {
    const lRECT hole(4000, 4000, 6000, 6000);
    const DBP plane = polygon(1, lRECT(0, 0, 10000, 10000), &hole);
    const DBP inside = pad(1, round_, {2000, 2000});
    const DBP on_hole = pad(1, round_, {4000, 5000});
    const auto found = touching({plane, inside, on_hole}, plane);
    EXPECT_EQ(as_set(found), as_set({plane, on_hole}));
}

TEST_F(TouchingElements, ThermalPadWithSeveralGroupsIsFound) {
    const DBP t = pad(1, thermal_, {0, 0});
    lPOLYGROUP_CHAIN outline;
    ELEMENT_OUTLINER().add_item(*t.region, t.item, lPOINT(0, 0), outline);
    int groups = 0;
    for (lPOLYGROUP* g = outline.head; g; g = g->next)
        ++groups;
    // Stops the test if the outline is a single group, since the rest would then pass without
    // covering the case it is for.
    ASSERT_GT(groups, 1) << "the thermal's outline should have several groups";
    // Two traces passing over the ring's top and bottom (clear of the centre's cuts' reach
    // along the whole chord), 300 apart: they meet each other only through the thermal.
    const DBP a = trace(1, END_PTS(-5000, 1500, 5000, 1500));
    // The centre lines are 3000 apart and the strokes 100 wide, so a and b cannot touch directly.
    // Finding b needs the groups crossed by both traces to count as one element.
    const DBP b = trace(1, END_PTS(-5000, -1500, 5000, -1500));
    const auto found = touching({a, t, b}, a);
    ASSERT_EQ(found.size(), 3u);
    EXPECT_EQ(found[2], b) << "b is reached through the thermal only";
}

// The collector does not compare layers; the caller limits it through the candidate list. The
// trace on layer 2 bridges x = 1000 to 2000, so c is reached with it and lost without it.
TEST_F(TouchingElements, OnlyTheCandidatesGivenTakePart) {
    const DBP a = trace(1, END_PTS(0, 0, 1000, 0));
    const DBP b = trace(2, END_PTS(1000, 0, 2000, 0));
    const DBP c = trace(1, END_PTS(2000, 0, 3000, 0));
    EXPECT_EQ(touching({a, c}, a), (std::vector<DBP>{a}));
    EXPECT_EQ(touching({a, b, c}, a).size(), 3u);
}

} // namespace

namespace {

// Real copper layers: the elements found from a start element equal its connected component
// under "the boundaries of the two outlines intersect" as GEOS computes it, and the tool's form
// never reaches another layer.
class TouchingRealBoard : public NcImportEnv {
protected:
    EngineGuard engine;
    // Supplies the context for the GEOS calls. As a fixture member it outlives the geometries,
    // which the test body destroys itself.
    GeosContext geos;
};

// Walk callback: context is the vector to fill, and returning true keeps the walk going. Kinds
// above KIND_POLYGON are skipped.
bool collect_element(void* context) {
    if (g_walk_cursor.kind() <= KIND_POLYGON)
        static_cast<std::vector<DBP>*>(context)->push_back(g_walk_cursor);
    return true;
}

TEST_F(TouchingRealBoard, ComponentsEqualGeosAndStayOnTheirLayer) {
    TestFolder folder;
    ASSERT_NO_FATAL_FAILURE(import_gerber_test_copy(folder, "gerbv/example/orcad/rs232_cm.top", 1));
    ASSERT_NO_FATAL_FAILURE(import_gerber_test_copy(folder, "gerbv/example/orcad/rs232_cm.bot", 2));
    std::vector<DBP> elements;
    layer_walk_items(ELEMENT_TABLES[0].layers[1], collect_element, &elements);
    ASSERT_GT(elements.size(), 50u);
    // Each element's boundary as one GEOS geometry (all groups of its outline).
    ELEMENT_OUTLINER outliner;
    std::vector<GEOSGeometry*> boundaries;
    for (const DBP& e : elements) {
        lPOLYGROUP_CHAIN outline;
        outliner.add_item(*e.region, e.item, lPOINT(0, 0), outline);
        std::vector<GEOSGeometry*> parts;
        for (lPOLYGROUP* g = outline.head; g; g = g->next)
            if (!g->is_empty())
                parts.push_back(geos_polygon(geos.ctx, *g));
        // The collection takes ownership of the parts, so destroying multi frees them too;
        // destroying them singly would free them twice. The pointer array stays with the vector.
        GEOSGeometry* multi = GEOSGeom_createCollection_r(geos.ctx, GEOS_MULTIPOLYGON, parts.data(),
                                                          unsigned(parts.size()));
        // The boundary is a new geometry, independent of multi. Comparing boundaries instead of
        // areas keeps an element that lies inside another from counting as touching.
        boundaries.push_back(GEOSBoundary_r(geos.ctx, multi));
        GEOSGeom_destroy_r(geos.ctx, multi);
    }
    // Union-find over the pairs whose boundaries meet.
    std::vector<size_t> parent(elements.size());
    for (size_t i = 0; i < parent.size(); ++i)
        parent[i] = i;
    // Finds the representative and shortens the path on the way back: with parents 3 to 2 to 1,
    // root(3) leaves 3 pointing straight at 1. It is a std::function because the lambda calls
    // itself.
    std::function<size_t(size_t)> root = [&](size_t i) {
        return parent[i] == i ? i : parent[i] = root(parent[i]);
    };
    // The extent test spares most far-apart pairs the costly GEOS call. The result is compared
    // with 1 because GEOS returns 2 on an error, which would otherwise count as true.
    for (size_t i = 0; i < elements.size(); ++i)
        for (size_t j = i + 1; j < elements.size(); ++j)
            if (!elements[i].extent(true).is_disjoint(elements[j].extent(true)) &&
                GEOSIntersects_r(geos.ctx, boundaries[i], boundaries[j]) == 1)
                parent[root(i)] = root(j);
    for (GEOSGeometry* b : boundaries)
        GEOSGeom_destroy_r(geos.ctx, b);
    size_t largest = 0;
    // Every seventh element serves as a start, which samples the layer without a full run per
    // element.
    for (size_t start = 0; start < elements.size(); start += 7) {
        std::set<std::pair<REGION*, ITEM_LINK*>> expected;
        for (size_t j = 0; j < elements.size(); ++j)
            if (root(j) == root(start))
                expected.insert({elements[j].region, elements[j].item});
        // A fresh copy for each start, since the call reduces the list to the elements it found.
        std::vector<DBP> found = elements;
        collect_touching_elements(found, elements[start]);
        std::set<std::pair<REGION*, ITEM_LINK*>> got;
        for (const DBP& e : found)
            got.insert({e.region, e.item});
        EXPECT_EQ(got, expected) << "from element " << start << " "
                                 << elements[start].description().GetString();
        largest = std::max(largest, got.size());
    }
    // Without a component of at least three elements, the comparisons could all pass on isolated
    // ones.
    EXPECT_GT(largest, 2u);
    // The tool's form from an element of layer 1 selects nothing of layer 2.
    g_view_window.previous_centre = elements.front().first_point();
    EXPECT_GT(select_touching_at_cursor(), 0);
    // Table 1 holds the selection: it must have gained elements on layer 1 and none on layer 2,
    // although both layers are loaded.
    EXPECT_EQ(ELEMENT_TABLES[1].layers[2].count_elements(), 0);
    EXPECT_GT(ELEMENT_TABLES[1].layers[1].count_elements(), 0);
}

} // namespace
