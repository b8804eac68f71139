// The zip packer: the folder's files come back from the archive byte for byte under their names,
// and a failure leaves an existing archive as it was.
#include "export/zip_folder.h"

#include "support/foundation_test_folder.h"
#include "support/zip_entries.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;

void write(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

std::string read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

TEST(ZipFolder, PacksEveryTopLevelFileByteForByte) {
    TestFolder folder;
    const std::string work = folder.file("work");
    fs::create_directories(work + "/inner");
    std::string binary;
    for (int i = 0; i < 70000; ++i)
        binary += char(i * 7 % 256);
    write(work + "/top.gbr", "G04 top*\r\nM02*\r\n");
    write(work + "/bottom.gbr", binary);
    write(work + "/empty.txt", "");
    write(work + "/inner/skipped.gbr", "not at the top level");
    const std::string zip = folder.file("out.zip");
    CString error;
    ASSERT_TRUE(zip_folder(work.c_str(), zip.c_str(), &error)) << error.GetString();
    std::string why;
    const auto entries = read_zip_entries(zip, &why);
    ASSERT_EQ(entries.size(), 3u) << why;
    EXPECT_EQ(entries.at("top.gbr"), "G04 top*\r\nM02*\r\n");
    EXPECT_EQ(entries.at("bottom.gbr"), binary);
    EXPECT_EQ(entries.at("empty.txt"), "");
    // Nothing but the archive is left beside it.
    size_t beside = 0;
    for (const auto& entry : fs::directory_iterator(folder.file("")))
        beside += entry.is_regular_file();
    EXPECT_EQ(beside, 1u);
}

TEST(ZipFolder, AFailureLeavesTheOldArchive) {
    TestFolder folder;
    const std::string zip = folder.file("old.zip");
    write(zip, "the old archive");
    CString error;
    EXPECT_FALSE(zip_folder(folder.file("missing").c_str(), zip.c_str(), &error));
    EXPECT_NE(error.Find("missing"), -1) << error.GetString();
    EXPECT_EQ(read(zip), "the old archive");
    // A target in a folder that does not exist.
    const std::string work = folder.file("work");
    fs::create_directories(work);
    write(work + "/a.gbr", "a");
    EXPECT_FALSE(zip_folder(work.c_str(), folder.file("no/such/out.zip").c_str(), &error));
    EXPECT_NE(error.Find("Cannot write"), -1) << error.GetString();
}

} // namespace
