/*
 * Builds two tables of function pointers from two lists of names. Each list is a macro that
 * applies its argument X to the names in turn: here X declares a field, and in the .cpp X looks up
 * the symbol of the same name, so fields and look-ups cannot drift apart. A caller fetches a table
 * with zip_calls() or archive_calls(), tests it for null and then calls through the field, as in
 * calls->zip_open(...). The included library headers supply the types and constants.
 */
#pragma once
// The zip and archive libraries, loaded at their first use: the window program's start loads
// neither them nor what they bring with them (a cryptography library, an XML library and five
// compressors, about a quarter of the dynamic loader's symbol look-ups at every start). The
// program calls them only through these tables: a file that called one of them directly would
// put the library back on the window program's start (its link drops what nothing calls).
//
// Each table is filled once, on the first call from any thread, and kept. Null when the library
// cannot be loaded or lacks one of the calls, with the loader's reason in *why.

#include <archive.h>
#include <archive_entry.h>
#include <zip.h>

#include <string>

// To make another call available, add X(name) with the name as zip.h declares it; the field, its
// type and the looked-up symbol all follow from that. A name the header lacks fails to compile. A
// name the installed library lacks makes the whole table unavailable at run time, so a call found
// only in newer libraries shuts out older ones. Each line but the last needs its backslash, and a
// // comment inside the list would swallow the lines after it, because they are joined first.
#define QUILLON_ZIP_CALLS(X)                                                                       \
    X(zip_close)                                                                                   \
    X(zip_discard)                                                                                 \
    X(zip_error_fini)                                                                              \
    X(zip_error_init)                                                                              \
    X(zip_error_init_with_code)                                                                    \
    X(zip_error_strerror)                                                                          \
    X(zip_fclose)                                                                                  \
    X(zip_file_add)                                                                                \
    X(zip_file_get_external_attributes)                                                            \
    X(zip_file_strerror)                                                                           \
    X(zip_fopen_index)                                                                             \
    X(zip_fread)                                                                                   \
    X(zip_get_num_entries)                                                                         \
    X(zip_open)                                                                                    \
    X(zip_open_from_source)                                                                        \
    X(zip_source_buffer)                                                                           \
    X(zip_source_buffer_create)                                                                    \
    X(zip_source_close)                                                                            \
    X(zip_source_free)                                                                             \
    X(zip_source_keep)                                                                             \
    X(zip_source_open)                                                                             \
    X(zip_source_read)                                                                             \
    X(zip_source_stat)                                                                             \
    X(zip_stat_index)                                                                              \
    X(zip_stat_init)                                                                               \
    X(zip_strerror)

// Holds the calls for reading and for writing in one list, so a library that lacks a single
// writing call is refused for reading too. The order of the names sets only the order of the
// fields and look-ups. The rules for adding a name are those of the zip list.
#define QUILLON_ARCHIVE_CALLS(X)                                                                   \
    X(archive_entry_filetype)                                                                      \
    X(archive_entry_hardlink)                                                                      \
    X(archive_entry_pathname)                                                                      \
    X(archive_entry_size)                                                                          \
    X(archive_entry_size_is_set)                                                                   \
    X(archive_entry_symlink)                                                                       \
    X(archive_error_string)                                                                        \
    X(archive_read_data)                                                                           \
    X(archive_read_free)                                                                           \
    X(archive_read_new)                                                                            \
    X(archive_read_next_header)                                                                    \
    X(archive_read_open_filename)                                                                  \
    X(archive_read_support_filter_all)                                                             \
    X(archive_read_support_format_gnutar)                                                          \
    X(archive_read_support_format_raw)                                                             \
    X(archive_read_support_format_tar)                                                             \
    X(archive_read_support_format_zip)                                                             \
    X(archive_entry_free)                                                                          \
    X(archive_entry_new)                                                                           \
    X(archive_entry_set_filetype)                                                                  \
    X(archive_entry_set_mtime)                                                                     \
    X(archive_entry_set_pathname)                                                                  \
    X(archive_entry_set_perm)                                                                      \
    X(archive_entry_set_size)                                                                      \
    X(archive_write_add_filter_bzip2)                                                              \
    X(archive_write_add_filter_gzip)                                                               \
    X(archive_write_close)                                                                         \
    X(archive_write_data)                                                                          \
    X(archive_write_free)                                                                          \
    X(archive_write_header)                                                                        \
    X(archive_write_new)                                                                           \
    X(archive_write_open_filename)                                                                 \
    X(archive_write_set_format_pax_restricted)

// decltype names each call's type without using the library's own symbol.
#define QUILLON_LIBRARY_CALL_FIELD(name) decltype(&::name) name = nullptr;

// The fields bear the names of the library's functions, so a call through the table reads like a
// direct one with a prefix. They start as null and are filled by the look-up; a pointer from
// zip_calls() leads to a table in which all of them are set.
struct ZIP_CALLS {
    // X(zip_close) becomes decltype(&::zip_close) zip_close = nullptr; where the leading :: picks
    // the library's global declaration, not the field of the same name.
    QUILLON_ZIP_CALLS(QUILLON_LIBRARY_CALL_FIELD)
};

// Separate from the zip table: either library can be absent without affecting the other.
struct ARCHIVE_CALLS {
    // The types come from archive.h and archive_entry.h, so a call with wrong arguments is still
    // caught at compile time.
    QUILLON_ARCHIVE_CALLS(QUILLON_LIBRARY_CALL_FIELD)
};

// The result points to a table kept until the process ends: do not free it, and keep the pointer
// if that is handy. Later calls return the same answer without loading again, so a library
// installed after a failed first call is found only by a new process.
const ZIP_CALLS* zip_calls(std::string* why = nullptr);
// Works like zip_calls(). The reason is written only when the result is null, so test the pointer
// and not the string, which may still hold an earlier text.
const ARCHIVE_CALLS* archive_calls(std::string* why = nullptr);
