#pragma once
// Shared by the fuzz targets: a quiet run, and the input written to a file of a private folder
// (the readers read files through the text stream).

#include "foundation/messages.h"
#include "foundation/units.h"
#include "platform/HeadlessMessageSink.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

// Installs a silent sink, batch verbosity (questions take their default answers) and the fine
// resolution; returns the path of a file holding the input.
inline std::string prepare_fuzz_input(const uint8_t* data, size_t size) {
    static HeadlessMessageSink quiet_sink(nullptr);
    set_message_sink(&quiet_sink);
    quiet_sink.boxes.clear();
    g_verbosity = 0;
    RESOLUTION = 1000;
    g_last_error_code = 0;
    static std::string path;
    if (path.empty()) {
        char folder[] = "/tmp/quillon_fuzz_XXXXXX";
        if (!mkdtemp(folder))
            std::abort();
        path = std::string(folder) + "/input.gbr";
    }
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        std::abort();
    std::fwrite(data, 1, size, f);
    std::fclose(f);
    return path;
}
