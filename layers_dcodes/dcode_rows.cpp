/*
 * Builds a tab-separated list row by cutting fixed character positions out of the aperture's
 * column text and adding the entry's use counts.
 */
#include "layers_dcodes/dcode_rows.h"

#include "database/DCODE_TABLE.h"
#include "foundation/number_text.h"

namespace {

CString count_text(uint32_t n, const char* format) {
    return n ? format_cstring(format, static_cast<int>(n)) : CString();
}

// Characters [from, from + length) of text, shorter when text ends first.
CString part(const CString& text, int from, int length) {
    if (from >= text.GetLength())
        return CString();
    return text.Mid(from, length);
}

} // namespace

CString dcode_row_text(const DIX_DESC& e) {
    const CString columns = e.aperture.columns_text();
    // Indexing needs at least one character, so an empty column text shows a blank letter.
    const char letter = columns.IsEmpty() ? ' ' : columns[0];
    // Zero-based characters 2 to 7 give X, 9 to 15 give Y; 5 traces and 2 arcs read "7" and "(2)".
    return format_cstring(
        "%cD%d\t%c\t%s\t%s\t%s\t%s\t%s\t%s", e.is_used() ? '*' : ' ', e.number, letter,
        part(columns, 2, 6).GetString(), part(columns, 9, 7).GetString(),
        count_text(e.traces + e.arcs, "%d").GetString(), count_text(e.arcs, "(%d)").GetString(),
        count_text(e.flashes, "%d").GetString(), rotation_text(e.aperture).GetString());
}
