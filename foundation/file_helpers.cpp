/*
 * Opens, reads and writes files for the rest of the program. The readers that take a path open it
 * through open_file_any_separators, which retries a path holding a backslash with its separators
 * rewritten and, for plain reading, accepts regular files only. Most line readers share
 * read_raw_line, whose at_end flag lets them tell a blank line from the end of the file. Some
 * functions only return a failure while others also show a message, so a caller has to know which
 * kind it uses to avoid reporting twice.
 */
#include "foundation/file_helpers.h"

#include "foundation/messages.h"
#include "foundation/paths.h"
#include "platform/AtomicOutputFile.h"
#include "platform/input_files.h"

#include <cctype>
#include <cerrno>
#include <cstdarg>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Lone "\n" become "\r\n"; existing "\r\n" stay.
std::string with_crlf(const char* text) {
    std::string out;
    for (const char* p = text; *p; ++p) {
        // The first test keeps p[-1] inside the text when it starts with a line feed. "a\nb\r\n"
        // gives "a\r\nb\r\n".
        if (*p == '\n' && (p == text || p[-1] != '\r'))
            out += '\r';
        out += *p;
    }
    return out;
}

// Reads up to LF (consumed), the end of the file or max characters. at_end is set when the
// end of the file came before anything that ends a line.
std::string read_raw_line(FILE* file, int max, bool& at_end) {
    std::string line;
    at_end = false;
    // A line longer than max is cut, and the next call goes on with the rest. With max 3, "abc\n"
    // gives "abc" and then an empty line, because the line feed was not yet consumed.
    while (int(line.size()) < max) {
        int c = getc(file);
        if (c == EOF) {
            at_end = true;
            break;
        }
        if (c == '\n')
            break;
        line += char(c);
    }
    return line;
}

bool read_only_mode(const char* mode) {
    return mode[0] == 'r' && !std::strchr(mode, '+');
}

// Opens a regular file for reading. The open itself does not block (a pipe without a writer
// would wait forever), and the kind is checked on the open descriptor, so a name swapped after
// a check cannot slip a device in.
FILE* open_regular_for_reading(const char* path, const char* mode) {
    const int fd = ::open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return nullptr;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        // Kept aside because close may change errno, from which callers build their message.
        const int reason = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
        ::close(fd);
        errno = reason;
        return nullptr;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    FILE* f = ::fdopen(fd, mode);
    if (!f) {
        // A failed fdopen leaves the descriptor to be closed here; on success fclose closes it.
        const int saved = errno;
        ::close(fd);
        errno = saved;
    }
    return f;
}

FILE* open_any(const char* path, const char* mode) {
    return read_only_mode(mode) ? open_regular_for_reading(path, mode) : std::fopen(path, mode);
}

} // namespace

CString input_file_problem(const char* path) {
    struct stat st {};
    if (!path || ::stat(path, &st) != 0) {
        if (path && std::strchr(path, '\\') && ::stat(normalise_separators(path), &st) == 0)
            return input_file_problem(normalise_separators(path));
        return errno == ENOENT || !path ? CString("no such file") : CString(std::strerror(errno));
    }
    if (S_ISDIR(st.st_mode))
        return "it is a folder";
    if (!S_ISREG(st.st_mode))
        return "it is not a regular file (a device, pipe or socket)";
    if (::access(path, R_OK) != 0)
        return std::strerror(errno);
    return CString();
}

FILE* open_file_any_separators(const char* path, const char* mode) {
    FILE* f = open_any(path, mode);
    if (!f && std::strchr(path, '\\')) {
        int saved = errno;
        f = open_any(normalise_separators(path), mode);
        // The first error is about the path as the caller wrote it, so that one is kept.
        if (!f)
            errno = saved;
    }
    return f;
}

FILE* open_file_or_report(const char* path, const char* mode) {
    FILE* f = open_file_any_separators(path, mode);
    if (!f)
        show_error("Can't %s file \"%s\".\n%s", mode[0] == 'r' ? "read" : "write", path,
                   std::strerror(errno));
    return f;
}

bool close_file_checked(const char* path, FILE* file) {
    // Read before fclose, which ends the stream. fclose runs in either case and can itself fail,
    // as it writes out what was still buffered.
    const bool failed = std::ferror(file) != 0;
    if (std::fclose(file) == 0 && !failed)
        return true;
    report_file_write_error(path);
    return false;
}

FILE* open_program_file(const char* name, const char* mode) {
    CString path = find_program_file(name);
    if (path.IsEmpty())
        return nullptr;
    return open_file_or_report(path, mode);
}

bool write_text_file(const char* path, const char* text) {
    AtomicOutputFile out;
    if (!out.open(path)) {
        show_error("Can't %s file \"%s\".\n%s", "write", path, file_error_text(errno).GetString());
        return false;
    }
    std::string data = with_crlf(text);
    if (std::fwrite(data.data(), 1, data.size(), out.file()) != data.size())
        out.set_failed();
    if (!out.commit()) {
        report_file_write_error(path);
        return false;
    }
    return true;
}

void write_line_to_file(const char* path, const char* text) {
    std::string data = std::string(text) + "\r\n";
    write_file_atomically(path, data.data(), data.size());
}

bool write_line(FILE* file, const char* text) {
    // True means the stream took the text, which may still be buffered; close_file_checked finds a
    // failure that comes later.
    return std::fputs(text, file) >= 0 && std::fputs("\r\n", file) >= 0;
}

bool write_line_f(FILE* file, const char* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    CString text = format_string_v(fmt, args);
    va_end(args);
    return write_line(file, text);
}

bool read_small_file(const char* path, CString& out, unsigned max_size) {
    const long size = file_size(path);
    // file_size gives 0 for a missing file, so that case is turned away by the open below.
    if (size < 0 || static_cast<unsigned long>(size) > max_size)
        return false;
    FILE* f = open_file_any_separators(path, "rb");
    if (!f)
        return false;
    std::string data(size_t(size), '\0');
    size_t got = std::fread(data.data(), 1, data.size(), f);
    std::fclose(f);
    // The file may have shrunk since its size was read; one that grew is cut at the old size.
    data.resize(got);
    std::string text;
    text.reserve(data.size());
    // Only a carriage return before a line feed is dropped: "a\r\nb\r" gives "a\nb\r".
    for (size_t i = 0; i < data.size(); ++i)
        if (!(data[i] == '\r' && i + 1 < data.size() && data[i + 1] == '\n'))
            text += data[i];
    out = CString(std::move(text));
    return true;
}

std::vector<uint8_t> read_file_bytes(const char* path) {
    std::vector<uint8_t> bytes;
    FILE* f = open_file_any_separators(path, "rb");
    // An empty result stands for an unopened file as well as an empty one.
    if (!f)
        return bytes;
    uint8_t chunk[65536];
    size_t n;
    while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0)
        bytes.insert(bytes.end(), chunk, chunk + n);
    std::fclose(f);
    return bytes;
}

CString read_line(FILE* file, int max) {
    bool at_end;
    CString line(read_raw_line(file, max, at_end));
    return line.Trim();
}

CString read_nonblank_line(FILE* file, int max) {
    for (;;) {
        bool at_end;
        CString raw(read_raw_line(file, max, at_end));
        CString trimmed = raw;
        trimmed.Trim();
        if (!trimmed.IsEmpty() && !at_end)
            return trimmed;
        // A last line without a line feed comes back untrimmed, even when it holds text.
        if (at_end)
            return raw;
    }
}

CString read_nonblank_line_stdio(FILE* file) {
    for (;;) {
        bool at_end;
        CString piece(read_raw_line(file, 299, at_end));
        piece.Trim();
        if (!piece.IsEmpty())
            return piece;
        if (at_end)
            return CString();
    }
}

bool read_nonblank_line_stream(std::istream& in, CString& out) {
    std::string line;
    while (std::getline(in, line)) {
        CString t(line);
        t.Trim();
        if (!t.IsEmpty()) {
            out = t;
            return true;
        }
    }
    return false;
}

long file_length(FILE* file) {
    // The position is put back afterwards, so the caller's reading goes on where it was; a stream
    // that cannot seek gives 0.
    const long here = std::ftell(file);
    if (here < 0 || std::fseek(file, 0, SEEK_END) != 0)
        return 0;
    const long length = std::ftell(file);
    std::fseek(file, here, SEEK_SET);
    return length < 0 ? 0 : length;
}

long file_size(const char* path) {
    struct stat st {};
    if (::stat(path, &st) == 0 || ::stat(normalise_separators(path), &st) == 0)
        return long(st.st_size);
    return 0;
}

CString file_head_text(const char* path, int n) {
    FILE* file = open_file_any_separators(path, "rb");
    if (!file)
        return CString(std::strerror(errno));
    std::string text;
    bool any = false;
    for (int line = 0; line < n; ++line) {
        std::string piece;
        int c = EOF;
        // The length is tested before getc, so no character is lost at the cut. The rest of a long
        // line counts as further lines: 900 characters use up three of n.
        while (piece.size() < 400 && (c = std::getc(file)) != EOF && c != '\n')
            piece += c == 0 ? '?' : char(c);
        if (c == EOF && piece.empty())
            break;
        any = true;
        // isspace is undefined for negative values, which bytes above 0x7F can be as plain char.
        while (!piece.empty() && std::isspace(static_cast<unsigned char>(piece.back())))
            piece.pop_back();
        text += piece;
        text += '\n';
        if (c == EOF)
            break;
    }
    std::fclose(file);
    return any ? CString(text) : CString("<empty>");
}

CString file_first_line(const char* path) {
    return file_head_text(path, 1).Trim();
}

bool read_limited_input_file(const char* path, size_t max_bytes, const char* what,
                             std::string& text) {
    text.clear();
    const CString problem = input_file_problem(path);
    if (!problem.IsEmpty()) {
        show_error("Can't read %s '%s': %s", what, path, problem.GetString());
        return false;
    }
    FILE* in = open_file_any_separators(path, "rb");
    if (!in) {
        report_file_read_error(path);
        return false;
    }
    char buffer[65536];
    size_t n = 0;
    bool ok = true;
    while ((n = std::fread(buffer, 1, sizeof buffer, in)) > 0) {
        // Counting the bytes read, not a size asked for beforehand, also catches a file that
        // grows. Testing before the append keeps text within max_bytes; exactly max_bytes is
        // accepted.
        if (text.size() + n > max_bytes) {
            show_error("Can't read %s '%s': larger than %zu bytes", what, path, max_bytes);
            ok = false;
            break;
        }
        text.append(buffer, n);
    }
    // fread returns 0 for an error as for the end of the file, so the stream has to be asked;
    // testing ok first avoids a second message.
    if (ok && std::ferror(in)) {
        report_file_read_error(path);
        ok = false;
    }
    std::fclose(in);
    // No partial content is left to a caller that gets false.
    if (!ok)
        text.clear();
    return ok;
}
