#include "gerber_nc_import/import_entry_points.h"

#include "database/LYDESC.h"
#include "database/db_services.h"
#include "database/element_counts.h"
#include "database/layer_sets.h"
#include "foundation/CFolderUtils.h"
#include "foundation/file_helpers.h"
#include "foundation/messages.h"
#include "foundation/paths.h"
#include "gerber_nc_import/NCToolData.h"
#include "gerber_nc_import/env_reader.h"
#include "gerber_nc_import/file_type_guess.h"
#include "gerber_nc_import/gbrjob_files.h"
#include "gerber_nc_import/import_dispatch.h"
#include "gerber_nc_import/nc_import.h"
#include "gerber_nc_import/outside_file_names.h"
#include "gerber_nc_import/zip_unpack.h"

#include <algorithm>

namespace {

int next_free_layer() {
    return std::max(1, highest_layer_in_use() + 1);
}

bool read_entry(const IMPORT_ENTRY& entry, int layer) {
    const char* name = entry.layer_name.IsEmpty() ? nullptr : entry.layer_name.GetString();
    return entry.kind == ImportFileKind::nc ? import_nc_file(entry.path, layer, name)
                                            : import_gerber_file(entry.path, layer, nullptr, name);
}

ImportFileKind kind_of_guess(const IMPORT_FILE_INFO& info) {
    switch (info.type) {
    case k_guess_gerber_x:
        return ImportFileKind::gerber;
    case k_guess_nc_excellon:
    case k_guess_nc_wessel:
    case k_guess_nc_sieb_meyer:
        return ImportFileKind::nc;
    default:
        return ImportFileKind::none;
    }
}

// A data file named by the user or by another file: its kind, or a message naming it. What is
// recognised but has no reader here yet says so.
bool classify(IMPORT_ENTRY& entry) {
    const CString problem = input_file_problem(entry.path.GetString());
    if (!problem.IsEmpty()) {
        show_error("Can't import '%s': %s", entry.path.GetString(), problem.GetString());
        return false;
    }
    IMPORT_FILE_INFO info;
    info.name = entry.path;
    if (!guess_file_type(info)) {
        report_error(28, entry.path.GetString());
        return false;
    }
    entry.kind = kind_of_guess(info);
    if (entry.kind == ImportFileKind::none) {
        show_error("Can't import '%s': it is recognised as %s, and reading such files is not "
                   "built yet",
                   entry.path.GetString(), guessed_type_name(info.type));
        return false;
    }
    return true;
}

} // namespace

ImportFileKind import_file_kind(const char* path) {
    IMPORT_FILE_INFO info;
    info.name = path;
    return guess_file_type(info) ? kind_of_guess(info) : ImportFileKind::none;
}

std::vector<IMPORT_ENTRY> importable_entries(const char* folder, bool recursive) {
    std::vector<IMPORT_ENTRY> entries;
    for_each_file(folder, "*", recursive, [&](const char* path) {
        const ImportFileKind kind = import_file_kind(path);
        if (kind != ImportFileKind::none)
            entries.push_back({path, kind});
        return true;
    });
    std::sort(entries.begin(), entries.end(),
              [](const IMPORT_ENTRY& a, const IMPORT_ENTRY& b) { return a.path < b.path; });
    return entries;
}

bool import_entries(const std::vector<IMPORT_ENTRY>& entries) {
    if (entries.empty())
        return false;
    init_rout_path_numbering(largest_rout_path_number_in_job());
    int read = 0;
    size_t next = 0;
    for (; next < entries.size(); ++next) {
        const IMPORT_ENTRY& entry = entries[next];
        const int layer = entry.target_layer > 0 ? entry.target_layer : next_free_layer();
        if (layer > 255)
            break;
        if (!read_entry(entry, layer))
            return false;
        ++read;
    }
    if (entries.size() > 1 && read > 0)
        show_status_text(count_found_text(read, "file", "imported").GetString());
    if (next < entries.size()) {
        // Files that find no layer are not dropped unseen.
        CString names;
        for (size_t i = next; i < entries.size() && i < next + 10; ++i)
            names += "\n" + shown_import_path(entries[i].path);
        if (entries.size() - next > 10)
            names += "\n...";
        show_error("%d files not imported: no layer above 255%s", int(entries.size() - next),
                   names.GetString());
        return false;
    }
    return true;
}

bool import_directory(const CString& folder) {
    const std::vector<IMPORT_ENTRY> entries = importable_entries(folder.GetString(), false);
    if (entries.empty()) {
        show_error("No Gerber or NC files in \"%s\"", folder.GetString());
        return false;
    }
    return import_entries(entries);
}

bool import_zip(const CString& archive) {
    TEMP_FOLDER_SCOPE unpacked("zip");
    if (unpacked.path().IsEmpty()) {
        show_error("Can't import zip file '%s': no private temporary folder", archive.GetString());
        return false;
    }
    std::vector<CString> files;
    CString error;
    if (!unpack_zip(archive, unpacked.path(), files, &error)) {
        show_error("%s", error.GetString());
        return false;
    }
    const std::vector<IMPORT_ENTRY> entries = importable_entries(unpacked.path().GetString(), true);
    // Messages name the files inside the archive, not the working folder they were unpacked to.
    SHOWN_FOLDER_SCOPE shown(unpacked.path(), archive);
    if (entries.empty()) {
        show_error("No Gerber or NC files in zip file \"%s\"", archive.GetString());
        return false;
    }
    const bool ok = import_entries(entries);
    if (ok)
        show_status("Imported: \"%s\"", archive.GetString());
    return ok;
}

bool import_gerber_job(const CString& path) {
    std::vector<CString> files;
    if (!gbrjob_file_list(path, files))
        return false;
    if (files.empty()) {
        show_status("Gerber job file '%s' lists no data files", path.GetString());
        return true;
    }
    std::vector<IMPORT_ENTRY> entries;
    for (const CString& file : files) {
        IMPORT_ENTRY entry{file};
        if (!classify(entry))
            return false;
        entries.push_back(entry);
    }
    return import_entries(entries);
}

bool import_environment(const CString& path) {
    // The environment defines the job's D codes and layers as they stand in the file: in a job
    // that holds data that would change what its elements are drawn with.
    if (highest_layer_in_use() > 0) {
        show_error("Can't import environment file '%s' into a job that holds data: open it into "
                   "a new job",
                   path.GetString());
        return false;
    }
    if (!read_environment(path, true, false, path))
        return false;
    // The layers the environment names and keeps active, each read from its file.
    std::vector<IMPORT_ENTRY> entries;
    CString last;
    for (int layer = 1; layer <= 255; ++layer) {
        const LYDESC& desc = layer_desc(layer);
        if (desc.name.IsEmpty() || !(desc.state & LAYER_VISIBLE))
            continue;
        if (desc.name.CompareNoCase(last.GetString()) == 0)
            continue;
        last = desc.name;
        IMPORT_ENTRY entry;
        CString error;
        if (!resolve_named_data_file(path, desc.name, entry.path, &error)) {
            show_error("%s", error.GetString());
            return false;
        }
        if (!classify(entry))
            return false;
        entry.target_layer = layer;
        entry.layer_name = desc.name;
        entries.push_back(entry);
    }
    if (entries.empty()) {
        ask_warning(18, 0);
        return true;
    }
    return import_entries(entries);
}

bool import_any_path(const CString& path) {
    if (is_directory(path.GetString()))
        return import_directory(path);
    if (has_extension(path.GetString(), "zip"))
        return import_zip(path);
    if (has_extension(path.GetString(), "gbrjob"))
        return import_gerber_job(path);
    if (has_extension(path.GetString(), "env"))
        return import_environment(path);
    // Archives and Gerber job files under other names are told by their content.
    IMPORT_FILE_INFO info;
    info.name = path;
    if (input_file_problem(path.GetString()).IsEmpty() && guess_file_type(info)) {
        if (info.type == k_guess_zip)
            return import_zip(path);
        if (info.type == k_guess_gerber_job)
            return import_gerber_job(path);
    }
    IMPORT_ENTRY entry{path};
    if (!classify(entry))
        return false;
    return import_entries({entry});
}
