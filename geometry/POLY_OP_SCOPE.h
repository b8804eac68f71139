#pragma once
// The state that steers polygon-set work, and the scope that every such operation opens first.
//
// POLY_OP_SCOPE saves the current polygon set and probe and the operation mode, puts the
// operation into its default mode (mode 1), makes sure a progress context exists for its
// duration, and restores all three when it ends, also during stack unwinding (an error or a
// user abort).
// An inactive scope records the values but changes and restores nothing. User-interface thread
// only; the state is process-wide and unsynchronised.

#include "foundation/progress.h"

#include <cstdint>
#include <memory>

class GRP_QT;
class pkPOLY;

// The current polygon set; every GRP_QT constructor makes itself current.
extern GRP_QT* g_current_grp_qt;
// The probe: the indexed group that a running polygon-set query compares the set's members
// with (polysets/GRP_QT.h).
extern pkPOLY* g_current_pkpoly;
// Mode bits of the current operation: 0x1 set by every active scope; with 0x4 an outline added
// to a polygon set carries a reference to the element being walked in place of its serial.
extern uint32_t poly_op_mode;

class POLY_OP_SCOPE {
public:
    explicit POLY_OP_SCOPE(PROGRESS_CALLBACK progress = nullptr, bool active = true);
    ~POLY_OP_SCOPE();
    POLY_OP_SCOPE(const POLY_OP_SCOPE&) = delete;
    POLY_OP_SCOPE& operator=(const POLY_OP_SCOPE&) = delete;

    bool owns_progress() const { return progress_ != nullptr; }

private:
    bool active_;
    uint32_t saved_mode_;
    GRP_QT* saved_set_;
    pkPOLY* saved_probe_;
    std::unique_ptr<PROGRESS_CONTEXT> progress_;
};
