#include "export/BmpOutput.h"

#include "database/ELEMENT_TABLE.h"
#include "database/LYDESC.h"
#include "database/db_services.h"
#include "foundation/exceptions.h"
#include "foundation/messages.h"
#include "foundation/units.h"
#include "view/MonoBitmap.h"
#include "view/RENDER_JOB.h"
#include "view/RasterImages.h"
#include "view/RenderState.h"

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

bool write_raster(const char* path, MonoBitmap& image, bool black_on_white, double dpi) {
    // Elements are set pixels, which a one-bit bitmap shows white.
    if (black_on_white)
        image.invert();
    return save_mono_as_bmp(path, image, dpi);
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
    bool ok = false;
    const bool black_on_white =
        (state.flags & k_bmp_black_and_white) && (state.flags & k_bmp_black_on_white);
    if (state.flags & k_bmp_frame_mode) {
        const double dpi = state.dots_per_inch();
        lRECT area = (frame && !frame->is_inverted()) ? *frame : layers_extent(layers);
        if (dpi >= k_bmp_min_resolution && dpi <= k_bmp_max_resolution * 2.54 &&
            !area.is_inverted()) {
            RENDER_JOB job(false, &area, bmp_pixel_size(dpi) / g_db_units_per_mil, false, nullptr,
                           nullptr, 0, true);
            ok = job.ready() && job.render_layer_list(layers) &&
                 write_raster(path, job.raster(), state.flags & k_bmp_black_on_white, dpi);
        }
    } else {
        const lRECT area = g_view_box;
        const double pixel = g_view_scale.sx > 0 ? 1.0 / g_view_scale.sx : 0.0;
        if (pixel > 0 && !area.is_inverted()) {
            RENDER_JOB job(false, &area, pixel / g_db_units_per_mil, false, nullptr, nullptr, 0,
                           true);
            ok = job.ready() && job.render_layer_list(layers) &&
                 write_raster(path, job.raster(), black_on_white, 0.0);
        }
    }
    if (!ok)
        show_error("Bitmap generation failed");
    return ok;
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
