#pragma once
// The four element tables of the job: 0 unselected, 1 selected, 2 pending unselected and
// 3 pending selected results of the running operation. Each table holds one LAYER_DATA per
// layer number 0 to 255; element layers are 1 to 255 (record 0 stays empty). The table with
// id k + 2 is the pending partner of table k. The tables live for the life of the process.

#include "database/LAYER_DATA.h"

#include <functional>

enum ACT_V : int;

struct ELEMENT_TABLE {
    int32_t id = 0;
    int32_t highest_layer = 0; // highest layer holding a sublayer; 0 when empty
    LAYER_DATA layers[256];

    explicit ELEMENT_TABLE(int id);
    ~ELEMENT_TABLE();
    ELEMENT_TABLE(const ELEMENT_TABLE&) = delete;
    ELEMENT_TABLE& operator=(const ELEMENT_TABLE&) = delete;

    ELEMENT_TABLE& next_table() const;
    bool is_shown() const;
    bool empty() const { return highest_layer == 0; }
    // First layer L above both this table's and the next one's highest layer such that L to
    // L + n - 1 are empty in all four tables, with L at most 255 - n; 0 when none.
    int find_empty_layer_run(int n) const;
    void refresh_highest();
    void raise_highest(int layer) {
        if (highest_layer < layer)
            highest_layer = layer;
    }
    // Frees every layer (recording undo first when asked) and subtracts the use counts.
    void clear(bool record_undo);
    void update_use_counts(bool subtract);
    lRECT extent(bool grow, bool visible_only, bool include_scratch) const;
    // The same over the layers of the set only (null: all layers).
    lRECT extent(bool grow, bool visible_only, bool include_scratch,
                 const class LAYER_CHOOSER_BASE* set) const;
    int count_elements(int limit = -1) const;

    // Walks and the engine on this table (element_walks.h, element_engine.h, element_visits.h).
    bool walk(bool (*region_cb)(void*), bool (*item_cb)(void*), void* context, bool into_blocks);
    bool walk_layer_set(const class LAYER_CHOOSER_BASE& set, bool (*region_cb)(void*),
                        bool (*item_cb)(void*), void* context, bool into_blocks);
    void process(const class LAYER_CHOOSER_BASE& set, const std::function<ACT_V()>& region_visitor,
                 const std::function<ACT_V()>& item_visitor);
    bool visit(const std::function<int()>& visitor, int target_table);
};

extern ELEMENT_TABLE ELEMENT_TABLES[4];

inline ELEMENT_TABLE& element_table(int id) {
    return ELEMENT_TABLES[id];
}
// Bit 2 of ELEMENT_DISPLAY_MASK for tables 0 and 2, bit 3 for tables 1 and 3.
bool is_table_shown(int id);
// The layer has a sublayer in any of the four tables.
bool layer_has_data(int layer);
// The layer's descriptor is Visible and it has a sublayer in one of the four tables.
bool is_layer_active_with_data(int layer);
void refresh_highest_layers(unsigned mask);
