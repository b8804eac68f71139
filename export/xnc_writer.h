#pragma once
// The XNC writer: drill and rout data as Excellon-style files with Gerber X2 file attributes in
// comments, one file per group of NC data (plated holes, non-plated holes, rout paths; via
// layers further split by the board layers they span). Coordinates are decimal numbers in the
// database's unit system; step-and-repeat copies are written one by one. Every file goes
// through the output-file protocol (a failed file keeps the old one). User-interface thread
// only.

#include "platform/CString.h"

#include <map>
#include <string>
#include <vector>

struct REGION;
struct SR_BLOCK;

// One element group with the step-and-repeat blocks around it (outermost first).
struct XNC_GROUP {
    const REGION* group = nullptr;
    std::vector<const SR_BLOCK*> stack;
};

// The NC groups of the layers by key ("plated", "nonplated", "rout", "plated.2-3", ...), keys in
// string order, groups in the order met. Holes whose plating is not known (tools unmapped, or
// Plated only by the reader's default, on a layer that does not say it) are the group "drill".
// Throws KRV_EXCEPTION "Non NC item found in layer %d" for a group without an NC tool.
std::map<std::string, std::vector<XNC_GROUP>> group_nc_elements(const std::vector<int>& layers);

// The FileFunction value of a group key in a job of `copper_count` copper layers (the board's
// stack, COPPER_STACK), as the file's attribute line and the job file give it:
// "Plated,1,4,PTH", "NonPlated,1,4,NPTH", a span key "Plated,2,3,Buried" (PTH through the
// board, Blind from an outer layer). Empty, and no attribute line written, where the value
// would be a guess: rout groups (a rout tool has no plating), "drill" groups (holes of unknown
// plating), a job without copper layers, a span that leaves the stack.
std::string xnc_file_function(const std::string& key, int copper_count);

// The file name of a group key: the job name's stem + "." + key + ".xnc".
CString xnc_file_name(const CString& job_name, const std::string& key);

// Writes one file; false when it could not be written (the old file is kept) or the user refused
// to replace it.
bool write_xnc_file(const CString& path, const std::string& key,
                    const std::vector<XNC_GROUP>& groups);

// File > Export > XNC: every group of the active drill layers into the folder, named after the
// job; an information box lists the files. Throws KRV_EXCEPTION "No NC data found in visible
// layers" when there is nothing to write, USER_CANCEL_EXCEPTION when an overwrite is refused.
// Returns the paths written.
std::vector<CString> export_xnc(const CString& folder, const CString& job_name);

// The X2 export's drill layer: one file per group of the layer, named after `path` (its stem +
// "." + key + ".xnc"), replacing existing files. Returns the paths written; stops at the first
// file that fails (error reported). `file_functions`, when given, receives the FileFunction
// value of each file written, in the same order.
std::vector<CString> export_layer_xnc(const CString& path, int layer,
                                      std::vector<std::string>* file_functions = nullptr);
