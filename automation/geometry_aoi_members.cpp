/*
 * Connects script calls to file import, to picking the closest element and to the CAMTEK output.
 * An import runs in stages: AddToFileList gathers paths in a global list, Import takes that list
 * and lets the format text choose between the geometry reader, the Gerber and drill entries and
 * the other readers, and a polarity separation may follow. SelectClosestEx checks its mode and
 * point and converts them before select_closest_record does the pick and changes the selection.
 */
#include "automation/geometry_aoi_members.h"

#include "automation/CScriptServer.h"
#include "automation/automation_members.h"
#include "automation/core_members.h"
#include "database/db_services.h"
#include "export/aoi_reference.h"
#include "export/camtek_parameters.h"
#include "export/geometry_file.h"
#include "foundation/exceptions.h"
#include "foundation/messages.h"

#include "database/layer_sets.h"
#include "foundation/units.h"
#include "geometry/transform.h"
#include "gerber_nc_import/import_entry_points.h"
#include "importers/import_kind_readers.h"
#include "layers_dcodes/polarity_layers.h"
#include "view/closest_search.h"
#include "view/selection_engine.h"

#include <algorithm>
#include <cctype>
#include <cmath>

std::vector<std::string> g_automation_import_files;

CString SelectClosestEx(const std::string& mode, double x, double y, bool ends_only) {
    const char first =
        mode.empty() ? '\0' : char(std::toupper(static_cast<unsigned char>(mode[0])));
    // Only the first letter counts, in either case. The value 2 marks an unknown or empty mode and
    // cannot clash with the three real ones.
    const int m = first == 'N' ? 0 : first == 'A' ? 1 : first == 'R' ? -1 : 2;
    if (m == 2) {
        report_error(136, mode.c_str());
        return "?";
    }
    const double dx = x * g_user_unit_factor, dy = y * g_user_unit_factor;
    // The limit of 1e9 keeps the rounded values well inside int32_t, whose largest value is
    // 2147483647. NaN needs the isfinite test, because a comparison with it is false and would let
    // it through.
    if (!std::isfinite(dx) || !std::isfinite(dy) || std::fabs(dx) > 1e9 || std::fabs(dy) > 1e9) {
        report_error(136, format_string("%g, %g", x, y).GetString());
        return "?";
    }
    return select_closest_record(m, lPOINT(int32_t(std::lround(dx)), int32_t(std::lround(dy))),
                                 ends_only);
}

// The text starts as "?" and is replaced only when an element was found and has a record, so an
// exception in the pick also answers "?".
CString select_closest_record(int mode, lPOINT point, bool ends_only) {
    CString text = "?";
    run_guarded([&] {
        const TRANSFORM_STATE saved;
        const CLOSEST_CANDIDATE* found = pick_for_selection(mode, point.x, point.y, 7, ends_only);
        if (found) {
            const CString record =
                geometry_record_text(*found->element.region, *found->element.item);
            // New (0) and Add (1) select the element, Remove (-1) deselects it. This happens even
            // if the record is empty, so an answer of "?" does not prove that the selection is
            // unchanged.
            select_picked_element(*found, mode >= 0);
            text = record.IsEmpty() ? CString("?") : record;
        }
        // found points to a candidate, so the candidates are cleared only after its last use.
        g_closest_candidates.clear();
    });
    return text;
}

// At most two letters are looked at. The two-letter tests come first because G and D are ambiguous
// alone: "Gerber" gives GE and 0, "GDS" gives GD and 15, while a plain "G" or "D" ends at -1.
int import_type_from_text(const std::string& text) {
    std::string t;
    for (char c : text.substr(0, 2))
        t.push_back(char(std::toupper(static_cast<unsigned char>(c))));
    if (t.empty())
        return -1;
    if (t == "GE")
        return k_import_type_gerber;
    if (t == "DP")
        return 3;
    if (t == "DR")
        return 1;
    if (t == "DX")
        return 12;
    if (t == "GD")
        return 15;
    switch (t[0]) {
    case 'B':
        return 5;
    case 'H':
        return 2;
    case 'I':
        return 14;
    case 'O':
        return 4;
    default:
        return -1;
    }
}

bool import_file_list(const std::string& format) {
    std::vector<CString> files;
    for (const std::string& f : g_automation_import_files)
        files.emplace_back(f.c_str());
    // The list is emptied before the import starts, so files of a failed or refused import are not
    // read again by the next one.
    g_automation_import_files.clear();
    return import_files_as(files, format, g_db_services.current_layer());
}

void separate_polarity_after_import(const CScriptServer& server) {
    if (server.polarity_separate_after_import && any_layer_needs_separation())
        run_guarded([] { separate_all_layers(); });
}

bool import_files_as(const std::vector<CString>& files, const std::string& format, int base,
                     lPOINT origin) {
    const char first =
        format.empty() ? '\0' : char(std::toupper(static_cast<unsigned char>(format[0])));
    bool ok = false;
    // P has no import type number and would be refused below, so it is handled first.
    if (first == 'P') {
        run_guarded([&] { ok = import_geometry_files(files); });
        return ok;
    }
    const int type = import_type_from_text(format);
    if (type < 0) {
        report_error(136, format.c_str());
        return false;
    }
    // An empty list counts as success, but only after the format text has been accepted.
    if (files.empty())
        return true;
    if (type == k_import_type_gerber || type == 1) {
        // Gerber and NC drill files, each onto its own layer: the first the current layer,
        // every further one the next layer number.
        std::vector<IMPORT_ENTRY> entries;
        // All entries are built before the first file is read, so running out of layers refuses
        // the whole list. With base 254 and three files the third would need layer 256: error 158
        // is reported and nothing is imported.
        for (size_t i = 0; i < files.size(); ++i) {
            IMPORT_ENTRY e;
            e.path = files[i];
            e.kind = type == 1 ? ImportFileKind::nc : ImportFileKind::gerber;
            e.target_layer = std::min(255, base + int(i));
            if (base + int(i) > 255) {
                report_error(158, base + int(i));
                return false;
            }
            entries.push_back(e);
        }
        run_guarded([&] { ok = import_entries(entries, nullptr, origin); });
    } else {
        run_guarded([&] { ok = import_files_of_kind(type, files, base, origin); });
    }
    // What each file read moved to the origin as soon as it was read: the files before one that
    // failed stay in the job, at the origin.
    return ok;
}

void install_geometry_aoi_automation_members() {
    using json = nlohmann::json;
    set_member_handler("AddToFileList", [](AutomationCall& call) -> json {
        const std::string file = call.arg_text(0);
        // An empty name clears the list, which lets a script drop files it added earlier. Other
        // names pass through automation_path now, when they are added, and not when Import runs.
        if (file.empty())
            g_automation_import_files.clear();
        else
            g_automation_import_files.push_back(automation_path(file));
        return nullptr;
    });
    set_member_handler("Import", [](AutomationCall& call) -> json {
        // The result is not used: the separation also follows a failed import, since files read
        // before the failure may have left layers with both parts.
        import_file_list(call.arg_text(0));
        separate_polarity_after_import(call.server);
        return nullptr;
    });
    set_member_handler("SelectClosestEx", [](AutomationCall& call) -> json {
        return std::string(SelectClosestEx(call.arg_text(0), call.arg_double(1), call.arg_double(2),
                                           call.arg_long(3) != 0)
                               .GetString());
    });
    // One handler serves both directions of the property: a put carries the new text as argument
    // 0, a get answers the current one.
    set_member_handler("CAMTEKParameters", [](AutomationCall& call) -> json {
        if (call.is_put()) {
            SetCAMTEKParameters(call.arg_text(0).c_str());
            return nullptr;
        }
        return std::string(CAMTEKParameters().GetString());
    });
    set_member_handler("CAMTEKINI", [](AutomationCall& call) -> json {
        if (call.is_put()) {
            SetCAMTEKINI(automation_path(call.arg_text(0)).c_str());
            return nullptr;
        }
        return std::string(CAMTEKINI().GetString());
    });
    set_member_handler("CAMTEKWriteReference", [](AutomationCall& call) -> json {
        // Stays false when the writer throws, and unlike Import this member passes its result to
        // the script.
        bool ok = false;
        run_guarded([&] { ok = CAMTEKWriteReference(call.arg_text(0).c_str()); });
        return ok;
    });
}
