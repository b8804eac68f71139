#pragma once
// Whether two net numberings of the same pads group them alike: each net of one is exactly one
// net of the other. Gives the count of pads that break that, and the map from the first
// numbering's nets to the second's.
#include <cstdint>
#include <map>
#include <vector>

inline int pads_grouped_otherwise(const std::vector<int32_t>& first,
                                  const std::vector<int32_t>& second,
                                  std::map<int32_t, int32_t>& first_to_second) {
    std::map<int32_t, int32_t> second_to_first;
    int differing = 0;
    for (size_t i = 0; i < first.size() && i < second.size(); ++i) {
        const auto a = first_to_second.try_emplace(first[i], second[i]).first;
        const auto b = second_to_first.try_emplace(second[i], first[i]).first;
        differing += a->second != second[i] || b->second != first[i];
    }
    return differing;
}
