#pragma once
// Reports about the selection: the D codes or NC tools the selected elements use, with the number
// of elements of each (counted once per step-and-repeat copy), sorted by size, as the lines of the
// "D Codes Sorted By Size" list; and the automation texts built from the same walk (D codes of a
// shape, drill D codes of a hole type, tool numbers of a hole type, element centres).
// Reads the element tables, the D-code and tool tables; user-interface thread only. The automation
// queries set usage mark 0x20 of the D-code entries they list (cleared first in every entry).

#include "platform/CString.h"

#include <cstdint>
#include <map>
#include <vector>

struct APERTURE;

// D-code entry mark set by mark_selected_dcodes.
inline constexpr uint32_t k_selected_dcode_mark = 0x20;

// Key (D-code number, or tool number in tool mode) -> number of selected elements that use it,
// over the selected groups of the active layers that hold data. A text block counts once; a group
// inside step-and-repeat blocks counts once per copy. Key 0 is never counted.
std::map<int, int64_t> selection_usage_counts(bool tool_mode);

// One line of the list: its text and the D-code number it stands for (0 in tool mode).
struct SELECTION_CODE_LINE {
    CString text;
    int dcode = 0;
};
// The keys sorted by size (D codes by the larger of their rotated extents, tools by their
// diameter; equal sizes by number) as list lines: "D%d: " padded to 7, the aperture's column text,
// padded to 25, then the count; tools "T%d: " padded to 6, the tool's description, padded to 22,
// then the count. Longer texts are never cut.
std::vector<SELECTION_CODE_LINE> selection_code_lines(bool tool_mode);
// The list lines as clipboard text: colons removed, each run of spaces one tab, lines joined by a
// line feed.
CString selection_lines_clipboard_text(const std::vector<CString>& lines);

// Aperture tests of the automation queries.
// Shape code 19 (no shape) accepts every aperture.
bool aperture_of_shape(const APERTURE& aperture, int shape);
// Drill-tool apertures of the hole type (4, "?", accepts every drill tool).
bool aperture_of_hole_type(const APERTURE& aperture, int hole_type);

// Clears mark 0x20 in every D code, then sets it on the D code of every selected pad, trace, arc
// or text-block group of the visible layers whose aperture passes the test. Returns the numbers
// marked, sorted by the larger absolute extent of their aperture, then by number.
std::vector<int> mark_selected_dcodes(bool (*test)(const APERTURE&, int), int argument);

// Automation members.
// A one-letter text names a shape ("CSROXHT DB F?YMNEQL"); any other text means all shapes.
CString GetSelectionDCodes(const CString& shape_letter);
// Drill D codes of the hole type named by the text (Plated, Non-plated, Tooling, Via, ?, Rout).
CString GetSelectionTools(const CString& hole_type);
// Tool numbers of the selected groups of every layer whose tool has the hole type, as ranges.
CString GetSelectionToolNumbers(const CString& hole_type);
// "layer x y" per selected element (user unit, its decimals), lines joined by "\r\n".
CString GetSelectedElementsCenters();
