#include "database/DCODES_LIST.h"

#include <cstring>
#include <strings.h>

#include "database/DCODE_TABLE.h"

namespace {

bool number_is_valid(int n) {
    return n >= k_min_dcode_number && n <= k_max_dcode_number;
}

} // namespace

bool check_dcode_range(const DC_RANGE& range) {
    if (range.first > range.last)
        return false;
    return check_dcode_number(range.first) && check_dcode_number(range.last);
}

DCODES_LIST::DCODES_LIST(const int* positions, int count) {
    if (!positions)
        count = g_dcode_table.count;
    DC_RANGE run(0x7fffffff, static_cast<int32_t>(0x80000000));
    // The running range is valid once it holds a number; invalid numbers start no run.
    auto valid = [](const DC_RANGE& r) {
        return r.first <= r.last && number_is_valid(r.first) && number_is_valid(r.last);
    };
    for (int i = 0; i < count; ++i) {
        const int pos = positions ? positions[i] : i;
        if (pos < 0 || pos >= g_dcode_table.count)
            continue;
        const int n = g_dcode_table.index[pos].number;
        if (valid(run) && n == run.last + 1) {
            run.last = n;
        } else {
            if (valid(run))
                push_back(run);
            run = DC_RANGE(n, n);
        }
    }
    if (valid(run))
        push_back(run);
}

bool parse_dcode_range(DC_RANGE& range, const char* text) {
    CString t(text ? text : "");
    t.Trim();
    if (t.GetLength() <= 3 && strncasecmp("All", t.GetString(), t.GetLength()) == 0) {
        if (g_dcode_table.count == 0)
            return false;
        range = DC_RANGE(g_dcode_table.index[0].number,
                         g_dcode_table.index[g_dcode_table.count - 1].number);
        return true;
    }
    DC_RANGE r;
    if (!r.parse(t))
        return false;
    const bool first_ok = check_dcode_number(r.first);
    if (!first_ok || !check_dcode_number(r.last))
        return false;
    range = r;
    return true;
}

CString format_dcode_range(const DC_RANGE& range) {
    const DCODE_TABLE& t = g_dcode_table;
    if (t.count > 0 && range.first != range.last && range.first == t.index[0].number &&
        range.last == t.index[t.count - 1].number && range.last - range.first + 1 == t.count)
        return "All";
    return range.to_text();
}
