#include "app/frame_option_commands.h"

#include "app/ShellHooks.h"
#include "app/app_state.h"
#include "app/document_services.h"
#include "foundation/APP_SETTINGS.h"
#include "foundation/messages.h"

namespace {

const OPTION_SWITCH k_switches[] = {
    {33396, 100, 0x40, false, false},  // Drag View In Real Time
    {33606, 101, 0x80, false, false},  // Center On Wheel Zoom
    {33624, 101, 0x02, false, false},  // Wheel Forwards Decreases Zoom
    {33399, 128, 0x01, false, false},  // Ignore Preferences From Jobfiles
    {33642, 1130, 0, false, false},    // Do Not Restore Custom Colors
    {33572, 557, 0x10, false, false},  // Only One Tool Can Be Active
    {33617, 557, 0x40, true, false},   // Splash Screen: the bit means no splash
    {33997, 2224, 0, false, false},    // Zoom On Center Of Selection
    {33805, 1356, 0, false, false},    // Orthogonal Stretch Only
    {33214, 128, 0x40, false, false},  // Autoset Rel. Origin
    {33149, 128, 0x20, false, false},  // 4 Corners Mode
    {34098, 2914, 0, false, false},    // Info To Clipboard When Selecting
    {34117, 3080, 0, true, true},      // Show Text Horizontally: checked while 0
    {34122, 3100, 0, false, false},    // Show Layer Type in Layers Toolbar
    {1331, 557, 0x80, false, false},   // Crossing (Selection bar): select crossing elements
    {33609, 128, 0x02, false, false},  // Align To Endpoints (Selection bar): pick at the ends
    {33626, 3128, 0x01, false, false}, // User Confirmation For > Delete Selected
    {33627, 3128, 0x02, false, false}, // User Confirmation For > Drag And Drop Layers
    {33548, 100, 0x08, false, false},  // File Path Options > Discard Path In Layer Names
    {33979, 100, 0x08, false, false},  // Setup > Drop Path from Layer Names: the same setting
    {33612, 100, 0x20, false, false},  // File Path Options > Current Directory Is Set On Import
};

uint8_t& option_byte(uint32_t offset) {
    return g_app_settings.image()[offset];
}

// A group of radio items over one value; the item k sets values[k].
struct RADIO_GROUP {
    unsigned first_id;
    int count;
    int (*get)();
    void (*set)(int index);
};

int messages_index() {
    // Background, Batch, Interactive, Detailed: verbosity -1 .. 2.
    return g_verbosity + 1;
}

void set_messages_index(int index) {
    const bool was_background = g_verbosity < 0;
    set_messages_mode(index - 1);
    g_app_settings.set(settings_field::messages_mode, int8_t(g_verbosity));
    if (was_background && g_verbosity >= 0 && shell_hooks().refresh_layers_ui)
        shell_hooks().refresh_layers_ui();
}

constexpr int k_button_sizes[] = {16, 24, 32, 48};

int button_size_index() {
    const int32_t size = g_app_settings.get(settings_field::toolbar_button_size);
    for (int i = 0; i < 4; ++i)
        if (k_button_sizes[i] == size)
            return i;
    return -1;
}

void set_button_size_index(int index) {
    if (button_size_index() == index)
        return;
    g_app_settings.set(settings_field::toolbar_button_size, k_button_sizes[index]);
    show_info("You must restart %s for changes to take effect", g_app_title.GetString());
}

// The radio items of the messages mode are not contiguous: Background comes first.
void register_messages_mode(CommandRouter& router) {
    const unsigned ids[] = {33268, 33186, 33187, 33188};
    for (int index = 0; index < 4; ++index)
        router.add(
            CommandRouter::Frame, ids[index], [index] { set_messages_index(index); },
            [index](CCmdUI& ui) { ui.SetRadio(messages_index() == index); });
}

const RADIO_GROUP k_groups[] = {
    {33826, 3, [] { return int(g_app_settings.get(settings_field::transcode_report_mode)); },
     [](int index) { g_app_settings.set(settings_field::transcode_report_mode, uint8_t(index)); }},
    {34052, 3, [] { return int(g_app_settings.get(settings_field::pin1_rendering)); },
     [](int index) {
         g_app_settings.set(settings_field::pin1_rendering, uint8_t(index));
         redraw_view();
     }},
    {33891, 4, button_size_index, set_button_size_index},
};

} // namespace

std::span<const OPTION_SWITCH> option_switches() {
    return k_switches;
}

bool option_switch_on(const OPTION_SWITCH& row) {
    const uint8_t value = option_byte(row.offset);
    return row.mask ? (value & row.mask) != 0 : value != 0;
}

void flip_option_switch(const OPTION_SWITCH& row) {
    uint8_t& value = option_byte(row.offset);
    if (row.mask)
        value ^= row.mask;
    else
        value = value ? 0 : 1;
}

void register_frame_option_commands(CommandRouter& router) {
    for (const OPTION_SWITCH& row : k_switches)
        router.add(
            CommandRouter::Frame, row.id,
            [&row] {
                flip_option_switch(row);
                if (row.redraws)
                    redraw_view();
                if (row.id == 34122 && shell_hooks().refresh_layers_ui)
                    shell_hooks().refresh_layers_ui();
            },
            [&row](CCmdUI& ui) { ui.SetCheck(option_switch_on(row) != row.checked_when_clear); });
    register_messages_mode(router);
    for (const RADIO_GROUP& group : k_groups)
        for (int index = 0; index < group.count; ++index)
            router.add(
                CommandRouter::Frame, group.first_id + unsigned(index),
                [&group, index] { group.set(index); },
                [&group, index](CCmdUI& ui) { ui.SetRadio(group.get() == index); });
}
