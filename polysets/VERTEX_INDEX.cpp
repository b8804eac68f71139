/*
 * Builds lists of word positions into a polygon's coordinate array and turns the run form of such
 * a list back into a polygon. The index form comes from the constructor or from repeated_points,
 * which sorts and filters a full index; the run form needs init_runs first, then push_bound for
 * each bound, and is read in pairs by the lPOLY constructor at the end. An index holds a bare
 * pointer to its polygon, so the polygon must outlive it and keep its word layout.
 */
#include "polysets/VERTEX_INDEX.h"

#include "foundation/exceptions.h"

#include <algorithm>
#include <tuple>

VERTEX_INDEX::VERTEX_INDEX(const lPOLY& polygon) : poly(&polygon) {
    // The walk below relies on the vertex sizes it reads from the array, so a malformed one is
    // refused first; a null or empty array gives count 0 and the closing word alone.
    if (polygon.coords && polygon.used > 0 &&
        lPOLY::count_vertices_checked(polygon.coords, polygon.used) < 0)
        throw_error("Malformed polygon vertex array (%d words): no vertex index built.",
                    int(polygon.used));
    for (int32_t i = 0; polygon.coords && i < polygon.used; i += polygon.vertex_size(i))
        words.push_back(i);
    count = int32_t(words.size());
    words.push_back(polygon.used);
}

void VERTEX_INDEX::remove_repeated() {
    if (count < 2)
        return;
    int32_t kept = 1;
    for (int32_t k = 1; k < count; ++k) {
        if (point(k) != point(kept - 1))
            words[size_t(kept++)] = words[size_t(k)];
    }
    words.resize(size_t(kept));
    words.push_back(poly->used);
    count = kept;
}

VERTEX_INDEX VERTEX_INDEX::repeated_points(const lPOLY& polygon) {
    VERTEX_INDEX all(polygon);
    VERTEX_INDEX out;
    out.poly = &polygon;
    std::vector<int32_t> entries;
    for (int32_t k = 0; k < all.count; ++k) {
        if (!entries.empty() && all.point(k) == polygon.vertex_point(entries.back()))
            continue;
        entries.push_back(all.words[size_t(k)]);
    }
    // The first vertex, word 0, is always the first entry, so this drops a ring's closing repeat,
    // which would otherwise count as a repeated point.
    if (entries.size() > 1 && polygon.vertex_point(entries.back()) == polygon.vertex_point(0))
        entries.pop_back();
    std::sort(entries.begin(), entries.end(), [&](int32_t a, int32_t b) {
        const lPOINT pa = polygon.vertex_point(a), pb = polygon.vertex_point(b);
        return std::tie(pa.x, pa.y, a) < std::tie(pb.x, pb.y, b);
    });
    for (size_t k = 0; k < entries.size();) {
        size_t e = k + 1;
        while (e < entries.size() &&
               polygon.vertex_point(entries[e]) == polygon.vertex_point(entries[k]))
            ++e;
        // Sorted points P, Q, Q, R give runs of 1, 2 and 1, so just the two Q entries are copied.
        if (e - k >= 2)
            out.words.insert(out.words.end(), entries.begin() + long(k), entries.begin() + long(e));
        k = e;
    }
    out.count = int32_t(out.words.size());
    out.words.push_back(polygon.used);
    return out;
}

void VERTEX_INDEX::init_runs(const lPOLY& polygon, int32_t capacity) {
    poly = &polygon;
    words.clear();
    words.reserve(size_t(std::max(capacity, 0)));
    count = capacity;
    bounds = 0;
}

void VERTEX_INDEX::push_bound(int32_t i) {
    // With used 40, bound 30 followed by 10 is stored as 30, 40, 0, 10, the runs [30, 40) and [0,
    // 10); with 0 instead of 10, the 40 alone ends the run.
    if (bounds > 0 && i < words[size_t(bounds - 1)]) {
        words.push_back(poly->used);
        if (i != 0) {
            words.push_back(0);
            words.push_back(i);
        }
    } else {
        words.push_back(i);
    }
    bounds = int32_t(words.size());
}

void reverse_point_vector(std::vector<lPOINT>& points) {
    std::reverse(points.begin(), points.end());
}

lPOLY::lPOLY(const VERTEX_INDEX& runs) : lPOLY() {
    const lPOLY* src = runs.poly;
    if (!src || !src->coords)
        return;
    std::vector<int32_t> w;
    for (int32_t k = 0; k + 1 < runs.bounds; k += 2) {
        const int32_t s = runs.words[size_t(k)], e = runs.words[size_t(k + 1)];
        // Runs name word indices of the source array: anything outside it is refused.
        if (s < 0 || e < 0 || s > src->used || e > src->used)
            throw_error("Vertex run [%d, %d) lies outside the polygon (%d words).", int(s), int(e),
                        int(src->used));
        if (e >= s) {
            w.insert(w.end(), src->coords + s, src->coords + e);
        } else {
            w.insert(w.end(), src->coords + s, src->coords + src->used);
            w.insert(w.end(), src->coords, src->coords + e);
        }
    }
    if (w.empty())
        return;
    set_coords_checked(w.data(), int32_t(w.size()), "vertex runs");
}
