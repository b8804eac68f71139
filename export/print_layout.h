#pragma once
// Printing without a printer: the print options kept in the settings, the pages a print makes,
// the page set-up (resolution, margins, the area printed and its scale, fitted to the page or by
// a factor), the header and layer-info lines, and the pens of the vector method. The window side
// (app/print_commands) asks the printer for its resolution, page and font metrics, calls these and
// draws. User-interface thread only.

#include "foundation/geometry_types.h"
#include "platform/CString.h"

#include <cstdint>
#include <ctime>
#include <vector>

// Flag bits of the print options.
constexpr uint8_t k_print_colours_mask = 3; // 0 black on white, 1 white on black, 2 screen colours
                                            // on white, 3 screen colours on black
constexpr uint8_t k_print_fit = 4;
constexpr uint8_t k_print_full_path = 8;
constexpr uint8_t k_print_header = 16;
constexpr uint8_t k_print_layer_line = 32;
constexpr uint8_t k_print_frame = 64;
constexpr uint8_t k_print_raster = 128;

// Content choices.
enum PRINT_CONTENT : uint8_t {
    k_print_screen = 0,
    k_print_all_board_layers = 1,
    k_print_current_board_layer = 2,
    k_print_visible_layers = 3,
};

constexpr double k_print_min_factor = 0.0001;
constexpr double k_print_max_factor = 10000.0;
constexpr int32_t k_print_max_header_offset = 300;

struct PRINT_OPTIONS {
    uint8_t content = k_print_screen;
    uint8_t flags = k_print_fit;
    double scale_factor = 1.0;
    bool mirror_x = false;
    bool inside_frame_only = false;
    int32_t header_offset = 0;

    int colours() const { return flags & k_print_colours_mask; }
    bool has(uint8_t bit) const { return (flags & bit) != 0; }
    void set(uint8_t bit, bool on) { flags = on ? uint8_t(flags | bit) : uint8_t(flags & ~bit); }
    // The raster method: asked for, or forced by colours other than black on white, or by a
    // view that cannot draw through the print mapping.
    bool uses_raster(bool view_allows_vector) const;
    // Values outside their ranges become the nearest one (content outside 0..3 becomes 0).
    void clamp();

    // The fields of APP_SETTINGS (scale 420, content 428, flags 429, inside frame only 1781,
    // header offset 2848, mirror X 2854).
    static PRINT_OPTIONS from_settings();
    void to_settings() const;
};

// What the printer tells about itself and the header font.
struct PRINT_DEVICE {
    double dpi_x = 300, dpi_y = 300;
    int32_t page_w = 0, page_h = 0; // the drawing rectangle in printer pixels
    int32_t line_height = 0;        // text height + external leading + 3 (0 without a header)
    double average_char_width = 0;  // of the header font
};

// The set-up of the pages of one print: all pages share the area and the scales.
struct PRINT_GEOMETRY {
    lRECT area;           // database area printed
    double scale_x = 1.0; // printer pixels per database unit
    double scale_y = 1.0;
    double shown_scale = 0.0; // the scale in the title: 1.0 = true size
    int32_t margin_x = 0, margin_y = 0;
    int32_t header_height = 0; // pixels
    bool mirror_x = false;
    double origin_x = 0, origin_y = 0; // page pixel of the area's top-left corner (top-right
                                       // when mirrored)

    // A database point on the page (pixels, y down).
    double page_x(double x) const;
    double page_y(double y) const;
    // The area's rectangle on the page: left, top, right, bottom.
    void page_rect(double& left, double& top, double& right, double& bottom) const;
};

// Database units per inch of the job (10000 x RESOLUTION, times 2.54 when metric; here as
// foundation/units reports it).
double print_db_units_per_inch();

// Margins (0.32 inch each way, rounded half away from zero), the scales and the area cut to the
// page by factor or fitted, the print placed centred on the page with its top at least the
// header height. `area` is the area to print before cutting.
PRINT_GEOMETRY set_up_print_geometry(const PRINT_OPTIONS& options, const lRECT& area,
                                     const PRINT_DEVICE& device, double db_units_per_inch);

// Header height in pixels: two lines with both the header and the layer line, one with either.
int32_t print_header_height(const PRINT_OPTIONS& options, const PRINT_DEVICE& device);

// One printed page: its layers (ascending), its board layer (content 1 and 2), and its lines.
struct PRINT_PAGE {
    std::vector<int> layers;
    int board_layer = 0;
};

// The pages of a print by content: one page per board layer of the active layers with data
// (content 1, board layers ascending; none when there is no such layer), one page of the active
// layers of the current layer's board layer (content 2), else one page of the active layers
// with data.
std::vector<PRINT_PAGE> print_pages(const PRINT_OPTIONS& options, int current_layer);

// The area to print before the page set-up: the visible area (screen; cut to the job frame with
// inside frame only, and then false when nothing is left: "Frame is outside screen"), else the
// job frame (inside frame only) or the extent of the pages' layers (the zero box when empty),
// grown to the job frame with the frame bit.
bool print_area(const PRINT_OPTIONS& options, const std::vector<PRINT_PAGE>& pages,
                const lRECT& visible_area, const lRECT& job_frame, lRECT& area);

// The title line: by content "<job> (Current screen)", the page's first layer's name (expanded
// to a full path beside the job with full path), "<job> (Board layer %d)", "<job> (Visible
// layers)"; then " Scale=%.2f  " and the 24-character ctime text of `now`. The job title is the
// document's path, reduced to its file name unless full path is set.
CString print_title_line(const PRINT_OPTIONS& options, const PRINT_PAGE& page, const char* job_path,
                         double shown_scale, std::time_t now);
// The layer-info line: n = page width / average character width (0 when that is 0); the items
// " L%d: %s (%s)" of the page's layers while they stay within n / 2 characters, after the job
// file's path (extension "bin") shortened to n less the items' length.
CString print_layer_line(const PRINT_PAGE& page, const char* job_path, int32_t page_w,
                         double average_char_width);

// The pen width of an element drawing width (aperture size or tool diameter) in printer pixels;
// 0 in the zero-width display mode.
int32_t print_pen_width(int32_t drawing_width, double scale_x, bool zero_width_mode);
