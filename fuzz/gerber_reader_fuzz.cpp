// Feeds arbitrary bytes to the Gerber reader as a file. The reader must end every input
// normally or with its own failure, never crash, hang or grow without bound.

#include "foundation/exceptions.h"
#include "foundation/messages.h"
#include "foundation/units.h"
#include "fuzz/counting_sink.h"
#include "fuzz/fuzz_input.h"
#include "gerber_nc_import/GerberReader.h"
#include "gerber_nc_import/IMPORT_TRANSFORM.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>


extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    prepare_fuzz_run();
    const FuzzInputFile input(data, size);
    const std::string& path = input.path();

    IMPORT_OPTIONS options;
    init_gerber_options(options, true);
    READER_FILE file;
    file.path = path.c_str();
    CountingSink sink;
    g_import_transform = IMPORT_TRANSFORM{};
    try {
        GerberReader reader(sink, options, file);
        reader.ReadGerber();
    } catch (const X2ComponentLayer&) {
    } catch (const KRV_EXC_BASE&) {
        // A user abort or a program error the caller reports: both are normal endings.
    }
    return 0;
}
