#include "view/outline_info_text.h"

#include "database/APERTURE.h"
#include "database/DBP.h"
#include "database/db_lengths.h"
#include "database/element_items.h"
#include "foundation/coord_text.h"
#include "foundation/number_text.h"
#include "foundation/units.h"
#include "polysets/aperture_outlines.h"

#include <algorithm>
#include <cmath>

namespace {

struct MEASURES {
    double width = 0, height = 0, perimeter = 0, area = 0;
};

CString measures_text(const MEASURES& m) {
    if (m.width <= 0 && m.height <= 0)
        return CString();
    return format_db_length_d(m.width) + " " + format_db_length_d(m.height) + " " +
           format_real_trimmed(m.perimeter / g_user_unit_factor, g_user_unit_decimals) + " " +
           area_to_text(m.area, false, -1);
}

// A w x h shape whose straight middle runs along x, turned by the aperture's rotation: the
// box of a rectangle (corner radius 0) or of an obround (corner radius h / 2).
void turned_box(MEASURES& m, double w, double h, double corner, double degrees) {
    const double a = degrees * M_PI / 180.0;
    const double c = std::fabs(std::cos(a)), s = std::fabs(std::sin(a));
    const double iw = w - 2 * corner, ih = h - 2 * corner;
    m.width = iw * c + ih * s + 2 * corner;
    m.height = iw * s + ih * c + 2 * corner;
}

bool pad_measures(const APERTURE& a, MEASURES& m) {
    switch (a.shape) {
    case k_shape_circle:
    case k_shape_drill: {
        const double d = a.x;
        m.width = m.height = d;
        m.perimeter = M_PI * d;
        m.area = M_PI * d * d / 4;
        return true;
    }
    case k_shape_square:
    case k_shape_rectangle: {
        const double w = a.x, h = a.shape == k_shape_square || a.y == 0 ? a.x : a.y;
        turned_box(m, w, h, 0, a.rotation);
        m.perimeter = 2 * (w + h);
        m.area = w * h;
        return true;
    }
    case k_shape_obround: {
        const double w = a.x, h = a.y == 0 ? a.x : a.y;
        const double r = std::min(w, h) / 2;
        // Measured along its long side, then turned.
        turned_box(m, std::max(w, h), std::min(w, h), r, a.rotation + (h > w ? 90.0 : 0.0));
        m.perimeter = 2 * (std::max(w, h) - 2 * r) + 2 * M_PI * r;
        m.area = w * h - (4 - M_PI) * r * r;
        return true;
    }
    default:
        return false;
    }
}

// Any other aperture through its outline (thermals, custom and macro apertures, turned by the
// aperture's angle): the box of the outline, the perimeter of all its polygons (holes too) and
// the net area.
bool outline_measures(const APERTURE& a, MEASURES& m) {
    if (!build_aperture_outline(a))
        return false;
    const lRECT box = aperture_groups.get_bbox();
    m.width = double(box.xmax) - box.xmin;
    m.height = double(box.ymax) - box.ymin;
    m.perimeter = 0;
    for (const lPOLYGROUP* g = aperture_groups.head; g; g = g->next)
        m.perimeter += g->perimeter();
    m.area = std::fabs(aperture_groups.area());
    return true;
}

} // namespace

CString outline_info_text(const DBP& e) {
    if (e.empty())
        return CString();
    MEASURES m;
    if (e.kind() == KIND_POLYGON) {
        const lPOLYGROUP& group = static_cast<POLY_ITEM*>(e.item)->group;
        const lPOLY* outline = group.outline();
        if (!outline || outline->count == 0)
            return CString();
        m.width = double(outline->box.xmax) - outline->box.xmin;
        m.height = double(outline->box.ymax) - outline->box.ymin;
        m.perimeter = group.perimeter();
        m.area = std::fabs(group.area());
        return measures_text(m);
    }
    if (e.kind() != KIND_PAD)
        return CString();
    const APERTURE* a = e.aperture();
    if (!a)
        return CString();
    if (!pad_measures(*a, m) && !outline_measures(*a, m))
        return CString();
    return measures_text(m);
}
