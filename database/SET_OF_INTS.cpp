/*
 * Every lookup here is a binary search that relies on add keeping the array sorted and free of
 * duplicates.
 */
#include "database/SET_OF_INTS.h"

#include "foundation/DC_RANGE.h"

#include <algorithm>

int SET_OF_INTS::lower_bound(int v) const {
    return static_cast<int>(std::lower_bound(values_.begin(), values_.end(), v) - values_.begin());
}

void SET_OF_INTS::add(int v) {
    auto it = std::lower_bound(values_.begin(), values_.end(), v);
    if (it == values_.end() || *it != v)
        values_.insert(it, v);
}

bool SET_OF_INTS::contains(int v) const {
    return std::binary_search(values_.begin(), values_.end(), v);
}

int SET_OF_INTS::index_of(int v) const {
    return values_.empty() ? -1 : lower_bound(v);
}

CString SET_OF_INTS::to_text() const {
    CString text;
    // The inner loop moves k past the whole run, so the outer loop has no step: 1, 2, 3, 7 gives
    // "1-3, 7".
    for (size_t k = 0; k < values_.size();) {
        DC_RANGE run(values_[k], values_[k]);
        while (++k < values_.size() && values_[k] == run.last + 1)
            run.last = values_[k];
        if (!text.IsEmpty())
            text += ", ";
        text += run.to_text();
    }
    return text;
}
