/*
 * Builds an archive from entries held in memory, which libzip writes out on close; a failure is
 * recorded without aborting the test, and the caller learns of it from the result.
 */
#include "support/zip_writer.h"

#include <gtest/gtest.h>
#include <zip.h>

#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>


bool write_test_zip(const std::string& archive, const std::vector<ZipTestEntry>& entries) {
    int code = 0;
    zip_t* z = zip_open(archive.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    if (!z) {
        ADD_FAILURE() << "libzip cannot create " << archive << " (" << code << ")";
        return false;
    }
    for (const ZipTestEntry& e : entries) {
        // libzip frees the copy it is given when the archive is written.
        void* copy = std::malloc(e.bytes.size() + 1);
        // An empty entry still gets a one-byte buffer, because malloc(0) may return null.
        std::memcpy(copy, e.bytes.data(), e.bytes.size());
        zip_source_t* source = zip_source_buffer(z, copy, e.bytes.size(), 1);
        const zip_int64_t index =
            source ? zip_file_add(z, e.name.c_str(), source, ZIP_FL_ENC_UTF_8) : -1;
        if (index < 0) {
            ADD_FAILURE() << "libzip refuses entry " << e.name << ": " << zip_strerror(z);
            zip_discard(z);
            return false;
        }
        // The Unix mode belongs in the upper 16 bits of the external attributes, hence the shift
        // below.
        const zip_uint32_t mode = e.symlink ? (S_IFLNK | 0777) : (S_IFREG | 0644);
        zip_file_set_external_attributes(z, zip_uint64_t(index), 0, ZIP_OPSYS_UNIX, mode << 16);
    }
    // A failed zip_close leaves the archive open, so it must still be discarded.
    if (zip_close(z) != 0) {
        ADD_FAILURE() << "libzip cannot write " << archive << ": " << zip_strerror(z);
        zip_discard(z);
        return false;
    }
    return true;
}
