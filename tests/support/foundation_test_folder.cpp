/*
 * Creates and removes a test's scratch folder, reads and writes whole files as raw bytes, and
 * gathers the shared Gerber and drill samples by file extension.
 */
#include "foundation_test_folder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>

TestFolder::TestFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "quillon-test-XXXXXX").string();
    // mkdtemp replaces the X's in place, so afterwards `pattern` holds the name of the folder it
    // made.
    if (!mkdtemp(pattern.data()))
        throw std::runtime_error("cannot make a test folder");
    path_ = pattern;
}

TestFolder::~TestFolder() {
    // Errors go to `ec` because an exception leaving a destructor would end the program. Owner
    // rights come back first, since a test may have taken them from the folder, and its entries
    // could not then be deleted.
    std::error_code ec;
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ec);
    std::filesystem::remove_all(path_, ec);
}

void TestFolder::write(const std::string& name, const std::string& bytes) const {
    std::ofstream out(file(name), std::ios::binary);
    out << bytes;
}

std::string TestFolder::read(const std::string& name) const {
    return read_whole_file(file(name));
}

std::string read_whole_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    // An empty or unopenable file yields an empty string, with no error reported.
    s << in.rdbuf();
    return s.str();
}

std::vector<std::string> gerber_and_drill_test_files() {
    std::vector<std::string> files;
    const std::filesystem::path root(QUILLON_TESTDATA_DIR);
    for (const char* sub : {"gerbv/example", "tracespace/gerbers", "tracespace/boards"}) {
        for (const auto& e : std::filesystem::recursive_directory_iterator(root / sub)) {
            if (!e.is_regular_file())
                continue;
            std::string ext = e.path().extension().string();
            // Lower-cased so that "TOP.GTL" matches ".gtl".
            std::transform(ext.begin(), ext.end(), ext.begin(), ::tolower);
            static const char* kinds[] = {".gbr", ".gbx", ".grb", ".drl", ".exc", ".ncd",
                                          ".gtl", ".gbl", ".gts", ".gbs", ".gto", ".gko",
                                          ".drd", ".xln", ".txt", ".art", ".pho", ".cmp"};
            if (std::find_if(std::begin(kinds), std::end(kinds),
                             [&](const char* k) { return ext == k; }) != std::end(kinds))
                files.push_back(e.path().string());
        }
    }
    // Directory iteration has no fixed order; sorting makes the list repeatable.
    std::sort(files.begin(), files.end());
    // With 50 files or fewer the test fails but still gets the list.
    EXPECT_GT(files.size(), 50u) << "test data missing under " << root;
    return files;
}
