#pragma once
// The walks over the element tables. Order of visits everywhere: layers ascending (the walk over
// the selection descending), sublayers ascending, REGIONs in list order (newest first), items in
// list order, step-and-repeat copies from (nx - 1, ny - 1) down to (0, 0) with the x index
// outermost. The walks share process-wide state (the cursor, the copy offset, the stack of
// entered blocks); a callback may start a nested walk, which restores offset and stack but
// overwrites the cursor. Exceptions from callbacks pass through unless a walk says otherwise;
// offsets and the stack are restored as they pass.

#include "database/ELEMENT_TABLE.h"
#include "database/LAYER_CHOOSER_BASE.h"

#include <vector>

struct SR_OFFSET {
    int32_t x = 0, y = 0;
    void set_copy(int32_t base_x, int32_t base_y, int i, int j, const SR_BLOCK& block) {
        x = base_x + i * block.dx;
        y = base_y + j * block.dy;
    }
};
extern SR_OFFSET CURRENT_SR_OFFSET;

// One entered step-and-repeat block: its repeat fields and id, and the payload it led to.
struct SR_PTR {
    int32_t nx = 1, ny = 1, dx = 0, dy = 0, block_id = 0;
    LIST_HOLDER* cached = nullptr;
};

class SR_STACK {
public:
    void push_block(const SR_BLOCK& block);
    void push(const SR_PTR& entry) { entries_.push_back(entry); }
    // Throws std::invalid_argument on an empty stack (pushes and pops always pair).
    void pop();
    bool empty() const { return entries_.empty(); }
    int size() const { return static_cast<int>(entries_.size()); }
    SR_PTR& operator[](int i) { return entries_[static_cast<size_t>(i)]; }
    const SR_PTR& operator[](int i) const { return entries_[static_cast<size_t>(i)]; }
    void release() { std::vector<SR_PTR>().swap(entries_); }
    // The product of nx * ny over the entries (1 when empty).
    int64_t copy_count() const;
    void remove_trivial();

private:
    std::vector<SR_PTR> entries_;
};
extern SR_STACK SR_STACK_ARRAY;

extern TEXT_BLOCK* g_current_text_block;
// Bit 0: the walk ran to its end; bit 1: a step-and-repeat block was met; bit 2: a text block.
extern uint32_t g_walk_flags;
extern uint8_t g_source_table;
extern uint8_t g_target_table;

using WALK_REGION_FN = bool (*)(void* context);
using WALK_ITEM_FN = bool (*)(void* context);
using WALK_LEAF_FN = bool (*)(REGION* region, void* context);

// Item walks: every item of every leaf group, with the cursor set; blocks expanded when asked.
// The item callback steers the walk through g_walk_cursor.item (see the .cpp).
bool walk_region_list(LIST_HOLDER* holder, WALK_REGION_FN region_cb, WALK_ITEM_FN item_cb,
                      void* context, bool into_blocks);
bool walk_table_items(ELEMENT_TABLE& table, WALK_REGION_FN region_cb, WALK_ITEM_FN item_cb,
                      void* context, bool into_blocks);
bool walk_layer_set_one_table(ELEMENT_TABLE& table, const LAYER_CHOOSER_BASE& set,
                              WALK_REGION_FN region_cb, WALK_ITEM_FN item_cb, void* context,
                              bool into_blocks);
bool walk_layer_set_items(ELEMENT_TABLE& table, const LAYER_CHOOSER_BASE& set,
                          WALK_REGION_FN region_cb, WALK_ITEM_FN item_cb, void* context,
                          bool into_blocks);
// Every item of a layer's leaf groups, blocks entered without copy offsets.
bool layer_walk_items(LAYER_DATA& layer, WALK_ITEM_FN item_cb, void* context);

// Group walks. Mode bit 0: enter step-and-repeat blocks; bit 1: expand their copies; bit 2
// (with bit 1): visit only one copy of those whose offsets from the block's first copy fall in
// the same cell of g_sr_copy_cells (the copies that a drawing puts on the same pixels).
constexpr int SR_ENTER = 1;
constexpr int SR_EXPAND = 3;
constexpr int SR_EXPAND_DISTINCT = 7;
// Cells per database unit along x and y for SR_EXPAND_DISTINCT (a drawing's pixel scale); a
// value of 0 or less makes every copy distinct.
struct SR_COPY_CELLS {
    double x = 0.0, y = 0.0;
};
extern SR_COPY_CELLS g_sr_copy_cells;
// The copy indexes, from n - 1 down to 0, of which SR_EXPAND_DISTINCT visits one per cell when
// copy k lies k * step database units from the first and `cells` cells make a unit.
std::vector<int32_t> distinct_copy_indexes(int32_t n, int32_t step, double cells);
bool walk_regions(LIST_HOLDER* holder, bool visible_only, bool into_text, int sr_mode,
                  WALK_LEAF_FN callback, void* context);
bool walk_layer_data(LAYER_DATA& layer, bool visible_only, bool into_blocks, bool include_scratch,
                     WALK_LEAF_FN callback, void* context);
// As walk_layer_data with copies expanded; a user abort gives false with g_last_error_code -1.
bool walk_layer_data_safe(LAYER_DATA& layer, bool visible_only, bool include_scratch,
                          WALK_LEAF_FN callback, void* context);
bool walk_table(ELEMENT_TABLE& table, bool visible_only, bool into_blocks, WALK_LEAF_FN callback,
                void* context);
bool walk_two_tables(ELEMENT_TABLE& table, bool visible_only, bool into_blocks,
                     WALK_LEAF_FN callback, void* context);
bool walk_layer_set_regions(ELEMENT_TABLE& table, const LAYER_CHOOSER_BASE& set, bool visible_only,
                            bool into_blocks, bool include_scratch, WALK_LEAF_FN callback,
                            void* context);
// The selected table from its highest layer down, Visible layers the filter accepts; returns
// g_walk_flags (bit 0 cleared when a callback stopped the walk).
uint32_t walk_selected_layers(WALK_LEAF_FN callback, void* context,
                              bool (*layer_filter)(int layer) = nullptr);
SUBLAYER* find_sublayer_guarded(LAYER_DATA& layer, bool (*callback)(SUBLAYER*, void*),
                                void* context);
SUBLAYER* find_sublayer_in_table(ELEMENT_TABLE& table, bool (*callback)(SUBLAYER*, void*),
                                 void* context);

// Asks warning 36 when the selection holds step-and-repeat blocks; false when declined.
bool confirm_selection_without_sr();
// Counts the selected elements of the visible layers by kind (a text block counts its items;
// each count weighted by the copies of the step-and-repeat blocks it sits in) into counts when
// given, and when the selection holds step-and-repeat or text blocks asks "Selection contains
// composites ( %s ).\n%s" with the kinds met and the consequence ("They will be ignored" when
// null). False when the user declines; true otherwise.
bool confirm_no_composites(const char* consequence, struct ELEMENT_COUNTS* counts = nullptr);

// Predicate walks of tables 0 and 1 over a set's layers; blocks entered without offsets.
bool walk_layer_set_elements(const LAYER_CHOOSER_BASE& set, WALK_ITEM_FN fn, void* context);
bool walk_elements_with_data(WALK_ITEM_FN fn, void* context);
bool container_walk_items(LIST_HOLDER* holder, WALK_ITEM_FN fn, void* context);

// Step-and-repeat copies in copy order (column by column, j up on even i, down on odd i).
void for_each_sr_copy(const SR_BLOCK& block, void (*fn)(void* context), void* context);
std::vector<lPOINT> copy_offsets(const SR_BLOCK& block);
// Every combination of copies of the stack's entries (entry 0 outermost); once when empty.
void sr_stack_for_each_copy(const SR_STACK& stack, void (*fn)(void* context), void* context);
// Every placed copy of a group nested in step-and-repeat blocks, offset set per copy.
void for_each_placed_copy(const REGION* region, void (*fn)(void* context), void* context);

// Point lists (reference point plus the copy offset), only valid coordinates.
std::vector<lPOINT> point_list_of_region(const REGION* region);
std::vector<lPOINT> layer_point_list(int layer);
double region_point_path_length(const REGION* region);
