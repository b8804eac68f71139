// Feeds arbitrary bytes through the whole Gerber import into the element database: the reader,
// the import sink, the D-code table and the element tables. Every input must end normally or
// with its own failure; the database and the D-code and tool tables are cleared after each
// input, so inputs do not see each other.
//
// Every input is imported twice: into an empty job, and into a job that already holds used
// D codes (D10, D11 and D100 drawn on layer 2). After the second import the job's D codes must
// keep their apertures and their elements, and every D-code number must be held by one table
// entry found under it (no file definition left sharing a job number); otherwise the target
// stops the run.

#include "database/DCODE_TABLE.h"
#include "database/EL_PLACE.h"
#include "database/aperture_services.h"
#include "database/element_insert.h"
#include "database/selection_moves.h"
#include "foundation/exceptions.h"
#include "foundation/messages.h"
#include "foundation/units.h"
#include "fuzz/empty_job_fuzz.h"
#include "fuzz/fuzz_input.h"
#include "gerber_nc_import/GerberReader.h"
#include "gerber_nc_import/IMPORT_OPTIONS.h"
#include "gerber_nc_import/IMPORT_TRANSFORM.h"
#include "gerber_nc_import/import_dispatch.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

struct JOB_DCODE {
    int number;
    int shape;
    int32_t x, y;
    uint32_t flashes = 0; // after the job's elements were added
    uint32_t traces = 0;
};

std::vector<JOB_DCODE> g_job_dcodes = {
    {10, k_shape_circle, 1000, 0},
    {11, k_shape_rectangle, 2000, 700},
    {100, k_shape_obround, 1500, 900},
};

// The job before the import: three used D codes on layer 2.
void make_job_with_dcodes() {
    for (JOB_DCODE& d : g_job_dcodes) {
        APERTURE a;
        a.reset(d.shape);
        a.x = d.x;
        a.y = d.y;
        if (!define_dcode(a, d.number))
            std::abort();
        const int slot = dcode_slot_of(d.number);
        EL_PLACE{0, 2, 1}.add_region(KIND_PAD, slot);
        add_pad_item(lPOINT(100 * d.number, 0));
        EL_PLACE{0, 2, 1}.add_region(KIND_TRACE, slot);
        add_trace_item(END_PTS{lPOINT(0, 100 * d.number), lPOINT(500, 100 * d.number)});
        const DIX_DESC* e = find_dcode(d.number);
        d.flashes = e->flashes;
        d.traces = e->traces;
        // The job's elements are counted, so that the import sees the D codes as used.
        if (d.flashes == 0 || d.traces == 0)
            std::abort();
    }
}

void check_job_dcodes() {
    for (const JOB_DCODE& d : g_job_dcodes) {
        const DIX_DESC* e = find_dcode(d.number);
        // The job's D code keeps its aperture and at least its own uses.
        if (!e || e->aperture.shape != d.shape || e->aperture.x != d.x || e->aperture.y != d.y ||
            e->flashes < d.flashes || e->traces < d.traces)
            std::abort();
    }
    // One entry per number, each found under its own number.
    int previous = 0;
    for (int pos = 0; pos < g_dcode_table.count; ++pos) {
        const DcodeIndexPair& p = g_dcode_table.index[pos];
        if (p.number <= previous || g_dcode_table.entries[p.slot].number != p.number)
            std::abort();
        previous = p.number;
    }
    int numbered = 0;
    for (int slot = 0; slot < k_dcode_slots; ++slot)
        numbered += g_dcode_table.entries[slot].number != 0;
    if (numbered != g_dcode_table.count)
        std::abort();
}

void import_input(const std::string& path) {
    init_gerber_options(g_import_options, true);
    // A clashing definition goes to another number (never a question that could change a used
    // D code).
    g_import_options.set(k_import_auto_transcode, true);
    g_import_transform = IMPORT_TRANSFORM{};
    try {
        import_gerber_file(path.c_str(), 1);
    } catch (const KRV_EXC_BASE&) {
    }
}

void clear_job() {
    clear_database(true, false);
    clear_aperture_tables();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The start-up tables and the database services (the D codes' use counts among them).
    prepare_empty_job_fuzz_run();
    const FuzzInputFile input(data, size);
    const std::string& path = input.path();

    import_input(path);
    clear_job();

    make_job_with_dcodes();
    import_input(path);
    check_job_dcodes();
    clear_job();
    return 0;
}
