/*
 * Holds the one text file that is open at a time and passes characters through it, translated to
 * or from EBCDIC or EIA by 256-entry tables. open_text_stream sets the direction, the coding and
 * the buffer; the writers then funnel into write_raw, vfprintf or putc_unlocked. A failed write
 * sets write_failed, which stays set until the next open, so callers may ignore single results and
 * look at close_text_stream. A file opened in a "w" mode belongs to output, which commits or
 * discards it; other files are closed directly.
 */
#include "foundation/TEXT_STREAM.h"

#include "foundation/file_helpers.h"
#include "foundation/paths.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

TEXT_STREAM g_text_stream;

namespace {

// Code page 037 for Latin-1; the low half is the program's EBCDIC table, which differs from the
// code page in the eleven entries patched in make_ebcdic_write().
constexpr uint8_t k_cp037[256] = {
    0x00, 0x01, 0x02, 0x03, 0x37, 0x2D, 0x2E, 0x2F, 0x16, 0x05, 0x25, 0x0B, 0x0C, 0x0D, 0x0E, 0x0F,
    0x10, 0x11, 0x12, 0x13, 0x3C, 0x3D, 0x32, 0x26, 0x18, 0x19, 0x3F, 0x27, 0x1C, 0x1D, 0x1E, 0x1F,
    0x40, 0x5A, 0x7F, 0x7B, 0x5B, 0x6C, 0x50, 0x7D, 0x4D, 0x5D, 0x5C, 0x4E, 0x6B, 0x60, 0x4B, 0x61,
    0xF0, 0xF1, 0xF2, 0xF3, 0xF4, 0xF5, 0xF6, 0xF7, 0xF8, 0xF9, 0x7A, 0x5E, 0x4C, 0x7E, 0x6E, 0x6F,
    0x7C, 0xC1, 0xC2, 0xC3, 0xC4, 0xC5, 0xC6, 0xC7, 0xC8, 0xC9, 0xD1, 0xD2, 0xD3, 0xD4, 0xD5, 0xD6,
    0xD7, 0xD8, 0xD9, 0xE2, 0xE3, 0xE4, 0xE5, 0xE6, 0xE7, 0xE8, 0xE9, 0xBA, 0xE0, 0xBB, 0xB0, 0x6D,
    0x79, 0x81, 0x82, 0x83, 0x84, 0x85, 0x86, 0x87, 0x88, 0x89, 0x91, 0x92, 0x93, 0x94, 0x95, 0x96,
    0x97, 0x98, 0x99, 0xA2, 0xA3, 0xA4, 0xA5, 0xA6, 0xA7, 0xA8, 0xA9, 0xC0, 0x4F, 0xD0, 0xA1, 0x07,
    0x20, 0x21, 0x22, 0x23, 0x24, 0x15, 0x06, 0x17, 0x28, 0x29, 0x2A, 0x2B, 0x2C, 0x09, 0x0A, 0x1B,
    0x30, 0x31, 0x1A, 0x33, 0x34, 0x35, 0x36, 0x08, 0x38, 0x39, 0x3A, 0x3B, 0x04, 0x14, 0x3E, 0xFF,
    0x41, 0xAA, 0x4A, 0xB1, 0x9F, 0xB2, 0x6A, 0xB5, 0xBD, 0xB4, 0x9A, 0x8A, 0x5F, 0xCA, 0xAF, 0xBC,
    0x90, 0x8F, 0xEA, 0xFA, 0xBE, 0xA0, 0xB6, 0xB3, 0x9D, 0xDA, 0x9B, 0x8B, 0xB7, 0xB8, 0xB9, 0xAB,
    0x64, 0x65, 0x62, 0x66, 0x63, 0x67, 0x9E, 0x68, 0x74, 0x71, 0x72, 0x73, 0x78, 0x75, 0x76, 0x77,
    0xAC, 0x69, 0xED, 0xEE, 0xEB, 0xEF, 0xEC, 0xBF, 0x80, 0xFD, 0xFE, 0xFB, 0xFC, 0xAD, 0xAE, 0x59,
    0x44, 0x45, 0x42, 0x46, 0x43, 0x47, 0x9C, 0x48, 0x54, 0x51, 0x52, 0x53, 0x58, 0x55, 0x56, 0x57,
    0x8C, 0x49, 0xCD, 0xCE, 0xCB, 0xCF, 0xCC, 0xE1, 0x70, 0xDD, 0xDE, 0xDB, 0xDC, 0x8D, 0x8E, 0xDF,
};

// The write tables are indexed by the program's character, the read tables by the byte in the
// file.
struct Tables {
    uint8_t ebcdic_write[256];
    uint8_t ebcdic_read[256];
    uint8_t eia_write[256];
    uint8_t eia_read[256];
};

// Runs at compile time, so the tables are ready before any static object is constructed.
constexpr Tables make_tables() {
    Tables t{};
    // Bytes 0x80 and up are written as code page 037 gives them (Latin-1 text); the tape
    // code has no such characters and writes them as blank tape.
    for (int b = 0; b < 256; ++b)
        t.ebcdic_write[b] = k_cp037[b];
    // These changes must come before the read table is derived below, so that both directions
    // agree: '[' is written as 0xC0, and 0xC0 then reads back as '['.
    t.ebcdic_write[0x13] = 0x00;
    t.ebcdic_write[0x1C] = 0x22;
    t.ebcdic_write[0x1D] = 0x00;
    t.ebcdic_write[0x1E] = 0x35;
    t.ebcdic_write[0x1F] = 0x00;
    t.ebcdic_write[uint8_t('[')] = 0xC0;
    t.ebcdic_write[uint8_t(']')] = 0xD0;
    t.ebcdic_write[uint8_t('^')] = 0x4A;
    t.ebcdic_write[uint8_t('{')] = 0x8B;
    t.ebcdic_write[uint8_t('|')] = 0xFA;
    t.ebcdic_write[uint8_t('}')] = 0x9B;

    // Only these four controls and the printable characters are inverted. Every other EBCDIC byte
    // keeps 0, which the block reader passes over.
    for (int c : {8, 9, 10, 13})
        t.ebcdic_read[t.ebcdic_write[c]] = uint8_t(c);
    for (int c = 0x20; c <= 0x7E; ++c)
        t.ebcdic_read[t.ebcdic_write[c]] = uint8_t(c);

    // Characters not set here stay 0. That includes the blank, which still comes back as a blank
    // because the read table starts out filled with them.
    uint8_t* w = t.eia_write;
    w[uint8_t('0')] = 0x20;
    for (int d = 1; d <= 9; ++d)
        w['0' + d] = uint8_t(d);
    for (int i = 0; i < 9; ++i) {
        w['A' + i] = uint8_t(0x61 + i);
        w['J' + i] = uint8_t(0x41 + i);
    }
    for (int i = 0; i < 8; ++i)
        w['S' + i] = uint8_t(0x22 + i);
    // Copies the capitals' codes, so it has to follow the loops that set them. The code has one
    // case: 'a' is written as 0x61 and read back as 'A'.
    for (int c = 'a'; c <= 'z'; ++c)
        w[c] = w[c - 'a' + 'A'];
    w[uint8_t('-')] = 0x40;
    w[uint8_t('+')] = 0x60;
    w[uint8_t('.')] = 0x6B;
    w[uint8_t(',')] = 0x2B;
    w[uint8_t('/')] = 0x21;
    w[uint8_t('%')] = 0x0B;
    w[uint8_t('&')] = 0x0E;
    w[8] = 0x2A;
    w[9] = 0x2E;
    w[0x7F] = 0x6F;
    // The star, '\r' and '\n' share one code, which reads back as '\n'. A line end written as
    // "\r\n" therefore becomes two 0x80 bytes.
    w[uint8_t('*')] = 0x80;
    w[13] = 0x80;
    w[10] = 0x80;

    uint8_t base[256]{};
    for (int b = 0; b < 256; ++b)
        base[b] = ' ';
    for (int d = 1; d <= 9; ++d)
        base[d] = uint8_t('0' + d);
    base[0x0B] = '%';
    base[0x0E] = '&';
    base[0x20] = '0';
    base[0x21] = '/';
    for (int i = 0; i < 8; ++i)
        base[0x22 + i] = uint8_t('S' + i);
    base[0x2A] = 8;
    base[0x2B] = ',';
    base[0x2E] = 9;
    base[0x40] = '-';
    for (int i = 0; i < 9; ++i) {
        base[0x41 + i] = uint8_t('J' + i);
        base[0x61 + i] = uint8_t('A' + i);
    }
    // A second code for '%': both 0x0B and 0x4B read as '%', but only 0x0B is written.
    base[0x4B] = '%';
    base[0x60] = '+';
    base[0x6A] = 'j';
    base[0x6B] = '.';
    base[0x6C] = 'l';
    base[0x80] = 10;
    // Track 5 is the parity track: a byte reads like the byte without it.
    for (int b = 0; b < 256; ++b)
        t.eia_read[b] = base[b & ~0x10];
    return t;
}

constexpr Tables k_tables = make_tables();

const Tables& tables() {
    return k_tables;
}

// The choice depends on both code and reading, so this has to run again after either changes.
void choose_table(TEXT_STREAM& s) {
    if (s.code == k_text_ebcdic)
        s.table = s.reading ? tables().ebcdic_read : tables().ebcdic_write;
    else if (s.code == k_text_eia)
        s.table = s.reading ? tables().eia_read : tables().eia_write;
    else
        s.table = nullptr;
}

// With no file open even an empty write fails; with one open, zero bytes succeed without calling
// fwrite.
int write_raw(const char* data, size_t n) {
    TEXT_STREAM& s = g_text_stream;
    if (!s.file) {
        s.write_failed = true;
        return EOF;
    }
    if (n && std::fwrite(data, 1, n, s.file) != n) {
        s.write_failed = true;
        return EOF;
    }
    return int(n);
}

// Translated output goes through a buffer that grows with the text: no length limit.
int write_translated(const char* text, size_t n) {
    TEXT_STREAM& s = g_text_stream;
    if (!s.table || s.code == k_text_ascii)
        return write_raw(text, n);
    // Kept between calls, so its storage is reused once it has grown to the longest text.
    thread_local std::string work;
    work.resize(n);
    for (size_t i = 0; i < n; ++i)
        work[i] = char(s.table[uint8_t(text[i])]);
    return write_raw(work.data(), n);
}

} // namespace

const uint8_t* text_code_table(int code, bool reading) {
    if (code == k_text_ebcdic)
        return reading ? k_tables.ebcdic_read : k_tables.ebcdic_write;
    if (code == k_text_eia)
        return reading ? k_tables.eia_read : k_tables.eia_write;
    return nullptr;
}

const char* text_code_name(int code) {
    switch (code) {
    case k_text_ebcdic:
        return "EBCDIC";
    case k_text_eia:
        return "EIA";
    default:
        return "ASCII";
    }
}

// Every path that returns false leaves the stream without a file, and the file that was open
// before is gone by then as well.
bool open_text_stream(const char* path, const char* mode, int code, bool newline_ends_block) {
    TEXT_STREAM& s = g_text_stream;
    discard_text_stream();
    s.reading = mode[0] == 'r';
    s.write_failed = false;
    s.last_raw = -1;
    // Only "w" modes go through the temporary file. Append modes open the file itself, so what
    // they write lands in it directly and discarding does not take it back.
    const bool replaces = mode[0] == 'w';
    if (replaces) {
        // A path written with '\' separators names the same place with '/' when that folder
        // exists.
        CString target = path;
        if (std::strchr(path, '\\')) {
            CString normal = normalise_separators(path);
            if (is_directory(folder_of(normal)))
                target = normal;
        }
        if (!s.output.open(target))
            return false;
        s.file = s.output.file();
    } else {
        s.file = open_file_any_separators(path, mode);
        if (!s.file)
            return false;
    }
    // stdio takes the size only together with a buffer (given none, glibc keeps its 4 KB one).
    s.buffer = std::make_unique_for_overwrite<char[]>(k_text_stream_buffer_bytes);
    // setvbuf must come before any other operation on the file. On failure the file is closed
    // first and the buffer freed after it, since stdio may still refer to the buffer.
    if (std::setvbuf(s.file, s.buffer.get(), _IOFBF, k_text_stream_buffer_bytes) != 0) {
        discard_text_stream();
        return false;
    }
    // Keeps the path as the caller gave it, even when the file was opened under its '/' form;
    // text_stream_line resolves the separators again.
    s.path = path;
    s.newline_ends_block = newline_ends_block;
    s.warn_on_star = s.reading && newline_ends_block;
    s.code = int8_t(code);
    if (code == k_text_eia)
        s.newline_ends_block = 1;
    choose_table(s);
    return true;
}

// With a buffer this large, a short text may reach the disk only when the file is closed, so a
// full disk can first show up here. The result must be checked even if every write succeeded.
bool close_text_stream() {
    TEXT_STREAM& s = g_text_stream;
    if (!s.file)
        return true;
    bool ok;
    if (s.output.is_open()) {
        // Hands an earlier write failure to output before the commit, which could not know of it
        // otherwise.
        if (s.write_failed)
            s.output.set_failed();
        ok = s.output.commit();
    } else {
        ok = std::fclose(s.file) == 0 && !s.write_failed;
    }
    s.file = nullptr;
    // Freed only after the file is closed, because closing still flushes from this buffer.
    s.buffer.reset();
    return ok;
}

void discard_text_stream() {
    TEXT_STREAM& s = g_text_stream;
    // When output is open, s.file is the pointer it handed out, so output alone may close it; an
    // fclose here as well would close it twice.
    if (s.output.is_open())
        s.output.discard();
    else if (s.file)
        std::fclose(s.file);
    s.file = nullptr;
    s.buffer.reset();
}

TEXT_STREAM::~TEXT_STREAM() {
    if (output.is_open())
        output.discard();
    else if (file)
        std::fclose(file);
    file = nullptr;
}

// May be called while a file is open: characters already read keep their old translation and later
// ones get the new one. For codes other than EIA newline_ends_block stays as it was.
void set_text_stream_code(int code) {
    TEXT_STREAM& s = g_text_stream;
    s.code = int8_t(code);
    if (code == k_text_eia)
        s.newline_ends_block = 1;
    choose_table(s);
}

// The block reader's lookahead is separate and survives a seek, so a character waiting in current
// still belongs to the old position.
int text_stream_seek(long offset) {
    return g_text_stream.file ? std::fseek(g_text_stream.file, offset, SEEK_SET) : -1;
}

FILE* text_stream_file() {
    return g_text_stream.file;
}

bool text_stream_is_open() {
    return g_text_stream.file != nullptr;
}

// Counts through a second handle, so the stream's own read position does not move.
int text_stream_line() {
    TEXT_STREAM& s = g_text_stream;
    if (!s.file || !s.reading)
        return 0;
    const long pos = std::ftell(s.file);
    FILE* f = open_file_any_separators(s.path, "rb");
    if (pos < 0 || !f) {
        if (f)
            std::fclose(f);
        return 0;
    }
    int line = 1;
    long done = 0;
    char chunk[65536];
    while (done < pos) {
        // Never reads beyond pos, so only line feeds before the read position count: at 70000 it
        // reads 65536 bytes and then 4464.
        const size_t want = size_t(std::min<long>(pos - done, long(sizeof chunk)));
        const size_t got = std::fread(chunk, 1, want, f);
        if (got == 0)
            break;
        // Each hit moves p one past the line feed. When that is the end of the chunk the remaining
        // length is 0 and memchr returns null, which ends the loop.
        for (const char* p = chunk;
             (p = static_cast<const char*>(std::memchr(p, '\n', size_t(chunk + got - p)))); ++p)
            ++line;
        done += long(got);
    }
    std::fclose(f);
    return line;
}

int text_stream_putc(uint8_t c) {
    TEXT_STREAM& s = g_text_stream;
    if (s.table && s.code != k_text_ascii)
        c = s.table[c];
    if (!s.file || putc_unlocked(c, s.file) == EOF) {
        s.write_failed = true;
        return EOF;
    }
    return 1;
}

int text_stream_write(const char* text, size_t length) {
    return write_translated(text, length);
}

int text_stream_puts(const char* text) {
    return write_translated(text, std::strlen(text));
}

int text_stream_newline() {
    return write_translated("\r\n", 2);
}

// The line end is written even if the text failed. On success the result is 2, the bytes of the
// line end, not the length of the line.
int text_stream_put_line(const char* text) {
    int r = text_stream_puts(text);
    int n = text_stream_newline();
    return r == EOF ? EOF : n;
}

// The array ends with a null pointer. The result is that of the last line; a failure in an earlier
// one shows only in write_failed, and an empty list gives 0.
int text_stream_put_lines(const char* const* lines) {
    int r = 0;
    for (; *lines; ++lines)
        r = text_stream_put_line(*lines);
    return r;
}

// The arguments must end with a null const char*, as nothing else tells va_arg where to stop.
int text_stream_put_lines(const char* first, ...) {
    if (!first)
        return 0;
    int r = text_stream_put_line(first);
    va_list args;
    va_start(args, first);
    while (const char* line = va_arg(args, const char*))
        r = text_stream_put_line(line);
    va_end(args);
    return r;
}

// Plain text is formatted straight into the file. A translated coding needs the finished
// characters first, so the text is built in memory and then sent through the table.
int text_stream_vprintf(const char* fmt, va_list args) {
    TEXT_STREAM& s = g_text_stream;
    if (s.code == k_text_ascii || !s.table) {
        if (!s.file) {
            s.write_failed = true;
            return EOF;
        }
        int r = std::vfprintf(s.file, fmt, args);
        if (r < 0)
            s.write_failed = true;
        return r;
    }
    CString text = format_string_v(fmt, args);
    return write_translated(text.GetString(), size_t(text.GetLength()));
}

int text_stream_printf(const char* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    int r = text_stream_vprintf(fmt, args);
    va_end(args);
    return r;
}

int text_stream_printf_line(const char* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    int r = text_stream_vprintf(fmt, args);
    va_end(args);
    int n = text_stream_newline();
    return r < 0 ? EOF : n;
}

// The compiler cannot check out against fmt here: fmt must hold one conversion, and out must point
// to the type it stores. Only the FILE* is used, so a character waiting in the block reader is not
// part of the line.
bool text_stream_scan_line(const char* fmt, void* out) {
    if (!g_text_stream.file)
        return false;
    CString line = read_nonblank_line(g_text_stream.file, 120);
    return std::sscanf(line.GetString(), fmt, out) == 1;
}
