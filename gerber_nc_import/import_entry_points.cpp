#include "gerber_nc_import/import_entry_points.h"

#include "database/DCODE_TRANSCODER.h"
#include "database/ELEMENT_TABLE.h"
#include "database/LAYER_CHOOSER_BASE.h"
#include "database/LYDESC.h"
#include "database/database_units.h"
#include "database/db_services.h"
#include "database/element_counts.h"
#include "database/import_take_back.h"
#include "database/layer_file_names.h"
#include "database/layer_sets.h"
#include "database/layer_types.h"
#include "foundation/BUSY_GUARD.h"
#include "foundation/CFolderUtils.h"
#include "foundation/MESSAGE_SCOPE.h"
#include "foundation/file_helpers.h"
#include "foundation/messages.h"
#include "foundation/number_text.h"
#include "foundation/paths.h"
#include "foundation/progress.h"
#include "foundation/units.h"
#include "gerber_nc_import/IMPORT_OPTIONS.h"
#include "gerber_nc_import/ImportSink.h"
#include "gerber_nc_import/NCToolData.h"
#include "gerber_nc_import/aperture_list.h"
#include "gerber_nc_import/env_reader.h"
#include "gerber_nc_import/file_type_guess.h"
#include "gerber_nc_import/gbrjob_files.h"
#include "gerber_nc_import/import_dispatch.h"
#include "gerber_nc_import/nc_import.h"
#include "gerber_nc_import/odb_job_root.h"
#include "gerber_nc_import/outside_file_names.h"
#include "gerber_nc_import/zip_unpack.h"
#include "platform/input_files.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <map>
#include <optional>
#include <string_view>
#include <strings.h>

namespace {

namespace fs = std::filesystem;

std::map<uint32_t, OTHER_IMPORT_READER>& other_readers() {
    static std::map<uint32_t, OTHER_IMPORT_READER> readers;
    return readers;
}

// A tar archive, compressed or not, by its name: the form an ODB++ job travels in.
bool is_tar_archive_name(const CString& path) {
    std::string name = file_name_of(path.GetString()).GetString();
    std::transform(name.begin(), name.end(), name.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    for (const std::string_view end : {".tgz", ".tar", ".tar.gz", ".tar.bz2", ".tbz2"})
        if (name.size() > end.size() &&
            name.compare(name.size() - end.size(), end.size(), end) == 0)
            return true;
    return false;
}

int next_free_layer() {
    return std::max(1, highest_layer_in_use() + 1);
}

bool is_empty_file(const CString& path) {
    std::error_code error;
    return std::filesystem::is_regular_file(path.GetString(), error) &&
           std::filesystem::file_size(path.GetString(), error) == 0 && !error;
}

// The layer of an empty file: its name, the type its name suggests, and counted as in use so
// that the next file goes above it.
void add_empty_layer(int layer, const IMPORT_ENTRY& entry) {
    LYDESC& d = layer_desc(layer);
    d.set_name(entry.layer_name.IsEmpty() ? imported_layer_name(entry.path).GetString()
                                          : entry.layer_name.GetString());
    const uint8_t type = layer_type_from_file_name(entry.path.GetString());
    if (type != 255) {
        d.type = type;
        d.default_color_index();
    }
    ELEMENT_TABLES[0].raise_highest(layer);
    show_status("%s: an empty file, imported as the empty layer %d",
                shown_import_path(entry.path).GetString(), layer);
}

// One listed file onto the layer by the type its guess found: the NC or Gerber reader, or the
// reader another importer installed for the type.
bool import_guessed_file(const IMPORT_ENTRY& entry, int layer, const GUESSED_READ& guessed) {
    const char* name = entry.layer_name.IsEmpty() ? nullptr : entry.layer_name.GetString();
    if (entry.kind == ImportFileKind::other) {
        const OTHER_IMPORT_READER reader = other_import_reader(entry.info.type);
        // A file that fails or is cancelled leaves nothing behind.
        IMPORT_SCOPE scope;
        return scope.saved() && scope.keep_if(reader && reader(entry.path, layer));
    }
    return entry.kind == ImportFileKind::nc
               ? import_nc_file(entry.path, layer, name, guessed)
               : import_gerber_file(entry.path, layer, nullptr, name, guessed);
}

// The offset that moves far-away data to the origin: the floored centre of the extent in
// database units, or false when the user declines it (warning 62). A centre of (0, 0) needs none.
bool offset_for_far_data(const IMPORT_ENTRY& entry, GUESSED_READ& guessed) {
    const IMPORT_FILE_INFO& info = entry.info;
    const double cx = std::floor((info.x_min + info.x_max) * 0.5);
    const double cy = std::floor((info.y_min + info.y_max) * 0.5);
    if (cx == 0 && cy == 0)
        return true;
    const CString moved =
        format_cstring("(%g, %g) %s", -cx + 0.0, -cy + 0.0, info.inches ? "inches" : "mm");
    if (!ask_warning(62, 3, shown_import_path(entry.path).GetString(),
                     extent_limit_text().GetString(), moved.GetString()))
        return false;
    // Database units per file unit: the job's inch or millimetre unit, across systems by 2.54.
    double per_unit = std::pow(10.0, db_unit_decimals() - (METRIC_UNITS ? 1 : 0));
    if (info.inches && METRIC_UNITS)
        per_unit *= 25.4;
    else if (!info.inches && !METRIC_UNITS)
        per_unit /= 25.4;
    guessed.offset_x = cx * per_unit;
    guessed.offset_y = cy * per_unit;
    return true;
}

ImportFileKind kind_of_guess(const IMPORT_FILE_INFO& info) {
    switch (info.type) {
    case k_guess_gerber_x:
    case k_guess_gerber_d:
        return ImportFileKind::gerber;
    case k_guess_aperture_list_gap:
    case k_guess_aperture_list:
        return ImportFileKind::aperture_list;
    case k_guess_nc_excellon:
    case k_guess_nc_wessel:
    case k_guess_nc_sieb_meyer:
        return ImportFileKind::nc;
    default:
        return other_import_reader(info.type) ? ImportFileKind::other : ImportFileKind::none;
    }
}

// A data file named by the user or by another file: its kind, or a message naming it. What is
// recognised but not read here (an archive or a Gerber job file) says so.
bool classify(IMPORT_ENTRY& entry) {
    const CString problem = input_file_problem(entry.path.GetString());
    if (!problem.IsEmpty()) {
        show_error("Can't import '%s': %s", entry.path.GetString(), problem.GetString());
        return false;
    }
    IMPORT_FILE_INFO& info = entry.info;
    info.name = entry.path;
    if (!guess_file_type(info)) {
        report_error(28, entry.path.GetString());
        return false;
    }
    entry.kind = kind_of_guess(info);
    if (entry.kind == ImportFileKind::aperture_list) {
        // An aperture list is read with the data files beside it (a folder or zip import, or
        // the option that loads it with a Gerber file), never onto a layer of its own.
        report_error(28, entry.path.GetString());
        return false;
    }
    if (entry.kind == ImportFileKind::none) {
        // In the programs: zip archives and Gerber job files named by a Gerber job file or a
        // layer, which are imported on their own (import_any_path), not as one layer's data.
        show_error("Can't import '%s' here: it is recognised as %s, which this import does not "
                   "read",
                   entry.path.GetString(), guessed_type_name(info.type));
        return false;
    }
    return true;
}

// What a Gerber job file in the file's folder says of it; the folder's job files are read on
// the first file of that folder.
GBRJOB_LAYER_ROLE
job_file_role(const CString& path,
              std::map<std::string, std::map<std::string, GBRJOB_LAYER_ROLE>>& cache) {
    std::error_code ec;
    const fs::path full = fs::weakly_canonical(fs::path(path.GetString()), ec);
    if (ec)
        return {};
    const std::string folder = full.parent_path().string();
    auto roles = cache.find(folder);
    if (roles == cache.end())
        roles = cache.emplace(folder, gbrjob_roles_in_folder(CString(folder.c_str()))).first;
    const auto role = roles->second.find(full.string());
    return role == roles->second.end() ? GBRJOB_LAYER_ROLE{} : role->second;
}

// "3 files skipped (no known type): a, b, c": the count of `noun` and `verb`, the note, and at
// most twenty of the names.
CString names_text(const std::vector<CString>& names, const char* noun, const char* verb,
                   const CString& note) {
    CString text = count_found_text(int(names.size()), noun, verb) + note;
    for (size_t i = 0; i < names.size() && i < 20; ++i)
        text += CString(i == 0 ? " " : ", ") + file_name_of(names[i].GetString());
    if (names.size() > 20)
        text += ", ...";
    return text;
}

} // namespace

CString skipped_files_text(const std::vector<CString>& names) {
    return names_text(names, "file", "skipped", " (no known type):");
}

CString empty_files_text(const std::vector<CString>& names) {
    return names_text(names, "file", "read", " without a single element:");
}

namespace {

// The aperture lists of the Gerber file's folder, read before it; a folder without one is fine.
bool AutoCorwen(const CString& gerber_file) {
    for (const IMPORT_ENTRY& entry :
         GetImportDirectoryInformation(folder_of(gerber_file.GetString()), false))
        if (entry.kind == ImportFileKind::aperture_list &&
            !import_aperture_file(entry.path, g_gerber_import_settings.pick_and_load_flags & 0x08))
            return false;
    return true;
}

} // namespace

void install_other_import_reader(uint32_t guess_type, OTHER_IMPORT_READER reader) {
    if (reader)
        other_readers()[guess_type] = reader;
    else
        other_readers().erase(guess_type);
}

OTHER_IMPORT_READER other_import_reader(uint32_t guess_type) {
    const auto it = other_readers().find(guess_type);
    return it == other_readers().end() ? nullptr : it->second;
}

ImportFileKind import_file_kind(const char* path) {
    IMPORT_FILE_INFO info;
    info.name = path;
    return guess_file_type(info) ? kind_of_guess(info) : ImportFileKind::none;
}

std::vector<IMPORT_ENTRY> GetImportDirectoryInformation(const char* folder, bool recursive) {
    return directory_entries(folder, recursive, nullptr);
}

std::vector<IMPORT_ENTRY> directory_entries(const char* folder, bool recursive,
                                            std::vector<CString>* archives) {
    std::vector<IMPORT_ENTRY> entries;
    for_each_file(folder, "*", recursive, [&](const char* path) {
        // The program's own report is no input, wherever an earlier run left it.
        if (strcasecmp(file_name_of(path).GetString(), k_transcode_report_file) == 0)
            return true;
        IMPORT_ENTRY entry;
        entry.path = path;
        entry.info.name = path;
        if (guess_file_type(entry.info)) {
            if (entry.info.type == k_guess_zip && archives)
                archives->push_back(shown_import_path(path));
            if (entry.info.type == k_guess_zip || entry.info.type == k_guess_gerber_job)
                return true;
            entry.kind = kind_of_guess(entry.info);
        } else if (archives && is_tar_archive_name(path)) {
            // An ODB++ job as a tar archive: read on its own, as a zip is.
            archives->push_back(shown_import_path(path));
            return true;
        } else {
            entry.info.type = k_guess_unknown;
        }
        entries.push_back(entry);
        return true;
    });
    std::sort(entries.begin(), entries.end(), [](const IMPORT_ENTRY& a, const IMPORT_ENTRY& b) {
        const bool list_a = a.kind == ImportFileKind::aperture_list;
        const bool list_b = b.kind == ImportFileKind::aperture_list;
        return list_a != list_b ? list_a : a.path < b.path;
    });
    return entries;
}

const char* import_entry_type_word(const IMPORT_ENTRY& entry) {
    switch (entry.kind) {
    case ImportFileKind::gerber:
        return "Gerber";
    case ImportFileKind::nc:
        return "Drill";
    case ImportFileKind::aperture_list:
        return "Apertures";
    case ImportFileKind::other:
        switch (entry.info.type) {
        case k_guess_netlist:
            return "Netlist";
        case k_guess_ipc2581:
            return "IPC-2581";
        case k_guess_dxf:
            return "DXF";
        case k_guess_hpgl:
            return "HPGL";
        case k_guess_dpf:
            return "DPF";
        case k_guess_bitmap:
            return "Bitmap";
        default:
            return "Other";
        }
    case ImportFileKind::none:
        break;
    }
    return "Unknown";
}

std::vector<IMPORT_ENTRY> importable_entries(const char* folder, bool recursive) {
    std::vector<IMPORT_ENTRY> entries = GetImportDirectoryInformation(folder, recursive);
    std::erase_if(entries, [](const IMPORT_ENTRY& e) {
        return e.kind != ImportFileKind::gerber && e.kind != ImportFileKind::nc;
    });
    return entries;
}

namespace {

// The copper layers a run added, in board order: their board layer numbers (kept as a set)
// go top first, the inner layers in the order read, the bottom last, as the stackup checks ask
// (a folder lists "board-B_Cu" before "board-F_Cu").
void order_new_copper_layers(int first_new) {
    std::vector<int> layers;
    for (int l = std::max(1, first_new); l <= 255; ++l)
        if (layer_has_data(l) && is_copper_type(layer_desc(l).type))
            layers.push_back(l);
    if (layers.size() < 2)
        return;
    std::vector<uint8_t> numbers;
    for (int l : layers)
        numbers.push_back(layer_desc(l).bnum);
    std::sort(numbers.begin(), numbers.end());
    const auto rank = [](int l) {
        const int type = layer_desc(l).type;
        return type == k_lt_cpu ? 0 : type == k_lt_cpl ? 2 : 1;
    };
    std::stable_sort(layers.begin(), layers.end(), [&](int a, int b) { return rank(a) < rank(b); });
    for (size_t i = 0; i < layers.size(); ++i)
        layer_desc(layers[i]).bnum = numbers[i];
}

} // namespace

bool import_entries(const std::vector<IMPORT_ENTRY>& entries, std::vector<CString>* skipped_out,
                    lPOINT origin, std::vector<CString>* empty_out) {
    if (entries.empty())
        return false;
    // The files come in as one operation: the view shows the job once they are all in, not the
    // part of it read when the abort polling let a paint through.
    BUSY_GUARD busy(1);
    // Layers above those in use are this run's; their copper is put in board order at the end
    // (a run that reads into layers it names keeps their numbers).
    const bool new_layers_only = std::all_of(
        entries.begin(), entries.end(), [](const IMPORT_ENTRY& e) { return e.target_layer == 0; });
    const int first_new = highest_layer_in_use() + 1;
    // The run's drill spans count the copper the run reads (ImportSink.h).
    const int outer_run_first = import_run_first_layer();
    if (new_layers_only && outer_run_first == 0)
        set_import_run_first_layer(first_new);
    struct COPPER_ORDER {
        bool on;
        int first;
        int outer_run_first;
        ~COPPER_ORDER() {
            set_import_run_first_layer(outer_run_first);
            if (on)
                order_new_copper_layers(first);
        }
    } copper_order{new_layers_only, first_new, outer_run_first};
    init_rout_path_numbering(largest_rout_path_number_in_job());
    // An abort request left over from an earlier operation (Esc pressed after it ended) must
    // not cut this import short.
    clear_user_abort();
    int read = 0;
    size_t next = 0;
    GUESSED_READ guessed;
    bool offset_found = false;
    // Files of no known kind (a licence, a read-me, a PDF beside the CAM files) are passed over
    // and named once at the end: they never stop the files that were chosen with them.
    std::vector<CString> skipped;
    // Files read that brought not a single element (a drill program with its tools and no hits):
    // named at the end as well, so that a layer missing from the job is never left unexplained.
    std::vector<CString> empty;
    // What the Gerber job files of each folder say of its data files, read once per folder.
    std::map<std::string, std::map<std::string, GBRJOB_LAYER_ROLE>> roles_by_folder;
    // An import that ends before its last file says where it stopped and what came in, so that
    // a job with part of a folder never looks complete.
    auto stopped_at = [&](const IMPORT_ENTRY& entry) {
        // A cancel that a step between the readers' progress texts met says so as well.
        if (user_abort_seen())
            show_aborted();
        if (entries.size() > 1)
            show_warning_text(0, true, "Import stopped at '%s': %d of %d files imported",
                              shown_import_path(entry.path).GetString(), read,
                              int(entries.size()));
        return false;
    };
    auto stop = [&](const IMPORT_ENTRY& entry) {
        show_status_text("Aborted");
        return stopped_at(entry);
    };
    for (; next < entries.size(); ++next) {
        IMPORT_ENTRY entry = entries[next];
        if (entry.info.name.IsEmpty()) {
            entry.info.name = entry.path;
            if (!guess_file_type(entry.info))
                entry.info.type = k_guess_unknown;
        }
        if (entry.kind == ImportFileKind::none && is_empty_file(entry.path)) {
            // An empty file was supplied as a layer of the job (a paste layer of a board
            // without paste, say): it leaves a named, empty layer, kept by the files after it.
            const int layer = entry.target_layer > 0 ? entry.target_layer : next_free_layer();
            if (layer > 255)
                break;
            add_empty_layer(layer, entry);
            ++read;
            continue;
        }
        if (entry.kind == ImportFileKind::none) {
            skipped.push_back(shown_import_path(entry.path));
            continue;
        }
        if (entry.kind == ImportFileKind::aperture_list) {
            // A list's D codes replace the job's: in a job that holds data it is passed over.
            if (highest_layer_in_use() > 0)
                show_status("Aperture list '%s' not read: the job holds data",
                            shown_import_path(entry.path).GetString());
            else if (!import_aperture_file(entry.path,
                                           g_gerber_import_settings.pick_and_load_flags & 0x08))
                return false;
            continue;
        }
        const int layer = entry.target_layer > 0 ? entry.target_layer : next_free_layer();
        if (layer > 255)
            break;
        // A file read into a layer that holds data adds to it (re-reading a layer from the file
        // it names, say): asked first, and No ends the whole import.
        if (entry.target_layer > 0 && layer_has_data(layer) && !ask_warning(16, 1, layer))
            return stop(entry);
        // The offset found for the first far-away file moves every later file as well.
        if (!offset_found && entry.info.far_away) {
            if (!offset_for_far_data(entry, guessed))
                return stop(entry);
            offset_found = guessed.offset_x != 0 || guessed.offset_y != 0;
        }
        guessed.info = &entry.info;
        const GBRJOB_LAYER_ROLE role = job_file_role(entry.path, roles_by_folder);
        guessed.layer_type = role.type;
        guessed.negative = role.negative;
        // What the file adds, marked so that it alone moves to the origin.
        std::optional<IMPORT_ADDED_MARK> mark;
        if (origin.x != 0 || origin.y != 0)
            mark.emplace();
        bool entry_read = false;
        const bool had_data = layer_has_data(layer);
        // Each file is read on its own: an error an earlier file reported (and got past) must
        // not make the reader's sink drop this file's objects.
        g_last_error_code = 0;
        try {
            entry_read = import_guessed_file(entry, layer, guessed);
        } catch (...) {
            // An abort or a failure inside the file: the files before it stay in the job.
            stopped_at(entry);
            throw;
        }
        if (!entry_read)
            return stopped_at(entry);
        if (mark && !mark->move_added(origin))
            return stopped_at(entry);
        // A file without a single object (a header-only glue layer, say) still leaves its
        // named layer, kept by the files after it.
        if (!layer_has_data(layer) && !layer_desc(layer).name.IsEmpty())
            ELEMENT_TABLES[0].raise_highest(layer);
        if (!had_data && !layer_has_data(layer) && entries.size() > 1)
            empty.push_back(shown_import_path(entry.path));
        ++read;
    }
    if (skipped_out)
        *skipped_out = skipped;
    if (empty_out)
        *empty_out = empty;
    {
        CString text;
        if (!skipped_out && !skipped.empty())
            text = skipped_files_text(skipped);
        if (!empty_out && !empty.empty())
            text += (text.IsEmpty() ? "" : "; ") + empty_files_text(empty);
        if (!text.IsEmpty())
            show_status("%s", text.GetString());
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

namespace {

// A folder or an unpacked archive of no Gerber or NC files that holds an ODB++ job (KiCad
// writes its job as a zip beside the board's Gerber files): read by the ODB++ import onto the
// layers above the job's, as the import would read it from its own command. Nothing when the
// tree holds no job or no ODB++ import is installed. `path` is what the user named.
std::optional<bool> import_as_odb_job(const CString& path, const fs::path& tree) {
    const OTHER_IMPORT_READER reader = other_import_reader(k_guess_odb_job);
    if (!reader || find_odb_job_root(tree).empty())
        return std::nullopt;
    return reader(path, next_free_layer());
}

// "2 archives not read (import an archive on its own): a.zip, b.zip"; `what` is "archive" or
// "folder" (at most 20 names).
CString not_read_text(const std::vector<CString>& paths, const char* what) {
    return names_text(paths, what, "not read",
                      format_cstring(" (import %s %s on its own):",
                                     std::strchr("aeiou", what[0]) ? "an" : "a", what));
}

CString archives_text(const std::vector<CString>& archives) {
    return not_read_text(archives, "archive");
}

// What a folder import passes over besides the files of no known kind: the zip archives in it
// and the subfolders it does not descend into that an import of their own would read.
struct PASSED_OVER {
    std::vector<CString> archives, folders;
    // "; "-joined lines of both, empty when there are none.
    CString text() const {
        CString out;
        if (!archives.empty())
            out = archives_text(archives);
        if (!folders.empty())
            out += (out.IsEmpty() ? "" : "; ") + not_read_text(folders, "folder");
        return out;
    }
};

// The subfolders of `folder` (hidden ones left out) that hold a file a folder import reads, an
// archive or a Gerber job file at their top, or an ODB++ job: their paths as messages show them,
// in name order.
std::vector<CString> readable_subfolders(const CString& folder) {
    std::vector<CString> out;
    std::error_code error;
    fs::directory_iterator it(folder.GetString(), error), end;
    for (; !error && it != end; it.increment(error)) {
        const fs::path sub = it->path();
        std::error_code kind_error;
        if (!it->is_directory(kind_error) || sub.filename().string().starts_with('.'))
            continue;
        bool readable = !find_odb_job_root(sub).empty();
        if (!readable)
            for_each_file(sub.c_str(), "*", false, [&readable](const char* path) {
                IMPORT_FILE_INFO info;
                info.name = path;
                readable = guess_file_type(info) &&
                           (info.type == k_guess_zip || info.type == k_guess_gerber_job ||
                            kind_of_guess(info) != ImportFileKind::none);
                return !readable;
            });
        if (readable)
            out.push_back(shown_import_path(sub.c_str()));
    }
    std::sort(out.begin(), out.end());
    return out;
}

// One line for a folder or archive: what was imported and which files were passed over.
void show_folder_result(bool ok, const CString& name, const std::vector<CString>& skipped,
                        const std::vector<CString>& empty, const PASSED_OVER& passed = {}) {
    CString text;
    if (ok)
        text.Format("Imported: \"%s\"", name.GetString());
    if (!skipped.empty())
        text += (text.IsEmpty() ? "" : "; ") + skipped_files_text(skipped);
    if (!empty.empty())
        text += (text.IsEmpty() ? "" : "; ") + empty_files_text(empty);
    const CString passed_text = passed.text();
    if (!passed_text.IsEmpty())
        text += (text.IsEmpty() ? "" : "; ") + passed_text;
    if (!text.IsEmpty())
        show_status_text(text.GetString());
    // The report of the import names every file passed over, not only the first twenty.
    if (skipped.empty() && empty.empty() && passed_text.IsEmpty())
        return;
    CString heading, lines;
    heading.Format("Importing '%s'", name.GetString());
    for (const CString& file : skipped)
        lines += "Skipped (no known type): " + file + "\n";
    for (const CString& file : empty)
        lines += "Read without a single element: " + file + "\n";
    for (const CString& file : passed.archives)
        lines += "Not read (an archive, imported on its own): " + file + "\n";
    for (const CString& sub : passed.folders)
        lines += "Not read (a folder, imported on its own): " + sub + "\n";
    append_to_import_report(heading, lines);
}

} // namespace

bool import_directory(const CString& folder) {
    // One scope for the whole folder: a warning that one file asks (a spoilt aperture that the
    // same CAD tool wrote into each of its layers, say) is asked once, and its answer stands
    // for the folder's other files.
    MESSAGE_SCOPE scope;
    // The folder's zip archives are not opened here (an archive beside a board's files is
    // mostly another export of the same board, an ODB++ job say), nor its subfolders (KiCad's
    // Gerber files in a folder below its IPC-2581 file and netlist): they are named.
    PASSED_OVER passed;
    const std::vector<IMPORT_ENTRY> entries =
        directory_entries(folder.GetString(), false, &passed.archives);
    std::sort(passed.archives.begin(), passed.archives.end());
    if (std::none_of(entries.begin(), entries.end(),
                     [](const IMPORT_ENTRY& e) { return e.kind != ImportFileKind::none; })) {
        if (const std::optional<bool> read = import_as_odb_job(folder, folder.GetString()))
            return *read;
        passed.folders = readable_subfolders(folder);
        const CString passed_text = passed.text();
        if (passed_text.IsEmpty())
            show_error("No Gerber or NC files in \"%s\"", folder.GetString());
        else
            show_error("No Gerber or NC files in \"%s\"\n%s", folder.GetString(),
                       passed_text.GetString());
        return false;
    }
    passed.folders = readable_subfolders(folder);
    // The reports of the folder's files and the list of those passed over go where the
    // Transcode Report setting says (the folder itself only when the user chose so).
    TRANSCODE_REPORT_SCOPE report_scope(folder);
    std::vector<CString> skipped, empty;
    const bool ok = import_entries(entries, &skipped, lPOINT(), &empty);
    show_folder_result(ok, folder, skipped, empty, passed);
    return ok;
}

bool import_zip(const CString& archive) {
    MESSAGE_SCOPE scope; // as for a folder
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
    const std::vector<IMPORT_ENTRY> entries =
        GetImportDirectoryInformation(unpacked.path().GetString(), true);
    // Messages name the files inside the archive, not the working folder they were unpacked to.
    SHOWN_FOLDER_SCOPE shown(unpacked.path(), archive);
    if (std::none_of(entries.begin(), entries.end(),
                     [](const IMPORT_ENTRY& e) { return e.kind != ImportFileKind::none; })) {
        if (const std::optional<bool> read =
                import_as_odb_job(archive, unpacked.path().GetString()))
            return *read;
        show_error("No Gerber or NC files in zip file \"%s\"", archive.GetString());
        return false;
    }
    // Reports go beside the archive (To Import Folder), never into the folder it was unpacked to.
    TRANSCODE_REPORT_SCOPE report_scope(folder_of(archive.GetString()));
    std::vector<CString> skipped, empty;
    const bool ok = import_entries(entries, &skipped, lPOINT(), &empty);
    show_folder_result(ok, archive, skipped, empty);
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
        IMPORT_ENTRY entry;
        entry.path = file;
        if (!classify(entry))
            return false;
        entries.push_back(entry);
    }
    return import_entries(entries);
}

bool is_full_path_name(const CString& name) {
    const char* n = name.GetString();
    if (n[0] == '/' || n[0] == '\\')
        return true;
    return ((n[0] >= 'A' && n[0] <= 'Z') || (n[0] >= 'a' && n[0] <= 'z')) && n[1] == ':';
}

namespace {
bool named_and_active(int layer) {
    const LYDESC& desc = layer_desc(layer);
    return !desc.name.IsEmpty() && (desc.state & LAYER_VISIBLE) != 0;
}
} // namespace

bool any_named_active_layer() {
    for (int layer = 1; layer <= 255; ++layer)
        if (named_and_active(layer))
            return true;
    return false;
}

bool all_layer_names_are_full_paths() {
    bool any = false;
    for (int layer = 1; layer <= 255; ++layer) {
        if (!named_and_active(layer))
            continue;
        if (!is_full_path_name(layer_desc(layer).name))
            return false;
        any = true;
    }
    return any;
}

bool named_layer_entries(const LAYER_NAME_RESOLVER& resolve, std::vector<IMPORT_ENTRY>& entries) {
    CString last;
    for (int layer = 1; layer <= 255; ++layer) {
        if (!named_and_active(layer))
            continue;
        const LYDESC& desc = layer_desc(layer);
        if (desc.name.CompareNoCase(last.GetString()) == 0)
            continue;
        last = desc.name;
        IMPORT_ENTRY entry;
        CString error;
        if (!resolve(desc.name, entry.path, &error)) {
            show_error("%s", error.GetString());
            return false;
        }
        if (!classify(entry))
            return false;
        entry.target_layer = layer;
        entry.layer_name = desc.name;
        entries.push_back(entry);
    }
    return true;
}

bool import_from_layers(const CString& base_folder) {
    LAYER_CHOOSER_BASE set;
    set.init_from_predicate(named_and_active, 0);
    if (!set.any()) {
        report_error(181);
        return false;
    }
    std::vector<IMPORT_ENTRY> entries;
    const auto resolve = [&base_folder](const CString& name, CString& path, CString* error) {
        path = is_full_path_name(name)
                   ? name
                   : path_join(base_folder.GetString(), name.GetString(), nullptr);
        const CString problem = input_file_problem(path.GetString());
        if (!problem.IsEmpty())
            error->Format("Can't read '%s' named by a layer: %s", path.GetString(),
                          problem.GetString());
        return problem.IsEmpty();
    };
    if (!named_layer_entries(resolve, entries) || !import_entries(entries))
        return false;
    show_status("Imported from layer names (%s)", set.to_text().GetString());
    return true;
}

bool import_environment(const CString& path) {
    remember_input_file(path);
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
    const auto resolve = [&path](const CString& name, CString& out, CString* error) {
        return resolve_named_data_file(path, name, out, error);
    };
    if (!named_layer_entries(resolve, entries))
        return false;
    if (entries.empty()) {
        ask_warning(18, 0);
        return true;
    }
    return import_entries(entries);
}

std::optional<bool> import_if_archive_or_job(const CString& path) {
    if (has_extension(path.GetString(), "zip"))
        return import_zip(path);
    if (has_extension(path.GetString(), "gbrjob"))
        return import_gerber_job(path);
    // A tar archive holds an ODB++ job or nothing this import reads.
    if (is_tar_archive_name(path))
        if (const OTHER_IMPORT_READER reader = other_import_reader(k_guess_odb_job))
            return reader(path, next_free_layer());
    // Archives and Gerber job files under other names are told by their content.
    IMPORT_FILE_INFO info;
    info.name = path;
    if (input_file_problem(path.GetString()).IsEmpty() && guess_file_type(info)) {
        if (info.type == k_guess_zip)
            return import_zip(path);
        if (info.type == k_guess_gerber_job)
            return import_gerber_job(path);
    }
    return std::nullopt;
}

bool classify_import_entry(IMPORT_ENTRY& entry) {
    return classify(entry);
}

bool import_any_path(const CString& path) {
    if (is_directory(path.GetString()))
        return import_directory(path);
    if (has_extension(path.GetString(), "env"))
        return import_environment(path);
    if (const std::optional<bool> imported = import_if_archive_or_job(path))
        return *imported;
    IMPORT_ENTRY entry;
    entry.path = path;
    if (!classify(entry))
        return false;
    if (entry.kind == ImportFileKind::gerber && g_gerber_import_settings.autoload_apertures &&
        highest_layer_in_use() == 0 && !AutoCorwen(path))
        return false;
    return import_entries({entry});
}
