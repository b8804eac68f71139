#pragma once
// Runs a piece of work with the Boolean engine set to fail at one of its steps.

#include "foundation/exceptions.h"
#include "polyops/SET_OPERATION.h"

// `run` with the engine's fault set for its step `step` (0: the first); whether the fault was
// thrown (false: the work ended before that step). The fault is cleared either way.
template <class RUN> bool faults_at_step(int32_t step, RUN&& run) {
    g_set_operation_fault_countdown = step;
    bool thrown = false;
    try {
        run();
    } catch (const KRV_EXCEPTION&) {
        thrown = true;
    }
    g_set_operation_fault_countdown = -1;
    return thrown;
}
