/*
 * Checks two orderings of a pad list, the nearest-neighbour chain and the serpentine through
 * bands, against slow, separate codings of the same rules. The fixture gathers the pads of table 0
 * into a list, and their points go into a vector with the same indices. The two reference
 * functions work on those points alone and return index orders, which the tests compare step by
 * step with a copy of the list. That copy must be taken before the sort, because the list is
 * reordered in place. Small hand-placed layouts cover corners and ties, and imported drill files
 * repeat the comparison on real data.
 */
#include "database/drill_order.h"

#include "database/LYDESC.h"
#include "database/aperture_services.h"
#include "database/layer_sets.h"
#include "geometry/distance.h"
#include "gerber_nc_import/IMPORT_OPTIONS.h"
#include "gerber_nc_import/IMPORT_TRANSFORM.h"
#include "gerber_nc_import/NCToolData.h"
#include "gerber_nc_import/file_kind.h"
#include "gerber_nc_import/import_dispatch.h"
#include "gerber_nc_import/nc_import.h"
#include "support/database_test_env.h"
#include "support/nc_import_env.h"
#include "support/foundation_units_scope.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <string>
#include <tuple>
#include <vector>

namespace {

class DrillOrder : public NcImportEnv {
protected:
    // Every pad of table 0, layer by layer and group by group.
    static DBP_LIST all_pads() {
        // The walk order matters as well as the contents, since list position is the last
        // tie-break in both reference orders.
        DBP_LIST list;
        for (int l = 1; l <= ELEMENT_TABLES[0].highest_layer; ++l)
            for (SUBLAYER* s = ELEMENT_TABLES[0].layers[l].head; s; s = s->next)
                for (REGION* r = s->first; r; r = r->next)
                    if (r->kind == KIND_PAD)
                        list.add_region_items(r);
        return list;
    }

    // Point i belongs to list item i. The index orders computed from these points are meaningless
    // for a list that has been sorted since.
    static std::vector<lPOINT> points_of(const DBP_LIST& list) {
        std::vector<lPOINT> out;
        for (const DBP& e : list.items)
            out.push_back(dbp_reference_point(e));
        return out;
    }

    UnitsScope units{1000, 0};
};

// The chain by brute force: each step scans every remaining point for the smallest key
// (rounded distance, exact squared distance, x, y, position in the list).
std::vector<size_t> brute_force_chain(const std::vector<lPOINT>& p, lPOINT current) {
    // Returns indices into p, not points, so two hits at the same place can still be told apart.
    std::vector<bool> used(p.size(), false);
    std::vector<size_t> order;
    for (size_t k = 0; k < p.size(); ++k) {
        // p.size() stands for "nothing found yet". Without that test the zero-initialised best_key
        // would compare smaller than real keys.
        size_t best = p.size();
        std::tuple<uint32_t, int64_t, int32_t, int32_t, size_t> best_key{};
        for (size_t i = 0; i < p.size(); ++i) {
            if (used[i])
                continue;
            // Widened before subtracting, because the difference of two 32-bit coordinates may
            // need more than 32 bits.
            const int64_t dx = int64_t{p[i].x} - current.x, dy = int64_t{p[i].y} - current.y;
            // The index at the end makes keys unique, so the scan has one possible winner. From
            // (0, 0), points (3, 4) and (5, 0) tie on distance 5 and square 25, and x = 3 decides.
            const auto key =
                std::make_tuple(hypot_rounded(dx, dy), dx * dx + dy * dy, p[i].x, p[i].y, i);
            if (best == p.size() || key < best_key) {
                best = i;
                best_key = key;
            }
        }
        used[best] = true;
        order.push_back(best);
        // Distances are measured from the point just taken, so the result is a greedy chain and
        // not a sort by distance from the start.
        current = p[best];
    }
    return order;
}

// The band rule coded again on indices: stable sorts, bands of width 0.8 * extent / n (or / the
// square root of n, the drill sort's rule).
std::vector<size_t> band_order(const std::vector<lPOINT>& p, int mode, bool root = false) {
    std::vector<size_t> idx(p.size());
    for (size_t i = 0; i < p.size(); ++i)
        idx[i] = i;
    // Returning early also keeps p[0] and the division by n away from an empty list.
    if (p.size() < 2)
        return idx;
    int64_t minx = p[0].x, maxx = p[0].x, miny = p[0].y, maxy = p[0].y;
    for (const lPOINT& q : p) {
        minx = std::min<int64_t>(minx, q.x);
        maxx = std::max<int64_t>(maxx, q.x);
        miny = std::min<int64_t>(miny, q.y);
        maxy = std::max<int64_t>(maxy, q.y);
    }
    // Mode 3 forces vertical bands, and mode 1 picks them only when the x extent is strictly
    // smaller. Equal extents and the other modes give horizontal bands.
    const bool vertical = mode == 3 || (mode == 1 && maxx - minx < maxy - miny);
    const auto across = [&](size_t i) { return int64_t{vertical ? p[i].x : p[i].y}; };
    const auto along = [&](size_t i) { return int64_t{vertical ? p[i].y : p[i].x}; };
    const double n = root ? std::sqrt(double(p.size())) : double(p.size());
    // For 100 points over an extent of 1000 the width is 0.8 * 1000 / 100 = 8, or 0.8 * 1000 / 10
    // = 80 with the root rule.
    double w = 0.8 * double(vertical ? maxx - minx : maxy - miny) / n;
    int64_t width = int64_t(std::floor(w + 0.5));
    // A zero width, as when all points share one line, would leave each band empty and the loop
    // below would not advance.
    if (width == 0)
        width = 2;
    std::stable_sort(idx.begin(), idx.end(),
                     [&](size_t a, size_t b) { return across(a) < across(b); });
    std::vector<size_t> out;
    bool up = true;
    // A band starts at the first point not yet placed, not at a multiple of the width. Gaps
    // therefore make no empty bands and do not flip the direction. The upper limit is exclusive.
    for (size_t first = 0; first < idx.size();) {
        size_t last = first;
        while (last < idx.size() && across(idx[last]) < across(idx[first]) + width)
            ++last;
        std::stable_sort(idx.begin() + long(first), idx.begin() + long(last),
                         [&](size_t a, size_t b) {
                             // Only the sort along the band reverses. Ties go to the smaller
                             // coordinate across in both directions, then to list order through
                             // the stable sorts.
                             if (along(a) != along(b))
                                 return up ? along(a) < along(b) : along(a) > along(b);
                             return across(a) < across(b);
                         });
        out.insert(out.end(), idx.begin() + long(first), idx.begin() + long(last));
        up = !up;
        first = last;
    }
    return out;
}

// Both extents are 10000000, so mode 1 takes horizontal bands of 0.8 * 10000000 / 4 = 2000000. The
// row at y = 0 runs up in x and the row at 10 mm runs back.
TEST_F(DrillOrder, TwoByTwoGridInHorizontalBands) {
    constexpr int32_t mm10 = 10000000; // 10 mm in nanometres
    pad(0, 1, 0, 10, 0, mm10);
    pad(0, 1, 0, 10, mm10, mm10);
    pad(0, 1, 0, 10, mm10, 0);
    pad(0, 1, 0, 10, 0, 0);
    DBP_LIST list = all_pads();
    order_serpentine(list, 1);
    EXPECT_EQ(points_of(list), (std::vector<lPOINT>{{0, 0}, {mm10, 0}, {mm10, mm10}, {0, mm10}}));
}

TEST_F(DrillOrder, OneElementIsUnchanged) {
    pad(0, 1, 0, 10, 3, 4);
    for (int mode : {0, 1, 3}) {
        DBP_LIST list = all_pads();
        order_serpentine(list, mode);
        EXPECT_EQ(points_of(list), (std::vector<lPOINT>{{3, 4}}));
    }
    DBP_LIST list = all_pads();
    order_nearest_neighbour(list, 4);
    EXPECT_EQ(points_of(list), (std::vector<lPOINT>{{3, 4}}));
}

// No pad lies on the top left corner (0, 100) of the extent. The pad at (10, 90) is about 14 away
// and the next nearest 100, so it comes first.
TEST_F(DrillOrder, StartFourBeginsAtTopLeft) {
    pad(0, 1, 0, 10, 0, 0);
    pad(0, 1, 0, 10, 100, 0);
    pad(0, 1, 0, 10, 10, 90);
    pad(0, 1, 0, 10, 100, 100);
    DBP_LIST list = all_pads();
    order_nearest_neighbour(list, 4);
    EXPECT_EQ(points_of(list).front(), lPOINT(10, 90));
    list = all_pads();
    order_nearest_neighbour(list, 0);
    EXPECT_EQ(points_of(list).front(), lPOINT(0, 0));
}

TEST_F(DrillOrder, EqualDistancesFollowTheTieRule) {
    // From (0, 0) the points (5, 0) and (0, 5) lie equally far: the smaller x comes first; two
    // hits at one place keep their list order.
    pad(0, 1, 0, 10, 5, 0);
    pad(0, 1, 0, 10, 0, 5);
    pad(0, 1, 0, 10, 0, 0);
    pad(0, 1, 0, 10, 0, 0);
    DBP_LIST list = all_pads();
    const std::vector<lPOINT> p = points_of(list);
    const std::vector<size_t> expected = brute_force_chain(p, {0, 0});
    // Whole handles are compared, because the two pads at (0, 0) have equal points and a swap
    // between them would not show.
    std::vector<DBP> before(list.items.begin(), list.items.end());
    order_nearest_neighbour(list, 0);
    std::vector<DBP> after(list.items.begin(), list.items.end());
    ASSERT_EQ(after.size(), expected.size());
    for (size_t k = 0; k < expected.size(); ++k)
        EXPECT_EQ(after[k], before[expected[k]]) << k;
}

const char* const k_drill_files[] = {
    "tracespace/gerbers/drill/hit.drl",
    "tracespace/boards/arduino-uno/arduino-uno.drd",
    "tracespace/boards/core/core.TXT",
    "tracespace/boards/8bit-mixtape/mixtape.txt",
    "gerbv/example/hellboard/hellboard.plated-drill.cnc",
    "gerbv/example/ekf2/drill0.exc",
    "gerbv/example/ekf2/drill1.exc",
    "gerbv/test/inputs/LimeSDR-QPCIe_1v2-RoundHoles.drl",
};

class DrillFiles : public DrillOrder, public ::testing::WithParamInterface<const char*> {};

TEST_P(DrillFiles, OrdersMatchIndependentCodings) {
    const std::string path = std::string(QUILLON_TESTDATA_DIR) + "/" + GetParam();
    ASSERT_TRUE(std::filesystem::exists(path)) << "missing test file " << path;
    ASSERT_TRUE(import_nc_file(path.c_str(), 1)) << g_last_error_text.str();
    const DBP_LIST original = all_pads();
    ASSERT_GE(original.count(), 1);
    const std::vector<DBP> before(original.items.begin(), original.items.end());
    const std::vector<lPOINT> p = points_of(original);
    const lRECT box = dbp_list_point_extent(original);

    for (int start : {0, 4}) {
        DBP_LIST list = original;
        order_nearest_neighbour(list, start);
        // The chain starts from a corner of the extent of the points, which need not be a point
        // itself: top left for start 4, bottom left for start 0.
        const std::vector<size_t> expected =
            brute_force_chain(p, {box.xmin, start == 4 ? box.ymax : box.ymin});
        const std::vector<DBP> after(list.items.begin(), list.items.end());
        ASSERT_EQ(after.size(), expected.size());
        for (size_t k = 0; k < expected.size(); ++k)
            ASSERT_EQ(after[k], before[expected[k]]) << "start " << start << ", step " << k;
    }
    for (int mode : {0, 1, 3}) {
        DBP_LIST list = original;
        order_serpentine(list, mode);
        const std::vector<size_t> expected = band_order(p, mode);
        const std::vector<DBP> after(list.items.begin(), list.items.end());
        ASSERT_EQ(after.size(), expected.size());
        for (size_t k = 0; k < expected.size(); ++k)
            ASSERT_EQ(after[k], before[expected[k]]) << "mode " << mode << ", step " << k;
    }
    // The root rule must be passed explicitly. The calls above rely on the default, which is
    // checked against the division by the full count.
    for (int mode : {1, 2, 3}) {
        DBP_LIST list = original;
        order_serpentine(list, mode, SERPENTINE_BANDS::per_root_count);
        const std::vector<size_t> expected = band_order(p, mode, true);
        const std::vector<DBP> after(list.items.begin(), list.items.end());
        ASSERT_EQ(after.size(), expected.size());
        for (size_t k = 0; k < expected.size(); ++k)
            ASSERT_EQ(after[k], before[expected[k]]) << "root rule, mode " << mode << ", " << k;
    }
}

INSTANTIATE_TEST_SUITE_P(Shared, DrillFiles, ::testing::ValuesIn(k_drill_files),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             // Test names may hold only letters, digits and underscores, and must
                             // be unique, so the index is appended in case two stems come out
                             // equal.
                             std::string name = std::filesystem::path(info.param).stem().string();
                             for (char& c : name)
                                 if (!std::isalnum(static_cast<unsigned char>(c)))
                                     c = '_';
                             return name + "_" + std::to_string(info.index);
                         });

} // namespace
