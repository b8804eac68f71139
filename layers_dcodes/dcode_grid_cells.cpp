/*
 * Formats a D-code entry into the texts of its grid row and compares cells for sorting. Sorting
 * works on the displayed text: dcode_grid_compare parses both cells into keys and compares those,
 * so a change to a cell's format must be matched in dcode_grid_sort_key.
 */
#include "layers_dcodes/dcode_grid_cells.h"

#include "database/DCODE_TABLE.h"
#include "database/db_lengths.h"
#include "foundation/c_number.h"
#include "foundation/number_text.h"

#include <cctype>
#include <cstdlib>
#include <cstring>

namespace {

const char* const k_headers[k_dcode_grid_columns] = {"D Code",       "Shape",      "      X     ",
                                                     "      Y     ", "  Traces  ", " (Arcs) ",
                                                     "   Pads   ",   " Angle"};

bool shows_no_size(int shape) {
    return shape == k_shape_blanked || shape == k_shape_undefined;
}

CString x_text(const APERTURE& a) {
    if (shows_no_size(a.shape))
        return CString();
    if (a.shape == k_shape_fill)
        return format_cstring("%d", a.x);
    return format_db_length(a.x);
}

// What y means depends on the shape: a mode for a fill, a D-code number for a cross, a tool number
// for a drill, a plain number for shapes flagged so, otherwise a length. The prefixed shapes are
// tested ahead of the flag, so they keep their letter.
CString y_text(const APERTURE& a) {
    if (shows_no_size(a.shape))
        return CString();
    if (a.shape == k_shape_fill)
        return a.y == 1 ? "POEX" : a.y == 2 ? "POIN" : "Auto";
    if (a.shape == k_shape_cross)
        return format_cstring("D%d", a.y);
    if (a.shape == k_shape_drill)
        return format_cstring("T%d", a.y);
    if (shape_flags(a.shape) & k_sf_y_not_length)
        return format_cstring("%d", a.y);
    return format_db_length(a.y);
}

// The standard conversions: leading numbers, 0 when there is none.
double real_of(const CString& s) {
    return c_atof(s.GetString());
}
long long int_of(const CString& s) {
    return std::strtoll(s.GetString(), nullptr, 10);
}

bool begins_with_letter(const CString& s) {
    // isalpha is undefined for negative values, which a plain char above 127 can have.
    return !s.IsEmpty() && std::isalpha(static_cast<unsigned char>(s[0]));
}

long long dcode_number_of(const CString& s) {
    // Searching for the D skips the star of a used entry: "*D12" and "D12" both give 12, and a
    // text without D gives 0.
    const char* d = std::strchr(s.GetString(), 'D');
    return d ? std::strtoll(d + 1, nullptr, 10) : 0;
}

} // namespace

const char* dcode_grid_header(int column) {
    return column >= 0 && column < k_dcode_grid_columns ? k_headers[column] : "";
}

CString dcode_grid_cell(const DIX_DESC& e, int column) {
    const APERTURE& a = e.aperture;
    const bool used = e.is_used();
    switch (column) {
    case 0:
        return format_cstring(used ? "*D%d" : "D%d", e.number);
    case 1:
        return CString(shape_letter(a.shape));
    case 2:
        return x_text(a);
    case 3:
        return y_text(a);
    case 4:
        // The trace count includes the arcs, which the next column repeats alone: 7 traces and 3
        // arcs show as 10 and 3. Unused entries stay blank rather than showing 0.
        return used ? format_cstring("%d", int(e.traces + e.arcs)) : CString();
    case 5:
        return used ? format_cstring("%d", int(e.arcs)) : CString();
    case 6:
        return used ? format_cstring("%d", int(e.flashes)) : CString();
    case 7:
        return shows_no_size(a.shape) || a.shape == k_shape_fill ? CString() : rotation_text(a);
    default:
        return CString();
    }
}

DCODE_GRID_SORT_KEY dcode_grid_sort_key(int column, const CString& s) {
    DCODE_GRID_SORT_KEY k;
    // Blank cells keep the default key, and the code below may read s[0].
    if (s.IsEmpty())
        return k;
    switch (column) {
    case 0:
        k.rank = 2;
        k.value = double(dcode_number_of(s));
        break;
    case 1:
        k.rank = 2;
        // The cast fixes the order of bytes above 127 whether or not plain char is signed on the
        // platform.
        k.value = static_cast<signed char>(s[0]);
        break;
    case 2:
        k.rank = 2;
        k.value = real_of(s);
        break;
    case 3:
        // This column mixes words and prefixed numbers such as "Auto" or "T5" with lengths. Those
        // starting with a letter get rank 1 and sort as text, the rest get rank 2 and sort by
        // value.
        if (begins_with_letter(s)) {
            k.rank = 1;
            k.text = s.GetString();
        } else {
            k.rank = 2;
            k.value = real_of(s);
        }
        break;
    default:
        k.rank = 2;
        k.value = double(int_of(s));
        break;
    }
    return k;
}

int dcode_grid_compare_keys(const DCODE_GRID_SORT_KEY& a, const DCODE_GRID_SORT_KEY& b) {
    // Rank decides before any content: "POEX" (1) comes before "12.5" (2), and text is compared
    // only when both keys have rank 1.
    if (a.rank != b.rank)
        return a.rank < b.rank ? -1 : 1;
    if (a.rank == 1) {
        const int c = std::strcmp(a.text, b.text);
        return c < 0 ? -1 : c > 0 ? 1 : 0;
    }
    return a.value < b.value ? -1 : a.value > b.value ? 1 : 0;
}

int dcode_grid_compare(int column, const CString& a, const CString& b) {
    return dcode_grid_compare_keys(dcode_grid_sort_key(column, a), dcode_grid_sort_key(column, b));
}
