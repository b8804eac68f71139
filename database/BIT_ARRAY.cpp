#include "database/BIT_ARRAY.h"

#include "database/LAYER_CHOOSER_BASE.h"
#include "database/layer_sets.h"
#include "foundation/DC_RANGE.h"
#include "foundation/ITEM_LIST.h"

#include <algorithm>

BIT_ARRAY::BIT_ARRAY(int bit_count)
    : bytes_(static_cast<size_t>(std::max(bit_count, 0) + 7) / 8),
      bit_count_(std::max(bit_count, 0)) {}

bool BIT_ARRAY::test(int i) const {
    return i >= 0 && i < bit_count_ && (bytes_[static_cast<size_t>(i >> 3)] >> (i & 7) & 1) != 0;
}

void BIT_ARRAY::set(int i, bool on) {
    if (i < 0 || i >= bit_count_)
        return;
    uint8_t& b = bytes_[static_cast<size_t>(i >> 3)];
    b = static_cast<uint8_t>(on ? b | (1u << (i & 7)) : b & ~(1u << (i & 7)));
}

void BIT_ARRAY::clear_all() {
    std::fill(bytes_.begin(), bytes_.end(), 0);
}

int BIT_ARRAY::first() const {
    int i = -1;
    next(i);
    return i;
}

bool BIT_ARRAY::next(int& i) const {
    for (int k = std::max(i + 1, 0); k < bit_count_; ++k) {
        if (test(k)) {
            i = k;
            return true;
        }
    }
    i = -1;
    return false;
}

int BIT_ARRAY::count() const {
    int n = 0;
    for (uint8_t b : bytes_)
        n += count_bits_in_byte(b);
    return n;
}

void BIT_ARRAY::set_range(const LAYER_RANGE& range) {
    const int first = std::max(range.first, 0);
    const int last = std::min(range.last, bit_count_ - 1);
    int i = first;
    for (; i <= last && (i & 7); ++i)
        set(i);
    // Whole bytes at once.
    for (; i + 7 <= last; i += 8)
        bytes_[static_cast<size_t>(i >> 3)] = 0xFF;
    for (; i <= last; ++i)
        set(i);
}

ITEM_LIST BIT_ARRAY::to_text() const {
    ITEM_LIST list(", ");
    for (int i = first(); i >= 0;) {
        int last = i;
        while (test(last + 1))
            ++last;
        list.add(DC_RANGE(i, last).to_text());
        i = last;
        if (!next(i))
            break;
    }
    return list;
}

bool BIT_ARRAY::parse(const ITEM_LIST& list) {
    clear_all();
    ITEM_LIST items = list;
    CString item;
    while (!items.take_next(item).IsEmpty()) {
        DC_RANGE r;
        if (!r.parse(item) || r.first < 0 || r.first > r.last || r.last >= bit_count_)
            return false;
        set_range({r.first, r.last});
    }
    return true;
}
