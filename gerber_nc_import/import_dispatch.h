#pragma once
// The Gerber road of the import dispatcher: one file read into one layer of the element
// database through the Gerber reader and the import sink, with the options of the user's
// settings, and the outcome on the status line ("Imported <file>", with "(with warnings)" when
// a warning was shown).
//
// The layer's descriptor (its name, type and negative state) belongs to the layers code; what a
// file says of it is kept by the sink (g_import_sink) for that code to apply.

#include "gerber_nc_import/IMPORT_OPTIONS.h"
#include "gerber_nc_import/file_type_guess.h"
#include "platform/CString.h"

#include <cstdint>
#include <vector>

// The import kind of the current run: 0 Gerber, 1 NC drill and rout, ... (set by the import
// commands, never reset here).
extern uint32_t g_import_kind;
// 1 when the Gerber import reads flat files (File > Import > Gerber Flat: holes drawn as
// outlines of their own, grouped into the outlines around them), else 0. Set with the kind.
extern uint32_t g_import_flat;
// The first layer the netlist and job imports fill (1 to 255); their Options dialogs edit it.
extern int g_import_start_layer;

// Reads a Gerber file into `layer` of the unselected table. True when the file was read to its
// end; false when it could not be opened or its reading failed (reported). A user abort and a
// declined question of the options check pass through as USER_CANCEL_EXCEPTION. problems, when
// given, receives the reader's problems (errors and warnings, each with file and line).
// Every layer the file fills that held no data before is named layer_name (null: the file's
// name without its folder; "LN" names it instead when the import options allow) and takes the
// file's negative image; any such layer takes the type the file states (X2 file function), else,
// when layer_name is null, the one its file name suggests (layer_type_from_file_name). Data
// after M02 go by the option: a new layer above, the same layer, or nowhere. A guessed-type
// import hands over the format its guess found (the file's own statements still rule) and the
// reader offset. comment_handler, when given, is handed the G04 comments the reader leaves
// alone, for this read only (IMPORT_OPTIONS::comment_handler).
bool import_gerber_file(const CString& path, int layer, std::vector<CString>* problems = nullptr,
                        const char* layer_name = nullptr, const GUESSED_READ& guessed = {},
                        GERBER_COMMENT_HANDLER comment_handler = nullptr);

// The closing report of one file's read on the status line: "Imported <shown>", followed by
// " (with warnings)" when asked; "Aborted" (while progress shows) when it failed.
void import_result(bool ok, const CString& shown, bool with_warnings);

// The layer name of an imported file: its name without the folder.
CString imported_layer_name(const CString& path);

// While it lives, files below `folder` (a working folder the program filled, such as an
// unpacked archive) are named in messages and status lines as `shown_as` followed by their path
// below the folder (e.g. "board.zip/gerber/top.gbr"). Scopes do not nest: an inner one replaces
// the outer one until it ends.
class SHOWN_FOLDER_SCOPE {
public:
    SHOWN_FOLDER_SCOPE(const CString& folder, const CString& shown_as);
    ~SHOWN_FOLDER_SCOPE();
    SHOWN_FOLDER_SCOPE(const SHOWN_FOLDER_SCOPE&) = delete;
    SHOWN_FOLDER_SCOPE& operator=(const SHOWN_FOLDER_SCOPE&) = delete;

private:
    CString saved_folder_, saved_shown_;
};

// The name messages give an imported file: its path, or its shown name under a
// SHOWN_FOLDER_SCOPE.
CString shown_import_path(const CString& path);

// Reads several Gerber files, one layer each: the first into `first_layer`, each next one into
// the layer above the last one used when that layer already holds data (at most 255). Stops at
// the first file that fails. The status line reads "<n> files imported". Returns the number of
// files read.
int import_gerber_files(const std::vector<CString>& paths, int first_layer);
