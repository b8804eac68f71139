#pragma once
// The files the job was read from, and the guard that keeps every writer of the program off
// them. Each import, and the opening of a job file, remembers its file here; clearing the job
// forgets them all. AtomicOutputFile::open (the one open-for-write of every writer) asks
// input_file_written_by first and refuses a target that is a remembered input: the same path,
// a symbolic link to it (any link in the path resolved) or another name of the same file (a
// hard link). A refused open fails with errno k_input_file_refused_errno, keeps the refusal's
// text for file_error_text (foundation) and calls the refusal hook, which records the numbered
// error; nothing is created or truncated.
//
// A job file that was opened (not imported) is the document's own file: the job writer may
// replace it, inside a JOB_FILE_WRITE_SCOPE, since that is what Save does; every other writer
// is refused there too. Any thread may ask; the list is guarded by a mutex.

#include "platform/CString.h"

#include <cerrno>
#include <vector>

// errno of an open refused by the guard.
constexpr int k_input_file_refused_errno = EPERM;

// Remembers path as a file the job was read from (opened_job_file: the job file the job was
// opened from). A path that names no file is remembered by its name alone.
void remember_input_file(const char* path, bool opened_job_file = false);
void forget_input_files();
// The program's own working folder (its private temporary root): the files in it (an unpacked
// archive, a translated page) are the program's, never remembered as inputs.
void set_program_work_folder(const char* folder);
// The remembered inputs, as they were named.
std::vector<CString> input_files();

// The remembered input that writing `output` would replace, as it was named; empty when
// writing it replaces none.
CString input_file_written_by(const char* output);
// "Output '<output>' is the input file '<input>': nothing was written".
CString input_file_refusal_text(const char* output, const char* input);
// The text of the last refusal on this thread, empty when the last open was not refused; the
// second form only when that refusal was of `output`.
const CString& last_input_file_refusal();
CString last_input_file_refusal_of(const char* output);
// The system's text of an open failure (strerror), or the guard's when it refused the last
// open of this thread.
CString file_error_text(int error_number);
// Called on each refusal with the output and the input; filled by the message code at start.
using INPUT_FILE_REFUSAL_HOOK = void (*)(const char* output, const char* input);
void set_input_file_refusal_hook(INPUT_FILE_REFUSAL_HOOK hook);

// The guard's step of AtomicOutputFile::open: false (after the refusal's bookkeeping) when the
// target is an input that this thread may not replace.
bool input_file_guard_allows(const char* target);

// While it lives, the job writer of this thread may replace the job file the job was opened
// from (a Save); imported files stay guarded.
class JOB_FILE_WRITE_SCOPE {
public:
    JOB_FILE_WRITE_SCOPE();
    ~JOB_FILE_WRITE_SCOPE();
    JOB_FILE_WRITE_SCOPE(const JOB_FILE_WRITE_SCOPE&) = delete;
    JOB_FILE_WRITE_SCOPE& operator=(const JOB_FILE_WRITE_SCOPE&) = delete;

private:
    bool saved_;
};

// Whether two paths name the same file: the same text, or (both existing) the same device and
// inode after following links.
bool same_file(const char* a, const char* b);
