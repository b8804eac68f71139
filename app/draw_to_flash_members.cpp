/*
 * Binds automation member names to the conversion engine, the shape library and the shared
 * conversion parameters, with arguments read by position. Where a handler checks arguments, it
 * does so before running the engine or storing anything. The two global conversions answer -1 on
 * refusal, whereas the single-shape members answer null whether they acted or not. The setup
 * members copy the parameters, change the copy and store it back, and the menu commands read the
 * same parameters.
 */
#include "app/draw_to_flash_members.h"

#include "app/draw_to_flash_commands.h"
#include "automation/automation_members.h"
#include "automation/script_args.h"
#include "database/DCODE_TABLE.h"
#include "fabrication/single_shape.h"
#include "foundation/messages.h"
#include "view/selection_state.h"

#include <algorithm>
#include <cctype>

namespace {

using json = nlohmann::json;

// Holds converted sizes; the script's floating-point values are turned into these integers by
// script_size_args.
struct SIZES {
    int32_t from = 0, to = 0, resolution = 0, tolerance = 0;
};

// The shared arguments from `first` on: FromSize, UpToSize, FlashedDCodesStartAt,
// FlashedDCodesResolution, Tolerance, Flags.
bool sizes_and_dcode(const AutomationCall& call, int first, SIZES& s, int& start) {
    const long dcode = call.arg_long(first + 2);
    // Clamped before narrowing: where long is wider than int, 4294967306 cast directly would turn
    // into 10 and look like an ordinary number, whereas here it is checked as 100000.
    if (!check_dcode_number(int(std::clamp<long>(dcode, -1, 100000)))) {
        report_error(136, "");
        return false;
    }
    start = int(dcode);
    // Offset 2 is the D code, hence the gap between 1 and 3. The flags at offset 5 are left to the
    // callers: argument 5 when `first` is 0, argument 7 when it is 2.
    return script_size_args({{call.arg_double(first), &s.from},
                             {call.arg_double(first + 1), &s.to},
                             {call.arg_double(first + 3), &s.resolution},
                             {call.arg_double(first + 4), &s.tolerance}});
}

// The casts matter because isspace is undefined for negative char values. For all-blank text the
// first loop runs to the end, the second does nothing and the result is empty.
std::string trimmed(const std::string& text) {
    size_t a = 0, b = text.size();
    while (a < b && std::isspace(static_cast<unsigned char>(text[a])))
        ++a;
    while (b > a && std::isspace(static_cast<unsigned char>(text[b - 1])))
        --b;
    return text.substr(a, b - a);
}

// A library text from a client: "?", "D<n>" or a plain shape-file name, else error 136.
bool library_text_arg(const std::string& text) {
    if (library_text_ok(CString(text.c_str())))
        return true;
    report_error(136, text.c_str());
    return false;
}

void install_single_shape_members() {
    set_member_handler("DrawnPads", [](AutomationCall& call) -> json {
        const long subfigure = call.arg_long(0), autorecord = call.arg_long(1),
                   clear = call.arg_long(2);
        // A nonzero first argument wins; the other two are then ignored.
        if (subfigure != 0) {
            // A subfigure run expands the current D code's subfigure pads.
            expand_subfigure_pads(g_selection_state.dcode());
            return nullptr;
        }
        // Automatic dimensions are forced on here, while the menu commands take them from the
        // stored options.
        convert_single_shape(false, autorecord != 0, true, clear != 0);
        return nullptr;
    });
    set_member_handler("AddToDrawnPadsLibrary", [](AutomationCall& call) -> json {
        const std::string text = trimmed(call.arg_text(0));
        // Blank text empties the whole library instead of adding a blank entry.
        if (text.empty()) {
            g_shape_library.clear();
            return nullptr;
        }
        // Splits at the first comma followed by a space: "D10, D20" gives old D10 and new D20.
        // Without that pair, as in "D10" or "D10,D20", the whole text is the old shape and the new
        // one is empty.
        const size_t split = text.find(", ");
        const std::string old_shape = trimmed(text.substr(0, split));
        const std::string new_shape =
            split == std::string::npos ? std::string() : trimmed(text.substr(split + 2));
        // Both halves must pass before anything is appended; the first refusal ends the check, so
        // one error at most is reported.
        if (!library_text_arg(old_shape) || !library_text_arg(new_shape))
            return nullptr;
        BLOB_MAP entry;
        entry.old_shape = old_shape.c_str();
        entry.new_shape = new_shape.c_str();
        append_library_entry(entry);
        return nullptr;
    });
    set_member_handler("DrawnPadsFromLibrary", [](AutomationCall&) -> json {
        run_library_conversion();
        return nullptr;
    });
    set_member_handler("DrawnPadsSetupOldShapes", [](AutomationCall& call) -> json {
        const long layer = call.arg_long(1);
        // Tested before the keyword, so an out-of-range layer leaves the stored parameters as they
        // were.
        if (layer < 1 || layer > 255)
            return nullptr;
        int action = 0;
        if (!script_keyword_arg(action, call.arg_text(0),
                                {OLD_SHAPE_ACTIONS[0], OLD_SHAPE_ACTIONS[1], OLD_SHAPE_ACTIONS[2],
                                 OLD_SHAPE_ACTIONS[3]}))
            return nullptr;
        DTOF_PARAMS p = dtof_params();
        p.action = uint8_t(action);
        p.transfer_layer = int32_t(layer);
        set_dtof_params(p);
        return nullptr;
    });
    set_member_handler("DrawnPadsSetupOptions", [](AutomationCall& call) -> json {
        int32_t tolerance = 0;
        if (!script_size_arg(call.arg_double(1), tolerance))
            return nullptr;
        DTOF_PARAMS p = dtof_params();
        // The mask drops bit 0 and everything above the low byte, so 0x107 contributes 0x06. The
        // stored clear-destination bit is merged back in, so this member cannot switch it off.
        p.options = uint8_t((call.arg_long(0) & 0xFE) | (p.options & k_dtof_clear_destination));
        p.tolerance = tolerance;
        set_dtof_params(p);
        return nullptr;
    });
    set_member_handler("DrawnPadsSetupDCode", [](AutomationCall& call) -> json {
        const long dcode = call.arg_long(0);
        if (!check_dcode_number(int(std::clamp<long>(dcode, -1, 100000))))
            return nullptr;
        DTOF_PARAMS p = dtof_params();
        p.pad_dcode = int32_t(dcode);
        p.pad_dcode_choice = call.arg_long(1) != 0 ? 1 : 0;
        set_dtof_params(p);
        return nullptr;
    });
}

} // namespace

void install_draw_to_flash_members() {
    install_single_shape_members();
    set_member_handler("ConvertStandaloneDrawnPads", [](AutomationCall& call) -> json {
        SIZES s;
        int start = 0;
        if (!sizes_and_dcode(call, 0, s, start))
            return -1;
        // Standalone means guide layer 0 and margin 0; the rest matches the guided call.
        return convert_drawn_pads(0, start, 0, s.from, s.to, s.tolerance, s.resolution,
                                  uint8_t(call.arg_long(5) & 0xFF));
    });
    set_member_handler("ConvertDrawnPads", [](AutomationCall& call) -> json {
        const long guide = call.arg_long(0);
        // Checked while still a long, which makes the narrowing to int below lossless.
        if (!script_int_range_arg(guide, 1, 255))
            return -1;
        int32_t margin = 0;
        if (!script_coordinate_arg(call.arg_double(1), margin))
            return -1;
        SIZES s;
        int start = 0;
        if (!sizes_and_dcode(call, 2, s, start))
            return -1;
        return convert_drawn_pads(int(guide), start, margin, s.from, s.to, s.tolerance,
                                  s.resolution, uint8_t(call.arg_long(7) & 0xFF));
    });
}
