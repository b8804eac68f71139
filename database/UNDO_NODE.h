#pragma once
// One step of the undo stack: copies of the elements a command removed or changed (before
// images), copies of the elements it created or changed (after images), at most one typed
// payload for a change that is no element change, and the apertures that the saved elements'
// D code slots had when they were saved. The node owns all of it.

#include "database/APERTURE.h"
#include "database/LAYER_DATA.h"
#include "database/TOOL_TABLE.h"

#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <vector>

// Per layer, the saved sublayers, groups and items: the structures of the element tables, owned
// by the undo node. Lookup moves the found record to the front.
class LAYER_DATA_LIST {
public:
    LAYER_DATA_LIST() = default;
    ~LAYER_DATA_LIST();
    LAYER_DATA_LIST(const LAYER_DATA_LIST&) = delete;
    LAYER_DATA_LIST& operator=(const LAYER_DATA_LIST&) = delete;

    // The record of a layer, created at the front when missing; the found one moves to the front.
    LAYER_DATA& get(int layer);
    bool empty() const { return layers_.empty(); }
    std::list<LAYER_DATA>& layers() { return layers_; }
    void clear();

private:
    std::list<LAYER_DATA> layers_;
};

// A D code as the undo stack keeps it: its number and a deep copy of its aperture.
struct UndoDcode {
    int32_t number = 0;
    APERTURE aperture;
};

enum UndoPayload : int8_t {
    k_undo_no_payload = -1,
    k_undo_layer_offsets = 0,   // 256 x {i32 x, i32 y}; x = +/-2147483647 for layers not moved
    k_undo_layer_swap = 1,      // {i32 a, i32 b}
    k_undo_sr_created = 2,      // {i32 block id}
    k_undo_sr_params = 3,       // {i32 block id, SR_PARAMS before}
    k_undo_absolute_origin = 4, // {i32 x, i32 y}
    k_undo_layer_flags = 5,     // LAYER_FLAGS_SNAPSHOT
    k_undo_dcodes = 6,          // the saved D codes (dcodes below)
    k_undo_combined = 7,        // LAYER_CHOOSER_BASE (36 bytes)
    k_undo_separated = 8,       // two LAYER_CHOOSER_BASE
    k_undo_layer_drag = 9,      // {i32 a, i32 b}
    k_undo_made_positive = 10,  // LAYER_CHOOSER_BASE
    k_undo_dcode_centre = 11,   // recorded as type 6 with one D code
    k_undo_descriptors = 12,    // layer_descriptors_image (variable length)
    k_undo_element_order = 13,  // the element order before a reordering (variable length)
};

// The NC tool table's saved part (what a job file keeps of it): diameters, types (and which are
// defaults), parameters.
struct UndoToolTable {
    int32_t diameters[256] = {};
    uint8_t types[256] = {};
    uint8_t type_defaulted[256] = {};
    TOOL_PARAMS params[256];
};

struct UNDO_NODE {
    uint32_t memory = 0; // bytes charged to this step
    std::vector<uint8_t> payload;
    int8_t payload_type = k_undo_no_payload;
    LAYER_DATA_LIST after;
    LAYER_DATA_LIST before;
    // Payload type 6.
    std::vector<UndoDcode> payload_dcodes;
    // Slot -> the D code it held when an element of that slot was first saved in this step.
    std::map<int32_t, UndoDcode> slot_dcodes;
    // What the step did to the D-code and tool tables, found by comparing them with their state
    // when the step opened: the D codes it defined (deleted again by undo when unused), the ones
    // it changed or deleted (as they were) and the tool table as it was when any tool changed.
    std::vector<int32_t> created_dcodes;
    std::vector<UndoDcode> changed_dcodes;
    std::unique_ptr<UndoToolTable> tools;

    bool has_layer_data() const { return !after.empty() || !before.empty(); }
    bool has_table_changes() const {
        return !created_dcodes.empty() || !changed_dcodes.empty() || tools != nullptr;
    }
};

// Payload byte counts by type (type 6 is 64 per D code plus 64).
int undo_payload_size(int type);
