#include "export/BmpOutput.h"

#include "database/ELEMENT_TABLE.h"
#include "database/LYDESC.h"
#include "database/db_services.h"
#include "foundation/c_number.h"
#include "foundation/exceptions.h"
#include "foundation/messages.h"
#include "foundation/units.h"
#include "platform/input_files.h"
#include "view/DrawStyles.h"
#include "view/MonoBitmap.h"
#include "view/RENDER_JOB.h"
#include "view/RasterImages.h"
#include "view/RenderState.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <strings.h>

BMP_OUTPUT_STATE g_bmp_output_state;
bool (*g_bmp_screen_writer)(const char* path) = nullptr;

namespace {

const char* const k_mode_texts[] = {"View", "ViewBL", "Frame", "FrameBL"};
const char* const k_colour_texts[] = {"White on Black", "Black on White", "Screen colors"};

template <size_t N> int index_of_text(const char* const (&table)[N], const char* text) {
    if (!text)
        return -1;
    for (size_t i = 0; i < N; ++i)
        if (strcasecmp(table[i], text) == 0)
            return static_cast<int>(i);
    return -1;
}

// Writes the finished raster; the reason of a failure, or empty.
CString write_raster(const char* path, const MonoBitmap& image, bool black_on_white, double dpi) {
    // Elements are set pixels, which a one-bit bitmap shows white.
    errno = 0;
    if (save_mono_as_bmp(path, image, dpi, black_on_white))
        return CString();
    const int error = errno;
    return c_format("Can't write file '%s'", path) +
           (error ? CString(": ") + file_error_text(error) : CString());
}

// 512 MB, 1.9 GB.
CString size_text(uint64_t bytes) {
    const double mib = double(bytes) / double(1 << 20);
    return mib >= 1024 ? c_format("%.1f GB", mib / 1024) : c_format("%.0f MB", std::ceil(mib));
}

// Renders the area into the element raster and writes it; the reason of a failure, or empty.
CString render_area(const char* path, const lRECT& area, double pixel_mils,
                    const std::vector<int>& layers, bool black_on_white, double dpi,
                    bool from_lower_left) {
    RENDER_JOB job(false, &area, pixel_mils, false, nullptr, nullptr, 0, true);
    if (!job.ready())
        return "the area cannot be rendered at this resolution";
    // A frame's bitmap lays its pixels from the frame's lower-left corner, as the automation's
    // raster does from the corner it is given: the two agree pixel for pixel. (The raster's
    // height is the frame's rounded to whole pixels, so anchoring at the top instead would
    // move every row by the rounding.)
    if (from_lower_left)
        job.lay_rows_from_lower_left();
    // The drawing may write each pixel of the raster many times over (overlapping elements),
    // but not without end: the work limit bounds the time a hostile file can take.
    const uint64_t limit = k_bmp_max_work;
    struct WorkLimit {
        explicit WorkLimit(uint64_t limit) {
            g_raster_work = 0;
            g_raster_work_limit = limit;
        }
        // Whatever ends the drawing, later drawings (the screen's) run without the limit.
        ~WorkLimit() { g_raster_work_limit = 0; }
    };
    bool drawn = false;
    {
        const WorkLimit work_limit(limit);
        drawn = job.render_layer_list(layers);
    }
    if (!drawn && g_raster_work > limit)
        return c_format("the drawing was stopped after %s of raster writes (the limit): the "
                        "data overlap too much",
                        size_text(g_raster_work).GetString());
    if (!drawn)
        return job.raster().has_buffer() ? CString("the drawing failed")
                                         : "not enough memory for the raster of " +
                                               size_text(uint64_t(job.raster().size()));
    return write_raster(path, job.raster(), black_on_white, dpi);
}

} // namespace

void BMP_OUTPUT_STATE::set_bmp_mode(int mode) {
    flags &= uint8_t(~(k_bmp_frame_mode | k_bmp_by_board_layer));
    if (mode & 1)
        flags |= k_bmp_by_board_layer;
    if (mode & 2)
        flags |= k_bmp_frame_mode;
}

int BMP_OUTPUT_STATE::bmp_mode() const {
    return ((flags & k_bmp_frame_mode) ? 2 : 0) + ((flags & k_bmp_by_board_layer) ? 1 : 0);
}

int BMP_OUTPUT_STATE::colour_choice() const {
    if (!(flags & k_bmp_black_and_white))
        return 2;
    return (flags & k_bmp_black_on_white) ? 1 : 0;
}

void BMP_OUTPUT_STATE::set_colour_choice(int choice) {
    flags &= uint8_t(~(k_bmp_black_on_white | k_bmp_black_and_white));
    if (choice == 0)
        flags |= k_bmp_black_and_white;
    else if (choice == 1)
        flags |= k_bmp_black_and_white | k_bmp_black_on_white;
}

double BMP_OUTPUT_STATE::dots_per_inch() const {
    return per_centimetre ? resolution * 2.54 : resolution;
}

int bmp_mode_from_text(const char* text) {
    return index_of_text(k_mode_texts, text);
}

int bmp_colours_from_text(const char* text) {
    return index_of_text(k_colour_texts, text);
}

const char* bmp_colour_text(int choice) {
    return choice >= 0 && choice < 3 ? k_colour_texts[choice] : nullptr;
}

double bmp_pixel_size(double dots_per_inch) {
    // Database units per inch over dots per inch, whatever the database's resolution.
    return db_units_per(k_unit_inch) / dots_per_inch;
}

uint64_t bmp_raster_bytes(const lRECT& area, double dots_per_inch, int64_t* w_out, int64_t* h_out) {
    const double s = dots_per_inch / db_units_per(k_unit_inch);
    if (area.is_inverted() || !(s > 0) || !std::isfinite(s))
        return 0;
    // As the render job sizes its raster: the sides rounded, at least one pixel each, rows
    // padded to 32 pixels plus one spare word.
    const int64_t w = std::max<int64_t>(1, std::llround(double(area.width()) * s));
    const int64_t h = std::max<int64_t>(1, std::llround(double(area.height()) * s));
    if (w_out)
        *w_out = w;
    if (h_out)
        *h_out = h;
    const uint64_t stride = ((uint64_t(w) + 31) / 32 * 32 + 32) / 8;
    return stride * uint64_t(h);
}

CString bmp_size_problem(const lRECT& area, double dots_per_inch) {
    int64_t w = 0, h = 0;
    const uint64_t bytes = bmp_raster_bytes(area, dots_per_inch, &w, &h);
    if (bytes <= k_bmp_max_raster_bytes)
        return CString();
    return c_format("A bitmap of %lld x %lld pixels needs %s; the limit is %s", (long long)w,
                    (long long)h, size_text(bytes).GetString(),
                    size_text(k_bmp_max_raster_bytes).GetString());
}

std::vector<int> bmp_layers(int board_layer, bool visible_only) {
    std::vector<int> out;
    for (int layer = 1; layer <= 255; ++layer) {
        if (!render_any_layer_with_data(layer) || (visible_only && !layer_is_visible(layer)))
            continue;
        if (board_layer > 0 && layer_desc(layer).bnum != board_layer)
            continue;
        out.push_back(layer);
    }
    return out;
}

bool render_one_bmp(const char* path, const BMP_OUTPUT_STATE& state, const lRECT* frame,
                    const std::vector<int>& layers) {
    // Screen colours are the view's own picture, which only a window can give.
    if (!(state.flags & (k_bmp_frame_mode | k_bmp_black_and_white | k_bmp_by_board_layer)) &&
        g_bmp_screen_writer) {
        const bool written = g_bmp_screen_writer(path);
        if (!written)
            show_error("Bitmap generation failed");
        return written;
    }
    const bool black_on_white =
        (state.flags & k_bmp_black_and_white) && (state.flags & k_bmp_black_on_white);
    CString reason;
    if (state.flags & k_bmp_frame_mode) {
        const double dpi = state.dots_per_inch();
        const lRECT area = (frame && !frame->is_inverted()) ? *frame : layers_extent(layers);
        if (!(dpi >= k_bmp_min_resolution && dpi <= k_bmp_max_resolution * 2.54))
            reason = c_format("Invalid resolution (%g dpi)", dpi);
        else if (area.is_inverted())
            reason = "Nothing to draw: the layers hold no elements";
        else if ((reason = bmp_size_problem(area, dpi)).IsEmpty())
            reason = render_area(path, area, bmp_pixel_size(dpi) / g_db_units_per_mil, layers,
                                 state.flags & k_bmp_black_on_white, dpi, true);
    } else {
        const lRECT area = g_view_box;
        const double pixel = g_view_scale.sx > 0 ? 1.0 / g_view_scale.sx : 0.0;
        if (!(pixel > 0) || area.is_inverted())
            reason = "the view shows no area";
        else
            reason = render_area(path, area, pixel / g_db_units_per_mil, layers, black_on_white,
                                 0.0, false);
    }
    if (reason.IsEmpty())
        return true;
    show_error("Bitmap generation failed\n%s", reason.GetString());
    return false;
}

bool render_to_bmp(const BMP_OUTPUT_STATE& state, const char* path, const lRECT* frame,
                   bool visible_only) {
    show_progress("Rendering to %s", path);
    wait_for_drawing();
    bool ok = false;
    const bool finished = run_guarded([&] {
        if (state.flags & k_bmp_by_board_layer) {
            const CString base = path;
            int files = 0;
            ok = true;
            for (int board = 1; board <= 255 && ok; ++board) {
                if (!state.board_layers.contains(board))
                    continue;
                CString name;
                name.Format("%s(L%d).%s", base.GetString(), board, "bmp");
                ok =
                    render_one_bmp(name.GetString(), state, frame, bmp_layers(board, visible_only));
                if (ok)
                    ++files;
            }
            show_status("%d file(s) generated: %s...bmp", files, base.GetString());
        } else {
            ok = render_one_bmp(path, state, frame, bmp_layers(0, visible_only));
            if (ok)
                show_status("%s rendered to %s",
                            (state.flags & k_bmp_frame_mode) ? "Frame" : "View", path);
        }
    });
    return ok && finished;
}
