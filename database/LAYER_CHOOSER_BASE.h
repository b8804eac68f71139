#pragma once
// A set of layer numbers 0 to 255 held as a 256-bit bitmap, copied by value. The base word says
// where iteration starts: 0 means layers 1 to 255 (bit 0 never counts), -1 means layers 0 to 255.
// Walks and the operation engine visit a set's layers in ascending order.

#include "platform/CString.h"

#include <cstdint>
#include <functional>
#include <list>
#include <vector>

struct LAYER_RANGE {
    int32_t first = INT32_MAX;
    int32_t last = INT32_MIN;
    bool empty() const { return first > last; }
};

class LAYER_CHOOSER_BASE {
public:
    using PREDICATE = bool (*)(int layer);

    int32_t base = 0;
    uint32_t bits[8] = {0, 0, 0, 0, 0, 0, 0, 0};

    LAYER_CHOOSER_BASE() = default;
    static LAYER_CHOOSER_BASE all_layers(); // base 0, layers 1 to 255
    static LAYER_CHOOSER_BASE range_of(int first, int last);

    void init_from_predicate(PREDICATE predicate, int base_word);
    // Base 0; the first predicate builds the set, every further one removes the layers it
    // refuses. The list of further predicates ends with a null.
    void init_from_predicates(PREDICATE predicate, ...);
    void init_from_range(LAYER_RANGE range, int base_word);

    bool contains(int layer) const {
        return layer >= 0 && layer < 256 && (bits[layer >> 5] >> (layer & 31) & 1u) != 0;
    }
    void set(int layer, bool on);
    void invert();
    void unite(const LAYER_CHOOSER_BASE& other);
    void intersect(const LAYER_CHOOSER_BASE& other);
    void subtract(const LAYER_CHOOSER_BASE& other);
    void symmetric_difference(const LAYER_CHOOSER_BASE& other);
    void keep_if(PREDICATE predicate);

    bool next(int& layer) const;
    bool next_if(int& layer, PREDICATE predicate) const;
    bool none_after_if(int layer, PREDICATE predicate) const;
    bool prev(int& layer) const;
    int first() const;
    int last() const;
    void for_each(const std::function<void(int)>& fn) const;
    void for_each(void (*fn)(int)) const;
    bool for_each_until(bool (*fn)(int layer, void* context), void* context) const;
    bool all_of(PREDICATE predicate) const;
    bool any_of(const std::function<bool(int)>& predicate) const;
    std::vector<int> to_vector() const;
    std::list<int> to_list() const;
    // The item walk of every layer of the set, table 0's record then table 1's.
    bool walk_items(bool (*item_callback)(void* context), void* context) const;

    bool any() const;
    bool has_two() const;
    int count() const;
    bool is_all() const;
    bool intersects(const LAYER_CHOOSER_BASE& other) const;
    LAYER_RANGE range() const;

    CString to_text() const;
    CString ranges_text() const;

private:
    void clear_bit0_for_base0() {
        if (base == 0)
            bits[0] &= ~1u;
    }
};
