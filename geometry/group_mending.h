#pragma once
// The group form of the polygon clean-up and repair (geometry/lPOLY_repair.cpp): a pass over the
// outline, its arc radii mended, all polygons freed when the outline collapsed, else a pass over
// every hole that is not degenerate, and the degenerate holes removed. No shared state.

#include <functional>

class lPOLY;
class lPOLYGROUP;

// True when a pass or the arc-radius repair changed anything, or the outline collapsed.
bool mend_group(lPOLYGROUP& group, const std::function<bool(lPOLY&)>& outline_pass,
                const std::function<bool(lPOLY&)>& hole_pass);
