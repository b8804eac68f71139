/*
 * Turns the JSON text of Gerber job files into file paths and layer roles. All parsing runs
 * through gbrjob_entries_from_text; the paths-only variant calls it and drops the roles. The two
 * functions that read from disk then resolve each path against the job file that names it. They
 * treat trouble differently: gbrjob_file_list reports it and hands back an empty list, while the
 * folder scan passes over it silently.
 */
#include "gerber_nc_import/gbrjob_files.h"

#include "foundation/CFolderUtils.h"
#include "foundation/c_number.h"
#include "foundation/file_helpers.h"
#include "foundation/messages.h"
#include "gerber_nc_import/FILE_FUNCTION.h"
#include "gerber_nc_import/outside_file_names.h"

#include <nlohmann/json.hpp>

#include <string>

namespace {

// The layer role of a "FilesAttributes" entry. KiCad writes "SolderPaste" and "SolderMask"
// where the file attribute says "Paste" and "Soldermask".
GBRJOB_LAYER_ROLE entry_role(const nlohmann::json& entry) {
    GBRJOB_LAYER_ROLE role;
    const auto function = entry.find("FileFunction");
    if (function != entry.end() && function->is_string()) {
        // The parser is given the text in the form of a file attribute, so the name is put in
        // front: "Copper,L1,Top" becomes "FileFunction,Copper,L1,Top".
        CString text(("FileFunction," + function->get<std::string>()).c_str());
        // 24 is the length of "FileFunction,SolderPaste"; what follows is kept, so
        // "FileFunction,SolderPaste,Top" becomes "FileFunction,Paste,Top".
        if (text.Left(24).CompareNoCase("FileFunction,SolderPaste") == 0)
            text = "FileFunction,Paste" + text.Mid(24);
        FILE_FUNCTION parsed;
        ParseFileFunction(parsed, text);
        role.type = file_function_layer_type(parsed);
    }
    const auto polarity = entry.find("FilePolarity");
    if (polarity != entry.end() && polarity->is_string()) {
        const std::string& p = polarity->get_ref<const std::string&>();
        // The match is exact, case included; any other text leaves the polarity at -1, not stated.
        if (p == "Positive" || p == "Negative")
            role.negative = p == "Negative" ? 1 : 0;
    }
    return role;
}

} // namespace

bool gbrjob_entries_from_text(const std::string& text, std::vector<GBRJOB_ENTRY>& entries,
                              CString* error) {
    auto fail = [&](const char* why) {
        if (error)
            *error = why;
        // Entries gathered before the bad one go too, so a failure never yields a partial list.
        entries.clear();
        return false;
    };
    entries.clear();
    // With exceptions turned off by the last argument, malformed text comes back as a discarded
    // value, which the next test catches.
    const nlohmann::json job = nlohmann::json::parse(text, nullptr, false);
    if (job.is_discarded() || !job.is_object())
        return fail("it is not a Gerber job file (no JSON object)");
    const auto files = job.find("FilesAttributes");
    if (files == job.end())
        return true; // a job file may list no data files
    if (!files->is_array())
        return fail("its \"FilesAttributes\" is not a list");
    if (files->size() > k_max_gbrjob_files)
        return fail("it lists more than 255 files");
    for (const nlohmann::json& entry : *files) {
        if (!entry.is_object())
            return fail("an entry of \"FilesAttributes\" is not an object");
        const auto p = entry.find("Path");
        if (p == entry.end() || !p->is_string())
            return fail("an entry of \"FilesAttributes\" has no text \"Path\"");
        const std::string& name = p->get_ref<const std::string&>();
        // A JSON string may hold a zero character, at which c_str() would end: the path would be
        // cut short and name another file.
        if (name.empty() || name.find('\0') != std::string::npos)
            return fail("an entry of \"FilesAttributes\" has an empty \"Path\"");
        entries.push_back({CString(name.c_str()), entry_role(entry)});
    }
    return true;
}

bool gbrjob_paths_from_text(const std::string& text, std::vector<CString>& paths, CString* error) {
    std::vector<GBRJOB_ENTRY> entries;
    const bool ok = gbrjob_entries_from_text(text, entries, error);
    paths.clear();
    // After a failure the entries are empty, so the paths end up empty as well.
    for (const GBRJOB_ENTRY& e : entries)
        paths.push_back(e.path);
    return ok;
}

std::map<std::string, GBRJOB_LAYER_ROLE> gbrjob_roles_in_folder(const CString& folder) {
    std::map<std::string, GBRJOB_LAYER_ROLE> roles;
    for_each_file(folder.GetString(), "*.gbrjob", false, [&](const char* job) {
        CString text;
        std::vector<GBRJOB_ENTRY> entries;
        if (!read_small_file(job, text, unsigned(k_max_gbrjob_bytes)) ||
            !gbrjob_entries_from_text(text.str(), entries, nullptr))
            return true;
        for (const GBRJOB_ENTRY& e : entries) {
            CString full;
            // A refused path drops only its own entry. When two entries resolve to the same file,
            // emplace keeps the role met first.
            if (resolve_named_data_file(CString(job), e.path, full, nullptr))
                roles.emplace(full.GetString(), e.role);
        }
        return true;
    });
    return roles;
}

bool gbrjob_file_list(const CString& path, std::vector<CString>& files) {
    files.clear();
    std::string text;
    if (!read_limited_input_file(path.GetString(), k_max_gbrjob_bytes, "Gerber job file", text))
        return false;
    std::vector<CString> names;
    CString error;
    if (!gbrjob_paths_from_text(text, names, &error)) {
        show_error("Can't read Gerber job file '%s': %s", path.GetString(), error.GetString());
        return false;
    }
    for (const CString& name : names) {
        CString full;
        if (!resolve_named_data_file(path, name, full, &error)) {
            show_error("%s", error.GetString());
            files.clear();
            return false;
        }
        files.push_back(full);
    }
    // A job file without "FilesAttributes" also gets here, so success can come with an empty list.
    return true;
}
