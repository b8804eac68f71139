/*
 * Turns a package's polygons into a chain the caller owns, with pin shapes standing in only when
 * no outline polygon converted.
 */
#include "components/package_outline.h"

#include "components/Package.h"
#include "geometry/lPOLY.h"
#include "geometry/lPOLYGROUP.h"
#include "geometry/lPOLYGROUP_CHAIN.h"

namespace KRV {

std::unique_ptr<lPOLYGROUP_CHAIN> package_outline_group(const Package& package) {
    auto chain = std::make_unique<lPOLYGROUP_CHAIN>();
    const double scale = package.units_scale();
    // Without a positive scale no coordinate can be converted, so the caller gets an empty chain,
    // not null.
    if (scale <= 0)
        return chain;
    for (const PackagePolygon& p : package.outlines)
        if (lPOLY* poly = p.to_lpoly(scale))
            chain->push_back(new_poly_group(poly));
    if (!chain->head)
        for (const PackagePin& pin : package.pins)
            if (lPOLY* poly = pin.outline.to_lpoly(scale))
                chain->push_back(new_poly_group(poly));
    return chain;
}

} // namespace KRV
