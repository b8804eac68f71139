/*
 * Holds the run state; batch rules out interaction and negative verbosity suppresses window work,
 * whatever show_mode says.
 */
#include "app/app_state.h"

#include "foundation/messages.h"

int g_app_state = 0;
uint32_t g_restore_defaults = 0;
APP_MODE g_app_mode;
int g_batch_exit_status = 0;

bool is_interactive() {
    return !g_app_mode.batch && g_app_mode.show_mode != 0;
}

bool is_ui_suppressed() {
    return g_app_mode.show_mode < 2 || g_verbosity < 0;
}
