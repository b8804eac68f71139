#pragma once
// Global draw-to-flash conversion: pads painted by drawn elements (strokes, arcs, polygons,
// several overlapping flashes) are replaced by one flash each.
//
// Every island of a layer's selected elements (their merged outline, holes included) is a
// candidate (standalone mode); guided by a layer, only islands that lie inside a shape of the
// guide layer (grown by the margin) and cover at least 30 percent of it are. Each candidate is
// classified against the run's catalogue of drawn shapes (`g_drawn_shapes`): its size must lie
// in the From..To range, it must be convex within the tolerance unless concave custom shapes
// are allowed, and it becomes a standard aperture shape where one matches within the tolerance,
// else a custom "<Drawn>" shape (only when custom shapes are allowed). One new D code serves
// every candidate of one shape, on every layer of the run.
//
// The run plans every layer before it changes anything: a failure leaves the job as it was. A
// user abort (USER_CANCEL_EXCEPTION) while planning keeps the layers planned completely and
// gives the interrupted layer its elements back; the run then reports "Aborted". The caller
// brackets the run with the edit (one undo step).
//
// Process-wide state: the catalogue and the parameter record of the running conversion; runs
// must not nest. User-interface thread only.

#include "database/APERTURE.h"
#include "foundation/APP_SETTINGS.h"
#include "foundation/values_with_units.h"
#include "geometry/lPOLYGROUP.h"

#include <cstdint>
#include <memory>
#include <vector>

// Flag bits of the conversion.
enum : uint8_t {
    k_dtof_custom_shapes = 1,  // "<Drawn>" custom shapes when no standard shape matches
    k_dtof_concave_shapes = 2, // concave custom shapes allowed
};

// The parameters of one run, in database units (normalised by convert_drawn_pads).
struct DRAWN_PAD_PARAMS {
    int32_t min_size = 1500;
    int32_t max_size = 30000;
    int32_t tolerance = 100;
    int32_t resolution = 100;
    int32_t margin = 0;
    int32_t start_dcode = 201;
    int32_t detected = 0; // candidates that are an existing flash already
    int32_t guide_layer = 0;
    uint8_t flags = 0;
    lPOINT shape_centre; // box centre of the candidate being classified
};
extern DRAWN_PAD_PARAMS* g_drawn_pad_params;

// One shape of the catalogue: the aperture its D code gets, the D-code slot (10000 none yet) and
// the normalised island (outline first, then its holes, about the outline box's centre).
struct DRAWN_SHAPE {
    APERTURE aperture;
    int32_t dcode_slot = 10000;
    int32_t dcode_number = 0;
    std::unique_ptr<lPOLYGROUP> group;

    // Completes a new record from its normalised group: a custom aperture gets a fresh "<Drawn>"
    // macro of the group. False when the macro cannot be built.
    bool prepare(const lPOLYGROUP& normalised);
};
extern std::vector<DRAWN_SHAPE> g_drawn_shapes;

// The index of the candidate's shape in the catalogue (found or appended), or -1 when the
// candidate is no drawn pad to convert. `candidate` is a copy the function may change. Reads
// the running parameters (g_drawn_pad_params) and stores the candidate's centre there.
int classify_drawn_shape(lPOLYGROUP& candidate);

// Both sizes rounded to the run's resolution (halves away from zero); unchanged without one.
lPOINT snap_size_to_resolution(int32_t x, int32_t y);

// The persisted parameters of the Global dialog. The start D code is the pad D code of the
// single-shape conversion as well.
namespace settings_field {
inline constexpr Setting<VALUE_WITH_UNITS> drawn_pads_from_size{2796};
inline constexpr Setting<VALUE_WITH_UNITS> drawn_pads_to_size{2812};
inline constexpr Setting<VALUE_WITH_UNITS> drawn_pads_margin{2384};
inline constexpr Setting<VALUE_WITH_UNITS> drawn_pads_tolerance{2400};
inline constexpr Setting<VALUE_WITH_UNITS> drawn_pads_resolution{2980};
inline constexpr Setting<int32_t> drawn_pads_start_dcode{60};
inline constexpr Setting<uint32_t> drawn_pads_flags{64};
} // namespace settings_field

// The guide layer and the method (0 standalone, 1 guided) last chosen in the dialog; both go
// back to 0 when the element database is cleared.
extern int32_t g_guide_layer;
extern uint8_t g_drawn_pad_guided;
void install_drawn_pads_reset_hook();

struct DRAWN_PAD_RESULT {
    int converted = 0;    // new flashes
    int new_dcodes = 0;   // D codes made
    int custom_dcodes = 0; // of those, custom ("M") shapes
    int detected = 0;     // existing flashes found
    bool aborted = false; // stopped by the user: the completed layers stay converted
};

// The engine inside the caller's edit: plans every selected layer, deletes the drawn elements
// of converted pads (recorded for undo) and adds one flash per pad to the pending selected
// table. Errors: 124 (selection not visible), 125 (no selection), 141 (no guide shape), 121
// (no free D code); they throw with nothing changed.
DRAWN_PAD_RESULT convert_drawn_pads_in_selection(int guide_layer, int start_dcode, int margin,
                                                 int from, int to, int tolerance,
                                                 int resolution, uint8_t flags);

// The status text of a run: "3 drawn pads converted. 2 new D Codes (1 M type)", "No drawn pads
// converted. 5 flashed pads detected".
CString drawn_pads_status_text(const DRAWN_PAD_RESULT& result);
