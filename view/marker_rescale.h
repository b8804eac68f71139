#pragma once
// Keeping the markers of a check on their places when the database resolution changes: the
// markers' values stay as they are, only what maps them to database units changes. UI thread
// only.

struct MARKER_LIST;

// Divides every marker's scale by the factor (the new database units per old one), so that each
// marker's box in database units grows by it; the correction polygons, held in database units,
// are scaled by it. A factor that is not positive changes nothing.
void rescale_markers(MARKER_LIST& list, double factor);
