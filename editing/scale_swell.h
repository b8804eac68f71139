#pragma once
// Scale and swell of the selection. Scale resizes the selected, visible elements about a point by
// an X and a Y factor; swell inflates or deflates them by a length or a percentage without moving
// them. Apertures and tools follow through TRANSCODE_PLAN (editing/TRANSCODE_PLAN.h): always for
// swell, for scale when "Scale D Codes of selected elements also" is set.
//
// Scale: pads, trace ends, arcs (start, end, centre), polygons, routing paths and component
// placements are transformed; text blocks move their origin and take the X factor for their
// body. With unequal factors, arcs become chords (a warning says so) and polygon arcs are
// flattened first. Elements that would leave the coordinate range of +/-1,000,000,000, traces
// whose ends meet and arcs that stop or start being full circles are deleted, and the message
// counts them. Swell: polygons are offset by half the amount on each side (a percentage of the
// diameter of their largest inscribed circle); one that vanishes is deleted and counted;
// routing paths stay as they are; text ("F") and undefined apertures are neither swelled nor
// transcoded.
//
// Each command is one undo step holding its elements, D codes and tools; a failure of the
// aperture planning (errors 63, 107, 108) changes nothing. Step-and-repeat blocks stay as they
// are (warning 36 asks first). The parameters live for the process; the flags and the swell
// range are kept in the settings. User-interface thread only.

#include "foundation/APP_SETTINGS.h"
#include "foundation/DC_RANGE.h"
#include "foundation/values_with_units.h"
#include "platform/CString.h"

#include <cstdint>

namespace settings_field {
// Bit 1: "Scale D Codes of selected elements also".
inline constexpr Setting<uint8_t> scale_flags{3968};
// Bit 0: "Transcode all swelled D Codes"; bit 1: "Avoid rounded corners for polygons".
inline constexpr Setting<uint8_t> swell_flags{3969};
// The swell's "Transcode to:" range; 0-0 (a settings image without it) reads as 200-1000.
inline constexpr Setting<int32_t> swell_range_first{3972};
inline constexpr Setting<int32_t> swell_range_last{3976};
} // namespace settings_field

inline constexpr uint8_t k_scale_dcodes_flag = 2;
inline constexpr uint8_t k_swell_transcode_all = 1;
inline constexpr uint8_t k_swell_sharp_corners = 2;

struct SCALE_PARAMS {
    double x_factor = 1.0;
    double y_factor = 1.0;
    uint8_t origin_mode = 0; // 0 centre of the selection, 1 cursor, 2 origin (0, 0)
    DC_RANGE scale_range{200, 250};
};
extern SCALE_PARAMS g_scale_params;

struct SWELL_PARAMS {
    bool is_percent = false;
    VALUE_WITH_UNITS length{0.0, -1};
    double percent = 0.0;
    // "%g%%" for a percentage, else the length in its unit.
    CString text() const;
};
extern SWELL_PARAMS g_swell_params;

// The percentage form of a typed swell amount: "<number>%" with nothing but blanks after the
// sign, the number within -100 .. 1,000,000 (a percentage shrinks by at most the whole size).
// 1 for a valid percentage (in percent), -1 for a text with '%' that is none, 0 for a text
// without '%' (a length).
int parse_swell_percent(const CString& text, double& percent);

DC_RANGE swell_range();
void set_swell_range(const DC_RANGE& range);

// The scale with g_scale_params and the flag of the settings; new D codes from first..last.
// Returns the number of elements scaled; 0 for a null scale ("Scale by 1.0 is a null
// operation"); -1 when refused (warnings 36, 66 declined) or failed (nothing changed).
int scale_selection(int first, int last);
// The swell with g_swell_params and the settings' flags. True when it ran (an amount of 0 does
// nothing and is true); false when refused or failed (nothing changed).
bool swell_selection(int first, int last);

// ScaleSelected: both factors larger than 0, else nothing; a non-zero scale_dcodes sets the
// flag; origin modes outside 0..2 become 1.
void automation_scale_selected(double x, double y, long scale_dcodes, long origin);
// SwellSelected: first and last valid D-code numbers, the amount (user units) within
// +/-1,000,000,000 database units, flags AND 3 kept; else false and nothing changes.
bool automation_swell_selected(double amount, long first, long last, short flags);
