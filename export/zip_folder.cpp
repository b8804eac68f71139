/*
 * Reads a folder's regular files into memory, has libzip build the archive in a memory source,
 * then reads the finished bytes back and writes them to the target. The lifetimes depend on each
 * other: the file contents must outlast the archive, and the memory source must outlast its close,
 * because the result is read from it afterwards. Failures leave through one helper that words the
 * caller's message.
 */
#include "export/zip_folder.h"

#include "foundation/compression_libraries.h"
#include "platform/AtomicOutputFile.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

namespace fs = std::filesystem;

namespace {

bool fail(CString* error, const std::string& text) {
    if (error)
        *error = text.c_str();
    return false;
}

// Drops one reference; libzip destroys the source when the last one goes.
struct SourceCloser {
    void operator()(zip_source_t* source) const { zip_calls()->zip_source_free(source); }
};

} // namespace

bool zip_folder(const char* folder, const char* zip_path, CString* error) {
    std::error_code ec;
    std::vector<fs::path> files;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder, ec))
        if (entry.is_regular_file(ec))
            files.push_back(entry.path());
    if (ec)
        return fail(error, std::string("Cannot read the folder ") + folder + ": " + ec.message());
    // Directory order is unspecified, so sorting makes the entry order repeatable.
    std::sort(files.begin(), files.end());

    // libzip only borrows the file contents: they must live until the archive is closed.
    std::vector<std::string> contents;
    contents.reserve(files.size());
    for (const fs::path& file : files) {
        std::ifstream in(file, std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // A file that cannot be opened fails here; an empty one passes and becomes an empty entry.
        if (!in.good() && !in.eof())
            return fail(error, "Cannot read " + file.string());
        contents.push_back(std::move(bytes));
    }

    std::string missing;
    const ZIP_CALLS* zip = zip_calls(&missing);
    if (!zip)
        return fail(error,
                    "Cannot make the zip archive: the zip library could not be loaded: " + missing);
    zip_error_t zerr;
    zip->zip_error_init(&zerr);
    std::unique_ptr<zip_source_t, SourceCloser> memory(
        zip->zip_source_buffer_create(nullptr, 0, 0, &zerr));
    if (!memory)
        return fail(error,
                    std::string("Cannot make the zip archive: ") + zip->zip_error_strerror(&zerr));
    // The archive is written into `memory`, which must outlive the archive's close.
    zip->zip_source_keep(memory.get());
    // An opened archive owns one reference to the source and gives it back on close or discard;
    // the other stays with `memory`.
    zip_t* archive = zip->zip_open_from_source(memory.get(), ZIP_TRUNCATE, &zerr);
    if (!archive) {
        // A failed open takes no reference, so the one just added is dropped here and the last one
        // by `memory`.
        zip->zip_source_free(memory.get());
        return fail(error,
                    std::string("Cannot make the zip archive: ") + zip->zip_error_strerror(&zerr));
    }
    for (size_t i = 0; i < files.size(); ++i) {
        zip_source_t* data =
            zip->zip_source_buffer(archive, contents[i].data(), contents[i].size(), 0);
        const std::string name = files[i].filename().string();
        if (!data || zip->zip_file_add(archive, name.c_str(), data, ZIP_FL_ENC_UTF_8) < 0) {
            // zip_file_add takes the source over only on success; after a failure it must still be
            // freed here.
            if (data)
                zip->zip_source_free(data);
            // The text belongs to the archive, so it is copied before the discard.
            const std::string why = zip->zip_strerror(archive);
            zip->zip_discard(archive);
            return fail(error, "Cannot pack " + name + ": " + why);
        }
    }
    // Packing happens during the close, and a failed close leaves the archive open, hence the
    // discard.
    if (zip->zip_close(archive) < 0) {
        const std::string why = zip->zip_strerror(archive);
        zip->zip_discard(archive);
        return fail(error, "Cannot finish the zip archive: " + why);
    }

    zip_stat_t stat;
    // The size counts only when its bit in `valid` is set.
    if (zip->zip_source_stat(memory.get(), &stat) < 0 || !(stat.valid & ZIP_STAT_SIZE) ||
        zip->zip_source_open(memory.get()) < 0)
        return fail(error, "Cannot read back the zip archive");
    std::string archive_bytes(size_t(stat.size), '\0');
    const zip_int64_t got = zip->zip_source_read(memory.get(), archive_bytes.data(), stat.size);
    zip->zip_source_close(memory.get());
    if (got < 0 || zip_uint64_t(got) != stat.size)
        return fail(error, "Cannot read back the zip archive");
    if (!write_file_atomically(zip_path, archive_bytes.data(), archive_bytes.size()))
        return fail(error, std::string("Cannot write ") + zip_path);
    return true;
}
