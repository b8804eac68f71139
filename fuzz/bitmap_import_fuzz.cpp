// libFuzzer target of the bitmap reader and import: every input is read as a ".bmp" file into
// an emptied job; sizes the file cannot hold must be refused, never read past its end.

#include "foundation/exceptions.h"
#include "fuzz/empty_job_fuzz.h"
#include "importers/CDib.h"
#include "importers/bitmap_import.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    prepare_empty_job_fuzz_run();
    CDib dib;
    if (dib.Read(std::string(reinterpret_cast<const char*>(data), size)) &&
        int64_t(dib.width()) * dib.height() > 4'000'000)
        return 0; // a valid picture too large to trace within the run's time
    FuzzInputFile input(data, size, "input.bmp");
    try {
        import_bitmap(input.path().c_str(), 1);
    } catch (const KRV_EXC_BASE&) {
    }
    return 0;
}
