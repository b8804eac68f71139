#pragma once
// The small job of the quote protocol's fuzz targets: two pads and a trace on layer 1, imported
// from a Gerber file written beside the input file.

#include "database/job_file.h"
#include "fuzz/fuzz_input.h"
#include "gerber_nc_import/import_dispatch.h"

#include <cstdio>
#include <cstdlib>
#include <string>

inline void make_small_quote_job(const FuzzInputFile& folder_file) {
    static const char k_small_job[] =
        "%FSLAX24Y24*%\n%MOIN*%\n%ADD10C,0.0100*%\n%ADD11R,0.0600X0.0400*%\n"
        "D11*\nX0Y0D03*\nX10000Y5000D03*\nD10*\nX0Y0D02*\nX10000Y5000D01*\nM02*\n";
    clear_database(true, false);
    const std::string path = folder_file.path() + ".gbr";
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        std::abort();
    std::fwrite(k_small_job, 1, sizeof k_small_job - 1, f);
    std::fclose(f);
    import_gerber_file(path.c_str(), 1);
}
