#pragma once
// Taking back the newest undo step: its after images are deleted from the database, its before
// images come back (selected: they pass through the pending selected table and are committed),
// its payload is reversed, the status line says what happened and the step is removed.
//
// Saved elements come back with the aperture they had when they were saved: a D code slot that
// was freed is given its D code again, and a slot that meanwhile holds another D code is left to
// it while the element gets its own D code back (same number when free, else a new one).

#include "platform/CString.h"

#include <cstddef>
#include <cstdint>
#include <vector>

class LAYER_CHOOSER_BASE;

// The reversals of payloads that belong to other subsystems (layer swap and layer bar moves,
// the view's origin, combining, separating and polarity of layers). Each answers whether it
// succeeded; a missing one counts as a failure ("Undo failed").
struct UndoPayloadActions {
    bool (*swap_layers)(int a, int b) = nullptr;
    bool (*move_absolute_origin)(int32_t x, int32_t y) = nullptr;
    bool (*separate_layers)(const LAYER_CHOOSER_BASE& set) = nullptr;
    // Combines the separated layers again; text receives the layers' description.
    bool (*recombine_layers)(const LAYER_CHOOSER_BASE& first, const LAYER_CHOOSER_BASE& second,
                             CString* text) = nullptr;
    bool (*move_layer_in_bar)(int a, int b) = nullptr;
    bool (*make_layers_negative)(const LAYER_CHOOSER_BASE& set) = nullptr;
    // Puts back the element order recorded by a reordering (payload type 13).
    bool (*restore_order)(const std::vector<uint8_t>& bytes) = nullptr;
};
extern UndoPayloadActions g_undo_payload_actions;

// The payload of a change of step-and-repeat parameters.
struct UndoSrParamsRecord {
    int32_t block_id;
    int32_t nx, ny, dx, dy, params_block_id;
    int32_t reserved[4];
};
static_assert(sizeof(UndoSrParamsRecord) == 40);

// Takes back the newest step; false when the stack is empty. The message shown in the status
// line is also returned through message when given.
bool undo_last_step(CString* message = nullptr);

// One command's undo step that a failure half-way takes back whole. Undo is switched on for the
// run when it was off (the limit put back at the end; the step is then not kept). finish(true)
// closes the step; finish(false) closes it and takes it back, answering whether the database is
// as before the step; when it cannot be (recording was impossible) the user is told that some
// shapes may already be changed. A step left open by an exception is taken back.
class ROLLBACK_STEP {
public:
    ROLLBACK_STEP();
    ~ROLLBACK_STEP();
    ROLLBACK_STEP(const ROLLBACK_STEP&) = delete;
    ROLLBACK_STEP& operator=(const ROLLBACK_STEP&) = delete;

    bool finish(bool succeeded);

private:
    uint32_t limit_;
    size_t steps_before_;
    bool can_roll_back_;
    bool open_ = true;
};
