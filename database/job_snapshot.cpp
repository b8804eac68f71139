#include "database/job_snapshot.h"

#include "database/DCODE_TABLE.h"
#include "database/JOB_STREAM.h"
#include "database/LAYER_CHOOSER_BASE.h"
#include "database/aperture_services.h"
#include "database/db_services.h"
#include "database/job_file.h"
#include "database/net_names.h"
#include "database/selection_moves.h"
#include "database/undo_recording.h"
#include "foundation/messages.h"
#include "foundation/paths.h"
#include "foundation/progress.h"
#include "geometry/direction_angles.h"
#include "geometry/transform.h"
#include "platform/AtomicOutputFile.h"

#include <algorithm>
#include <iterator>
#include <set>

JOB_SNAPSHOT::JOB_SNAPSHOT(const char* title, const char* after, const char* before)
    : title_(title ? title : ""), after_(after ? after : ""), before_(before ? before : "") {
    saved_ = save_job_image(image_, -k_job_version_current, JOB_SAVE_NETS | JOB_SAVE_SR_BLOCKS,
                            LAYER_CHOOSER_BASE::all_layers());
    layers_.assign(std::begin(LAYER_DESCRIPTORS), std::end(LAYER_DESCRIPTORS));
    frame_ = g_app_settings.get(settings_field::job_frame);
    for (int slot = 0; slot < k_dcode_slots; ++slot)
        slots_.push_back(g_dcode_table.entries[slot].number);
    limits_ = g_limits.frames();
    matrix_ = g_matrix_transform;
    tool_types_.assign(std::begin(g_tool_table.types), std::end(g_tool_table.types));
    tool_diameters_.assign(std::begin(g_tool_table.diameters), std::end(g_tool_table.diameters));
    tool_params_.assign(std::begin(g_tool_table.params), std::end(g_tool_table.params));
}

namespace {
unsigned g_job_restores = 0;
} // namespace

unsigned job_restore_count() {
    return g_job_restores;
}

bool JOB_SNAPSHOT::restore() {
    if (!saved_ || done_)
        return restored_;
    done_ = true;
    ++g_job_restores;
    show_progress("%s", "Finalizing, please wait");
    const TRANSFORM_STATE transform;
    set_transform_function(nullptr);
    g_matrix_transform = matrix_;
    UNDO_ARRAY undo = std::move(g_undo);
    g_undo = UNDO_ARRAY();
    const uint32_t undo_memory = g_undo_total_memory;
    clear_database(true, true);
    // The tables the image holds whole start empty whatever clearing hooks the program has
    // registered: the D codes and tools, the named nets.
    clear_aperture_tables();
    reset_named_nets();
    restored_ = open_job_image(image_, "job copy");
    const CString prefix = title_.IsEmpty() ? CString() : title_ + "\n";
    if (restored_) {
        std::copy(layers_.begin(), layers_.end(), std::begin(LAYER_DESCRIPTORS));
        std::copy(tool_types_.begin(), tool_types_.end(), std::begin(g_tool_table.types));
        std::copy(tool_diameters_.begin(), tool_diameters_.end(),
                  std::begin(g_tool_table.diameters));
        std::copy(tool_params_.begin(), tool_params_.end(), std::begin(g_tool_table.params));
        // D codes the operation defined that the cleared table kept (a table without its
        // clearing hook) are unused now: they go, as a failed paste's do.
        const std::set<int32_t> before(slots_.begin(), slots_.end());
        delete_unused_dcodes_where(
            [&before](const DIX_DESC& d) { return before.find(d.number) == before.end(); });
        g_undo = std::move(undo);
        g_undo_total_memory = undo_memory;
        // The undo steps name D codes by their slots: when the reload put a D code into
        // another slot they would restore wrong apertures, so they go.
        bool same_slots = true;
        for (int slot = 0; slot < k_dcode_slots && same_slots; ++slot)
            same_slots = g_dcode_table.entries[slot].number == slots_[size_t(slot)];
        if (!same_slots && !g_undo.nodes.empty()) {
            clear_undo();
            show_status("The undo steps before %s were dropped: the job's D codes were "
                        "renumbered",
                        before_.GetString());
        }
    } else {
        // Nothing of the user's job may be lost: the copy goes to a private file.
        const CString kept = unique_temp_file_name("bin");
        if (!kept.IsEmpty() && write_file_atomically(kept, image_.data(), image_.size()))
            show_error("%sThe job could not be restored after %s; it is kept in '%s'",
                       prefix.GetString(), after_.GetString(), kept.GetString());
        else
            show_error("%sThe job could not be restored after %s, and no copy of it could be "
                       "kept",
                       prefix.GetString(), after_.GetString());
    }
    g_app_settings.set(settings_field::job_frame, frame_);
    g_limits.replace(limits_);
    show_progress("%s", "");
    return restored_;
}
