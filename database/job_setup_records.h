#pragma once
// The job file's setup records of the job's own settings: marker point (tag 4), current layer
// (5), copper-area options (6), view window (10), edit options (12), silkscreen options (14), DRC
// rules (15), netlist-export options (16), limit frames (26) and colour scheme (28).
//
// Each record has a payload builder (an empty payload means the record is not written) and a
// reader of its payload. Option blocks whose owners do not exist in the program (copper area,
// silkscreen, DRC rules, netlist export, the unnamed parts of the edit options and the first
// word of the colour scheme) are kept byte for byte in g_job_option_blocks, so that a job opened
// and saved again gives the same file. A reader ends the read through job_read_failed (error 100
// for a short payload, 95 for a count that does not fit it) and asks warning 65 for values it
// cannot use, which it then ignores. User-interface thread only.

#include "foundation/geometry_types.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

struct VIEW_WINDOW;

// One limit frame: two corners in database units.
struct LIMIT_FRAME {
    int32_t ax = 0, ay = 0, bx = 0, by = 0;
    bool operator==(const LIMIT_FRAME&) const = default;
};

struct JOB_OPTION_BLOCKS {
    bool marker_set = false;
    lPOINT marker;
    std::array<uint8_t, 8> copper_area{};   // first word a length
    std::array<uint8_t, 16> edit_options{}; // its word at +11 is the option store's: kept 0
    std::array<uint8_t, 12> silkscreen{};   // first two words lengths
    std::array<uint8_t, 52> drc_rules{};
    std::array<uint8_t, 64> netlist_export{};
    bool limit_frames_on = false;
    std::vector<LIMIT_FRAME> limit_frames;
    uint32_t colour_word0 = 0; // the scheme's colour 0, which the layer palette has no place for
};
extern JOB_OPTION_BLOCKS g_job_option_blocks;

// The Gerber import options that the edit-options record carries: +0 the interpretation flags,
// +1 the pick-and-load bits (bit 0: an open keeps the current options). The import settings
// point these at their own fields; while they are null the record's own bytes serve.
extern uint8_t* g_job_import_interpretation_flags;
extern uint8_t* g_job_pick_and_load_flags;
// Bit 0 of the pick-and-load bits.
bool job_open_keeps_options();

// Back to the state of a new job.
void reset_job_option_blocks();
// A change of units or resolution: the marker point, the limit frames, the edit options' frame
// point and the lengths of the kept blocks go with the job (a value the range cannot hold stays).
void scale_job_option_positions(double factor);
// What an open clears before it reads the records (unless it keeps the current options): the
// marker point, the copper-area and netlist-export options and the limit frames.
void clear_job_options_for_open(bool keep_options);

// Setup tags of this module.
enum : uint8_t {
    k_tag_copper_area = 6,
    k_tag_edit_options = 12,
    k_tag_silkscreen = 14,
    k_tag_drc_rules = 15,
    k_tag_netlist_export = 16,
};

// The payload of a tag of this module as the current job holds it; empty when the record is not
// written. Its positions and lengths are multiplied by `factor` (a file of a coarser resolution
// than the database's), rounded half away from zero. `job_option_tags_before_nets` lists the
// tags written after the D codes and before the net names, in file order.
std::vector<uint8_t> job_option_payload(uint8_t tag, double factor = 1.0);
inline constexpr uint8_t job_option_tags_before_nets[] = {4, 5, 6, 10, 15, 12, 14, 16};

// How one open reads these records.
struct OPTION_READ_CONTEXT {
    const char* file_name = "";
    double factor = 1.0;       // file lengths to database units (RESOLUTION for coarse files)
    bool keep_options = false; // option blocks, marker and limit frames are skipped
    bool keep_colours = false; // the colour scheme is skipped
    bool have_view = false;    // set by tag 10; the window is applied after the records
    VIEW_WINDOW* view = nullptr;
};
// Reads a payload of a tag of this module; false for any other tag.
bool read_job_option_record(uint8_t tag, const uint8_t* p, size_t n, OPTION_READ_CONTEXT& ctx);
// The payload size of tag 26 in a file without length fields (below version 2), from the n
// bytes left at `p`: -1 for a negative count; a size above n when the file is cut short.
int64_t limit_frames_unframed_length(const uint8_t* p, size_t n);
