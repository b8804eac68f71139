/*
 * Builds the text that precedes the first data block of a Gerber file, and the JSON job file that
 * accompanies an X2 export. write_gerber_header picks the dialect from g_gerber_format, takes
 * number format and units from g_coord_writer, and ends with the aperture section, so both globals
 * must be set up before it runs. Layer functions are derived from the whole job's copper stack,
 * not from the one layer being written. write_gbrjob takes ready-made file entries, measures the
 * board from the element tables and hands the finished text over for an atomic write.
 */
#include "export/gerber_header.h"

#include "database/ELEMENT_TABLE.h"
#include "database/layer_types.h"
#include "export/COORD_WRITER.h"
#include "export/COPPER_STACK.h"
#include "export/aperture_section.h"
#include "export/gerber_blocks.h"
#include "export/macro_primitives.h"
#include "foundation/messages.h"
#include "foundation/paths.h"
#include "foundation/time_texts.h"
#include "foundation/units.h"
#include "platform/AtomicOutputFile.h"
#include "platform/settings_folder.h"

#include <nlohmann/json.hpp>

#include <cctype>
#include <cstdio>
#include <ctime>
#include <filesystem>

namespace {
std::string layer_number_text(int n) {
    return "L" + std::to_string(n);
}

// The time is taken in UTC with gmtime_r because the text ends in a literal "Z"; local time here
// would state a wrong moment. The result is 20 characters for a four-digit year, well inside the
// buffer.
std::string utc_now() {
    char buf[32];
    std::time_t now = std::time(nullptr);
    std::tm tm{};
    gmtime_r(&now, &tm);
    std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%SZ", &tm);
    return buf;
}

} // namespace

// The digit counts are stored once and repeated for X and Y, so both axes share one format. With
// leading zeros omitted, absolute coordinates, 2 integer and 5 decimal digits the first line is
// "%FSLAX25Y25*%". The doubled percent signs belong to snprintf; the unit line is a plain string
// and needs single ones.
void write_format_parameters() {
    const COORD_FORMAT_BYTES& f = g_coord_writer.format;
    char buf[64];
    std::snprintf(buf, sizeof buf, "%%FS%c%cX%d%dY%d%d*%%\r\n",
                  (f.flags & COORD_LEADING_OMITTED) ? 'L' : 'T',
                  (f.flags & COORD_ABSOLUTE) ? 'A' : 'I', f.integer_digits, f.decimal_digits,
                  f.integer_digits, f.decimal_digits);
    write_text(buf);
    write_text(std::string("%MO") + ((f.flags & COORD_METRIC) ? "MM" : "IN") + "*%\r\n");
}

namespace {
// "Plated,1,4,PTH": holes through the whole stack of n copper layers; empty when the job holds
// no copper layer, so that the span would be a guess.
std::string through_holes(bool plated, int n, const char* label = nullptr) {
    if (n < 1)
        return {};
    std::string out = std::string(plated ? "Plated" : "NonPlated") + ",1," + std::to_string(n) +
                      (plated ? ",PTH" : ",NPTH");
    if (label)
        out += std::string(",") + label;
    return out;
}
} // namespace

std::string file_function_text(const EXPORT_LAYER& l, const std::vector<EXPORT_LAYER>& all) {
    auto side = [](bool top) { return std::string(top ? "Top" : "Bot"); };
    const COPPER_STACK stack(all);
    const int n = stack.count();
    const bool plane = COPPER_STACK::is_plane_type(l.type);
    if (l.type == k_lt_sig || l.type == k_lt_cpu || l.type == k_lt_cpl || plane) {
        const int index = stack.index_of(l);
        // An index below 1 means the layer has no place in the stack. The empty result makes
        // write_gerber_header leave the attribute out.
        if (index < 1)
            return {};
        // The position word comes from the layer's type, not from its index: a plane second in the
        // stack gives "Copper,L2,Inr,Plane".
        const char* where = l.type == k_lt_cpu ? "Top" : l.type == k_lt_cpl ? "Bot" : "Inr";
        return "Copper," + layer_number_text(index) + "," + where + (plane ? ",Plane" : "");
    }
    switch (l.type) {
    case k_lt_via:
    case k_lt_vid:
    case k_lt_bli:
    case k_lt_bur: {
        // The span names copper layers of the stack; one that leaves the stack states nothing
        // true about this board.
        if (l.via_first < 1 || l.via_first > l.via_last || (n > 0 && l.via_last > n))
            return {};
        // The word chosen from the type stands only when the job has no copper layers. Otherwise
        // the span decides: with n = 6, 1 to 6 is "PTH", 1 to 3 or 4 to 6 is "Blind", and 2 to 5
        // is "Buried", whatever the type said.
        const char* what = l.type == k_lt_bli ? "Blind" : l.type == k_lt_bur ? "Buried" : "PTH";
        if (n > 0) {
            const bool top = l.via_first == 1, bottom = l.via_last == n;
            what = top && bottom ? "PTH" : top || bottom ? "Blind" : "Buried";
        }
        return "Plated," + std::to_string(l.via_first) + "," + std::to_string(l.via_last) + "," +
               what;
    }
    case k_lt_pth:
        return through_holes(true, n);
    case k_lt_nth:
        return through_holes(false, n);
    case k_lt_dri:
        // A drill layer states its plating only when every tool of it says the same.
        if (l.plating == HOLE_PLATING::plated || l.plating == HOLE_PLATING::nonplated)
            return through_holes(l.plating == HOLE_PLATING::plated, n);
        return {};
    case k_lt_rpe:
    case k_lt_rpi:
        return through_holes(true, n, "Rout");
    // With four copper layers this gives "NonPlated,1,4,NPTH,Rout".
    case k_lt_rne:
    case k_lt_rni:
        return through_holes(false, n, "Rout");
    case k_lt_sku:
    case k_lt_skl:
        return "Legend," + side(l.type == k_lt_sku);
    case k_lt_msu:
    case k_lt_msl:
        return "Soldermask," + side(l.type == k_lt_msu);
    case k_lt_spu:
    case k_lt_spl:
        return "Paste," + side(l.type == k_lt_spu);
    case k_lt_oth:
    case k_lt_nfl:
        return "Other,Unknown";
    case k_lt_bol:
        return "Profile,NP";
    case k_lt_scg:
        return "Vcut";
    case k_lt_cmu:
        return "Component,L1,Top";
    case k_lt_cml: {
        // The bottom side is named by its copper number, so without a bottom layer in the stack
        // there is no value to give. The top side is L1 in every stack and needs no such check.
        const int bottom = stack.bottom_index();
        return bottom > 0 ? "Component," + layer_number_text(bottom) + ",Bot" : std::string();
    }
    default:
        return {};
    }
}

bool x2_file_negative(const EXPORT_LAYER& layer) {
    if (layer.negative)
        return true;
    if (layer.type != k_lt_msu && layer.type != k_lt_msl)
        return false;
    // A soldermask of pads draws the openings.
    for (int t = 0; t < 2; ++t)
        for (const SUBLAYER* s = ELEMENT_TABLES[t].layers[layer.layer].head; s; s = s->next)
            for (const REGION* r = s->first; r; r = r->next)
                if (r->kind == KIND_PAD && r->first_item())
                    return true;
    return false;
}

void write_output_comment_header(const char* format) {
    const std::string by = "Output by " + std::string(own_product_name().GetString()) + " V" +
                           own_file_version().GetString() + "  Korvath";
    std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    const std::string when = clock_time_text(tm, false).GetString();
    for (const std::string& text : {by, when}) {
        char line[512];
        // Text that would overflow the buffer is cut by snprintf. The line end is appended
        // afterwards, so it survives a cut.
        std::snprintf(line, sizeof line, format, text.c_str());
        write_text(std::string(line) + "\r\n");
    }
}

void copy_user_header_file(const char* name) {
    // Only the settings folder: a file that happens to lie in the current folder must not end
    // up in production data.
    const CString path = path_join(settings_folder().GetString(), name, nullptr);
    std::error_code error;
    if (!std::filesystem::is_regular_file(path.GetString(), error))
        return;
    std::FILE* f = std::fopen(path.GetString(), "rb");
    if (!f)
        return;
    std::string out;
    // An int, not a char: fgetc returns EOF outside the byte range, and a char could confuse it
    // with the byte 255.
    int c;
    while ((c = std::fgetc(f)) != EOF)
        if (c >= 32 || std::isspace(c))
            out += char(c);
    std::fclose(f);
    write_text(out);
    show_status("The header file \"%s\" was added to the output", path.GetString());
}

std::string x2_generation_software() {
    // Commas separate the fields of an attribute, so the program name and version are escaped
    // before they are joined.
    return std::string("TF.GenerationSoftware,") + k_x2_vendor + "," +
           escape_attribute_value(own_product_name().GetString()) + "," +
           escape_attribute_value(own_file_version().GetString());
}

void write_gerber_header(const std::vector<EXPORT_LAYER>& layers,
                         const std::vector<EXPORT_LAYER>& all) {
    const GERBER_OUTPUT_FORMAT& f = *g_gerber_format;
    bool single = layers.size() == 1;
    bool negative = !layers.empty() && layers.front().negative;
    // Holds the layer's own flag only. A positive soldermask with pads is declared "Negative"
    // further down through x2_file_negative, yet leaves this state false.
    g_gerber_writer.file_negative = negative;
    if (f.kind == EXPORT_X2) {
        write_x2_attribute(x2_generation_software());
        write_x2_attribute("TF.CreationDate," + utc_now());
        // Function and polarity describe one layer, so a file that combines several goes without
        // them.
        if (single) {
            std::string function = file_function_text(layers.front(), all);
            if (!function.empty())
                write_x2_attribute("TF.FileFunction," + function);
            write_x2_attribute(std::string("TF.FilePolarity,") +
                               (x2_file_negative(layers.front()) ? "Negative" : "Positive"));
            write_x2_attribute("TF.SameCoordinates");
        }
        write_format_parameters();
    } else if (f.kind == EXPORT_RS274X) {
        if (f.time_stamp_header)
            write_output_comment_header("G04 %s*");
        if (f.layer_name && single && !layers.front().name.IsEmpty()) {
            // '*' and '%' would end the parameter early.
            std::string name = layers.front().name.GetString();
            for (char& c : name)
                if (c == '*' || c == '%')
                    c = '_';
            write_gerber_parameter("LN", name);
        }
        // The image polarity parameter is deprecated: a positive image is the default and goes
        // without it; a negative layer keeps "IPNEG", the one way to say so in this format.
        if (negative)
            write_gerber_parameter("IP", "NEG");
        write_format_parameters();
        // Placed after the format parameters and before the apertures; X2 files do not take the
        // user's lines.
        copy_user_header_file("GBX_HDR.ADD");
    } else {
        return; // Basic Gerber has no header and no aperture section
    }
    write_aperture_section(layer_numbers(layers));
}

std::string gbrjob_text(const std::vector<GBRJOB_FILE>& files, double width_mm, double height_mm,
                        int copper_layers) {
    using nlohmann::ordered_json;
    // The ordered variant keeps keys in the order they are inserted here; the default json type
    // would sort them by name.
    ordered_json job;
    job["Header"]["GenerationSoftware"] = {{"Vendor", k_x2_vendor},
                                           {"Application", own_product_name().GetString()},
                                           {"Version", own_file_version().GetString()}};
    job["Header"]["CreationDate"] = utc_now();
    job["GeneralSpecs"]["Size"] = {{"X", width_mm}, {"Y", height_mm}};
    if (copper_layers > 0)
        job["GeneralSpecs"]["LayerNumber"] = copper_layers;
    ordered_json list = ordered_json::array();
    for (const GBRJOB_FILE& f : files) {
        ordered_json entry;
        entry["Path"] = f.path;
        // An unknown function leaves the key out instead of writing an empty value.
        if (!f.file_function.empty())
            entry["FileFunction"] = f.file_function;
        entry["FilePolarity"] = f.negative ? "Negative" : "Positive";
        list.push_back(entry);
    }
    job["FilesAttributes"] = list;
    // dump throws on a string that is not valid UTF-8, so paths and functions must arrive in that
    // encoding.
    return job.dump(2) + "\n";
}

bool write_gbrjob(const char* path, const std::vector<GBRJOB_FILE>& files,
                  const std::vector<int>& layers, const std::vector<int>& profile_layers,
                  int copper_layers) {
    // Starts inverted, with the minimum at the largest int32 and the maximum at the smallest, so
    // the first extent included replaces all four sides. If no layer has data it stays inverted,
    // and the size is written as 0 by 0.
    lRECT box = lRECT(0x7FFFFFFF, 0x7FFFFFFF, int32_t(0x80000000), int32_t(0x80000000));
    // The profile layers give the board's size when there are any; otherwise the extent of all the
    // exported layers stands in for it.
    const std::vector<int>& measured = profile_layers.empty() ? layers : profile_layers;
    for (int t = 0; t < 2; ++t)
        for (int l : measured)
            if (l >= 1 && l <= 255 && ELEMENT_TABLES[t].layers[l].has_data())
                box.include(ELEMENT_TABLES[t].layers[l].extent(false, true, false));
    double to_mm = unit_system_factor(true, true) * 10.0 / (double(RESOLUTION) * 10000.0);
    double w = 0, h = 0;
    if (!box.is_inverted()) {
        // Widened to double before subtracting: from -2,000,000,000 to 2,000,000,000 is
        // 4,000,000,000, which does not fit in an int32.
        w = (double(box.xmax) - box.xmin) * to_mm;
        h = (double(box.ymax) - box.ymin) * to_mm;
    }
    std::string text = gbrjob_text(files, w, h, copper_layers);
    if (write_file_atomically(path, text.data(), text.size()))
        return true;
    report_file_write_error(path);
    return false;
}
