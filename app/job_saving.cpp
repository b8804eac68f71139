/*
 * Writes job files for a chosen set of layers. Saving the whole job, one board layer or one file
 * per board layer all ends in save_layers_to_file, which takes version and block option from
 * CTarnDoc, calls the writer and reports the outcome through the global warning code.
 * save_by_board_layer reads g_base_name for its file names, so that must be set before the call.
 */
#include "app/job_saving.h"

#include "app/CTarnDoc.h"
#include "app/CWaitCursor.h"
#include "app/document_services.h"
#include "database/LAYER_CHOOSER_BASE.h"
#include "database/LYDESC.h"
#include "database/element_counts.h"
#include "database/job_file.h"
#include "foundation/BUSY_GUARD.h"
#include "foundation/messages.h"

CString g_base_name;

bool save_layers_to_file(const char* path, const std::vector<int>& layers,
                         const char* description) {
    LAYER_CHOOSER_BASE set;
    for (int layer : layers)
        set.set(layer, true);
    // Nets always; step-and-repeat blocks as blocks when the preferences keep them.
    const uint8_t options =
        uint8_t(JOB_SAVE_NETS | (CTarnDoc::job_save_blocks() ? JOB_SAVE_SR_BLOCKS : 0));
    // What the chosen version cannot hold is named as a warning before the write.
    const int warning_before = g_last_warning_code;
    // Cleared so that a code found after the write can only come from this write. If the writer
    // leaves none, the earlier code is put back, on failure as well as on success.
    g_last_warning_code = 0;
    if (!save_job_file(path, CTarnDoc::job_save_version(), options, set, 1)) {
        if (g_last_warning_code == 0)
            g_last_warning_code = warning_before;
        return false;
    }
    const bool warned = g_last_warning_code != 0;
    if (!warned)
        g_last_warning_code = warning_before;
    show_status("%s saved to %s%s", description, path, warned ? " (with warnings)" : "");
    return true;
}

bool save_job_to_file(const char* path) {
    if (!can_output_data())
        return false;
    CWaitCursor wait;
    show_progress("Saving to '%s'", path);
    std::vector<int> layers;
    for (int layer = 1; layer <= 255; ++layer)
        layers.push_back(layer);
    return save_layers_to_file(path, layers, "Job");
}

bool save_board_layer(const char* path, int board_layer) {
    std::vector<int> layers;
    for (int layer = 1; layer <= 255; ++layer) {
        // Several layers can share one board layer number, and all of them go into the same file.
        if (int(layer_desc(layer).bnum) == board_layer)
            layers.push_back(layer);
    }
    CString description;
    description.Format("Board layer #%d", board_layer);
    return save_layers_to_file(path, layers, description);
}

bool save_by_board_layer() {
    BUSY_GUARD guard(1);
    CWaitCursor wait;
    if (!can_output_data())
        return false;
    int saved = 0;
    const int visited = for_each_board_layer([&saved](int board_layer) {
        // Returning false ends the walk at the first failed file. Files written before it stay on
        // disk.
        if (!save_board_layer(board_layer_file_name(g_base_name, board_layer, "bin"), board_layer))
            return false;
        ++saved;
        return true;
    });
    if (visited < 0)
        return false;
    show_info("%s: %s...", count_found_text(saved, "file", "saved").GetString(),
              g_base_name.GetString());
    return true;
}

CString board_layer_file_name(const char* base, int board_layer, const char* extension) {
    CString name;
    // Base "/jobs/a", board layer 3 and extension "bin" give "/jobs/a(L3).bin".
    name.Format("%s(L%d).%s", base, board_layer, extension);
    return name;
}
