// Reads each input as the preview of a text file: the first lines and the first line of a file
// holding the bytes, so that empty, binary and endless-line files are read within their bounds.
#include "foundation/file_helpers.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string path = "/tmp/file_head_fuzz_" + std::to_string(getpid()) + ".txt";
    FILE* out = std::fopen(path.c_str(), "wb");
    if (!out)
        return 0;
    std::fwrite(data, 1, size, out);
    std::fclose(out);
    const CString head = file_head_text(path.c_str(), 8);
    const CString first = file_first_line(path.c_str());
    // Eight lines of at most 400 characters and their line feeds.
    if (head.GetLength() > 8 * 401 || first.GetLength() > 400)
        __builtin_trap();
    return 0;
}
