#pragma once
// The undo stack: one process-wide array of steps (oldest first), the step protocol that editing
// commands follow, the recording of before and after images and payloads, and the memory limit.
//
// A command brackets its changes with undo_step(true) and undo_step(false). Recording only
// happens while a step is open and recording; list 1 records before images (removed or
// to-be-changed elements), list 0 after images. A step that records nothing leaves no node; a
// step opened inside an open step stops the outer step's recording, and the outer step is then
// not undoable (its node is dropped at the close). When the charged memory exceeds the limit the
// oldest steps are dropped; when the open step alone exceeds it (and the user does not raise the
// limit) the whole stack is cleared and the rest of the command records nothing.
// User-interface thread only.

#include "database/UNDO_NODE.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

struct REGION;
struct ITEM_LINK;
struct LAYER_DATA;

constexpr uint32_t k_undo_memory_ceiling = 838860800; // 800 MB

struct UNDO_ARRAY {
    std::vector<std::unique_ptr<UNDO_NODE>> nodes; // index 0 oldest
    UNDO_NODE* current = nullptr;
    int32_t step_index = -1;
    uint8_t step_open = 0;
};

extern UNDO_ARRAY g_undo;
extern uint32_t g_undo_total_memory;
extern uint8_t g_undo_recording;

// The option "Prompt when operation exceeds limit" and the dialog that then asks; the dialog
// answers true when the user confirmed (possibly after raising the limit).
extern bool g_undo_prompt_when_exceeded;
extern bool (*g_undo_limit_exceeded_dialog)();

void set_undo_memory_limit(uint32_t bytes); // min(bytes, k_undo_memory_ceiling)
uint32_t undo_memory_limit();               // 0: undo is off
bool undo_available();
void clear_undo();
// Clears the stack only when a command really changed something it cannot take back.
void clear_undo_after(int changes);

void undo_step(bool open);
bool undo_is_recording();

// The item under the walk cursor, its place taken from its group.
void undo_record_current_item(int list);
void undo_record_item(int list, REGION* region, const ITEM_LINK* item);
// A whole group; a step-and-repeat block with its nested list (list 1) or its header only
// (list 0); a text block as a copy with its geometry.
void undo_record_region(REGION* region, int list);
void undo_record_layer(LAYER_DATA* layer, int list);
void undo_record_region_list(REGION* first, int list);
// A payload of types 0 to 5 and 7 to 10 (the byte count is fixed by the type).
void undo_record_payload(int type, const void* data);
// Type 13: the order of elements before a command that only reorders them (its bytes are the
// reordering's own; taking the step back hands them to g_undo_payload_actions.restore_order).
void undo_record_element_order(std::vector<uint8_t> bytes);
// Type 12: the whole descriptors of layers 1 to 255 (names too), for steps that rename or move
// layers; taking the step back gives every descriptor back after the elements.
void undo_record_layer_descriptors();
// Type 6: every defined D code whose markers meet the mask (0: every one).
void undo_record_dcodes(uint32_t marker_mask);
// Type 11: one D code, stored as type 6.
void undo_record_dcode(int number);

// One complete step around a change of the current element.
void run_undoable_edit(const std::function<void()>& fn);

// One undo step (undo_step(true) .. undo_step(false)) closed on every path.
class UndoStepScope {
public:
    UndoStepScope() { undo_step(true); }
    ~UndoStepScope() { undo_step(false); }
    UndoStepScope(const UndoStepScope&) = delete;
    UndoStepScope& operator=(const UndoStepScope&) = delete;
};

// Undo is off (limit 0) for the guard's lifetime.
class UndoOffScope {
public:
    UndoOffScope();
    ~UndoOffScope();
    UndoOffScope(const UndoOffScope&) = delete;
    UndoOffScope& operator=(const UndoOffScope&) = delete;

private:
    uint32_t limit_;
};

// The open step does not record for the guard's lifetime.
class UndoRecordingPause {
public:
    UndoRecordingPause();
    ~UndoRecordingPause();
    UndoRecordingPause(const UndoRecordingPause&) = delete;
    UndoRecordingPause& operator=(const UndoRecordingPause&) = delete;

private:
    uint8_t recording_;
};

// The bytes a saved item keeps (its record, its properties, a polygon's outline).
uint32_t undo_item_memory_size(int kind, const ITEM_LINK* item);
// Removes a node (its memory leaves the total).
void undo_remove_node(size_t index);

class APP_SETTINGS;
// The limit from and into the settings record (load and save hooks).
void apply_undo_settings(APP_SETTINGS& settings);
void keep_undo_settings(APP_SETTINGS& settings);
