#pragma once
// Zip archives for tests, written with libzip: named entries with their bytes, and optionally an
// entry stored as a symbolic link (its Unix mode in the external attributes).

#include <string>
#include <utility>
#include <vector>

struct ZipTestEntry {
    std::string name;
    std::string bytes;
    bool symlink = false; // the bytes are the link's target
};

// Writes the archive; fails the test (and returns false) when libzip refuses.
bool write_test_zip(const std::string& archive, const std::vector<ZipTestEntry>& entries);
