#pragma once
// Disjoint sets of the numbers 0, 1, ... (union-find with path halving): which areas, pads or
// pieces are connected. A set is named by its smallest number.

#include <algorithm>
#include <cstddef>
#include <numeric>
#include <vector>

struct UNION_FIND {
    std::vector<int> parent;

    UNION_FIND() = default;
    explicit UNION_FIND(size_t n) : parent(n) { std::iota(parent.begin(), parent.end(), 0); }

    // A new set of its own; its number.
    int add() {
        parent.push_back(int(parent.size()));
        return parent.back();
    }
    int find(int i) {
        while (parent[size_t(i)] != i)
            i = parent[size_t(i)] = parent[size_t(parent[size_t(i)])];
        return i;
    }
    void join(int a, int b) {
        a = find(a);
        b = find(b);
        if (a != b)
            parent[size_t(std::max(a, b))] = std::min(a, b);
    }
};
