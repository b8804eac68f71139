#pragma once
// The layers of the shared test data's boards (the tracespace boards and gerbv's examples): every
// file directly inside a board's folder that reads as extended Gerber or as an NC program, by
// path relative to QUILLON_TESTDATA_DIR, sorted. The tests that compare these layers with slow
// oracles keep a list of their own for the normal run; QUILLON_ALL_BOARD_FILES=1 widens it to
// every file here (the oracles take minutes on the large layers).

#include "gerber_nc_import/file_kind.h"
#include "platform/CString.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

struct BoardFile {
    std::string path; // relative to the shared test data
    bool nc = false;  // an NC program (drill or rout), imported as such
};

// gtest's name for a case's parameter in its messages.
inline void PrintTo(const BoardFile& f, std::ostream* os) {
    *os << f.path;
}

// Scanned once per process: every parameterised suite that lists the boards asks for them while
// the test program starts, and each test runs as a program of its own.
inline const std::vector<BoardFile>& shared_board_files() {
    static const std::vector<BoardFile> files = [] {
        namespace fs = std::filesystem;
        std::vector<BoardFile> found;
        const std::string root = QUILLON_TESTDATA_DIR;
        for (const char* parent : {"tracespace/boards", "gerbv/example"}) {
            const fs::path dir = fs::path(root) / parent;
            std::error_code ec;
            if (!fs::is_directory(dir, ec))
                continue;
            for (const auto& board : fs::directory_iterator(dir)) {
                if (!board.is_directory())
                    continue;
                for (const auto& entry : fs::directory_iterator(board.path())) {
                    if (!entry.is_regular_file())
                        continue;
                    const CString path(entry.path().c_str());
                    // Below the root by construction: the relative path is the name after it.
                    const std::string rel =
                        (fs::path(parent) / board.path().filename() / entry.path().filename())
                            .generic_string();
                    if (has_gerber_format_directive(path))
                        found.push_back({rel, false});
                    else if (looks_like_nc_program(path))
                        found.push_back({rel, true});
                }
            }
        }
        std::sort(found.begin(), found.end(),
                  [](const BoardFile& a, const BoardFile& b) { return a.path < b.path; });
        return found;
    }();
    return files;
}

// QUILLON_ALL_BOARD_FILES set to anything but "0" or "".
inline bool all_board_files_requested() {
    const char* v = std::getenv("QUILLON_ALL_BOARD_FILES");
    return v && *v && std::strcmp(v, "0") != 0;
}

// The board files named in [first, last), or every board file when QUILLON_ALL_BOARD_FILES asks
// for them. A listed path that is not among the board files is left out here; the caller's test
// of its list says so.
inline std::vector<BoardFile> board_files_listed(const char* const* first,
                                                 const char* const* last) {
    std::vector<BoardFile> out;
    const bool all = all_board_files_requested();
    for (const BoardFile& f : shared_board_files())
        if (all || std::find_if(first, last, [&](const char* p) { return f.path == p; }) != last)
            out.push_back(f);
    return out;
}

// A test case's name for a board file: its path with every character but letters and digits
// made '_'.
inline std::string board_case_name(const std::string& path) {
    std::string out;
    for (char c : path)
        out += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
    return out;
}
