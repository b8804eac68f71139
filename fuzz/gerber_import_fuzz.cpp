// Feeds arbitrary bytes through the whole Gerber import into the element database: the reader,
// the import sink, the D-code table and the element tables. Every input must end normally or
// with its own failure; the database is cleared after each input.

#include "database/selection_moves.h"
#include "foundation/exceptions.h"
#include "foundation/messages.h"
#include "foundation/units.h"
#include "gerber_nc_import/GerberReader.h"
#include "gerber_nc_import/IMPORT_OPTIONS.h"
#include "gerber_nc_import/IMPORT_TRANSFORM.h"
#include "gerber_nc_import/import_dispatch.h"
#include "platform/HeadlessMessageSink.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace {

std::string input_path() {
    static std::string path;
    if (path.empty()) {
        char folder[] = "/tmp/quillon_fuzz_XXXXXX";
        if (!mkdtemp(folder))
            std::abort();
        path = std::string(folder) + "/input.gbr";
    }
    return path;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static HeadlessMessageSink quiet_sink(nullptr);
    set_message_sink(&quiet_sink);
    quiet_sink.boxes.clear();
    g_verbosity = 0;
    RESOLUTION = 1000;
    g_last_error_code = 0;

    const std::string path = input_path();
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        std::abort();
    std::fwrite(data, 1, size, f);
    std::fclose(f);

    init_gerber_options(g_import_options, true);
    g_import_transform = IMPORT_TRANSFORM{};
    try {
        import_gerber_file(path.c_str(), 1);
    } catch (const KRV_EXC_BASE&) {
    }
    clear_database(true, false);
    return 0;
}
