#pragma once
// The automation server's transport: a Unix domain socket private to the user, one
// `CScriptServer` per connection, requests and answers as JSON lines (automation_request.h).
//
// Safety: the socket lives in $XDG_RUNTIME_DIR/quillon (else <temp>/Korvath-<uid>/quillon),
// a folder that must be a real folder of ours with mode 0700 (made so when new); the socket
// itself is 0600; every connection's peer is checked with SO_PEERCRED and a peer of another uid
// is refused with a logged line. Never TCP. QUILLON_AUTOMATION_SOCKET names another socket path,
// whose folder must pass the same checks.
//
// Threads: one thread accepts, one per connection reads. Calls run one at a time, in arrival
// order, on the user-interface thread through the `dispatch` function the owner gives (it must
// run the job there later; the program posts it to Qt's event loop). A few members answer at
// once even while a call runs (IsBusy, StatusLineMessage, DisableApplication, LastErrorNumber,
// LastWarningNumber): they are dispatched without waiting for the running call. No call starts
// while a drawing is under way on the user-interface thread (one that pumps events to look for
// the abort key): it waits for the drawing to end instead of the drawing for it. A client that
// attaches uses the server's shared automation object, so that clients of one call each (the
// command-line client) see the CSVSeparator, LastItemCount and PolaritySeparateAfterImport the
// previous one left. A cancel acts as Esc on the running call (request_call_abort, which no busy
// guard inside the call clears; when one of the call's abort polls took it, its answer carries
// "cancelled": true) or takes a waiting call out of the queue.
// Status-line texts shown during a call go to its client as progress lines.

#include <sys/types.h>

#include <atomic>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

struct AutomationConnection;
class CScriptServer;
struct QueuedCall;

class AutomationSocketServer {
public:
    struct Options {
        // Runs a job on the user-interface thread, later (never inside the call to dispatch).
        std::function<void(std::function<void()>)> dispatch;
        // Called on the user-interface thread when a client asked to quit, or when no client has
        // been connected for `idle_seconds` (0: never).
        std::function<void()> on_quit;
        int idle_seconds = 0;
        // Where refusals and transport problems are logged (default stderr).
        std::function<void(const std::string&)> log;
        // The uid whose clients are served (default: ours).
        uid_t expected_uid = static_cast<uid_t>(-1);
        // Called on the user-interface thread after each member call, with the member's name,
        // before its answer is sent (the windowless program checks that no window was left).
        std::function<void(const char* member)> after_call;
    };

    explicit AutomationSocketServer(Options options);
    ~AutomationSocketServer();
    AutomationSocketServer(const AutomationSocketServer&) = delete;
    AutomationSocketServer& operator=(const AutomationSocketServer&) = delete;

    // Binds and listens at `socket_path` (its folder checked or made private first); false with
    // the reason in `error`. A stale socket of ours that nobody answers is replaced; a live one
    // means another server runs, and start fails.
    bool start(const std::string& socket_path, std::string& error);
    // Closes the socket and every connection and waits for the threads.
    void stop();

    size_t connection_count() const;
    const std::string& socket_path() const { return socket_path_; }

private:
    void accept_loop();
    void read_loop(std::shared_ptr<AutomationConnection> connection);
    void handle_line(const std::shared_ptr<AutomationConnection>& connection,
                     const std::string& line);
    void run_queue();
    void run_one(QueuedCall& call);
    void dispatch_at_once(std::shared_ptr<QueuedCall> call);
    // True while a drawing is under way below us on the user-interface thread: no call starts
    // then (it is dispatched again), since a call that waits for the drawing would wait forever.
    static bool inside_drawing();
    void log(const std::string& text) const;

    Options options_;
    std::string socket_path_;
    int listen_fd_ = -1;
    int wake_pipe_[2] = {-1, -1};
    std::thread accept_thread_;
    std::atomic<bool> stopping_{false};

    mutable std::mutex mutex_;
    std::vector<std::shared_ptr<AutomationConnection>> connections_;
    std::vector<std::thread> readers_;
    std::deque<QueuedCall> queue_;
    // The connection and id of the running call (user-interface thread writes, readers read).
    std::shared_ptr<AutomationConnection> running_connection_;
    std::string running_id_;
    bool running_ = false;
    // A cancel of the running call arrived (request_call_abort was called for it).
    bool cancel_requested_ = false;
    std::atomic<long long> last_activity_{0};
    bool quit_requested_ = false;
    // The object that attached clients share (user-interface thread only).
    std::shared_ptr<CScriptServer> shared_object_;
};

// The socket path the program and its client agree on (see above); empty when there is no
// usable folder (`error` says why).
std::string automation_socket_path(std::string& error);
// Makes `folder` (and a missing parent) with mode 0700, or checks that the existing one is a
// real folder of ours; its mode is then set to 0700. False with the reason.
bool prepare_private_socket_folder(const std::string& folder, std::string& error);
// Writes all of `bytes` to a connected socket (no SIGPIPE); false when the connection failed.
bool send_all(int fd, const std::string& bytes);
// The uid of the process at the other end of a connected Unix socket, or -1.
long peer_uid_of(int fd);
