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

int sign(double d) {
    return d < 0 ? -1 : d > 0 ? 1 : 0;
}

// The standard conversions: leading numbers, 0 when there is none.
double real_of(const CString& s) {
    return c_atof(s.GetString());
}
long long int_of(const CString& s) {
    return std::strtoll(s.GetString(), nullptr, 10);
}

bool begins_with_letter(const CString& s) {
    return !s.IsEmpty() && std::isalpha(static_cast<unsigned char>(s[0]));
}

long long dcode_number_of(const CString& s) {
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

int dcode_grid_compare(int column, const CString& a, const CString& b) {
    if (a.IsEmpty() || b.IsEmpty())
        return a.IsEmpty() ? (b.IsEmpty() ? 0 : -1) : 1;
    switch (column) {
    case 0: {
        const long long x = dcode_number_of(a), y = dcode_number_of(b);
        return x < y ? -1 : x > y ? 1 : 0;
    }
    case 1: {
        const signed char x = static_cast<signed char>(a[0]), y = static_cast<signed char>(b[0]);
        return x < y ? -1 : x > y ? 1 : 0;
    }
    case 2:
        return sign(real_of(a) - real_of(b));
    case 3: {
        const bool la = begins_with_letter(a), lb = begins_with_letter(b);
        if (la != lb)
            return la ? -1 : 1;
        if (la) {
            const int c = std::strcmp(a.GetString(), b.GetString());
            return c < 0 ? -1 : c > 0 ? 1 : 0;
        }
        return sign(real_of(a) - real_of(b));
    }
    default: {
        const long long x = int_of(a), y = int_of(b);
        return x < y ? -1 : x > y ? 1 : 0;
    }
    }
}
