#include "view/aperture_recognition.h"

#include <cmath>
#include <cstdlib>

#include "database/APERTURE.h"
#include "database/aperture_primitives.h"
#include "foundation/round_to_int.h"

namespace {

bool near(int64_t a, int64_t b, int32_t tol) {
    return std::llabs(a - b) <= tol;
}

// The standard shape that the primitives describe, or false.
bool direct_shape(const S_HEADER& h, int32_t tol, bool any_angle, APERTURE& out) {
    const PRIM_LIST_HEADER& list = h.list;
    const PRIM_TYPE* r = first_primitive(&list);
    const int32_t* b = r->body();
    if (list.count == 2 && r->type == k_prim_circle && r->polarity == 1) {
        const PRIM_TYPE* r2 = r;
        next_primitive(r2);
        const int32_t* c = r2->body();
        if (r2->type == k_prim_circle && r2->polarity == 0 && near(b[1], 0, tol) &&
            near(b[2], 0, tol) && near(c[1], 0, tol) && near(c[2], 0, tol) && c[0] < b[0]) {
            out.shape = k_shape_circle;
            out.x = b[0];
            out.y = c[0];
            return true;
        }
        return false;
    }
    if (list.count != 1 || r->polarity != 1)
        return false;
    switch (r->type) {
    case k_prim_circle:
        if (!near(b[1], 0, tol) || !near(b[2], 0, tol))
            return false;
        out.shape = k_shape_circle;
        out.x = b[0];
        out.y = 0;
        return true;
    case k_prim_rect:
        if (!near(b[2], 0, tol) || !near(b[3], 0, tol))
            return false;
        out.x = b[0];
        out.y = b[1];
        out.make_rectangle();
        return true;
    case k_prim_line_square:
    case k_prim_line_round: {
        if (!near(int64_t(b[1]) + b[3], 0, 2 * tol) || !near(int64_t(b[2]) + b[4], 0, 2 * tol))
            return false;
        const double dx = b[3] - b[1], dy = b[4] - b[2];
        const double len = std::hypot(dx, dy);
        double angle = len > 0 ? std::atan2(dy, dx) * 180.0 / M_PI : 0.0;
        const bool square = r->type == k_prim_line_square;
        const int32_t along = round_to_int(square ? len : len + b[0]);
        const double quarter = std::fmod(std::fabs(angle), 90.0);
        if (!any_angle && quarter > 1e-9 && std::fabs(quarter - 90.0) > 1e-9)
            return false;
        out.x = along;
        out.y = b[0];
        if (square) {
            out.make_rectangle();
        } else {
            out.shape = k_shape_obround;
            out.make_obround();
        }
        out.set_rotation(std::round(angle * 100.0) / 100.0);
        return true;
    }
    default:
        return false;
    }
}

} // namespace

bool simplify_custom_aperture(APERTURE& a, int32_t tolerance, bool exact, int flag) {
    const S_HEADER* h = a.shape == k_shape_custom ? a.macro_header() : nullptr;
    if (!h || h->list.count == 0 || !primitive_list_well_formed(&h->list, h->list.bytes))
        return false;
    int32_t tol = tolerance < 0 ? 0 : tolerance;
    if (!exact)
        tol = std::min<int32_t>(tol, std::min(a.x, a.y) / 80);
    APERTURE result;
    result.reset(k_shape_circle);
    if (!direct_shape(*h, tol, flag != 0, result) || !result.check_sizes(true))
        return false;
    a = result;
    return true;
}
