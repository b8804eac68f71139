#pragma once
// Writes a file so that the old one survives any failure: the data goes to a temporary file
// in the target's folder ("XXXtmpXX" plus a unique tail), which replaces the target only when
// everything was written and closed without error. A writer that is destroyed or discarded
// before commit() removes its temporary file and leaves the target untouched. A target that is
// a device or a pipe (not a regular file) is written directly.
//
// Temporary files in flight are listed in a process-wide registry (a fixed table of 64 paths,
// lock-free), so that a SIGTERM or SIGINT handler can remove them before the process ends:
// install_temporary_file_cleanup() installs that handler, which unlinks every listed file and
// then re-raises the signal with its default action. Any thread may open and commit writers.

#include "platform/CString.h"

#include <cstdio>

class AtomicOutputFile {
public:
    AtomicOutputFile() = default;
    AtomicOutputFile(const AtomicOutputFile&) = delete;
    AtomicOutputFile& operator=(const AtomicOutputFile&) = delete;
    ~AtomicOutputFile();

    // Creates the temporary file; false (errno set) when the folder cannot take it.
    bool open(const char* target_path);
    FILE* file() const { return file_; }
    bool is_open() const { return file_ != nullptr; }
    const CString& target() const { return target_; }
    // Marks the output as failed: commit() will then discard it.
    void set_failed() { failed_ = true; }
    // Flushes, closes and renames over the target; false (target untouched) on any error.
    bool commit();
    void discard();

private:
    FILE* file_ = nullptr;
    CString target_;
    CString temp_;
    int slot_ = -1; // the registry entry of temp_, or -1
    bool failed_ = false;
};

// Installs the SIGTERM and SIGINT handler that removes the temporary files in flight and then
// ends the process as the signal would have (a signal whose handler is already set is left
// alone). Safe to call more than once.
void install_temporary_file_cleanup();
// The temporary files in flight (for tests).
int temporary_files_in_flight();

// Writes bytes to a file through AtomicOutputFile; false when anything fails.
bool write_file_atomically(const char* path, const void* data, size_t size);
