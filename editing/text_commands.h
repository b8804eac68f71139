#pragma once
// The operations behind the text commands that work on many text blocks at once: dissolving the
// selected text blocks into their strokes, and selecting the text blocks whose text matches a
// regular expression. They change the element tables (user-interface thread only); the caller
// brackets each as one undo step.

#include "platform/CString.h"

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
int select_text_matching(const char* pattern);
