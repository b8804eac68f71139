#pragma once
// Design-rule violations: the one process-wide list every check (raster, contour, vector) leaves
// its findings in, the category filter and colours, the walk over the shown records that the
// navigator, the view and the counts use, navigation, the violations text file ("Korvath DRC
// Violations V1") and the short-circuit point files (".sct") that netlist extractions leave.
// The DRC errors window and the view are the result windows (analyses/result_windows.h;
// empty: skipped).
// User-interface thread only.

#include "platform/CString.h"

#include <cstdint>
#include <functional>
#include <vector>

// One violation; coordinates and lengths in database units. The record layout (48 bytes) is
// the one the check engines fill.
struct CDRCViolation {
    int32_t x1 = 0, y1 = 0, x2 = 0, y2 = 0; // first marker segment; the view centres on (x1, y1)
    int32_t distance = 0;                   // measured gap or width; 0: no measure
    int32_t x1b = 0, y1b = 0, x2b = 0, y2b = 0; // optional second segment
    int32_t board_layer = 0;                // 0..255
    uint8_t has_second = 0;
    uint8_t pad_[3] = {0, 0, 0};
    int32_t code = 0; // 0..18, and k_drc_width
};
static_assert(sizeof(CDRCViolation) == 48);

// Violation codes.
enum : int32_t {
    k_drc_trace_trace = 1,
    k_drc_pad_pad = 2,
    k_drc_trace_pad = 3,
    k_drc_silk_pad = 4,
    k_drc_ring_outer = 5,
    k_drc_ring = 6,
    k_drc_ring_plane = 7,
    k_drc_ring_thermal = 8,
    k_drc_ring_no_pad = 9,
    k_drc_mask_pad = 10,
    k_drc_mask_trace = 11,
    k_drc_mask = 12,
    k_drc_outline = 13,
    k_drc_pad_contact = 14,
    k_drc_unterminated = 15,
    k_drc_intersecting = 16,
    k_drc_centerline = 17,
    k_drc_max_code = 18,
    // Copper narrower than the width rule (raster and vector checks): this program's own code,
    // beyond the codes of the rules block; the error types' "Other" box shows or hides it.
    k_drc_width = 19
};

// The code's name ("Trace to trace gap", ..., "Copper width" for k_drc_width; "Unknown" for 0,
// 18 and anything else), its
// filter category (0..14) and colour index (0..10).
const char* drc_code_name(int32_t code);
int drc_code_category(int32_t code);
int drc_code_colour(int32_t code);
inline constexpr int k_drc_categories = 15;
inline constexpr int k_drc_colours = 11;

// Something that draws: the walk switches its colour when the code's colour changes.
class DRC_PEN {
public:
    virtual ~DRC_PEN() = default;
    // A solid pen of width 0 in the colour (Windows RGB word) becomes the current one.
    virtual void select_colour(int index, uint32_t rgb) = 0;
    // The pen that was current before the walk is selected back.
    virtual void restore() = 0;
};

class DRC_VIOLATION_ARRAY {
public:
    std::vector<CDRCViolation> items;
    int32_t current = 1;     // 1-based position of the shown violation among the shown ones
    int32_t shown_count = 0; // violations passing the filter, recounted before each navigation

    size_t size() const { return items.size(); }
    bool empty() const { return items.empty(); }
    void clear() {
        items.clear();
        items.shrink_to_fit();
    }
    // Visits the shown records in order (board layer shown and category on); the callback
    // returns true to stop. With a pen the colours follow the codes. True when stopped.
    bool for_each_shown(const std::function<bool(CDRCViolation&)>& callback, DRC_PEN* pen = nullptr);
    int32_t count_shown();
    // Takes n only when n <= shown_count (unsigned); then the navigator's buttons follow.
    void set_current(int32_t n);
};

extern DRC_VIOLATION_ARRAY g_drc_violations;
// Bit n: category n is shown. Initially all.
extern uint16_t g_drc_category_filter;
// What produced the list: 0 raster, 1 vector, 2 contour.
extern int32_t g_drc_method;

// The colours and the X-marker flag (settings).
uint32_t drc_colour(int index);
void set_drc_colour(int index, uint32_t rgb);
bool drc_x_marker_all();
void set_drc_x_marker_all(bool on);

void clear_drc_violations();
void open_drc_navigator_if_any();
// 1 first, 2 closest to the cursor, 3 next, 4 previous, anything else the current one again.
void navigate_drc_violations(int mode);
void show_drc_violation(const CDRCViolation& v);
// "%s violation, board layer %d" with the distance suffix where it has one.
CString drc_violation_text(const CDRCViolation& v);
// A length as the file and the status line write it: the display unit, its decimals, trailing
// zeros and point removed; the distance first rounded to whole tens of database units.
CString drc_length_text(int32_t value, bool is_distance);

// The violations file.
bool write_drc_violations_file(const char* path,
                               const std::function<void(std::string& out)>& records_writer);
void write_drc_violation_record(std::string& out, int sequence, const CDRCViolation& v,
                                bool second);
void write_drc_violation_records(std::string& out);
bool save_drc_violations(const char* path);
// Loads (add false: the list is replaced, only when the file is valid) or adds the file's
// records. A failure shows "%s is not a valid DRC errors file".
bool read_drc_violations_file(const char* path, bool add);
// The automation method: mode 0 saves, 2 adds, anything else loads.
bool DRCErrorsFile(long mode, const char* file);

// Reads the short-circuit points (x y in inches per line) and hands them to the navigator. From
// a netlist: nothing when messages are quiet, and the extension becomes "sct". True with a point.
bool load_short_circuits(const char* path, bool from_netlist);
// The points of a short-circuit file (database units), without showing them; false when it
// cannot be opened.
bool read_short_circuit_points(const char* path, std::vector<std::pair<int32_t, int32_t>>& points);
// Writes short-circuit points (database units) in the form the reader reads: a title line
// that is no number, then one "x y" line in inches per point (CR LF line ends); the file is
// replaced whole or left as it was. False when it could not be written.
bool write_short_circuit_points(const char* path, const char* title,
                                const std::vector<std::pair<int32_t, int32_t>>& points);
