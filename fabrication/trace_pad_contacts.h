#pragma once
// Where the traces of a layer touch the pads of one D code. The pads (collect_pads into
// g_candidate_table) are grown by half the trace width into zones; every trace segment of the
// walked layer gives the points where it enters and leaves a zone (only the outermost of
// overlapping zones count), kept in g_contacts per trace and indexed by trace. Callers walk the
// contacts or turn them into the trace pieces outside the pads, or points and short segments at
// them. Arcs are cut into chords first or refused. Callers that collect their own pads and
// segments (filleting) fill g_candidate_table themselves, set the zone per trace width with
// set_trace_zone, feed add_segment_contacts and close the list with close_contacts.
// User-interface thread only.

#include "database/DBP.h"
#include "fabrication/shape_records.h"
#include "foundation/geometry_types.h"

#include <cstdint>
#include <functional>
#include <vector>

// Pad zone classes: 0 round, 1 rectangle, 2 oblong along X, 3 oblong along Y, 9 not supported.
enum : uint8_t {
    PAD_ZONE_ROUND = 0,
    PAD_ZONE_RECTANGLE = 1,
    PAD_ZONE_OBLONG_X = 2,
    PAD_ZONE_OBLONG_Y = 3,
    PAD_ZONE_UNSUPPORTED = 9,
};
extern uint8_t g_pad_zone_class;
extern lPOINT g_pad_half_extent;
extern int32_t g_trace_slot;
extern int32_t g_trace_half_width;
extern int32_t g_zone_margin;
extern int32_t g_contact_offset;

struct PAD_ZONE {
    int32_t hx = 0, hy = 0;
    int32_t core_x = 0, core_y = 0;
    int32_t radius = 0;
    double radius_squared = 0;
    lPOINT centre{0, 0};
};
extern PAD_ZONE g_pad_zones[2]; // plain, grown by the margin

// The kinds of contact.
enum : int32_t { CONTACT_ENTRY = 0, CONTACT_EXIT = 1, CONTACT_COVERED = 2 };

struct INT_P {
    lPOINT at;     // the contact (a covered marker: the segment start)
    lPOINT seg_p1; // the segment, ordered
    lPOINT seg_p2;
    DBP element;          // the trace
    DBP pad;              // the pad (empty for a covered marker)
    lPOINT pad_at{0, 0};  // the pad's position
    int32_t dcode_slot = 0;
    int32_t kind = 0;   // 0 enters a zone, 1 leaves one, 2 covered
    uint32_t piece = 0; // the caller's number of the segment; runs also split where it changes
};
// The contacts of the layer last walked; when not empty it ends with a terminating record
// (at.x = 0x7FFFFFFF).
extern std::vector<INT_P> g_contacts;
struct CONTACT_INDEX_ENTRY {
    DBP element;
    size_t first; // index of its first contact in g_contacts
};
extern std::vector<CONTACT_INDEX_ENTRY> g_contact_index;
extern uint32_t g_traces_with_contacts;
extern uint32_t g_contact_emissions;
extern uint32_t g_item_count;

// Sets the zone class from the aperture of g_current_slot[0]; false for class 9.
bool classify_pad_zone(bool strict);
// The same with the pad taken as the shape `shape` (a shape code), its size still that of
// g_current_slot[0]'s aperture.
bool classify_pad_zone(bool strict, int shape);
// The zone for a trace group (error 80 for a rectangular trace aperture, 50 for an undefined
// one, both ending the operation); false refuses the group.
bool prepare_trace_zone(const REGION& group);
// The zone for traces of D code `slot` and that half width (no checks of the trace aperture);
// puts g_zone_margin and g_contact_offset back to 0. False when the zone is empty.
bool set_trace_zone(int32_t slot, int32_t half_width);
bool point_in_pad_zone(lPOINT point, bool grown);
bool point_in_pad_zone_at(lPOINT point, int32_t centre_x, int32_t centre_y);

// Orders a segment's ends in the global point order chosen for it (x then y when |dx| >= |dy|).
void order_segment(END_PTS& segment);
// The contacts of one trace segment of `element` with the pads of g_candidate_table; `piece`
// tells segments of one element apart where each is to be a run of its own.
void add_segment_contacts(END_PTS segment, const DBP& element, uint32_t piece = 0);
// Ends the contacts added (the terminating record) and, when asked, builds the index by trace.
// False (and nothing appended) when there are none.
bool close_contacts(bool build_index);

// Walks the layers that next_layer hands out (starting from next_layer(-1), ending at a negative
// layer); next_layer is where the caller consumes the contacts of the layer just walked. With no
// function only frees the contacts. Arcs become chords when allowed, else error 81 ends the
// operation. True when the last layer walked had contacts.
bool find_trace_pad_contacts(const std::function<int(int)>& next_layer, bool build_index,
                             bool allow_arcs);
void free_contacts();

// The first contact of a trace (index search), or null.
const INT_P* first_contact_of_element(const DBP& element);
// The first record after this one with another element.
const INT_P* next_contact_run(const INT_P* record);
void for_each_contact_run(const std::function<const INT_P*(const INT_P*)>& function);

// Mode 0: the trace pieces outside the pads; 1: points at the pads; 2: short segments at the
// pads. Each emission (a point gives p1 = p2) goes to the function. Returns the end of the run,
// or null when nothing was emitted (see the .cpp for the counting rules).
const INT_P* emit_trace_pieces(const INT_P* run, const lPOINT* offsets, int mode,
                               const std::function<void(const END_PTS&)>& function);
// The trace pieces outside the pads (mode 0 above) of the walk's current element
// (g_walk_cursor), every run of it in turn (an arc's chords are runs of their own); the walk
// cursor and the current element value are put back afterwards. False when the trace has no
// contacts or nothing was emitted.
bool process_current_trace_contacts(const std::function<void(const END_PTS&)>& function);
// The same, each emission with the contact it comes from (mode 0: the first contact of its
// segment).
const INT_P* emit_contact_pieces(const INT_P* run, const lPOINT* offsets, int mode,
                                 const std::function<void(const END_PTS&, const INT_P&)>& function);
