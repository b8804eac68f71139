#pragma once
// The core as a benchmark runs it: messages to a sink that shows nothing and asks nothing, the
// database at 1000 units per mil, the aperture and selection services installed and the Gerber
// import options at their defaults.

#include "database/aperture_services.h"
#include "foundation/messages.h"
#include "foundation/units.h"
#include "gerber_nc_import/IMPORT_OPTIONS.h"
#include "platform/HeadlessMessageSink.h"
#include "view/selection_state.h"

inline void start_headless_session() {
    static HeadlessMessageSink sink(nullptr);
    set_message_sink(&sink);
    g_verbosity = 0;
    RESOLUTION = 1000;
    install_tool_diameters();
    install_selection_services();
    init_gerber_options(g_import_options, true);
}
