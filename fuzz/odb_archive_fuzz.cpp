// libFuzzer target of the ODB++ archive road: every input is unpacked as an archive (tar, any
// compression, or zip) into a fresh work folder with small caps; afterwards nothing but regular
// files and folders may stand there, and the work folder is removed again. Then the converter
// takes the same input as an ODB++ job archive (unpacked into its own work folder) and writes
// the neutral directory, which the neutral reader loads into an emptied job; faults end in the
// converter's, the archive's or the reader's errors, and nothing may be written outside the
// work folder. The legacy road runs on the same neutral directory: its Gerber files (with their
// comment records) are written and read back into the emptied job, one layer each.

#include "foundation/exceptions.h"
#include "fuzz/empty_job_fuzz.h"
#include "fuzz/fuzz_input.h"
#include "gerber_nc_import/import_dispatch.h"
#include "importers/odb/NEUTRAL_READER.h"
#include "importers/odb/odb_archive.h"
#include "importers/odb/odb_converter.h"
#include "importers/odb/odb_legacy.h"
#include "importers/odb/odb_netlist_file.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    prepare_empty_job_fuzz_run();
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

    const std::filesystem::path convert = work.parent_path() / "convert";
    ODB_CONVERT_LIMITS convert_limits;
    convert_limits.max_features = 20000;
    try {
        Elstow::ImportODB(input.path(), convert / "Neutral", convert / "Temp", nullptr, {}, false,
                          convert_limits);
        {
            NEUTRAL_READER reader(convert / "Neutral", nullptr);
            reader.element_limit = 50000;
            reader.load(1);
        }
        clear_database(true, false);
        const auto files =
            write_converted_gerber_files(convert / "Neutral", convert / "Gerber", nullptr);
        int layer = 1;
        for (const CONVERTED_FILE& f : files) {
            if (f.layer_type == "NET" || f.layer_name.empty() || layer > 255)
                continue;
            reset_converted_comments();
            import_gerber_file(CString((convert / "Gerber" / f.file).string().c_str()), layer++,
                               nullptr, f.layer_name.c_str(), {}, &read_converted_comment);
        }
        reset_converted_comments();
    } catch (const ODB_NETLIST_ERROR&) {
    } catch (const ODB_CONVERT_ERROR&) {
    } catch (const ODB_ARCHIVE_ERROR&) {
    } catch (const NEUTRAL_SYNTAX_ERROR&) {
    } catch (const KRV_EXC_BASE&) {
    } catch (const std::filesystem::filesystem_error&) {
    }
    for (const auto& e : std::filesystem::directory_iterator(work.parent_path()))
        if (e.path() != convert && e.path() != input.path() && e.path() != work)
            abort();
    if (!remove_work_folder(convert))
        abort();
    clear_database(true, false);
    return 0;
}
