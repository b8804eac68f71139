#pragma once
// Shared by the fuzz targets: a quiet run, and the input written to a file of a folder made for
// that input alone (the readers read files through the text stream). The folder, with the input
// and anything a reader wrote beside it, is removed when the FuzzInputFile goes, whichever way
// the reader ended: normally, by its own failure or by an exception.

#include "foundation/messages.h"
#include "foundation/units.h"
#include "platform/HeadlessMessageSink.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <unistd.h>

// Installs a silent sink, batch verbosity (questions take their default answers) and the fine
// resolution.
inline void prepare_fuzz_run() {
    static HeadlessMessageSink quiet_sink(nullptr);
    set_message_sink(&quiet_sink);
    quiet_sink.boxes.clear();
    g_verbosity = 0;
    RESOLUTION = 1000;
    g_last_error_code = 0;
}

class FuzzInputFile {
public:
    // The folder is made under $TMPDIR (else /tmp), private to the user; a failure to make or
    // write it stops the run, since no input could be tested.
    FuzzInputFile(const uint8_t* data, size_t size, const char* name = "input.gbr") {
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/quillon_fuzz_XXXXXX";
        if (!mkdtemp(pattern.data()))
            std::abort();
        folder_ = pattern;
        path_ = folder_ + "/" + name;
        FILE* f = std::fopen(path_.c_str(), "wb");
        if (!f)
            std::abort();
        const bool written = std::fwrite(data, 1, size, f) == size;
        if (std::fclose(f) != 0 || !written)
            std::abort();
    }
    ~FuzzInputFile() {
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }
    FuzzInputFile(const FuzzInputFile&) = delete;
    FuzzInputFile& operator=(const FuzzInputFile&) = delete;

    const std::string& path() const { return path_; }

private:
    std::string folder_;
    std::string path_;
};
