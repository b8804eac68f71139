/*
 * Registers the script members that sort by proximity, fill polygons and vent copper. Each handler
 * converts its arguments, and only then stores settings or starts a tool. Most fill setup members
 * write into the shared g_fill_setup, where values stay until another call overwrites them, and
 * some fields are written by more than one member, so the order of setup calls matters. The
 * handlers answer null whether or not they did their work, so a script learns of a refusal from
 * the reported error, not from the answer.
 */
#include "automation/fabrication_members.h"

#include "automation/automation_members.h"
#include "automation/script_args.h"
#include "database/LAYER_CHOOSER_BASE.h"
#include "database/LYDESC.h"
#include "editing/area_fill.h"
#include "editing/tool_layers.h"
#include "fabrication/copper_venting.h"
#include "fabrication/proximity_sort.h"
#include "foundation/BUSY_GUARD.h"
#include "foundation/exceptions.h"
#include "foundation/messages.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <strings.h>

using json = nlohmann::json;

namespace {

constexpr int k_bad_argument_error = 136;

// The order of the entries counts: the number found for a keyword goes to fill_polygons with no
// further mapping. The same holds for the vent list below and vent_run, and a word found in both
// lists, such as "Solid", stands at a different place in each.
const std::vector<const char*> k_fill_methods = {"Solid", "Outlines Only", "Hatched",
                                                 "Crosshatched", "Inside Elements"};
const std::vector<const char*> k_vent_methods = {"Pads",  "Positive VPI", "Negative VPI",
                                                 "Starburst", "Solid", "Hatched",
                                                 "Crosshatched"};

// The result is always false. Handlers write "return bad_value(x), nullptr", which reports the
// value, drops the bool and answers null. Ten digits are kept, so 12345678901 is shown as
// 1.23456789e+10.
bool bad_value(double v) {
    char text[64];
    std::snprintf(text, sizeof text, "%.10g", v);
    report_error(k_bad_argument_error, text);
    return false;
}

// A layer text: a layer number 0 (each source layer) to 255.
bool layer_arg(const std::string& text, int& layer) {
    char* end = nullptr;
    const long n = std::strtol(text.c_str(), &end, 10);
    // An empty text needs its own test, because strtol would read it as 0, which is a valid layer
    // here. Text after the number is refused ("7a"), and a number too large for long comes back as
    // the largest long and fails the 255 limit. On refusal the caller's layer is untouched.
    if (text.empty() || *end != '\0' || n < 0 || n > 255) {
        report_error(k_bad_argument_error, text.c_str());
        return false;
    }
    layer = int(n);
    return true;
}

} // namespace

void install_fabrication_automation_members() {
    install_proximity_sort_undo();
    set_member_handler("SortByProximity", [](AutomationCall& call) -> json {
        // The sense is inverted: a zero argument asks for the larger of the X and Y distances.
        const bool use_max = call.arg_long(0) == 0;
        // The busy guard is created inside the guarded call, so it is destroyed during unwinding
        // when the sort throws.
        run_guarded([use_max] {
            BUSY_GUARD busy(1);
            sort_by_proximity(use_max);
        });
        return nullptr;
    });
    // Every argument is checked before anything changes; a refused one reports error 136.
    set_member_handler("FillPolygons", [](AutomationCall& call) -> json {
        int method = 0, layer = 0;
        int32_t size = 0;
        if (!script_keyword_arg(method, call.arg_text(0), k_fill_methods) ||
            !layer_arg(call.arg_text(1), layer))
            return nullptr;
        const long dcode = call.arg_long(3);
        if (dcode < 4 || dcode > 99999) {
            show_error("Invalid D Code number: %ld", dcode);
            return bad_value(double(dcode)), nullptr;
        }
        if (!script_size_arg(call.arg_double(4), size))
            return nullptr;
        // The destination reaches the fill through this global, not as a parameter, so it must be
        // set before fill_polygons runs. It is set after the last check, so a refused call keeps
        // the earlier destination.
        g_destination_layer = layer;
        LAYER_CHOOSER_BASE sources;
        // The source layers are those picked at this moment; the script does not name them in the
        // call.
        sources.init_from_predicate(is_layer_picked, 0);
        const bool clear = call.arg_long(2) != 0;
        run_guarded([&] { fill_polygons(method, sources, clear, int(dcode), size); });
        return nullptr;
    });
    set_member_handler("FillSetupCircuit", [](AutomationCall& call) -> json {
        int32_t clearance = 0;
        if (!script_coordinate_arg(call.arg_double(1), clearance))
            return nullptr;
        const bool around = call.arg_long(0) != 0;
        // A nonzero first argument clears the over-elements bit and zero sets it, while the other
        // flags stay. The casts are needed because the bit operators widen the 16-bit flags to
        // int.
        g_fill_setup.flags = around ? uint16_t(g_fill_setup.flags & ~k_fill_over_elements)
                                    : uint16_t(g_fill_setup.flags | k_fill_over_elements);
        g_fill_setup.element_clearance = clearance;
        return nullptr;
    });
    set_member_handler("FillSetupPolygon", [](AutomationCall& call) -> json {
        int32_t tolerance = 0;
        // Nesting is fetched early so that it is checked together with the tolerance, before any
        // of the record is filled.
        const long nesting = call.arg_long(4);
        if (!script_int_range_arg(nesting, 0, 2) || !script_size_arg(call.arg_double(3), tolerance))
            return nullptr;
        POLYGON_SELECTION v;
        v.frame = call.arg_long(0) != 0;
        v.selected = call.arg_long(1) != 0;
        const long gaps = call.arg_long(2);
        // Unlike nesting, a gap choice outside 0 to 3 is not refused but becomes 0: a 5 is stored
        // as 0.
        v.gap_choice = gaps >= 0 && gaps <= 3 ? int(gaps) : 0;
        v.tolerance = tolerance;
        v.nesting = int(nesting);
        v.ignore_duplicates = call.arg_long(5) != 0;
        fill_setup_polygon(v);
        return nullptr;
    });
    set_member_handler("FillSetupGeneral", [](AutomationCall& call) -> json {
        int32_t clearance = 0, shortest = 0;
        const double angle = call.arg_double(0);
        // NaN and infinity are turned away first, since no finite angle could be made from them by
        // the normalisation below.
        if (!std::isfinite(angle))
            return bad_value(angle), nullptr;
        if (!script_coordinate_arg(call.arg_double(1), clearance) ||
            !script_size_arg(call.arg_double(2), shortest) ||
            !script_int_range_arg(call.arg_long(5), 0, 4))
            return nullptr;
        // From here on nothing can be refused, so the fields change together or not at all.
        g_fill_setup.angle = normalised_fill_angle(angle);
        g_fill_setup.polygon_clearance = clearance;
        g_fill_setup.shortest = shortest;
        g_fill_setup.flags = call.arg_long(3) ? uint16_t(g_fill_setup.flags | k_fill_two_dcodes)
                                              : uint16_t(g_fill_setup.flags & ~k_fill_two_dcodes);
        // This member stores only 0 or 2 as the outline mode.
        g_fill_setup.outline_mode = call.arg_long(4) ? 2 : 0;
        // The range check of 0 to 4 above guarantees that the value fits into int8_t.
        g_fill_setup.round_index = int8_t(call.arg_long(5));
        return nullptr;
    });
    set_member_handler("FillSetupOverlap", [](AutomationCall& call) -> json {
        int32_t overlap = 0;
        if (!script_coordinate_arg(call.arg_double(1), overlap))
            return nullptr;
        g_fill_setup.flags = call.arg_long(0)
                                 ? uint16_t(g_fill_setup.flags | k_fill_variable_overlap)
                                 : uint16_t(g_fill_setup.flags & ~k_fill_variable_overlap);
        // The overlap is stored even when the variable overlap flag has just been cleared.
        g_fill_setup.overlap = overlap;
        return nullptr;
    });
    set_member_handler("FillSetupOutline", [](AutomationCall& call) -> json {
        int32_t polygon = 0, element = 0;
        if (!script_coordinate_arg(call.arg_double(1), polygon) ||
            !script_coordinate_arg(call.arg_double(2), element))
            return nullptr;
        // The page index: PolyOnly != 0 selects "Outline polygons and elements".
        g_fill_setup.flags = call.arg_long(0)
                                 ? uint16_t(g_fill_setup.flags & ~k_fill_over_elements)
                                 : uint16_t(g_fill_setup.flags | k_fill_over_elements);
        // These two clearances are the same fields that FillSetupGeneral and FillSetupCircuit
        // write, so whichever member is called last decides them.
        g_fill_setup.polygon_clearance = polygon;
        g_fill_setup.element_clearance = element;
        return nullptr;
    });
    set_member_handler("FillSetupHatch", [](AutomationCall& call) -> json {
        int32_t spacing = 0;
        const double angle = call.arg_double(1);
        if (!script_size_arg(call.arg_double(0), spacing))
            return nullptr;
        // The converted spacing is a whole number of units and must be at least 1, for hatch lines
        // need a distance between them. The error shows the number the script gave, not the
        // converted one.
        if (spacing < 1)
            return bad_value(call.arg_double(0)), nullptr;
        if (!std::isfinite(angle))
            return bad_value(angle), nullptr;
        g_fill_setup.hatch_spacing = spacing;
        g_fill_setup.crosshatch_angle = normalised_fill_angle(angle);
        return nullptr;
    });
    set_member_handler("VentPolygons", [](AutomationCall& call) -> json {
        int method = 0;
        int32_t size = 0;
        const std::string layer_text = call.arg_text(1);
        std::string vent_layers;
        VENT_LAYERS parsed;
        // One to four letters that begin "Same", in either case, stand for "All" ("s", "SA"). The
        // test for an empty text is needed because a comparison over zero characters counts as
        // equal. If neither branch applies, vent_layers stays empty, which marks the refusal
        // reported below.
        if (!layer_text.empty() && layer_text.size() <= 4 &&
            strncasecmp(layer_text.c_str(), "Same", layer_text.size()) == 0)
            vent_layers = "All";
        else if (parse_vent_layers(layer_text, parsed) && !parsed.all)
            vent_layers = layer_text;
        if (!script_keyword_arg(method, call.arg_text(0), k_vent_methods))
            return nullptr;
        if (vent_layers.empty()) {
            report_error(k_bad_argument_error, layer_text.c_str());
            return nullptr;
        }
        if (!script_int_range_arg(call.arg_long(3), 4, 99999) ||
            !script_size_arg(call.arg_double(4), size))
            return nullptr;
        // The layer text, D-code and clear flag are not parameters of vent_run, so they are stored
        // before it starts. They remain stored after the run.
        g_vent_layers = vent_layers;
        g_app_settings.set(settings_field::vent_dcode, int32_t(call.arg_long(3)));
        const uint8_t flags = g_app_settings.get(settings_field::vent_flags);
        g_app_settings.set(settings_field::vent_flags,
                           call.arg_long(2) ? uint8_t(flags | VENT_CLEAR_FIRST)
                                            : uint8_t(flags & ~VENT_CLEAR_FIRST));
        LAYER_CHOOSER_BASE sources;
        sources.init_from_predicate(is_layer_picked, 0);
        run_guarded([&] { vent_run(method, sources, size); });
        return nullptr;
    });
    set_member_handler("VentSetupStarburst", [](AutomationCall& call) -> json {
        const double angle = call.arg_double(0);
        // An angle outside 0.9 to 45 ends the call before the stored starburst angle is touched.
        if (!script_real_range_arg(angle, 0.9, 45.0))
            return nullptr;
        vent_setup_starburst(angle);
        return nullptr;
    });
    set_member_handler("VentSetupHatch", [](AutomationCall& call) -> json {
        const double hatch = call.arg_double(0), cross = call.arg_double(1);
        // Both angles are tested before either is handed over, so a bad second one cannot leave
        // the first applied alone. They are passed on as given, without the normalisation that the
        // fill angles get.
        if (!std::isfinite(hatch))
            return bad_value(hatch), nullptr;
        if (!std::isfinite(cross))
            return bad_value(cross), nullptr;
        vent_setup_hatch(hatch, cross);
        return nullptr;
    });
    set_member_handler("VentSetup", [](AutomationCall& call) -> json {
        VENT_GENERAL v;
        // The four sizes are arguments 0, 1, 2 and 6; the pair offset sits between the flags 5 and
        // 7, so the positions do not follow the order of the fields. They are converted into a
        // local record, and a refused size never reaches vent_setup_general.
        if (!script_size_args({{call.arg_double(0), &v.clearance},
                               {call.arg_double(1), &v.gap},
                               {call.arg_double(2), &v.shortest},
                               {call.arg_double(6), &v.pair_offset}}))
            return nullptr;
        v.outline_outside = call.arg_long(3) != 0;
        v.outline_inside = call.arg_long(4) != 0;
        v.offset_pairs = call.arg_long(5) != 0;
        v.stagger = call.arg_long(7) != 0;
        vent_setup_general(v);
        return nullptr;
    });
}
