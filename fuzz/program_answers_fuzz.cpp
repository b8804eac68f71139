// libFuzzer target of what other programs hand to this one: the input is read as the update
// query program's answer file and as the shell-open message of a second start. A version word
// must be short and blank-free; an accepted message must give one absolute path without line
// breaks or NUL that makes the same message again; nothing may crash or hang.

#include "foundation/program_answers.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const char* bytes = reinterpret_cast<const char*>(data);
    const CString word = read_version_answer(bytes, size);
    (void)is_version_word(word);
    if (word.GetLength() > 64 || std::strpbrk(word.GetString(), " \t\r\n") ||
        word.Find("Error") >= 0)
        std::abort();
    CString path;
    if (parse_shell_open_message(bytes, size, path)) {
        if (path.IsEmpty() || path[0] != '/' || size_t(path.GetLength()) > k_shell_open_path_max ||
            std::strpbrk(path.GetString(), "\r\n"))
            std::abort();
        const CString again = make_shell_open_message(path);
        if (size_t(again.GetLength()) != size || std::memcmp(again.GetString(), bytes, size) != 0)
            std::abort();
    } else if (!path.IsEmpty()) {
        std::abort();
    }
    return 0;
}
