/*
 * Checks the helpers that split, join, shorten and resolve paths, then those that touch the
 * system: the current directory, files beside the program and temporary files. The text cases mix
 * slashes and backslashes, since both count as separators on input. The current directory belongs
 * to the whole process, so a test that pushes a new one pops it again before it ends.
 */
#include "foundation/CFolderUtils.h"
#include "foundation/paths.h"
#include "support/foundation_test_folder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

std::string s(const CString& c) {
    return c.str();
}

TEST(Extensions, FoundInTheLastComponentOnly) {
    struct Case {
        const char* path;
        const char* ext;
    };
    // A dot counts only in the last component, so the one in "rev.2" is no extension and neither
    // is "..". With several dots the last one decides.
    const Case cases[] = {
        {"/jobs/a.GBR", "GBR"},       {"C:\\jobs\\..\\a", ""}, {"/jobs/rev.2/board", ""},
        {"name.tar.gz", "gz"},        {"readme", ""},          {"/a/..", ""},
        {"dir\\sub.x\\f.drl", "drl"},
    };
    for (const Case& c : cases)
        EXPECT_STREQ(extension_of(c.path), c.ext) << c.path;
    EXPECT_TRUE(has_extension("/jobs/a.GBR", "gbr"));
    EXPECT_TRUE(has_extension("readme", ""));
    // The list of extensions must end with nullptr, which is how the call finds its end. An empty
    // entry does not match a name without extension here, although has_extension accepts it.
    EXPECT_FALSE(has_any_extension("readme", "", nullptr));
    EXPECT_TRUE(has_any_extension("x.Zip", "tgz", "zip", nullptr));
    EXPECT_FALSE(has_any_extension("x.Zip", nullptr));
    EXPECT_TRUE(has_dri_extension("a.DRI"));
    char path[] = "a/b.c";
    // Points at the dot itself, whereas extension_of starts after it.
    EXPECT_EQ(extension_ptr(path), path + 3);
}

TEST(Extensions, BuildingNames) {
    EXPECT_EQ(s(dotted_extension("gbr")), ".gbr");
    EXPECT_EQ(s(dotted_extension(".gbr")), ".gbr");
    EXPECT_EQ(s(dotted_extension(nullptr)), "");
    CString p = "/out/board.gbr";
    change_extension(p, "env");
    EXPECT_EQ(s(p), "/out/board.env");
    p = "board";
    change_extension(p, "env");
    EXPECT_EQ(s(p), "board.env");
    p = "a.GBR";
    // Comparison ignores case, so "a.GBR" stays as it is. A different extension is kept and the
    // new one added after it, where change_extension would replace it.
    ensure_extension(p, "gbr");
    EXPECT_EQ(s(p), "a.GBR");
    p = "a.txt";
    ensure_extension(p, "gbr");
    EXPECT_EQ(s(p), "a.txt.gbr");
    EXPECT_EQ(s(with_extension("/x.y/name", "bin")), "/x.y/name.bin");
}

TEST(Paths, NameParts) {
    TestFolder f;
    EXPECT_EQ(s(folder_of("/jobs/a.gbr")), "/jobs/");
    EXPECT_EQ(s(folder_of("a.gbr")), "./");
    EXPECT_EQ(s(folder_of("/a.gbr")), "/");
    EXPECT_EQ(s(folder_of("C:\\jobs\\a.gbr")), "C:/jobs/");
    // A path that is itself an existing folder is returned whole with a slash, not cut back to its
    // parent, so the result depends on what is on disk.
    EXPECT_EQ(s(folder_of(f.path().c_str())), f.path().string() + "/");
    EXPECT_EQ(s(file_name_of("dir\\sub/x.gbr")), "x.gbr");
    EXPECT_EQ(s(file_title_of("/x.y/name.tar.gz")), "name.tar");
    EXPECT_EQ(s(strip_extension("/x.y/name")), "/x.y/name");
    EXPECT_EQ(s(strip_extension("/x.y/name.gbr")), "/x.y/name");
    // Takes the folder of the first path and the file name of the second.
    EXPECT_EQ(s(replace_folder("/a/b.txt", "/c/d.gbr")), "/a/d.gbr");
    EXPECT_TRUE(same_file_name("/a/Board.GBR", "c:\\x\\board.gbr"));
}

TEST(Paths, Joining) {
    // The parts end with nullptr. A leading slash on a later part does not restart the path, and
    // empty parts add no separator, so "" followed by "a" stays relative.
    EXPECT_EQ(s(path_join("/", "a/", "b", nullptr)), "/a/b");
    EXPECT_EQ(s(path_join("/root", "/b", nullptr)), "/root/b");
    EXPECT_EQ(s(path_join("a\\", "b\\c", nullptr)), "a/b/c");
    EXPECT_EQ(s(path_join("", "a", "", "b", nullptr)), "a/b");
    // A relative name is resolved against the folder of the model file, or against the current
    // directory when there is no model. An absolute name ignores the model.
    EXPECT_EQ(s(full_path_name_based_on_model("sub/x.gbr", "/jobs/job.bin")), "/jobs/sub/x.gbr");
    EXPECT_EQ(s(full_path_name_based_on_model("sub\\x.gbr", "/jobs/job.bin")), "/jobs/sub/x.gbr");
    EXPECT_EQ(s(full_path_name_based_on_model("/abs/x.gbr", "/jobs/job.bin")), "/abs/x.gbr");
    EXPECT_EQ(s(full_path_name_based_on_model("", nullptr)), "");
    EXPECT_EQ(s(full_path_name_based_on_model("x", nullptr)), s(current_directory(true)) + "x");
    const char* p = "/jobs/sub/x.gbr";
    EXPECT_STREQ(path_relative_to(p, "/jobs/"), "sub/x.gbr");
    // A path outside the base folder comes back unchanged, as it does for an empty base.
    EXPECT_STREQ(path_relative_to(p, "/other/"), p);
    EXPECT_STREQ(path_relative_to(p, ""), p);
}

TEST(Paths, Abbreviation) {
    // 60 characters with a 10-character name.
    const CString path = "/aaaaaaaa/bbbbbbbbb/ccccccccc/ddddddddd/eeeeeeeee/name12.gbr";
    ASSERT_EQ(path.GetLength(), 60);
    // The limit includes the dots: 8 characters from the start, 3 dots and 19 from the end make
    // 30. At 12 there is no room for a start, leaving 3 dots and 9 characters, and at 2 even the
    // dots go.
    CString a = abbreviate_path(path, 30);
    EXPECT_EQ(a.GetLength(), 30);
    EXPECT_EQ(s(a), s(path.Left(8)) + "..." + s(path.Right(19)));
    EXPECT_EQ(s(abbreviate_path(path, 12)), "..." + s(path.Right(9)));
    EXPECT_EQ(s(abbreviate_path(path, 2)), "br");
    EXPECT_EQ(s(abbreviate_path("  short  ", 30)), "short");
}

TEST(Paths, CurrentDirectoryPushAndPop) {
    TestFolder f;
    const CString before = current_directory(false);
    // Takes the path of a file and enters its folder; the file need not exist. The returned old
    // directory is what pop_current_directory needs.
    CString old = push_current_directory((f.path() / "x.gbr").c_str());
    EXPECT_EQ(s(old), s(before));
    EXPECT_EQ(s(current_directory(true)), f.path().string() + "/");
    pop_current_directory(old);
    EXPECT_EQ(s(current_directory(false)), s(before));
    EXPECT_EQ(s(push_current_directory(nullptr)), "");
}

TEST(Paths, ProgramFilesAreFoundOnlyBesideTheProgram) {
    EXPECT_FALSE(program_folder().IsEmpty());
    EXPECT_EQ(s(find_program_file("../etc/passwd")), "");
    EXPECT_EQ(s(find_program_file("/etc/passwd")), "");
    // Nothing from the current folder: a file there is not a program file.
    TestFolder f;
    f.write("only-here.txt", "x");
    // The file does exist in the folder entered here, so the empty result shows that the current
    // directory is not searched.
    CString old = push_current_directory(f.file("only-here.txt").c_str());
    EXPECT_EQ(s(find_program_file("only-here.txt")), "");
    pop_current_directory(old);
    const CString exe = module_file_name(nullptr);
    EXPECT_EQ(s(find_program_file(file_name_of(exe))), s(exe));
    EXPECT_EQ(s(version_resource_value("FileVersion", exe)), QUILLON_VERSION);
    EXPECT_EQ(s(file_version("/bin/sh")), "?");
}

TEST(TempFiles, NamesAreUniqueAndPrivate) {
    CString a = unique_temp_file_name("txt");
    CString b = unique_temp_file_name("txt");
    ASSERT_FALSE(a.IsEmpty());
    EXPECT_NE(s(a), s(b));
    EXPECT_EQ(s(file_name_of(a)).rfind("KRV", 0), 0u);
    EXPECT_STREQ(extension_of(a), "txt");
    EXPECT_STREQ(extension_of(unique_temp_file_name(nullptr)), "tmp");
    struct stat st {};
    ASSERT_EQ(stat(folder_of(a), &st), 0);
    // Access rests on the folder as well as the file: its mode gives nobody but the owner entry,
    // and the owner must be the effective user.
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_EQ(st.st_uid, geteuid());
    remove_temp_file(a);
    // Removing the file also empties the caller's variable, so the old name cannot be used again
    // by mistake.
    EXPECT_TRUE(a.IsEmpty());
    remove_temp_file(b);
}

} // namespace
