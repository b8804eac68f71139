#pragma once
// The operations that change the job's D-code table as a whole or D code by D code: rotating,
// swelling, growing, scaling and rounding apertures, converting them to custom apertures,
// deleting D codes, blanking, and handing out new D-code numbers for generated apertures.
//
// Every step works on a copy of the D code's aperture and stores the copy back only when the
// step succeeded. A failing step throws KRV_EXCEPTION with a text that begins with "D<number>";
// that ends the walk and is reported as error 42, the D codes done before it staying changed
// and counted. Each operation that changes the table is one undo step that keeps the whole
// D-code table as it was (payload 6), so Undo gives back every aperture and every deleted
// D code. The parameters of rotate, swell/grow and scale are kept between runs (process-wide).
// User-interface thread only.

#include "database/APERTURE.h"
#include "database/DCODES_LIST.h"
#include "geometry/lPOLYGROUP_CHAIN.h"

#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

struct DIX_DESC;

enum DCODE_TABLE_OP {
    k_op_transcode = 0,
    k_op_rotate = 1,
    k_op_swell = 2,
    k_op_grow = 3,
    k_op_scale_dimensions = 4,
    k_op_scale_area = 5,
    k_op_round_10 = 6,
    k_op_round_coarse = 7,
    k_op_remove_holes = 8,
    k_op_convert_to_custom = 9,
    k_op_round_fine = 10,
};

extern double g_dcode_rotation_angle; // degrees, first 90
extern int32_t g_dcode_swell_amount;  // database units, first 0
extern double g_dcode_scale_factor;   // first 1

using DCODE_STEP = std::function<bool(APERTURE& copy, const DIX_DESC& entry)>;

// Runs step on a copy of each listed D code's aperture; a true answer stores the copy and
// counts the D code. A KRV_EXCEPTION of a step is reported as error 42 and ends the walk.
// Returns the count; records the table for undo when anything changed.
int apply_to_dcodes(const DCODE_STEP& step, const DCODES_LIST& list);

// Swells (grow false: holes shrink) or grows (holes grow too) an aperture by dx in X and dy in
// Y. Targets, blanked and fill apertures are left as they are (true). Outline and polygon-set
// primitives of a custom aperture are offset by the amount, so a dark one grows by dx / 2 on
// every side as a dark circle's diameter grows by dx (sharp_corners keeps their convex corners
// sharp where it can); one that the amount empties is dropped. False, the aperture unchanged,
// when the result fails its size checks; why then says what went wrong when the cause is more
// than the sizes (an outline the offset cannot take).
bool swell_aperture(APERTURE& aperture, bool grow, int32_t dx, int32_t dy, bool sharp_corners,
                    CString* why = nullptr);

// The area a custom aperture covers: its primitives in order, each dark one united with what
// came before and each clear one taken out of it, as groups (arcs kept as arcs); empty for an
// aperture that is not custom. The Boolean engine's failures (std::runtime_error) pass through.
lPOLYGROUP_CHAIN custom_aperture_region(const APERTURE& aperture);

// The step, in database units, of the rounding operations 6, 7 and 10 for the job's units,
// and the unit text shown in their menu items.
int32_t rounding_step(DCODE_TABLE_OP op);
const char* rounding_step_text(DCODE_TABLE_OP op);

// Runs one operation on the listed D codes with the kept parameters; the result text
// ("%d D Codes swelled", ...) is shown as information when no error was recorded, else in the
// status line. Error 19 "Null operation" for a zero amount or a factor of 1. Returns the count
// (-1 for a rounding that recorded an error). Transcoding is not one of these and is refused.
int run_dcode_table_operation(DCODE_TABLE_OP op, const DCODES_LIST& list);

// Rounds the sizes to whole steps; the count, or -1 when an error was recorded.
int round_dcodes(int32_t step, const DCODES_LIST& list);
// Deletes the listed D codes that exist and are unused, never the last D code and never one
// that a used drawn target draws with. Undoable; the undo history is kept.
int delete_dcodes(const DCODES_LIST& list);
// Deletes every unused D code but those that a used drawn target draws with.
int delete_unused_dcodes();
// Converts each listed D code's aperture to a custom aperture of its primitives.
int convert_dcodes_to_custom(const DCODES_LIST& list);
// want: -1 toggle, 0 unblank, 1 blank. False when the D code does not exist or already has the
// wanted state.
bool set_dcode_blanked(int want, int dcode);
// Blanks the listed D codes that are not blanked and unblanks the others given, as one undo
// step; returns the number changed.
int set_dcodes_blanked(const std::vector<int>& blank, const std::vector<int>& unblank);

// New D codes for generated apertures: from first to last, apertures within tolerance
// (percent) of one handed out before get the same D code.
class NEW_DCODE_ALLOCATOR {
public:
    NEW_DCODE_ALLOCATOR(int first, int last, double tolerance, int32_t rounding_step);
    // The slot of the D code for the aperture; throws KRV_EXCEPTION "Cannot generate any more
    // new D Codes in the range:%d-%d" when the range is used up.
    int allocate(const APERTURE& aperture);

private:
    int next_;
    int first_;
    int last_;
    double tolerance_;
    int32_t rounding_step_;
    std::vector<std::pair<int, APERTURE>> created_;
};

// The automation members: every argument is checked first; a bad one reports its error and
// changes nothing.
int automation_delete_dcodes_if_unused(const char* dcodes);
int automation_convert_dcodes_to_custom(const char* dcodes);
int automation_round_dcode_sizes(double size, const char* dcodes);
void automation_blank_dcode(long dcode, long blank);
