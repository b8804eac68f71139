/*
 * Opens an archive read-only, walks its entries by index and maps each name to its bytes, leaving
 * out any entry that cannot be examined, opened or read in full.
 */
#include "support/zip_entries.h"

#include <zip.h>

std::map<std::string, std::string> read_zip_entries(const std::string& path, std::string* error) {
    std::map<std::string, std::string> entries;
    int code = 0;
    zip_t* archive = zip_open(path.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &code);
    if (!archive) {
        if (error) {
            // With no archive to ask, the text must come from the bare code; it is copied before
            // zip_error_fini frees it.
            zip_error_t e;
            zip_error_init_with_code(&e, code);
            *error = zip_error_strerror(&e);
            zip_error_fini(&e);
        }
        return entries;
    }
    const zip_int64_t count = zip_get_num_entries(archive, 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        zip_stat_t stat;
        if (zip_stat_index(archive, zip_uint64_t(i), 0, &stat) < 0)
            continue;
        std::string bytes(size_t(stat.size), '\0');
        zip_file_t* file = zip_fopen_index(archive, zip_uint64_t(i), 0);
        if (!file)
            continue;
        const zip_int64_t got = zip_fread(file, bytes.data(), stat.size);
        zip_fclose(file);
        // A repeated name keeps the bytes of its last complete entry.
        if (got == zip_int64_t(stat.size))
            entries[stat.name] = bytes;
    }
    zip_close(archive);
    return entries;
}
