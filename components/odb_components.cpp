/*
 * Reads a component list line by line and passes each component on as a ComponentInfo. A CMP line
 * opens a component, the PRP lines after it add to it, and the next CMP line or the end of the
 * file hands it to the callback, which takes ownership. The unit factor applies to the lines that
 * follow it, so line order matters. The packages named by the map must already be in g_packages,
 * which this code also extends and updates.
 */
#include "components/odb_components.h"

#include "components/ComponentInfo.h"
#include "components/PackageStore.h"
#include "foundation/IErrorMessages.h"
#include "foundation/ITEM_LIST.h"
#include "foundation/StringUtil.h"
#include "foundation/file_helpers.h"
#include "foundation/paths.h"
#include "foundation/round_to_int.h"
#include "foundation/units.h"

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <stdexcept>

namespace KRV {

namespace {

// The name of the folder that holds the file (the component layer's folder).
CString layer_folder_name(const char* path) {
    // For "layers/comp_bot/components" the file name is cut off and "comp_bot" returned; a path
    // without a slash gives an empty name.
    std::string p = path ? path : "";
    for (char& c : p)
        if (c == '\\')
            c = '/';
    const size_t slash = p.rfind('/');
    if (slash == std::string::npos)
        return CString();
    p.erase(slash);
    const size_t before = p.rfind('/');
    return CString(before == std::string::npos ? p : p.substr(before + 1));
}

// Strips quotes of both kinds from the two ends only, so those inside the text stay; text made
// only of quotes becomes empty.
std::string unquoted(const CString& text) {
    std::string v = text.str();
    const size_t first = v.find_first_not_of("'\"");
    if (first == std::string::npos)
        return std::string();
    const size_t last = v.find_last_not_of("'\"");
    return v.substr(first, last - first + 1);
}

} // namespace

void read_odb_components(const char* path, const std::function<void(ComponentInfo*)>& take,
                         const std::map<int, uint32_t>& package_map, IErrorMessages& messages) {
    std::ifstream in(path ? path : "", std::ios::binary);
    if (!in)
        messages.Error("Cannot read %s", path ? path : "");
    // Only the folder name is searched, case-sensitively, so "bot" elsewhere in the path has no
    // effect.
    const bool bottom = layer_folder_name(path).str().find("bot") != std::string::npos;
    double factor = db_units_per(0);
    std::unique_ptr<ComponentInfo> open;
    int default_package = -1;
    auto hand_over = [&] {
        if (open)
            take(open.release());
    };
    CString line;
    while (read_nonblank_line_stream(in, line)) {
        const std::string& l = line.str();
        if (l.rfind("CMP", 0) == 0) {
            // The previous component is delivered before this line is parsed, so a throw on bad
            // coordinates below does not lose it.
            hand_over();
            const std::vector<CString> f = split_at_least(line, ' ', 7);
            const int index = std::atoi(f[1].GetString());
            const auto mapped = package_map.find(index);
            const Package* p = mapped != package_map.end() ? g_packages.find(mapped->second) : nullptr;
            uint32_t package = 0;
            // A package with no width or no height is treated like an undefined one.
            if (p && p->xmin != p->xmax && p->ymin != p->ymax) {
                package = mapped->second;
            } else {
                messages.Warning("Unknown package ID", true,
                                 "Package ID %d was not defined.\nA default footprint will be shown",
                                 index);
                // Created on first need and reused for later unknown packages; after the merge,
                // map[0] is its index in g_packages.
                if (default_package < 0) {
                    PackageStore one;
                    one.add_default_package("Default footprint");
                    std::vector<uint32_t> map;
                    merge_packages(one.packages, map);
                    default_package = static_cast<int>(map[0]);
                }
                package = static_cast<uint32_t>(default_package);
            }
            const double x = std::atof(f[2].GetString()) * factor,
                         y = std::atof(f[3].GetString()) * factor;
            // Written as a negated test so that NaN is rejected too; the bound of 1e9 also keeps
            // the rounded values within 32 bits.
            if (!(std::fabs(x) <= 1e9 && std::fabs(y) <= 1e9))
                throw std::runtime_error("Invalid location coordinates in: " + l);
            open = std::make_unique<ComponentInfo>(package, lPOINT(round_to_int(x), round_to_int(y)));
            // The file turns clockwise.
            double r = std::fmod(-std::atof(f[4].GetString()), 360.0);
            // fmod keeps the sign: 90 in the file becomes -90 and then 270.
            if (r < 0)
                r += 360.0;
            // Turns a negative zero or a value that is not finite into plain 0.
            open->ccwDegrees = std::isfinite(r) && r != 0.0 ? r : 0.0;
            // The mirror mark is inverted on the bottom side: there "M" gives false and anything
            // else true.
            open->mirrorX = (f[5].GetLength() > 0 && f[5][0] == 'M') != bottom;
            open->refDesignator = to_ascii(f[6]);
        } else if (l.rfind("PRP", 0) == 0) {
            if (!open)
                continue;
            const std::vector<CString> f = split_at_least(line, ' ', 3);
            const CString name = to_ascii(f[1]);
            const CString value = to_ascii(CString(unquoted(f[2])));
            // The part number goes to the package, so components sharing a package share it and
            // the last one read stays.
            if (name == "PART_NO") {
                if (open->packageId < g_packages.size())
                    g_packages.packages[open->packageId]->manufacturerPartNumber = value;
            } else {
                ITEM_LIST props("\n");
                props.text = open->properties;
                props.add_key_value(name, value);
                open->properties = props.text;
            }
        } else if (l.rfind("UNITS", 0) == 0) {
            const std::vector<CString> f = split_at_least(line, '=', 2);
            if (f[1] == "MM")
                factor = db_units_per(3);
        }
    }
    // No CMP line follows the last component, so it would be lost without this call.
    hand_over();
}

} // namespace KRV
