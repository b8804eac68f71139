#pragma once
// Aperture macro bodies: the primitives of an aperture's primitive list as RS-274X macro
// primitives (circles, centre lines, vector lines, outlines; arcs become chords joined by round
// ends), the thermal primitive, and the number texts and small builders the aperture
// definitions share. Values are written in the output unit of g_coord_writer.

#include "foundation/geometry_types.h"

#include <string>
#include <vector>

struct APERTURE;
struct DIX_DESC;
struct PRIM_LIST_HEADER;

// A database length in output units: "%.6f" (inch) or "%.5f" (mm), trailing zeros trimmed.
std::string macro_value_text(double db_length);
// An output-unit real printed the same way.
std::string real_value_text(double value);
// "20,e,width,x1,y1,x2,y2,0.0": a vector line; "1,e,diameter,x,y": a circle (database units).
std::string vector_line_primitive(int exposure, int32_t width, lPOINT a, lPOINT b);
std::string circle_primitive(int exposure, int32_t diameter, lPOINT centre);
// "%<code><value>*%" and a line end.
void write_gerber_parameter(const std::string& code, const std::string& value);
// The primitives of a list, each beginning with "*" and a line end (closing the line before),
// then "*%" and a line end. With `thermal_primitive` a four-cut thermal is primitive 7.
std::string macro_body_text(const APERTURE& aperture, const PRIM_LIST_HEADER* list,
                            bool thermal_primitive);
// "%AMD<n>*", the texts each followed by "*" (the last by "*%"), then "%ADD<n>D<n>*%".
void write_macro_with_definition(int dcode, const std::vector<std::string>& lines);
// The custom-shape export of the D-code setup: the macro body of one aperture (its primitives
// and the closing "*%"), after the caller has written the macro name line. Written as X2 output
// would write it (thermal primitive on), in the database's unit system ("%.5f" mm, "%.6f"
// inch); g_coord_writer keeps that unit. The run's format pointer is restored when it returns
// or throws.
void write_custom_aperture_macro_body(const DIX_DESC& entry);
// The same body as a text.
std::string custom_aperture_macro_body_text(const DIX_DESC& entry);
// Rotates a point about the origin by degrees (halves away from zero).
lPOINT rotate_degrees(lPOINT p, double degrees);
