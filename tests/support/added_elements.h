#pragma once
// The elements of a later signature list that an earlier one lacks (each signature counted as
// often as it occurs): what a tool added to the job.

#include <set>
#include <string>
#include <vector>

inline std::vector<std::string> added_elements(const std::vector<std::string>& before,
                                               const std::vector<std::string>& now) {
    std::multiset<std::string> old(before.begin(), before.end());
    std::vector<std::string> out;
    for (const std::string& s : now) {
        const auto it = old.find(s);
        if (it != old.end())
            old.erase(it);
        else
            out.push_back(s);
    }
    return out;
}
