/*
 * Restores operation parameters from a JSON file, section by section, into the application
 * settings, the runtime record and the state some operations keep themselves.
 * restore_parameters_from_file wraps restore_parameters_json, which reads the file and passes its
 * text to restore_parameters_json_text; there read_document fills copies through a SectionReader
 * per section, and only a document read without error is committed. A wrong type, a missing
 * required key or a bad length throws a KRV_EXCEPTION naming the section and key. After the
 * commit, give_runtime_values_to_owners passes on the values of the sections that were present.
 */
#include "analyses/dfm/DFM_PARAMETERS.h"

#include "analyses/drc/board_layer_netlist.h"
#include "analyses/silkscreen/silkscreen_clipping.h"
#include "database/DCODE_TABLE.h"
#include "database/DCODES_LIST.h"
#include "editing/scale_swell.h"
#include "editing/snapping.h"
#include "fabrication/draw_to_flash.h"
#include "fabrication/single_shape.h"
#include "foundation/coord_text.h"
#include "foundation/exceptions.h"
#include "foundation/file_helpers.h"
#include "foundation/messages.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <strings.h>

// Holds the values that are not written to the application settings. Each load starts from a copy
// of it, so absent sections and absent optional keys keep what an earlier load left.
DFM_JSON_RUNTIME g_dfm_json_runtime;

// The value and its unit are two adjacent settings: a double at the offset and an int32_t 8 bytes
// on, directly after it. The setter below must use the same layout.
VALUE_WITH_UNITS dfm_min_thermal_spoke(const APP_SETTINGS& settings) {
    const uint32_t o = settings_field::dfm_min_thermal_spoke_offset;
    return VALUE_WITH_UNITS(settings.get(Setting<double>{o}), settings.get(Setting<int32_t>{o + 8}));
}

void set_dfm_min_thermal_spoke(APP_SETTINGS& settings, const VALUE_WITH_UNITS& value) {
    const uint32_t o = settings_field::dfm_min_thermal_spoke_offset;
    settings.set(Setting<double>{o}, value.value);
    settings.set(Setting<int32_t>{o + 8}, value.unit);
}

namespace {

using json = nlohmann::json;

// The largest parameters file read (a few kilobytes in practice).
constexpr size_t k_max_file_bytes = 4u << 20;

// One section being read: where the values go and what names an error.
struct SectionReader {
    // The reader keeps references only, so the parsed document and the settings copy must outlive
    // it. Both do, as readers are local to read_document.
    const json& section;
    const char* name;
    APP_SETTINGS& settings;

    // Being noreturn, it lets callers go on after a failed test as if the value were good, without
    // a return of their own.
    [[noreturn]] void fail(const char* key, const std::string& why) const {
        throw KRV_EXCEPTION(format_string("Error in section \"%s\", key \"%s\": %s", name,
                                          key, why.c_str()));
    }
    // The key's value; null when an optional key is absent. A required key must be there.
    const json* find(const char* key, bool optional) const {
        // Optional covers absence only. A key that is present with the value null is found here
        // and then rejected by the type test of the caller.
        const auto it = section.find(key);
        if (it == section.end()) {
            if (optional)
                return nullptr;
            fail(key, "the key is missing");
        }
        return &*it;
    }
    // A number key takes any JSON number or a Boolean.
    double number(const char* key, const json& v) const {
        if (v.is_boolean())
            return v.get<bool>() ? 1.0 : 0.0;
        if (!v.is_number())
            fail(key, std::string("type must be number, but is ") + v.type_name());
        return v.get<double>();
    }
    // Returns false, with out unchanged, only for an absent optional key. The value is narrowed by
    // a cast, not range-checked: 300 read into a uint8_t becomes 44.
    template <class T> bool integer(const char* key, T& out, bool optional = false) const {
        const json* v = find(key, optional);
        if (!v)
            return false;
        if (v->is_number_integer() || v->is_boolean())
            out = v->is_boolean() ? T(v->get<bool>()) : T(v->get<int64_t>());
        else {
            // A real number is truncated toward zero, then to the setting's width.
            const double x = number(key, *v);
            // Converting a double outside the int64_t range is undefined in C++, so the value is
            // first held to 9.2e18, just under the type's limit of about 9.22e18. For ordinary
            // numbers only the fraction goes: 2.9 gives 2 and -2.9 gives -2.
            const double clamped = std::isfinite(x) ? std::max(-9.2e18, std::min(9.2e18, x)) : 0.0;
            out = T(int64_t(clamped));
        }
        return true;
    }
    // The setting is written only after a value was read, so an absent optional key keeps the
    // current setting.
    template <class T> bool field(const char* key, Setting<T> f, bool optional = false) const {
        T value{};
        if (!integer(key, value, optional))
            return false;
        settings.set(f, value);
        return true;
    }
    bool real(const char* key, double& out, bool optional = false) const {
        const json* v = find(key, optional);
        if (!v)
            return false;
        out = number(key, *v);
        return true;
    }
    // Stricter than number(): 0 and 1 are refused here. The pointer needs no null test, since
    // find() throws for a missing required key.
    bool boolean(const char* key, bool& out) const {
        const json* v = find(key, false);
        if (!v->is_boolean())
            fail(key, std::string("type must be boolean, but is ") + v->type_name());
        out = v->get<bool>();
        return true;
    }
    bool text(const char* key, CString& out, bool optional = false) const {
        const json* v = find(key, optional);
        if (!v)
            return false;
        if (!v->is_string())
            fail(key, std::string("type must be string, but is ") + v->type_name());
        out = CString(v->get<std::string>().c_str());
        return true;
    }
    // A length text as a value with unit (default: the current display unit).
    bool length(const char* key, VALUE_WITH_UNITS& out, bool optional = false) const {
        CString t;
        if (!text(key, t, optional))
            return false;
        // The conversion alone is not relied on to reject bad text, so the start of the text is
        // examined as well as the resulting unit.
        out = VALUE_WITH_UNITS(t);
        const char* c = t.GetString();
        while (*c == ' ' || *c == '\t')
            ++c;
        if (*c == '+' || *c == '-')
            ++c;
        // After blanks and one sign, a digit must follow, or a decimal point or comma with a digit
        // behind it: "-,5" and "+.25" pass, "mm" and "." fail. Reading c[1] stays within the text,
        // because at worst it is the terminating zero.
        const bool number = (*c >= '0' && *c <= '9') || ((*c == '.' || *c == ',') && c[1] >= '0' && c[1] <= '9');
        if (out.unit < 0 || !number)
            fail(key, std::string("\"") + t.GetString() + "\" is not a length");
        return true;
    }
    bool vwu_field(const char* key, Setting<VALUE_WITH_UNITS> f, bool optional = false) const {
        VALUE_WITH_UNITS v;
        if (!length(key, v, optional))
            return false;
        settings.set(f, v);
        return true;
    }
    // A length kept in database units.
    bool db_length(const char* key, int32_t& out) const {
        // The unit is dropped on conversion: unlike vwu_field, this stores a bare number of
        // database units. The key is required, so length() either fills v or throws, and its
        // result needs no test.
        VALUE_WITH_UNITS v;
        length(key, v);
        out = v.to_db();
        return true;
    }
    bool db_field(const char* key, Setting<int32_t> f) const {
        int32_t v = 0;
        db_length(key, v);
        settings.set(f, v);
        return true;
    }
};

// A section that is absent, null, or an empty object or array is skipped whole; anything else
// that is not an object is an error.
const json* section_of(const json& doc, const char* name) {
    // An empty array counts as an absent section, but a non-empty array, a number or a string is
    // an error. A non-empty object is then held to its required keys.
    const auto it = doc.find(name);
    if (it == doc.end() || it->is_null() || ((it->is_object() || it->is_array()) && it->empty()))
        return nullptr;
    if (!it->is_object())
        throw KRV_EXCEPTION(format_string("Error in section \"%s\": type must be object, but is %s", name,
                          it->type_name()));
    return &*it;
}

// The swell's "Transcode to" text: a D-code range ("200-250" or one number, a leading "D"
// allowed) or "All" (the D codes of the job, every D-code number while it has none).
bool swell_target_range(const CString& text, DC_RANGE& range) {
    CString t = text;
    t.Trim();
    // Any leading part of the word is accepted in either case: "a", "AL" and "All" all match. The
    // empty text must be excluded first, because comparing zero characters would report a match.
    if (!t.IsEmpty() && t.GetLength() <= 3 &&
        strncasecmp("All", t.GetString(), size_t(t.GetLength())) == 0) {
        if (g_dcode_table.count == 0)
            range = DC_RANGE(k_min_dcode_number, k_max_dcode_number);
        else
            range = DC_RANGE(g_dcode_table.index[0].number,
                             g_dcode_table.index[g_dcode_table.count - 1].number);
        return true;
    }
    // One leading letter is removed, so "D200-250" is parsed as "200-250".
    if (!t.IsEmpty() && (t[0] == 'D' || t[0] == 'd'))
        t = t.Mid(1);
    DC_RANGE r;
    // Both ends must lie within the permitted D-code numbers and be in order; "250-200" is refused
    // if parsed as written. On failure the caller's range is unchanged.
    if (!r.parse(t) || r.first < k_min_dcode_number || r.last > k_max_dcode_number ||
        r.first > r.last)
        return false;
    range = r;
    return true;
}

// The sections that were present in the file.
struct SECTIONS_READ {
    // These flags keep an absent section from overwriting an operation's live state with older
    // values from the runtime record.
    bool snap = false, global = false, single = false, silk = false, swell = false;
};

// Hands the values that operations keep in their own state to them.
void give_runtime_values_to_owners(const DFM_JSON_RUNTIME& rt, const SECTIONS_READ& read) {
    if (read.global)
        g_drawn_pad_guided = rt.convert_global_method != 0 ? 1 : 0;
    if (read.single) {
        // The current parameters are fetched, one member is changed and the whole is set again, so
        // the other conversion parameters survive.
        DTOF_PARAMS p = dtof_params();
        p.pad_dcode_choice = rt.convert_single_use_first_unused ? 1 : 0;
        set_dtof_params(p);
    }
    if (read.silk) {
        g_silk_clip.clearance = rt.silk_clip_clearance;
        g_silk_clip.delete_shorter_than = rt.silk_clip_delete_shorter;
    }
    if (read.swell) {
        double percent = 0;
        // A result above 0 means the text is a percentage; malformed ones were already refused in
        // read_document. Only the member for the form in use is replaced, and the other keeps its
        // earlier value.
        g_swell_params.is_percent = parse_swell_percent(rt.swell_amount, percent) > 0;
        if (g_swell_params.is_percent)
            g_swell_params.percent = percent;
        else
            g_swell_params.length = VALUE_WITH_UNITS(rt.swell_amount);
    }
}

// Writes only to s, rt and read, never to the live settings, which is what lets a throw at any key
// leave the program's state as it was. A new section should keep to this and hand its values over
// after the commit.
void read_document(const json& doc, APP_SETTINGS& s, DFM_JSON_RUNTIME& rt, SECTIONS_READ& read) {
    namespace f = settings_field;
    if (!doc.is_object())
        throw KRV_EXCEPTION(format_string("The parameters file must hold one JSON object, but holds %s",
                          doc.type_name()));
    if (const json* sec = section_of(doc, "SnapToPadmaster")) {
        SectionReader r{*sec, "SnapToPadmaster", s};
        r.integer("options", rt.snap_padmaster_options);
        read.snap = true;
        // A tolerance is read into a local first because db_length delivers a number and does not
        // store a setting itself.
        int32_t tolerance = 0;
        r.db_length("tolerance", tolerance);
        s.set(f::snap_tolerance, tolerance);
    }
    if (const json* sec = section_of(doc, "DFM")) {
        SectionReader r{*sec, "DFM", s};
        r.field("options", f::dfm_options);
        r.field("activeRules", f::dfm_active_rules);
        r.field("spacingViolationsOptions", f::dfm_spacing_violations_options);
        r.field("widthViolationsOptions", f::dfm_width_violations_options);
        r.field("drillRules", f::dfm_drill_rules);
        r.vwu_field("spacingViolation", f::dfm_spacing_violation);
        r.vwu_field("spacingSameAny", f::dfm_spacing_same_any);
        r.db_field("openAcidTrap", f::dfm_open_acid_trap);
        r.db_field("closedAcidTrap", f::dfm_closed_acid_trap);
        r.db_field("acidTrapCorrectionSwell", f::dfm_acid_trap_correction_swell);
        double ratio = 0;
        r.real("acidTrapAspectRatio", ratio);
        s.set(f::dfm_acid_trap_aspect_ratio, ratio);
        r.vwu_field("widthViolation", f::dfm_width_violation);
        r.vwu_field("sliverViolation", f::dfm_sliver_violation);
        r.db_field("annularRingOuter", f::dfm_annular_ring_outer);
        r.db_field("annularRingPlane", f::dfm_annular_ring_plane);
        r.db_field("drillClearanceOuter", f::dfm_drill_clearance_outer);
        r.db_field("drillClearanceInner", f::dfm_drill_clearance_inner);
        // From here the keys for holes and drill sizes are optional: a file without them loads and
        // leaves these settings alone, whereas the keys above must be present once the section is.
        r.vwu_field("drillClearanceNonplated", f::dfm_drill_clearance_nonplated, true);
        r.vwu_field("minDrillSize", f::dfm_min_drill_size, true);
        r.vwu_field("holeSpacing", f::dfm_hole_spacing, true);
        r.vwu_field("holeSpacingLarge", f::dfm_hole_spacing_large, true);
        r.vwu_field("hsDiamLarge", f::dfm_hs_diam_large, true);
        VALUE_WITH_UNITS spoke;
        r.length("minThermalSpoke", spoke);
        set_dfm_min_thermal_spoke(s, spoke);
        r.vwu_field("minSoldermaskWidth", f::dfm_min_soldermask_width);
    }
    // The draw-to-flash conversions: the pad D code (shared by both), the single-shape size
    // tolerance and option bytes, and the Global dialog's values.
    if (const json* sec = section_of(doc, "ConvertToPads")) {
        SectionReader r{*sec, "ConvertToPads", s};
        r.field("dCode", f::drawn_pads_start_dcode);
        r.db_field("tolerance", f::dtof_size_tolerance);
    }
    if (const json* sec = section_of(doc, "ConvertToPadsGlobal")) {
        SectionReader r{*sec, "ConvertToPadsGlobal", s};
        read.global = true;
        // The options are read as one byte and then widened, so the upper 24 bits of the stored
        // flags become 0: 0x1FF in the file is stored as 0xFF.
        uint8_t options = 0;
        r.integer("options", options);
        s.set(f::drawn_pads_flags, uint32_t(options));
        r.integer("method", rt.convert_global_method);
        r.vwu_field("margin", f::drawn_pads_margin, true);
        r.vwu_field("resolution", f::drawn_pads_resolution, true);
        r.vwu_field("minSize", f::drawn_pads_from_size, true);
        r.vwu_field("maxSize", f::drawn_pads_to_size, true);
        r.vwu_field("tolerance", f::drawn_pads_tolerance, true);
    }
    if (const json* sec = section_of(doc, "ConvertToPadsSingle")) {
        SectionReader r{*sec, "ConvertToPadsSingle", s};
        read.single = true;
        r.field("options", f::dtof_options);
        r.field("oldShapesMode", f::dtof_old_shapes_action);
        r.boolean("useFirstUnused", rt.convert_single_use_first_unused);
    }
    if (const json* sec = section_of(doc, "ClipSilkScreen")) {
        SectionReader r{*sec, "ClipSilkScreen", s};
        read.silk = true;
        r.field("options", f::silk_clip_flags);
        r.field("method", f::silk_clip_method);
        r.db_length("deleteShorterThan", rt.silk_clip_delete_shorter);
        r.db_length("clearance", rt.silk_clip_clearance);
        // The clipping runs take lengths of 0 or more only.
        if (rt.silk_clip_delete_shorter < 0)
            r.fail("deleteShorterThan", "the length must not be negative");
        if (rt.silk_clip_clearance < 0)
            r.fail("clearance", "the length must not be negative");
    }
    if (const json* sec = section_of(doc, "SwellSelection")) {
        SectionReader r{*sec, "SwellSelection", s};
        read.swell = true;
        r.text("transcodeTo", rt.swell_transcode_to);
        // The text is resolved to numbers now, so "All" means the D codes the job has at the time
        // of loading; codes added later outside that range are not covered.
        DC_RANGE range;
        if (!swell_target_range(rt.swell_transcode_to, range))
            r.fail("transcodeTo", std::string("\"") + rt.swell_transcode_to.GetString() +
                                      "\" is not a valid D Code range");
        s.set(f::swell_range_first, range.first);
        s.set(f::swell_range_last, range.last);
        r.text("swellAmount", rt.swell_amount);
        // Trimmed before it is kept, because the same text is parsed again when it is handed to
        // the swell parameters.
        rt.swell_amount.Trim();
        double percent = 0;
        // Three outcomes: below 0 a faulty percentage, 0 not a percentage and so tried as a
        // length, above 0 a percentage.
        const int form = parse_swell_percent(rt.swell_amount, percent);
        if (form < 0)
            r.fail("swellAmount", std::string("\"") + rt.swell_amount.GetString() +
                                      "\" is not a valid percentage");
        if (form == 0) {
            VALUE_WITH_UNITS amount;
            r.length("swellAmount", amount);
            // length() checks only the form of the text; this also refuses an amount whose
            // converted value is not a usable coordinate.
            if (!is_valid_coord(parse_length(rt.swell_amount)))
                r.fail("swellAmount", std::string("\"") + rt.swell_amount.GetString() +
                                          "\" is not a valid swell amount");
        }
        bool all = false, rounded = false;
        r.boolean("transcodeAll", all);
        r.boolean("roundedCornersForPolygons", rounded);
        // Only the two lowest bits belong to this section and the rest are carried over: flags of
        // 0x0E with transcodeAll true and rounded corners false become 0x0C, then 0x0D.
        uint8_t flags = s.get(f::swell_flags) & uint8_t(~0x03);
        flags |= (all ? 0x01 : 0) | (rounded ? 0x02 : 0);
        s.set(f::swell_flags, flags);
    }
    if (const json* sec = section_of(doc, "Netlist")) {
        SectionReader r{*sec, "Netlist", s};
        r.field("extractOptions", netlist_settings::word1);
        r.field("exportOptions", netlist_settings::word2);
        // The separations and the plane size are plain JSON numbers, not length texts, so a value
        // such as "5 mil" is refused for its type.
        r.real("minNetSeparation", rt.netlist_min_net_separation);
        r.real("verticalAdjacencySeparation", rt.netlist_vertical_adjacency_separation);
        r.real("minPlaneSize", rt.netlist_min_plane_size);
        bool vertical = false;
        r.boolean("doVerticalAdjacency", vertical);
        rt.netlist_do_vertical_adjacency = vertical ? 1 : 0;
    }
    if (const json* sec = section_of(doc, "PocketRouting")) {
        SectionReader r{*sec, "PocketRouting", s};
        r.integer("method", rt.pocket_method);
        r.real("overlap", rt.pocket_overlap);
        // Without this key the diameter from the previous load stays in the runtime record, while
        // method and overlap must be given.
        r.length("toolDiameter", rt.pocket_tool_diameter, true);
    }
    if (const json* sec = section_of(doc, "Stencil")) {
        SectionReader r{*sec, "Stencil", s};
        r.vwu_field("wallThickness", f::stencil_wall_thickness, true);
    }
    if (const json* sec = section_of(doc, "Text")) {
        SectionReader r{*sec, "Text", s};
        r.vwu_field("size", f::text_size, true);
    }
}

} // namespace

void restore_parameters_json_text(const char* text, size_t size, const char* name) {
    json doc;
    try {
        // The end is given by size, so the text need not be zero-terminated. Syntax errors are
        // rethrown with the file's name in front.
        doc = json::parse(text, text + size);
    } catch (const json::exception& e) {
        throw KRV_EXCEPTION(
            format_string("Can't read parameters file '%s': %s", name, e.what()));
    }
    // Everything is read into copies first: a file that fails half-way changes nothing.
    auto settings = std::make_unique<APP_SETTINGS>(g_app_settings);
    DFM_JSON_RUNTIME runtime = g_dfm_json_runtime;
    // The live flags are fetched because they may have changed since the last load; without the
    // snap section the record then holds the present flags and not old ones.
    runtime.snap_padmaster_options = snap_padmaster_flags();
    SECTIONS_READ read;
    read_document(doc, *settings, runtime, read);
    // The commit starts here, after the last step that can reject the document. The settings and
    // the record are replaced first, then the operations receive their values.
    g_app_settings = *settings;
    g_dfm_json_runtime = runtime;
    if (read.snap)
        set_snap_padmaster_flags(runtime.snap_padmaster_options);
    give_runtime_values_to_owners(runtime, read);
    show_status("Parameters restored from %s", name);
}

void restore_parameters_json(const char* path) {
    std::string text;
    // The reader has already told the user about a file that is unreadable or over the limit, so
    // the exception carries no text and serves only to stop the load.
    if (!read_limited_input_file(path, k_max_file_bytes, "parameters file", text))
        throw KRV_EXCEPTION(""); // already reported
    restore_parameters_json_text(text.data(), text.size(), path);
}

// For callers that want a yes or no: exceptions from the load are left to run_guarded, and its
// result is returned.
bool restore_parameters_from_file(const char* path) {
    return run_guarded([&] { restore_parameters_json(path); });
}
