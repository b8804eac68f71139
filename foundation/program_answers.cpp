#include "foundation/program_answers.h"

#include <cstring>
#include <string>

namespace {

bool is_blank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

} // namespace

CString read_version_answer(const char* bytes, size_t size) {
    size_t i = 0;
    while (i < size && is_blank(bytes[i]))
        ++i;
    std::string word;
    // A version word is short; a longer one is no version and is cut rather than copied whole.
    while (i < size && !is_blank(bytes[i]) && bytes[i] != '\0' && word.size() < 64)
        word += bytes[i++];
    if (word.find("Error") != std::string::npos)
        return CString();
    return CString(word);
}

bool is_version_word(const char* word) {
    int fields = 0;
    const char* p = word ? word : "";
    for (;;) {
        const char* start = p;
        while (*p >= '0' && *p <= '9')
            ++p;
        if (p == start || p - start > 9)
            return false;
        if (++fields > 4)
            return false;
        if (*p == '\0')
            return true;
        if (*p++ != '.')
            return false;
    }
}

CString make_shell_open_message(const char* path) {
    return CString(std::string(k_shell_open_header) + (path ? path : "") + "\n");
}

bool parse_shell_open_message(const char* bytes, size_t size, CString& path) {
    path.Empty();
    const size_t header = std::strlen(k_shell_open_header);
    if (size < header + 2 || std::memcmp(bytes, k_shell_open_header, header) != 0)
        return false;
    const char* p = bytes + header;
    const size_t n = size - header - 1;
    if (p[n] != '\n' || n > k_shell_open_path_max || p[0] != '/')
        return false;
    if (std::memchr(p, '\0', n) || std::memchr(p, '\n', n) || std::memchr(p, '\r', n))
        return false;
    path = CString(std::string(p, n));
    return true;
}
