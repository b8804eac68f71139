#pragma once
// The outline of a package as Insert > Component carries it at the cursor before the click that
// places the component: the package's outline polygons, each its own group (no polygon id), in
// database units about the package origin (the point the component's centre puts on the board),
// unturned and unmirrored. A package without an outline drawing is carried by its pins. Polygons
// that do not convert are left out. Pure geometry; any thread.

#include <memory>

class lPOLYGROUP_CHAIN;

namespace KRV {

class Package;

std::unique_ptr<lPOLYGROUP_CHAIN> package_outline_group(const Package& package);

} // namespace KRV
