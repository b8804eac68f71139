#pragma once
// The arduino-uno board of the shared test data for tests of the window: its five Gerber files
// (outline, copper top and bottom, silk, mask) imported into layers 1 to 5 with fresh layer
// descriptors, and the view drawing them through the program's layer pipeline. Fails the calling
// test (ASSERT) when a file is missing or does not import.

#include "app/render_shell_hooks.h"
#include "database/LYDESC.h"
#include "database/VIEW_WINDOW.h"
#include "foundation/messages.h"
#include "gerber_nc_import/IMPORT_OPTIONS.h"
#include "gerber_nc_import/import_dispatch.h"
#include "view/view_rendering.h"
#include "view/view_window_seam.h"

#include <gtest/gtest.h>

#include <string>

inline void import_arduino_layers() {
    static const char* const files[] = {"arduino-uno.gko", "arduino-uno.cmp", "arduino-uno.sol",
                                        "arduino-uno.plc", "arduino-uno.stc"};
    for (int layer = 0; layer < 256; ++layer)
        reset_layer_desc(layer);
    const std::string board = std::string(QUILLON_TESTDATA_DIR) + "/tracespace/boards/arduino-uno/";
    for (int i = 0; i < 5; ++i) {
        init_gerber_options(g_import_options, true);
        g_import_kind = 0;
        ASSERT_TRUE(import_gerber_file((board + files[i]).c_str(), i + 1))
            << files[i] << ": " << g_last_error_text.GetString() << g_status_text.GetString();
    }
}

// The view draws through the layer pipeline, from a fresh view window (zoom 0).
inline void draw_view_through_layers() {
    g_view_window_seam.draw_view = draw_view_layers;
    g_view_window = VIEW_WINDOW();
    g_view_window.zoom = 0;
}
