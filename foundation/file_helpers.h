#pragma once
// Whole-file and line helpers with the program's standard failure messages: an open failure
// shows "Can't %s file \"%s\".\n%s" (read or write, the path, the system's error text); a
// failed close after writing reports error 25. Files are written through a temporary file in
// the target's folder (AtomicOutputFile), so a failed write leaves the old file. Lines written
// here end with "\r\n"; lines read here may end with "\n" or "\r\n".

#include "platform/CString.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <istream>
#include <string>
#include <vector>

// fopen that also tries a path written with '\' separators as the same path with '/'. A mode
// that only reads ("r", "rb") opens regular files only: a folder, a device (/dev/zero), a pipe
// or a socket gives null with errno EISDIR or EINVAL, and opening never waits for a writer.
FILE* open_file_any_separators(const char* path, const char* mode);
// Why a file cannot be read as input, or empty when it is a readable regular file:
// "no such file", "it is a folder", "it is not a regular file (a device, pipe or socket)", or the
// system's text ("Permission denied").
CString input_file_problem(const char* path);
// The whole of an input file of at most max_bytes: false after a message naming the file
// ("Can't read <what> '<path>': <why>") when it is no readable regular file or is larger.
bool read_limited_input_file(const char* path, size_t max_bytes, const char* what,
                             std::string& text);
FILE* open_file_or_report(const char* path, const char* mode);
bool close_file_checked(const char* path, FILE* file);
// Opens a file shipped with the program (find_program_file); null without a message when
// there is none.
FILE* open_program_file(const char* name, const char* mode);
// Writes the text with its line ends as "\r\n"; false (after a message) on any failure.
bool write_text_file(const char* path, const char* text);
// Replaces the file by one line of text; a failure changes nothing and is silent.
void write_line_to_file(const char* path, const char* text);
bool write_line(FILE* file, const char* text);
bool write_line_f(FILE* file, const char* fmt, ...) __attribute__((format(printf, 2, 3)));
// The file's text with "\r\n" read as "\n"; false when larger than max_size or unreadable.
bool read_small_file(const char* path, CString& out, unsigned max_size);
std::vector<uint8_t> read_file_bytes(const char* path);
// Up to the next LF, the end of the file or max characters, then trimmed.
CString read_line(FILE* file, int max);
CString read_nonblank_line(FILE* file, int max);
// Pieces of at most 299 characters; the first non-blank one, trimmed; empty at the end.
CString read_nonblank_line_stdio(FILE* file);
bool read_nonblank_line_stream(std::istream& in, CString& out);
long file_length(FILE* file);
long file_size(const char* path);

// The first n lines of a text file, each at most 400 characters (a longer line goes on as the
// next line), trailing blanks removed, each followed by "\n"; NUL bytes shown as '?'. A file
// that cannot be opened gives the system's error text; an empty one "<empty>".
CString file_head_text(const char* path, int n);
// file_head_text of one line, trimmed.
CString file_first_line(const char* path);
