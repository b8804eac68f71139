#pragma once
// What the /makebmp benchmarks share: a scratch path in the temporary folder, and a run in a
// child process whose peak resident size is measured apart from the benchmark's own.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>

inline std::string scratch(const std::string& name) {
    return (std::filesystem::temp_directory_path() / name).string();
}

// Runs fn in a child process; false when it failed. peak_kb receives its peak resident size.
template <class F> bool run_child(F fn, long& peak_kb) {
    const pid_t pid = fork();
    if (pid < 0)
        return false;
    if (pid == 0)
        _exit(fn() ? 0 : 1);
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) != pid)
        return false;
    peak_kb = usage.ru_maxrss;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}
