// The unattended run of the real program (`quillon /makebmp params`) over hostile inputs. Each
// case runs in its own folder, in a child process limited to 2 GiB of address space and killed
// after 60 s: every case must end inside those limits, its exit status and report must agree
// and name the reason, no file that was there before may change, and no temporary file may be
// left in the folder or in the program's private temporary root.
#include "support/foundation_test_folder.h"

#include <gtest/gtest.h>

#include "support/checkout_paths.h"
#include <chrono>
#include <csignal>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <random>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

constexpr int k_time_limit_s = 60;
constexpr rlim_t k_memory_limit = rlim_t(2) << 30;

std::string testdata(const std::string& name) {
    return std::string(QUILLON_TESTDATA_DIR) + "/" + name;
}

std::string circle_gbr() {
    return testdata("tracespace/gerbers/pads/circle.gbr");
}

std::string board_gbr() {
    return testdata("tracespace/boards/arduino-uno/arduino-uno.cmp");
}

struct RunResult {
    bool finished = false; // ended by itself inside the time limit
    int exit_code = -1;    // when it exited
    int signal = 0;        // when a signal ended it
    double seconds = 0;
};

// Runs the program on the parameter file in folder, with the limits. on_start, when given, is
// called with the child's pid while it runs (it may signal it).
RunResult run_program(const fs::path& folder, const std::string& params,
                      const std::function<void(pid_t)>& on_start = {}) {
    fs::create_directories(folder / "home");
    fs::create_directories(folder / "tmp");
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
        rlimit limit{k_memory_limit, k_memory_limit};
        setrlimit(RLIMIT_AS, &limit);
        if (chdir(folder.c_str()) != 0)
            _exit(127);
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        setenv("KORVATH_HOME", (folder / "home").c_str(), 1);
        setenv("TMPDIR", (folder / "tmp").c_str(), 1);
        const int log = open((folder / "home" / "run.log").c_str(), O_WRONLY | O_CREAT, 0600);
        if (log >= 0) {
            dup2(log, 1);
            dup2(log, 2);
        }
        execl(QUILLON_PROGRAM, "quillon", "/makebmp", params.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    RunResult result;
    if (pid < 0)
        return result;
    if (on_start)
        on_start(pid);
    int status = 0;
    for (;;) {
        const pid_t done = waitpid(pid, &status, WNOHANG);
        result.seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (done == pid) {
            result.finished = true;
            break;
        }
        if (result.seconds > k_time_limit_s) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            return result;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (WIFEXITED(status))
        result.exit_code = WEXITSTATUS(status);
    if (WIFSIGNALED(status))
        result.signal = WTERMSIG(status);
    return result;
}

// Every regular file under folder (but the run's own home) with its bytes' hash and size.
std::map<std::string, std::pair<size_t, size_t>> snapshot(const fs::path& folder) {
    std::map<std::string, std::pair<size_t, size_t>> files;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        const std::string rel = fs::relative(entry.path(), folder).string();
        if (rel.rfind("home", 0) == 0 || !entry.is_regular_file() || entry.is_symlink())
            continue;
        const std::string bytes = read_whole_file(entry.path().string());
        files[rel] = {std::hash<std::string>{}(bytes), bytes.size()};
    }
    return files;
}

// Temporary files left anywhere under folder: the writer's "XXXtmp" files, and any file in the
// private temporary root.
std::vector<std::string> leftovers(const fs::path& folder) {
    std::vector<std::string> found;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        const std::string rel = fs::relative(entry.path(), folder).string();
        if (entry.path().filename().string().rfind("XXXtmp", 0) == 0 ||
            (rel.rfind("tmp/", 0) == 0 && !entry.is_directory()))
            found.push_back(rel);
    }
    return found;
}

std::string crlf_to_lf(std::string text) {
    std::erase(text, '\r');
    return text;
}

struct HostileCase {
    const char* name;
    // Makes the inputs in the folder; returns the parameter file's text.
    std::function<std::string(const fs::path& folder)> setup;
    bool expect_ok;
    const char* reason;               // a text the report must hold
    const char* report = "out.txt";   // the report's name in the folder
    const char* produced = "out.bmp"; // the file a success writes
};

void PrintTo(const HostileCase& c, std::ostream* out) {
    *out << c.name;
}

void write_file(const fs::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary);
    out << bytes;
}

std::string copy_of(const fs::path& folder, const std::string& source, const std::string& name) {
    fs::copy_file(source, folder / name);
    fs::permissions(folder / name, fs::perms::owner_read | fs::perms::owner_write);
    return name;
}

std::string prefix(const std::string& source, size_t bytes) {
    return read_whole_file(source).substr(0, bytes);
}

const std::string k_header = "%FSLAX24Y24*%\n%MOIN*%\n%ADD10C,0.1*%\nD10*\n";

const HostileCase k_cases[] = {
    {"ARealBoardRenders",
     [](const fs::path& f) {
         return "Gerber=" + copy_of(f, circle_gbr(), "in.gbr") + "\noutput=out.bmp\n";
     },
     true, "OK\nOutput in ./out.bmp"},
    {"OutputNamingTheGerberIsRefused",
     [](const fs::path& f) {
         return "Gerber=" + copy_of(f, circle_gbr(), "in.gbr") + "\noutput=in.gbr\n";
     },
     false, "Output './in.gbr' is the input file './in.gbr'", "in.txt", ""},
    {"OutputNamingTheParameterFileIsRefused",
     [](const fs::path& f) {
         copy_of(f, circle_gbr(), "in.gbr");
         return std::string("Gerber=in.gbr\noutput=params.prm\n");
     },
     false, "Output './params.prm' is the input file 'params.prm'", "params.txt", ""},
    {"OutputLinkedToTheGerberIsRefused",
     [](const fs::path& f) {
         copy_of(f, circle_gbr(), "in.gbr");
         fs::create_symlink("in.gbr", f / "out.bmp");
         return std::string("Gerber=in.gbr\noutput=out.bmp\n");
     },
     false, "is the input file './in.gbr'", "out.txt", ""},
    {"OutputHardLinkedToTheGerberIsRefused",
     [](const fs::path& f) {
         copy_of(f, circle_gbr(), "in.gbr");
         fs::create_hard_link(f / "in.gbr", f / "out.bmp");
         return std::string("Gerber=in.gbr\noutput=out.bmp\n");
     },
     false, "is the input file './in.gbr'", "out.txt", ""},
    {"OutputThatIsAFolderIsRefused",
     [](const fs::path& f) {
         copy_of(f, circle_gbr(), "in.gbr");
         fs::create_directory(f / "out.bmp");
         return std::string("Gerber=in.gbr\noutput=out.bmp\n");
     },
     false, "Output './out.bmp' is a folder", "out.txt", ""},
    {"GerberThatIsAFolderIsRefused",
     [](const fs::path& f) {
         fs::create_directory(f / "in.gbr");
         return std::string("Gerber=in.gbr\noutput=out.bmp\n");
     },
     false, "Can't read file './in.gbr': it is a folder", "out.txt", ""},
    {"MissingGerber",
     [](const fs::path&) { return std::string("Gerber=in.gbr\noutput=out.bmp\n"); }, false,
     "Can't read file './in.gbr': no such file", "out.txt", ""},
    {"DeviceAsGerberIsRefused",
     [](const fs::path&) { return std::string("Gerber=/dev/zero\noutput=out.bmp\n"); }, false,
     "Can't read file '/dev/zero': it is not a regular file", "out.txt", ""},
    {"PipeAsGerberIsRefused",
     [](const fs::path& f) {
         mkfifo((f / "in.gbr").c_str(), 0600);
         return std::string("Gerber=in.gbr\noutput=out.bmp\n");
     },
     false, "Can't read file './in.gbr': it is not a regular file", "out.txt", ""},
    {"EmptyGerber",
     [](const fs::path& f) {
         write_file(f / "in.gbr", "");
         return std::string("Gerber=in.gbr\noutput=out.bmp\n");
     },
     false, "Format directive (FS...) not found", "out.txt", ""},
    {"GarbageGerber",
     [](const fs::path& f) {
         std::mt19937 random(7);
         std::string bytes(1 << 16, '\0');
         for (char& c : bytes)
             c = char(random());
         write_file(f / "in.gbr", bytes);
         return std::string("Gerber=in.gbr\noutput=out.bmp\n");
     },
     false, "Error\n", "out.txt", ""},
    {"EndlessDataBlockEndsWithError91",
     [](const fs::path& f) {
         write_file(f / "in.gbr", k_header + "X" + std::string(20 << 20, '1'));
         return std::string("Gerber=in.gbr\noutput=out.bmp\n");
     },
     false, "Error 91:\nFile './in.gbr'\nLine 5: ", "out.txt", ""},
    {"EndlessParameterBlockEndsWithError91",
     [](const fs::path& f) {
         write_file(f / "in.gbr", k_header + "%ADD11C," + std::string(20 << 20, '1'));
         return std::string("Gerber=in.gbr\noutput=out.bmp\n");
     },
     false, "Block too long", "out.txt", ""},
    {"LargeParameterFileIsRefused",
     [](const fs::path& f) {
         copy_of(f, circle_gbr(), "in.gbr");
         return "Gerber=in.gbr\noutput=out.bmp\n" + std::string(2 << 20, '#');
     },
     // Without the file's lines there is no output: the report goes beside the parameter file.
     false, "larger than 1048576 bytes, so no parameter file", "params.txt", ""},
    {"FrameTooLargeIsRefusedBeforeReading",
     [](const fs::path& f) {
         write_file(f / "in.gbr", k_header + "X" + std::string(20 << 20, '1'));
         return std::string("Gerber=in.gbr\noutput=out.bmp\nunits=mm\nframe=(0,0)(10000,10000)\n");
     },
     false, "A bitmap of 118110 x 118110 pixels needs 1.6 GB; the limit is 512 MB", "out.txt", ""},
    {"ExtentTooLargeIsRefusedBeforeRendering",
     [](const fs::path& f) {
         return "Gerber=" + copy_of(f, board_gbr(), "in.gbr") + "\noutput=out.bmp\ndpi=200000\n";
     },
     false, "the limit is 512 MB", "out.txt", ""},
    {"MetricFrameAtTheDatabaseLimit",
     [](const fs::path& f) {
         return "Gerber=" + copy_of(f, circle_gbr(), "in.gbr") +
                "\noutput=out.bmp\nframe=(0,0)(10000,10000)\nunits=mm\ndpi=1\n";
     },
     true, "OK\nOutput in ./out.bmp"},
    {"InchFrameBelowTheDatabaseLimit",
     [](const fs::path& f) {
         return "Gerber=" + copy_of(f, circle_gbr(), "in.gbr") +
                "\noutput=out.bmp\nunits=inch\nframe=(0,0)(999,999)\ndpi=1\n";
     },
     true, "OK\nOutput in ./out.bmp"},
    {"ControlBytesAreShownEscaped",
     [](const fs::path& f) {
         copy_of(f, circle_gbr(), "in.gbr");
         return std::string("Gerber=in.gbr\noutput=out.bmp\nGerbr\x1b[31m\x01=x\n");
     },
     false, "Unknown parameter: Gerbr\\x1B[31m\\x01=x", "out.txt", ""},
    {"WarningsAreListedBesideOK",
     [](const fs::path& f) {
         write_file(f / "in.gbr", k_header + "X0Y0D03*\nX0Y0G77D03*\nM02*\n");
         return std::string("Gerber=in.gbr\noutput=out.bmp\n");
     },
     true, "OK\nOutput in ./out.bmp\nWarnings (1):\nFile './in.gbr', line "},
    {"OverlappingFlashesStopAtTheWorkLimit",
     [](const fs::path& f) {
         // 200000 flashes of a 100 inch circle at one place: hours of drawing without a limit.
         std::string data = "%FSLAX24Y24*%\n%MOIN*%\n%ADD10C,100.0*%\nD10*\n";
         for (int i = 0; i < 200000; ++i)
             data += "X0Y0D03*\n";
         write_file(f / "in.gbr", data + "M02*\n");
         return std::string("Gerber=in.gbr\noutput=out.bmp\n");
     },
     false, "the drawing was stopped after", "out.txt", ""},
    {"FileCutInsideAMacroDefinition",
     [](const fs::path& f) {
         write_file(f / "in.gbr", "%FSLAX24Y24*%\n%MOIN*%\n%AMTHING*1,1,0.5,0,0*");
         return std::string("Gerber=in.gbr\noutput=out.bmp\n");
     },
     false, "line 3: The file ends inside a parameter block (no closing '%')", "out.txt", ""},
    {"NothingToDraw",
     [](const fs::path& f) {
         write_file(f / "in.gbr", "%FSLAX24Y24*%\n%MOIN*%\nM02*\n");
         return std::string("Gerber=in.gbr\noutput=out.bmp\n");
     },
     false, "Nothing to draw: './in.gbr' holds no elements", "out.txt", ""},
};

class BatchHostileInput : public ::testing::TestWithParam<HostileCase> {
protected:
    TestFolder folder;
};

// Runs one case and checks everything every case must satisfy; returns the report's text.
std::string run_case(const fs::path& folder, const std::string& params, const char* report_name,
                     bool* ok_out = nullptr, RunResult* result_out = nullptr,
                     const std::function<void(pid_t)>& on_start = {}) {
    write_file(folder / "params.prm", params);
    const auto before = snapshot(folder);
    const RunResult result = run_program(folder, "params.prm", on_start);
    if (result_out)
        *result_out = result;
    EXPECT_TRUE(result.finished) << "killed after " << k_time_limit_s << " s";
    const auto after = snapshot(folder);
    for (const auto& [name, facts] : before) {
        const auto it = after.find(name);
        EXPECT_TRUE(it != after.end() && it->second == facts) << name << " changed";
    }
    EXPECT_EQ(leftovers(folder), std::vector<std::string>());
    const fs::path report = folder / report_name;
    if (!fs::exists(report)) {
        ADD_FAILURE() << "no report " << report;
        return {};
    }
    const std::string text = crlf_to_lf(read_whole_file(report.string()));
    // The status and the report agree.
    const bool ok = text.rfind("OK\n", 0) == 0;
    EXPECT_TRUE(ok || text.rfind("Error\n", 0) == 0) << text;
    EXPECT_EQ(result.exit_code, ok ? 0 : 1) << text;
    for (char c : text)
        EXPECT_TRUE(static_cast<unsigned char>(c) >= 0x20 || c == '\n' || c == '\t')
            << "control byte " << int(c) << " in the report";
    if (ok_out)
        *ok_out = ok;
    return text;
}

TEST_P(BatchHostileInput, EndsInsideItsLimitsAndNamesTheReason) {
    const HostileCase& c = GetParam();
    const std::string params = c.setup(folder.path());
    bool ok = false;
    const std::string text = run_case(folder.path(), params, c.report, &ok);
    EXPECT_EQ(ok, c.expect_ok) << text;
    EXPECT_NE(text.find(c.reason), std::string::npos) << text;
    if (*c.produced)
        EXPECT_EQ(fs::exists(folder.path() / c.produced), c.expect_ok);
}

INSTANTIATE_TEST_SUITE_P(Cases, BatchHostileInput, ::testing::ValuesIn(k_cases),
                         [](const auto& info) { return std::string(info.param.name); });

// An unreadable Gerber: refused with the system's reason, unless the run may read anything.
TEST(BatchHostileInputFiles, UnreadableGerber) {
    TestFolder folder;
    copy_of(folder.path(), circle_gbr(), "in.gbr");
    fs::permissions(folder.path() / "in.gbr", fs::perms::none);
    bool ok = false;
    const std::string text =
        run_case(folder.path(), "Gerber=in.gbr\noutput=out.bmp\n", "out.txt", &ok);
    fs::permissions(folder.path() / "in.gbr", fs::perms::owner_all);
    if (geteuid() == 0)
        EXPECT_TRUE(ok) << "the superuser reads any file: " << text;
    else
        EXPECT_EQ(text, "Error\nCan't read file './in.gbr': Permission denied");
}

// A real board cut at 20 places: every run ends in its limits with an agreeing report.
TEST(BatchHostileInputFiles, TruncatedBoardFiles) {
    const std::string board = read_whole_file(board_gbr());
    ASSERT_GT(board.size(), 1000u) << board_gbr();
    for (int i = 0; i < 20; ++i) {
        TestFolder folder;
        const size_t cut = board.size() * size_t(i) / 20 + size_t(i) * 7;
        write_file(folder.path() / "in.gbr", board.substr(0, cut));
        SCOPED_TRACE("cut at " + std::to_string(cut));
        run_case(folder.path(), "Gerber=in.gbr\noutput=out.bmp\n", "out.txt");
    }
}

// Waits for the run's temporary bitmap to appear in the folder, then sends the signal at once;
// the temporary's name, or empty when none appeared within the time limit.
std::string signal_while_writing(const fs::path& folder, pid_t pid, int sig) {
    const auto start = std::chrono::steady_clock::now();
    while (std::chrono::steady_clock::now() - start < std::chrono::seconds(k_time_limit_s)) {
        for (const auto& entry : fs::directory_iterator(folder))
            if (entry.path().filename().string().rfind("XXXtmp", 0) == 0 && entry.file_size() > 0) {
                kill(pid, sig);
                return entry.path().filename().string();
            }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return std::string();
}

// SIGTERM while the bitmap is written: the run ends by the signal and leaves no temporary file.
TEST(BatchHostileInputFiles, TerminatedWhileWritingLeavesNoTemporaryFile) {
    TestFolder folder;
    copy_of(folder.path(), board_gbr(), "in.gbr");
    write_file(folder.path() / "params.prm", "Gerber=in.gbr\noutput=out.bmp\ndpi=8000\n");
    std::string temporary;
    const RunResult result = run_program(folder.path(), "params.prm", [&](pid_t pid) {
        temporary = signal_while_writing(folder.path(), pid, SIGTERM);
    });
    ASSERT_FALSE(temporary.empty()) << "the bitmap was never being written";
    EXPECT_TRUE(result.finished);
    EXPECT_EQ(result.signal, SIGTERM);
    EXPECT_EQ(leftovers(folder.path()), std::vector<std::string>());
    EXPECT_FALSE(fs::exists(folder.path() / "out.bmp"));
}

// SIGKILL while the bitmap is written leaves the temporary; the next run in the folder removes
// it (it is older than that run and nobody holds it), and keeps one that a live writer holds.
TEST(BatchHostileInputFiles, KilledWhileWritingIsSweptByTheNextRun) {
    TestFolder folder;
    copy_of(folder.path(), board_gbr(), "in.gbr");
    write_file(folder.path() / "params.prm", "Gerber=in.gbr\noutput=out.bmp\ndpi=8000\n");
    std::string left;
    const RunResult killed = run_program(folder.path(), "params.prm", [&](pid_t pid) {
        left = signal_while_writing(folder.path(), pid, SIGKILL);
    });
    ASSERT_FALSE(left.empty()) << "the bitmap was never being written";
    EXPECT_EQ(killed.signal, SIGKILL);
    ASSERT_TRUE(fs::exists(folder.path() / left)) << "a killed run cannot clean up";
    // A temporary of another writer that still runs: held, as every writer holds its own.
    const fs::path held = folder.path() / "XXXtmpXXheld01";
    write_file(held, "in flight");
    const int held_fd = open(held.c_str(), O_RDONLY);
    ASSERT_GE(held_fd, 0);
    ASSERT_EQ(flock(held_fd, LOCK_EX), 0);
    // Both are older than the next run.
    const timespec past[2] = {{std::time(nullptr) - 120, 0}, {std::time(nullptr) - 120, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, (folder.path() / left).c_str(), past, 0), 0);
    ASSERT_EQ(utimensat(AT_FDCWD, held.c_str(), past, 0), 0);
    write_file(folder.path() / "small.prm", "Gerber=in.gbr\noutput=out.bmp\ndpi=100\n");

    const RunResult next = run_program(folder.path(), "small.prm");
    close(held_fd);
    EXPECT_TRUE(next.finished);
    EXPECT_EQ(next.exit_code, 0) << read_whole_file((folder.path() / "out.txt").string());
    EXPECT_FALSE(fs::exists(folder.path() / left)) << "the stale temporary stayed";
    EXPECT_TRUE(fs::exists(held)) << "a held temporary was removed";
    EXPECT_TRUE(fs::exists(folder.path() / "out.bmp"));
}

} // namespace
