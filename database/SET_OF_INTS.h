#pragma once
// An ordered set of integers kept as a sorted array without duplicates (layer numbers, D code
// numbers and similar lists), with a text form of comma-separated ranges.

#include "platform/CString.h"

#include <vector>

class SET_OF_INTS {
public:
    // The position of v, or of the first element above it (size() when none).
    int lower_bound(int v) const;
    void add(int v);
    bool contains(int v) const;
    // The index of the lower bound; -1 for an empty set.
    int index_of(int v) const;
    int size() const { return static_cast<int>(values_.size()); }
    bool empty() const { return values_.empty(); }
    int operator[](int i) const { return values_[static_cast<size_t>(i)]; }
    const std::vector<int>& values() const { return values_; }
    // Runs of consecutive numbers as "%d-%d" or "%d", joined by ", "; empty for an empty set.
    CString to_text() const;

private:
    std::vector<int> values_;
};
