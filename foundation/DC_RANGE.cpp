#include "foundation/DC_RANGE.h"

#include "foundation/ITEM_LIST.h"
#include "foundation/c_number.h"

#include <algorithm>

bool DC_RANGE::parse(const char* text) {
    CString s(text);
    s.Remove(' ');
    // scanf "%d-%d": a first number, a literal '-', a second number.
    int a = 0;
    const char* p = nullptr;
    if (!c_scan_int(s, &a, &p))
        return false;
    int b = 0;
    const char* q = nullptr;
    if (*p == '-' && c_scan_int(p + 1, &b, &q)) {
        first = a;
        last = b;
        return true;
    }
    if (*p == '-') {
        // A second number that is there but does not fit is refused, not dropped.
        const char* r = p + 1;
        while (*r == '\t' || *r == '\n' || *r == '\r' || *r == '\v' || *r == '\f')
            ++r;
        if (*r == '+' || *r == '-')
            ++r;
        if (*r >= '0' && *r <= '9')
            return false;
    }
    first = last = a;
    return true;
}

bool DC_RANGE::check(bool (*valid)(int)) const {
    if (first > last || !valid(first))
        return false;
    return last == first || valid(last);
}

CString DC_RANGE::to_text() const {
    if (first < last)
        return c_format("%d-%d", first, last);
    return c_format("%d", first);
}

bool DC_RANGE::overlaps(const DC_RANGE& other) const {
    return first <= other.last && last >= other.first;
}

void DC_RANGE::include(int v) {
    first = std::min(first, v);
    last = std::max(last, v);
}

DC_RANGE DC_RANGE::intersect(const DC_RANGE& other) const {
    if (!overlaps(other))
        return DC_RANGE();
    return DC_RANGE(std::max(first, other.first), std::min(last, other.last));
}

CString ranges_text_from_array(std::span<const int> a, const char* separator) {
    ITEM_LIST list(separator);
    const size_t n = a.size();
    for (size_t i = 0; i < n; ++i) {
        DC_RANGE run(a[i], a[i]);
        while (i + 1 < n && run.last != INT32_MAX && a[i + 1] == run.last + 1)
            run.last = a[++i];
        list.add(run.to_text());
    }
    return list.text;
}

CString ranges_text_from_set(const std::set<int>& values) {
    return ITEM_LIST(", ", values).text;
}

bool parse_ranges_into(std::set<int>& out, ITEM_LIST list, const DC_RANGE& domain) {
    out.clear();
    CString item;
    while (!list.text.IsEmpty()) {
        list.take_next(item);
        DC_RANGE range;
        if (!range.parse(item) || range.first > range.last)
            return false;
        // Unbounded ranges would insert numbers one by one for ever: keep to the domain.
        if (range.first < domain.first || range.last > domain.last)
            return false;
        for (int v = range.first;; ++v) {
            out.insert(v);
            if (v == range.last)
                break;
        }
    }
    return true;
}
