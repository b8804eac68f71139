// Makes the sample job that File > Open Sample Job opens, from the example board's files:
//   make_sample_job <output job file> <Gerber file>...
// Each file is read into a layer of its own (the first into layer 1) with the import's default
// options, the job takes the output's name without its extension, and the whole job is written
// in the current job-file version (through a temporary beside the output, renamed over it).
// Any problem ends the run with its message and status 1; the output is then left as it was.

#include "database/LYDESC.h"
#include "database/job_file.h"
#include "foundation/messages.h"
#include "foundation/paths.h"
#include "gerber_nc_import/import_dispatch.h"

#include <cstdio>
#include <vector>

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: make_sample_job <output job file> <Gerber file>...\n");
        return 2;
    }
    // Messages go to the error stream of the build, never to a box.
    set_messages_mode(0);
    std::vector<CString> files;
    for (int i = 2; i < argc; ++i)
        files.emplace_back(argv[i]);
    if (import_gerber_files(files, 1) != int(files.size())) {
        std::fprintf(stderr, "make_sample_job: the example files could not all be read\n");
        return 1;
    }
    layer_desc(0).name = file_title_of(argv[1]);
    if (!save_job_copy(argv[1])) {
        std::fprintf(stderr, "make_sample_job: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
