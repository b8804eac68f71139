#include "foundation/programs.h"

#include "foundation/messages.h"
#include "platform/CRegistry.h"
#include "platform/MessageSink.h"

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

CString g_desktop_opener = "xdg-open";

namespace {

std::function<bool(long)>& idle_handler() {
    static std::function<bool(long)> handler;
    return handler;
}

std::function<void()>& quit_handler() {
    static std::function<void()> handler;
    return handler;
}

bool g_quit_posted = false;

// Starts the program; its process id, or -1.
pid_t spawn(const char* program, const std::vector<CString>& args, bool quiet) {
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program));
    for (const CString& a : args)
        argv.push_back(const_cast<char*>(a.GetString()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (quiet) {
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    }
    pid_t pid = -1;
    int rc = posix_spawnp(&pid, program, &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    return rc == 0 ? pid : -1;
}

bool is_executable_file(const std::string& path) {
    return ::access(path.c_str(), X_OK) == 0;
}

// The program as the system would find it: a path, or a name searched along PATH.
bool program_exists(const char* program) {
    if (!program || !*program)
        return false;
    if (std::strchr(program, '/'))
        return is_executable_file(program);
    const char* path = std::getenv("PATH");
    std::string dirs = path ? path : "/usr/bin:/bin";
    size_t start = 0;
    for (;;) {
        size_t end = dirs.find(':', start);
        std::string dir = dirs.substr(start, end == std::string::npos ? end : end - start);
        if (is_executable_file((dir.empty() ? std::string(".") : dir) + "/" + program))
            return true;
        if (end == std::string::npos)
            return false;
        start = end + 1;
    }
}

// Detached: a grandchild runs the program, so that nothing is left to reap.
bool start_detached(const char* program, const std::vector<CString>& args) {
    if (!program_exists(program))
        return false;
    std::vector<CString> inner;
    inner.push_back("-c");
    inner.push_back("\"$0\" \"$@\" >/dev/null 2>&1 </dev/null &");
    inner.push_back(program);
    inner.insert(inner.end(), args.begin(), args.end());
    // The shell only starts "$0" with "$@": program and arguments are never parsed by it.
    pid_t pid = spawn("/bin/sh", inner, false);
    if (pid < 0)
        return false;
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

std::vector<CString> split_words(const char* text) {
    std::vector<CString> words;
    std::string cur;
    bool quoted = false, any = false;
    for (const char* p = text ? text : ""; *p; ++p) {
        if (*p == '"') {
            quoted = !quoted;
            any = true;
        } else if ((*p == ' ' || *p == '\t') && !quoted) {
            if (any || !cur.empty())
                words.emplace_back(cur);
            cur.clear();
            any = false;
        } else {
            cur += *p;
        }
    }
    if (any || !cur.empty())
        words.emplace_back(cur);
    return words;
}

CString expand_environment(const CString& text) {
    CString out;
    for (int i = 0; i < text.GetLength(); ++i) {
        if (text[i] == '%') {
            int end = text.Find('%', i + 1);
            if (end > i + 1) {
                CString name = text.Mid(i + 1, end - i - 1);
                if (name.SpanExcluding(" \\/").GetLength() == name.GetLength() && name != "1") {
                    if (const char* value = std::getenv(name)) {
                        out += value;
                        i = end;
                        continue;
                    }
                }
            }
        }
        out += text[i];
    }
    return out;
}

} // namespace

bool shell_open(const char* file, const char* params) {
    std::vector<CString> args;
    args.emplace_back(file);
    for (const CString& w : split_words(params))
        args.push_back(w);
    return start_detached(g_desktop_opener, args);
}

bool open_file_or_choose(const char* file) {
    return shell_open(file, nullptr);
}

bool open_with_registered_program(const char* prog_id, const char* file, const char* error_text) {
    CString command;
    read_registry_string(HKEY_CLASSES_ROOT, CString(prog_id) + "\\SHELL\\OPEN\\COMMAND", nullptr,
                         command);
    command.Trim();
    if (!command.IsEmpty()) {
        std::vector<CString> words = split_words(command);
        bool placed = false;
        for (CString& w : words) {
            w = expand_environment(w);
            if (w.Find("%1") >= 0) {
                w.Replace("%1", file);
                placed = true;
            }
        }
        if (!placed)
            words.emplace_back(file);
        CString program = words.front();
        words.erase(words.begin());
        if (start_detached(program, words))
            return true;
    }
    if (shell_open(file, nullptr))
        return true;
    if (error_text && *error_text)
        show_error_box("%s", error_text);
    return false;
}

int run_and_wait(const char* program, const std::vector<CString>& args, bool hidden) {
    pid_t pid = spawn(program, args, hidden);
    if (pid < 0)
        return -1;
    int status = 0;
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR)
            return -1;
    }
    if (WIFEXITED(status))
        return WEXITSTATUS(status);
    if (WIFSIGNALED(status))
        return 128 + WTERMSIG(status);
    return -1;
}

bool run_detached(const char* program, const std::vector<CString>& args) {
    return start_detached(program, args);
}

bool append_formatted_to_file(const char* path, const char* mode, const char* format, ...) {
    FILE* f = std::fopen(path, mode);
    if (!f)
        return false;
    va_list args;
    va_start(args, format);
    std::vfprintf(f, format, args);
    va_end(args);
    std::fputs(std::string(mode).find('b') == std::string::npos ? "\r\n" : "\n", f);
    std::fclose(f);
    return true;
}

void set_idle_handler(std::function<bool(long)> handler) {
    idle_handler() = std::move(handler);
}

bool pump_messages(bool run_idle) {
    auto idle = [] {
        if (idle_handler())
            for (long count = 0; idle_handler()(count); ++count) {
            }
    };
    if (run_idle)
        idle();
    if (g_quit_posted)
        return false;
    message_sink().pump_messages();
    if (g_quit_posted)
        return false;
    if (run_idle)
        idle();
    return true;
}

void post_quit_to_main_window() {
    g_quit_posted = true;
    if (quit_handler())
        quit_handler()();
}

bool quit_posted() {
    return g_quit_posted;
}

void clear_posted_quit() {
    g_quit_posted = false;
}

void set_quit_handler(std::function<void()> handler) {
    quit_handler() = std::move(handler);
}
