/*
 * Builds, saves and reads back jobs in the program's global element database and reports them as a
 * map of layers. Since the database is global, the static methods share one job: set_layers,
 * write_job and read_job each clear it first, so layers held before such a call are lost. The
 * constructor saves the shell hooks and the view hook before replacing entries, and the destructor
 * restores them.
 */
#include "app/app_test_job.h"

#include "app/database_services.h"
#include "database/DCODE_TABLE.h"
#include "database/ELEMENT_TABLE.h"
#include "database/EL_PLACE.h"
#include "database/LAYER_CHOOSER_BASE.h"
#include "database/LYDESC.h"
#include "database/element_counts.h"
#include "database/element_insert.h"
#include "database/job_file.h"
#include "database/layer_sets.h"
#include "database/selection_moves.h"
#include "foundation/FoundationHooks.h"

namespace {

constexpr int k_pad_dcode = 10;

// Makes sure the pad D code has a size before pads use it. An existing size is left alone; if
// defining the code is refused, it is redefined instead.
void define_pad_aperture() {
    if (dcode_has_size(k_pad_dcode))
        return;
    APERTURE round;
    round.reset(k_shape_circle);
    round.x = 500;
    if (!define_dcode(round, k_pad_dcode))
        redefine_dcode(k_pad_dcode, round);
}

} // namespace

void PrintTo(const TestLayer& layer, std::ostream* out) {
    *out << "{board layer " << layer.bnum << ", " << layer.elements << " elements, \"" << layer.name
         << "\"}";
}

std::map<int, TestLayer> TestJob::layers() {
    std::map<int, TestLayer> result;
    for (int layer = 1; layer <= highest_layer_in_use() && layer < 256; ++layer) {
        const LAYER_CHOOSER_BASE one = LAYER_CHOOSER_BASE::range_of(layer, layer);
        // Sets 0 and 1 are added together, so selecting elements does not change the count
        // reported.
        const int elements = count_layer_set(0, one) + count_layer_set(1, one);
        if (elements == 0)
            continue;
        const LYDESC& desc = LAYER_DESCRIPTORS[layer];
        result[layer] = {int(desc.bnum), elements, desc.name.GetString()};
    }
    return result;
}

void TestJob::add_pads(int layer, int count) {
    define_pad_aperture();
    const int slot = dcode_slot_of(k_pad_dcode);
    const LAYER_CHOOSER_BASE one = LAYER_CHOOSER_BASE::range_of(layer, layer);
    // Numbering goes on from the elements already there, so repeated calls do not stack pads: with
    // 2 elements on layer 3, the next pad lands at (2000, 3000).
    const int first = count_layer_set(0, one) + count_layer_set(1, one);
    for (int i = first; i < first + count; ++i) {
        EL_PLACE{0, layer, 1}.add_region(KIND_PAD, slot);
        add_pad_item(lPOINT(1000 * i, 1000 * layer));
    }
}

void TestJob::set_layers(const std::map<int, TestLayer>& job_layers) {
    clear_database(true, false);
    for (const auto& [layer, data] : job_layers) {
        // The board layer is stored in one byte, so only 0 to 255 come back unchanged.
        LAYER_DESCRIPTORS[layer].bnum = uint8_t(data.bnum);
        LAYER_DESCRIPTORS[layer].assign_name(data.name.c_str());
        add_pads(layer, data.elements);
    }
}

bool TestJob::write_job(const std::string& path, const std::map<int, TestLayer>& job_layers) {
    set_layers(job_layers);
    // The result is kept because the job is cleared before returning, whether or not the save
    // worked.
    const bool ok = save_job_copy(path.c_str());
    clear_database(true, false);
    return ok;
}

std::map<int, TestLayer> TestJob::read_job(const std::string& path) {
    clear_database(true, false);
    // A file that does not open gives an empty map, and the previous job is gone by then.
    if (!open_job_file(path.c_str(), false))
        return {};
    return layers();
}

TestJob::TestJob() : saved_(shell_hooks()), saved_view_exists_(foundation_hooks().view_exists) {
    install_foundation_hooks();
    clear_database(true, false);
    ShellHooks& hooks = shell_hooks();
    hooks.invalidate_view_window = [this] { ++view_invalidations; };
    hooks.connectivity_tool_active = [this] { return connectivity_result; };
}

void TestJob::install_foundation_hooks() {
    install_database_services();
    foundation_hooks().view_exists = [this] { return view_exists; };
}

TestJob::~TestJob() {
    // Clearing comes before the hooks are restored, so a view hook called meanwhile is still this
    // object's own.
    clear_database(true, false);
    shell_hooks() = saved_;
    foundation_hooks().view_exists = saved_view_exists_;
}
