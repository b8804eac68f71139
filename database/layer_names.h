#pragma once
// Layer names as stored and shown, the descriptor's text form kept in job files, and the
// one-line descriptions of a layer for the status line and layer lists.
//
// Descriptor text: items separated by 0x01, "name=<name>", "color=<index>" and
// "cfg=<nested list>" whose items, separated by 0x02, are "state=", "type=" and "bnum=" with
// decimal values. A name that holds 0x01, or that is itself wrapped in parentheses, is written in
// parentheses, so every name comes back as written (except surrounding blanks, which reading
// trims).

#include "platform/CString.h"

struct LYDESC;

// What follows the last '\', '/' or ':' of a name.
const char* name_file_part(const char* name);

CString layer_desc_to_text(const LYDESC& desc);
// Resets desc to: empty name, colour 1, state 0, bnum 0, type OTH, then applies the items:
// colour outside 1 to 15 becomes 1; within "cfg" a missing state is 1, a missing type or bnum 0,
// a type above 151 becomes 255. Unknown keys are ignored; a null text leaves the reset values.
void layer_desc_from_text(LYDESC& desc, const char* text);

// "<Invalid>" for n outside 1 to 255, "<Unnamed>" for an empty name, else the file-name part
// trimmed.
CString layer_name(int n);
// The file-name part untrimmed (empty for an empty name).
CString layer_name_converted(int n);
// The file-name part in double quotes, or the number when the name is empty.
CString layer_name_or_number(int n);
// "<name> (<type>) <N|P><S|P> B<bnum>" with the name abbreviated to max_length.
CString layer_description(int n, int max_length);
// Shows "<n>) <description>" in the status line (name abbreviated to 25 characters).
void report_layer_description(int n);
// "(<type>)   <layer_name>".
CString layer_type_and_name(int n);
// One line of a layer mapping list: "Same" for layer 0; else "%3d) " and by mode 0 the name,
// 1 the name and the layer's element counts, 2 the type and name, 3 the type, name and counts;
// other modes the number part alone.
CString format_layer_map_entry(int layer, int mode);
