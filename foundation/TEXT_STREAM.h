#pragma once
// The one buffered text file through which the program's text formats are read and written
// (Gerber, NC drill and rout, aperture lists, netlists, exporters' text files).
//
// Writing ends lines with "\r\n" (written as such, the file is binary) and can translate every
// character to EBCDIC or to the EIA RS-244 tape code. A file opened for writing ("w" modes) is
// written to a temporary file beside the target and replaces it only when close_text_stream()
// succeeds; any failed write is remembered, so the close then fails and the old file stays.
// Reading translates back; the readers may also use the FILE* between block reads (line reads,
// seeks, length), see text_stream_file().
//
// One process-wide instance, used on the user-interface thread only: a caller closes the
// stream before another file is opened through it.

#include "platform/AtomicOutputFile.h"
#include "platform/CString.h"

#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <memory>

enum TextCode : int8_t { k_text_ascii = 0, k_text_ebcdic = 1, k_text_eia = 2 };

// The names of the codings as the user interface shows them: "ASCII", "EBCDIC", "EIA".
const char* text_code_name(int code);

// The stdio buffer of the stream's files: reads ask the system for this much at a time.
inline constexpr size_t k_text_stream_buffer_bytes = size_t(1) << 20;

struct TEXT_STREAM {
    TEXT_STREAM() = default;
    TEXT_STREAM(const TEXT_STREAM&) = delete;
    TEXT_STREAM& operator=(const TEXT_STREAM&) = delete;
    // Closes a file still open (without keeping what was written) before its buffer goes.
    ~TEXT_STREAM();

    FILE* file = nullptr;
    uint8_t reading = 0;
    int8_t code = k_text_ascii;
    uint8_t newline_ends_block = 0;
    // Reading with line-end blocks asked for by the caller (not merely forced by EIA).
    uint8_t warn_on_star = 0;
    // The last character a read delivered, after translation; -1 at end of file.
    int32_t last_char = 0;
    const uint8_t* table = nullptr;
    // Block ends met by the block reader since the process started; never reset.
    uint32_t block_end_count = 0;

    // The raw byte behind last_char, for handing it back to the file.
    int32_t last_raw = -1;
    bool write_failed = false;
    // The open file's stdio buffer (k_text_stream_buffer_bytes), allocated when a file opens and
    // freed once the file is closed. Declared before `output`, so
    // that it outlives the file that output may hold.
    std::unique_ptr<char[]> buffer;
    AtomicOutputFile output;
    CString path;
};

extern TEXT_STREAM g_text_stream;

// The translation table of a coding (1 EBCDIC, 2 EIA) for reading or writing: 256 entries;
// null for ASCII (no translation).
const uint8_t* text_code_table(int code, bool reading);

// mode is a stdio mode ("rb", "wb", "ab"); code 0 ASCII, 1 EBCDIC, 2 EIA (EIA always ends
// blocks at line ends). A path with '\' separators that does not open as given is tried with
// '/'. False when the file cannot be opened; an open file of the stream is discarded first.
bool open_text_stream(const char* path, const char* mode, int code, bool newline_ends_block);
// True when nothing is open or the file was written and closed completely.
bool close_text_stream();
// Closes without keeping what was written (an aborted writer); the old target stays.
void discard_text_stream();
void set_text_stream_code(int code);
int text_stream_seek(long offset);
FILE* text_stream_file();
bool text_stream_is_open();

// The next character of the open file, translated by the stream's coding (ASCII maps bytes
// from 0x80 to blanks); -1 at the end. Inline: the readers call it for every byte.
inline int text_stream_getc() {
    TEXT_STREAM& s = g_text_stream;
    int c = s.file ? getc_unlocked(s.file) : EOF;
    s.last_raw = c;
    if (c == EOF) {
        s.last_char = -1;
        return -1;
    }
    if (s.code == k_text_ascii || !s.table)
        c = c >= 0x80 ? 0x20 : c;
    else
        c = s.table[c];
    s.last_char = c;
    return c;
}
// The line (from 1) of the read position of the stream's file, counted from its start; 0 when
// nothing is open. Reads the file again, so it is for messages only.
int text_stream_line();

// Writes return the number of bytes written by their last write, or EOF when it failed.
int text_stream_putc(uint8_t c);
int text_stream_puts(const char* text);
int text_stream_write(const char* text, size_t length);
int text_stream_newline();
int text_stream_put_line(const char* text);
int text_stream_put_lines(const char* const* lines);
int text_stream_put_lines(const char* first, ...);
int text_stream_printf(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
int text_stream_vprintf(const char* fmt, va_list args);
int text_stream_printf_line(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

// Reads the next non-blank line (at most 120 characters, untranslated) and scans it with fmt;
// true when exactly one field was converted.
bool text_stream_scan_line(const char* fmt, void* out);
