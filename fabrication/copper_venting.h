#pragma once
// Copper venting (thieving): the empty areas of a board or panel, given as closed F-aperture
// outlines in the source layers, are covered with a regular copper pattern written into one or
// more vent layers: rows of round pads on a grid (staggered or not, neighbouring vent layers
// interleaved), diamond pads on a staggered grid (positive VPI), a diagonal grid of traces
// (negative VPI), starburst wedges, or solid, hatched or crosshatched traces. Runs on the
// scan-line fill of editing/area_fill.h; one undo step per run.
// User-interface thread only.

#include "database/LAYER_CHOOSER_BASE.h"
#include "foundation/APP_SETTINGS.h"
#include "foundation/geometry_types.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace settings_field {
inline constexpr Setting<int32_t> vent_dcode{36};             // 4 to 99999
inline constexpr Setting<int32_t> vent_gap{40};               // database units
inline constexpr Setting<int32_t> vent_layer_pair_offset{44}; // database units
inline constexpr Setting<double> vent_starburst_angle{48};    // 0.9 to 45 degrees
inline constexpr Setting<uint8_t> vent_flags{57};
} // namespace settings_field

enum : uint8_t {
    VENT_CLEAR_FIRST = 0x01,
    VENT_OUTLINE_INSIDE = 0x02,
    VENT_OUTLINE_OUTSIDE = 0x04,
    VENT_STAGGER_ODD_ROWS = 0x08,
    VENT_OFFSET_LAYER_PAIRS = 0x40,
};

enum VENT_PATTERN : int {
    VENT_PADS = 0,
    VENT_POSITIVE_VPI = 1,
    VENT_NEGATIVE_VPI = 2,
    VENT_STARBURST = 3,
    VENT_SOLID = 4,
    VENT_HATCHED = 5,
    VENT_CROSSHATCHED = 6,
};
inline constexpr int k_vent_patterns = 7;
inline constexpr unsigned k_vent_first_command = 33054; // command id = 33054 + pattern

// "Pads", "Positive VPI", ... (nullptr out of range).
const char* vent_pattern_name(int pattern);

// The vent layers text: "All" (each source layer into itself), a layer "%d" or a range "%d-%d".
// Not kept between runs of the program; "2" at start.
extern std::string g_vent_layers;

struct VENT_LAYERS {
    bool all = false;
    int first = 0, last = 0;
};
// Parses a vent layers text; false (nothing changed) for anything but "All", a layer 1..255
// or a rising range of them.
bool parse_vent_layers(const std::string& text, VENT_LAYERS& out);
// The (source, vent layer) pairs of a run, sources in layer order.
std::vector<std::pair<int, int>> vent_layer_pairs(const std::vector<int>& sources,
                                                  const VENT_LAYERS& layers);

// The grid of vent pads of width w: pitch along a row, between rows, and whether odd rows
// shift by half a pitch.
struct VENT_PAD_GRID {
    int32_t pitch_x = 0, pitch_y = 0;
    bool stagger = false;
    lPOINT origin{0, 0};
};
VENT_PAD_GRID vent_pad_grid(int32_t w, int32_t gap, bool stagger);
// The pad centres of one row (x start to x end at height y) on vent layer `layer`: grid
// positions, shifted by half a pitch on odd layers or, with stagger, where the layer's parity
// differs from the row's.
std::vector<int32_t> vent_pad_row(const VENT_PAD_GRID& grid, int32_t x_start, int32_t x_end,
                                  int32_t y, int layer);

// The grid of positive VPI pads (diamonds of diagonal w whose facing edges lie `gap` apart):
// rows (round(gap x sqrt 2) + w) / 2 apart, twice that along a row, odd rows staggered.
VENT_PAD_GRID vent_vpi_grid(int32_t w, int32_t gap);
// The positive VPI pad: a custom aperture holding one dark diamond of diagonal `size`; false
// when the size is too small for one.
bool vpi_diamond_aperture(int32_t size, struct APERTURE& out);

// The starburst rays of one quadrant for the angle between rays, traces of width w and the
// polygon clearance: slope (tangent from the vertical) and horizontal half width of each.
struct STARBURST_RAY {
    double slope = 0, half_width = 0;
};
std::vector<STARBURST_RAY> starburst_rays(double angle, int32_t w, int32_t clearance);
// The blocked wedges between the rays about `centre` on vent layer `layer` (neighbouring
// layers get the complementary wedges), as polygon obstacles of the fill, `reach` above and
// below the centre.
struct FILL_OBSTACLE;
std::vector<FILL_OBSTACLE> starburst_blocked_wedges(const std::vector<STARBURST_RAY>& rays,
                                                    dPOINT centre, double reach, int layer);

// The spacing of the trace rows of the trace patterns (Solid, Hatched, Crosshatched, and the
// diagonal step of Negative VPI) for width w.
int32_t vent_trace_pitch(int pattern, int32_t w, int32_t gap);
// The number of starburst rays per quadrant for an angle between rays (even, at least 2).
int starburst_ray_count(double angle);

// The vent setup codes: 96 the starburst angle (kept only within 0.9 to 45), 97 the hatch and
// crosshatch angles, 98 the general values.
bool vent_setup_starburst(double angle);
void vent_setup_hatch(double hatch_angle, double crosshatch_angle);
struct VENT_GENERAL {
    int32_t clearance = 0, gap = 0, shortest = 0, pair_offset = 0;
    bool outline_outside = false, outline_inside = false, offset_pairs = false, stagger = false;
};
VENT_GENERAL vent_general_values();
void vent_setup_general(const VENT_GENERAL& v);

// The outlines a pattern draws along its polygons (each shrunk by the polygon clearance plus
// the trace radius, kept clear of the elements as the pattern is): Solid always both, Negative
// VPI, Hatched and Crosshatched the outer rings with "Outside" and the holes with "Inside",
// the pad patterns and Starburst none.
struct VENT_OUTLINES {
    bool outer = false, holes = false;
};
VENT_OUTLINES vent_outlines(int pattern, uint8_t vent_flags);

// Vents the closed outlines of the source layers with the pattern and a round vent D code of
// diameter `size` (the setup's D code) into the layers of g_vent_layers. One undo step; false
// when nothing was vented (the reason reported).
bool vent_run(int pattern, const LAYER_CHOOSER_BASE& sources, int32_t size);
