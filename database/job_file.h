#pragma once
// The native job file (".bin"): saving the job or chosen layers of it, opening a saved job into
// the emptied database and importing one into the loaded job. The bytes: a header line, tagged
// setup records (layers, tools, D codes, job setup, nets) ended by tag 100 or 101, then the
// element section of groups (pads, traces, arcs, polygons, routing paths, step-and-repeat blocks)
// to the end of the file; numbers little-endian. Every failure is reported by number with the file's name;
// saving writes a temporary file that replaces the target only when everything was written.
// User-interface thread only.

#include "platform/CString.h"

#include <cstdint>
#include <vector>

class LAYER_CHOOSER_BASE;

// Bits of the save options.
enum JOB_SAVE_OPTION : uint8_t {
    JOB_SAVE_NETS = 1,           // tag 20, a net word after every item, end record 101
    JOB_SAVE_SR_BLOCKS = 2,      // step-and-repeat blocks as blocks (else their copies)
    JOB_SAVE_ONE_LAYER = 4,      // everything on layer 1, no layer records, no colours
    JOB_SAVE_SELECTED = 8,       // the selected table only
    JOB_SAVE_DISPLAYED = 16,     // displayed groups only
    JOB_SAVE_ELEMENTS_ONLY = 32, // no setup records after the layer records
    JOB_SAVE_TRANSFORMED = 64,   // positions, arcs and sizes through the current transform
    JOB_SAVE_HIGH_LAYERS = 128,  // keep layers above 99 in files below version 6
};

// Bits of the read flags of one open or import.
enum JOB_READ_FLAG : uint8_t {
    JOB_READ_IMPORT = 1,
    JOB_READ_PENDING = 2,
    JOB_READ_KEEP_OPTIONS = 4,
    JOB_READ_KEEP_COLOURS = 8,
    JOB_READ_NET_WORDS = 16,
};

// Job setup kept in the file besides the option store: the grid spacing (x, y; never 0).
struct JOB_SETUP {
    int32_t grid_x = 1;
    int32_t grid_y = 1;
    uint8_t plotter_resolution = 0;
    int32_t reference_start_layer = 0;
    // The file name (without folder) of the last job imported above layer 1.
    CString reference_name;
};
extern JOB_SETUP g_job_setup;

// Writes the chosen layers: version > 0 that version, else the lowest version that holds the
// data up to -version (asking about losses; a declined question writes nothing and shows
// "Aborted"). Mode 1 whole job, 4 without the header line (both in database units, whatever
// transform is installed). Modes 2 and 3 write the data file of the DRC module: the displayed
// elements (mode 3: those the selection frame holds) RESOLUTION times coarser, the end record
// right after the header, no nets, step-and-repeat blocks, polygons, paths or scratch groups
// (each kind is asked about; a refusal shows "Aborted" and writes nothing); when nothing is
// left the file is still written and error 21 (mode 3) or 32 is reported, answering false.
// g_job_written_counts holds the items written per kind. False when nothing was written; the
// file at `path` is then as it was.
bool save_job_file(const char* path, int version, uint8_t options, const LAYER_CHOOSER_BASE& layers,
                   int mode);
// Layers 1..255, automatic version up to 14, nets and blocks: milestones and AutoSave copies.
bool save_job_copy(const char* path);

// Loads a job file into the emptied database. On failure the error is reported, what was read
// stays loaded, and the caller must treat the job as untitled and modified (the partial job must
// never be saved over the file it came from); false.
bool open_job_file(const char* path, bool verbose);
// The same for a job-file image in memory (clipboard data, tests); `name` is used in messages.
bool open_job_image(std::vector<uint8_t> bytes, const char* name);

// Adds a job file's layers (file layer n to layer n + first_layer - 1) and elements (moved by
// dx, dy) to the loaded job; D codes are matched or added by aperture. Unless into_pending the
// undo stack is cleared first, and afterwards the view shows the extents of the data and the
// document is told that the data changed; into_pending leaves the elements in the pending
// tables 2 and 3 for the caller to commit. Above layer 1 the file is the reference
// (g_job_setup's reference start layer and name). The file's tools come
// with its drill D codes: a tool whose number the job uses for another tool gets the first
// unused number (the status line then shows the renumbering).
bool import_job_file(const char* path, int first_layer, int dx, int dy, bool verbose,
                     bool into_pending, bool with_layer_descriptors);

// The same import from a job-file image in memory (pasted elements), without layer descriptors
// and without the "Importing job" announcement; `name` is used in messages.
bool import_job_image(std::vector<uint8_t> bytes, const char* name, int first_layer, int dx,
                      int dy, bool into_pending);
// save_job_file's whole-job write (mode 1) of the given version into memory: `image` receives
// the bytes exactly as a file would hold them. False (reported) when the write failed.
bool save_job_image(std::vector<uint8_t>& image, int version, uint8_t options,
                    const LAYER_CHOOSER_BASE& layers);

// The number of items written per element kind by the last save (pads, traces, arcs, ...).
extern int g_job_written_counts[8];
// The coordinate flags word of the last file read (bit 0: full resolution).
extern uint32_t COORDINATE_FLAGS;
// The version of the last file written or read.
int last_job_file_version();
