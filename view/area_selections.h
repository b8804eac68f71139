#pragma once
// Select > Special by area: Small Area (elements whose outline covers less than a threshold) and
// Invalid Polygons (polygons whose rings cross or touch themselves or each other). Each first
// deselects everything, then selects the unselected elements of the operation layers that are
// visible and pass the D-code and selection filters and the command's test, and reports the
// count. Areas are database units squared. User-interface thread only; nothing throws but
// std::bad_alloc.

struct lPOLYGROUP;

// The group's rings cross or touch (a ring meeting itself anywhere but where consecutive edges
// join, at a vertex too, or a hole meeting the outline or another hole).
bool polygon_is_invalid(const lPOLYGROUP& group);
// Elements whose outline area (current_element_area; 0 without an outline) lies below `area`;
// the number selected.
int select_small_area(double area);
// Polygons that polygon_is_invalid reports; the number selected.
int select_invalid_polygons();
