/*
 * Runs a socket server inside the test process and talks to it over a Unix socket in
 * newline-terminated JSON. The server hands its work to options.dispatch, which queues it in
 * JobLoop, and a queued call runs when the test's thread drains that queue, as Client::next does
 * while it waits for an answer. A test therefore registers its member handlers, starts the server,
 * sends, and then calls next; the handlers run on the test's own thread and may use its locals.
 * Cancel lines do not wait for that queue, so the cancel tests send them from a second thread or
 * before the first pump.
 */
#include "automation/AutomationSocketServer.h"
#include "automation/CScriptServer.h"
#include "automation/passed_descriptors.h"
#include "automation/automation_members.h"
#include "foundation/BUSY_GUARD.h"
#include "foundation/FoundationHooks.h"
#include "foundation/exceptions.h"
#include "foundation/messages.h"
#include "foundation/progress.h"
#include "support/foundation_test_env.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <mutex>
#include <sys/mman.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

namespace {

using json = nlohmann::json;
namespace fs = std::filesystem;

// The test's thread plays the user-interface thread: dispatched jobs wait here until pumped.
class JobLoop {
public:
    // The server may post from a thread of its own while the test's thread drains the queue, hence
    // the lock.
    void post(std::function<void()> job) {
        std::lock_guard<std::mutex> lock(mutex_);
        jobs_.push_back(std::move(job));
    }
    // The jobs posted before the call, as an event loop's pass runs them: one posted meanwhile
    // waits for the next pass.
    void run_pending() {
        std::deque<std::function<void()>> jobs;
        {
            // The lock covers the swap alone. A job may post another one, and std::mutex is not
            // recursive, so running the jobs under the lock would deadlock.
            std::lock_guard<std::mutex> lock(mutex_);
            jobs.swap(jobs_);
        }
        for (auto& job : jobs)
            job();
    }

private:
    std::mutex mutex_;
    std::deque<std::function<void()>> jobs_;
};

// One connection that lasts as long as the object; leaving the scope closes it, which is how a
// test ends a client.
class Client {
public:
    explicit Client(const std::string& path) {
        fd_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        // The address is zeroed and the copy stops one byte short of the array, so the path stays
        // terminated.
        std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
        // The result is kept for connected() because gtest's fatal assertions cannot be used in a
        // constructor.
        connected_ = ::connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    }
    ~Client() { ::close(fd_); }
    bool connected() const { return connected_; }
    // The request with a descriptor attached to its first byte, as quillon-cmd --map sends it.
    void send_with_descriptor(const json& request, int passed) {
        ASSERT_TRUE(send_line_with_descriptor(fd_, request.dump() + "\n", passed));
    }
    void send(const json& request) {
        const std::string line = request.dump() + "\n";
        // MSG_NOSIGNAL turns a write to a connection the server has closed into a failed
        // assertion; without it SIGPIPE would end the whole test program.
        ASSERT_EQ(::send(fd_, line.data(), line.size(), MSG_NOSIGNAL),
                  static_cast<ssize_t>(line.size()));
    }
    // The next line, pumping the loop meanwhile; null after 10 s or when the server closed.
    json next(JobLoop& loop) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (std::chrono::steady_clock::now() < deadline) {
            // Buffered lines go first, without pumping or reading. If one recv brings two answers,
            // this call returns the first and the next call finds the second here.
            const size_t end = buffer_.find('\n');
            if (end != std::string::npos) {
                const json line = json::parse(buffer_.substr(0, end));
                // The newline goes too; left in place, it would make the next call parse an empty
                // text.
                buffer_.erase(0, end + 1);
                return line;
            }
            // A dispatched call runs to its end inside this line, so the deadline is checked only
            // between passes.
            loop.run_pending();
            char chunk[4096];
            // The read must not block: the awaited answer may depend on a job that only this
            // thread can run.
            const ssize_t n = ::recv(fd_, chunk, sizeof chunk, MSG_DONTWAIT);
            if (n == 0)
                return nullptr;
            // A negative result, usually just "nothing there yet", leads to a short sleep and
            // another try until the deadline.
            if (n > 0)
                buffer_.append(chunk, static_cast<size_t>(n));
            else
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return nullptr;
    }

private:
    int fd_ = -1;
    bool connected_ = false;
    std::string buffer_;
};

// Gives each test a folder of its own and, through start(), a server whose callbacks feed the
// members below.
class AutomationServerTest : public FoundationTestEnv {
protected:
    void SetUp() override {
        FoundationTestEnv::SetUp();
        // The process id keeps test programs running at the same time apart; whatever an earlier
        // process of the same id left is removed first.
        folder_ =
            fs::temp_directory_path() / ("quillon_automation_test_" + std::to_string(::getpid()));
        fs::remove_all(folder_);
        // "sub" is deliberately not created here: start() has to make it, and some tests put
        // something else in its place beforehand.
        socket_ = (folder_ / "sub" / "automation.sock").string();
    }
    void TearDown() override {
        // The server goes first, while the members its callbacks use still exist. The handlers
        // follow, since they may refer to locals of a test body that has already ended and must
        // not reach the next test.
        server_.reset();
        clear_member_handlers();
        fs::remove_all(folder_);
        FoundationTestEnv::TearDown();
    }
    // Without an argument the test's own connections are accepted; another uid makes this very
    // process the stranger.
    void start(uid_t expected = static_cast<uid_t>(-1)) {
        AutomationSocketServer::Options options;
        options.dispatch = [this](std::function<void()> job) { loop_.post(std::move(job)); };
        options.on_quit = [this] { quit_ = true; };
        options.log = [this](const std::string& text) {
            // Log lines may come from a server thread, so log_ is written and read under
            // log_mutex_.
            std::lock_guard<std::mutex> lock(log_mutex_);
            log_.push_back(text);
        };
        options.expected_uid = expected;
        server_ = std::make_unique<AutomationSocketServer>(std::move(options));
        std::string error;
        ASSERT_TRUE(server_->start(socket_, error)) << error;
    }

    fs::path folder_;
    std::string socket_;
    JobLoop loop_;
    // TearDown resets this explicitly, because log_mutex_ and log_ are declared after it and would
    // otherwise be destroyed before it.
    std::unique_ptr<AutomationSocketServer> server_;
    bool quit_ = false;
    std::mutex log_mutex_;
    std::vector<std::string> log_;
};

TEST_F(AutomationServerTest, FolderIsPrivateAndSocketIsOwnerOnly) {
    start();
    struct stat st {};
    ASSERT_EQ(::stat((folder_ / "sub").c_str(), &st), 0);
    // st_mode also holds the file type, so the mask leaves just the permission bits to compare.
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    ASSERT_EQ(::stat(socket_.c_str(), &st), 0);
    EXPECT_TRUE(S_ISSOCK(st.st_mode));
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(AutomationServerTest, AFolderOfOpenModeIsMadePrivate) {
    // The folder exists before the server does, and chmod opens it fully because the umask does
    // not narrow chmod. start() has to tighten an existing folder, not only create new ones
    // correctly.
    fs::create_directories(folder_ / "sub");
    ::chmod((folder_ / "sub").c_str(), 0777);
    start();
    struct stat st {};
    ASSERT_EQ(::stat((folder_ / "sub").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
}

// The link leads to a real folder, so a check that followed it would be satisfied; the refusal
// must come from looking at the link itself.
TEST_F(AutomationServerTest, ALinkInPlaceOfTheFolderIsRefused) {
    fs::create_directories(folder_ / "elsewhere");
    fs::create_directory_symlink(folder_ / "elsewhere", folder_ / "sub");
    AutomationSocketServer server({[](std::function<void()>) {}, nullptr, 0, nullptr});
    std::string error;
    EXPECT_FALSE(server.start(socket_, error));
    EXPECT_NE(error.find("is not a folder"), std::string::npos) << error;
}

// An environment variable set (or unset, value null) for one test and put back afterwards.
class EnvSetting {
public:
    EnvSetting(const char* name, const char* value) : name_(name) {
        // The old value is copied at once, since the pointer from getenv may not survive the
        // setenv below. The optional keeps "was unset" apart from "was empty", so the destructor
        // restores either exactly.
        if (const char* old = std::getenv(name))
            old_ = old;
        if (value)
            ::setenv(name, value, 1);
        else
            ::unsetenv(name);
    }
    ~EnvSetting() {
        if (old_)
            ::setenv(name_, old_->c_str(), 1);
        else
            ::unsetenv(name_);
    }

private:
    // Only the pointer is kept, so the name must outlive the object; the tests pass literals.
    const char* name_;
    std::optional<std::string> old_;
};

// Without XDG_RUNTIME_DIR the socket lives under <temp>/Korvath-<uid>: when that name is taken
// by a link, a file or another user's folder, the path is refused at once with the reason (the
// client used to wait a minute for a server that could never start).
TEST_F(AutomationServerTest, ATakenPerUserTempFolderIsRefusedWithTheReason) {
    fs::create_directories(folder_ / "elsewhere");
    // Points the temp directory at the test's folder, so the per-user name is tried out there and
    // not in the real one. folder_ was computed in SetUp and does not move with it.
    const EnvSetting tmp("TMPDIR", folder_.c_str());
    const EnvSetting runtime("XDG_RUNTIME_DIR", nullptr);
    const EnvSetting socket("QUILLON_AUTOMATION_SOCKET", nullptr);
    const fs::path root = folder_ / ("Korvath-" + std::to_string(::geteuid()));
    std::string error;
    // Free: the socket's place under it.
    EXPECT_EQ(automation_socket_path(error), (root / "quillon" / "automation.sock").string());
    // A null reason means the path is expected to be accepted.
    struct Case {
        const char* what;
        std::function<void()> make;
        const char* reason;
    };
    const Case cases[] = {
        {"a link", [&] { fs::create_directory_symlink(folder_ / "elsewhere", root); },
         "is a symbolic link"},
        {"a file", [&] { std::ofstream(root).put('x'); }, "is not a folder"},
        {"another user's folder",
         [&] {
             fs::create_directory(root);
             // Only root can give a folder away. For other users it stays their own, so the case
             // turns into a check that an existing folder of one's own is used.
             if (::geteuid() == 0)
                 ASSERT_EQ(::chown(root.c_str(), 65534, 65534), 0);
         },
         ::geteuid() == 0 ? "belongs to another user (uid 65534)" : nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // remove_all deletes a link itself and not what it points to, so "elsewhere" outlives the
        // first case.
        fs::remove_all(root);
        c.make();
        error.clear();
        const std::string path = automation_socket_path(error);
        // Must come before the text comparison below, which appends c.reason to a string and
        // cannot take null.
        if (!c.reason) {
            EXPECT_FALSE(path.empty()) << "one's own folder is used";
            continue;
        }
        EXPECT_TRUE(path.empty()) << path;
        EXPECT_NE(error.find("'" + root.string() + "' " + c.reason), std::string::npos) << error;
        EXPECT_NE(error.find("set XDG_RUNTIME_DIR"), std::string::npos) << error;
    }
    fs::remove_all(root);
}

// Three requests are sent before the first pump, and the answers must still come in the order
// sent. The text "3" and the number 4 both reach the handler as numbers, and "version" finds the
// handler set as "Version".
TEST_F(AutomationServerTest, CallsAnswerInOrderWithTheLastNumbers) {
    std::vector<long> order;
    set_member_handler("TransferSelected", [&](AutomationCall& call) -> json {
        order.push_back(call.arg_long(0));
        return nullptr;
    });
    set_member_handler("Version", [](AutomationCall&) -> json { return "9.9"; });
    start();
    Client client(socket_);
    ASSERT_TRUE(client.connected());
    client.send({{"id", 1}, {"member", "TransferSelected"}, {"args", {"3"}}});
    client.send({{"id", 2}, {"member", "TransferSelected"}, {"args", {4}}});
    client.send({{"id", 3}, {"member", "version"}});
    EXPECT_EQ(client.next(loop_)["id"], 1);
    EXPECT_EQ(client.next(loop_)["id"], 2);
    const json third = client.next(loop_);
    EXPECT_EQ(third["result"], "9.9");
    EXPECT_EQ(third["error"], 0);
    EXPECT_EQ(order, (std::vector<long>{3, 4}));
}

// No handler is set here for TransferSelected either, yet "abc" gives a type fault: the arguments
// are checked before the missing handler is noticed.
TEST_F(AutomationServerTest, RefusalsAndMissingOwnersAreFaults) {
    start();
    Client client(socket_);
    client.send({{"id", 1}, {"member", "TransferSelected"}, {"args", {"abc"}}});
    EXPECT_EQ(client.next(loop_)["fault"], "type");
    client.send({{"id", 2}, {"member", "SelectDuplicateElements"}});
    EXPECT_EQ(client.next(loop_)["fault"], "not available");
    Client raw(socket_);
    raw.send("x"); // a JSON string is not a request object
    EXPECT_EQ(raw.next(loop_)["fault"], "syntax");
}

// The type information comes without a handler for LayerSwap having been set.
TEST_F(AutomationServerTest, TypeInfoAndQuit) {
    start();
    Client client(socket_);
    client.send({{"id", 1}, {"kind", "typeinfo"}, {"member", "LayerSwap"}});
    const json info = client.next(loop_);
    EXPECT_EQ(info["result"]["dispid"], 121);
    EXPECT_EQ(info["result"]["params"].size(), 2u);
    client.send({{"id", 2}, {"kind", "quit"}});
    EXPECT_EQ(client.next(loop_)["result"], true);
    // Runs what was queued after the answer to quit went out, so that quit_ is set before it is
    // checked.
    loop_.run_pending();
    EXPECT_TRUE(quit_);
}

TEST_F(AutomationServerTest, AClientOfAnotherUidIsRefusedAndLogged) {
    // Any uid but the real one will do. The connection itself still succeeds; the refusal arrives
    // as a line, and then the server closes.
    start(::geteuid() + 1000);
    Client client(socket_);
    ASSERT_TRUE(client.connected());
    const json answer = client.next(loop_);
    EXPECT_EQ(answer["fault"], "refused");
    EXPECT_TRUE(client.next(loop_).is_null()); // closed
    std::lock_guard<std::mutex> lock(log_mutex_);
    ASSERT_EQ(log_.size(), 1u);
    EXPECT_NE(log_[0].find("Refused an automation client of uid " + std::to_string(::geteuid())),
              std::string::npos)
        << log_[0];
}

// A long operation that polls for an abort for up to 10 s: -1 when it was aborted.
int poll_for_abort() {
    // A pending abort makes check_user_abort leave the loop, and the recovery point turns that
    // into -1. The deadline makes a lost cancel fail the test instead of hanging it.
    return run_at_recovery_point([] {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (std::chrono::steady_clock::now() < deadline) {
            check_user_abort();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    });
}

TEST_F(AutomationServerTest, CancelActsAsEscOnTheRunningCall) {
    bool aborted = false;
    // Atomic because the canceller thread reads it; aborted is touched by the test's thread alone.
    std::atomic<bool> started{false};
    set_member_handler("RoutingAutoLead", [&](AutomationCall&) -> json {
        started = true;
        const int code = poll_for_abort();
        aborted = code == -1;
        return code;
    });
    start();
    Client client(socket_);
    client.send({{"id", 5}, {"member", "RoutingAutoLead"}});
    // The cancel reaches the reader thread while the call runs on this one.
    std::thread canceller([&] {
        // Waiting for started makes sure the cancel meets a running call and not one still queued,
        // which is a different case.
        while (!started)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        // Sending uses only the descriptor, so it does not disturb next(), which owns the buffer
        // on the other thread.
        client.send({{"cancel", 5}});
    });
    const json answer = client.next(loop_);
    canceller.join();
    EXPECT_EQ(answer["id"], 5);
    EXPECT_TRUE(aborted);
}

// A call that opens its own busy guard after the cancel arrived (as an import does) still
// stops at its next poll, and its answer says it was cancelled. A cancel that the call never
// polls for is not claimed as done and does not stop the next call.
TEST_F(AutomationServerTest, TheCancelSurvivesTheCallsBusyGuardAndIsReported) {
    std::atomic<bool> started{false}, cancel_sent{false};
    bool poll = true, aborted = false;
    set_member_handler("RoutingAutoLead", [&](AutomationCall&) -> json {
        started = true;
        // Holds the call until the cancel is sent, so that the busy guard below opens after the
        // cancel and could wipe it out if the server kept it carelessly.
        while (!cancel_sent)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        // Give the server's reader thread time to act on the cancel line.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        // The second round returns without looking for an abort, so its cancel is left unused.
        if (!poll)
            return 0;
        BUSY_GUARD guard(1);
        const int code = poll_for_abort();
        aborted = code == -1;
        return code;
    });
    start();
    Client client(socket_);
    for (const bool polls : {true, false}) {
        SCOPED_TRACE(polls);
        poll = polls;
        // Both flags are still true from the round before; without the reset the second canceller
        // would not wait for its call.
        started = cancel_sent = false;
        const int id = polls ? 7 : 8;
        client.send({{"id", id}, {"member", "RoutingAutoLead"}});
        std::thread canceller([&] {
            while (!started)
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            client.send({{"cancel", id}});
            cancel_sent = true;
        });
        const json answer = client.next(loop_);
        canceller.join();
        EXPECT_EQ(answer["id"], id);
        // Round 7 polls and must carry "cancelled": true. Round 8 was sent a cancel as well, but
        // never polled, so the field must be false or absent.
        EXPECT_EQ(answer.value("cancelled", false), polls) << answer.dump();
    }
    // Set in the first round and kept, as the second returns before assigning it.
    EXPECT_TRUE(aborted);
    // The cancel the second call never looked at is gone: a poll finds nothing.
    EXPECT_FALSE(poll_user_abort());
}

TEST_F(AutomationServerTest, AWaitingCallCanBeCancelled) {
    start();
    Client client(socket_);
    client.send({{"id", 1}, {"member", "LastItemCount"}});
    client.send({{"cancel", 1}});
    // The loop is not pumped during this pause, so the call stays queued while the server reads
    // the cancel. Had the call run after all, the fault would differ, as no handler is set for it
    // here.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    const json answer = client.next(loop_);
    EXPECT_EQ(answer["id"], 1);
    EXPECT_EQ(answer["fault"], "cancelled");
}

TEST_F(AutomationServerTest, ASecondServerOnTheSameSocketIsRefused) {
    start();
    AutomationSocketServer second({[](std::function<void()>) {}, nullptr, 0, nullptr});
    std::string error;
    EXPECT_FALSE(second.start(socket_, error));
    EXPECT_NE(error.find("Another automation server"), std::string::npos) << error;
}

TEST_F(AutomationServerTest, ConnectionsAreCountedWhileTheyLive) {
    start();
    {
        Client client(socket_);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        // The server notices connects and closes on its own time, so both counts are waited for,
        // up to 5 s each, and not read just once.
        while (server_->connection_count() != 1 && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        EXPECT_EQ(server_->connection_count(), 1u);
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (server_->connection_count() != 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_EQ(server_->connection_count(), 0u);
}

} // namespace

namespace {

TEST_F(AutomationServerTest, AnAdvisedClientIsAnsweredButNeverReceivesOnDone) {
    set_member_handler("IsBusy", [](AutomationCall&) -> json { return false; });
    start();
    Client client(socket_);
    client.send({{"id", 1}, {"kind", "advise"}});
    // Comparing the whole object also rules out extra fields in this answer.
    EXPECT_EQ(client.next(loop_), json({{"id", 1}, {"result", true}}));
    client.send({{"id", 2}, {"member", "IsBusy"}});
    const json answer = client.next(loop_);
    EXPECT_EQ(answer["id"], 2);
    EXPECT_EQ(answer["result"], false);
    EXPECT_FALSE(answer.contains("event"));
}

// Builds its own server because start() sets no idle time.
TEST_F(AutomationServerTest, NoClientForTheIdleTimeEndsTheProgramOnce) {
    AutomationSocketServer::Options options;
    int quits = 0;
    options.dispatch = [this](std::function<void()> job) { loop_.post(std::move(job)); };
    options.on_quit = [&quits] { ++quits; };
    options.idle_seconds = 1;
    options.log = [](const std::string&) {};
    server_ = std::make_unique<AutomationSocketServer>(std::move(options));
    std::string error;
    ASSERT_TRUE(server_->start(socket_, error)) << error;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (quits == 0 && std::chrono::steady_clock::now() < deadline) {
        loop_.run_pending();
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_EQ(quits, 1);
    // Longer than two more idle periods of 1 s, so a timer that fired again would raise the count
    // to 2.
    std::this_thread::sleep_for(std::chrono::milliseconds(2500));
    loop_.run_pending();
    EXPECT_EQ(quits, 1);
}

// The descriptors a client passes reach the member of that request, with the client's pid,
// and are closed when the call ends; a later request sees none.
int memfd_links(const char* name) {
    // Server and test share one process, so a copy the server still held would be counted beside
    // the test's own: 2 instead of 1.
    int n = 0;
    for (const auto& entry : fs::directory_iterator("/proc/self/fd")) {
        // The error code keeps a descriptor that vanishes during the walk from throwing; it is
        // simply not counted.
        std::error_code error;
        const std::string target = fs::read_symlink(entry.path(), error).string();
        if (!error && target.find(std::string("memfd:") + name) != std::string::npos)
            ++n;
    }
    return n;
}

TEST_F(AutomationServerTest, PassedDescriptorsBelongToTheirRequestOnly) {
    std::vector<size_t> counts;
    long pid = 0;
    // Stays -1 unless a received descriptor could be examined; the second call has none and leaves
    // the first call's 4096 alone.
    off_t size = -1;
    set_member_handler("GetWindowHandle", [&](AutomationCall& call) -> json {
        counts.push_back(call.server.passed_descriptors.size());
        pid = call.server.peer_pid;
        struct stat st {};
        if (!call.server.passed_descriptors.empty() &&
            ::fstat(call.server.passed_descriptors[0], &st) == 0)
            size = st.st_size;
        return 1;
    });
    start();
    Client client(socket_);
    const int memfd = ::memfd_create("passed_map", MFD_CLOEXEC);
    ASSERT_GE(memfd, 0);
    // The size serves as a mark: the handler gets a descriptor with another number, and 4096 shows
    // that it is the same memory.
    ASSERT_EQ(::ftruncate(memfd, 4096), 0);
    client.send_with_descriptor({{"id", 1}, {"member", "GetWindowHandle"}}, memfd);
    EXPECT_EQ(client.next(loop_)["result"], 1);
    client.send({{"id", 2}, {"member", "GetWindowHandle"}});
    EXPECT_EQ(client.next(loop_)["result"], 1);
    EXPECT_EQ(counts, (std::vector<size_t>{1, 0}));
    EXPECT_EQ(pid, ::getpid());
    EXPECT_EQ(size, 4096);
    EXPECT_EQ(memfd_links("passed_map"), 1) << "the server closed its copy";
    // A refused line closes what came with it too.
    client.send_with_descriptor({{"id", 3}, {"member", "GetWindowHandle"}, {"args", {1}}}, memfd);
    // The extra argument is refused before the handler runs, so the descriptor has to be closed on
    // that path as well.
    EXPECT_EQ(client.next(loop_)["fault"], "count");
    EXPECT_EQ(memfd_links("passed_map"), 1);
    ::close(memfd);
}

TEST_F(AutomationServerTest, NoCallStartsWhileADrawingIsUnderWay) {
    // A drawing that pumps events for its abort key brings the dispatched job round: a call
    // started there would wait for the drawing, which cannot end before the call does.
    bool drawing = true;
    int runs = 0;
    // The hook is global and refers to a local of this test, so it is taken out again at the end.
    foundation_hooks().is_drawing = [&drawing] { return drawing; };
    set_member_handler("NewJob", [&](AutomationCall&) -> json {
        EXPECT_FALSE(drawing);
        ++runs;
        return nullptr;
    });
    set_member_handler("IsBusy", [&](AutomationCall&) -> json {
        EXPECT_FALSE(drawing);
        return false;
    });
    start();
    Client client(socket_);
    client.send({{"id", 1}, {"member", "NewJob"}});
    client.send({{"id", 2}, {"member", "IsBusy"}});
    // About 100 ms of passes in which neither call may start. run_pending takes only the jobs
    // already queued, so a job that posts itself again cannot trap a pass.
    for (int i = 0; i < 50; ++i) {
        loop_.run_pending();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_EQ(runs, 0);
    drawing = false;
    const json first = client.next(loop_), second = client.next(loop_);
    EXPECT_EQ(runs, 1);
    // Both calls must be answered once the drawing ends, but either may come first.
    EXPECT_TRUE((first["id"] == 1 && second["id"] == 2) || (first["id"] == 2 && second["id"] == 1));
    foundation_hooks().is_drawing = nullptr;
}

TEST_F(AutomationServerTest, AttachedClientsShareOneObjectAndOthersKeepTheirOwn) {
    // One handler serves both put and get. The count lives in the server object of the call, so
    // what a client reads back shows which object it was given.
    set_member_handler("LastItemCount", [](AutomationCall& call) -> json {
        if (call.is_put())
            call.server.last_item_count = int(call.value().get<long>());
        return call.server.last_item_count;
    });
    start();
    {
        // This client is gone before the next one connects, so the 663 must outlive its
        // connection.
        Client first(socket_);
        first.send({{"id", 0}, {"kind", "attach"}});
        EXPECT_EQ(first.next(loop_)["result"], true);
        first.send({{"id", 1}, {"member", "LastItemCount"}, {"kind", "put"}, {"args", {663}}});
        EXPECT_EQ(first.next(loop_)["id"], 1);
    }
    // A later one-call client reads what the previous one left.
    Client second(socket_);
    second.send({{"id", 0}, {"kind", "attach"}});
    second.send({{"id", 1}, {"member", "LastItemCount"}});
    EXPECT_EQ(second.next(loop_)["id"], 0);
    EXPECT_EQ(second.next(loop_)["result"], 663);
    // Never attaches, and so reads the 0 of a fresh object while the shared one holds 663.
    Client own(socket_);
    own.send({{"id", 1}, {"member", "LastItemCount"}});
    EXPECT_EQ(own.next(loop_)["result"], 0);
}

// The handler merely returns false after showing an error; the answer must still carry a nonzero
// number and the formatted text. The server is built here because start() sets no after_call,
// which must run once, with the member's name.
TEST_F(AutomationServerTest, AnErrorShownWithoutANumberFailsTheCallWithItsText) {
    set_member_handler("SaveJob", [](AutomationCall&) -> json {
        show_error("Can't write file '%s'", "/nowhere/job.bin");
        return false;
    });
    std::vector<std::string> after;
    AutomationSocketServer::Options options;
    options.dispatch = [this](std::function<void()> job) { loop_.post(std::move(job)); };
    options.after_call = [&after](const char* member) { after.push_back(member); };
    server_ = std::make_unique<AutomationSocketServer>(std::move(options));
    std::string error;
    ASSERT_TRUE(server_->start(socket_, error)) << error;
    Client client(socket_);
    client.send({{"id", 1}, {"member", "SaveJob"}, {"args", {"x"}}});
    const json answer = client.next(loop_);
    EXPECT_EQ(answer["result"], false);
    EXPECT_EQ(answer["error"], 42);
    EXPECT_EQ(answer["message"], "Can't write file '/nowhere/job.bin'");
    EXPECT_EQ(after, (std::vector<std::string>{"SaveJob"}));
}

} // namespace
