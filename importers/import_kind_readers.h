#pragma once
// The readers behind the import kinds of the other importers: 2 HPGL, 3 DPF, 4 ODB++, 5 bitmap,
// 12 DXF, 13 PDF as vector, 14 IPC-2581 and 15 GDS-TXT. A command or an automation member that
// names the kind reads the file with that kind's reader, whatever the file's content looks like
// (only the guessed-type roads guess), and calls the reader itself: GDS-TXT with the options of
// its dialog, ODB++ by the legacy setting of its dialog, PDF page by page through its
// translation (importers/pdf_translate).
//
// Process-wide database state: user-interface thread only. Each reader reports its own
// failures; a user abort passes through as USER_CANCEL_EXCEPTION.

#include "foundation/geometry_types.h"
#include "platform/CString.h"

#include <functional>
#include <vector>

using IMPORT_KIND_READER = std::function<bool(const CString& path, int first_layer)>;

// The kind's name in messages ("HPGL", "DXF", ...); "?" for a kind not listed above.
const char* import_kind_name(int kind);
// The reader of a kind; empty for a kind not listed above (Gerber, NC and the netlists are read
// by roads of their own).
IMPORT_KIND_READER import_kind_reader(int kind);

// Reads the files with the kind's reader: the first onto first_layer (0: the layer above the
// highest layer in use, as the import dispatcher places a file), every further one (these
// readers may fill several layers) onto the first free layer above it. Stops at the first file
// that fails, what earlier files read staying in the job. A kind without a reader reports error
// 97 ("%s: Unknown file type") with the first file; no free layer left reports error 158.
// True when every file was read. An origin other than (0, 0) moves what each file read by it
// once the file is read (a file whose data it would push out of the coordinate range stays
// where it was, and the reading stops there).
bool import_files_of_kind(int kind, const std::vector<CString>& files, int first_layer,
                          lPOINT origin = lPOINT());
