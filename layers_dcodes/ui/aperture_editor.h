#pragma once
// The dimension editor: opens the dialog that belongs to the working aperture's shape (the
// two-value dialog for simple shapes, the thermal, target, rounded-rectangle and polygon-outline
// dialogs) and ends with the editors' size rule. A drill-tool aperture of a D code maps its
// tool in the tool table's Map Tool dialog; a custom aperture opens the custom aperture dialog
// (CCustomDialog). User-interface thread only.

struct DIX_DESC;

// True when the working aperture holds accepted new values (the caller stores them); marks
// the view for redrawing then. With report set, the bullet's size message and "Nothing to set
// for this shape type" are shown.
bool edit_aperture_dimensions(bool report, DIX_DESC* entry);
