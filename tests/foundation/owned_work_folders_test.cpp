// Owned work folders: the owner in the folder's name, and the start-up sweep that removes only
// the folders whose owner has ended (a process id given to another process since counts as
// ended; a running owner's folder, a folder of another name and a symbolic link stay).
#include "foundation/owned_work_folders.h"

#include "foundation/CFolderUtils.h"

#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

namespace fs = std::filesystem;

struct OwnerNameCase {
    const char* name;
    const char* folder;
    bool parsed;
    int64_t pid;
    uint64_t start;
};

class OwnerOfWorkFolder : public testing::TestWithParam<OwnerNameCase> {};

TEST_P(OwnerOfWorkFolder, ReadsTheOwnerFromTheName) {
    const OwnerNameCase& c = GetParam();
    PROCESS_IDENTITY owner;
    ASSERT_EQ(owner_of_work_folder(c.folder, "3D", owner), c.parsed);
    if (c.parsed) {
        EXPECT_EQ(owner.pid, c.pid);
        EXPECT_EQ(owner.start_time, c.start);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Names, OwnerOfWorkFolder,
    testing::Values(OwnerNameCase{"owned", "3D-123-4567-a1b2", true, 123, 4567},
                    OwnerNameCase{"no_start_time_recorded", "3D-9-0-x", true, 9, 0},
                    OwnerNameCase{"other_prefix", "3E-123-4567-x", false, 0, 0},
                    OwnerNameCase{"older_name_without_owner", "3D{1234-5678}", false, 0, 0},
                    OwnerNameCase{"prefix_only", "3D-", false, 0, 0},
                    OwnerNameCase{"no_unique_part", "3D-123-4567-", false, 0, 0},
                    OwnerNameCase{"letters_in_pid", "3D-12a-4567-x", false, 0, 0},
                    OwnerNameCase{"pid_zero", "3D-0-4567-x", false, 0, 0},
                    OwnerNameCase{"pid_too_large", "3D-99999999999-1-x", false, 0, 0},
                    OwnerNameCase{"empty", "", false, 0, 0}),
    [](const testing::TestParamInfo<OwnerNameCase>& info) { return info.param.name; });

// The identity of a process that has ended: a child started, read and reaped.
PROCESS_IDENTITY ended_process() {
    const pid_t child = ::fork();
    if (child == 0) {
        ::pause();
        ::_exit(0);
    }
    PROCESS_IDENTITY id;
    id.pid = child;
    // The child's start time, as the child itself would have recorded it.
    std::ifstream in("/proc/" + std::to_string(child) + "/stat");
    std::string text;
    std::getline(in, text);
    std::istringstream fields(text.substr(text.rfind(')') + 1));
    std::string field;
    for (int i = 3; i <= 21; ++i)
        fields >> field;
    fields >> id.start_time;
    EXPECT_TRUE(process_is_running(id));
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    return id;
}

std::string owned_name(const char* prefix, const PROCESS_IDENTITY& id, const char* rest) {
    return std::string(prefix) + "-" + std::to_string(id.pid) + "-" +
           std::to_string(id.start_time) + "-" + rest;
}

TEST(OwnedWorkFolders, ThisProcessOwnsTheFoldersItMakes) {
    const PROCESS_IDENTITY me = current_process_identity();
    EXPECT_GT(me.start_time, 0u);
    EXPECT_TRUE(process_is_running(me));
    const CString folder = make_owned_work_folder("OwnedSelf");
    ASSERT_FALSE(folder.IsEmpty());
    PROCESS_IDENTITY owner;
    ASSERT_TRUE(
        owner_of_work_folder(fs::path(folder.GetString()).filename().c_str(), "OwnedSelf", owner));
    EXPECT_EQ(owner.pid, me.pid);
    EXPECT_EQ(owner.start_time, me.start_time);
    EXPECT_EQ(sweep_abandoned_work_folders("OwnedSelf"), 0);
    EXPECT_TRUE(fs::is_directory(folder.GetString()));
    EXPECT_TRUE(CFolderUtils::RemoveAll(folder));
}

TEST(OwnedWorkFolders, TheSweepRemovesOnlyFoldersOfEndedOwners) {
    // A prefix of this test's own, so that parallel tests' folders are never in play.
    const std::string prefix = "Sweep" + std::to_string(::getpid());
    const fs::path root = CFolderUtils::TempRoot();
    ASSERT_FALSE(root.empty());
    const PROCESS_IDENTITY me = current_process_identity();
    const PROCESS_IDENTITY ended = ended_process();
    EXPECT_FALSE(process_is_running(ended));
    PROCESS_IDENTITY reused = me;
    reused.start_time += 1; // this process id, but a process that started at another time
    PROCESS_IDENTITY unrecorded = me;
    unrecorded.start_time = 0;

    const fs::path crashed = root / owned_name(prefix.c_str(), ended, "a");
    const fs::path pid_reused = root / owned_name(prefix.c_str(), reused, "b");
    const fs::path living = root / owned_name(prefix.c_str(), me, "c");
    const fs::path unknown_start = root / owned_name(prefix.c_str(), unrecorded, "d");
    const fs::path other_name = root / (prefix + "{no-owner}");
    for (const fs::path& f : {crashed, pid_reused, living, unknown_start, other_name}) {
        fs::create_directories(f / "inner");
        std::ofstream(f / "inner" / "CPU.txt") << "data\n";
    }
    // A link named as an ended owner's folder is not followed: its target stays.
    const fs::path outside = root / (prefix + "-target");
    fs::create_directories(outside);
    std::ofstream(outside / "keep.txt") << "keep\n";
    const fs::path link = root / owned_name(prefix.c_str(), ended, "link");
    fs::create_directory_symlink(outside, link);

    EXPECT_EQ(sweep_abandoned_work_folders(prefix.c_str()), 2);
    EXPECT_FALSE(fs::exists(crashed));
    EXPECT_FALSE(fs::exists(pid_reused));
    EXPECT_TRUE(fs::exists(living / "inner" / "CPU.txt"));
    EXPECT_TRUE(fs::exists(unknown_start / "inner" / "CPU.txt"));
    EXPECT_TRUE(fs::exists(other_name / "inner" / "CPU.txt"));
    EXPECT_TRUE(fs::exists(outside / "keep.txt"));
    EXPECT_TRUE(fs::is_symlink(link));
    // Nothing left to do: a second sweep removes nothing.
    EXPECT_EQ(sweep_abandoned_work_folders(prefix.c_str()), 0);

    for (const fs::path& f : {living, unknown_start, other_name, outside, link})
        fs::remove_all(f);
}

} // namespace
