// The window program started with a board folder on its command line, against gerbv opening the
// same files, both under one virtual X server (Xvfb, started by this benchmark on a free display,
// no window manager). Each program runs alternately in its own child process, a few rounds; the
// medians are compared.
//
// Measured from the moment the program is started:
//   first_frame_s   the screen first shows the picture it settles on (the board drawn, the
//                   splash gone): the screen is grabbed every few milliseconds until it has not
//                   changed for a second.
//   window_s        the screen first changed: the program's first picture of any kind (its
//                   window, a splash), before the board is in.
//   input_s         the program's window answers input at once from then on: the window
//                   manager's ping (_NET_WM_PING, answered by the program's event loop, Qt and
//                   GTK alike) is sent every few milliseconds; this is the first answer after
//                   which no ping waited longer than 100 ms.
//
// Goal (counter "goals_met" is 1 when it holds): quillon's first frame and its input time no
// later than gerbv's.
//
// QUILLON_START_BENCH_PROGRAM names another build's launcher to time in place of this tree's
// (an earlier build, to compare a change on the same run as gerbv). QUILLON_START_BENCH_BASELINE
// names a second launcher started in every round as well, right after the first (counters
// baseline_first_frame_s, baseline_window_s, baseline_input_s): a change is compared with its base
// on the same rounds. QUILLON_START_BENCH_ROUNDS sets the number of rounds (3 unless given): a
// difference of a few milliseconds needs some twenty rounds on a busy machine.

#include "bench/support/median.h"
#include "support/checkout_paths.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

const fs::path k_board = fs::path(QUILLON_TESTDATA_DIR) / "tracespace/boards/arduino-uno";
constexpr int k_default_rounds = 3;
constexpr double k_settle_s = 1.0;
constexpr double k_give_up_s = 30.0;
constexpr double k_answer_within_s = 0.1;

double seconds_since(Clock::time_point t0) {
    return std::chrono::duration<double>(Clock::now() - t0).count();
}

// A folder of this process's own in the temporary folder, removed at the end.
class Scratch {
public:
    Scratch() {
        std::string pattern = (fs::temp_directory_path() / "quillon-start-XXXXXX").string();
        if (::mkdtemp(pattern.data()))
            path_ = pattern;
    }
    ~Scratch() {
        std::error_code ec;
        if (!path_.empty())
            fs::remove_all(path_, ec);
    }
    const fs::path& path() const { return path_; }

private:
    fs::path path_;
};

// Starts a child with its output thrown away and the given environment additions; -1 when it
// could not be started.
pid_t spawn(const std::vector<std::string>& argv, const std::map<std::string, std::string>& env,
            int keep_fd = -1) {
    const pid_t pid = fork();
    if (pid != 0)
        return pid;
    const int null = ::open("/dev/null", O_WRONLY);
    dup2(null, 1);
    dup2(null, 2);
    for (int fd = 3; fd < 256; ++fd)
        if (fd != keep_fd)
            ::close(fd);
    for (const auto& [name, value] : env)
        setenv(name.c_str(), value.c_str(), 1);
    std::vector<char*> args;
    for (const std::string& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    execvp(args[0], args.data());
    _exit(127);
}

void end_child(pid_t pid) {
    if (pid <= 0)
        return;
    kill(pid, SIGTERM);
    for (int i = 0; i < 100; ++i) {
        int status = 0;
        if (waitpid(pid, &status, WNOHANG) == pid)
            return;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
}

// The benchmark's own X server: Xvfb on the first free display it finds.
class VirtualServer {
public:
    VirtualServer() {
        int fds[2];
        if (pipe(fds) != 0)
            return;
        pid_ = spawn({"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0", "1280x1024x24",
                      "-nolisten", "tcp"},
                     {}, fds[1]);
        ::close(fds[1]);
        char text[16] = {};
        size_t got = 0;
        while (got < sizeof text - 1) {
            const ssize_t n = ::read(fds[0], text + got, 1);
            if (n <= 0 || text[got] == '\n')
                break;
            ++got;
        }
        ::close(fds[0]);
        text[got] = 0;
        if (got == 0)
            return;
        name_ = std::string(":") + text;
        display_ = XOpenDisplay(name_.c_str());
        // A window that goes while it is looked at is no failure of the watch.
        XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
    }
    ~VirtualServer() {
        if (display_)
            XCloseDisplay(display_);
        end_child(pid_);
    }
    Display* display() const { return display_; }
    const std::string& name() const { return name_; }

private:
    pid_t pid_ = -1;
    std::string name_;
    Display* display_ = nullptr;
};

struct StartTimes {
    double first_frame_s = -1;
    double window_s = -1;
    double input_s = -1;
};

uint64_t screen_hash(Display* d) {
    const Window root = DefaultRootWindow(d);
    XWindowAttributes a{};
    XGetWindowAttributes(d, root, &a);
    XImage* image =
        XGetImage(d, root, 0, 0, unsigned(a.width), unsigned(a.height), AllPlanes, ZPixmap);
    if (!image)
        return 0;
    // Only what shows counts: the byte a 32-bit pixel of a 24-bit screen does not use may hold
    // anything a redraw of the same picture leaves there.
    const uint64_t shown =
        image->bits_per_pixel == 32
            ? uint64_t(image->red_mask | image->green_mask | image->blue_mask) * 0x100000001ull
            : ~uint64_t(0);
    uint64_t h = 1469598103934665603ull;
    const size_t words = size_t(image->bytes_per_line) * size_t(image->height) / 8;
    const auto* data = reinterpret_cast<const uint64_t*>(image->data);
    for (size_t i = 0; i < words; ++i)
        h = (h ^ (data[i] & shown)) * 1099511628211ull;
    XDestroyImage(image);
    return h;
}

// The mapped top-level windows that take the ping.
std::vector<Window> pingable_windows(Display* d, Atom ping) {
    std::vector<Window> out;
    Window root_return = 0, parent = 0, *children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(d, DefaultRootWindow(d), &root_return, &parent, &children, &count))
        return out;
    for (unsigned i = 0; i < count; ++i) {
        XWindowAttributes a{};
        if (!XGetWindowAttributes(d, children[i], &a) || a.map_state != IsViewable)
            continue;
        Atom* protocols = nullptr;
        int n = 0;
        if (XGetWMProtocols(d, children[i], &protocols, &n)) {
            if (std::find(protocols, protocols + n, ping) != protocols + n)
                out.push_back(children[i]);
            XFree(protocols);
        }
    }
    if (children)
        XFree(children);
    return out;
}

// Starts the program on the server and watches the screen and the pings until the screen has
// settled and the program answers; times from the start.
StartTimes watch_start(VirtualServer& server, const std::vector<std::string>& argv,
                       const std::map<std::string, std::string>& env) {
    Display* d = server.display();
    const Atom protocols = XInternAtom(d, "WM_PROTOCOLS", False);
    const Atom ping = XInternAtom(d, "_NET_WM_PING", False);
    // The answers come to the root window: GTK sends them to its substructure listeners, Qt to
    // its structure listeners.
    XSelectInput(d, DefaultRootWindow(d), StructureNotifyMask | SubstructureNotifyMask);
    XSync(d, True);
    const uint64_t empty = screen_hash(d);

    std::map<std::string, std::string> with_display = env;
    with_display["DISPLAY"] = server.name();
    const Clock::time_point t0 = Clock::now();
    const pid_t pid = spawn(argv, with_display);
    StartTimes times;
    if (pid < 0)
        return times;

    struct Sample {
        double at;
        uint64_t hash;
    };
    std::vector<Sample> changes;
    uint64_t last = empty;
    // Ping serial -> send time; the answers with their times.
    std::vector<double> sent;
    std::vector<double> answered;
    double last_change = 0;
    while (seconds_since(t0) < k_give_up_s) {
        const double now = seconds_since(t0);
        const uint64_t h = screen_hash(d);
        if (h != last) {
            changes.push_back({now, h});
            last = h;
            last_change = now;
        }
        for (Window w : pingable_windows(d, ping)) {
            XEvent e{};
            e.xclient.type = ClientMessage;
            e.xclient.window = w;
            e.xclient.message_type = protocols;
            e.xclient.format = 32;
            e.xclient.data.l[0] = long(ping);
            e.xclient.data.l[1] = long(sent.size() + 1); // the serial as the timestamp
            e.xclient.data.l[2] = long(w);
            XSendEvent(d, w, False, NoEventMask, &e);
            sent.push_back(seconds_since(t0));
            answered.push_back(-1);
        }
        XFlush(d);
        while (XPending(d)) {
            XEvent e{};
            XNextEvent(d, &e);
            if (e.type == ClientMessage && e.xclient.message_type == protocols &&
                Atom(e.xclient.data.l[0]) == ping) {
                const size_t serial = size_t(e.xclient.data.l[1]);
                if (serial >= 1 && serial <= answered.size() && answered[serial - 1] < 0)
                    answered[serial - 1] = seconds_since(t0);
            }
        }
        // Settled, and the program answered a ping since its screen last changed.
        const bool settled = !changes.empty() && now - last_change >= k_settle_s;
        const bool answers = std::any_of(answered.begin(), answered.end(),
                                         [&](double at) { return at >= last_change; });
        if (settled && answers)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(3));
    }
    const double end = seconds_since(t0);
    end_child(pid);
    if (!changes.empty() && end < k_give_up_s)
        times.window_s = changes.front().at;
    // The first time the screen showed the picture it settled on.
    if (!changes.empty() && end < k_give_up_s)
        for (const Sample& s : changes)
            if (s.hash == changes.back().hash) {
                times.first_frame_s = s.at;
                break;
            }
    // The first answer after which every ping was answered in time.
    for (size_t i = sent.size(); i-- > 0;) {
        // The last pings may still have been on their way when the watch ended.
        if (answered[i] < 0 && sent[i] > end - k_answer_within_s)
            continue;
        if (answered[i] < 0 || answered[i] - sent[i] > k_answer_within_s)
            break;
        times.input_s = answered[i];
    }
    // Clear the screen's record of this program for the next run.
    XSync(d, True);
    return times;
}

void BM_GuiStartWithBoardFolderVersusGerbv(benchmark::State& state) {
    if (!fs::exists(k_board)) {
        state.SkipWithError("the board folder is missing from the test data");
        return;
    }
    Scratch scratch;
    VirtualServer server;
    if (scratch.path().empty() || !server.display()) {
        state.SkipWithError("no scratch folder or no virtual X server (Xvfb is needed)");
        return;
    }
    // The board's data files (not its licence and manifest) in a folder of their own.
    const fs::path board = scratch.path() / "arduino-uno";
    fs::create_directories(board);
    std::vector<std::string> files;
    for (const auto& entry : fs::directory_iterator(k_board)) {
        const std::string ext = entry.path().extension().string();
        if (ext == ".json" || entry.path().filename() == "LICENSE")
            continue;
        fs::copy_file(entry.path(), board / entry.path().filename());
        files.push_back((board / entry.path().filename()).string());
    }
    std::sort(files.begin(), files.end());
    std::vector<std::string> gerbv = {"gerbv"};
    gerbv.insert(gerbv.end(), files.begin(), files.end());
    const fs::path home = scratch.path() / "home";
    fs::create_directories(home);
    const std::map<std::string, std::string> env = {
        {"HOME", home.string()},
        {"KORVATH_HOME", (scratch.path() / "settings").string()},
        {"XDG_CONFIG_HOME", (home / ".config").string()},
        {"XDG_DATA_HOME", (home / ".local/share").string()}};
    fs::create_directories(scratch.path() / "settings");

    const char* other = std::getenv("QUILLON_START_BENCH_PROGRAM");
    const std::string program = other && *other ? other : QUILLON_PROGRAM;
    const char* base = std::getenv("QUILLON_START_BENCH_BASELINE");
    const std::string baseline = base ? base : "";
    const char* rounds_text = std::getenv("QUILLON_START_BENCH_ROUNDS");
    const int rounds =
        rounds_text && std::atoi(rounds_text) > 0 ? std::atoi(rounds_text) : k_default_rounds;
    std::vector<double> q_frame, q_input, q_window, g_frame, g_input, g_window;
    std::vector<double> b_frame, b_input, b_window;
    for (auto _ : state) {
        for (int round = 0; round < rounds; ++round) {
            // The two builds take turns at going first.
            StartTimes q;
            if (baseline.empty() || round % 2 == 0)
                q = watch_start(server, {program, board.string()}, env);
            if (!baseline.empty()) {
                const StartTimes b = watch_start(server, {baseline, board.string()}, env);
                if (round % 2 == 1)
                    q = watch_start(server, {program, board.string()}, env);
                if (b.first_frame_s < 0 || b.input_s < 0) {
                    state.SkipWithError("the baseline program did not settle or did not answer");
                    return;
                }
                b_frame.push_back(b.first_frame_s);
                b_window.push_back(b.window_s);
                b_input.push_back(b.input_s);
            }
            const StartTimes g = watch_start(server, gerbv, env);
            if (q.first_frame_s < 0 || q.input_s < 0) {
                state.SkipWithError("quillon did not settle or did not answer");
                return;
            }
            if (g.first_frame_s < 0 || g.input_s < 0) {
                state.SkipWithError("gerbv did not settle or did not answer (is it installed?)");
                return;
            }
            q_frame.push_back(q.first_frame_s);
            q_window.push_back(q.window_s);
            g_window.push_back(g.window_s);
            q_input.push_back(q.input_s);
            g_frame.push_back(g.first_frame_s);
            g_input.push_back(g.input_s);
        }
    }
    const double qf = median(q_frame), qi = median(q_input);
    const double gf = median(g_frame), gi = median(g_input);
    state.counters["quillon_first_frame_s"] = qf;
    state.counters["quillon_input_s"] = qi;
    state.counters["gerbv_first_frame_s"] = gf;
    state.counters["gerbv_input_s"] = gi;
    state.counters["quillon_window_s"] = median(q_window);
    state.counters["gerbv_window_s"] = median(g_window);
    state.counters["goals_met"] = qf <= gf && qi <= gi ? 1 : 0;
    if (!b_frame.empty()) {
        state.counters["baseline_first_frame_s"] = median(b_frame);
        state.counters["baseline_input_s"] = median(b_input);
        state.counters["baseline_window_s"] = median(b_window);
    }
}
BENCHMARK(BM_GuiStartWithBoardFolderVersusGerbv)->Iterations(1)->Unit(benchmark::kSecond);

} // namespace
