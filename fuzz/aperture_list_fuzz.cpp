// libFuzzer target of the aperture-list readers: every input is converted as an aperture list
// of another system and, when it defines D codes, its environment text is read into an emptied
// job. A conversion that succeeds must give a text the environment reader accepts.

#include "fuzz/empty_job_fuzz.h"
#include "gerber_nc_import/aperture_list.h"
#include "gerber_nc_import/env_reader.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    prepare_empty_job_fuzz_run();
    APERTURE_LIST_TEXT out;
    CString error;
    if (aperture_list_to_environment(std::string(reinterpret_cast<const char*>(data), size), 2, 4,
                                     3, out, error) &&
        !read_environment_text(out.environment, false, false, "fuzz.apr"))
        std::abort();
    return 0;
}
