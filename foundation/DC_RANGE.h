#pragma once
// An inclusive range of integers {first, last} with its text form ("%d-%d", or "%d" when first
// is not below last), and the range-list texts ('10-14, 20, 31-32') that users type to choose
// D codes, tools and layers. Plain values; nothing here reports to the user.

#include "platform/CString.h"

#include <climits>
#include <cstdint>
#include <set>
#include <span>

class ITEM_LIST;

struct DC_RANGE {
    // The empty range: nothing included yet, or an empty intersection.
    int32_t first = INT32_MAX;
    int32_t last = INT32_MIN;

    constexpr DC_RANGE() = default;
    constexpr DC_RANGE(int32_t first_, int32_t last_) : first(first_), last(last_) {}

    // Blanks removed, then "%d-%d" or a single number (first = last). False, the range
    // unchanged, when no number is read or a number does not fit 32 bits. The order of the
    // two numbers is not tested (see check).
    bool parse(const char* text);
    // first <= last, valid(first), and valid(last) when it differs.
    bool check(bool (*valid)(int)) const;
    CString to_text() const;
    bool overlaps(const DC_RANGE& other) const;
    void include(int v);
    DC_RANGE intersect(const DC_RANGE& other) const;
    bool is_empty() const { return first > last; }

    friend bool operator==(const DC_RANGE&, const DC_RANGE&) = default;
};

// The number domains that range lists are read against.
inline constexpr DC_RANGE k_dcode_number_domain{4, 99999};
inline constexpr DC_RANGE k_tool_number_domain{1, 255};
inline constexpr DC_RANGE k_layer_number_domain{1, 255};

// The ascending values as runs of consecutive numbers ("1-3, 5, 7-8"); a run of two is a
// range too ("3-4"). values must be sorted ascending without duplicates.
CString ranges_text_from_array(std::span<const int> values, const char* separator = ", ");
CString ranges_text_from_set(const std::set<int>& values);

// Empties out, then inserts every number of every range of the list. False (out keeping what
// was inserted so far) for an item that is not a range, a range with first > last, or a range
// that reaches outside domain. An empty list gives true and an empty set.
bool parse_ranges_into(std::set<int>& out, ITEM_LIST list, const DC_RANGE& domain);
