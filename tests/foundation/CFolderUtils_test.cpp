/*
 * Checks the folder helpers on real directories: building names, creating folders, removing trees,
 * deleting by pattern, visiting and copying. The rule behind the removals is ownership: they act
 * inside the program's temporary root or in folders the program made, and refuse other places. The
 * cases therefore set up both kinds of folder and look at what is left on disk as well as at the
 * returned value.
 */
#include "foundation/CFolderUtils.h"
#include "foundation/paths.h"
#include "support/foundation_test_folder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <sys/stat.h>
#include <thread>

namespace {

std::string s(const CString& c) {
    return c.str();
}

TEST(FolderUtils, StandardNames) {
    struct Case {
        const char* in;
        const char* out;
    };
    // A separator is added where none ends the path, and an existing one, slash or backslash, is
    // kept. A final "." that is a step of its own is dropped after a slash, while "name." loses
    // its dot and gets no separator. Empty text stays empty, so it can't turn into the root
    // folder.
    const Case cases[] = {
        {"", ""},          {"/a", "/a/"},  {"..", "../"},          {"/a/.", "/a/"},
        {"name.", "name"}, {"/a/", "/a/"}, {"C:\\a\\", "C:\\a\\"}, {".", "./"}};
    for (const Case& c : cases)
        EXPECT_EQ(s(CFolderUtils::StandardName(c.in)), c.out) << c.in;
    EXPECT_EQ(s(make_file_path("/out", "board", "gbr")), "/out/board.gbr");
    // Slash and dot are added only where they are missing, so both calls give the same path.
    EXPECT_EQ(s(make_file_path("/out/", "board", ".gbr")), "/out/board.gbr");
    EXPECT_EQ(s(folder_pattern_path("/out", "*.gbr")), "/out/*.gbr");
    EXPECT_EQ(s(last_folder_name("C:\\jobs\\panel\\")), "panel");
    EXPECT_EQ(s(remove_trailing_slash("/a/")), "/a");
}

TEST(FolderUtils, EnsureFolder) {
    TestFolder f;
    EXPECT_TRUE(CFolderUtils::EnsureFolder(f.file("x/y/z").c_str()));
    EXPECT_TRUE(CFolderUtils::EnsureFolder(f.file("x/y/z").c_str()));
    f.write("file", "");
    // A plain file at the path itself gives false, but one in the middle of the path makes the
    // creation throw, so callers have to expect both.
    EXPECT_FALSE(CFolderUtils::EnsureFolder(f.file("file").c_str()));
    EXPECT_THROW(CFolderUtils::EnsureFolder(f.file("file/below").c_str()),
                 std::filesystem::filesystem_error);
}

TEST(FolderUtils, WorkingFoldersArePrivateUniqueAndRemovedOnlyInsideTheRoot) {
    CString a = CFolderUtils::MakeUniqueFolder("job");
    CString b = CFolderUtils::MakeUniqueFolder("job");
    ASSERT_FALSE(a.IsEmpty());
    EXPECT_NE(s(a), s(b));
    struct stat st {};
    ASSERT_EQ(stat(a, &st), 0);
    // Access for the owner alone, so other users of the machine can't read the work files.
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_FALSE(CFolderUtils::RemoveAll("/"));
    EXPECT_FALSE(CFolderUtils::RemoveAll(CFolderUtils::TempRootText()));
    // The text starts inside the working folder and then climbs two levels up. A plain comparison
    // of prefixes would accept it, so the path has to be resolved first.
    EXPECT_FALSE(CFolderUtils::RemoveAll((std::string(a) + "/../..").c_str()));
    TestFolder outside;
    outside.write("keep", "x");
    EXPECT_FALSE(CFolderUtils::RemoveAll(outside.path().c_str()));
    EXPECT_TRUE(std::filesystem::exists(outside.file("keep")));
    EXPECT_TRUE(CFolderUtils::RemoveAll(a));
    EXPECT_FALSE(std::filesystem::exists(a.GetString()));
    CString kept;
    {
        TEMP_FOLDER_SCOPE scope("scope");
        // The path is copied out because it is needed after the scope has ended and removed the
        // folder.
        kept = scope.path();
        EXPECT_TRUE(is_directory(kept));
    }
    EXPECT_FALSE(std::filesystem::exists(kept.GetString()));
    CFolderUtils::RemoveAll(b);
}

// Two start-ups may sweep the same abandoned work folder at once: each removal finds entries
// the other took first, which must neither throw nor leave anything behind (a vanished entry
// threw std::filesystem::filesystem_error out of the start-up sweep before).
TEST(FolderUtils, TwoRemovalsOfOneTreeAtOnceNeitherThrowNorLeaveIt) {
    for (int round = 0; round < 20; ++round) {
        CString root = CFolderUtils::MakeUniqueFolder("race");
        ASSERT_FALSE(root.IsEmpty());
        const std::string base = root.GetString();
        // Eight folders with 80 files each make the removal last long enough for the two threads
        // to overlap.
        for (int d = 0; d < 8; ++d) {
            const std::string dir = base + "/d" + std::to_string(d);
            std::filesystem::create_directories(dir + "/below");
            for (int f = 0; f < 40; ++f) {
                std::ofstream(dir + "/f" + std::to_string(f)) << "x";
                std::ofstream(dir + "/below/g" + std::to_string(f)) << "x";
            }
        }
        std::atomic<int> ready{0};
        std::atomic<int> threw{0};
        std::atomic<int> gone{0};
        auto remove = [&] {
            ++ready;
            // Each thread spins until both have arrived, so the removals begin at nearly the same
            // moment.
            while (ready.load() < 2) {
            }
            try {
                if (CFolderUtils::RemoveAll(root))
                    ++gone;
            } catch (...) {
                // An exception that left a thread's function would end the whole program, so it is
                // caught and counted here.
                ++threw;
            }
        };
        std::thread first(remove), second(remove);
        first.join();
        second.join();
        EXPECT_EQ(threw.load(), 0) << "round " << round;
        // Either thread may find the tree already gone and return false, so one success is enough;
        // the folder itself must be gone in any case.
        EXPECT_GE(gone.load(), 1) << "round " << round;
        EXPECT_FALSE(std::filesystem::exists(base)) << "round " << round;
    }
    EXPECT_FALSE(remove_tree(
        (std::string(CFolderUtils::TempRootText().GetString()) + "/no such folder").c_str()));
}

TEST(FolderUtils, DeleteFilesOnlyInFoldersTheProgramMade) {
    TEMP_FOLDER_SCOPE scope("del");
    const std::string root = scope.path().str();
    TestFolder helper;
    auto put = [](const std::string& p) { std::ofstream(p) << "x"; };
    put(root + "/a.tmp");
    put(root + "/b.TMP");
    put(root + "/c.gbr");
    put(root + "/ro.tmp");
    chmod((root + "/ro.tmp").c_str(), 0444);
    std::filesystem::create_directories(root + "/sub.tmp");
    put(root + "/sub.tmp/d.tmp");
    // Matches a.tmp, b.TMP and the read-only ro.tmp, so neither the case of the name nor the mode
    // of the file matters. sub.tmp also matches, but it is a folder and stays.
    EXPECT_EQ(delete_files(root.c_str(), "*.tmp", false), 3);
    EXPECT_TRUE(std::filesystem::exists(root + "/c.gbr"));
    EXPECT_TRUE(std::filesystem::exists(root + "/sub.tmp/d.tmp"));
    // The count covers the files c.gbr and sub.tmp/d.tmp. The emptied folder goes too but is not
    // counted.
    EXPECT_EQ(delete_files(root.c_str(), "*.tmp, *.gbr", true), 2);
    EXPECT_FALSE(std::filesystem::exists(root + "/sub.tmp"));
    // A missing folder gives 0, which differs from the -1 below for a folder that is refused.
    EXPECT_EQ(delete_files((root + "/missing").c_str(), "*.tmp", false), 0);

    // A folder the program did not make is left alone.
    helper.write("x.tmp", "x");
    EXPECT_EQ(delete_files(helper.path().c_str(), "*.tmp", false), -1);
    EXPECT_TRUE(std::filesystem::exists(helper.file("x.tmp")));
    // A folder it made is its own.
    ASSERT_TRUE(CFolderUtils::EnsureFolder(helper.file("made").c_str()));
    helper.write("made/y.tmp", "x");
    EXPECT_EQ(delete_files(helper.file("made").c_str(), "*", true), 1);
    // Links are removed, never followed.
    helper.write("target.tmp", "x");
    CFolderUtils::AdoptFolder(helper.file("made").c_str());
    // The link leads back to the helper folder, so following it with "*" would delete target.tmp;
    // the count of 1 is the link itself.
    std::filesystem::create_symlink(helper.path(), helper.file("made/link"));
    EXPECT_EQ(delete_files(helper.file("made").c_str(), "*", true), 1);
    EXPECT_TRUE(std::filesystem::exists(helper.file("target.tmp")));
}

TEST(FolderUtils, ForEachFileAndCopies) {
    TestFolder f;
    f.write("a.gbr", "1");
    std::filesystem::create_directories(f.file("in"));
    f.write("in/b.gbr", "2");
    f.write("in/c.drl", "3");
    std::set<std::string> seen;
    // The patterns select folders as well as files: "in" is listed so that the walk enters that
    // folder, where c.drl matches nothing and is skipped.
    for_each_file(f.path().c_str(), "*.gbr, in", true, [&](const char* p) {
        seen.insert(p);
        return true;
    });
    EXPECT_EQ(seen, (std::set<std::string>{f.file("a.gbr"), f.file("in/b.gbr")}));
    // Without recursion just a.gbr is counted; the folder "in" matches "*" but is not a file.
    EXPECT_EQ(for_each_file(
                  f.path().c_str(), "*", false, [](const char*, int) { return true; }, 0),
              1);

    EXPECT_TRUE(copy_folder_contents(f.file("in").c_str(), f.file("copy").c_str(), true));
    EXPECT_EQ(f.read("copy/b.gbr"), "2");
    // With a wildcard in the source the target is a folder, made if needed. With a single file, as
    // in the next copy, the target is the new file name.
    EXPECT_TRUE(shell_copy_files(f.file("in/*.drl").c_str(), f.file("drills").c_str(), 0));
    EXPECT_EQ(f.read("drills/c.drl"), "3");
    EXPECT_TRUE(shell_copy_files(f.file("a.gbr").c_str(), f.file("renamed.gbr").c_str(), 0));
    EXPECT_EQ(f.read("renamed.gbr"), "1");
    // A pattern that finds nothing is a failure, not an empty success.
    EXPECT_FALSE(shell_copy_files(f.file("none/*.x").c_str(), f.file("drills").c_str(), 0));
}

} // namespace
