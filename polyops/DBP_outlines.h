#pragma once
// Elements as area through their handles: the outline queries of a DBP (free functions here,
// because the area builders sit above the database that defines the handle), the cached outline
// of the current custom pad aperture, the outline groups of the
// current element (the item under the walk cursor or the current element record) and the test
// whether later sublayers of a layer touch a shape.
//
// Process-wide state (user-interface thread only): the cached custom pad outline. It is built on
// demand for one aperture and stays until free_cached_outline, which every edit bracket
// (begin_or_end_edit) and the "element outlines" clear hook call, so a pointer handed
// out by custom_pad_outline is valid only until the next edit. Nothing is reported: an
// element without area gives null or 0. Allocation failure throws std::bad_alloc.

#include "geometry/lPOLYGROUP_CHAIN.h"

#include <cstdint>
#include <memory>

struct APERTURE;
struct DBP;
struct ELEMENT_VALUE;
struct LAYER_DATA;
struct SUBLAYER;

// Outlines come counter-clockwise with clockwise holes, normalised. A new chain, or null without
// area: a pad, the custom outline of its aperture (cached) or the aperture's outline at its
// position (none for a zero-size aperture); a trace or arc, stroked by its aperture; a polygon,
// cleaned at a hundredth of a mil; a routing path, the area its tool mills; a component, its
// footprint outline polygons. Null for an empty handle.
std::unique_ptr<lPOLYGROUP_CHAIN> outline(const DBP& element);
// The same area as a chain of groups (empty without area).
lPOLYGROUP_CHAIN outline_polygons(const DBP& element);
// A point on the element: for a pad the inner point of its custom outline moved to the pad (its
// position otherwise), the midpoint of a trace or arc, a point inside a polygon, a point of the
// area a path mills; else the neutral point.
lPOINT point_on_element(const DBP& element);
// The process-wide cached outline of a custom pad's aperture about the origin, built when not
// cached for this aperture; null for other kinds or an aperture without a custom shape. Valid
// until free_cached_outline.
const lPOLYGROUP_CHAIN* custom_pad_outline(const DBP& element);
// The element handle's distance query with its custom-outline case: a pad whose aperture has a
// custom outline is measured to that outline at the pad (its boundary: the outline and its
// holes) unless centre_only asks for the pad position; every other element, and such a pad with
// centre_only, as DBP::distance_to. The nearest point goes to *nearest when given; -1 for an
// empty handle or a kind without geometry.
int32_t distance_to(const DBP& element, lPOINT p, lPOINT* nearest, bool centre_only);
// False when the element's box (with aperture) misses the groups' box; else whether the element's
// area (polygons, pads, components) or centre line (traces, arcs, routing paths edge by edge)
// interacts with one of the groups.
bool intersects_groups(const DBP& element, const lPOLYGROUP_CHAIN& groups);

// Frees the cached custom pad outline (its aperture forgotten).
void free_cached_outline();
// Whether the aperture of a pad is outlined through the custom-outline cache.
bool aperture_has_custom_outline(const APERTURE& aperture);

// The area of the outline of the element under the walk cursor; 0 when it has none.
double current_element_area();

// Walks the groups of each sublayer from `first` on (blocks entered, copies expanded) and splices
// the outline of every element of a group that is not scratch, moved by its copy offset, into
// `out`. Returns the number of groups added.
int collect_paint_outlines(SUBLAYER* first, lPOLYGROUP_CHAIN& out);

// The outline groups of the current element: with from_value the geometry of g_element_value,
// else the item under the walk cursor; the aperture is that of g_element_value's D-code slot
// (from_value) or of the cursor's group. A pad gives a copy of its aperture's outline moved to
// the pad (the custom outline cache is filled for a custom aperture); a trace the band its
// aperture draws; an arc the arc stroked by the aperture's X size. Null without area.
std::unique_ptr<lPOLYGROUP_CHAIN> make_pad_outline_groups(bool from_value);
std::unique_ptr<lPOLYGROUP> make_trace_outline_group(bool from_value);
std::unique_ptr<lPOLYGROUP> make_arc_outline_group(bool from_value);

// A holder of an element record's outline chain (pad, its outline moved to the pad; trace and
// arc stroked; polygon copied; routing path swept), made with the custom outline cache freed
// before and after.
struct OUTLINE_HOLDER {
    std::unique_ptr<lPOLYGROUP_CHAIN> chain;
};
OUTLINE_HOLDER value_outline_holder(const ELEMENT_VALUE& value);

// Walks the sublayers of the layer from the last one backwards, stopping (false) at the sublayer
// numbered `stop`; true as soon as an element with area of one of them (blocks entered, moved by
// their copy offsets) touches one of the groups.
bool later_sublayers_touch_groups(int32_t stop, LAYER_DATA& layer, const lPOLYGROUP_CHAIN& groups);
