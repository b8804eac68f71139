#include "gerber_nc_import/gbrjob_files.h"

#include "foundation/c_number.h"
#include "foundation/file_helpers.h"
#include "foundation/messages.h"
#include "gerber_nc_import/outside_file_names.h"

#include <nlohmann/json.hpp>

#include <string>

bool gbrjob_paths_from_text(const std::string& text, std::vector<CString>& paths, CString* error) {
    auto fail = [&](const char* why) {
        if (error)
            *error = why;
        paths.clear();
        return false;
    };
    paths.clear();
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
        if (name.empty() || name.find('\0') != std::string::npos)
            return fail("an entry of \"FilesAttributes\" has an empty \"Path\"");
        paths.emplace_back(name.c_str());
    }
    return true;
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
    return true;
}
