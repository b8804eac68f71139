#pragma once
// A stable sort of many items by 64-bit keys (least significant digit first), for the Boolean
// engine's large arrays of boxes and points, where std::sort's comparisons were a measured
// share of a layer's union. Header only; nothing here throws but std::bad_alloc.

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <utility>
#include <vector>

// Adds one key's digits (its lowest first, 256 counts a digit) to their counts.
template <size_t... D>
inline void count_key_digits(uint64_t k, uint32_t* counts, std::index_sequence<D...>) {
    ((++counts[D * 256 + size_t((k >> (8 * D)) & 0xff)]), ...);
}

// The counts of each of the DIGITS digits' values from `first_digit` up, the digits counted
// one after another without a loop over them.
template <size_t DIGITS, class ITEMS, class KEY_OF>
void radix_digit_counts(const ITEMS& items, KEY_OF key_of, int first_digit, uint32_t* counts) {
    for (const auto& item : items)
        count_key_digits(key_of(item) >> (8 * first_digit), counts,
                         std::make_index_sequence<DIGITS>{});
}

// Sorts `items` (a contiguous container) by the bits of key_of(item) from `from_bit` (a
// multiple of 8) up, keeping the order of the items whose keys are equal there: eight-bit
// digits from the lowest, each pass stable; a digit that all keys share is passed over (the
// high digits of a board's coordinates mostly are). Fewer than 256 items go to std::sort of
// `less`, which must order them as the stable sort would (keys equal from `from_bit` up then
// told apart as their order in `items` is).
template <class ITEMS, class KEY_OF, class LESS>
void radix_sort(ITEMS& items, KEY_OF key_of, LESS less, int from_bit = 0) {
    using T = typename ITEMS::value_type;
    const size_t n = items.size();
    if (n < 256) {
        std::sort(items.begin(), items.end(), less);
        return;
    }
    const int first_digit = from_bit / 8, digits = 8 - first_digit;
    std::vector<uint32_t> counts(size_t(digits) * 256, 0);
    switch (digits) {
    case 8:
        radix_digit_counts<8>(items, key_of, first_digit, counts.data());
        break;
    case 4:
        radix_digit_counts<4>(items, key_of, first_digit, counts.data());
        break;
    default:
        for (const T& item : items) {
            const uint64_t k = key_of(item);
            for (int d = 0; d < digits; ++d)
                ++counts[size_t(d) * 256 + size_t((k >> (8 * (first_digit + d))) & 0xff)];
        }
    }
    std::vector<T> other(n);
    T* from = items.data();
    T* to = other.data();
    for (int d = 0; d < digits; ++d) {
        uint32_t* count = counts.data() + size_t(d) * 256;
        const int shift = 8 * (first_digit + d);
        if (count[(key_of(from[0]) >> shift) & 0xff] == n)
            continue;
        uint32_t at = 0;
        for (size_t v = 0; v < 256; ++v) {
            const uint32_t c = count[v];
            count[v] = at;
            at += c;
        }
        for (size_t i = 0; i < n; ++i)
            to[count[(key_of(from[i]) >> shift) & 0xff]++] = from[i];
        std::swap(from, to);
    }
    if (from != items.data())
        std::copy(from, from + n, items.data());
}

// Sorts 64-bit keys ascending by their bits from `from_bit` up; the bits below must already be
// in ascending order among keys equal above them (from_bit 0: a plain sort).
template <class KEYS> void radix_sort_keys(KEYS& keys, int from_bit = 0) {
    radix_sort(
        keys, [](uint64_t k) { return k; }, std::less<uint64_t>(), from_bit);
}

// A double's bits as an unsigned key that sorts as the double does (no NaN; -0 taken as 0).
inline uint64_t double_order_key(double v) {
    uint64_t bits;
    const double w = v + 0.0;
    std::memcpy(&bits, &w, sizeof bits);
    return (bits >> 63) ? ~bits : bits | (uint64_t(1) << 63);
}
