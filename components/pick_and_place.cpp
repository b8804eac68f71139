#include "components/pick_and_place.h"

#include "components/component_walks.h"

#include "components/COMP_ITEM.h"
#include "components/ComponentInfo.h"
#include "components/PackageStore.h"
#include "database/ELEMENT_TABLE.h"
#include "database/EL_PLACE.h"
#include "database/LYDESC.h"
#include "database/REGION.h"
#include "database/element_insert.h"
#include "database/element_walks.h"
#include "database/import_take_back.h"
#include "database/selection_moves.h"
#include "foundation/IUserMessages.h"
#include "foundation/StringUtil.h"
#include "foundation/number_text.h"
#include "foundation/paths.h"
#include "foundation/round_to_int.h"
#include "foundation/small_numeric.h"
#include "foundation/units.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>

namespace KRV {

namespace {

[[noreturn]] void format_error(const std::string& detail) {
    throw std::runtime_error("Invalid pick and place file:" + detail);
}

// Fields at single tabs, each trimmed: an empty field keeps its column.
std::vector<std::string> tab_fields(const std::string& line) {
    std::vector<std::string> out;
    size_t at = 0;
    for (;;) {
        const size_t tab = line.find('\t', at);
        out.push_back(trim_std_string(line.substr(at, tab == std::string::npos ? std::string::npos
                                                                                 : tab - at)));
        if (tab == std::string::npos)
            return out;
        at = tab + 1;
    }
}

// Key and value of a trailing line: split at the first run of white space.
void key_value(const std::string& line, std::string& key, std::string& value) {
    const std::string t = trim_std_string(line);
    const size_t gap = t.find_first_of(" \t");
    key = t.substr(0, gap);
    value = gap == std::string::npos ? std::string() : trim_std_string(t.substr(gap));
}

// Every component of tables 0 and 1 (visible ones only when asked), each step-and-repeat copy
// with its offset, with the type of its layer.
void for_each_component(bool visible_only,
                        const std::function<void(const ComponentInfo&, lPOINT, int)>& fn) {
    for_each_component_item(visible_only, true, nullptr, [&](const COMPONENT_VISIT& v) {
        fn(*v.item->component, v.offset, LAYER_DESCRIPTORS[v.layer].type);
    });
}

struct PACKAGE_REF {
    bool incoming = false;
    uint32_t index = 0;
    bool operator<(const PACKAGE_REF& o) const {
        return incoming != o.incoming ? incoming < o.incoming : index < o.index;
    }
};

} // namespace

void import_pick_and_place(const char* path, std::vector<CString>* missing) {
    std::ifstream in(path ? path : "", std::ios::binary);
    if (!in)
        throw std::runtime_error(std::string("Cannot read: ") + (path ? path : ""));
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(line);
    }
    // Blank lines at the end (an editor's last line end) are no lines.
    while (!lines.empty() && trim_std_string(lines.back()).empty())
        lines.pop_back();
    if (lines.size() < 4)
        format_error("Must contain at least 4 lines");

    std::string key, value;
    key_value(lines.back(), key, value);
    lines.pop_back();
    if (key != "AttachedLibraryName")
        format_error("Missing AttachedLibraryName");
    PackageStore incoming;
    if (!value.empty()) {
        // The library is looked up beside the file only, and must be a regular file.
        const CString library = replace_folder(path, value.c_str());
        std::error_code error;
        if (!std::filesystem::is_regular_file(library.str(), error))
            throw std::runtime_error("Cannot read: " + library.str());
        incoming.load_proto_file(library);
        if (incoming.empty())
            throw std::runtime_error("No packages(footprints) in " + library.str());
    }
    // What this program writes between the Units and the AttachedLibraryName lines.
    key_value(lines.back(), key, value);
    if (key == "CultureName" && lines.size() > 3) {
        lines.pop_back();
        key_value(lines.back(), key, value);
    }
    lines.pop_back();
    if (key != "Units")
        format_error("Missing Units");
    const int unit = find_unit_keyword(value.c_str());
    if (unit < 0)
        format_error("Unknown units: " + value);
    const double factor = db_units_per(unit);
    lines.erase(lines.begin()); // the header

    // Footprint names as they will stand once the incoming packages are merged: the store's,
    // then the new ones (a later package of a name wins).
    std::map<std::string, PACKAGE_REF> names;
    for (size_t i = 0; i < g_packages.size(); ++i)
        names[g_packages.packages[i]->name.str()] = PACKAGE_REF{false, uint32_t(i)};
    std::map<std::string, bool> in_store;
    for (const auto& [name, ref] : names)
        in_store[name] = true;
    for (size_t i = 0; i < incoming.size(); ++i)
        if (!in_store.count(incoming.packages[i]->name.str()))
            names[incoming.packages[i]->name.str()] = PACKAGE_REF{true, uint32_t(i)};

    struct ROW {
        std::shared_ptr<ComponentInfo> record;
        PACKAGE_REF package;
        bool bottom;
    };
    std::vector<ROW> rows;
    std::map<PACKAGE_REF, std::string> part_numbers;
    std::vector<CString> not_defined;
    for (const std::string& raw : lines) {
        const std::string line = trim_std_string(raw);
        if (line.empty())
            continue;
        std::vector<std::string> f = tab_fields(line);
        f.resize(std::max<size_t>(f.size(), 8));
        const std::string& footprint = f[2];
        auto found = names.find(footprint);
        if (found == names.end()) {
            not_defined.push_back(CString(footprint));
            const int index = incoming.add_default_package(footprint.c_str());
            found = names.emplace(footprint, PACKAGE_REF{true, uint32_t(index)}).first;
        }
        // A part number the row does not know leaves the package's own.
        if (!f[1].empty() && f[1] != "Unknown")
            part_numbers[found->second] = f[1];
        const double x = std::atof(f[3].c_str()) * factor, y = std::atof(f[4].c_str()) * factor;
        if (!(std::fabs(x) <= 1e9 && std::fabs(y) <= 1e9) ||
            !is_valid_point(round_to_int(x), round_to_int(y)))
            format_error("Invalid location coordinates in: " + line);
        auto record = std::make_shared<ComponentInfo>(0, lPOINT{round_to_int(x), round_to_int(y)});
        record->refDesignator = CString(f[0]);
        record->ccwDegrees = std::atof(f[6].c_str());
        rows.push_back(ROW{std::move(record), found->second, f[5] == "Bottom"});
    }

    bool sides[2] = {false, false};
    for (const ROW& r : rows)
        sides[r.bottom ? 1 : 0] = true;
    const int needed = int(sides[0]) + int(sides[1]);
    int layer = needed > 0 ? ELEMENT_TABLES[0].find_empty_layer_run(needed) : 0;
    if (needed > 0 && layer <= 0)
        throw std::runtime_error("No empty layers available");

    // The whole file is read: the packages join the store, the components the job. A failure
    // from here puts both back as they were.
    IMPORT_SCOPE scope;
    if (!scope.saved())
        throw std::runtime_error("Cannot keep a copy of the job while importing: " +
                                 std::string(path));
    std::vector<uint32_t> map;
    merge_packages(incoming.packages, map);
    auto index_of = [&](const PACKAGE_REF& ref) {
        return ref.incoming ? map[ref.index] : ref.index;
    };
    for (const auto& [ref, part] : part_numbers)
        g_packages.packages[index_of(ref)]->manufacturerPartNumber = CString(part);
    for (ROW& r : rows)
        r.record->packageId = index_of(r.package);

    for (int side = 0; side < 2; ++side) {
        if (!sides[side])
            continue;
        EL_PLACE{2, layer, 0}.add_region(KIND_COMPONENT, NO_SLOT);
        for (ROW& r : rows)
            if (r.bottom == (side == 1))
                cursor_insert_item(new COMP_ITEM(r.record));
        LYDESC& d = LAYER_DESCRIPTORS[layer];
        d.set_name(side == 0 ? "Top Components" : "Bottom Components");
        d.type = side == 0 ? k_lt_cmu : k_lt_cml;
        d.default_color_index();
        ++layer;
    }
    if (needed > 0)
        commit_pending_selected(false);
    scope.keep_if(true);
    if (missing)
        *missing = std::move(not_defined);
}

void export_pick_and_place(const char* path) {
    CString library = path ? path : "";
    change_extension(library, "krvpkg");
    g_packages.save_proto_file(library);

    std::string text = "REFDES\tMFGPN\tFOOTPRINT\tLOCATIONX\tLOCATIONY\tSIDE\tORIENTATION\tDNP\r\n";
    const double per_unit = db_units_per(current_user_unit());
    for_each_component(false, [&](const ComponentInfo& c, lPOINT offset, int type) {
        const Package* p = c.package();
        char angle[40];
        std::snprintf(angle, sizeof angle, "%.2f", c.ccwDegrees);
        const CString x = format_real_trimmed((c.center.x + double(offset.x)) / per_unit,
                                              g_user_unit_decimals);
        const CString y = format_real_trimmed((c.center.y + double(offset.y)) / per_unit,
                                              g_user_unit_decimals);
        // Every column is written, empty or not, so the columns never shift.
        const std::string fields[8] = {c.refDesignator.str(),
                                       p ? p->manufacturerPartNumber.str() : "Unknown",
                                       p ? p->name.str() : std::string(),
                                       x.str(),
                                       y.str(),
                                       type == k_lt_cmu ? "Top" : "Bottom",
                                       angle,
                                       "No"};
        for (int i = 0; i < 8; ++i) {
            std::string field = fields[i];
            for (char& ch : field)
                if (ch == '\t' || ch == '\r' || ch == '\n')
                    ch = ' ';
            text += (i ? "\t" : "") + field;
        }
        text += "\r\n";
    });
    text += std::string("Units\t") + current_unit_name() + "\r\n";
    text += "CultureName\ten-US\r\n";
    text += "AttachedLibraryName\t" + file_name_of(library).str() + "\r\n";
    write_file_or_throw(path, text);
}

void write_centroid_file(const char* path, char separator, IUserMessages& messages) {
    const std::string sep(1, separator);
    std::string text = "REFDES" + sep + "CENTER_X" + sep + "CENTER_Y" + sep + "ANGLE" + sep +
                       "SIDE" + sep + "WIDTH" + sep + "HEIGHT\r\n";
    const double per_unit = db_units_per(current_user_unit());
    bool warned = false;
    // Reals as short as they can be, trailing zeros dropped, yet with the digits that keep a
    // position within a database unit.
    auto number = [](double v) {
        char buf[40];
        std::snprintf(buf, sizeof buf, "%.10g", v);
        return std::string(buf);
    };
    for_each_component(true, [&](const ComponentInfo& c, lPOINT offset, int type) {
        if (type != k_lt_cmu && !warned) {
            warned = true;
            messages.Warning(true, "Bottom components found",
                             "It is assumed that the layer has been mirrored");
        }
        std::pair<int32_t, int32_t> size{0, 0};
        if (const Package* p = c.package())
            size = p->size();
        text += c.refDesignator.str() + sep + number((c.center.x + double(offset.x)) / per_unit) +
                sep + number((c.center.y + double(offset.y)) / per_unit) + sep +
                number(c.ccwDegrees) + sep + (type == k_lt_cmu ? "TOP" : "BOT") + sep +
                number(size.first / per_unit) + sep + number(size.second / per_unit) + "\r\n";
    });
    write_file_or_throw(path, text);
}

} // namespace KRV
