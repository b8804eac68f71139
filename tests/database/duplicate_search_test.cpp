/*
 * Tests the two searches that hand surplus elements to a callback: one for exact duplicates, one
 * for pads lying within a tolerance of each other. Helpers build elements in chosen tables and
 * layers, the search sets the global walk cursor to each element it hands over, and the callback's
 * return value decides whether that element is kept or deleted. Tables of small cases check both
 * the number handed over and what remains in the database. The last fixture loads a real board
 * layer twice and compares the handed elements with a separate count by key.
 */
#include "database/duplicate_search.h"

#include "database/DCODE_TABLE.h"
#include "database/LYDESC.h"
#include "database/aperture_services.h"
#include "database/element_insert.h"
#include "geometry/lARC.h"
#include "gerber_nc_import/IMPORT_OPTIONS.h"
#include "gerber_nc_import/import_dispatch.h"
#include "support/database_test_env.h"
#include "support/foundation_units_scope.h"

#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <tuple>
#include <vector>

namespace {

// D code `number` with the shape and size; its slot.
int dcode(int number, int32_t size, int shape = k_shape_circle) {
    // A failed definition is reported with EXPECT, since the ASSERT macros cannot be used in a
    // function that returns a value.
    APERTURE a;
    a.reset(shape);
    a.x = size;
    a.y = shape == k_shape_circle ? 0 : size;
    EXPECT_TRUE(define_dcode(a, number));
    return dcode_slot_of(number);
}

// The region comes first, because add_pad_item takes only a point and relies on the region just
// opened for layer and aperture.
void pad(int table, int layer, int sublayer, int slot, int x, int y) {
    EL_PLACE{table, layer, sublayer}.add_region(KIND_PAD, slot);
    add_pad_item(lPOINT(x, y));
}

void trace(int table, int layer, int sublayer, int slot, END_PTS s) {
    EL_PLACE{table, layer, sublayer}.add_region(KIND_TRACE, slot);
    add_trace_item(s);
}

// The start and end are offsets from the centre: (50000, 0) about (100, 100) means the point
// (50100, 100). update_quadrants derives its value from these fields, so it runs after they are
// set and before the arc is added.
void arc(int slot, lPOINT centre, lPOINT start, lPOINT end, int32_t r) {
    EL_PLACE{1, 1, 1}.add_region(KIND_ARC, slot);
    lARC a;
    a.centre = centre;
    a.start = start;
    a.end = end;
    a.radius = r;
    a.update_quadrants();
    EXPECT_TRUE(add_arc_item(a));
}

// Work happens in table 1, which the search covers when no walk scope is given; a pad in table 0
// is not found that way.
class DuplicateSearch : public DatabaseTestEnv {
protected:
    void SetUp() override {
        DatabaseTestEnv::SetUp();
        clear_dcode_table();
    }
    // Elements are cleared before the D codes, whose slots their regions refer to.
    void TearDown() override {
        clear_database(true, true);
        clear_dcode_table();
        DatabaseTestEnv::TearDown();
    }

    // Runs the duplicate search with an operation that deletes without undo; the number of
    // elements handed to it.
    static int delete_duplicates() {
        return find_duplicate_elements([] { return ACT_DISCARD; });
    }

    // Counts items of any kind in table 1, so comparing it before and after a search shows how
    // many were really deleted.
    static int selected_count() {
        int n = 0;
        for (int l = 1; l <= ELEMENT_TABLES[1].highest_layer; ++l)
            for (SUBLAYER* s = ELEMENT_TABLES[1].layers[l].head; s; s = s->next)
                for (REGION* r = s->first; r; r = r->next)
                    n += r->item_count();
        return n;
    }
};

// The elements are built by a function run inside the test, because parameters are created before
// SetUp has prepared the database.
struct DUPLICATE_CASE {
    const char* name;
    std::function<void()> build;
    int handed; // elements passed to the operation
};

class DuplicateCases : public DuplicateSearch,
                       public ::testing::WithParamInterface<DUPLICATE_CASE> {};

// The return value and the drop in the element count are checked separately, so a search that
// reports deletions without making them fails.
TEST_P(DuplicateCases, PassesAllButOneOfEachSet) {
    GetParam().build();
    const int before = selected_count();
    EXPECT_EQ(delete_duplicates(), GetParam().handed);
    EXPECT_EQ(selected_count(), before - GetParam().handed);
}

constexpr int32_t k_r = 50000;

INSTANTIATE_TEST_SUITE_P(
    Table, DuplicateCases,
    ::testing::Values(DUPLICATE_CASE{"TwoPadsOneDcode",
                                     [] {
                                         const int d10 = dcode(10, 1000);
                                         pad(1, 1, 0, d10, 5, 5);
                                         pad(1, 1, 0, d10, 5, 5);
                                     },
                                     1},
                      DUPLICATE_CASE{"EqualAperturesOfTwoDcodes",
                                     [] {
                                         // Equality goes by the aperture's shape and size, not by
                                         // D code number, and a different layer does not separate
                                         // the pads.
                                         pad(1, 1, 0, dcode(10, 1000), 5, 5);
                                         pad(1, 2, 0, dcode(11, 1000), 5, 5);
                                     },
                                     1},
                      DUPLICATE_CASE{"DifferentApertures",
                                     [] {
                                         // Same position and same size in x, but a circle and a
                                         // square, so neither pad repeats the other.
                                         pad(1, 1, 0, dcode(10, 1000), 5, 5);
                                         pad(1, 1, 0, dcode(11, 1000, k_shape_square), 5, 5);
                                     },
                                     0},
                      DUPLICATE_CASE{"ThreeEqualPads",
                                     [] {
                                         // The three pads at (-7, 3) lie on sublayers 0, 1 and 2
                                         // and still form one set, so 3 - 1 = 2 are handed over.
                                         // The pad one unit away stays out of it.
                                         const int d10 = dcode(10, 1000);
                                         for (int i = 0; i < 3; ++i)
                                             pad(1, 1, i, d10, -7, 3);
                                         pad(1, 1, 0, d10, -7, 4);
                                     },
                                     2},
                      DUPLICATE_CASE{"ReversedTraces",
                                     [] {
                                         // A trace has no direction: swapping its ends gives the
                                         // same element.
                                         const int d10 = dcode(10, 1000);
                                         trace(1, 1, 0, d10, END_PTS(0, 0, 5, 0));
                                         trace(1, 1, 0, d10, END_PTS(5, 0, 0, 0));
                                     },
                                     1},
                      DUPLICATE_CASE{"PadAndTraceAtOnePoint",
                                     [] {
                                         // The trace starts on the pad and shares its D code, so
                                         // only the kind and the second end keep them apart.
                                         const int d10 = dcode(10, 1000);
                                         pad(1, 1, 0, d10, 0, 0);
                                         trace(1, 1, 0, d10, END_PTS(0, 0, 0, 1));
                                     },
                                     0},
                      DUPLICATE_CASE{"EqualArcs",
                                     [] {
                                         const int d10 = dcode(10, 1000);
                                         arc(d10, {100, 100}, {k_r, 0}, {0, -k_r}, k_r);
                                         arc(d10, {100, 100}, {k_r, 0}, {0, -k_r}, k_r);
                                     },
                                     1},
                      DUPLICATE_CASE{"ArcsOfOppositeDirection",
                                     [] {
                                         // Unlike a trace, an arc changes when its ends are
                                         // swapped. Arcs run clockwise, so east to south is a
                                         // quarter turn and south to east the other three
                                         // quarters.
                                         const int d10 = dcode(10, 1000);
                                         arc(d10, {100, 100}, {k_r, 0}, {0, -k_r}, k_r);
                                         arc(d10, {100, 100}, {0, -k_r}, {k_r, 0}, k_r);
                                     },
                                     0},
                      DUPLICATE_CASE{"NothingSelected", [] { pad(0, 1, 0, dcode(10, 1000), 0, 0); },
                                     0}),
    [](const ::testing::TestParamInfo<DUPLICATE_CASE>& info) {
        return std::string(info.param.name);
    });

// Regression: entries were marked by negating item pointers compared as signed 32-bit values,
// which on 64-bit addresses marks and deletes the wrong elements. Many pads at distinct heap
// addresses: exactly the duplicates go, every distinct position stays once.
TEST_F(DuplicateSearch, DuplicateMarksAreFlagsBesideTheHandle) {
    const int d10 = dcode(10, 1000);
    // Each x from 0 to 49 gets 10 pads spread over three layers. One of each ten stays, so 50 * 9
    // = 450 are handed over.
    for (int i = 0; i < 500; ++i)
        pad(1, 1 + i % 3, i % 2, d10, i % 50, 0);
    EXPECT_EQ(delete_duplicates(), 450);
    std::vector<int> seen(50, 0);
    for (int l = 1; l <= 3; ++l)
        for (SUBLAYER* s = ELEMENT_TABLES[1].layers[l].head; s; s = s->next)
            for (REGION* r = s->first; r; r = r->next)
                for (ITEM_LINK* it = r->first_item(); it; it = it->next)
                    ++seen[static_cast<PAD_ITEM*>(it)->pos.x];
    // Which pad of a set survives is left open; the check is that exactly one does at each
    // position.
    for (int x = 0; x < 50; ++x)
        EXPECT_EQ(seen[x], 1) << x;
}

struct COINCIDENT_CASE {
    const char* name;
    int32_t tolerance;
    int handed;
    int32_t kept_size; // aperture size of the pad at the origin cluster that stays; 0: both stay
};

class CoincidentCases : public DuplicateSearch,
                        public ::testing::WithParamInterface<COINCIDENT_CASE> {};

// 1 mm and 2 mm pads 0.01 mm apart, in units of 10 um-ish steps: 100000 and 200000 units, 1000
// apart, tolerance 5000 or 0.
TEST_P(CoincidentCases, KeepsTheLargestPad) {
    // The sizes differ, so these pads are not duplicates in the sense of the other search. Only
    // the distance between their centres and the tolerance matter here.
    const int small = dcode(10, 100000);
    const int large = dcode(11, 200000);
    pad(1, 1, 0, small, 0, 0);
    pad(1, 1, 0, large, 1000, 0);
    std::vector<int32_t> sizes;
    const int count = find_coincident_pads(
        [&] {
            // The size is read through the walk cursor before ACT_DISCARD is returned, while the
            // element still exists.
            sizes.push_back(aperture_of_slot(g_walk_cursor.region->slot)->x);
            return ACT_DISCARD;
        },
        GetParam().tolerance);
    EXPECT_EQ(static_cast<int>(sizes.size()), GetParam().handed);
    EXPECT_EQ(count, GetParam().handed);
    // A nonzero kept_size means one pad must remain. The handed pad has to be the 100000 one,
    // which leaves the 200000 one in place.
    if (GetParam().kept_size) {
        ASSERT_EQ(selected_count(), 1);
        EXPECT_EQ(sizes, std::vector<int32_t>{100000});
    } else {
        EXPECT_EQ(selected_count(), 2);
    }
}

// The pads are 1000 apart, so tolerances 1000 and 999 fix the limit as inclusive.
INSTANTIATE_TEST_SUITE_P(Table, CoincidentCases,
                         ::testing::Values(COINCIDENT_CASE{"WithinTolerance", 5000, 1, 200000},
                                           COINCIDENT_CASE{"ZeroTolerance", 0, 0, 0},
                                           COINCIDENT_CASE{"ToleranceJustReaches", 1000, 1, 200000},
                                           COINCIDENT_CASE{"ToleranceJustShort", 999, 0, 0}),
                         [](const ::testing::TestParamInfo<COINCIDENT_CASE>& info) {
                             return std::string(info.param.name);
                         });

// The operation may add elements that the handing walk meets later (here a copy of each handed
// pad on a later layer): they were never searched, so they are not handed over, and the
// elements after them are still recognised.
TEST_F(DuplicateSearch, ElementsAddedDuringTheSearchAreNotHanded) {
    // The copies go to layer 2, between the pairs on layers 1 and 4. The walk therefore meets the
    // first copy before it reaches the second pair, which must still be recognised.
    const int d10 = dcode(10, 1000);
    pad(1, 1, 0, d10, 5, 5);
    pad(1, 1, 0, d10, 5, 5);
    pad(1, 4, 0, d10, 7, 7);
    pad(1, 4, 0, d10, 7, 7);
    int calls = 0;
    const int handed = find_duplicate_elements([&] {
        ++calls;
        EXPECT_TRUE(g_walk_cursor.copy_to(1, 2));
        return ACT_KEEP;
    });
    EXPECT_EQ(handed, 2);
    EXPECT_EQ(calls, 2);
    // Both copies were really made, one for each pair, so the count of two calls was not reached
    // by the copying having failed.
    EXPECT_EQ(ELEMENT_TABLES[1].layers[2].head->first->item_count(), 2);
}

TEST_F(DuplicateSearch, EmptySelectionCallsNothing) {
    int calls = 0;
    const auto op = [&] {
        ++calls;
        return ACT_KEEP;
    };
    EXPECT_EQ(find_duplicate_elements(op), 0);
    EXPECT_EQ(find_coincident_pads(op, 100), 0);
    EXPECT_EQ(calls, 0);
}

} // namespace

namespace {

// Two copies of real copper layers loaded together: the search hands over exactly the elements
// that a plain model says repeat (a multiset keyed by kind, aperture and normalised geometry,
// apertures grouped by comparing every slot with every other).
class DuplicateSearchOnBoards : public DatabaseTestEnv,
                                public ::testing::WithParamInterface<const char*> {
protected:
    // Layer descriptions and apertures are global, so they are reset here and again in TearDown to
    // keep one board's import from affecting the next test.
    void SetUp() override {
        DatabaseTestEnv::SetUp();
        clear_aperture_tables();
        install_tool_diameters();
        for (int layer = 0; layer < 256; ++layer)
            reset_layer_desc(layer);
        g_verbosity = 0;
    }
    void TearDown() override {
        clear_database(true, true);
        clear_aperture_tables();
        for (int layer = 0; layer < 256; ++layer)
            reset_layer_desc(layer);
        DatabaseTestEnv::TearDown();
    }
    UnitsScope units{1000, 0};
};

using MODEL_KEY = std::tuple<int, int, std::vector<int32_t>>;

// The group number is the first slot met of a set of equal apertures, so it depends on the order
// of calls made with one map. If slots 3 and 7 are equal and 3 comes first, both get group 3.
MODEL_KEY model_key(const REGION* r, const ITEM_LINK* item, std::map<int, int>& group_of_slot) {
    auto found = group_of_slot.find(r->slot);
    if (found == group_of_slot.end()) {
        int group = r->slot;
        const APERTURE* a = aperture_of_slot(r->slot);
        for (const auto& [slot, g] : group_of_slot) {
            const APERTURE* b = aperture_of_slot(slot);
            // slot == g limits the comparison to the first slot of each group. A slot without an
            // aperture matches nothing and keeps its own number.
            if (a && b && slot == g && a->same_as(*b, 0.0)) {
                group = g;
                break;
            }
        }
        found = group_of_slot.emplace(r->slot, group).first;
    }
    std::vector<int32_t> g;
    const auto sorted_pair = [&](lPOINT p, lPOINT q) {
        // Ordering the ends by x, then y, gives both directions of a trace one key: (5, 0)-(0, 0)
        // becomes 0, 0, 5, 0.
        if (std::tie(q.x, q.y) < std::tie(p.x, p.y))
            std::swap(p, q);
        g.insert(g.end(), {p.x, p.y, q.x, q.y});
    };
    if (r->kind == KIND_PAD) {
        const lPOINT p = static_cast<const PAD_ITEM*>(item)->pos;
        g = {p.x, p.y};
    } else if (r->kind == KIND_TRACE) {
        const END_PTS& s = static_cast<const TRACE_ITEM*>(item)->seg;
        sorted_pair(s.p1, s.p2);
    } else {
        // This branch takes whatever is neither pad nor trace as an arc, so callers must pass no
        // other kind. Sorting the ends loses the direction, which is why bits of quadrants join
        // the centre in the key.
        const lARC& a = static_cast<const ARC_ITEM*>(item)->arc;
        g = {a.quadrants & 31, a.centre.x, a.centre.y};
        sorted_pair(a.start, a.end);
    }
    return {r->kind, found->second, g};
}

TEST_P(DuplicateSearchOnBoards, PassesExactlyTheRepeats) {
    const std::string path = std::string(QUILLON_TESTDATA_DIR) + "/" + GetParam();
    ASSERT_TRUE(std::filesystem::exists(path)) << "missing test file " << path;
    for (int layer = 1; layer <= 2; ++layer) {
        // The options are global, so they are set afresh before each import and both copies are
        // read with the same settings.
        init_gerber_options(g_import_options, true);
        g_import_kind = 0;
        ASSERT_TRUE(import_gerber_file(path.c_str(), layer)) << g_last_error_text.str();
    }
    // The model: every pad, trace and arc of tables 0 and 1, counted by key.
    std::map<int, int> groups;
    std::map<MODEL_KEY, int> counts;
    int elements = 0;
    for (int t = 0; t < 2; ++t)
        for (int l = 1; l <= ELEMENT_TABLES[t].highest_layer; ++l)
            for (SUBLAYER* s = ELEMENT_TABLES[t].layers[l].head; s; s = s->next)
                for (REGION* r = s->first; r; r = r->next)
                    if (r->kind <= KIND_ARC && r->is_visible())
                        for (ITEM_LINK* it = r->first_item(); it; it = it->next) {
                            ++counts[model_key(r, it, groups)];
                            ++elements;
                        }
    // Without this an import that produced nothing would pass, since every count below would be
    // zero.
    ASSERT_GT(elements, 10);
    std::map<MODEL_KEY, int> passed;
    std::map<int, int> groups2;
    // ACT_KEEP leaves the database as the model counted it. The displayed scope is needed because
    // the model takes in tables 0 and 1, not just table 1.
    const int handed = find_duplicate_elements(
        [&] {
            ++passed[model_key(g_walk_cursor.region, g_walk_cursor.item, groups2)];
            return ACT_KEEP;
        },
        EDIT_WALK_DISPLAYED);
    int expected = 0;
    for (const auto& [key, n] : counts) {
        // All but one element of each key must be handed over: a shape drawn twice in the file
        // occurs 4 times after two loads and gives 3. A key that occurs once must be absent from
        // passed.
        expected += n - 1;
        const auto it = passed.find(key);
        EXPECT_EQ(it == passed.end() ? 0 : it->second, n - 1);
    }
    // The loop looks only at keys the model knows; the total also catches elements handed over
    // under any other key.
    EXPECT_EQ(handed, expected);
    // With the file loaded twice, each key should occur at least twice, so at least half of the
    // elements are repeats.
    EXPECT_GE(handed, elements / 2);
}

INSTANTIATE_TEST_SUITE_P(Shared, DuplicateSearchOnBoards,
                         ::testing::Values("tracespace/boards/arduino-uno/arduino-uno.cmp",
                                           "tracespace/boards/arduino-uno/arduino-uno.sol",
                                           "gerbv/example/hellboard/hellboard.front.gbr"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             // The full file name is used, not the stem, because two of the
                             // boards' files differ only in their extension.
                             std::string name =
                                 std::filesystem::path(info.param).filename().string();
                             for (char& c : name)
                                 if (!std::isalnum(static_cast<unsigned char>(c)))
                                     c = '_';
                             return name;
                         });

} // namespace
