// libFuzzer target of the quote form's command interpreter: the input is split into lines and
// each line is interpreted as a command against a small job (two pads and a trace on layer 1),
// with the input's own folder as the work folder. Every command must end with one of the
// protocol's result codes and leave no command running; nothing may crash, hang or write
// outside the work folder (the sanitizers halt on memory faults).

#include "automation/quote_data.h"
#include "database/job_file.h"
#include "database/selection_moves.h"
#include "fuzz/fuzz_input.h"
#include "fuzz/quote_small_job.h"
#include "gerber_nc_import/import_dispatch.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    prepare_fuzz_run();
    FuzzInputFile input(data, size, "input.txt");
    make_small_quote_job(input);
    QUOTE_DATA q;
    quote = &q;
    const std::string folder = input.path().substr(0, input.path().rfind('/') + 1);
    q.work_folder = folder.c_str();
    std::string text(reinterpret_cast<const char*>(data), size);
    size_t start = 0;
    int lines = 0;
    while (start <= text.size() && lines < 64) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(start, end - start);
        start = end + 1;
        ++lines;
        if (line.find('\0') != std::string::npos)
            continue;
        COMMAND_REQUEST request;
        request.command = line.c_str();
        q.process_cmd(request);
        switch (request.code) {
        case -1: case 0: case 1: case 2: case 4: case 5: case 6: case 7: case 8:
            break;
        default:
            std::abort();
        }
        if (is_command_running())
            std::abort();
        if (end == text.size())
            break;
    }
    quote = nullptr;
    return 0;
}
