// libFuzzer target of the zip checks: every input is opened as an archive, its entries listed
// and checked, and, when they pass, unpacked into the input's own folder (removed afterwards).

#include "fuzz/fuzz_input.h"
#include "gerber_nc_import/zip_unpack.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    prepare_fuzz_run();
    FuzzInputFile input(data, size, "input.zip");
    std::vector<CString> names;
    CString error;
    if (!list_zip_entries(input.path().c_str(), names, &error))
        return 0;
    const std::filesystem::path out = std::filesystem::path(input.path()).parent_path() / "out";
    std::filesystem::create_directory(out);
    std::vector<CString> files;
    unpack_zip(input.path().c_str(), out.c_str(), files, &error);
    return 0;
}
