#pragma once
// Sorted element records: the pads (or pads and traces, or the elements of a shape file) of one
// layer reduced to small fixed-size records in one contiguous table between two sentinels, sorted
// and searched by binary search. Used by the pad and trace contact finder, single-shape
// conversions, unused pads and filleting. Records never own elements; `link` is the element's
// handle (or, in a model table, the candidate record matched to it). User-interface thread only.

#include "database/DBP.h"
#include "foundation/geometry_types.h"

#include <cstdint>
#include <functional>
#include <vector>

struct SHAPE_REC {
    lPOINT p1{0, 0};     // pad position, or first end of a segment or arc
    lPOINT p2{0, 0};     // second end (pads: p1, or 0 from make_element_rec)
    lPOINT centre{0, 0}; // arc centre; 0 for pads and segments
    DBP link;            // the element (candidate tables) or the matched candidate's element
    int32_t dcode_slot = 0;
    uint8_t state = 0; // 0 free, 1 used, 8 anchor of a match / pad touched by a trace
    uint8_t kind = 0;  // 0 pad, 1 segment, 2 arc, 3 arc with exchanged ends
};

using SHAPE_REC_COMPARE = int (*)(const SHAPE_REC& a, const SHAPE_REC& b);

// Three-way comparators (-1, 0, 1).
int compare_points(const SHAPE_REC& a, const SHAPE_REC& b); // p1 x, then p1 y
int compare_points_then_link(const SHAPE_REC& a, const SHAPE_REC& b);
int compare_y_then_x(const SHAPE_REC& a, const SHAPE_REC& b);
int compare_links(const SHAPE_REC& a, const SHAPE_REC& b);

// The sentinels' x: every valid coordinate lies strictly between them.
constexpr int32_t k_leading_sentinel_x = -1073741824;  // 0xC0000000
constexpr int32_t k_trailing_sentinel_x = 1073741823; // 0x3FFFFFFF

class SHAPE_REC_TABLE {
public:
    // Frees the records and appends the leading sentinel; returns 0.
    int begin();
    // Appends the trailing sentinel; returns the record count.
    int end();
    // Appends a real record (between begin and end).
    void append(const SHAPE_REC& record) { records_.push_back(record); }
    // Removes every record after the given one, the trailing sentinel included; returns the
    // stored records minus two.
    int truncate_after(const SHAPE_REC* record);
    // Keeps, in order, the real records whose state is at least `minimum_state`, then the
    // trailing sentinel; returns the new count.
    int compact(uint8_t minimum_state);
    // Stores the comparator and sorts the real records with it. Records at the invalid point (or
    // beyond the sentinels) are dropped first: they would sort past the trailing sentinel and
    // let the scans that rely on it run off the table.
    void sort(SHAPE_REC_COMPARE compare);
    void sort_by_link() { sort(compare_links); }
    // Binary search of the real records with the stored comparator; null when absent.
    SHAPE_REC* find(const SHAPE_REC& key);
    // Frees everything (no sentinels left).
    void free();

    // Number of real records (stored minus the two sentinels; 0 without sentinels).
    int count() const;
    bool has_sentinels() const { return records_.size() >= 2; }
    // The leading sentinel, the first real record, ... ; the table must have been begun.
    SHAPE_REC* data() { return records_.data(); }
    const SHAPE_REC* data() const { return records_.data(); }
    size_t stored() const { return records_.size(); }
    SHAPE_REC& operator[](size_t i) { return records_[i]; }
    const SHAPE_REC& operator[](size_t i) const { return records_[i]; }
    SHAPE_REC_COMPARE comparator() const { return compare_; }

private:
    std::vector<SHAPE_REC> records_;
    SHAPE_REC_COMPARE compare_ = nullptr;
};

extern uint8_t g_frame_only;
extern SHAPE_REC_TABLE g_candidate_table;
extern SHAPE_REC_TABLE g_shape_tables[3]; // old shape (the model), new shape, model outline
extern int32_t g_current_slot[2];         // slot collected or analysed; slot of the new shape

// Two records such that exactly the records strictly between them have lo <= p1.x <= hi. The
// table must be sorted by compare_points or compare_points_then_link and hold its sentinels.
std::pair<SHAPE_REC*, SHAPE_REC*> candidates_in_x_range(SHAPE_REC_TABLE& table, int32_t lo,
                                                        int32_t hi);
std::pair<SHAPE_REC*, SHAPE_REC*> candidates_in_x_range(int32_t lo, int32_t hi);
// Calls the function with every real record of g_candidate_table in table order.
void for_each_candidate(const std::function<void(SHAPE_REC&)>& function);
void sort_candidates();

// A zeroed record for the element under the walk cursor (copy offset applied): a pad gives p1 =
// its position; a trace its two ends; link = the element.
SHAPE_REC make_element_rec();

// Collects the pads of slot g_current_slot[0] of the operation's layers into g_candidate_table,
// sorted by compare_points_then_link (restricted to the reference frame when g_frame_only is
// set). With collect false only frees the table. True when at least one pad was collected. A
// failing walk abandons the operation (abort_operation).
bool collect_pads(bool collect);

// Leaves the running operation for its recovery point with the code, which the guarded operation
// reports as a numbered error.
[[noreturn]] void abort_shape_operation(int code);

// Per-kind append callbacks of collect_element_recs (null: kind not collected); each reads the
// element under the walk cursor and appends its own records.
struct ELEMENT_REC_CALLBACKS {
    std::function<void()> pad, trace, arc, polygon;
};
// Begins g_candidate_table, walks the operation's layers with the filter and callbacks, ends the
// table; returns the count. Does not sort.
int collect_element_recs(bool frame_only, const ELEMENT_REC_CALLBACKS& callbacks,
                         const std::function<bool(REGION*)>& filter);
