// libFuzzer target of the quote form's four verbs that read files of lines: InsertElements,
// DeleteHoles, MapLayerColorIndeces and ValidateSwollenPads, each fed the input as its file
// against a small job (two pads and a trace on layer 1, a drill layer 2). Every command must end
// with code 0, 5 or 6 and leave the pending tables empty; an insert file that fails must leave
// the job's element count as it was (a file inserts all or nothing); a colour index that
// changes stays within 1..15.

#include "automation/quote_data.h"
#include "database/ELEMENT_TABLE.h"
#include "database/LYDESC.h"
#include "database/element_counts.h"
#include "database/job_file.h"
#include "database/selection_moves.h"
#include "fuzz/fuzz_input.h"
#include "fuzz/quote_small_job.h"
#include "gerber_nc_import/import_dispatch.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

int64_t element_total() {
    int64_t n = 0;
    for (int layer = 1; layer <= 255; ++layer)
        n += layer_kind_counts_both(layer, false).total();
    return n;
}

void run(QUOTE_DATA& q, const char* line, bool all_or_nothing) {
    const int64_t before = element_total();
    COMMAND_REQUEST request;
    request.command = line;
    q.process_cmd(request);
    if (request.code != 0 && request.code != 5 && request.code != 6)
        std::abort();
    if (is_command_running() || !ELEMENT_TABLES[2].empty() || !ELEMENT_TABLES[3].empty())
        std::abort();
    if (all_or_nothing && request.code != 0 && element_total() != before)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    prepare_fuzz_run();
    FuzzInputFile input(data, size, "lines.txt");
    make_small_quote_job(input);
    QUOTE_DATA q;
    quote = &q;
    const std::string folder = input.path().substr(0, input.path().rfind('/') + 1);
    q.work_folder = folder.c_str();
    run(q, "InsertElements, lines.txt", true);
    run(q, "DeleteHoles, 0.01, 2, lines.txt", false);
    int8_t colours[256];
    for (int layer = 0; layer < 256; ++layer)
        colours[layer] = layer_desc(layer).colour;
    run(q, "MapLayerColorIndeces, lines.txt", false);
    for (int layer = 1; layer <= 255; ++layer) {
        const int8_t c = layer_desc(layer).colour;
        if (c != colours[layer] && (c < 1 || c > 15))
            std::abort();
    }
    run(q, "ValidateSwollenPads, 1, 0.002, lines.txt", false);
    quote = nullptr;
    return 0;
}
