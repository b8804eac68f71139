/*
 * Backs the commands that print to a bitmap file: it maps a command to its mode, supplies the
 * dialog texts, and checks and stores the chosen resolution and colours in a BMP_OUTPUT_STATE.
 * Printing then renders from that state, whereas saving the view on screen needs none of it.
 */
#include "export/bmp_print_commands.h"

#include "foundation/messages.h"
#include "foundation/number_text.h"
#include "foundation/units.h"
#include "platform/MessageSink.h"
#include "view/RasterImages.h"
#include "view/RgbFrame.h"
#include "view/VIEW_OVERLAYS.h"
#include "view/view_rendering.h"

#include <vector>

// The mode is the offset from the first print command, so the ids must stay consecutive and in the
// order of the modes. Any other id gives -1.
int bmp_mode_of_command(unsigned id) {
    return id >= k_cmd_print_bmp_view && id <= k_cmd_print_bmp_frame_by_board_layer
               ? static_cast<int>(id - k_cmd_print_bmp_view)
               : -1;
}

// A null result means there is no text for the button, which happens in frame mode outside the
// board-layer dialog; callers must allow for it.
const char* bmp_options_button_text(const BMP_OUTPUT_STATE& state, bool board_layer_dialog) {
    if (!(state.flags & k_bmp_frame_mode))
        return "&Colors";
    return board_layer_dialog ? "&Options" : nullptr;
}

CString bmp_proposed_name(const char* job_title) {
    return CString(job_title) + ".bmp";
}

CString bmp_resolution_group_title(bool metric) {
    return format_cstring("Resolution (%s)", metric ? "dots/cm" : "dpi");
}

CString bmp_resolution_text(double resolution) {
    return format_real_trimmed(resolution, 6);
}

// Both limits are accepted. On false the caller's resolution is left as it was, including for
// blank text.
bool read_bmp_resolution(const char* text, double& resolution) {
    CString typed(text);
    typed.Trim();
    if (typed.IsEmpty() || !is_number_text(typed))
        return false;
    const double value = parse_real(typed);
    if (value < k_bmp_min_resolution || value > k_bmp_max_resolution)
        return false;
    resolution = value;
    return true;
}

bool apply_frame_bmp_options(BMP_OUTPUT_STATE& state, bool black_on_white,
                             const char* resolution_text) {
    // Parsed into a local first, so rejected text leaves both the resolution and the colour flag
    // of the state unchanged.
    double resolution = 0;
    if (!read_bmp_resolution(resolution_text, resolution))
        return false;
    state.resolution = resolution;
    if (black_on_white)
        state.flags |= k_bmp_black_on_white;
    else
        state.flags &= uint8_t(~k_bmp_black_on_white);
    return true;
}

bool choose_bmp_colours(BMP_OUTPUT_STATE& state) {
    std::vector<CString> texts;
    // The list ends at the first choice without a text, so the choices must be numbered from 0
    // without gaps.
    for (int choice = 0; bmp_colour_text(choice); ++choice)
        texts.emplace_back(bmp_colour_text(choice));
    const CString chosen = message_sink().choose("Colors", "", texts);
    const int choice = bmp_colours_from_text(chosen);
    // A text that matches no colour choice leaves the state untouched.
    if (choice < 0)
        return false;
    state.set_colour_choice(choice);
    return true;
}

bool print_bmp(BMP_OUTPUT_STATE& state, const char* path) {
    // The unit is taken at each print and written into the caller's state, so it follows the
    // current setting and not the one in force when the resolution was typed.
    state.per_centimetre = METRIC_UNITS ? 1 : 0;
    const lRECT frame = job_frame();
    // A frame never set (or collapsed to a line) leaves the data's extent to the renderer.
    const bool has_frame = frame.width() > 0 && frame.height() > 0;
    return render_to_bmp(state, path, has_frame ? &frame : nullptr, true);
}

bool write_view_screen_bmp(const char* path) {
    RgbFrame frame;
    // If rendering fails, the save is not attempted and no file is written.
    return render_view(frame) && save_frame_as_bmp(path, frame, 0.0);
}
