#include "export/gerber_header.h"

#include "database/ELEMENT_TABLE.h"
#include "database/layer_types.h"
#include "export/COORD_WRITER.h"
#include "export/aperture_section.h"
#include "export/gerber_blocks.h"
#include "export/macro_primitives.h"
#include "foundation/messages.h"
#include "foundation/paths.h"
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

std::string utc_now() {
    char buf[32];
    std::time_t now = std::time(nullptr);
    std::tm tm{};
    gmtime_r(&now, &tm);
    std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%SZ", &tm);
    return buf;
}

} // namespace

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

std::string file_function_text(const EXPORT_LAYER& l, const std::vector<EXPORT_LAYER>& all) {
    auto side = [](bool top) { return std::string(top ? "Top" : "Bot"); };
    switch (l.type) {
    case k_lt_sig:
        return "Copper," + layer_number_text(l.layer) + ",Inr";
    case k_lt_cpu:
    case k_lt_cpl:
        return "Copper," + layer_number_text(l.layer) + "," + side(l.type == k_lt_cpu);
    case k_lt_via:
    case k_lt_vid:
    case k_lt_bli:
    case k_lt_bur: {
        if (l.via_first > l.via_last)
            return {};
        const char* what = l.type == k_lt_bli ? "Blind" : l.type == k_lt_bur ? "Buried" : "PTH";
        return "Plated," + std::to_string(l.via_first) + "," + std::to_string(l.via_last) + "," +
               what;
    }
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
        return "Other,Uknown";
    case k_lt_bol:
        return "Profile,NP";
    case k_lt_scg:
        return "Scoring,Top";
    case k_lt_cmu:
    case k_lt_cml: {
        int copper_type = l.type == k_lt_cmu ? k_lt_cpu : k_lt_cpl;
        for (const EXPORT_LAYER& c : all)
            if (c.type == copper_type)
                return "Component," + layer_number_text(c.layer) + "," + side(l.type == k_lt_cmu);
        // No copper layer of that side in the job: the outer layer of the side, so that readers
        // still know the file as a component layer.
        return l.type == k_lt_cmu ? "Component,L1,Top" : "Component,L2,Bot";
    }
    default:
        if (is_inner_copper_type(l.type))
            return "Copper," + layer_number_text(l.layer) + ",Inr,Plane";
        return {};
    }
}

void write_output_comment_header(const char* format) {
    const std::string by = "Output by " + std::string(own_product_name().GetString()) + " V" +
                           own_file_version().GetString() + "  Korvath";
    char when[64];
    std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    std::strftime(when, sizeof when, "%a %b %d %H:%M:%S %Y", &tm);
    for (const std::string& text : {by, std::string(when)}) {
        char line[512];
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
    int c;
    while ((c = std::fgetc(f)) != EOF)
        if (c >= 32 || std::isspace(c))
            out += char(c);
    std::fclose(f);
    write_text(out);
    show_status("The header file \"%s\" was added to the output", path.GetString());
}

void write_gerber_header(const std::vector<EXPORT_LAYER>& layers,
                         const std::vector<EXPORT_LAYER>& all) {
    const GERBER_OUTPUT_FORMAT& f = *g_gerber_format;
    bool single = layers.size() == 1;
    bool negative = !layers.empty() && layers.front().negative;
    g_gerber_writer.file_negative = negative;
    if (f.kind == EXPORT_X2) {
        write_x2_attribute("TF.GenerationSoftware,Korvath," +
                           escape_attribute_value(own_product_name().GetString()) + "," +
                           escape_attribute_value(own_file_version().GetString()));
        write_x2_attribute("TF.CreationDate," + utc_now());
        if (single) {
            std::string function = file_function_text(layers.front(), all);
            if (!function.empty())
                write_x2_attribute("TF.FileFunction," + function);
            bool mask_with_pads = false;
            if (layers.front().type == k_lt_msu || layers.front().type == k_lt_msl) {
                const LAYER_DATA& d = ELEMENT_TABLES[0].layers[layers.front().layer];
                for (const SUBLAYER* s = d.head; s && !mask_with_pads; s = s->next)
                    for (const REGION* r = s->first; r; r = r->next)
                        if (r->kind == KIND_PAD && r->first_item())
                            mask_with_pads = true;
            }
            write_x2_attribute(std::string("TF.FilePolarity,") +
                               (negative || mask_with_pads ? "Negative" : "Positive"));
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
        write_gerber_parameter("IP", negative ? "NEG" : "POS");
        write_format_parameters();
        copy_user_header_file("GBX_HDR.ADD");
    } else {
        return; // Basic Gerber has no header and no aperture section
    }
    write_aperture_section(layer_numbers(layers));
}

std::string gbrjob_text(const std::vector<GBRJOB_FILE>& files, double width_mm, double height_mm) {
    using nlohmann::ordered_json;
    ordered_json job;
    job["Header"]["GenerationSoftware"] = {{"Vendor", "Korvath"},
                                           {"Application", own_product_name().GetString()},
                                           {"Version", own_file_version().GetString()}};
    job["Header"]["CreationDate"] = utc_now();
    job["GeneralSpecs"]["Size"] = {{"X", width_mm}, {"Y", height_mm}};
    ordered_json list = ordered_json::array();
    for (const GBRJOB_FILE& f : files) {
        ordered_json entry;
        entry["Path"] = f.path;
        if (!f.file_function.empty())
            entry["FileFunction"] = f.file_function;
        entry["FilePolarity"] = f.negative ? "Negative" : "Positive";
        list.push_back(entry);
    }
    job["FilesAttributes"] = list;
    return job.dump(2) + "\n";
}

bool write_gbrjob(const char* path, const std::vector<GBRJOB_FILE>& files,
                  const std::vector<int>& layers, const std::vector<int>& profile_layers) {
    lRECT box = lRECT(0x7FFFFFFF, 0x7FFFFFFF, int32_t(0x80000000), int32_t(0x80000000));
    const std::vector<int>& measured = profile_layers.empty() ? layers : profile_layers;
    for (int t = 0; t < 2; ++t)
        for (int l : measured)
            if (l >= 1 && l <= 255 && ELEMENT_TABLES[t].layers[l].has_data())
                box.include(ELEMENT_TABLES[t].layers[l].extent(false, true, false));
    double to_mm = unit_system_factor(true, true) * 10.0 / (double(RESOLUTION) * 10000.0);
    double w = 0, h = 0;
    if (!box.is_inverted()) {
        w = (double(box.xmax) - box.xmin) * to_mm;
        h = (double(box.ymax) - box.ymin) * to_mm;
    }
    std::string text = gbrjob_text(files, w, h);
    if (write_file_atomically(path, text.data(), text.size()))
        return true;
    report_file_write_error(path);
    return false;
}
