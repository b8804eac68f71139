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
// an archive or a Gerber job file under another name, extended Gerber or an NC program. A file
// of no recognised kind gives error 28 "Cannot determine file type of '%s'"; one recognised as a
// kind without a reader here (aperture lists, RS-274D, HPGL, DXF, netlists, ...) says so. The
// current directory is never changed.
//
// Process-wide state of the readers; user-interface thread only. Failures are reported (the
// file named) and give false; what earlier files of the run read stays in the job. A user abort
// passes through as USER_CANCEL_EXCEPTION.

#include "platform/CString.h"

#include <vector>

enum class ImportFileKind { none, gerber, nc };

// The data kind of a file by its guessed type (file_type_guess.h); none for kinds without a
// reader here.
ImportFileKind import_file_kind(const char* path);

struct IMPORT_ENTRY {
    CString path;
    ImportFileKind kind = ImportFileKind::none;
    int target_layer = 0; // 0: the next layer above the layers in use
    CString layer_name;   // empty: the file's name without its folder
};

// The data files of a folder in path order (below it too when recursive); files of no known
// kind are left out.
std::vector<IMPORT_ENTRY> importable_entries(const char* folder, bool recursive);

// Reads the entries in order, each onto its target layer (or the next free one). Entries that
// find no layer at or below 255 are not read and are reported by name. False when any entry
// was not read; reading stops at the first file that fails.
bool import_entries(const std::vector<IMPORT_ENTRY>& entries);

// The dispatcher: routes the path by its kind (above). False (reported) when nothing or not
// everything was imported.
bool import_any_path(const CString& path);

// The roads the dispatcher takes, also reached by their own commands.
bool import_directory(const CString& folder);
// Unpacks into a new folder of the private temporary root, imports its data files (the layers
// named after the files) and removes the folder, whatever happened.
bool import_zip(const CString& archive);
// The data files the job file lists, each onto its own layer.
bool import_gerber_job(const CString& path);
// The environment (D codes, format, layers); then the data files its named, active layers
// give, each onto its own layer. Warning 18 when none are named.
bool import_environment(const CString& path);
