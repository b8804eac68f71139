/*
 * Saves, sets and restores the process-wide polygon operation state around one operation.
 */
#include "geometry/POLY_OP_SCOPE.h"

GRP_QT* g_current_grp_qt = nullptr;
pkPOLY* g_current_pkpoly = nullptr;
uint32_t poly_op_mode = 0;

POLY_OP_SCOPE::POLY_OP_SCOPE(PROGRESS_CALLBACK progress, bool active)
    : active_(active), saved_mode_(poly_op_mode), saved_set_(g_current_grp_qt),
      saved_probe_(g_current_pkpoly) {
    if (!active_)
        return;
    // Only the outermost scope that finds no progress context provides one.
    if (!g_progress_top)
        progress_ = std::make_unique<PROGRESS_CONTEXT>(progress);
    // Assigned, not or-ed: other bits of an enclosing operation, such as 0x4, stay off until
    // restored.
    poly_op_mode = 1;
}

POLY_OP_SCOPE::~POLY_OP_SCOPE() {
    if (!active_)
        return;
    // Destroyed first, while this operation's mode is still in force.
    progress_.reset();
    poly_op_mode = saved_mode_;
    g_current_grp_qt = saved_set_;
    g_current_pkpoly = saved_probe_;
}
