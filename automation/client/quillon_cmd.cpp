// quillon-cmd: calls one member of the running program's automation interface.
//
//   quillon-cmd Member [args...]      a method call, a property read (no value) or write
//   quillon-cmd --get Member [index...]
//   quillon-cmd --put Member [index...] value
//   quillon-cmd --typeinfo [Member]   the description of the interface or of one member
//   quillon-cmd --quit                ends the program once its clients have gone
//   quillon-cmd --map FILE[:BYTES] Member [args...]
//                                     passes FILE (opened read-write, made with mode 0600 when
//                                     new, sized to BYTES when given) with the call, for the
//                                     members that render into the client's memory
//                                     (RenderBitmap, CreateRaster): FileMap 0 names it, and an
//                                     argument "@pid" stands for this client's process id.
//
// The member's description tells how the arguments are meant (the server converts them as
// declared). The result is printed on stdout, progress texts and the text of a reported error on
// stderr; Ctrl+C cancels the running call, which stops at its next abort poll ("cancelled" on
// stderr, exit status 1; a second Ctrl+C leaves at once). Every run uses the server's shared
// automation object, so what one call leaves (LastItemCount, CSVSeparator,
// PolaritySeparateAfterImport) the next one reads. Exit status: 0 done, 1 the member reported an
// error (LastErrorNumber is not 0; reset it with --put LastErrorNumber 0) or was cancelled, 2
// refused (unknown member, wrong arguments, not available, no server). The server is the
// program's window when the user has it open (the calls act on the job on screen); with no
// server running, the program beside this one is started with /Automation (offscreen without a
// display); it stays until --quit or until it has had no client for a while.

#include "automation/AutomationSocketServer.h"
#include "automation/passed_descriptors.h"

#include <nlohmann/json.hpp>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using json = nlohmann::json;

volatile std::sig_atomic_t g_interrupts = 0;

void on_interrupt(int) {
    g_interrupts = g_interrupts + 1;
}

int usage() {
    std::fputs("usage: quillon-cmd Member [args...]\n"
               "       quillon-cmd --get Member [index...]\n"
               "       quillon-cmd --put Member [index...] value\n"
               "       quillon-cmd --typeinfo [Member]\n"
               "       quillon-cmd --quit\n"
               "       quillon-cmd --map FILE[:BYTES] Member [args...]\n",
               stderr);
    return 2;
}

int connect_to(const std::string& path) {
    sockaddr_un address{};
    if (path.size() >= sizeof address.sun_path)
        return -1;
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

bool display_available() {
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
        const char* value = std::getenv(name);
        if (value && *value)
            return true;
    }
    return false;
}

// Starts the program beside this one as an automation server, detached from this process.
bool start_server() {
    std::error_code error;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error)
        return false;
    const std::string program = (self.parent_path() / "quillon").string();
    if (::access(program.c_str(), X_OK) != 0) {
        std::fprintf(stderr, "quillon-cmd: no program '%s' to start\n", program.c_str());
        return false;
    }
    const pid_t child = ::fork();
    if (child < 0)
        return false;
    if (child == 0) {
        ::setsid();
        // The server outlives this client: its own child, so nobody waits for it here.
        if (::fork() != 0)
            ::_exit(0);
        const int null_fd = ::open("/dev/null", O_RDWR);
        if (null_fd >= 0) {
            ::dup2(null_fd, 0);
            ::dup2(null_fd, 1);
            ::dup2(null_fd, 2);
        }
        if (!display_available())
            ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
        ::execl(program.c_str(), program.c_str(), "/Automation", static_cast<char*>(nullptr));
        ::_exit(127);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return true;
}

class Connection {
public:
    explicit Connection(int fd) : fd_(fd) {}
    ~Connection() { ::close(fd_); }

    bool send(const json& request) { return send_all(fd_, request.dump() + "\n"); }

    // Sends the request with a descriptor attached to its first byte (SCM_RIGHTS).
    bool send_with_descriptor(const json& request, int passed) {
        return send_line_with_descriptor(fd_, request.dump() + "\n", passed);
    }

    // The next answer line; false when the connection ended. While waiting, Ctrl+C sends a
    // cancel of `cancel_id` once for the connection (not once per line received: the call's
    // progress lines come between); a second Ctrl+C gives up.
    bool receive(json& answer, const json& cancel_id) {
        for (;;) {
            const size_t end = buffer_.find('\n');
            if (end != std::string::npos) {
                answer = json::parse(buffer_.substr(0, end), nullptr, false);
                buffer_.erase(0, end + 1);
                return !answer.is_discarded();
            }
            if (g_interrupts > 0 && !cancel_sent_ && !cancel_id.is_null()) {
                send({{"cancel", cancel_id}});
                cancel_sent_ = true;
            }
            if (g_interrupts > 1)
                return false;
            pollfd fds{fd_, POLLIN, 0};
            if (::poll(&fds, 1, 200) <= 0)
                continue;
            char chunk[4096];
            const ssize_t n = ::recv(fd_, chunk, sizeof chunk, 0);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                return false;
            buffer_.append(chunk, static_cast<size_t>(n));
        }
    }

    // Sends one request (with the descriptor when it is not -1) and waits for its answer,
    // printing progress lines on stderr.
    bool call(const json& request, json& answer, int passed = -1) {
        if (!(passed >= 0 ? send_with_descriptor(request, passed) : send(request)))
            return false;
        for (;;) {
            if (!receive(answer, request.value("id", json())))
                return false;
            if (answer.contains("progress")) {
                std::fprintf(stderr, "%s\n",
                             answer["progress"].is_string()
                                 ? answer["progress"].get<std::string>().c_str()
                                 : answer["progress"].dump().c_str());
                continue;
            }
            if (answer.value("id", json()) == request["id"] || answer.contains("fault"))
                return true;
        }
    }

private:
    int fd_;
    std::string buffer_;
    bool cancel_sent_ = false;
};

void print_result(const json& result) {
    if (result.is_null())
        return;
    if (result.is_string())
        std::printf("%s\n", result.get<std::string>().c_str());
    else if (result.is_boolean())
        std::printf("%s\n", result.get<bool>() ? "True" : "False");
    else if (result.is_object() || result.is_array())
        std::printf("%s\n", result.dump(2).c_str());
    else
        std::printf("%s\n", result.dump().c_str());
}

int report_fault(const json& answer) {
    std::fprintf(stderr, "quillon-cmd: refused (%s): %s\n",
                 answer.value("fault", std::string("?")).c_str(),
                 answer.value("message", std::string()).c_str());
    return 2;
}

// The file of --map FILE[:BYTES]: a regular file opened read-write (made 0600 when new),
// sized to BYTES when given; -1 with a message on failure.
int open_map_file(const std::string& map_text) {
    std::string path = map_text;
    long long bytes = -1;
    const size_t colon = map_text.rfind(':');
    if (colon != std::string::npos && colon + 1 < map_text.size() &&
        map_text.find_first_not_of("0123456789", colon + 1) == std::string::npos) {
        path = map_text.substr(0, colon);
        bytes = std::atoll(map_text.c_str() + colon + 1);
    }
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    struct stat st {};
    if (fd < 0 || ::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) ||
        (bytes >= 0 && ::ftruncate(fd, off_t(bytes)) != 0)) {
        std::fprintf(stderr, "quillon-cmd: cannot use '%s' as the mapping: %s\n", path.c_str(),
                     std::strerror(errno ? errno : EINVAL));
        if (fd >= 0)
            ::close(fd);
        return -1;
    }
    return fd;
}

} // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.empty() || args[0] == "--help" || args[0] == "-h")
        return usage();
    std::string kind = "call";
    bool explicit_kind = false;
    int map_fd = -1;
    if (args.size() >= 2 && args[0] == "--map") {
        map_fd = open_map_file(args[1]);
        if (map_fd < 0)
            return 2;
        args.erase(args.begin(), args.begin() + 2);
        if (args.empty())
            return usage();
    }
    if (args[0] == "--get" || args[0] == "--put") {
        kind = args[0].substr(2);
        explicit_kind = true;
        args.erase(args.begin());
    } else if (args[0] == "--typeinfo") {
        kind = "typeinfo";
        args.erase(args.begin());
    } else if (args[0] == "--quit") {
        kind = "quit";
        args.erase(args.begin());
    } else if (args[0].rfind("--", 0) == 0) {
        return usage();
    }
    if ((kind == "call" || explicit_kind) && args.empty())
        return usage();

    std::string error;
    const std::string path = automation_socket_path(error);
    if (path.empty()) {
        std::fprintf(stderr, "quillon-cmd: %s\n", error.c_str());
        return 2;
    }
    int fd = connect_to(path);
    if (fd < 0 && kind == "quit")
        return 0; // nothing runs: nothing to end
    if (fd < 0) {
        if (!start_server())
            return 2;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (fd < 0 && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            fd = connect_to(path);
        }
        if (fd < 0) {
            std::fprintf(stderr,
                         "quillon-cmd: the program did not start its automation server at '%s'\n",
                         path.c_str());
            return 2;
        }
    }
    Connection connection(fd);
    struct sigaction action {};
    action.sa_handler = on_interrupt;
    ::sigaction(SIGINT, &action, nullptr);

    json answer;
    if (kind == "quit" || kind == "typeinfo") {
        json request = {{"id", 1}, {"kind", kind}};
        if (!args.empty())
            request["member"] = args[0];
        if (!connection.call(request, answer))
            return 2;
        if (answer.contains("fault"))
            return report_fault(answer);
        if (kind == "typeinfo")
            print_result(answer["result"]);
        return 0;
    }

    // One object for all runs of this client; its answer comes in its turn and is not awaited.
    if (!connection.send({{"id", 0}, {"kind", "attach"}}))
        return 2;
    // The description says what kind of member it is and how many arguments it takes.
    const std::string member = args[0];
    args.erase(args.begin());
    if (!connection.call({{"id", 1}, {"kind", "typeinfo"}, {"member", member}}, answer))
        return 2;
    if (answer.contains("fault"))
        return report_fault(answer);
    const json info = answer["result"];
    const std::string member_kind = info.value("kind", std::string());
    if (!explicit_kind && member_kind != "method")
        kind = args.size() > info["params"].size() ? "put" : "get";
    json values = json::array();
    for (const std::string& arg : args)
        values.push_back(arg == "@pid" ? std::to_string(::getpid()) : arg);
    if (!connection.call({{"id", 2}, {"member", member}, {"kind", kind}, {"args", values}},
                         answer, map_fd)) {
        std::fprintf(stderr, "quillon-cmd: the connection ended before %s answered\n",
                     member.c_str());
        return 2;
    }
    if (answer.value("cancelled", false)) {
        // The cancel reached the call: the member stopped at its next abort poll, with what
        // it had changed taken back where it does that.
        std::fprintf(stderr, "quillon-cmd: %s cancelled\n", member.c_str());
        return 1;
    }
    if (answer.contains("fault"))
        return report_fault(answer);
    print_result(answer["result"]);
    if (g_interrupts > 0) {
        std::fprintf(stderr, "quillon-cmd: %s ended before the cancel reached it\n",
                     member.c_str());
        return 1;
    }
    const int error_number = answer.value("error", 0);
    if (error_number != 0 && answer.contains("message") && answer["message"].is_string())
        std::fprintf(stderr, "quillon-cmd: %s failed (error %d): %s\n", member.c_str(),
                     error_number, answer["message"].get<std::string>().c_str());
    return error_number != 0 ? 1 : 0;
}
