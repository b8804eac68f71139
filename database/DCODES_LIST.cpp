/*
 * Turns lists of D-code numbers into ranges and back into text, with the global D-code table as
 * the reference for "All". The constructors collect runs from the table's index, from_text builds
 * the list from typed items through parse_dcode_range, and to_text goes the other way through
 * format_dcode_range. Nothing here changes the table, and a list does not follow it: after D codes
 * are added or removed, a list built earlier still holds the old numbers.
 */
#include "database/DCODES_LIST.h"

#include <algorithm>
#include <cstring>
#include <strings.h>

#include "database/DCODE_TABLE.h"

namespace {

// Silent counterpart of check_dcode_number, which reports error 18.
bool number_is_valid(int n) {
    return n >= k_min_dcode_number && n <= k_max_dcode_number;
}

// Number of D codes of the table with first <= number <= last.
long long dcodes_between(long long first, long long last) {
    const DCODE_TABLE& t = g_dcode_table;
    // Binary search for the number of D codes below n; it relies on the index being sorted by
    // number.
    auto position = [&](long long n) {
        int lo = 0, hi = t.count;
        while (lo < hi) {
            const int mid = lo + (hi - lo) / 2;
            if (t.index[mid].number < n)
                lo = mid + 1;
            else
                hi = mid;
        }
        return lo;
    };
    // With D codes 10, 11 and 15, the span 10 to 14 gives position(15) - position(10) = 2 - 0 = 2.
    // The 64-bit arguments keep last + 1 from overflowing.
    return position(last + 1) - position(first);
}

} // namespace

bool check_dcode_range(const DC_RANGE& range) {
    if (range.first > range.last)
        return false;
    // The second end is not checked when the first fails, so a range reports at most one error.
    return check_dcode_number(range.first) && check_dcode_number(range.last);
}

DCODES_LIST::DCODES_LIST(const int* positions, int count) {
    if (!positions)
        count = g_dcode_table.count;
    // Starts with first above last, so valid() is false until a number is taken. Numbers 10, 11,
    // 12, 20 become 10-12 and 20; the order 12, 10, 11 becomes 12 and 10-11.
    DC_RANGE run(0x7fffffff, static_cast<int32_t>(0x80000000));
    // The running range is valid once it holds a number; invalid numbers start no run.
    auto valid = [](const DC_RANGE& r) {
        return r.first <= r.last && number_is_valid(r.first) && number_is_valid(r.last);
    };
    for (int i = 0; i < count; ++i) {
        const int pos = positions ? positions[i] : i;
        // A position outside the index is skipped and does not end the current run.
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

DCODES_LIST::DCODES_LIST(int dcode) {
    if (dcode != 0) {
        push_back(DC_RANGE(dcode, dcode));
        return;
    }
    *this = DCODES_LIST(nullptr, 0);
}

void DCODES_LIST::from_numbers(const std::vector<int>& numbers) {
    clear();
    for (int n : numbers) {
        // The INT32_MAX test comes before the addition, which would otherwise overflow.
        if (!empty() && back().last != INT32_MAX && n == back().last + 1)
            back().last = n;
        else
            push_back(DC_RANGE(n, n));
    }
}

bool DCODES_LIST::from_text(const char* text) {
    clear();
    CString whole(text ? text : "");
    whole.Trim();
    // A comparison over zero characters is equal, so empty text takes this branch too; the result
    // then depends on the table holding any D code.
    if (whole.GetLength() <= 3 && strncasecmp("All", whole.GetString(), whole.GetLength()) == 0) {
        *this = DCODES_LIST(nullptr, 0);
        return !empty();
    }
    ITEM_LIST items(", ");
    items.text = whole;
    CString item;
    while (!items.text.IsEmpty()) {
        items.take_next(item);
        if (item.IsEmpty())
            continue;
        DC_RANGE range;
        if (!parse_dcode_range(range, item))
            return false;
        push_back(range);
    }
    return !empty();
}

ITEM_LIST DCODES_LIST::to_text() const {
    ITEM_LIST out(", ");
    const DCODE_TABLE& t = g_dcode_table;
    // Every named number a D code and every D code named: the union of the ranges, merged
    // into disjoint runs, is made of D codes only and holds as many numbers as the table.
    bool all = t.count > 1;
    if (all) {
        std::vector<DC_RANGE> runs;
        for (const DC_RANGE& r : *this)
            if (r.first <= r.last)
                runs.push_back(r);
        std::sort(runs.begin(), runs.end(),
                  [](const DC_RANGE& a, const DC_RANGE& b) { return a.first < b.first; });
        long long named = 0;
        long long run_first = 0, run_last = -1;
        auto close_run = [&] {
            if (run_last < run_first)
                return;
            const long long length = run_last - run_first + 1;
            // For 10, 11, 12 and 20 in the table, the run 10-20 has length 11 but only 4 D codes,
            // so it is not "All".
            if (dcodes_between(run_first, run_last) != length)
                all = false;
            named += length;
        };
        for (const DC_RANGE& r : runs) {
            // Touching ranges merge as well, such as 10-12 and 13-15. The second test keeps a
            // first range starting at 0 or below from joining the empty start run.
            if (r.first <= run_last + 1 && run_last >= run_first) {
                // A range may lie inside the run, so the end must not move back.
                run_last = std::max<long long>(run_last, r.last);
                continue;
            }
            close_run();
            run_first = r.first;
            run_last = r.last;
        }
        close_run();
        all = all && named == t.count;
    }
    if (all) {
        out.add("All");
        return out;
    }
    for (const DC_RANGE& r : *this)
        out.add(format_dcode_range(r));
    return out;
}

long DCODES_LIST::count() const {
    long n = 0;
    for (const DC_RANGE& r : *this)
        if (r.last >= r.first)
            n += static_cast<long>(r.last) - r.first + 1;
    return n;
}

bool DCODES_LIST::contains(int dcode) const {
    for (const DC_RANGE& r : *this)
        if (dcode >= r.first && dcode <= r.last)
            return true;
    return false;
}

bool DCODES_LIST::for_each(const std::function<bool(int)>& fn) const {
    for (const DC_RANGE& r : *this) {
        if (r.first > r.last)
            continue;
        // Counted in 64 bits so that a range ending at INT32_MAX stops.
        for (long long n = r.first; n <= r.last; ++n)
            if (!fn(static_cast<int>(n)))
                return false;
    }
    return true;
}

void DCODES_LIST::for_each_number(const std::function<void(int)>& fn) const {
    for_each([&](int n) {
        fn(n);
        return true;
    });
}

bool parse_dcode_range(DC_RANGE& range, const char* text) {
    CString t(text ? text : "");
    t.Trim();
    if (t.GetLength() <= 3 && strncasecmp("All", t.GetString(), t.GetLength()) == 0) {
        if (g_dcode_table.count == 0)
            return false;
        // One range from the lowest to the highest number, gaps included, whereas from_text turns
        // a whole "All" into separate runs.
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
    // "12-10" names nothing: refused, not read as an empty range.
    if (r.first > r.last)
        return false;
    // The caller's range is written only after every check has passed.
    range = r;
    return true;
}

CString format_dcode_range(const DC_RANGE& range) {
    const DCODE_TABLE& t = g_dcode_table;
    // Index numbers are distinct and ascending, so the span equals the count only when there are
    // no gaps.
    if (t.count > 0 && range.first != range.last && range.first == t.index[0].number &&
        range.last == t.index[t.count - 1].number && range.last - range.first + 1 == t.count)
        return "All";
    return range.to_text();
}
