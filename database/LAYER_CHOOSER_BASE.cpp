/*
 * Builds, combines and queries sets of layer numbers stored one bit per layer in eight 32-bit
 * words. Nearly all walks start at base and step with next, which is what keeps layer 0 out of a
 * base 0 set. Bit 0 can still be set in such a set, for instance by a range starting at 0, so any,
 * count and is_all mask it out themselves. Combining two sets changes only the bits, and the left
 * set keeps its own base.
 */
#include "database/LAYER_CHOOSER_BASE.h"

#include "database/ELEMENT_TABLE.h"
#include "database/element_walks.h"
#include "foundation/DC_RANGE.h"

#include <bit>
#include <cstdarg>

LAYER_CHOOSER_BASE LAYER_CHOOSER_BASE::all_layers() {
    return range_of(1, 255);
}

LAYER_CHOOSER_BASE LAYER_CHOOSER_BASE::range_of(int first, int last) {
    LAYER_CHOOSER_BASE set;
    set.init_from_range(LAYER_RANGE{first, last}, 0);
    return set;
}

void LAYER_CHOOSER_BASE::init_from_predicate(PREDICATE predicate, int base_word) {
    base = base_word;
    for (uint32_t& w : bits)
        w = 0;
    // Layers are asked from 255 down to 1, and layer 0 is never put to the predicate.
    for (int l = 255; l >= 1; --l)
        if (predicate(l))
            set(l, true);
    // With base -1 layer 0 joins unconditionally.
    if (base < 0)
        set(0, true);
}

void LAYER_CHOOSER_BASE::init_from_predicates(PREDICATE predicate, ...) {
    init_from_predicate(predicate, 0);
    va_list args;
    va_start(args, predicate);
    // The arguments carry no count, so without the closing null this would read past them.
    while (PREDICATE further = va_arg(args, PREDICATE))
        keep_if(further);
    va_end(args);
}

void LAYER_CHOOSER_BASE::init_from_range(LAYER_RANGE range, int base_word) {
    base = base_word;
    for (uint32_t& w : bits)
        w = 0;
    // Clamping limits -5 to 300 to layers 0 to 255. An empty range, such as a default LAYER_RANGE,
    // never enters the loop and leaves an empty set.
    for (int l = std::max(range.first, 0); l <= std::min(range.last, 255); ++l)
        set(l, true);
}

void LAYER_CHOOSER_BASE::set(int layer, bool on) {
    if (layer < 0 || layer > 255)
        return;
    // The upper bits of the number choose the word and the lower five the bit: layer 37 is bit 5
    // of word 1.
    uint32_t mask = 1u << (layer & 31);
    if (on)
        bits[layer >> 5] |= mask;
    else
        bits[layer >> 5] &= ~mask;
}

void LAYER_CHOOSER_BASE::invert() {
    for (uint32_t& w : bits)
        w = ~w;
    // Inverting turns a clear bit 0 on, which a base 0 set must not keep.
    clear_bit0_for_base0();
}

// Bit 0 may come in from a base -1 set; in a base 0 set contains(0) would then be true although
// walks from base skip it.
void LAYER_CHOOSER_BASE::unite(const LAYER_CHOOSER_BASE& other) {
    for (int k = 0; k < 8; ++k)
        bits[k] |= other.bits[k];
}

void LAYER_CHOOSER_BASE::intersect(const LAYER_CHOOSER_BASE& other) {
    for (int k = 0; k < 8; ++k)
        bits[k] &= other.bits[k];
}

void LAYER_CHOOSER_BASE::subtract(const LAYER_CHOOSER_BASE& other) {
    for (int k = 0; k < 8; ++k)
        bits[k] &= ~other.bits[k];
    clear_bit0_for_base0();
}

void LAYER_CHOOSER_BASE::symmetric_difference(const LAYER_CHOOSER_BASE& other) {
    for (int k = 0; k < 8; ++k)
        bits[k] ^= other.bits[k];
    clear_bit0_for_base0();
}

void LAYER_CHOOSER_BASE::keep_if(PREDICATE predicate) {
    // Layer 0 is not tested and stays as it was.
    for (int l = 1; l <= 255; ++l)
        if (contains(l) && !predicate(l))
            set(l, false);
}

// Finds the first member above layer, and leaves layer unchanged when there is none. To respect
// base, start from base: starting a base 0 set from -1 would look at bit 0.
bool LAYER_CHOOSER_BASE::next(int& layer) const {
    for (int l = std::max(layer + 1, 0); l <= 255; ++l) {
        // Shifting drops the layers below l. With only layer 70 set and layer 33 passed in, l = 34
        // sees an empty rest of word 1 and jumps to 63, the loop steps to 64, and six trailing
        // zeros in word 2 give 70.
        uint32_t w = bits[l >> 5] >> (l & 31);
        if (w == 0) {
            l |= 31; // skip the rest of an empty word
            continue;
        }
        l += std::countr_zero(w);
        layer = l;
        return true;
    }
    return false;
}

bool LAYER_CHOOSER_BASE::next_if(int& layer, PREDICATE predicate) const {
    // Searches with a copy, so layer keeps its value when no member satisfies the predicate.
    int l = layer;
    while (next(l))
        if (predicate(l)) {
            layer = l;
            return true;
        }
    return false;
}

bool LAYER_CHOOSER_BASE::none_after_if(int layer, PREDICATE predicate) const {
    return !next_if(layer, predicate);
}

bool LAYER_CHOOSER_BASE::prev(int& layer) const {
    // Stops above base, so layer 0 is reached only with base -1.
    for (int l = std::min(layer - 1, 255); l > base; --l)
        if (contains(l)) {
            layer = l;
            return true;
        }
    return false;
}

int LAYER_CHOOSER_BASE::first() const {
    // Returns -1 for an empty set, which cannot be confused with a member.
    int l = base;
    return next(l) ? l : -1;
}

int LAYER_CHOOSER_BASE::last() const {
    for (int l = 255; l > base; --l)
        if (contains(l))
            return l;
    return -1;
}

void LAYER_CHOOSER_BASE::for_each(const std::function<void(int)>& fn) const {
    for (int l = base; next(l);)
        fn(l);
}

void LAYER_CHOOSER_BASE::for_each(void (*fn)(int)) const {
    for (int l = base; next(l);)
        fn(l);
}

// False means that fn stopped the walk; an empty set gives true.
bool LAYER_CHOOSER_BASE::for_each_until(bool (*fn)(int, void*), void* context) const {
    for (int l = base; next(l);)
        if (!fn(l, context))
            return false;
    return true;
}

bool LAYER_CHOOSER_BASE::all_of(PREDICATE predicate) const {
    for (int l = base; next(l);)
        if (!predicate(l))
            return false;
    return true;
}

bool LAYER_CHOOSER_BASE::any_of(const std::function<bool(int)>& predicate) const {
    for (int l = base; next(l);)
        if (predicate(l))
            return true;
    return false;
}

std::vector<int> LAYER_CHOOSER_BASE::to_vector() const {
    std::vector<int> out;
    for (int l = base; next(l);)
        out.push_back(l);
    return out;
}

std::list<int> LAYER_CHOOSER_BASE::to_list() const {
    std::list<int> out;
    for (int l = base; next(l);)
        out.push_back(l);
    return out;
}

bool LAYER_CHOOSER_BASE::walk_items(bool (*item_callback)(void*), void* context) const {
    for (int l = base; next(l);) {
        // With base -1 the walk can yield layer 0, which has no items to visit here.
        if (l < 1)
            continue;
        for (int t = 0; t < 2; ++t)
            if (!layer_walk_items(ELEMENT_TABLES[t].layers[l], item_callback, context))
                return false;
    }
    return true;
}

bool LAYER_CHOOSER_BASE::any() const {
    // For base 0 a lone bit 0 does not make the set non-empty.
    if (bits[0] & (base == 0 ? ~1u : ~0u))
        return true;
    for (int k = 1; k < 8; ++k)
        if (bits[k])
            return true;
    return false;
}

bool LAYER_CHOOSER_BASE::has_two() const {
    int l = base;
    // The second call continues from the layer found by the first, so the rest of the set is not
    // counted.
    return next(l) && next(l);
}

int LAYER_CHOOSER_BASE::count() const {
    int n = 0;
    for (int k = 0; k < 8; ++k)
        n += std::popcount(bits[k]);
    // Bits 0, 3 and 5 count as 2 with base 0 and as 3 with base -1.
    if (base == 0 && (bits[0] & 1u))
        --n;
    return n;
}

bool LAYER_CHOOSER_BASE::is_all() const {
    // Bit 0 is forced on to test layers 1 to 31 alone; the last line requires it only for base -1.
    if ((bits[0] | 1u) != ~0u)
        return false;
    for (int k = 1; k < 8; ++k)
        if (bits[k] != ~0u)
            return false;
    return base == 0 || (bits[0] & 1u);
}

bool LAYER_CHOOSER_BASE::intersects(const LAYER_CHOOSER_BASE& other) const {
    // The copy carries this set's base, so a shared layer 0 counts only if this set, not other,
    // has base -1.
    LAYER_CHOOSER_BASE both = *this;
    both.intersect(other);
    return both.any();
}

// Gives just the outer bounds: layers 3 and 9 give 3 to 9, gaps included. An empty set gives the
// empty default range.
LAYER_RANGE LAYER_CHOOSER_BASE::range() const {
    int f = first();
    if (f < 0)
        return LAYER_RANGE();
    return LAYER_RANGE{f, last()};
}

CString LAYER_CHOOSER_BASE::to_text() const {
    return is_all() ? CString("All") : ranges_text();
}

CString LAYER_CHOOSER_BASE::ranges_text() const {
    CString text;
    int l = base;
    bool have = next(l);
    while (have) {
        DC_RANGE run(l, l);
        int n = l;
        // Extends the run while the next member is adjacent. For 1, 2, 3, 7 the first run ends at
        // 3 with n = 7, which starts the second run; there next fails, have turns false and the
        // outer loop ends.
        while ((have = next(n)) && n == run.last + 1)
            run.last = n;
        if (!text.IsEmpty())
            text += ", ";
        text += run.to_text();
        l = n;
    }
    return text;
}
