#pragma once
// Small texts of the keyed record files: taking a value out of its double quotes, and bringing
// dates written in a given layout up to today's date.

#include "platform/CString.h"

#include <string>

// The trimmed text between the first two double-quote characters. Throws KRV_EXCEPTION
// "Missing opening \"" or "Missing closing \"" when they are not there.
CString unquote(const char* text);

// Every date in text written in layout (such as "DD.MM.YYYY"; the separator is the first
// character that is not Y, M or D, and matches any character) replaced by today's local date;
// an empty text when nothing changed. Throws KRV_EXCEPTION for a bad layout: "Can't find
// separator", "String does not contain 3 parts", "Unknown field: %s", "Missing YYYY|MM|DD".
std::string refresh_dates(std::string text, const char* layout);
// The same with the date to write given (month 1 to 12).
std::string refresh_dates_to(std::string text, const char* layout, int year, int month, int day);
