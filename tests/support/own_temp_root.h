#pragma once
// Tests of one executable run in parallel processes (ctest -j), and each import makes its work
// folder in the program's private temporary root: each process takes a root of its own (TMPDIR
// is read when the root is first made), removed when the process ends. False when the folder
// could not be made.

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include <unistd.h>

inline bool use_own_temp_root(const char* prefix) {
    static const bool done = [prefix] {
        std::string pattern =
            (std::filesystem::temp_directory_path() / (std::string(prefix) + "-XXXXXX")).string();
        if (!::mkdtemp(pattern.data()))
            return false;
        static std::string own = pattern;
        ::setenv("TMPDIR", own.c_str(), 1);
        std::atexit([] {
            std::error_code ec;
            std::filesystem::remove_all(own, ec);
        });
        return true;
    }();
    return done;
}
