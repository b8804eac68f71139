#include "gerber_nc_import/file_kind.h"

#include <cstdio>
#include <cstring>
#include <memory>

bool has_gerber_format_directive(const CString& path) {
    std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(path, "rb"), std::fclose);
    if (!file)
        return false;
    static constexpr size_t k_look = 64 * 1024;
    auto buffer = std::make_unique<char[]>(k_look);
    const size_t n = std::fread(buffer.get(), 1, k_look, file.get());
    for (size_t i = 0; i + 2 < n; ++i)
        if (buffer[i] == '%' && buffer[i + 1] == 'F' && buffer[i + 2] == 'S')
            return true;
    return false;
}
