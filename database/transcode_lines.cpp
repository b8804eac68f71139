#include "database/transcode_lines.h"

#include "platform/AtomicOutputFile.h"

#include <charconv>
#include <fstream>
#include <iterator>
#include <string>

namespace {

// Appends a decimal number, left-justified in `width` characters as printf's %-Nd does.
char* put_number(char* out, int value, int width) {
    char* start = out;
    out = std::to_chars(out, out + 16, value).ptr;
    while (out - start < width)
        *out++ = ' ';
    return out;
}

} // namespace

CString transcode_line(bool tool, int from, int to) {
    // Formatted by hand: a merge of thousands of D codes records a line for each.
    char text[48];
    char* out = text;
    const char letter = tool ? 'T' : 'D';
    *out++ = letter;
    out = put_number(out, from, tool ? 3 : 4);
    for (const char c : {' ', '-', '-', '>', ' ', letter})
        *out++ = c;
    out = put_number(out, to, 0);
    *out++ = '\n';
    return CString(text, static_cast<int>(out - text));
}

bool append_report_text(const CString& path, const CString& text) {
    std::string bytes;
    {
        std::ifstream in(path.GetString(), std::ios::binary);
        if (in)
            bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    bytes.append(text.GetString(), size_t(text.GetLength()));
    return write_file_atomically(path.GetString(), bytes.data(), bytes.size());
}
