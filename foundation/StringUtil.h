#pragma once
// Splitting delimited lines into trimmed items and joining texts with a separator, with a few
// small text searches used beside them. No shared state; usable from any thread.

#include "platform/CString.h"

#include <initializer_list>
#include <string>
#include <vector>

struct StringUtil {
    // Trimmed items between separators. An item that starts with '"' runs to the next '"' and
    // must be followed by the separator or the end, else splitting stops after it; an
    // unterminated quote drops the item. A separator at the very end gives no empty last item.
    static std::vector<CString> Split(const CString& text, char separator);
};

// Splits at any of separators; found receives the separator that ended each item.
std::vector<CString> split_any_of(const CString& text, const char* separators,
                                  std::vector<char>& found);
// StringUtil::Split; throws std::runtime_error "Expected at least %d items" when short.
std::vector<CString> split_at_least(const CString& text, char separator, int minimum);

// The texts in order, each preceded by separator unless the result is still empty.
CString join_strings(const char* separator, std::initializer_list<const char*> texts);
CString join_list(const char* separator, const std::vector<CString>& texts);

std::string trim_std_string(const std::string& text);
// The text with &, <, > and " written as HTML entities.
std::string html_escaped(const std::string& text);
// A menu text without its mnemonic marks: "Save &As..." -> "Save As...", "Drill && Rout" ->
// "Drill & Rout".
std::string without_mnemonic(const std::string& text);
// The text with every white-space byte (blank, tab, line end, ...) taken out.
CString without_white_space(const CString& text);
// Every byte of 128 or more becomes '?'.
CString to_ascii(const CString& text);
// Index just after the first occurrence of part; 0 when absent.
int find_end_of(const CString& text, const char* part);
// Index of the last character of text that is one of characters; -1 when none.
int find_last_of(const char* text, const char* characters);
// 1 plus the LF characters, a final LF not counted.
int count_lines(const CString& text);
