#pragma once
// Lengths, points, boxes and areas as text in the current user unit, and back to database
// units. f below is g_user_unit_factor (database units per current user unit); reals become
// integers halves away from zero. Unreadable point and box texts, and numbers that would not
// fit a database coordinate (beyond the int range), give the invalid sentinels; an unreadable
// length reads as 0. Nothing here throws or reports; range checks belong to the validators.
// User-interface thread only.

#include "foundation/geometry_types.h"
#include "platform/CString.h"

#include <array>
#include <cstdint>
#include <initializer_list>
#include <utility>

// Two numbers "x y" times f; the invalid point unless both are read and fit.
lPOINT parse_point(const char* text);
// "x y unit": the unit word after the last blank names the unit; none gives the invalid point.
lPOINT parse_point_with_unit(const char* text);
// "(x1,y1)(x2,y2)" (blanks ignored) times f; all four 0x7FFFFFFF when unreadable.
std::array<int32_t, 4> parse_box(const char* text);
// As parse_box, corners ordered to {min x, min y, max x, max y}.
std::array<int32_t, 4> parse_box_normalised(const char* text);
// Two numbers; out[0] becomes +infinity unless both are read.
void parse_real_pair(double out[2], const char* text);
// The typed number times f (',' read as '.'); saturates at the int range.
int text_to_db(const char* text);
// The typed number in the unit its unit word names (from the first of "iImMcCuU"), else in
// the current user unit.
int parse_length(const CString& text);
// parse_length's value in database units before rounding and saturation.
double parse_length_unrounded(const CString& text);
// parse_length for each (out, text) pair.
void parse_lengths(std::initializer_list<std::pair<int*, const CString*>> pairs);

// (x * f, y * f); the invalid point when either does not fit.
lPOINT display_to_db_point(double x, double y);
void db_to_display_point(double out[2], int x, int y);

// db / f with at most 4 decimals, trimmed.
CString db_to_text(int db);
// x and y with the user unit's decimals, trimmed, joined by separator; with_unit appends a
// blank and the unit name.
CString point_to_text(int x, int y, const char* separator, bool with_unit);
// "X=x Y=y unit".
CString point_to_xy_text(int x, int y);
// An area in database units squared in the current user unit squared (tiny inch areas in mils
// squared, tiny cm areas in mm squared); decimals < 0 means the unit's display decimals.
// with_unit appends a blank, the plural unit name and "²" (superscript two, in UTF-8).
CString area_to_text(double db_area, bool with_unit, int decimals);
// For each (out, db) pair: db / f with the user unit's decimals, trimmed.
void lengths_to_text(std::initializer_list<std::pair<CString*, int>> pairs);

// -1,000,000,000 <= v <= 1,000,000,000.
bool is_valid_coord(int v);
