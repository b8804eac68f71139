#include "polyops/shape_match.h"

#include "geometry/lPOLY.h"
#include "geometry/lPOLYGROUP.h"
#include "geometry/lPOLYGROUP_CHAIN.h"
#include "polyops/medial_axis.h"
#include "polysets/GRP_QT.h"

#include <cmath>

lPOINT inscribed_centre_if_fits(const lPOLYGROUP& group, int32_t d) {
    if (group.is_empty())
        return lPOINT::invalid();
    const INSCRIBED_CIRCLE c = largest_inscribed_circle(group);
    if (c.radius <= 0 || !(2 * c.radius + 3 > d))
        return lPOINT::invalid();
    lPOLY outline_only(*group.outline());
    outline_only.next = nullptr;
    if (outline_only.contains_point(c.centre.x, c.centre.y) == 0)
        return lPOINT::invalid();
    return c.centre;
}

namespace shape_match {

bool groups_differ_within(const GRP_QT& set, const lPOLYGROUP_CHAIN& chain, int32_t d) {
    GRP_QT rest(set);
    lPOLYGROUP_CHAIN cutters(chain);
    rest.subtract(cutters);
    bool within = true;
    rest.for_each_group([&](lPOLYGROUP* g) {
        if (within && g && !g->is_empty() && !inscribed_centre_if_fits(*g, d).is_invalid())
            within = false;
    });
    return within;
}

bool groups_match_within(const lPOLYGROUP_CHAIN& a, int32_t d, const lPOLYGROUP_CHAIN& b) {
    const lRECT ba = a.get_bbox(), bb = b.get_bbox();
    const double dw = (double(ba.xmax) - ba.xmin) - (double(bb.xmax) - bb.xmin);
    const double dh = (double(ba.ymax) - ba.ymin) - (double(bb.ymax) - bb.ymin);
    if (std::hypot(dw, dh) > d)
        return false;
    const std::unique_ptr<GRP_QT> set_a = GRP_QT::from_chain(a);
    const std::unique_ptr<GRP_QT> set_b = GRP_QT::from_chain(b);
    set_a->normalize();
    set_b->normalize();
    return groups_differ_within(*set_a, b, d) && groups_differ_within(*set_b, a, d);
}

} // namespace shape_match
