#pragma once
// The D-code table of the loaded job: 10000 slots of DIX_DESC plus slot 10000, a sentinel that is
// never allocated and stands for "no D code" everywhere. Elements refer to D codes by slot;
// entries never move while they exist. A sorted index maps D-code numbers (4..99999) to slots.
// Process-wide, user-interface thread only. Errors are reported through the numbered error
// table and the operation returns false, null, 0 or the sentinel slot.

#include <cstdint>
#include <functional>
#include <set>

#include "database/APERTURE.h"

inline constexpr int k_dcode_slots = 10000;
inline constexpr int k_no_dcode_slot = 10000;
inline constexpr int k_min_dcode_number = 4;
inline constexpr int k_max_dcode_number = 99999;

struct DIX_DESC {
    int32_t number = 0; // 0 marks a free slot
    uint32_t markers = 0;
    uint32_t flashes = 0;
    uint32_t traces = 0;
    uint32_t arcs = 0;
    APERTURE aperture;
    DIX_DESC* transcode_link = nullptr;

    bool is_used() const { return flashes || traces || arcs; }
    void set_aperture(const APERTURE& aperture);
    // "D%d %s" with the number and the aperture's description.
    CString describe() const;
};

struct DcodeIndexPair {
    int32_t number;
    int32_t slot;
};

// Ends the sorted index.
inline constexpr DcodeIndexPair k_dcode_index_terminator = {0x7fffffff, k_no_dcode_slot};

class DCODE_TABLE {
public:
    // As a cleared table: D10, undefined, in slot 0. Made when the program is compiled: the
    // process-wide table is constant-initialised, so that the start neither runs a constructor
    // over its 10001 entries nor touches its 700 KB before the first D code is read.
    constexpr DCODE_TABLE() {
        entries[k_no_dcode_slot].aperture.shape = k_shape_none;
        entries[0].number = 10;
        index[0] = {10, 0};
        index[1] = k_dcode_index_terminator;
        count = 1;
    }
    DIX_DESC entries[k_dcode_slots + 1];
    // count pairs sorted by number, then the terminator {0x7fffffff, 10000}.
    DcodeIndexPair index[k_dcode_slots + 1] = {};
    int count = 0;

    int slot_of(const DIX_DESC* entry) const {
        return entry ? static_cast<int>(entry - entries) : k_no_dcode_slot;
    }
    // The entry that holds this aperture, or null when it is no table aperture.
    DIX_DESC* entry_of_aperture(const APERTURE* aperture);
};

extern DCODE_TABLE g_dcode_table;

struct DcodePair {
    int32_t number = 0;
    int32_t slot = k_no_dcode_slot;
};
extern DcodePair g_active_dcode;
extern int g_current_dcode_slot;
extern int g_new_element_dcode;
extern int g_fill_dcode_interior;
extern int g_dcodes_changed;

bool check_dcode_number(int number);
DIX_DESC* find_dcode(int number);
APERTURE* find_dcode_aperture(int number);
int dcode_slot_of(int number);
int dcode_index_position(int number);
int first_dcode_number();
bool dcode_unused(int number);
bool dcode_has_size(int number);
bool dcode_slot_is_blanked(int slot);
// The aperture of a D-code slot; null for slot 10000 (no D code) and outside the table.
const APERTURE* aperture_of_slot(int32_t slot);

int find_or_add_dcode_slot(int number);
bool get_or_create_dcode(int* slot, int number);
DIX_DESC* get_or_create_dcode_rec(int number);
DIX_DESC* allocate_dcode_entry(int number);
void index_insert(int number, DIX_DESC* entry);
bool define_dcode(const APERTURE& aperture, int number);
bool redefine_dcode(int number, const APERTURE& aperture);
void remove_dcode(DIX_DESC* entry);
bool free_dcode_if_unused(int slot);
void clear_dcode_table();
void drop_placeholder_dcode();

int delete_dcodes_by_markers(uint32_t mask, uint32_t value);
int delete_unused_dcodes_in_set(const std::set<int>& numbers);
int delete_unused_dcodes_where(const std::function<bool(const DIX_DESC&)>& predicate);
int keep_only_dcodes_in_set(const std::set<int>& numbers);

struct DcodeIter {
    int position = 0;
    DIX_DESC* entry = nullptr;
};
void dcode_iter_seek(DcodeIter& it, int number);
bool dcode_iter_next(DcodeIter& it);
bool dcode_iter_next_flagged(DcodeIter& it, uint32_t mask);
bool dcode_iter_next_used(DcodeIter& it);
void dcode_pair_from_slot(DcodePair& pair, int slot);
void for_each_dcode(const std::function<void(DIX_DESC&)>& fn);
void clear_dcode_flags(uint32_t mask);
void clear_all_dcode_flags();

int next_free_dcode_number(int request);
int next_free_or_unused_dcode_number(int request);
int first_unused_dcode_number_from(int request);
int neighbour_free_dcode_number(int number);

// Matching modes of find_or_make_dcode (see the .cpp for the table).
int find_or_make_dcode(const APERTURE& aperture, int mode, int start, int32_t tolerance);
DIX_DESC* find_identical_dcode(const APERTURE& aperture, int start, uint32_t mask);
int find_or_make_dcode_for(const APERTURE& aperture, int mode, int start, int32_t tolerance,
                           int32_t snap_step, bool quiet);
bool get_dcode_slot_for(int* slot, const APERTURE& aperture, int mode, int start, bool quiet);
bool get_fill_dcode_slot(int start, int kind, int identifier);
int get_default_fill_dcode(int start);
bool select_aperture_dcode(int mode, const APERTURE& aperture);
DIX_DESC* select_current_dcode(DcodePair& pair, int number);

// Where a failure to find a D code goes when the caller keeps going: the text is handed on.
class IDcodeMessageSink {
public:
    virtual ~IDcodeMessageSink() = default;
    virtual void message(const char* format, const char* text) = 0;
};
int dcode_for_aperture_or_fail(const APERTURE& aperture, int start, IDcodeMessageSink* sink);
void define_generated_dcode(int slot, const APERTURE& aperture);
