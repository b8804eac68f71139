#pragma once
// Single items of delimited lists: splitting 'key=value', typed values, quoting. The key is the
// text before the first '=' (right-trimmed), the value the text after it (trimmed); an item
// without '=' is its own key with an empty value. Readers answer false and leave their output
// untouched when the value is missing or refused; nothing throws.

#include "platform/CString.h"

#include <cstdint>

// The process-wide boolean texts: index 0 "False", 1 "True".
extern const char* const g_bool_texts[2];

// out = text up to the first character in seps; text = the rest without its leading separator
// characters (empty when at most the separator itself followed).
void cut_token(CString& out, const char* seps, CString& text);

CString item_key(const CString& item);
CString item_value(const CString& item);
// item_value; a value that begins with '(' and holds a ')' gives the text between them.
CString item_value_unparen(const CString& item);
int item_int(const CString& item);

// On success the item is cut down to its key.
bool item_bool_value(CString& item, bool* out);
bool item_flag_value(CString& item, uint8_t* flags, uint8_t mask);

bool item_real_value(const CString& item, double* out, bool (*check)(double) = nullptr);
bool item_real_in_range(const CString& item, double* out, double min, double max);
bool item_int_value(const CString& item, int* out, bool (*check)(int) = nullptr);
bool item_int_in_range(const CString& item, int* out, int min, int max);
bool item_keyword_value(const CString& item, const char* const* table, uint8_t* out);
bool keyword_index_u8(const char* text, const char* const* table, uint8_t* out);
bool text_real_value(const CString& text, double* out, bool (*check)(double) = nullptr);

// First character 'T' or 'Y' in either case.
bool is_yes_text(const char* text);
CString quote_text(const char* text);   // "text"
CString parenthesize(const char* text); // (text); empty for an empty text
CString paren_suffix(const char* text); // " (text)"; empty for an empty text
