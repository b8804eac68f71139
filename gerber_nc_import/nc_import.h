#pragma once
// The NC road of the import dispatcher: one drill or rout program read into one layer of the
// element database through the NC reader and the import sink, with the user's drill settings
// and the Data Format options, and the outcome on the status line.

#include "gerber_nc_import/NCImport.h"
#include "gerber_nc_import/file_type_guess.h"

class IImportSink;

// The reader's settings from the drill settings and the import option flags (keep the given
// format, renumber every tool).
NC_READER_SETTINGS nc_reader_settings(const NC_DRILL_SETTINGS& drill, uint32_t import_flags);

// Reads `text` (a whole NC program named `name` in messages) into `sink`. The texts of the file
// and the transcoding report come back in `reader`. True
// when the file was read to its end; false when it was abandoned (the message has been given:
// a declined warning, a missing digit, a coordinate out of range, coordinates in the header).
// origin: database units subtracted from every point (the reader offset).
bool read_nc_program(NCImport& reader, const std::string& text, const CString& name,
                     IImportSink& sink, double origin_x = 0, double origin_y = 0);

// Reads the NC file at `path` into `layer` of the unselected table through g_import_sink with
// g_nc_import_options and g_nc_drill_settings; a program that follows an end of program goes
// to the next layer (see ImportSink::start_new_layer). Canned texts become text blocks in the
// matrix fonts; the status line counts those that could not be placed. False when the file could
// not be opened or was abandoned (reported); a KRV_EXCEPTION passes through when a tool cannot be
// renumbered or no layer is left for a further program.
// Every layer the program fills that held no data before is named layer_name (null: the file's
// name without its folder). A guessed-type import hands over the dialect and number format its
// guess found (kept when the guess was certain) and the reader offset.
bool import_nc_file(const CString& path, int layer, const char* layer_name = nullptr,
                    const GUESSED_READ& guessed = {});

// The largest serial number of the routing paths in the unselected and selected tables (0 when
// there are none), for init_rout_path_numbering before a run of imports.
int32_t largest_rout_path_number_in_job();
