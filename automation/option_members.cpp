/*
 * Registers the option properties as named handlers that serve both put and get: a put changes the
 * settings record or a live global, then the same handler goes on to the read and answers with the
 * value now held. A client therefore sees a refused value as the old one coming back. The Gerber
 * and HPGL import options go through read_import_option and write_import_option or the keep and
 * apply pair, while the Gerber export format is set directly in g_app_settings. List options are
 * parsed item by item against keyword tables whose index selects the field or bit.
 */
#include "automation/option_members.h"

#include "automation/CScriptServer.h"
#include "automation/automation_members.h"
#include "automation/core_members.h"
#include "automation/script_args.h"
#include "database/NC_FORMAT.h"
#include "database/database_units.h"
#include "editing/tool_layers.h"
#include "export/GERBER_OUTPUT_FORMAT.h"
#include "export/NC_EXPORT_OPTIONS.h"
#include "export/export_settings.h"
#include "export/mda_output.h"
#include "foundation/messages.h"
#include "foundation/units.h"
#include "gerber_nc_import/GERBER_FORMAT.h"
#include "gerber_nc_import/import_settings.h"
#include "view/SCREEN_GRID.h"
#include "view/view_window_ops.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <strings.h>

namespace {

using json = nlohmann::json;
constexpr int k_bad_argument_error = 136;
constexpr int k_bad_resolution_error = 115;
// Both ends are allowed values; the put and raster_tool_resolution test against the same pair.
constexpr double k_raster_low = 0.005, k_raster_high = 20.0;

void on(const char* name, MemberHandler handler) {
    set_member_handler(name, std::move(handler));
}

const char* true_false(bool on) {
    return on ? "True" : "False";
}

// A Boolean over one bit of an option byte of the record.
void record_bit(const char* name, Setting<uint8_t> field, uint8_t mask) {
    // Field and mask are captured by value because the handler is called after this function has
    // returned.
    on(name, [field, mask](AutomationCall& call) -> json {
        if (call.is_put()) {
            const uint8_t old = g_app_settings.get(field);
            // The other bits of the byte can belong to other properties and must survive: with old
            // 0x05 and mask 0x04, False stores 0x01 and True leaves 0x05.
            g_app_settings.set(field, uint8_t(call.arg_bool(0) ? old | mask : old & ~mask));
        }
        return (g_app_settings.get(field) & mask) != 0;
    });
}

// The data format items and their order in the keyword table.
enum FormatKey {
    // These values index k_format_keys, so both lists must be changed together. ASCII, EBCDIC and
    // EIA must also stay adjacent and in this order, since the character code is computed as the
    // distance from kAscii.
    kTrailing,
    kLeading,
    kAll,
    kDecimal,
    kIncremental,
    kAbsolute,
    kEnglish,
    kMetric,
    kQuadrant,
    k360,
    kLeft,
    kRight,
    kAscii,
    kEbcdic,
    kEia,
};
const std::vector<const char*> k_format_keys = {
    "Trailing", "Leading",    "All",  "Decimal", "Incremental", "Absolute", "English", "Metric",
    "Quadrant", "360-Degree", "Left", "Right",   "ASCII",       "EBCDIC",   "EIA"};
const char* const k_code_names[] = {"ASCII", "EBCDIC", "EIA"};

struct DataFormat {
    // The flag bits, then the integer digits, then the decimal digits.
    std::array<uint8_t, 3> bytes;
    // Index into k_code_names.
    int code;
};

// One item of a data format list; false refuses it (the list stops there).
bool set_format_item(DataFormat& format, const OptionItem& item, int key) {
    // Returns true so that a case can change its bit and accept the item in one statement.
    const auto flag = [&](uint8_t mask, bool set) {
        format.bytes[0] = uint8_t(set ? format.bytes[0] | mask : format.bytes[0] & ~mask);
        return true;
    };
    switch (key) {
    case kTrailing:
        return flag(k_format_leading_zeros_omitted, false);
    case kLeading:
        return flag(k_format_leading_zeros_omitted, true);
    // Accepted without effect, so a list that holds these words is not cut short at them.
    case kAll:
    case kDecimal:
        return true;
    case kIncremental:
        return flag(k_format_absolute, false);
    case kAbsolute:
        return flag(k_format_absolute, true);
    case kEnglish:
        return flag(k_format_metric, false);
    case kMetric:
        return flag(k_format_metric, true);
    case kQuadrant:
        return flag(k_format_360_arcs, false);
    case k360:
        return flag(k_format_360_arcs, true);
    case kLeft:
    case kRight: {
        // For an empty text strtol gives 0 and leaves the end mark on the terminator, which would
        // pass the check below as a valid 0, so it is refused here.
        if (!item.has_value || item.value.empty())
            return false;
        char* end = nullptr;
        const long digits = std::strtol(item.value.c_str(), &end, 10);
        // The whole value must be a number from 0 to db_unit_decimals(): "4x" stops at the x and
        // is refused, and so is "-1".
        if (*end != '\0' || digits < 0 || digits > db_unit_decimals())
            return false;
        format.bytes[key == kLeft ? 1 : 2] = uint8_t(digits);
        return true;
    }
    default:
        // EBCDIC gives 13 - 12 = 1 and EIA gives 14 - 12 = 2. A new keyword without a case of its
        // own would also land here and change the character code.
        format.code = key - kAscii;
        return true;
    }
}

// The callers pass a local copy and store it once afterwards, so nothing reaches the settings
// while the list is still being read. They ignore the result, as a refusal does not undo the
// changes already made to the copy.
bool set_format_list(DataFormat& format, const std::string& text) {
    return script_text_arg(
        text, k_format_keys,
        [&format](const OptionItem& item, int key) { return set_format_item(format, item, key); },
        false);
}

DataFormat import_format() {
    return {read_import_option(settings_field::gerber_import_format),
            read_import_option(settings_field::gerber_text_code)};
}
void store_import_format(const DataFormat& format) {
    // Both values go into the record between keep_import_settings and apply_import_settings. The
    // apply call has to come last, because it is handed the record and would otherwise work from
    // the previous format.
    keep_import_settings(g_app_settings);
    g_app_settings.set(settings_field::gerber_import_format, format.bytes);
    g_app_settings.set(settings_field::gerber_text_code, uint8_t(format.code));
    apply_import_settings(g_app_settings);
}
DataFormat export_format() {
    return {g_app_settings.get(settings_field::gerber_export_format),
            g_app_settings.get(settings_field::export_character_coding)};
}
void store_export_format(const DataFormat& format) {
    g_app_settings.set(settings_field::gerber_export_format, format.bytes);
    g_app_settings.set(settings_field::export_character_coding, uint8_t(format.code));
}
std::string format_text(const DataFormat& format) {
    return data_format_text(format.bytes[0], format.bytes[1], format.bytes[2], format.code);
}

void install_data_format_members() {
    on("GerberImportFormat", [](AutomationCall& call) -> json {
        if (call.is_put()) {
            DataFormat format = import_format();
            // The items before a refused one take effect.
            set_format_list(format, call.arg_text(0));
            store_import_format(format);
        }
        return format_text(import_format());
    });
    on("GerberExportFormat", [](AutomationCall& call) -> json {
        if (call.is_put()) {
            DataFormat format = export_format();
            set_format_list(format, call.arg_text(0));
            store_export_format(format);
        }
        return format_text(export_format());
    });
    on("GerberDataFormat", [](AutomationCall& call) -> json {
        if (call.is_put()) {
            DataFormat format = import_format();
            set_format_list(format, call.arg_text(0));
            store_import_format(format);
            // The export format takes the flags and digits, not the character code.
            DataFormat out = export_format();
            // If the export code is 2 and the list says "Metric, ASCII", the import side gets code
            // 0, while the export side becomes metric and stays EIA.
            out.bytes = format.bytes;
            store_export_format(out);
        }
        return format_text(import_format());
    });
}

void install_import_option_words() {
    using namespace settings_field;
    on("ImportEOBCR", [](AutomationCall& call) -> json {
        if (call.is_put())
            write_import_option(gerber_end_of_block, uint8_t(call.arg_bool(0) ? 1 : 0));
        // Compared with 1 and not tested for non-zero, so a stored value other than 0 or 1 reads
        // as false.
        return read_import_option(gerber_end_of_block) == 1;
    });
    on("ImportAMRotation", [](AutomationCall& call) -> json {
        if (call.is_put()) {
            const char separator = g_script_server ? g_script_server->list_separator() : ',';
            // Words are applied as they are met, so of two contradicting words the later one wins,
            // and an unknown word is skipped without an error. A put of "CW" alone leaves the
            // rotation centre as it was.
            for (const OptionItem& item : split_option_list(call.arg_text(0), separator)) {
                const char* word = item.text.c_str();
                if (strcasecmp(word, "CCW") == 0 || strcasecmp(word, "CW") == 0) {
                    // The direction is bit 0 of a byte that holds other flags too, so the byte is
                    // read, changed in that bit and written back.
                    const uint8_t flags = read_import_option(gerber_rs274x_flags);
                    write_import_option(
                        gerber_rs274x_flags,
                        uint8_t(strcasecmp(word, "CW") == 0 ? flags | 1 : flags & ~1));
                } else if (strcasecmp(word, "Primitive") == 0) {
                    write_import_option(gerber_rotation_centre, uint8_t(0));
                } else if (strcasecmp(word, "Aperture") == 0) {
                    write_import_option(gerber_rotation_centre, uint8_t(1));
                }
            }
        }
        const bool clockwise = read_import_option(gerber_rs274x_flags) & 1;
        const uint8_t mode = read_import_option(gerber_rotation_centre);
        // A stored centre mode other than 0 or 1 is shown as Automatic.
        return std::string(clockwise ? "CW" : "CCW") + ", " +
               (mode == 0   ? "Primitive"
                : mode == 1 ? "Aperture"
                            : "Automatic");
    });
    on("ImportHPGLOptions", [](AutomationCall& call) -> json {
        // Static, so the item callback can use the tables without capturing them. The order fixes
        // the key numbers tested below.
        static const std::vector<const char*> keys = {"DCode",
                                                      "Auto-Select text D Code",
                                                      "Ignore IP commands",
                                                      "Isotropic scaling",
                                                      "Ignore Polygon Fills",
                                                      "Zero-length Draws"};
        // Indexed by key. Entry 0 is a filler because DCode is a number, and key 5 has no entry at
        // all, so both must be dealt with before this table is indexed.
        static const uint8_t bits[] = {0, 0x08, 0x01, 0x02, 0x20};
        if (call.is_put()) {
            script_text_arg(
                call.arg_text(0), keys,
                [](const OptionItem& item, int key) {
                    // An item without a value is refused. Items are written to the settings one at
                    // a time, so the ones accepted before it stay in force.
                    if (!item.has_value)
                        return false;
                    if (key == 0) {
                        char* end = nullptr;
                        const long n = std::strtol(item.value.c_str(), &end, 10);
                        // Takes 10 to 99899 with nothing after the digits: "9", "99900" and "12a"
                        // are all refused, and the stored number stays.
                        if (item.value.empty() || *end != '\0' || n < 10 || n >= 99900)
                            return false;
                        write_import_option(hpgl_first_new_dcode, int32_t(n));
                        return true;
                    }
                    const uint8_t flags = read_import_option(hpgl_flags);
                    if (key == 5) {
                        bool pads;
                        if (strcasecmp(item.value.c_str(), "Make pads") == 0)
                            pads = true;
                        else if (strcasecmp(item.value.c_str(), "Ignore") == 0)
                            pads = false;
                        else
                            return false;
                        // This item has words of its own for the bit of value 4: flags 0x0B with
                        // "Make pads" become 0x0F, and "Ignore" turns them back to 0x0B.
                        write_import_option(hpgl_flags, uint8_t(pads ? flags | 4 : flags & ~4));
                        return true;
                    }
                    const bool set = option_value_true(item.value);
                    // With flags 0x08, "Ignore IP commands=True" arrives as key 2, whose bit is
                    // 0x01, and 0x09 is stored.
                    write_import_option(hpgl_flags,
                                        uint8_t(set ? flags | bits[key] : flags & ~bits[key]));
                    return true;
                },
                false);
        }
        const uint8_t flags = read_import_option(hpgl_flags);
        std::string text = "DCode=" + std::to_string(read_import_option(hpgl_first_new_dcode));
        // Keys 1 to 4 are the plain True or False bits. The first and last items are written
        // outside the loop because their values have another form.
        for (int key = 1; key <= 4; ++key)
            text += std::string(", ") + keys[key] + "=" + true_false(flags & bits[key]);
        text += std::string(", Zero-length Draws=") + ((flags & 4) ? "Make pads" : "Ignore");
        return text;
    });
    record_bit("ImportDiscardPaths", automation_option_flags, k_option_discard_paths);
}

// A Boolean list of bits of one option byte: "Key=True, Key=False, ...".
struct BitItem {
    const char* key;
    uint8_t mask;
};
// For the value 0x02 and two items A (0x01) and B (0x02) the text is "A=False, B=True". Cleared
// bits are listed too, so the text shows the state of the whole list.
std::string bit_list_text(uint8_t value, const std::vector<BitItem>& items) {
    std::string text;
    for (const BitItem& item : items) {
        if (!text.empty())
            text += ", ";
        text += std::string(item.key) + "=" + true_false(value & item.mask);
    }
    return text;
}

void install_export_option_members() {
    using namespace settings_field;
    record_bit("GerberOutputBothXY", export_field_flags, FIELD_BOTH_XY);
    record_bit("GerberOutputDAlways", export_field_flags, FIELD_D_EVERY_BLOCK);
    record_bit("GerberOutputNewline", export_field_flags, FIELD_NEW_LINES);
    record_bit("GerberOutputG54", export_field_flags, FIELD_G54);
    record_bit("GerberOutput2Digits", export_field_flags, FIELD_TWO_DIGIT);
    record_bit("GerberOutputSplitPolygons", export_field_flags, FIELD_STRIPS);
    record_bit("ExportGBXThermal", rs274x_options_a, RS274X_A_THERMAL);
    record_bit("ExportGBXSR", rs274x_options_a, RS274X_A_STEP_REPEAT);
    record_bit("ExportGBXTimeStamp", rs274x_options_a, RS274X_A_TIME_STAMP);
    record_bit("ExportMDAFilm", mda_options, MDA_FRAME_AS_FILM_SIZE);
    record_bit("ExportMDAMergePaintScratch", mda_options, MDA_MERGE_PAINT_SCRATCH);
    record_bit("ExportMDAUniqueLayerNames", mda_options, MDA_UNIQUE_LAYER_NAMES);
    record_bit("ExportGBXBTIenv", automation_option_flags, k_option_bti_env);
    record_bit("OriginAtZero", automation_option_flags, k_option_origin_at_zero);
    on("GerberOutputFlash", [](AutomationCall& call) -> json {
        // The cast turns a negative number into a very large one, so a single comparison limits
        // the value to 0 to 3. With -1, for instance, the sequence stays unchanged and no error is
        // reported here.
        if (call.is_put() && static_cast<unsigned long>(call.arg_long(0)) <= 3)
            g_export_flash_sequence = static_cast<int>(call.arg_long(0));
        return static_cast<long>(g_export_flash_sequence);
    });
    on("ExportGBXKnockout", [](AutomationCall& call) -> json {
        int32_t db = 0;
        // When the size is refused, neither the distance nor the bit changes. An accepted size
        // that comes to 0 database units switches the knockout off, any other switches it on, so
        // distance and bit are always set together here.
        if (call.is_put() && script_size_arg(call.arg_double(0), db)) {
            g_app_settings.set(export_knockout_distance, uint32_t(db));
            const uint8_t old = g_app_settings.get(automation_option_flags);
            g_app_settings.set(
                automation_option_flags,
                uint8_t(db != 0 ? old | k_option_knockout : old & ~k_option_knockout));
        }
        // The bit decides, not the stored distance: a distance left in the record reads as 0 while
        // the bit is clear. Otherwise database units are divided back into display units, so 500
        // with a factor of 1000 reads as 0.5.
        if (!(g_app_settings.get(automation_option_flags) & k_option_knockout))
            return 0.0;
        return double(g_app_settings.get(export_knockout_distance)) / g_user_unit_factor;
    });
    // Static because the handler still uses it after this function has returned. The position of
    // an entry is also its key, since the keyword list below is built from this table in the same
    // order.
    static const std::vector<BitItem> drill_items = {{"Tool parameters", NC_TOOL_PARAMETERS},
                                                     {"Both X&Y", NC_BOTH_XY},
                                                     {"S&R codes", NC_SR_CODES},
                                                     {"Time stamp", NC_TIME_STAMP},
                                                     {"INCH/METRIC line", NC_INCH_METRIC_LINE}};
    on("ExportDrillOptions", [](AutomationCall& call) -> json {
        if (call.is_put()) {
            std::vector<const char*> keys;
            for (const BitItem& item : drill_items)
                keys.push_back(item.key);
            script_text_arg(
                call.arg_text(0), keys,
                [](const OptionItem& item, int key) {
                    // The whole record is read and stored again for each item, so an item builds
                    // on the bits changed by the one before it, and the other members of NC_FORMAT
                    // keep their values.
                    NC_FORMAT format = g_app_settings.get(nc_export_format);
                    const uint8_t mask = drill_items[size_t(key)].mask;
                    format.nc_flags =
                        uint8_t(option_value_true(item.value) ? format.nc_flags | mask
                                                              : format.nc_flags & ~mask);
                    g_app_settings.set(nc_export_format, format);
                    return true;
                },
                false);
        }
        return bit_list_text(g_app_settings.get(nc_export_format).nc_flags, drill_items);
    });
    on("ExportRoutOptions", [](AutomationCall& call) -> json {
        if (call.is_put()) {
            CString error;
            // The setter may fail without filling in the error text; the client's whole list is
            // then reported, so that the message still shows what was refused.
            if (!set_export_rout_options(call.arg_text(0).c_str(), &error))
                report_error(k_bad_argument_error,
                             error.IsEmpty() ? call.arg_text(0).c_str() : error.GetString());
        }
        return std::string(export_rout_options_text().GetString());
    });
}

void install_view_option_members() {
    using namespace settings_field;
    on("AutoSnapToElement", [](AutomationCall& call) -> json {
        // set_auto_snap takes the switch and the tolerance together. This property passes the
        // current tolerance along and SnapTolerance passes the current switch, as otherwise
        // setting one would overwrite the other.
        if (call.is_put())
            set_auto_snap(call.arg_bool(0), auto_snap_tolerance());
        return auto_snap_active();
    });
    on("SnapTolerance", [](AutomationCall& call) -> json {
        int32_t db = 0;
        if (call.is_put() && script_size_arg(call.arg_double(0), db))
            set_auto_snap(auto_snap_active(), db);
        return auto_snap_tolerance() / g_user_unit_factor;
    });
    record_bit("FourCornersMode", pick_flags, 0x20);
    record_bit("AlignToEndpointsOnly", pick_flags, 0x02);
    on("ZoomShowAll_Include0", [](AutomationCall& call) -> json {
        // Kept inverted: the bit leaves the origin out.
        if (call.is_put())
            g_zoom_insert_options =
                uint8_t(call.arg_bool(0) ? g_zoom_insert_options & ~k_show_all_without_origin
                                         : g_zoom_insert_options | k_show_all_without_origin);
        return !(g_zoom_insert_options & k_show_all_without_origin);
    });
    on("ToolsDestinationLayer", [](AutomationCall& call) -> json {
        if (call.is_put()) {
            const std::string text = call.arg_text(0);
            // Comparing only as many characters as the text has accepts any beginning of the word,
            // so "Sa", "same" and an empty text all give 0. Other texts go through atoi: "12"
            // gives 12, and a word that is no number gives 0, which reads back as Same.
            if (text.size() <= 4 && strncasecmp(text.c_str(), "Same", text.size()) == 0)
                g_destination_layer = 0;
            else
                g_destination_layer = std::atoi(text.c_str());
        }
        return g_destination_layer == 0 ? std::string("Same") : std::to_string(g_destination_layer);
    });
    on("RasterResolution", [](AutomationCall& call) -> json {
        if (call.is_put()) {
            const double v = call.arg_double(0);
            // Tested for being inside the range, so that a NaN, which fails every comparison, is
            // refused as well. A refused value leaves the stored one alone.
            if (v >= k_raster_low && v <= k_raster_high)
                g_app_settings.set(raster_resolution, v);
            else
                report_error(k_bad_resolution_error, v, k_raster_low, k_raster_high);
        }
        return raster_tool_resolution();
    });
}

} // namespace

double raster_tool_resolution() {
    // The range is checked again on reading because the record can hold a value that did not come
    // through the property: an unset 0 lies below 0.005 and gives 1.0.
    const double v = g_app_settings.get(settings_field::raster_resolution);
    return v >= k_raster_low && v <= k_raster_high ? v : 1.0;
}

// Flags 0 with digits 2 and 4 and code 2 give "Left=2, Right=4, Incremental, English, EIA,
// Trailing, Quadrant". A clear bit has a word of its own, so the list states every choice.
std::string data_format_text(uint8_t flags, int integer_digits, int decimal_digits, int code) {
    std::string text =
        "Left=" + std::to_string(integer_digits) + ", Right=" + std::to_string(decimal_digits);
    text += (flags & k_format_absolute) ? ", Absolute" : ", Incremental";
    text += (flags & k_format_metric) ? ", Metric" : ", English";
    // A code outside 0 to 2 is shown as ASCII, which keeps the index inside the three names.
    text += std::string(", ") + k_code_names[code >= 0 && code <= 2 ? code : 0];
    text += (flags & k_format_leading_zeros_omitted) ? ", Leading" : ", Trailing";
    text += (flags & k_format_360_arcs) ? ", 360-Degree" : ", Quadrant";
    return text;
}

void install_option_automation_members() {
    install_data_format_members();
    install_import_option_words();
    install_export_option_members();
    install_view_option_members();
}
