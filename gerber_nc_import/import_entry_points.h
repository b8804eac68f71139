#pragma once
// The one dispatcher of every import a user starts: a file or a folder named on the command
// line, chosen with File > Open or File > Import, dropped on the window, listed in a Gerber job
// file, named in an environment file or packed in a zip archive. Each data file goes onto its
// own layer (named after the file, typed by what the file states or its name suggests), read by
// the Gerber or the NC road of the dispatcher (import_dispatch.h, nc_import.h), so that D codes,
// tools, nets and formats of one file never change another's.
//
// What kind a path is: a folder, an archive (".zip"), a Gerber job file (".gbrjob"), an
// environment file (".env"), or a data file whose kind its content shows (file_type_guess.h):
// an archive or a Gerber job file under another name, extended Gerber, RS-274D (its apertures
// from the job's D codes, an aperture list read before) or an NC program. A file of no
// recognised kind, and an aperture list opened on its own, give error 28 "Cannot determine file
// type of '%s'"; one recognised as a kind without a reader here (HPGL, DXF, netlists, ...) says
// so. With the Gerber option "Autoload Aperture Files", a Gerber file opened into an empty job
// first loads the aperture lists of its folder. The current directory is never changed.
//
// Process-wide state of the readers; user-interface thread only. Failures are reported (the
// file named) and give false; what earlier files of the run read stays in the job. A user abort
// passes through as USER_CANCEL_EXCEPTION.

#include "foundation/geometry_types.h"
#include "gerber_nc_import/file_type_guess.h"
#include "platform/CString.h"

#include <functional>
#include <optional>
#include <vector>

// aperture_list: a D-code table of another system (aperture_list.h), read into the job's D codes
// and onto no layer.
// other: a kind read by a reader of the other importers (DXF, HP-GL, bitmaps, ...) installed
// with install_other_import_reader.
enum class ImportFileKind { none, gerber, nc, aperture_list, other };

// The reader of a guessed type (file_type_guess.h) that another importer brings: it reads the
// file onto layers from first_layer up and reports its own failures. Installed at start-up.
using OTHER_IMPORT_READER = bool (*)(const CString& path, int first_layer);
void install_other_import_reader(uint32_t guess_type, OTHER_IMPORT_READER reader);
// The installed reader of a guessed type, or null.
OTHER_IMPORT_READER other_import_reader(uint32_t guess_type);

// The data kind of a file by its guessed type (file_type_guess.h); none for kinds without a
// reader here.
ImportFileKind import_file_kind(const char* path);

struct IMPORT_ENTRY {
    CString path;
    ImportFileKind kind = ImportFileKind::none;
    int target_layer = 0; // 0: the next layer above the layers in use
    CString layer_name;   // empty: the file's name without its folder
    // The guess of the file's kind and format; guessed when the entry is read if its name is
    // empty.
    IMPORT_FILE_INFO info;
};

// The files of a folder (below it too when recursive) as a directory import lists them: every
// regular file but archives, Gerber job files (whose files the folder holds already) and the
// program's own "Transcode Report.txt", aperture lists first (their D codes serve the RS-274D files
// beside them), then in path order; the kind none for a file of no recognised kind or without a
// reader here.
std::vector<IMPORT_ENTRY> GetImportDirectoryInformation(const char* folder, bool recursive);
// The same, adding the zip archives it passes over to `archives` when given.
std::vector<IMPORT_ENTRY> directory_entries(const char* folder, bool recursive,
                                            std::vector<CString>* archives);
// The word for an entry's kind that the automation's GuessFileTypes answers: "Gerber", "Drill",
// "Apertures", the kinds another importer reads by their names ("Netlist", "IPC-2581", "DXF",
// "HPGL", "DPF", "Bitmap"), "Unknown" for a file the folder import passes over.
const char* import_entry_type_word(const IMPORT_ENTRY& entry);
// The listed data files that are read onto layers (Gerber and NC).
std::vector<IMPORT_ENTRY> importable_entries(const char* folder, bool recursive);

// Reads the entries in order, each onto its target layer (or the next free one), in the number
// format its guess found, its layer typed by the file's own attributes, else by what a Gerber
// job file in its folder says of it (type and polarity), else by its name. Entries that find no
// layer at or below 255 are not read and are reported by name. Entries of the kind none are
// passed over without a question and named once: into *skipped when given, else on the status
// line (skipped_files_text). Files read without a single element (a drill program with tools
// but no hits, say), when the run holds more than one file, are named the same way: into *empty
// when given, else on the status line beside the skipped ones (empty_files_text). Data lying far
// from the origin (the guess's far_away) ask warning 62 once: accepted, that file and every later
// file of the run are moved by the floored centre of its extent; declined, the run stops before it.
// False when any entry was not read; reading stops at the first file that fails. Stopping shows
// "Aborted". An origin other than (0, 0) moves what each file read by it once the file is read (a
// file whose data it would push out of the coordinate range stays where it was, and the run stops
// there).
bool import_entries(const std::vector<IMPORT_ENTRY>& entries,
                    std::vector<CString>* skipped = nullptr, lPOINT origin = lPOINT(),
                    std::vector<CString>* empty = nullptr);
// "3 files skipped (no known type): LICENSE, README.md, board.pdf" (at most 20 names).
CString skipped_files_text(const std::vector<CString>& names);
// "One file read without a single element: empty.drl" (at most 20 names).
CString empty_files_text(const std::vector<CString>& names);

// The dispatcher: routes the path by its kind (above). False (reported) when nothing or not
// everything was imported.
bool import_any_path(const CString& path);
// A zip archive or a Gerber job file (told by its extension, or under another name by its
// content) is imported by its own road, onto layers of its own: that import's result. Nothing
// for any other file.
std::optional<bool> import_if_archive_or_job(const CString& path);
// Guesses the entry's kind and format as the dispatcher does; false (reported) when the file
// cannot be read, is of no known kind or of a kind not read onto a layer.
bool classify_import_entry(IMPORT_ENTRY& entry);

// The roads the dispatcher takes, also reached by their own commands. A folder ends with the
// status 'Imported: "<folder>"', followed by "; " and skipped_files_text when files were passed
// over, and by the zip archives of the folder, which it does not open ("One archive not read
// (import an archive on its own): board.zip"), and by its subfolders that an import of their
// own would read, which it does not descend into ("One folder not read (import a folder on its
// own): gerber"); a folder of no Gerber or NC files names both in its error. A folder of no
// Gerber or NC files that holds an ODB++ job, and a zip the same, are read by the ODB++ reader
// installed for k_guess_odb_job. Nothing is ever written into the folder read.
bool import_directory(const CString& folder);
// Unpacks into a new folder of the private temporary root, imports its data files (the layers
// named after the files) and removes the folder, whatever happened.
bool import_zip(const CString& archive);
// The data files the job file lists, each onto its own layer.
bool import_gerber_job(const CString& path);
// The environment (D codes, format, layers); then the data files its named, active layers
// give, each onto its own layer. Warning 18 when none are named.
bool import_environment(const CString& path);

// The named, active layers (LYDESC name not empty, LAYER_VISIBLE) as import entries, each read
// again onto its own layer from the file its name gives: a full path as it stands, another name
// resolved by `resolve` (false with *error stops). Adjacent layers naming one file read it once.
using LAYER_NAME_RESOLVER = std::function<bool(const CString& name, CString& path, CString* error)>;
bool named_layer_entries(const LAYER_NAME_RESOLVER& resolve, std::vector<IMPORT_ENTRY>& entries);
// True when the name is a full path: it starts with '/' or '\', or with a drive letter and ':'.
bool is_full_path_name(const CString& name);
// True when every named, active layer's name is a full path (and there is at least one).
bool all_layer_names_are_full_paths();
// True when some layer has a name and the active flag.
bool any_named_active_layer();
// File > Import > From Layers once the base folder is known: every named, active layer is read
// again from its file, relative names under base_folder. No such layer: error 181 and false.
// Success shows "Imported from layer names (<layers>)".
bool import_from_layers(const CString& base_folder);
