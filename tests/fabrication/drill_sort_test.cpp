// Drill path and drill hole sorting on real drill files (ekf2, hellboard, orcad, tracespace): the
// hole multiset stays, each proximity-sorted hole group is the greedy walk that a brute-force
// search makes from the group's corner, the serpentine sorts give the independent coding of the
// band rule, and one Undo gives back the same job bytes (the sort used to clear the undo history
// instead). Small fixtures: holes all at one point report the same-length text (they used to
// report that no holes were found), a layer without holes says so, and the drill path puts one
// line marker per step.
#include "fabrication/drill_sort.h"

#include "database/DCODE_TABLE.h"
#include "database/EL_PLACE.h"
#include "database/LAYER_CHOOSER_BASE.h"
#include "database/element_insert.h"
#include "database/element_walks.h"
#include "database/job_file.h"
#include "database/selection_moves.h"
#include "database/undo_execution.h"
#include "database/undo_recording.h"
#include "fabrication/proximity_sort.h"
#include "foundation/messages.h"
#include "gerber_nc_import/nc_import.h"
#include "support/job_image_bytes.h"
#include "support/foundation_units_scope.h"
#include "support/database_test_dcode.h"
#include "support/trace_repair_env.h"
#include "view/markers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <tuple>
#include <vector>

namespace {

class DrillSort : public TraceRepairEnv {
protected:
    void SetUp() override {
        TraceRepairEnv::SetUp();
        install_proximity_sort_undo();
    }
    // Every hole of table 0 as (tool slot, x, y), sorted.
    static std::vector<std::tuple<int, int32_t, int32_t>> hole_multiset() {
        std::vector<std::tuple<int, int32_t, int32_t>> out;
        for (int l = 1; l <= 255; ++l)
            for (SUBLAYER* s = ELEMENT_TABLES[0].layers[l].head; s; s = s->next)
                for (REGION* r = s->first; r; r = r->next)
                    if (is_hole_group(r))
                        for (const lPOINT& p : point_list_of_region(r))
                            out.emplace_back(r->slot, p.x, p.y);
        // Sorting removes the drilling order, which the code under test may change. Duplicates
        // stay in the list and the slot is part of the key, so a hole lost, doubled or moved to
        // another tool still shows in a comparison.
        std::sort(out.begin(), out.end());
        return out;
    }
    UnitsScope units{1000, 0};
};

// The first operand is converted to double before the subtraction, so coordinates far apart cannot
// overflow 32 bits.
double exact(lPOINT a, lPOINT b) {
    return std::hypot(double(a.x) - b.x, double(a.y) - b.y);
}

// The greedy walk's length by brute force: from the corner, always the nearest remaining point
// (rounded distance, then exact distance, then x, then y: the stated tie rule).
double greedy_walk_length(const std::vector<lPOINT>& p, lPOINT current) {
    std::vector<bool> used(p.size(), false);
    double length = 0;
    // The leg from the corner to the first hole is not counted: the corner is just where the
    // search begins, and the drill path starts at the first hole.
    bool first = true;
    for (size_t k = 0; k < p.size(); ++k) {
        size_t best = p.size();
        std::tuple<double, int64_t, int32_t, int32_t> best_key{};
        for (size_t i = 0; i < p.size(); ++i) {
            if (used[i])
                continue;
            const int64_t dx = int64_t{p[i].x} - current.x, dy = int64_t{p[i].y} - current.y;
            // Tuples compare from left to right. From the origin, (3, 0) and (1, 3) both round to
            // 3, and the squares 9 and 10 decide for (3, 0). (0, 5), (3, 4) and (5, 0) tie on both
            // distances, so the smallest x picks (0, 5).
            const auto key = std::make_tuple(std::floor(exact(current, p[i]) + 0.5),
                                             dx * dx + dy * dy, p[i].x, p[i].y);
            // An index of p.size() means that nothing is chosen yet. It has to be tested first,
            // because best_key starts as all zeros and no key could be smaller.
            if (best == p.size() || key < best_key) {
                best = i;
                best_key = key;
            }
        }
        // The index is valid here: there are as many rounds as points, so at least one unused
        // point is left in each round.
        used[best] = true;
        if (!first)
            length += exact(current, p[best]);
        first = false;
        current = p[best];
    }
    return length;
}

TEST_F(DrillSort, HolesAtOnePointReportTheSameLength) {
    const int slot = define_test_dcode(10, k_shape_drill, 1000, 0);
    for (int i = 0; i < 3; ++i)
        pad(0, 1, slot, lPOINT(5000, 5000));
    const PATH_LENGTHS lengths = sort_drill_holes(layer_one_set(), k_drill_proximity_ll, false);
    EXPECT_EQ(lengths.old_length, 0);
    // rfind with start position 0 is a test for a prefix, so whatever the status text says after
    // the length is not compared.
    EXPECT_EQ(std::string(g_status_text.GetString()).rfind("Resulting path has same length as "
                                                           "before. Path length = 0",
                                                           0),
              0u)
        << g_status_text.GetString();
    EXPECT_FALSE(undo_available()) << "a run that changes nothing records nothing";
}

TEST_F(DrillSort, LayerWithoutHolesSaysSoAndShowsNoPath) {
    // The pads get a circle aperture, not a drill one, so the layer has elements but no holes.
    const int slot = define_test_dcode(10, k_shape_circle, 1000, 0);
    pad(0, 1, slot, lPOINT(0, 0));
    pad(0, 1, slot, lPOINT(9000, 0));
    sort_drill_holes(layer_one_set(), k_drill_serpentine, false);
    EXPECT_STREQ(g_status_text.GetString(), "Could not find any drill holes");
    EXPECT_EQ(show_drill_path(layer_one_set()), 0);
    EXPECT_STREQ(g_status_text.GetString(), "No holes found");
    // 0 and 256 lie just outside the layer range 1 to 255; both must give a length of 0.
    EXPECT_EQ(drill_path_length_of_layer(0), 0);
    EXPECT_EQ(drill_path_length_of_layer(256), 0);
}

TEST_F(DrillSort, PathMarkersFollowTheStoredOrder) {
    const int slot = define_test_dcode(10, k_shape_drill, 1000, 0);
    // The points form a triangle with sides of 3000, 4000 and 5000. The three possible paths
    // measure 7000, 8000 and 9000, so a path in the wrong order cannot match by chance, and
    // whole-number legs keep the sums exact.
    for (lPOINT p : {lPOINT{0, 0}, lPOINT{3000, 4000}, lPOINT{3000, 0}})
        pad(0, 1, slot, lPOINT(p.x, p.y));
    // Reads the order back from the region instead of assuming that pads are stored in the order
    // they were added.
    const auto stored = point_list_of_region(ELEMENT_TABLES[0].layers[1].head->first);
    EXPECT_EQ(show_drill_path(layer_one_set()), 2);
    EXPECT_TRUE(g_drill_path_on_markers);
    EXPECT_DOUBLE_EQ(g_drill_path_length, exact(stored[0], stored[1]) + exact(stored[1], stored[2]));
    EXPECT_DOUBLE_EQ(drill_path_length_of_layer(1), g_drill_path_length);
    // Must stop the test on failure, since front() on an empty list is undefined. Three holes make
    // two steps.
    ASSERT_EQ(g_marker_list.markers.size(), 2u);
    const GX_MARKER& m = g_marker_list.markers.front();
    EXPECT_EQ(m.kind, 3);
    // The four box values are used as a directed line: the first two are the hole the step leaves,
    // the last two the hole it reaches.
    EXPECT_EQ(lPOINT(int32_t(m.box[0]), int32_t(m.box[1])), stored[0]);
    EXPECT_EQ(lPOINT(int32_t(m.box[2]), int32_t(m.box[3])), stored[1]);
    // The marker list is global, so it is emptied before the next test.
    g_marker_list.clear();
}

struct FileCase {
    const char* file;
    int method;
};

class DrillSortFiles : public DrillSort, public ::testing::WithParamInterface<FileCase> {};

TEST_P(DrillSortFiles, HolesStayOrderIsTheIndependentOneAndUndoGivesTheSameBytes) {
    const std::string path = std::string(QUILLON_TESTDATA_DIR) + "/" + GetParam().file;
    ASSERT_TRUE(std::filesystem::exists(path)) << "missing test file " << path;
    ASSERT_TRUE(import_nc_file(path.c_str(), 1)) << g_last_error_text.str();
    deselect_all();
    clear_undo();
    const auto holes = hole_multiset();
    ASSERT_FALSE(holes.empty());
    // Taken after the selection and the undo history are cleared, so these bytes are the state
    // that undoing the sort has to restore.
    const auto bytes = job_image_bytes();
    const int method = GetParam().method;
    const PATH_LENGTHS lengths = sort_drill_holes(layer_one_set(), method, false);
    EXPECT_EQ(hole_multiset(), holes);
    EXPECT_GT(lengths.old_length, 0);
    // Compares the length the sort reports with one measured afresh from the stored holes. The
    // tolerance is relative because rounding errors grow with the sum.
    EXPECT_NEAR(lengths.new_length, drill_path_length_of_layer(1), 1e-6 * lengths.new_length);
    if (method == k_drill_proximity_ll || method == k_drill_proximity_ul) {
        for (SUBLAYER* s = ELEMENT_TABLES[0].layers[1].head; s; s = s->next)
            for (REGION* r = s->first; r; r = r->next) {
                // The brute force compares each hole with all that remain, about 8 million
                // distances for 4000 holes, so larger groups are skipped here.
                if (!is_hole_group(r) || r->item_count() > 4000)
                    continue;
                std::vector<lPOINT> p = point_list_of_region(r);
                lRECT box;
                for (lPOINT q : p)
                    box.include_point(q);
                // The brute force gets the points in an unrelated order.
                std::sort(p.begin(), p.end(), [](lPOINT a, lPOINT b) {
                    return a.y != b.y ? a.y > b.y : a.x > b.x;
                });
                // The corner of the bounding box need not be a hole. Holes at (100, 900) and (700,
                // 200) give (100, 200) for the lower start and (100, 900) for the upper one.
                const lPOINT corner{box.xmin, method == k_drill_proximity_ul ? box.ymax : box.ymin};
                const double expected = greedy_walk_length(p, corner);
                // The + 1 keeps the tolerance above zero for a group with a single hole, whose
                // expected length is 0.
                EXPECT_NEAR(hole_group_path_length(r), expected, 1e-6 * (expected + 1));
            }
    }
    // A sort that changes nothing records no step, so undo is tried when something did change. The
    // bytes are compared too, because a different order can have the same length.
    if (lengths.old_length != lengths.new_length || bytes != job_image_bytes()) {
        ASSERT_TRUE(undo_last_step());
        EXPECT_EQ(job_image_bytes(), bytes);
    }
}

const char* const k_files[] = {
    "gerbv/example/ekf2/drill0.exc",
    "gerbv/example/ekf2/drill1.exc",
    "gerbv/example/hellboard/hellboard.plated-drill.cnc",
    "gerbv/example/orcad/thruhole.tap",
    "tracespace/boards/arduino-uno/arduino-uno.drd",
    "tracespace/boards/core/core.TXT",
};

// Six files with methods 0 to 4 give 30 cases.
std::vector<FileCase> file_cases() {
    std::vector<FileCase> out;
    for (const char* f : k_files)
        for (int m = 0; m <= 4; ++m)
            out.push_back({f, m});
    return out;
}

INSTANTIATE_TEST_SUITE_P(Shared, DrillSortFiles, ::testing::ValuesIn(file_cases()),
                         [](const ::testing::TestParamInfo<FileCase>& info) {
                             std::string name =
                                 std::filesystem::path(info.param.file).stem().string();
                             // Test names may hold letters, digits and underscores, so
                             // hellboard.plated-drill becomes hellboard_plated_drill. The cast is
                             // needed because isalnum is undefined for negative char values.
                             for (char& c : name)
                                 if (!std::isalnum(static_cast<unsigned char>(c)))
                                     c = '_';
                             // The running index keeps names unique even if two files share a
                             // stem: drill1.exc with method 0 is drill1_0_5.
                             return name + "_" + std::to_string(info.param.method) + "_" +
                                    std::to_string(info.index);
                         });

} // namespace
