// The guard that keeps writers off the files the job was read from, on the names that reach a
// file: the name itself, a relative name, a symbolic link to it or to its folder, a hard link;
// and the names that do not (a copy, a file beside it). The job writer may replace the opened
// job file only. The sweep of a writer's left temporaries takes only what nobody holds.
#include "platform/AtomicOutputFile.h"
#include "platform/input_files.h"
#include "platform/output_temporaries.h"
#include "support/foundation_test_folder.h"

#include <gtest/gtest.h>

#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

struct NAME_CASE {
    const char* name;
    // Another name for folder/board.gbr (made in the folder); refused tells whether it reaches
    // the same file.
    std::function<std::string(TestFolder&)> make;
    bool refused;
};

const NAME_CASE k_names[] = {
    {"same_name", [](TestFolder& f) { return f.file("board.gbr"); }, true},
    {"dotted_name", [](TestFolder& f) { return f.file("./board.gbr"); }, true},
    {"symbolic_link",
     [](TestFolder& f) {
         fs::create_symlink(f.file("board.gbr"), f.file("link.gbr"));
         return f.file("link.gbr");
     },
     true},
    {"link_to_the_folder",
     [](TestFolder& f) {
         const fs::path dir = fs::path(f.file("board.gbr")).parent_path();
         fs::create_directory_symlink(dir, dir.string() + "_link");
         return dir.string() + "_link/board.gbr";
     },
     true},
    {"hard_link",
     [](TestFolder& f) {
         fs::create_hard_link(f.file("board.gbr"), f.file("same.gbr"));
         return f.file("same.gbr");
     },
     true},
    {"copy",
     [](TestFolder& f) {
         fs::copy_file(f.file("board.gbr"), f.file("copy.gbr"));
         return f.file("copy.gbr");
     },
     false},
    {"new_file_beside", [](TestFolder& f) { return f.file("board.gbx"); }, false},
};

class InputFileNames : public ::testing::TestWithParam<NAME_CASE> {
protected:
    void TearDown() override {
        forget_input_files();
        std::error_code ec;
        fs::remove(fs::path(folder.file("board.gbr")).parent_path().string() + "_link", ec);
    }
    TestFolder folder;
};

TEST_P(InputFileNames, AWriteIsRefusedExactlyWhenItReachesTheInput) {
    folder.write("board.gbr", "G04 input*\nM02*\n");
    remember_input_file(folder.file("board.gbr").c_str());
    const std::string output = GetParam().make(folder);
    AtomicOutputFile out;
    const bool opened = out.open(output.c_str());
    EXPECT_EQ(!opened, GetParam().refused);
    if (GetParam().refused) {
        EXPECT_EQ(errno, k_input_file_refused_errno);
        EXPECT_EQ(file_error_text(errno).str(), "Output '" + output + "' is the input file '" +
                                                    folder.file("board.gbr") +
                                                    "': nothing was written");
        EXPECT_EQ(last_input_file_refusal_of(output.c_str()), last_input_file_refusal());
    } else {
        EXPECT_TRUE(last_input_file_refusal().IsEmpty());
    }
    out.discard();
    EXPECT_EQ(folder.read("board.gbr"), "G04 input*\nM02*\n");
}

INSTANTIATE_TEST_SUITE_P(Names, InputFileNames, ::testing::ValuesIn(k_names),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(InputFiles, TheOpenedJobFileIsTheJobWritersOnlyAndForgettingFreesAll) {
    TestFolder folder;
    folder.write("job.bin", "job");
    folder.write("top.gbr", "top");
    remember_input_file(folder.file("job.bin").c_str(), true);
    remember_input_file(folder.file("top.gbr").c_str());
    EXPECT_FALSE(input_file_guard_allows(folder.file("job.bin").c_str()));
    {
        const JOB_FILE_WRITE_SCOPE save;
        EXPECT_TRUE(input_file_guard_allows(folder.file("job.bin").c_str()));
        EXPECT_FALSE(input_file_guard_allows(folder.file("top.gbr").c_str()));
        // Saved over it (a new file in its place): still the opened job file.
        EXPECT_TRUE(write_file_atomically(folder.file("job.bin").c_str(), "new", 3));
    }
    EXPECT_FALSE(input_file_guard_allows(folder.file("job.bin").c_str()));
    EXPECT_EQ(input_files().size(), 2u);
    forget_input_files();
    EXPECT_TRUE(input_files().empty());
    EXPECT_TRUE(write_file_atomically(folder.file("top.gbr").c_str(), "out", 3));
}

TEST(OutputTemporaries, OnlyStaleUnheldTemporariesOfThisNameAreSwept) {
    TestFolder folder;
    const std::time_t past = std::time(nullptr) - 600;
    const auto age = [&](const std::string& name) {
        const timespec times[2] = {{past, 0}, {past, 0}};
        ASSERT_EQ(utimensat(AT_FDCWD, folder.file(name).c_str(), times, AT_SYMLINK_NOFOLLOW), 0);
    };
    for (const char* name :
         {"XXXtmpXXstale1", "XXXtmpXXheld01", "XXXtmpXXfresh1", "XXXtmpXXlonger1", "other.bmp"}) {
        folder.write(name, "data");
        if (std::string(name) != "XXXtmpXXfresh1")
            age(name);
    }
    folder.write("target", "kept");
    fs::create_symlink(folder.file("target"), folder.file("XXXtmpXXlink01"));
    age("XXXtmpXXlink01");
    const int held = ::open(folder.file("XXXtmpXXheld01").c_str(), O_RDONLY);
    ASSERT_GE(held, 0);
    ASSERT_EQ(::flock(held, LOCK_EX), 0);

    EXPECT_EQ(remove_stale_output_temporaries(folder.file("").c_str(), std::time(nullptr)), 1);
    ::close(held);
    EXPECT_FALSE(fs::exists(folder.file("XXXtmpXXstale1")));
    for (const char* kept :
         {"XXXtmpXXheld01", "XXXtmpXXfresh1", "XXXtmpXXlonger1", "other.bmp", "target"})
        EXPECT_TRUE(fs::exists(folder.file(kept))) << kept;
    EXPECT_TRUE(fs::is_symlink(folder.file("XXXtmpXXlink01"))) << "a link is never taken";
    // The run's first write into the folder sweeps it too: held01 is released now and older
    // than the run; fresh1 is newer than the run and stays.
    AtomicOutputFile out;
    ASSERT_TRUE(out.open(folder.file("result.bmp").c_str()));
    EXPECT_FALSE(fs::exists(folder.file("XXXtmpXXheld01")));
    EXPECT_TRUE(fs::exists(folder.file("XXXtmpXXfresh1")));
    // Later: fresh1 is old enough; the writer in flight holds its own temporary, which stays.
    EXPECT_EQ(remove_stale_output_temporaries(folder.file("").c_str(), std::time(nullptr) + 60), 1);
    EXPECT_EQ(temporary_files_in_flight(), 1);
    std::fputs("x", out.file());
    EXPECT_TRUE(out.commit());
    EXPECT_EQ(folder.read("result.bmp"), "x");
}

} // namespace
