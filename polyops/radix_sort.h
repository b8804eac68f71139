#pragma once
// A stable sort of many items by 64-bit keys (least significant digit first), for the Boolean
// engine's large arrays of boxes and points, where std::sort's comparisons were a measured
// share of a layer's union. Header only; nothing here throws but std::bad_alloc.

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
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
    // (Its values are not set first: each pass writes all of them before the next reads them.)
    const std::unique_ptr<T[]> other = std::make_unique_for_overwrite<T[]>(n);
    T* from = items.data();
    T* to = other.get();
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

// Sorts `keys`, each a value in its high 32 bits above an index in its low 32, by those values
// less `base` (whose low 32 bits are zero), which fit in `bits` bits (at most 32), keeping the
// order of the keys of equal values: least significant digit first, each pass stable, the digits
// as few as cover the bits (a board's 26: two passes where many keys allow digits of 13 bits),
// each no wider than the keys' count allows (its counts about as many as the keys, at most 8,192:
// 32 KB) nor than 8 bits less; a digit all the keys share is passed over. `other` is scratch of
// the keys' type. Returns where the sorted keys lie: keys' data or other's.
template <class KEYS>
uint64_t* radix_sort_high_words(KEYS& keys, KEYS& other, uint64_t base, int bits) {
    const size_t m = keys.size();
    if (m == 0 || bits <= 0)
        return keys.data();
    const int widest = std::clamp(int(std::bit_width(m)), 8, 13);
    const int passes = (bits + widest - 1) / widest;
    const int width = (bits + passes - 1) / passes;
    const size_t digit_values = size_t(1) << width;
    const uint64_t mask = digit_values - 1;
    std::vector<uint32_t> counts(size_t(passes) * digit_values, 0);
    // Each key's digits counted one after another, without a loop over them (at most 4).
    auto count_digits = [&]<size_t... D>(std::index_sequence<D...>) {
        uint32_t* const count = counts.data();
        for (const uint64_t k : keys)
            ((++count[D * digit_values + (((k - base) >> (32 + D * size_t(width))) & mask)]), ...);
    };
    switch (passes) {
    case 1:
        count_digits(std::make_index_sequence<1>{});
        break;
    case 2:
        count_digits(std::make_index_sequence<2>{});
        break;
    case 3:
        count_digits(std::make_index_sequence<3>{});
        break;
    default:
        count_digits(std::make_index_sequence<4>{});
        break;
    }
    other.resize(m);
    uint64_t* from = keys.data();
    uint64_t* to = other.data();
    for (int d = 0; d < passes; ++d) {
        uint32_t* const count = counts.data() + size_t(d) * digit_values;
        const int shift = 32 + d * width;
        if (count[((from[0] - base) >> shift) & mask] == m)
            continue;
        uint32_t at = 0;
        for (size_t v = 0; v < digit_values; ++v) {
            const uint32_t c = count[v];
            count[v] = at;
            at += c;
        }
        for (size_t i = 0; i < m; ++i)
            to[count[((from[i] - base) >> shift) & mask]++] = from[i];
        std::swap(from, to);
    }
    return from;
}

// A double's bits as an unsigned key that sorts as the double does (no NaN; -0 taken as 0).
inline uint64_t double_order_key(double v) {
    uint64_t bits;
    const double w = v + 0.0;
    std::memcpy(&bits, &w, sizeof bits);
    return (bits >> 63) ? ~bits : bits | (uint64_t(1) << 63);
}
