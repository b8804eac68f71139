/*
 * Works out where the view, the cursor and the program's current directory should go, and binds
 * these operations to command ids in the router's frame table. Typed or stored text is parsed and
 * range-checked here before the view's zoom changes, and bad text ends in an error message and
 * false. The start-up directory functions share a mode and a profile key held in this unit:
 * apply_startup_directory sets both from the profile, so it has to run before a later mode change
 * or folder choice can be stored. Menu marks are computed from the current state whenever an
 * update handler runs, so no separate copy has to be kept in step.
 */
#include "app/frame_go_commands.h"

#include "app/document_services.h"
#include "app/remembered_folders.h"
#include "database/database_units.h"
#include "database/job_file.h"
#include "database/plotter_resolution.h"
#include "database/undo_recording.h"
#include "foundation/APP_SETTINGS.h"
#include "foundation/coord_text.h"
#include "foundation/log_file.h"
#include "foundation/messages.h"
#include "foundation/number_text.h"
#include "foundation/paths.h"
#include "foundation/point_text.h"
#include "foundation/units.h"
#include "geometry/transform.h"
#include "platform/CRegistry.h"
#include "view/VIEW_OVERLAYS.h"
#include "view/view_window_ops.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

// A const pointer at namespace scope has internal linkage unless it was declared extern before, so
// these three definitions depend on the header included above to be visible to other units.
const char* const k_product_website_url = "https://quillon.example/";
const char* const k_product_forum_url = "https://forum.quillon.example/";
const char* const k_quote_page_url = "https://quillon.example/quote";

namespace {

// Option byte 128, bit 5: Go > Frame Corner visits the frame's four corners.
constexpr uint8_t k_four_corners_bit = 0x20;

// Compares distances without a square root, since only their order matters: points 3 and 4 apart
// on the axes give 25. Widening to 64 bits comes before the subtraction, so coordinates far apart
// do not wrap in the narrower type.
int64_t squared_distance(const lPOINT& a, const lPOINT& b) {
    const int64_t dx = int64_t(a.x) - b.x;
    const int64_t dy = int64_t(a.y) - b.y;
    return dx * dx + dy * dy;
}

int g_startup_mode = 0;
// Empty until apply_startup_directory runs; while it is empty, mode and folder changes stay in
// memory and nothing is written to the profile.
CString g_startup_profile_key;

CString settings_key(const char* profile_key) {
    return join_path(profile_key, "Settings", nullptr);
}

// Blanks around the number are accepted, empty text is not. The result counts only when true is
// returned: out keeps its old value for text that is no number, but has already been overwritten
// when the parsed value is not finite.
bool read_number(const CString& text, double& out) {
    CString trimmed = text;
    trimmed.Trim();
    if (trimmed.IsEmpty() || !is_number_text(trimmed))
        return false;
    out = parse_real(trimmed);
    return std::isfinite(out);
}

} // namespace

std::vector<lPOINT> frame_corners(const lRECT& frame, bool four_corners) {
    // The order of the list decides the order of the visits, because next_frame_corner steps
    // backwards through it.
    if (!four_corners)
        return {lPOINT(frame.xmin, frame.ymin), lPOINT(frame.xmax, frame.ymax)};
    return {lPOINT(frame.xmin, frame.ymin), lPOINT(frame.xmax, frame.ymin),
            lPOINT(frame.xmax, frame.ymax), lPOINT(frame.xmin, frame.ymax)};
}

lPOINT next_frame_corner(const lPOINT& cursor, std::span<const lPOINT> corners) {
    if (corners.empty())
        return cursor;
    // The exact match comes before the nearest search; otherwise a cursor on a corner would find
    // that same corner again and never move on. With four corners, repeated calls go from lower
    // left to upper left, upper right, lower right and back, which is clockwise.
    for (size_t i = 0; i < corners.size(); ++i)
        if (corners[i] == cursor)
            return corners[i == 0 ? corners.size() - 1 : i - 1];
    size_t nearest = 0;
    // For a frame from 0,0 to 100,50 and the cursor at 90,10 the squared distances are 8200, 200,
    // 1700 and 9700, so the lower right corner wins; in the two-corner list it is the upper right
    // one. The strict comparison keeps the earlier corner on a tie.
    for (size_t i = 1; i < corners.size(); ++i)
        if (squared_distance(corners[i], cursor) < squared_distance(corners[nearest], cursor))
            nearest = i;
    return corners[nearest];
}

void toggle_frame_grab(uint8_t corner) {
    // Zero means no grab. As one value holds the state, grabbing the other corner replaces the
    // first grab without a release in between.
    g_view_overlays.frame_grab = g_view_overlays.frame_grab == corner ? 0 : corner;
    // A grab makes the frame visible; releasing it leaves the frame shown.
    if (g_view_overlays.frame_grab != 0)
        g_view_overlays.frame_shown = true;
    invalidate_view();
}

CString favourite_position_text(const lPOINT& p, double zoom) {
    CString point;
    point_text(point, p, ", ");
    CString text;
    // go_to_favourite_position splits this text at its commas and expects three fields, so the
    // separators here and the parser there must change together. The point is written in the
    // current unit and reads back as the same place only while that unit is in force.
    text.Format("%s, %.10g", point.GetString(), zoom);
    return text;
}

bool go_to_favourite_position(const CString& entry) {
    // A list that keeps paths may have put a folder in front of the text.
    const char* text = entry.GetString();
    // For "C:\jobs\10, 20, 0.5" the parse starts at "10, 20, 0.5"; text without a backslash is
    // read from its beginning.
    if (const char* slash = std::strrchr(text, '\\'))
        text = slash + 1;
    CString items[3];
    int count = 0;
    // The terminating zero closes the last field just as a comma does, so "10, 20, 0.5" gives
    // three fields and an empty text gives one.
    for (const char* p = text;; ++p) {
        if (*p == ',' || *p == '\0') {
            // Surplus fields are counted but not stored, so the array is not overrun and a text
            // with four fields still fails the test for exactly three.
            if (count < 3)
                items[count] = CString(text, int(p - text));
            ++count;
            if (*p == '\0')
                break;
            text = p + 1;
        }
    }
    double x = 0, y = 0, zoom = 0;
    // A wrong field count and an unreadable coordinate both become the invalid point, which leaves
    // a single test below for every way the point can fail.
    const lPOINT point = count == 3 && read_number(items[0], x) && read_number(items[1], y)
                             ? display_to_db_point(x, y)
                             : lPOINT::invalid();
    if (point.is_invalid() || !is_valid_coord(point.x) || !is_valid_coord(point.y) ||
        !read_number(items[2], zoom)) {
        show_error("Parameters are incorrect in current units");
        return false;
    }
    center_on(point.x, point.y, false);
    // Only the centre had to move when the zoom is equal, so a redraw is enough. The text carries
    // ten significant digits, so a zoom with more digits can differ slightly and takes the
    // set_view path instead.
    if (zoom == g_view_window.zoom) {
        redraw_view();
        return true;
    }
    // Read after center_on, so that the new zoom is applied around the favourite point and not
    // around the former cursor.
    const lPOINT cursor = view_cursor();
    if (!is_valid_zoom(zoom) || !set_view(zoom, cursor.x, cursor.y, true, true)) {
        show_error("Parameters are incorrect in current units");
        return false;
    }
    return true;
}

CString zoom_box_text(double zoom) {
    return format_real_trimmed(zoom, 4);
}

bool apply_zoom_text(const CString& text) {
    double zoom = 0;
    // read_number has to come first, as it fills the zoom that is_valid_zoom tests. Both run
    // before the view is touched.
    if (!read_number(text, zoom) || !is_valid_zoom(zoom)) {
        show_error("Zoom level: '%s' is not a zoom from 0.001 to %.10g", text.GetString(),
                   g_view_state.zoom_ceiling);
        return false;
    }
    const lPOINT cursor = view_cursor();
    return set_view(zoom, cursor.x, cursor.y, true, true);
}

bool change_units(int unit) {
    if (!is_valid_unit(unit) || unit == current_user_unit())
        return false;
    // An invalid or unchanged unit has returned by now and keeps its undo steps; from here on they
    // are gone, even when the conversion is refused.
    clear_undo();
    // The conversion runs in database units whatever transform a tool has installed.
    TRANSFORM_STATE transform;
    if (!set_units_convert(unit, true))
        return false;
    show_status("Units changed");
    return true;
}

int plotter_resolution_index() {
    // A job that never chose one does not care.
    return plotter_resolution_index_of(g_job_setup.plotter_resolution);
}

void set_plotter_resolution_index(int index) {
    // Choosing the item already in force returns early, so the document is not marked modified for
    // nothing.
    if (index < 0 || index > 8 || plotter_resolution_index() == index)
        return;
    g_job_setup.plotter_resolution = plotter_resolution_byte(index);
    mark_document_modified();
}

int startup_directory_mode() {
    return g_startup_mode;
}

void set_startup_directory_mode(int mode) {
    if (mode < 0 || mode > 2)
        return;
    // A mode set before apply_startup_directory lasts only until that call, which replaces it with
    // the stored one.
    g_startup_mode = mode;
    if (!g_startup_profile_key.IsEmpty())
        CRegistry().SetDword(settings_key(g_startup_profile_key), "StartupDirectoryMode",
                             uint32_t(mode));
}

bool apply_startup_directory(const char* profile_key) {
    g_startup_profile_key = profile_key;
    const CRegistry registry;
    const CString key = settings_key(profile_key);
    uint32_t mode = 0;
    // A missing value or one above 2 counts as mode 0. The number is unsigned, so no lower bound
    // is needed.
    g_startup_mode =
        registry.GetDword(key, "StartupDirectoryMode", mode) && mode <= 2 ? int(mode) : 0;
    CString folder;
    if (g_startup_mode == 1)
        registry.GetString(key, "LastUsedDirectory", folder);
    else if (g_startup_mode == 2)
        registry.GetString(key, "StartupDirectory", folder);
    // Mode 0 reads no folder and ends here, as do the other modes when none is stored: nothing to
    // enter is a success.
    if (folder.IsEmpty())
        return true;
    std::error_code ec;
    // The error_code overload reports a missing or forbidden folder through ec instead of
    // throwing, so start-up can go on after the log entry.
    fs::current_path(fs::path(folder.GetString()), ec);
    if (ec) {
        write_log("The start-up directory %s cannot be entered: %s", folder.GetString(),
                  ec.message().c_str());
        return false;
    }
    return true;
}

void save_last_used_directory(const char* profile_key) {
    if (g_startup_mode != 1 || !profile_key || !*profile_key)
        return;
    std::error_code ec;
    std::string folder = fs::current_path(ec).string();
    if (ec)
        return;
    // Trailing slashes are cut, "/jobs/" becoming "/jobs", but the size test keeps the root "/"
    // from turning into an empty text, which would read back as no folder.
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    CRegistry().SetString(settings_key(profile_key), "LastUsedDirectory", folder.c_str());
}

CString startup_directory_title() {
    return "Current startup directory: " + g_startup_directory;
}

bool choose_startup_directory(const CString& chosen) {
    // The picker gives the folder with its final separator.
    const CString folder = folder_without_separator(chosen);
    std::error_code ec;
    // Entering the folder is the test that it can be used, so it comes before the stored folder
    // and mode are changed.
    fs::current_path(fs::path(folder.GetString()), ec);
    if (ec) {
        show_error("Cannot change to the directory %s: %s", folder.GetString(),
                   ec.message().c_str());
        return false;
    }
    g_startup_directory = folder;
    set_startup_directory_mode(2);
    if (!g_startup_profile_key.IsEmpty())
        CRegistry().SetString(settings_key(g_startup_profile_key), "StartupDirectory",
                              folder.GetString());
    return true;
}

CString documentation_folder() {
    const CString shipped = find_program_folder("Documentation");
    return shipped.IsEmpty() ? program_folder() + "Documentation" : shipped;
}

void register_frame_go_commands(CommandRouter& router) {
    // The nine items match the range 0 to 8 accepted by the setter. The handlers run long after
    // this loop, so the index is captured by value.
    for (int index = 0; index < 9; ++index)
        router.add(
            CommandRouter::Frame, 33231 + unsigned(index),
            [index] { set_plotter_resolution_index(index); },
            [index](CCmdUI& ui) { ui.SetRadio(plotter_resolution_index() == index); });
    // Grab LL Corner and Grab UR Corner.
    for (const auto& [id, corner] : {std::pair<unsigned, uint8_t>{33061, 255}, {33095, 1}})
        router.add(
            CommandRouter::Frame, id, [corner] { toggle_frame_grab(corner); },
            [corner](CCmdUI& ui) { ui.SetCheck(g_view_overlays.frame_grab == corner ? 1 : 0); });
    router.add(CommandRouter::Frame, 33148, [] {
        // Mode, frame and cursor are read at each run, so repeating the command walks on from the
        // corner reached before.
        const bool four =
            (g_app_settings.get(settings_field::pick_flags) & k_four_corners_bit) != 0;
        const std::vector<lPOINT> corners = frame_corners(job_frame(), four);
        const lPOINT to = next_frame_corner(view_cursor(), corners);
        center_on(to.x, to.y, true);
    });
    // System Default and Last Used; Choose asks for its folder in the frame.
    for (int mode = 0; mode < 2; ++mode)
        router.add(
            CommandRouter::Frame, 33211 + unsigned(mode),
            [mode] { set_startup_directory_mode(mode); },
            [mode](CCmdUI& ui) { ui.SetRadio(startup_directory_mode() == mode); });
    router.add(
        CommandRouter::Frame, k_cmd_remember_directories, [] { toggle_remember_directories(); },
        [](CCmdUI& ui) { ui.SetCheck((g_settings_flags & k_remember_directories) ? 1 : 0); });
    router.add(
        CommandRouter::Frame, k_cmd_from_layers_uses_current_directory,
        [] { toggle_from_layers_uses_current_directory(); },
        [](CCmdUI& ui) {
            ui.SetCheck((g_settings_flags & k_from_layers_uses_current_directory) ? 1 : 0);
        });
}
