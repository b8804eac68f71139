#pragma once
// Components as text for assembly tools: the program's own pick-and-place file (tab-separated
// rows REFDES, MFGPN, FOOTPRINT, LOCATIONX, LOCATIONY, SIDE, ORIENTATION, DNP, then the Units,
// CultureName and AttachedLibraryName lines; the packages travel beside it as a package file)
// and the centroid file for assembly machines. User-interface thread only.

#include "platform/CString.h"

#include <vector>

namespace KRV {

class IUserMessages;

// Reads a pick-and-place file: the attached package file (beside the file only) and the rows
// go into a temporary store; once the whole file is read and the component layers are found,
// the packages are merged into g_packages and the components put on new layers "Top
// Components" and "Bottom Components" in one undo step. `missing` receives the footprint names
// that neither the store nor the library knew (they get the default package). Throws
// std::runtime_error ("Cannot read: ", "Invalid pick and place file:..." and the others of the
// format); the job and g_packages are then unchanged.
void import_pick_and_place(const char* path, std::vector<CString>* missing);

// Writes the package store to the same name with the extension krvpkg, then the rows of every
// component (each step-and-repeat copy its own row). Throws when a file cannot be written; the
// old file then stays.
void export_pick_and_place(const char* path);

// The centroid file: a header and one line per visible component (each step-and-repeat copy its
// own line) with the separator. The first component not on a top component layer asks the
// warning "Bottom components found"; declining throws and leaves the old file as it was.
void write_centroid_file(const char* path, char separator, IUserMessages& messages);

} // namespace KRV
