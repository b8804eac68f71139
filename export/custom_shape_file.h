#pragma once
// The custom shape file: one custom (macro) aperture written as a small Gerber file whose name
// is the aperture's macro name, in the GerberX form ("%AM" 'I' or 'M' "D%03d" and the macro
// body as the Gerber writer writes it) or, for a definition of type 1, the MDA form. The name comes
// from the job or from a Gerber file and is taken only as a plain file name: one that is empty,
// begins with '<', holds '*', '?', a path separator, a control character, or is "." or "..", is
// refused, so a shape file is never written outside its folder. The file goes through the
// output-file protocol (temporary file, renamed over the target only when complete). User-interface
// thread only.

#include "platform/CString.h"

struct DIX_DESC;

// True when name can be a custom shape file's name; else why (when given) says what is wrong.
bool custom_shape_file_name_ok(const char* name, CString* why);
// The file of a plain name in folder (null or empty: the current folder).
CString custom_shape_file_path(const CString& name, const char* folder);
// "%AMMD010" / "%AMID010" and the macro body: the custom shape file's text of an entry's custom
// aperture; name receives the macro name. Empty for an entry that is not custom.
CString custom_aperture_macro_text(const DIX_DESC& entry, CString* name);
// The MDA form: records ended by "%*" without line breaks: "G04%APR,<units per inch>.%*",
// "G04%A%03d:", one "%*G04%" record per primitive (CIR, REC, LNE, REL, ARC, POL with STR and
// CUR items, REA; '-' before a clear one; ';' between them), then ".%*G04%EOP.%*". Integers in
// database units; a diameter or width of 0 is written as 1.
CString custom_aperture_mda_text(const DIX_DESC& entry);
// Writes the entry's custom aperture into folder (null: the current folder) under its macro
// name; "D%d shape written to file '%s'" as a box (as_box) or in the status line. A bad name is
// error 58 ("Bad file name: '%s'") and writes nothing; a definition of type 1 is written in the
// MDA form, the others in the GerberX form. False when nothing was written.
bool write_custom_shape_file(const DIX_DESC& entry, bool as_box, const char* folder = nullptr);
