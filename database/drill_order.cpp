/*
 * Puts an element list into a drilling order, either as a serpentine through bands or as a chain
 * of nearest neighbours. Both take the elements at their reference points, derive their scale from
 * the box around those points, build the result in a second list and swap it in at the end. The
 * serpentine sorts across the bands, cuts a band off the front and sorts that along its length;
 * the chain loads the points into a search tree and takes the nearest one out until none is left.
 */
#include "database/drill_order.h"

#include "database/QT1P.h"
#include "foundation/round_to_int.h"
#include "geometry/distance.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <tuple>
#include <vector>

namespace {

int three_way(int32_t a, int32_t b) {
    return a < b ? -1 : a > b ? 1 : 0;
}

template <class F> int then(int first, F second) {
    return first != 0 ? first : second();
}

} // namespace

int compare_points_x(const lPOINT& a, const lPOINT& b) {
    return three_way(a.x, b.x);
}
int compare_points_y(const lPOINT& a, const lPOINT& b) {
    return three_way(a.y, b.y);
}
int compare_points_x_then_y(const lPOINT& a, const lPOINT& b) {
    return compare_points(a, b);
}
int compare_points_x_desc_then_y(const lPOINT& a, const lPOINT& b) {
    // Swapping the arguments reverses the x order, while y still rises among points of equal x.
    return then(three_way(b.x, a.x), [&] { return three_way(a.y, b.y); });
}
int compare_points_y_then_x(const lPOINT& a, const lPOINT& b) {
    return then(three_way(a.y, b.y), [&] { return three_way(a.x, b.x); });
}
int compare_points_y_desc_then_x(const lPOINT& a, const lPOINT& b) {
    return then(three_way(b.y, a.y), [&] { return three_way(a.x, b.x); });
}

lPOINT dbp_reference_point(const DBP& element) {
    if (!element.region || !element.item)
        return {};
    return item_reference_point(element.region->kind, element.item);
}

int compare_x(const DBP& a, const DBP& b) {
    return compare_points_x(dbp_reference_point(a), dbp_reference_point(b));
}
int compare_y(const DBP& a, const DBP& b) {
    return compare_points_y(dbp_reference_point(a), dbp_reference_point(b));
}
int compare_x_then_y(const DBP& a, const DBP& b) {
    return compare_points_x_then_y(dbp_reference_point(a), dbp_reference_point(b));
}
int compare_x_desc_then_y(const DBP& a, const DBP& b) {
    return compare_points_x_desc_then_y(dbp_reference_point(a), dbp_reference_point(b));
}
int compare_y_then_x(const DBP& a, const DBP& b) {
    return compare_points_y_then_x(dbp_reference_point(a), dbp_reference_point(b));
}
int compare_y_desc_then_x(const DBP& a, const DBP& b) {
    return compare_points_y_desc_then_x(dbp_reference_point(a), dbp_reference_point(b));
}

lRECT dbp_list_point_extent(const DBP_LIST& list) {
    lRECT box = lRECT::empty();
    for (const DBP& e : list.items)
        box.include_point(dbp_reference_point(e));
    return box;
}

void sort_dbp_list(DBP_LIST& list, DBP_COMPARE compare) {
    // std::list::sort is stable and relinks the nodes.
    list.items.sort([compare](const DBP& a, const DBP& b) { return compare(a, b) < 0; });
}

void order_serpentine(DBP_LIST& list, int mode, SERPENTINE_BANDS bands) {
    const int n = list.count();
    if (n < 2)
        return;
    const lRECT box = dbp_list_point_extent(list);
    const int64_t wide = int64_t{box.xmax} - box.xmin;
    const int64_t high = int64_t{box.ymax} - box.ymin;
    // In mode 1 an extent 30 wide and 50 high gets vertical bands; equal sides give horizontal
    // ones.
    const bool vertical = mode == 3 || (mode == 1 && wide < high);
    const double across = static_cast<double>(vertical ? wide : high);
    const double divisor =
        bands == SERPENTINE_BANDS::per_root_count ? std::sqrt(double(n)) : double(n);
    // Four elements across an extent of 100 give a band of 0.8 x 100 / 4 = 20 units, or 40 with
    // the root rule.
    int64_t width = std::llround(0.8 * across / divisor); // halves away from zero
    // Zero comes from a very small extent or from points that share one coordinate. A width of at
    // least 1 is what makes the loop below advance, because the front element must lie below the
    // limit.
    if (width == 0)
        width = 2;
    const auto across_of = [vertical](const DBP& e) {
        const lPOINT p = dbp_reference_point(e);
        return int64_t{vertical ? p.x : p.y};
    };
    sort_dbp_list(list, vertical ? compare_x : compare_y);
    DBP_LIST result;
    bool ascending = true;
    while (!list.items.empty()) {
        // A band starts at the first remaining element, not on a fixed grid, and its limit is
        // exclusive: with width 20, elements at 0, 19, 20 and 50 fall into the bands {0, 19}, {20}
        // and {50}. The sort across the bands makes a band a run at the front of the list.
        const int64_t limit = across_of(list.items.front()) + width;
        auto end = list.items.begin();
        while (end != list.items.end() && across_of(*end) < limit)
            ++end;
        DBP_LIST band;
        band.items.splice(band.items.end(), list.items, list.items.begin(), end);
        if (vertical)
            sort_dbp_list(band, ascending ? compare_y_then_x : compare_y_desc_then_x);
        else
            sort_dbp_list(band, ascending ? compare_x_then_y : compare_x_desc_then_y);
        ascending = !ascending;
        result.items.splice(result.items.end(), band.items);
    }
    list.items.swap(result.items);
}

void order_nearest_neighbour(DBP_LIST& list, int start) {
    const int n = list.count();
    if (n < 2)
        return;
    const lRECT box = dbp_list_point_extent(list);
    std::vector<DBP> elements(list.items.begin(), list.items.end());
    std::vector<lPOINT> points(elements.size());
    for (size_t i = 0; i < elements.size(); ++i)
        points[i] = dbp_reference_point(elements[i]);

    // The tree keeps a record's element; the record's position in the list rides in a side table
    // keyed by the record, found again through the element's address in `elements`.
    QT1P<DBP> tree;
    tree.set_bounds(box);
    // The depth grows by one for a fourfold count: 2 elements give 1, 8 give 2 and 32 give 3.
    const int depth = static_cast<int>(std::lround(std::log(n / 2.0) / std::log(4.0))) + 1;
    tree.set_depth(depth);
    // Leaves keep their records newest first: inserting from the back leaves each leaf in list
    // order, which the search's early stop at distance 0 relies on.
    for (size_t i = elements.size(); i-- > 0;)
        tree.insert(DBP{elements[i].region, elements[i].item}, points[i].x, points[i].y);
    // Index of each element by item address (items are distinct within one list).
    std::vector<std::pair<const ITEM_LINK*, size_t>> index(elements.size());
    for (size_t i = 0; i < elements.size(); ++i)
        index[i] = {elements[i].item, i};
    std::sort(index.begin(), index.end());
    const auto position_of = [&](const DBP& e) {
        // The result needs no check for a miss, because the tree holds elements taken from the
        // same array. Position 0 in the probe sorts no later than the item's own entry.
        const auto it = std::lower_bound(index.begin(), index.end(),
                                         std::pair<const ITEM_LINK*, size_t>{e.item, 0});
        return it->second;
    };

    lPOINT current{box.xmin, start == 4 ? box.ymax : box.ymin};
    DBP_LIST result;
    for (int k = 0; k < n; ++k) {
        // The tree finds the smallest rounded distance; the filter keeps the best of the records
        // at that distance by the stated tie rule.
        using KEY = std::tuple<uint32_t, int64_t, int32_t, int32_t, size_t>;
        bool have = false;
        KEY best{};
        const QT1P<DBP>::RECORD* chosen = nullptr;
        tree.closest(current.x, current.y, UINT32_MAX, [&](const QT1P<DBP>::RECORD& r, uint32_t d) {
            // With coordinates inside +/-1,000,000,000 the squares add up to at most 8e18, which
            // int64_t holds. Offsets (10, 1) and (7, 7) both round to a distance of 10, and the
            // exact squares 101 and 98 then choose (7, 7).
            const int64_t dx = int64_t{r.x} - current.x, dy = int64_t{r.y} - current.y;
            const KEY key{d, dx * dx + dy * dy, r.x, r.y, position_of(r.element)};
            if (have && !(key < best))
                return false;
            have = true;
            best = key;
            chosen = &r;
            return true;
        });
        if (!chosen)
            break; // cannot happen while records remain
        // Copied before the removal, since chosen points at a record held by the tree.
        const QT1P<DBP>::RECORD record = *chosen;
        result.items.push_back(record.element);
        current = {record.x, record.y};
        tree.remove(record);
    }
    list.items.swap(result.items);
}
