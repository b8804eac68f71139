#pragma once
// Soldermask generation: every flashed pad of the padmaster layer (traces, arcs and text too with
// the traces option, heat reliefs with the heat-relief option) is copied onto the soldermask layer
// with its aperture swelled by a percentage (five methods) or a fixed amount, squares and
// rectangles optionally given rounded corners, and the result matched to an existing D code
// within the tolerance or made a new one. A text in a font of the catalogue is drawn anew with
// its swelled pen, the strokes of other text are copied as loose elements; step-and-repeat
// blocks are not copied (the layer walk skips them). One undo step; a run that fails (an undefined D code,
// error 50) or is stopped (a refused warning 25, "Can't swell D Code %d") leaves nothing: the
// copies are discarded and a cleared soldermask layer is brought back. User-interface thread only.

#include "foundation/APP_SETTINGS.h"
#include "foundation/values_with_units.h"

#include <cstdint>
#include <vector>

struct APERTURE;
struct lPOINT;
class lPOLYGROUP;

namespace settings_field {
inline constexpr Setting<uint8_t> soldermask_swell_mode{3982}; // 0 by percentage, 1 fixed amount
// Bit 0 clear the soldermask layer first; 1 inside the reference frame only; 2 create new D
// codes; 3 heat reliefs too; 4 traces too; 5 current D code only; 7 save a milestone first.
inline constexpr Setting<uint8_t> soldermask_flags{3983};
inline constexpr Setting<int32_t> soldermask_fixed_amount{4004}; // database units
inline constexpr Setting<int32_t> soldermask_tolerance{4008};    // database units
// 0 grow XY by max dimension, 1 independently, 2 scale XY, 3 grow area, 4 scale area.
inline constexpr Setting<uint8_t> soldermask_method{4012};
inline constexpr Setting<uint8_t> soldermask_round_index{4013};
} // namespace settings_field

enum : uint8_t {
    k_mask_clear_first = 0x01,
    k_mask_frame_only = 0x02,
    k_mask_new_dcodes = 0x04,
    k_mask_heat_reliefs = 0x08,
    k_mask_traces = 0x10,
    k_mask_current_dcode = 0x20,
    k_mask_milestone = 0x80,
};

// The options that have no place in the settings file, kept for the life of the process.
struct SOLDERMASK_RUN_OPTIONS {
    double percentage = 110.0;       // 0.001 to 1000
    int32_t first_new_dcode = 100;
    VALUE_WITH_UNITS corner_radius;  // 0: no rounded corners
    int32_t padmaster_layer = 0;     // the source layer of the last run
    int32_t soldermask_layer = 0;    // its target
};
extern SOLDERMASK_RUN_OPTIONS g_soldermask;

// The swell of the options applied to an aperture (its extent with rotation: w x h; p the
// percentage / 100). Fixed amount A: X and Y grow by A. Percentage: 0 both grow by
// round(max(w, h) (p - 1)); 1 X by round(w (p - 1)), Y by round(h (p - 1)); 2 scaled by p; 3
// both grow by the x with (w + x)(h + x) = p w h nearest 0 (false when there is none); 4 scaled
// by sqrt(p); any other method a zero swell. False when the swell cannot be done.
struct SOLDERMASK_SWELL {
    uint8_t mode = 1;
    uint8_t method = 1;
    double percentage = 110.0;
    int32_t amount = 10000;
    static SOLDERMASK_SWELL from_settings();
    bool apply(APERTURE& aperture) const;
};

// The source (padmaster) layer the generator starts with: the first active layer with data of
// the outer copper type of the side (the bottom side when `current` has a bottom type, else the
// top), else from `current` upward a pad layer, else the side's mask layer with data, else from
// `current` upward any mask layer, else a drill layer; when that layer is not active, the first
// active layer counted down from the highest used layer (0 when there is none). The soldermask
// layer proposed: the first active layer with data of the padmaster's side's mask type, else one
// above the highest layer in use, at most 255.
int proposed_soldermask_padmaster(int current);
int proposed_soldermask_layer(int padmaster);
// Whether a layer type belongs to the bottom side (copper, silk, mask, paste and the like).
bool is_bottom_side_type(int type);

// Whether a region (a polygon without holes, at most k_largest_region_pad_mils across) is a
// standard pad shape: its aperture (rotated where the region is) and its centre, in database
// units. Regions with holes, larger ones and other outlines are pours or drawings: false.
inline constexpr double k_largest_region_pad_mils = 400.0;
bool region_pad_shape(const lPOLYGROUP& region, APERTURE& shape, lPOINT& centre);
// Whether the region's outline touches (within 0.1 mil) the outline of another of the regions:
// then it is a piece of a pour cut into pieces, not a pad.
bool region_touches_another(const lPOLYGROUP& region,
                            const std::vector<const lPOLYGROUP*>& regions);

// The generation from source to target with the settings; the number of elements created, or
// -1 when it failed or was stopped (nothing is left changed).
int generate_soldermask(int source, int target);

// The automation entry points (plain functions until the automation transport takes them).
// Does nothing unless both layers lie in 1..255; sets the layers and flag bits 0, 1 and 5.
int GenerateSoldermask(long padmaster, long soldermask, long clear_first, long frame_only,
                       long current_dcode_only);
// Stores rounding index, bit 2 and the first new D code; false (error 136) without a change when
// the tolerance or D code number is invalid.
bool SoldermaskSetupDCodes(long round_index, long create_new, double tolerance, long first_new);
// Stores the mode, the percentage (0.001 to 1000), the amount (display units, halves away from
// zero), bits 3 and 4 and, with the percentage mode, the method; false (error 136) without a
// change on a bad value.
bool SoldermaskSetupSwell(long by_fixed_amount, double percentage, long method, double amount,
                          long heat_reliefs, long traces);
