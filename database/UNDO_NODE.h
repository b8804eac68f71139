#pragma once
// One step of the undo stack: copies of the elements a command removed or changed (before
// images), copies of the elements it created or changed (after images), at most one typed
// payload for a change that is no element change, and the apertures that the saved elements'
// D code slots had when they were saved. The node owns all of it.

#include "database/APERTURE.h"
#include "database/LAYER_DATA.h"

#include <cstdint>
#include <list>
#include <map>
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
struct UNDO_DCODE {
    int32_t number = 0;
    APERTURE aperture;
};

enum UNDO_PAYLOAD : int8_t {
    UNDO_NO_PAYLOAD = -1,
    UNDO_LAYER_OFFSETS = 0,   // 256 x {i32 x, i32 y}; x = +/-2147483647 for layers not moved
    UNDO_LAYER_SWAP = 1,      // {i32 a, i32 b}
    UNDO_SR_CREATED = 2,      // {i32 block id}
    UNDO_SR_PARAMS = 3,       // {i32 block id, SR_PARAMS before}
    UNDO_ABSOLUTE_ORIGIN = 4, // {i32 x, i32 y}
    UNDO_LAYER_FLAGS = 5,     // LAYER_FLAGS_SNAPSHOT
    UNDO_DCODES = 6,          // the saved D codes (dcodes below)
    UNDO_COMBINED = 7,        // LAYER_CHOOSER_BASE (36 bytes)
    UNDO_SEPARATED = 8,       // two LAYER_CHOOSER_BASE
    UNDO_LAYER_DRAG = 9,      // {i32 a, i32 b}
    UNDO_MADE_POSITIVE = 10,  // LAYER_CHOOSER_BASE
    UNDO_DCODE_CENTRE = 11,   // recorded as type 6 with one D code
};

struct UNDO_NODE {
    uint32_t memory = 0; // bytes charged to this step
    std::vector<uint8_t> payload;
    int8_t payload_type = UNDO_NO_PAYLOAD;
    LAYER_DATA_LIST after;
    LAYER_DATA_LIST before;
    // Payload type 6.
    std::vector<UNDO_DCODE> payload_dcodes;
    // Slot -> the D code it held when an element of that slot was first saved in this step.
    std::map<int32_t, UNDO_DCODE> slot_dcodes;

    bool has_layer_data() const { return !after.empty() || !before.empty(); }
};

// Payload byte counts by type (type 6 is 64 per D code plus 64).
int undo_payload_size(int type);
