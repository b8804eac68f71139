#pragma once
// VERTEX_INDEX: word indices of a polygon's vertices, so that callers sort, search and cut a
// polygon's vertices without copying coordinates. It does not own the polygon.
//
// Index form: `count` word indices followed by one more word, the polygon's used length, so
// that entry k + 1 always bounds vertex k. Run form (init_runs, push_bound): `bounds` words
// stored, read in pairs [start, end), each a run of consecutive vertices; a pair whose end is
// below its start wraps past the end of the array to word 0. lPOLY(const VERTEX_INDEX&) builds
// the polygon of the runs.

#include "geometry/lPOLY.h"

#include <cstdint>
#include <vector>

struct VERTEX_INDEX {
    std::vector<int32_t> words;
    int32_t count = 0;
    const lPOLY* poly = nullptr;
    int32_t bounds = 0;

    VERTEX_INDEX() = default;
    // Index form of every vertex.
    explicit VERTEX_INDEX(const lPOLY& polygon);
    // Keeps an entry only when its point differs from the last one kept (the last entry is not
    // compared with the first).
    void remove_repeated();
    // Index form of the vertices whose point occurs more than once in the ring (consecutive
    // repeats and the ring's closing repeat collapse first), sorted by point, then word index.
    static VERTEX_INDEX repeated_points(const lPOLY& polygon);
    // Run form, room for `capacity` bounds.
    void init_runs(const lPOLY& polygon, int32_t capacity);
    // Appends a run bound; a bound below the last one closes the run at the array's end and
    // goes on from word 0.
    void push_bound(int32_t word_index);
    lPOINT point(int32_t k) const { return poly->vertex_point(words[size_t(k)]); }
};

// Reverses a point sequence in place.
void reverse_point_vector(std::vector<lPOINT>& points);
