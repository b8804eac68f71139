#pragma once
// Custom (macro) apertures turned into elements and back: a custom aperture built from the
// elements inside the job frame (relative to the cursor), the primitives of a custom aperture
// made into pads, traces, arcs and polygons at a point, every placed pad of a custom aperture
// replaced by its primitives (the selection's, or one D code's on every layer), custom
// apertures converted to equal built-in shapes, and a custom aperture read again from its
// custom shape file.
//
// Elements made from primitives keep the primitive's polarity (a clear primitive becomes an
// element of a scratch sublayer), inverted when the pad they replace lies in a scratch
// sublayer. Apertures they need are found among the D codes or made (counted as new D codes);
// an aperture of no extent becomes a polygon-outline aperture. Each command is one undo step
// and changes nothing when a D code it needs cannot be had. Process-wide state: the
// rounded-ends switch and the counters of the last run. User-interface thread only.

#include "platform/CString.h"

#include <vector>

struct APERTURE;
struct DIX_DESC;
struct lPOINT;

// "Rounded Ends OK": a diagonal square-ended line primitive becomes a round-ended trace
// instead of a four-corner polygon.
extern bool g_rounded_ends_ok;

// What the last run made: pads replaced, elements made, D codes created.
struct PRIMITIVE_RUN_COUNTS {
    int pads = 0;
    int elements = 0;
    int new_dcodes = 0;
};
extern PRIMITIVE_RUN_COUNTS g_primitive_counts;

// The working custom aperture becomes the primitives of the elements inside the job frame on
// the operation layers, relative to the cursor (moved first to the centre of the framed
// elements with autocenter). Closed outlines drawn with polygon-outline (F) apertures are traced
// as the polygon fill traces them (its gap setting) and those wholly inside the frame come first,
// each as a polygon-set primitive of its outline and holes (clear on a scratch layer); other
// F-drawn elements are passed over. defining_dcode (0 none) may not be used by a framed element
// (error 82). Errors 50 and 21, and "Frame is null..." leave target unchanged (false). On
// success the definition is named "<Screen>" (GerberX) and "Shape primitives: Paint=%d
// Scratch=%d" is shown.
bool build_custom_from_frame(APERTURE& target, bool autocenter, int defining_dcode);
// BuildCustomFromFrame: the D code (made when missing) becomes the custom aperture built from
// the frame with autocenter, as one undo step, and the view is redrawn. False when the entry
// cannot be had or the build fails (the D code then stays as it was).
bool automation_build_custom_from_frame(int dcode);
// One element per primitive of a custom aperture, centred at `at` in the paint
// sublayer of `layer`, committed as one undo step; the elements and new D codes are reported
// ("%s generated in layer %d at (%s)\n%s"). False when nothing was made.
bool make_primitives_at(const APERTURE& aperture, const lPOINT& at, int layer);
// Edit > Edit Selection > Special > Replace M-type Pads With Primitives: every selected pad of
// a custom aperture (one with clear primitives only when it covers area) replaced by its
// primitives, which become selected. Returns the number of pads replaced (-1 declined).
int replace_custom_pads();
// Every pad of one custom D code, on all layers, selected or not, replaced by its primitives
// (top-level pads; those inside step-and-repeat and text blocks stay). The caller holds the undo
// step; the counters add up over the calls. False (nothing changed) when the D code is not
// custom, is a subfigure, or an aperture could not be had.
bool replace_dcode_pads_with_primitives(int dcode);
// The custom apertures of the numbers that equal a built-in shape (within 0.05 mil) become
// that shape, as one undo step; "\nD%d converted to %c" per D code converted.
CString convert_custom_to_builtin(const std::vector<int>& numbers);
// Reads the entry's custom shape file (its macro name in folder, null: the current folder)
// into it, as one undo step; "D%d loaded from file '%s' (%s)" on success, else empty after the
// error was shown. A macro name that is no plain file name is error 58 and reads nothing.
CString import_custom_shape_file(DIX_DESC& entry, const char* folder = nullptr);
// The same from a file the user chose; the definition is named after the file (at most 30
// characters of its name without the folder).
CString import_custom_shape_path(DIX_DESC& entry, const char* path);
