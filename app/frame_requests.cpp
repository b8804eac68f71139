/*
 * Passes commands, requests and status texts to the main frame through optional hooks, and keeps
 * the message verbosity in step with the layers display. Each hook is tested before it is called,
 * so callers need not know whether a frame exists.
 */
#include "app/frame_requests.h"

#include "app/ShellHooks.h"
#include "foundation/exceptions.h"
#include "foundation/messages.h"
#include "foundation/paths.h"
#include "platform/MessageSink.h"

namespace {
int g_remembered_verbosity = 1;
}

int send_frame_command(unsigned id) {
    const ShellHooks& hooks = shell_hooks();
    return hooks.send_frame_command ? hooks.send_frame_command(id) : 0;
}

void post_frame_command(unsigned id) {
    const ShellHooks& hooks = shell_hooks();
    if (hooks.post_frame_command)
        hooks.post_frame_command(id);
}

void post_frame_app_message(int kind, long argument) {
    const ShellHooks& hooks = shell_hooks();
    if (hooks.post_frame_app_message)
        hooks.post_frame_app_message(kind, argument);
}

void post_status_text(const char* text) {
    const ShellHooks& hooks = shell_hooks();
    if (!hooks.post_frame_app_message) {
        // Shown directly, because without the hook nobody would receive the heap copy made below
        // and free it.
        message_sink().set_status_pane(0, text);
        return;
    }
    // The frame takes ownership of the copy and frees it after showing it.
    hooks.post_frame_app_message(k_request_status_text, reinterpret_cast<long>(new CString(text)));
}

void set_verbosity(int level, bool remember) {
    if (level < -1 || level > 2)
        return;
    if (remember)
        g_remembered_verbosity = level;
    // Must be read before set_messages_mode changes the level. Going from -1 to 1 refreshes the
    // layers display, going from 0 to 2 does not.
    const bool was_quiet = g_verbosity < 0;
    set_messages_mode(level);
    if (was_quiet && level >= 0 && shell_hooks().refresh_layers_ui)
        shell_hooks().refresh_layers_ui();
}

int remembered_verbosity() {
    return g_remembered_verbosity;
}

CString file_name_of_entry(const std::vector<CString>& entries, int index) {
    // The negative test comes first, so the conversion to size_t sees only indexes from 0 up.
    if (index < 0 || size_t(index) >= entries.size())
        throw_error("Invalid list index %d", index);
    return file_name_of(entries[size_t(index)]);
}
