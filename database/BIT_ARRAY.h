#pragma once
// A fixed number of bits, zeroed at creation, with the range-list text form used in dialogs
// ("1-3, 7"). Bit i lives in bit (i mod 8) of byte i / 8, which is the same layout as bit
// (i mod 32) of little-endian 32-bit word i / 32. Copies copy the bits.

#include "platform/CString.h"

#include <cstdint>
#include <vector>

struct LAYER_RANGE;
class ITEM_LIST;

class BIT_ARRAY {
public:
    explicit BIT_ARRAY(int bit_count = 0);

    int bit_count() const { return bit_count_; }
    int byte_count() const { return static_cast<int>(bytes_.size()); }
    bool test(int i) const;
    void set(int i, bool on = true);
    void clear_all();
    // Lowest set bit, or -1.
    int first() const;
    // The next set bit after i into i; false (i = -1) when none.
    bool next(int& i) const;
    int count() const;
    // Sets the bits first to last (clamped to the array).
    void set_range(const LAYER_RANGE& range);
    // The runs of set bits, "%d-%d" or "%d", separated by ", ".
    ITEM_LIST to_text() const;
    // Clears all bits, then sets each item (a-b or n, a <= b, both below the bit count); false at
    // the first bad item. An empty list is true.
    bool parse(const ITEM_LIST& list);

private:
    std::vector<uint8_t> bytes_;
    int bit_count_ = 0;
};
