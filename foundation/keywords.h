#pragma once
// Keyword lookup by case-insensitive prefix (the first table entry that fits wins, so a
// table's order decides what an abbreviation means), the comparators handed to sorts, and the
// program's binary search. Case folding is ASCII only, whatever the locale.

#include "platform/CString.h"

#include <cstddef>
#include <initializer_list>

// Index of the first entry of the null-terminated table that begins with text (ignoring case);
// -1 for a null or empty text, a null or empty table, or no match.
int find_keyword(const char* text, const char* const* table);
// 1-based index of the first entry that text begins with (an empty entry fits every text);
// 0 for a null text or no match.
int find_keyword_prefix(const char* text, const char* const* table);
// prefix (null counts as empty) is a case-insensitive prefix of text; false for a null text.
bool is_prefix_nocase(const char* prefix, const char* text);
// Text abbreviates "All" (the empty text does too).
bool is_all_keyword(const char* text);
// Leading characters equal in both, ignoring case.
int common_prefix_length(const char* a, const char* b);
// First character that is not white space; a byte of 0x80 or above stops the skip.
const char* skip_blanks(const char* text);
// The patterns occur in text in this order, each after the end of the previous match,
// ignoring case. An empty text never matches, nor does any pattern once the text is used up.
bool contains_in_order(const char* text, std::initializer_list<const char*> patterns);

// a.Compare(b) < 0: the ordering of the program's string maps and sorts.
bool cstring_less(const CString& a, const CString& b);
// -1, 0 or 1.
int compare_int(const int* a, const int* b);

// The comparison that compare_via_global forwards to; set right before sorting with it.
// User-interface thread only: two such sorts must not interleave.
extern int (*g_sort_compare)(int, int);
int compare_via_global(const int* a, const int* b);

// Index of an element equal to key, or where key would be inserted to keep base sorted.
// compare(element, key) returns < 0, 0 or > 0. With duplicates any equal element may be found.
unsigned binary_search_index(const void* key, const void* base, size_t count, size_t size,
                             int (*compare)(const void* element, const void* key));
