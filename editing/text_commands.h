#pragma once
// The operations behind the text commands that work on many text blocks at once: dissolving the
// selected text blocks into their strokes, and selecting the text blocks whose text matches a
// regular expression. They change the element tables (user-interface thread only); the caller
// brackets each as one undo step.

#include "platform/CString.h"

#include <cstdint>

// Whether any top-level text block lies in the table (with a font of the catalogue, when asked).
bool any_text_blocks(int table, bool catalogue_font_only);

// Every selected text block is replaced by its strokes, which stay selected; each block is
// recorded for undo. Returns the number of blocks (-1 when the operation failed and was rolled
// back) and sets `strokes` to the number of elements committed.
int ungroup_selected_text(int& strokes);
// The status text of an ungroup: "3 text blocks replaced with 42 strokes".
CString ungroup_text_status(int blocks, int strokes);

// The longest pattern and the longest text that the matcher is given: a longer text is not
// matched (the matcher's recursion grows with the text).
inline constexpr int k_max_text_pattern = 1000;
inline constexpr int k_max_matched_text = 4000;

// Selects every visible text block of the unselected table whose whole text matches the
// pattern (ECMAScript, case sensitive). Throws KRV_EXCEPTION naming the problem for an invalid
// or too long pattern, or one the matcher gives up on. Returns the number of blocks selected.
int text_matches_pattern(const char* pattern);

// A description of the selected text blocks: the fields of the first block met, and a bit per
// field that is the same in every block (bit 0 text, 1 font, 2 height, 3 angle, 4 mirrored, 5 the
// two spacings, 6 D code, 7 aspect ratio). `found` counts the blocks described.
struct TEXT_CHANGE {
    CString text;
    CString font;
    int32_t height = 0;
    double aspect = 1.0;
    double angle = 0.0;
    bool mirrored = false;
    int32_t char_spacing = 0, line_spacing = 0;
    int dcode = 0;
    uint32_t same = 255;
    int found = 0;
};
TEXT_CHANGE collect_text_change();

// Replaces every selected text block with a catalogue font by a new block whose fields come from
// the description where its same-bit is set and from the old block otherwise (the insertion point
// is kept); a block whose new geometry cannot be made, or whose D code cannot be had, stays as it
// was. The description's font may carry a width factor ("Roman (Hershey) /1.5"): only the name
// counts, the aspect ratio follows bit 7. Nothing happens for an empty text. Without `grouped`
// every such block is rebuilt (also when nothing asked for differs) and left as its plain strokes
// and dots, selected (a barcode stays a block: it has no strokes). Returns the number changed
// (-1 when nothing ran).
int apply_text_change(const TEXT_CHANGE& change, bool grouped = true);

// The text-block code's names of the two operations above.
inline TEXT_CHANGE common_text_style() {
    return collect_text_change();
}
inline int change_selected_text_blocks(const TEXT_CHANGE& change, bool keep_text_blocks) {
    return apply_text_change(change, keep_text_blocks);
}

// The text with its date (a year of four digits beginning with 2, month and day of two, in the
// format's order with its one separator) replaced by the given date in that format; empty when
// the format is not one of "YYYY", "MM" and "DD" joined by one separator, or the text has no such
// date.
CString replace_text_date(const CString& text, const CString& format, int year, int month, int day);
// Change Date: every selected text block with a catalogue font whose text holds a date gets
// today's; the number changed.
int update_text_date(const CString& format);

// SelectedText: the common text of the selected text blocks, "<Several>" when they differ, empty
// without one; setting it gives every selected block the text (an empty text changes nothing).
CString get_selected_text();
int set_selected_text(const CString& text);
