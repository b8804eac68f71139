#pragma once
// Use counting. Every element counts once per placed copy (the product of nx * ny of the
// step-and-repeat blocks around it) in the use counter of its aperture, tool or shape, and in
// its layer's per-kind counter, which tables 0 and 1 share. g_el_counter is bound to the group
// being changed; adding or removing items goes through it.

#include <cstdint>

struct REGION;

// Step-and-repeat blocks read from files can hold more copies than a counter holds: counts
// saturate instead of overflowing.
inline int32_t saturated_sum(int32_t count, int64_t change) {
    const int64_t v = int64_t(count) + change;
    return static_cast<int32_t>(v > INT32_MAX ? INT32_MAX : v < INT32_MIN ? INT32_MIN : v);
}

// Six counters, one per element kind 0 to 5: pads, traces, arcs, polygons, routing paths and
// other elements (components, text). Sums saturate at the limits of the counter type.
struct ELEMENT_COUNTS {
    int32_t n[6] = {0, 0, 0, 0, 0, 0};
    // Adds another record counter by counter, each staying within INT32_MIN..INT32_MAX.
    void add(const ELEMENT_COUNTS& other) {
        for (int k = 0; k < 6; ++k)
            n[k] = saturated_sum(n[k], other.n[k]);
    }
    // The sum of the counters whose kind bit (bit k for kind k) is set in the mask.
    int64_t sum_kinds(unsigned mask) const {
        int64_t t = 0;
        for (int k = 0; k < 6; ++k)
            if (mask >> k & 1u)
                t += n[k];
        return t;
    }
    int64_t total() const {
        int64_t t = 0;
        for (int32_t v : n)
            t += v;
        return t;
    }
    void clear() {
        for (int32_t& v : n)
            v = 0;
    }
};

extern ELEMENT_COUNTS g_layer_element_counts[256];
extern int32_t g_shape_use_count; // polygons and components

struct EL_COUNTER {
    int32_t* main = nullptr;  // aperture, tool or shape counter
    int32_t* layer = nullptr; // the layer's counter of the kind
    REGION* group = nullptr;
    int32_t total = 0; // running total of the current operation
    int32_t weight = 1;

    // Points the counters at the group's; blocks keep the previous counters.
    void bind(REGION* region);
    // Inline: every added item counts through it.
    void add(int32_t n) {
        const int64_t w = static_cast<int64_t>(n) * weight;
        if (main)
            *main = saturated_sum(*main, w);
        if (layer)
            *layer = saturated_sum(*layer, w);
        total = saturated_sum(total, w);
    }
};
extern EL_COUNTER g_el_counter;

// Adds (or subtracts) the counts of every element of a group, a list, nested blocks included.
void update_region_use_counts(REGION* region, bool subtract);
void update_list_use_counts(struct LIST_HOLDER* holder, bool subtract);
void zero_layer_element_counts();
