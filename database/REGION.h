#pragma once
// The element group: a REGION holds the items of one kind and one aperture (kinds 0 to 5), or a
// nested list of REGIONs (kind 6 step-and-repeat block, kind 7 text block). REGIONs hang in the
// list of a list holder: a SUBLAYER, a TEXT_BLOCK or an SR_BLOCK, all of which begin with the
// same three fields. Every REGION, item and holder is a separate heap record; a list owns the
// REGIONs linked in it, a REGION owns its items or its block payload.

#include "database/element_items.h"

#include <cstdint>

struct REGION;
struct SUBLAYER;
struct LAYER_DATA;
struct TEXT_BLOCK;
struct SR_BLOCK;

enum HOLDER_KIND : int32_t { HOLDER_NONE = 0, HOLDER_SUBLAYER = 1, HOLDER_TEXT = 2, HOLDER_SR = 3 };

// The common head of SUBLAYER, TEXT_BLOCK and SR_BLOCK.
struct LIST_HOLDER {
    REGION* first = nullptr; // owned list
    void* owner = nullptr;   // SUBLAYER: its LAYER_DATA; block payloads: the REGION holding them
    int32_t holder_kind = HOLDER_NONE;
};

// Payload of a kind-6 REGION: its nested list is repeated nx times ny on a grid.
struct SR_BLOCK : LIST_HOLDER {
    int32_t nx = 1, ny = 1; // number of copies along x and y
    int32_t dx = 0, dy = 0; // step in database units
    int32_t block_id = 0;
    SR_BLOCK() { holder_kind = HOLDER_SR; }
};

struct REGION {
    REGION* next = nullptr;
    // Kinds 0 to 5: items.next is the first item, so that &items is the link word before it.
    // Kinds 6 and 7: items.next holds the block payload (SR_BLOCK or TEXT_BLOCK).
    ITEM_LINK items;
    LIST_HOLDER* holder = nullptr; // the holder whose list contains this group
    lRECT box;                     // empty when the group has no items
    int32_t slot = NO_SLOT;        // D code slot (kinds 0, 1, 2, 7), tool (4), NO_SLOT otherwise
    uint8_t kind = KIND_NONE;
    uint8_t flags = 0;

    REGION(int kind, int slot);
    ~REGION();
    REGION(const REGION&) = delete;
    REGION& operator=(const REGION&) = delete;

    bool is_leaf() const { return kind < KIND_SR; }
    bool is_block() const { return kind == KIND_SR || kind == KIND_TEXT; }
    ITEM_LINK* first_item() const { return is_leaf() ? items.next : nullptr; }
    LIST_HOLDER* block_holder() const;
    SR_BLOCK* sr_block() const;
    TEXT_BLOCK* text_block() const;
    void set_block(LIST_HOLDER* payload);
    REGION* block_first() const;

    // The link word that points at an item of this group (its predecessor or &items).
    ITEM_LINK* item_link(const ITEM_LINK* item);
    int item_count() const;
    bool matches(int kind, int slot) const;

    // Climbs out of nested blocks to the holding sublayer; null for a detached group.
    SUBLAYER* sublayer() const;
    int layer() const;
    int table_id() const;
    int sublayer_number() const;
    bool sublayer_is_scratch() const;
    bool is_scratch() const; // polarity as drawn: inverted by the layer's Scratch bit
    bool is_top_level() const { return holder && holder->holder_kind == HOLDER_SUBLAYER; }
    bool is_selected() const { return table_id() == 1; }
    LIST_HOLDER* enclosing_block() const;
    // The payload of the outermost block above the group; null at the top level.
    LIST_HOLDER* outermost_block() const;
    // A step-and-repeat group, with this block id unless id is 0.
    bool is_sr_block(int id) const;
    // The selection state works on all layers, or the group lies on the current layer.
    bool in_layer_scope() const;
    // Product of nx * ny over the step-and-repeat blocks that enclose the group.
    int32_t copy_weight() const;

    bool is_visible() const;
    bool is_visible_filtered() const;
    int effective_kind() const;

    void include_item_extent(const ITEM_LINK* item);
    void recompute_extent();
    lRECT extent(bool grow, bool visible_only) const;

    // Frees every item (or the block payload with its nested list); the payload is null after.
    void free_items();
};

// Whether a kind is enabled in ELEMENT_DISPLAY_MASK.
bool kind_is_displayed(int kind);

#include "database/DBP.h"

// The element being visited by any walk or by the operation engine.
extern DBP g_walk_cursor;

// The group that stands before the next one to be unlinked, when a walk that removes groups
// knows it; unlink_region uses it when it is still right and otherwise searches the list. A
// group clears it when it is destroyed.
extern REGION* g_unlink_hint;

// Frees every REGION of a holder's list; a SUBLAYER is then unlinked from its layer and freed.
void free_block_list(LIST_HOLDER* holder);
// Frees a detached REGION with all it owns.
void free_region(REGION* region);
// The SUBLAYER above a holder (itself for a sublayer), null for a detached one.
SUBLAYER* holder_sublayer(const LIST_HOLDER* holder);
// The first group of a list with this kind and, for kinds 0, 1, 2 and 4, this slot.
REGION* find_region(const LIST_HOLDER* holder, int kind, int slot);
// The union of the extents of a list.
lRECT region_list_extent(const LIST_HOLDER* holder, bool grow, bool visible_only);
int region_layer(const REGION* region);
int region_table_id(const REGION* region);
int holder_layer(const LIST_HOLDER* holder);
int holder_table_id(const LIST_HOLDER* holder);
// Detaches the first node of a singly linked chain whose first field is the next link.
ITEM_LINK* list_pop_front(ITEM_LINK*& chain);
