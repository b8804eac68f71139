#include "polyops/shape_match.h"

#include "geometry/lPOLY.h"
#include "geometry/lPOLYGROUP.h"
#include "geometry/lPOLYGROUP_CHAIN.h"
#include "polyops/medial_axis.h"
#include "polysets/GRP_QT.h"

#include <cmath>
#include <stdexcept>

namespace {

// How far a circle found on chords of sagitta s may fall short of the largest: the chords stay
// within s of their arcs and the kit's integer grid adds a sixteenth of a unit or so.
double shortfall(double sagitta) {
    return 2 * (sagitta + 0.1);
}
// The kit's own chords.
constexpr double k_fine_sagitta = 0.25;

// The centre of the circle when it fits (diameter plus 3 above d) and lies inside or on the
// group's outline; else invalid.
lPOINT centre_if_fits(const lPOLYGROUP& group, const INSCRIBED_CIRCLE& c, int32_t d) {
    if (c.radius <= 0 || !(2 * c.radius + 3 > d))
        return lPOINT::invalid();
    lPOLY outline_only(*group.outline());
    outline_only.next = nullptr;
    if (outline_only.contains_point(c.centre.x, c.centre.y) == 0)
        return lPOINT::invalid();
    return c.centre;
}

} // namespace

// First on chords coarse for the tolerance (a diagram many times smaller), which settles every
// piece whose largest circle is clearly wider or clearly narrower than d; a piece near the limit,
// one whose coarse chords cross and one whose coarse centre falls outside its outline are
// measured on the kit's own chords, so the answer is always the one those give. A piece that
// fits gets the centre of a circle within shortfall(coarse) of the largest.
lPOINT inscribed_centre_if_fits(const lPOLYGROUP& group, int32_t d) {
    if (group.is_empty())
        return lPOINT::invalid();
    const double coarse = double(d) / 64;
    if (coarse > 4 * k_fine_sagitta) {
        try {
            const INSCRIBED_CIRCLE c = inscribed_circle_of_simple_group(group, coarse);
            // The fine radius lies in [largest - shortfall(fine), largest], the largest in
            // [c.radius, c.radius + shortfall(coarse)].
            if (2 * (c.radius - shortfall(k_fine_sagitta)) + 3 > d) {
                const lPOINT p = centre_if_fits(group, c, d);
                if (!p.is_invalid())
                    return p;
            } else if (!(2 * (c.radius + shortfall(coarse)) + 3 > d)) {
                return lPOINT::invalid();
            }
        } catch (const std::runtime_error&) {
        }
    }
    return centre_if_fits(group, largest_inscribed_circle(group), d);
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
