// libFuzzer target of the ShowErrors marker reader of the quote form's protocol: the input is
// the marker file (a title line, then marker lines "layer, Position|Arrow, x, y[, x2, y2]").
// Reading must end with code 0 (markers kept, each valid) or 5 (a bad line: no marker kept) or
// 6; nothing may crash or overflow.

#include "automation/quote_data.h"
#include "fuzz/fuzz_input.h"
#include "view/markers.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    prepare_fuzz_run();
    FuzzInputFile input(data, size, "errors.txt");
    QUOTE_DATA q;
    quote = &q;
    const std::string folder = input.path().substr(0, input.path().rfind('/') + 1);
    q.work_folder = folder.c_str();
    COMMAND_REQUEST request;
    request.command = "ShowErrors, True, errors.txt";
    q.process_cmd(request);
    if (request.code != 0 && request.code != 5 && request.code != 6)
        std::abort();
    if (request.code == 5 && !g_marker_list.markers.empty())
        std::abort();
    for (const GX_MARKER& m : g_marker_list.markers) {
        if (m.layer < 1 || m.layer > 255 || (m.kind != 1 && m.kind != 2))
            std::abort();
        const lRECT box = m.int_box();
        if (std::llabs(int64_t(box.xmin)) > 1000000000 || std::llabs(int64_t(box.ymax)) > 1000000000)
            std::abort();
    }
    g_marker_list.clear();
    quote = nullptr;
    return 0;
}
