#pragma once
// The benchmarks' real data: one Gerber file read into a collecting sink with the default import
// options and no import transform. A file that does not read ends the benchmark run (the figures
// would mean nothing without it).

#include "gerber_nc_import/GerberReader.h"
#include "gerber_nc_import/IMPORT_TRANSFORM.h"
#include "tests/support/gerber_collecting_sink.h"

#include <cstdio>
#include <cstdlib>
#include <string>

inline void read_gerber_or_abort(CollectingSink& sink, const std::string& path) {
    IMPORT_OPTIONS options;
    init_gerber_options(options, true);
    g_import_transform = IMPORT_TRANSFORM{};
    READER_FILE file;
    file.path = path.c_str();
    GerberReader reader(sink, options, file);
    if (!reader.ReadGerber()) {
        std::fprintf(stderr, "cannot read %s\n", path.c_str());
        std::abort();
    }
}
