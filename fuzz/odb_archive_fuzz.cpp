// libFuzzer target of the ODB++ archive road: every input is unpacked as an archive (tar, any
// compression, or zip) into a fresh work folder with small caps; afterwards nothing but regular
// files and folders may stand there, and the work folder is removed again.

#include "fuzz/fuzz_input.h"
#include "importers/odb/odb_archive.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    prepare_fuzz_run();
    FuzzInputFile input(data, size, "job.tgz");
    const std::filesystem::path work = std::filesystem::path(input.path()).parent_path() / "work";
    std::filesystem::create_directory(work);
    ODB_ARCHIVE_LIMITS limits;
    limits.max_entries = 200;
    limits.max_total_bytes = 1 << 20;
    try {
        extract_odb_archive(input.path(), work, limits);
    } catch (const ODB_ARCHIVE_ERROR&) {
    }
    for (const auto& e : std::filesystem::recursive_directory_iterator(work))
        if (!e.is_regular_file() && !e.is_directory())
            abort();
    if (!remove_work_folder(work))
        abort();
    return 0;
}
