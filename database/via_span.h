#pragma once
// The board-layer span that a via-type layer carries at the start of its name, such as
// "L1L4 top.drl" or "L2 - L5": the pair of board layers that its holes connect.

#include "platform/CString.h"

struct LYDESC;
struct LAYER_RANGE;

// Characters from the start of text to the end of the second number of a leading span
// (blanks, L or l, digits, any run of blanks, '-' and '_', L or l, digits); -1 when text does
// not start with one.
int via_span_length(const char* text);
// Removes every "l<digits>l<digits>" (case-sensitive: callers lower-case first) and trims.
CString remove_via_span_marks(const CString& name);

// The span of a via-type layer read from its name; the empty range for other types. A failure
// part-way leaves the fields not yet read empty.
LAYER_RANGE layer_via_span(const LYDESC& desc);
// The name trimmed; for a via-type layer with text after its span, that text trimmed.
CString layer_name_without_span(const LYDESC& desc);
// The file-name part of the name (after the last '\', '/' or ':'), trimmed, lower-cased when
// asked; a via-type layer also loses its span marks.
CString layer_file_label(const LYDESC& desc, bool lower);
// False (name unchanged) when last <= first; else the name becomes "L<first>L<last> " followed
// by the name without its old leading span.
bool name_with_via_span(CString& name, const LAYER_RANGE& span);
