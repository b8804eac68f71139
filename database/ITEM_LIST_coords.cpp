// The coordinate items of ITEM_LIST: lengths, points and boxes in the current user unit.

#include "database/aperture_text.h"
#include "database/db_lengths.h"
#include "database/db_units.h"
#include "foundation/ITEM_LIST.h"
#include "foundation/number_text.h"

#include <cerrno>
#include <cstdlib>

namespace {

// Stands in when a caller passes a null check. Both limits themselves are accepted.
bool default_check(int32_t v) {
    return v >= -k_max_db_magnitude && v <= k_max_db_magnitude;
}

// One item as a length in database units, passing the check.
bool item_length(const CString& item, int32_t& out, bool (*check)(int32_t)) {
    int32_t v;
    if (!parse_user_length(item, v))
        return false;
    // A caller's check replaces the default range test and is not added to it, so a check that
    // cares about the coordinate limit must test it itself.
    if (!(check ? check : default_check)(v))
        return false;
    out = v;
    return true;
}

// Reads exactly n lengths from the rest of the list.
bool parse_lengths(ITEM_LIST& list, int32_t* out, int n, bool (*check)(int32_t)) {
    CString item;
    int got = 0;
    while (!list.text.IsEmpty()) {
        list.take_next(item);
        // The count is tested first, so a surplus item fails before out[n] could be written: with
        // n = 2 a third item stops here.
        if (got == n || !item_length(item, out[got], check))
            return false;
        ++got;
    }
    // Too few items, an empty list included, also fail.
    return got == n;
}

} // namespace

ITEM_LIST& ITEM_LIST::add_length(int db) {
    return add(format_db_length(db));
}

ITEM_LIST& ITEM_LIST::add_lengths(std::initializer_list<int> db) {
    for (int v : db)
        add_length(v);
    return *this;
}

ITEM_LIST& ITEM_LIST::add_point(const lPOINT& p) {
    return add_length(p.x).add_length(p.y);
}

ITEM_LIST& ITEM_LIST::add_rect(const int32_t box[4]) {
    return add_lengths({box[0], box[1], box[2], box[3]});
}

ITEM_LIST& ITEM_LIST::add_key_length(const char* key, int db) {
    return add_key_real(key, db / g_user_unit_factor);
}

ITEM_LIST& ITEM_LIST::add_key_point(const lPOINT& p) {
    return add_key_length("X", p.x).add_key_length("Y", p.y);
}

// Takes two items and leaves the rest in the list. The numbers stay as typed, without conversion
// to database units, and atof turns text that is no number into 0. With fewer than two items x and
// y are untouched, but an item already taken is gone from the list.
bool ITEM_LIST::take_xy(double& x, double& y) {
    CString a, b;
    if (text.IsEmpty())
        return false;
    take_next(a);
    if (text.IsEmpty())
        return false;
    take_next(b);
    x = std::atof(a);
    y = std::atof(b);
    return true;
}

bool ITEM_LIST::parse_point(lPOINT& out, bool (*check)(int32_t)) {
    // Parsed into a local array so that out keeps its old value when an item fails.
    int32_t v[2];
    if (!parse_lengths(*this, v, 2, check))
        return false;
    out = {v[0], v[1]};
    return true;
}

bool ITEM_LIST::parse_rect(int32_t out[4], bool (*check)(int32_t)) {
    int32_t v[4];
    if (!parse_lengths(*this, v, 4, check))
        return false;
    for (int i = 0; i < 4; ++i)
        out[i] = v[i];
    return true;
}

// Picks X= and Y= items out of a mixed list and consumes all of it on success. A coordinate that
// is not named keeps the value the caller put in, and a repeated key overwrites the earlier one. A
// bad length returns false with coordinates read before it already stored.
bool ITEM_LIST::parse_key_point(lPOINT& point, bool (*check)(int32_t)) {
    CString item;
    while (!text.IsEmpty()) {
        take_next(item);
        const int eq = item.Find('=');
        // Passes over items without a key, including "=5"; past this test item[0] exists.
        if (eq <= 0)
            continue;
        const char k = static_cast<char>(std::toupper(static_cast<unsigned char>(item[0])));
        if (k != 'X' && k != 'Y')
            continue;
        int32_t v;
        if (!item_length(item.Mid(eq + 1), v, check))
            return false;
        (k == 'X' ? point.x : point.y) = v;
    }
    return true;
}

// The box is not const: when it is refused, the caller's array is zeroed too.
CString rect_text(int32_t box[4]) {
    // A box out of order or beyond the coordinate limit is written as zeros.
    const bool ok = box[0] <= box[2] && box[1] <= box[3] && default_check(box[0]) &&
                    default_check(box[1]) && default_check(box[2]) && default_check(box[3]);
    if (!ok)
        box[0] = box[1] = box[2] = box[3] = 0;
    ITEM_LIST list;
    list.add_rect(box);
    return list.text;
}
