#pragma once
// What the /makebmp benchmarks share: a scratch path in the temporary folder, a run in a child
// process whose CPU time and peak resident size are measured apart from the benchmark's own,
// and a production panel of a layer made there.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "support/checkout_paths.h"

#include <filesystem>
#include <cstdlib>
#include <string>
#include <system_error>
#include <vector>

// The scratch files live in a folder of this process's own, readable only by the user, so two
// benchmark runs at once (or another user's files of the same name) never meet; it is removed
// when the benchmark ends.
class ScratchFolder {
public:
    ScratchFolder() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "quillon-bench-XXXXXX").string();
        if (::mkdtemp(pattern.data()))
            path_ = pattern;
    }
    ~ScratchFolder() {
        std::error_code ec;
        if (!path_.empty() && ::getpid() == owner_)
            std::filesystem::remove_all(path_, ec);
    }
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
    pid_t owner_ = ::getpid();
};

inline std::string scratch(const std::string& name) {
    static const ScratchFolder folder;
    if (folder.path().empty())
        return {}; // no private folder: the benchmark's writes fail and it says so
    return (folder.path() / name).string();
}

// What a finished child cost: user plus system CPU seconds, and its peak resident size.
struct ChildUsage {
    double cpu_s = 0;
    long peak_kb = 0;
};

// Runs fn in a child process; false when it failed. usage receives what the child cost.
template <class F> bool run_child(F fn, ChildUsage& usage) {
    const pid_t pid = fork();
    if (pid < 0)
        return false;
    if (pid == 0)
        _exit(fn() ? 0 : 1);
    int status = 0;
    rusage ru{};
    if (wait4(pid, &status, 0, &ru) != pid)
        return false;
    usage.peak_kb = ru.ru_maxrss;
    usage.cpu_s = double(ru.ru_utime.tv_sec) + double(ru.ru_stime.tv_sec) +
                  1e-6 * double(ru.ru_utime.tv_usec + ru.ru_stime.tv_usec);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// As above, with only the peak resident size.
template <class F> bool run_child(F fn, long& peak_kb) {
    ChildUsage usage;
    const bool ok = run_child(fn, usage);
    peak_kb = usage.peak_kb;
    return ok;
}

// Runs a program (found on PATH when the name has no slash) with its output thrown away; false
// when it could not start or did not end with status 0.
inline bool run_program(const std::vector<std::string>& argv, ChildUsage& usage) {
    return run_child(
        [&] {
            const int null = ::open("/dev/null", O_WRONLY);
            dup2(null, 1);
            dup2(null, 2);
            std::vector<char*> args;
            for (const std::string& a : argv)
                args.push_back(const_cast<char*>(a.c_str()));
            args.push_back(nullptr);
            execvp(args[0], args.data());
            return false; // the program is not installed
        },
        usage);
}

// A 5 x 5 production panel of a layer file, written by make_panel.py into the scratch folder as
// `name` the first time it is asked for; empty when the script failed.
inline std::string scratch_panel(const std::string& source, const std::string& name) {
    const std::string out = scratch(name);
    if (out.empty() || std::filesystem::exists(out))
        return out;
    ChildUsage usage;
    const std::string script = std::string(QUILLON_BENCH_DIR) + "/export/make_panel.py";
    if (!run_program({"python3", script, source, out, "5", "5"}, usage))
        return {};
    return out;
}
