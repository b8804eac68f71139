// libFuzzer target of the environment-file reader: every input is read in full (layers, frame)
// as an ".env" file into an emptied job. Faults end in error 172; nothing may crash or hang.

#include "fuzz/empty_job_fuzz.h"
#include "gerber_nc_import/env_reader.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    prepare_empty_job_fuzz_run();
    read_environment_text(std::string(reinterpret_cast<const char*>(data), size), true, false,
                          "fuzz.env");
    return 0;
}
