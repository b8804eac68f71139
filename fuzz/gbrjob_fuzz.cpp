// libFuzzer target of the Gerber job file reader: every input is parsed as a job file's text and
// each listed path is resolved against a fixed folder, as the import does before reading.

#include "fuzz/fuzz_input.h"
#include "gerber_nc_import/gbrjob_files.h"
#include "gerber_nc_import/outside_file_names.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    prepare_fuzz_run();
    std::vector<CString> paths;
    CString error;
    if (!gbrjob_paths_from_text(std::string(reinterpret_cast<const char*>(data), size), paths,
                                &error))
        return 0;
    for (const CString& name : paths) {
        CString full;
        resolve_named_data_file("/tmp/quillon_fuzz_job/board.gbrjob", name, full, &error);
    }
    return 0;
}
