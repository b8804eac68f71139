#pragma once
// Every element of the job as "table layer sublayer kind D-code geometry", sorted, and the
// comparison of two such lists: a change followed by Undo must give back the same list.
#include "database/APERTURE.h"
#include "database/DBP.h"
#include "database/ELEMENT_TABLE.h"
#include "database/LAYER_DATA.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <string>
#include <vector>

// Every element of the job as "table layer sublayer kind D-code geometry", sorted: the job's
// content with its selection, whatever the order of elements within their groups.
inline std::vector<std::string> job_element_texts() {
    std::vector<std::string> out;
    for (int t = 0; t < 2; ++t)
        for (int l = 1; l <= 255; ++l)
            for (SUBLAYER* s = ELEMENT_TABLES[t].layers[l].head; s; s = s->next)
                for (REGION* r = s->first; r; r = r->next)
                    for (ITEM_LINK* i = r->items.next; i; i = i->next) {
                        const DBP e{r, i};
                        // The aperture by its shape and sizes: slots are renumbered when a
                        // job is read.
                        char head[48];
                        std::snprintf(head, sizeof head, "%d %d %d %d ", t, l, s->number, r->kind);
                        const APERTURE* a = e.aperture();
                        out.push_back(head +
                                      std::string(a ? a->columns_text_spaced().GetString() : "-") +
                                      " " + e.description().GetString());
                    }
    std::sort(out.begin(), out.end());
    return out;
}

// Equal lists; otherwise up to five texts found on one side only, from each side.
inline ::testing::AssertionResult same_elements(const std::vector<std::string>& a,
                                         const std::vector<std::string>& b) {
    if (a == b)
        return ::testing::AssertionSuccess();
    std::vector<std::string> only_a, only_b;
    std::set_difference(a.begin(), a.end(), b.begin(), b.end(), std::back_inserter(only_a));
    std::set_difference(b.begin(), b.end(), a.begin(), a.end(), std::back_inserter(only_b));
    auto result = ::testing::AssertionFailure();
    result << a.size() << " against " << b.size() << " elements";
    for (size_t i = 0; i < only_a.size() && i < 5; ++i)
        result << "\n  first only: " << only_a[i];
    for (size_t i = 0; i < only_b.size() && i < 5; ++i)
        result << "\n  second only: " << only_b[i];
    return result;
}
