/*
 * Serves automation clients of one user id over a Unix socket that carries one JSON request or
 * answer per line. An accept thread admits clients and starts a reader thread for each; readers
 * split the stream into lines, answer refusals, type queries, cancels and quits themselves and
 * queue the rest. Queued calls run one after another in run_queue, as jobs handed to
 * options_.dispatch, while a few quick members bypass the queue. mutex_ guards the connection
 * list, the readers, the queue and the running call's identity; where a connection's write_mutex
 * is needed too, it is taken second.
 */
#include "automation/AutomationSocketServer.h"

#include "automation/CScriptServer.h"
#include "automation/automation_request.h"
#include "automation/passed_descriptors.h"
#include "foundation/FoundationHooks.h"
#include "foundation/messages.h"
#include "foundation/progress.h"
#include "platform/MessageSink.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <poll.h>
#include <strings.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

// Descriptors a client passed with one request (SCM_RIGHTS), closed when the last holder goes.
struct PassedDescriptors {
    std::vector<int> fds;
    PassedDescriptors() = default;
    // Takes over the descriptors: the caller must not close them afterwards.
    explicit PassedDescriptors(std::vector<int> list) : fds(std::move(list)) {}
    // A copy would close the same numbers a second time, perhaps after the system had given them
    // to another file, so holders share one object through a shared_ptr.
    PassedDescriptors(const PassedDescriptors&) = delete;
    PassedDescriptors& operator=(const PassedDescriptors&) = delete;
    ~PassedDescriptors() {
        for (int fd : fds)
            ::close(fd);
    }
};

// One client, shared by its reader thread, the connection list and its queued calls, so the object
// can outlive the socket. The destructor does not close fd: read_loop or stop does that and clears
// open in the same step.
struct AutomationConnection {
    int fd = -1;
    // Keeps lines whole when the reader thread and a running call send at the same time, and keeps
    // fd from being closed in the middle of a send.
    std::mutex write_mutex;
    // The automation object of the client: its own, or the server's shared one after an attach
    // (user-interface thread only).
    std::shared_ptr<CScriptServer> server = std::make_shared<CScriptServer>();
    long peer_pid = -1;
    std::atomic<bool> open{true};
    // Descriptors received and not yet given to a request line (reader thread only).
    std::vector<int> pending_fds;
    ~AutomationConnection() {
        for (int d : pending_fds)
            ::close(d);
    }

    // The compact dump holds no raw line break, since JSON escapes those inside strings, so the
    // added newline is the only one and ends the message. Invalid UTF-8 is replaced instead of
    // throwing. After the connection has closed the answer is dropped silently.
    void send(const nlohmann::json& answer) {
        const std::string line =
            answer.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
        std::lock_guard<std::mutex> lock(write_mutex);
        if (open)
            send_all(fd, line);
    }
};

// A request on its way to run_one. It shares the connection and owns a share of the descriptors,
// so both last until the call is done even if the client leaves first.
struct QueuedCall {
    std::shared_ptr<AutomationConnection> connection;
    AutomationRequest request;
    std::shared_ptr<PassedDescriptors> descriptors;
};

namespace {

// A steady clock, so that changing the system time does not disturb the idle count; only the
// difference between two readings has a meaning.
long long now_seconds() {
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Members that answer at once, without waiting for the running call.
bool answers_at_once(const AutomationRequest& request) {
    // The comparison ignores case, so "isbusy" is matched like "IsBusy".
    for (const char* name : {"IsBusy", "StatusLineMessage", "DisableApplication", "LastErrorNumber",
                             "LastWarningNumber"}) {
        if (strcasecmp(request.member.c_str(), name) == 0)
            return true;
    }
    return false;
}

// Passes everything on to the sink it wraps; status-line texts also go to the client of the
// running call as progress lines.
class ProgressForwardingSink : public IMessageSink {
public:
    // The inner sink is held by reference and must outlive this object; run_one keeps to that by
    // restoring the earlier sink before it returns.
    ProgressForwardingSink(IMessageSink& inner, std::shared_ptr<AutomationConnection> connection,
                           nlohmann::json id)
        : inner_(inner), connection_(std::move(connection)), id_(std::move(id)) {}

    // The inner sink gets the text first and for every pane; only a text in pane 1 that is not
    // empty becomes a progress line carrying the id of the call.
    void set_status_pane(int pane, const CString& text) override {
        inner_.set_status_pane(pane, text);
        if (pane == 1 && !text.IsEmpty())
            connection_->send(progress_answer(id_, text.GetString()));
    }
    int message_box(const CString& caption, const CString& text, unsigned style) override {
        return inner_.message_box(caption, text, style);
    }
    void beep(unsigned type) override { inner_.beep(type); }
    bool poll_abort_key() override { return inner_.poll_abort_key(); }
    void discard_abort_keys() override { inner_.discard_abort_keys(); }
    void pump_messages() override { inner_.pump_messages(); }
    int wait_for_key() override { return inner_.wait_for_key(); }
    void set_wait_cursor(bool on) override { inner_.set_wait_cursor(on); }
    std::unique_ptr<IProgressDialog> create_progress_dialog(const CString& title,
                                                            bool show) override {
        return inner_.create_progress_dialog(title, show);
    }
    CString choose(const CString& caption, const CString& prompt,
                   const std::vector<CString>& choices) override {
        return inner_.choose(caption, prompt, choices);
    }
    bool refuse_window(const CString& title) override { return inner_.refuse_window(title); }
    bool shows_windows() const override { return inner_.shows_windows(); }

private:
    IMessageSink& inner_;
    std::shared_ptr<AutomationConnection> connection_;
    nlohmann::json id_;
};

// Reads errno as it stands, so the message has to be built before a cleanup call such as close can
// change it.
std::string errno_text() {
    return std::strerror(errno);
}

} // namespace

// Makes missing parents first by calling itself: for /a/b/c with only /a present, /a/b is made and
// checked, then /a/b/c. On failure error holds the reason, which for a parent is the parent's own.
bool prepare_private_socket_folder(const std::string& folder, std::string& error) {
    const std::filesystem::path path(folder);
    if (path.has_parent_path()) {
        struct stat parent {};
        if (::stat(path.parent_path().c_str(), &parent) != 0) {
            std::string parent_error;
            if (!prepare_private_socket_folder(path.parent_path().string(), parent_error)) {
                error = parent_error;
                return false;
            }
        }
    }
    // A folder that is already there is no failure at this point; it goes through the same type,
    // owner and mode checks below as a new one.
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
        error = "The automation folder '" + folder + "' cannot be made: " + errno_text();
        return false;
    }
    struct stat st {};
    // lstat does not follow links, so a symbolic link to a folder is refused here as not being a
    // folder.
    if (::lstat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
        error = "The automation folder '" + folder + "' is not a folder";
        return false;
    }
    if (st.st_uid != ::geteuid()) {
        error = "The automation folder '" + folder + "' belongs to another user";
        return false;
    }
    // An existing folder of mode 0755, for example, is narrowed to 0700; one that already has 0700
    // is left alone.
    if ((st.st_mode & 0777) != 0700 && ::chmod(folder.c_str(), 0700) != 0) {
        error = "The automation folder '" + folder + "' cannot be made private: " + errno_text();
        return false;
    }
    return true;
}

// Returns an empty string with the reason in error when no path can be offered. Nothing is created
// here; start makes the folder and the socket.
std::string automation_socket_path(std::string& error) {
    // A path set explicitly is returned as it stands; its length and folder are checked in start.
    if (const char* explicit_path = std::getenv("QUILLON_AUTOMATION_SOCKET");
        explicit_path && *explicit_path)
        return explicit_path;
    std::filesystem::path folder;
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    // A relative value is ignored, as it would make the socket's place depend on the current
    // directory.
    if (runtime && *runtime && runtime[0] == '/') {
        folder = std::filesystem::path(runtime) / "quillon";
    } else {
        std::filesystem::path temp = "/tmp";
        std::error_code ignored;
        const std::filesystem::path system_temp = std::filesystem::temp_directory_path(ignored);
        if (!ignored && !system_temp.empty())
            temp = system_temp;
        const std::filesystem::path root = temp / ("Korvath-" + std::to_string(::geteuid()));
        // The per-user folder in the shared temporary folder may have been made by someone
        // else (or be a link) before this user's first run: the socket is never made under
        // it, and the reason is given at once.
        struct stat st {};
        // When nothing is there yet, lstat fails with ENOENT and the path is accepted, because
        // start makes the folder later. Other failures are reported, since the owner could not be
        // learnt.
        if (::lstat(root.c_str(), &st) == 0) {
            if (S_ISLNK(st.st_mode)) {
                error = "The automation folder '" + root.string() +
                        "' is a symbolic link; remove it or set XDG_RUNTIME_DIR";
                return std::string();
            }
            if (!S_ISDIR(st.st_mode)) {
                error = "The automation folder '" + root.string() +
                        "' is not a folder; remove it or set XDG_RUNTIME_DIR";
                return std::string();
            }
            if (st.st_uid != ::geteuid()) {
                error = "The automation folder '" + root.string() +
                        "' belongs to another user (uid " + std::to_string(st.st_uid) +
                        "); remove it or set XDG_RUNTIME_DIR";
                return std::string();
            }
        } else if (errno != ENOENT) {
            error =
                "The automation folder '" + root.string() + "' cannot be checked: " + errno_text();
            return std::string();
        }
        folder = root / "quillon";
    }
    const std::filesystem::path socket = folder / "automation.sock";
    // The address must hold the closing zero byte as well, hence >=: on Linux sun_path has 108
    // bytes, so 107 characters still fit.
    if (socket.string().size() >= sizeof(sockaddr_un{}.sun_path)) {
        error = "The automation socket path '" + socket.string() + "' is too long";
        return std::string();
    }
    return socket.string();
}

// send may take only part of the bytes, so the loop goes on from done: if 4 of 10 are taken, the
// next call offers 6 from offset 4. MSG_NOSIGNAL makes a closed peer an error return instead of a
// SIGPIPE that could end the process. An empty string succeeds at once.
bool send_all(int fd, const std::string& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::send(fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

namespace {

// The kernel's record of the process at the other end of a connected Unix socket.
bool peer_credentials(int fd, ucred& credentials) {
    socklen_t size = sizeof credentials;
    return ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &size) == 0 &&
           size == sizeof credentials;
}

} // namespace

// Gives -1 when the credentials cannot be read; test for that before casting to uid_t, where -1
// becomes the largest value.
long peer_uid_of(int fd) {
    struct ucred credentials {};
    return peer_credentials(fd, credentials) ? static_cast<long>(credentials.uid) : -1;
}

long peer_pid_of(int fd) {
    struct ucred credentials {};
    return peer_credentials(fd, credentials) ? static_cast<long>(credentials.pid) : -1;
}

// Sends the descriptor along with the first byte and the rest as plain data: for "abc\n" the byte
// "a" carries it and "bc\n" follows. Ancillary data on a stream socket needs at least one ordinary
// byte, and a single byte cannot be sent in part. The caller adds the newline and still owns its
// own descriptor afterwards.
bool send_line_with_descriptor(int fd, const std::string& line, int passed) {
    if (line.empty())
        return false;
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int))] = {};
    iovec io{const_cast<char*>(line.data()), 1};
    msghdr message{};
    message.msg_iov = &io;
    message.msg_iovlen = 1;
    message.msg_control = control;
    message.msg_controllen = sizeof control;
    cmsghdr* c = CMSG_FIRSTHDR(&message);
    c->cmsg_level = SOL_SOCKET;
    c->cmsg_type = SCM_RIGHTS;
    c->cmsg_len = CMSG_LEN(sizeof(int));
    std::memcpy(CMSG_DATA(c), &passed, sizeof passed);
    ssize_t n;
    do
        n = ::sendmsg(fd, &message, MSG_NOSIGNAL);
    while (n < 0 && errno == EINTR);
    return n == 1 && send_all(fd, line.substr(1));
}

AutomationSocketServer::AutomationSocketServer(Options options) : options_(std::move(options)) {
    // The value -1 stands for "not set" and selects the user this process runs as.
    if (options_.expected_uid == static_cast<uid_t>(-1))
        options_.expected_uid = ::geteuid();
}

// The threads use this object, and destroying a std::thread that is still joinable ends the
// program, so they are joined first.
AutomationSocketServer::~AutomationSocketServer() {
    stop();
}

// Called from the accept and reader threads too, so the function given in the options must cope
// with that.
void AutomationSocketServer::log(const std::string& text) const {
    if (options_.log)
        options_.log(text);
    else
        std::fprintf(stderr, "%s\n", text.c_str());
}

// Sets up the folder, the socket, the wake pipe and the accept thread in that order, and returns
// false with the reason in error if a step fails. The members the thread uses are set before it
// starts.
bool AutomationSocketServer::start(const std::string& socket_path, std::string& error) {
    sockaddr_un address{};
    if (socket_path.empty() || socket_path.size() >= sizeof address.sun_path) {
        error = "The automation socket path '" + socket_path + "' is empty or too long";
        return false;
    }
    const std::filesystem::path path(socket_path);
    // A bare file name has an empty parent path, for which mkdir fails, so such a socket path is
    // refused.
    if (!prepare_private_socket_folder(path.parent_path().string(), error))
        return false;
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, socket_path.c_str(), socket_path.size() + 1);

    // A socket file left by a program that ended is replaced; one that answers is another server.
    struct stat st {};
    if (::lstat(socket_path.c_str(), &st) == 0) {
        // Only a socket owned by this user may be replaced; a regular file or a link at this path
        // is left untouched.
        if (!S_ISSOCK(st.st_mode) || st.st_uid != ::geteuid()) {
            error = "'" + socket_path + "' exists and is not a socket of ours";
            return false;
        }
        const int probe = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        // A connection that succeeds proves that a server is listening. Otherwise the file is
        // removed, because bind fails on a path that exists.
        const bool live = probe >= 0 && ::connect(probe, reinterpret_cast<sockaddr*>(&address),
                                                  sizeof address) == 0;
        if (probe >= 0)
            ::close(probe);
        if (live) {
            error = "Another automation server is running at '" + socket_path + "'";
            return false;
        }
        ::unlink(socket_path.c_str());
    }

    listen_fd_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (listen_fd_ < 0) {
        error = "The automation socket cannot be made: " + errno_text();
        return false;
    }
    // The socket is made 0600 from the start: no moment in which another user could connect.
    const mode_t old_mask = ::umask(0177);
    // The umask belongs to the whole process, so it is narrowed around bind alone: 0777 without
    // the bits of 0177 leaves 0600. Clients cannot connect until listen, which comes after the
    // chmod.
    const int bound = ::bind(listen_fd_, reinterpret_cast<sockaddr*>(&address), sizeof address);
    ::umask(old_mask);
    if (bound != 0 || ::chmod(socket_path.c_str(), 0600) != 0 || ::listen(listen_fd_, 16) != 0) {
        error = "The automation socket '" + socket_path + "' cannot be bound: " + errno_text();
        ::close(listen_fd_);
        listen_fd_ = -1;
        return false;
    }
    if (::pipe2(wake_pipe_, O_CLOEXEC) != 0) {
        error = "The automation server cannot start: " + errno_text();
        ::close(listen_fd_);
        listen_fd_ = -1;
        ::unlink(socket_path.c_str());
        return false;
    }
    socket_path_ = socket_path;
    stopping_ = false;
    last_activity_ = now_seconds();
    accept_thread_ = std::thread([this] { accept_loop(); });
    return true;
}

// Does nothing if the server is not listening, so the destructor may call it again. The accept
// thread is joined first, so that no connection or reader can be added while the rest is taken
// down.
void AutomationSocketServer::stop() {
    if (listen_fd_ < 0)
        return;
    stopping_ = true;
    if (wake_pipe_[1] >= 0) {
        const char byte = 1;
        // The byte ends the poll in accept_loop at once; without it the thread would notice
        // stopping_ only at the next one-second timeout.
        [[maybe_unused]] const ssize_t n = ::write(wake_pipe_[1], &byte, 1);
    }
    if (accept_thread_.joinable())
        accept_thread_.join();
    std::vector<std::thread> readers;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Shutting down wakes readers blocked in recvmsg while the descriptor numbers stay
        // reserved; closing waits until the readers have been joined.
        for (const auto& connection : connections_)
            ::shutdown(connection->fd, SHUT_RDWR);
        // Taken out of the member so that the joins run without mutex_, which each reader needs on
        // its way out; joining under the lock would deadlock.
        readers.swap(readers_);
        queue_.clear();
    }
    for (std::thread& reader : readers) {
        if (reader.joinable())
            reader.join();
    }
    {
        std::lock_guard<std::mutex> lock(mutex_);
        for (const auto& connection : connections_) {
            std::lock_guard<std::mutex> write_lock(connection->write_mutex);
            // A call still holding this connection finds open false and sends nothing, so it
            // cannot write to a number that has been reused.
            connection->open = false;
            ::close(connection->fd);
        }
        connections_.clear();
    }
    ::close(listen_fd_);
    listen_fd_ = -1;
    ::close(wake_pipe_[0]);
    ::close(wake_pipe_[1]);
    wake_pipe_[0] = wake_pipe_[1] = -1;
    ::unlink(socket_path_.c_str());
}

size_t AutomationSocketServer::connection_count() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return connections_.size();
}

// Waits on the listening socket and the wake pipe. The one-second timeout is also the tick for the
// idle check, which therefore runs only when a poll brings no event.
void AutomationSocketServer::accept_loop() {
    bool idle_quit_sent = false;
    while (!stopping_) {
        pollfd fds[2] = {{listen_fd_, POLLIN, 0}, {wake_pipe_[0], POLLIN, 0}};
        const int ready = ::poll(fds, 2, 1000);
        if (stopping_)
            break;
        if (ready <= 0) {
            // With idle_seconds 600 and the last activity at second 1000, the quit goes out at the
            // first tick from second 1600 on, provided no client is connected. It is sent once and
            // armed again by the next accepted client.
            if (options_.idle_seconds > 0 && !idle_quit_sent && connection_count() == 0 &&
                now_seconds() - last_activity_ >= options_.idle_seconds && options_.on_quit) {
                idle_quit_sent = true;
                log("No automation client for " + std::to_string(options_.idle_seconds) +
                    " seconds: the program ends");
                options_.dispatch(options_.on_quit);
            }
            continue;
        }
        if (!(fds[0].revents & POLLIN))
            continue;
        const int fd = ::accept4(listen_fd_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0)
            continue;
        const long uid = peer_uid_of(fd);
        // The sign is tested first, because a failed lookup gives -1 and the cast would turn it
        // into a real uid_t value. A refused client does not count as activity.
        if (uid < 0 || static_cast<uid_t>(uid) != options_.expected_uid) {
            log("Refused an automation client of uid " + std::to_string(uid) + " (served: uid " +
                std::to_string(options_.expected_uid) + ")");
            send_all(
                fd,
                fault_answer(nullptr, "refused", "This program serves only its own user").dump() +
                    "\n");
            ::close(fd);
            continue;
        }
        auto connection = std::make_shared<AutomationConnection>();
        connection->fd = fd;
        connection->peer_pid = peer_pid_of(fd);
        connection->server->peer_pid = connection->peer_pid;
        last_activity_ = now_seconds();
        idle_quit_sent = false;
        // Held until both lists have their entry: a reader whose client leaves at once waits for
        // the lock in its cleanup and then finds its connection in the list.
        std::lock_guard<std::mutex> lock(mutex_);
        connections_.push_back(connection);
        readers_.emplace_back([this, connection] { read_loop(connection); });
    }
}

// Runs on the client's own thread until the stream ends, fails or the server stops. A chunk may
// hold part of a line or several lines; whole ones are handled in order and the rest stays in
// buffer.
void AutomationSocketServer::read_loop(std::shared_ptr<AutomationConnection> connection) {
    std::string buffer;
    char chunk[4096];
    bool too_long = false;
    while (!stopping_) {
        // A request may carry descriptors (a shared mapping for the rendering members).
        alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int) * k_max_passed_descriptors)];
        iovec io{chunk, sizeof chunk};
        msghdr message{};
        message.msg_iov = &io;
        message.msg_iovlen = 1;
        message.msg_control = control;
        message.msg_controllen = sizeof control;
        // The flag sets close-on-exec on received descriptors as they arrive, so a child process
        // started meanwhile does not inherit them.
        const ssize_t n = ::recvmsg(connection->fd, &message, MSG_CMSG_CLOEXEC);
        if (n < 0 && errno == EINTR)
            continue;
        for (cmsghdr* c = CMSG_FIRSTHDR(&message); c; c = CMSG_NXTHDR(&message, c)) {
            if (c->cmsg_level != SOL_SOCKET || c->cmsg_type != SCM_RIGHTS)
                continue;
            // The count comes from the message length: on 64-bit Linux two descriptors give 24
            // bytes, less a header of 16, divided by 4. They are copied out one by one with
            // memcpy, which needs no alignment.
            const size_t count = (c->cmsg_len - CMSG_LEN(0)) / sizeof(int);
            for (size_t i = 0; i < count; ++i) {
                int passed = -1;
                std::memcpy(&passed, CMSG_DATA(c) + i * sizeof(int), sizeof passed);
                // Descriptors beyond the limit are closed immediately; they belong to this process
                // once received and would otherwise stay open.
                if (connection->pending_fds.size() < k_max_passed_descriptors)
                    connection->pending_fds.push_back(passed);
                else
                    ::close(passed);
            }
        }
        if (n <= 0)
            break;
        buffer.append(chunk, static_cast<size_t>(n));
        size_t start = 0;
        for (size_t end; (end = buffer.find('\n', start)) != std::string::npos; start = end + 1)
            handle_line(connection, buffer.substr(start, end - start));
        buffer.erase(0, start);
        // Only the unfinished rest is measured, after whole lines are gone, so a client that never
        // sends a newline cannot make the buffer grow without end.
        if (buffer.size() > k_max_request_line) {
            connection->send(fault_answer(nullptr, "syntax", "The request line is too long"));
            too_long = true;
            break;
        }
    }
    if (too_long)
        log("Closed an automation connection whose request line was too long");
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Its waiting calls go with it; a running one finishes and its answer is dropped.
        for (auto it = queue_.begin(); it != queue_.end();)
            it = it->connection == connection ? queue_.erase(it) : it + 1;
        // While the server stops, closing is left to stop, which still walks the connection list;
        // closing in both places could hit a reused number.
        if (!stopping_) {
            std::erase(connections_, connection);
            std::lock_guard<std::mutex> write_lock(connection->write_mutex);
            connection->open = false;
            ::close(connection->fd);
        }
    }
    // The idle time counts from the moment the client left, not from its last request.
    last_activity_ = now_seconds();
}

// Runs on the reader thread. Requests that need no program state are answered here; Advise, Attach
// and member calls go on to be dispatched.
void AutomationSocketServer::handle_line(const std::shared_ptr<AutomationConnection>& connection,
                                         const std::string& line) {
    // Descriptors that came before the end of this line belong to it; closed with it.
    auto descriptors = std::make_shared<PassedDescriptors>(std::move(connection->pending_fds));
    // A moved-from vector has no guaranteed content, so it is emptied explicitly before the next
    // descriptors arrive.
    connection->pending_fds.clear();
    if (line.find_first_not_of(" \t\r") == std::string::npos)
        return;
    last_activity_ = now_seconds();
    AutomationRequest request = parse_request_line(line);
    // Only a member call uses them; any other line gives them back at once.
    if (request.type != RequestType::Member)
        descriptors.reset();
    switch (request.type) {
    case RequestType::Invalid:
        connection->send(fault_answer(request.id, "syntax", request.problem));
        return;
    case RequestType::Cancel: {
        std::lock_guard<std::mutex> lock(mutex_);
        // Ids are compared as JSON text, so the number 7 and the string "7" are different calls. A
        // waiting call is removed and answered as cancelled, a running one gets an abort request,
        // and a cancel that matches neither gets no answer.
        const std::string id = request.id.dump();
        for (auto it = queue_.begin(); it != queue_.end(); ++it) {
            if (it->connection == connection && it->request.id.dump() == id) {
                connection->send(
                    fault_answer(it->request.id, "cancelled", "Cancelled before it ran"));
                queue_.erase(it);
                return;
            }
        }
        // Once per call: a repeated cancel must not arm the abort again after the call's poll
        // took the first one.
        if (running_ && running_connection_ == connection && running_id_ == id &&
            !cancel_requested_) {
            cancel_requested_ = true;
            request_call_abort();
        }
        return;
    }
    case RequestType::TypeInfo: {
        if (request.member.empty()) {
            connection->send({{"id", request.id}, {"result", automation_type_info()}});
        } else if (const AutomationMember* member = find_member(request.member)) {
            connection->send({{"id", request.id}, {"result", member_type_info(*member)}});
        } else {
            connection->send(fault_answer(request.id, "unknown",
                                          "No member is named \"" + request.member + "\""));
        }
        return;
    }
    case RequestType::Quit: {
        // Answered before the quit is dispatched, so the client hears back before the program
        // begins to end.
        connection->send({{"id", request.id}, {"result", true}});
        std::lock_guard<std::mutex> lock(mutex_);
        // The flag is tested and set under the lock, so several clients asking to quit cause one
        // dispatch.
        if (!quit_requested_ && options_.on_quit) {
            quit_requested_ = true;
            options_.dispatch(options_.on_quit);
        }
        return;
    }
    case RequestType::Advise:
    case RequestType::Attach:
    case RequestType::Member:
        break;
    }
    if (request.type == RequestType::Member) {
        // Refusals are answered here, before anything reaches the user-interface thread.
        PreparedCall prepared = prepare_call(request);
        if (!prepared.fault.is_null()) {
            descriptors.reset();
            connection->send(prepared.fault);
            return;
        }
    }
    // Worked out before the request is moved into a call, after which its member name can no
    // longer be relied on.
    const bool at_once = request.type == RequestType::Member && answers_at_once(request);
    std::lock_guard<std::mutex> lock(mutex_);
    if (at_once) {
        auto call = std::make_shared<QueuedCall>(
            QueuedCall{connection, std::move(request), std::move(descriptors)});
        dispatch_at_once(call);
        return;
    }
    queue_.push_back(QueuedCall{connection, std::move(request), std::move(descriptors)});
    // dispatch is called with mutex_ held and must post the job, not run it in place: run_queue
    // locks the same mutex. Each queued call posts a job, but one job empties the queue, so a
    // later one may find nothing to do.
    options_.dispatch([this] { run_queue(); });
}

bool AutomationSocketServer::inside_drawing() {
    // A drawing that pumps events to look for the abort key may bring a job round: a call run
    // from there would wait for a drawing that cannot end before the call returns.
    if (!foundation_hooks().is_drawing || !foundation_hooks().is_drawing())
        return false;
    return true;
}

// Runs a quick member past the queue, even while another call is pumping events. During a drawing
// it posts itself again; the shared pointer lets each new job carry the same request.
void AutomationSocketServer::dispatch_at_once(std::shared_ptr<QueuedCall> call) {
    options_.dispatch([this, call] {
        if (inside_drawing())
            dispatch_at_once(call);
        else
            run_one(*call);
    });
}

// Runs waiting calls until the queue is empty or the server stops. running_ can be tested here
// without the lock because only this function changes it.
void AutomationSocketServer::run_queue() {
    // A call that pumps events may bring this job round again: it then leaves the queue alone,
    // and the outer loop runs the next call once the current one has answered.
    if (running_)
        return;
    if (inside_drawing()) {
        options_.dispatch([this] { run_queue(); });
        return;
    }
    for (;;) {
        QueuedCall call;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (queue_.empty() || stopping_)
                return;
            call = std::move(queue_.front());
            queue_.pop_front();
            // A cancel meant for an earlier call never reaches this one.
            take_call_abort();
            // The call leaves the queue and becomes the running one under a single lock, so a
            // cancel finds it in one place or the other and never in between.
            cancel_requested_ = false;
            running_ = true;
            running_connection_ = call.connection;
            running_id_ = call.request.id.dump();
        }
        run_one(call);
        // Held only to the end of this pass and released before the next pass locks again.
        std::lock_guard<std::mutex> lock(mutex_);
        running_ = false;
        running_connection_.reset();
        running_id_.clear();
    }
}

void AutomationSocketServer::run_one(QueuedCall& call) {
    AutomationConnection& connection = *call.connection;
    if (call.request.type == RequestType::Advise) {
        // Set here and not on the reader thread, so it keeps its place among the client's queued
        // calls and the object is touched by one thread only.
        connection.server->advised = true;
        connection.send({{"id", call.request.id}, {"result", true}});
        return;
    }
    if (call.request.type == RequestType::Attach) {
        // Made by the first attach and kept by the server, so clients that attach share one object
        // and its state.
        if (!shared_object_)
            shared_object_ = std::make_shared<CScriptServer>();
        connection.server = shared_object_;
        connection.send({{"id", call.request.id}, {"result", true}});
        return;
    }
    // Prepared again because handle_line kept only the verdict and the queue carries the plain
    // request.
    const PreparedCall prepared = prepare_call(call.request);
    if (!prepared.fault.is_null()) {
        connection.send(prepared.fault);
        return;
    }
    // Lives on the stack and is installed for this call only. A quick member that runs inside
    // another call wraps that call's sink and puts it back when done.
    ProgressForwardingSink forwarding(message_sink(), call.connection, call.request.id);
    IMessageSink* previous = set_message_sink(&forwarding);
    // Keep the object alive through the call even if the client attaches meanwhile.
    const std::shared_ptr<CScriptServer> object = connection.server;
    object->peer_pid = connection.peer_pid;
    // Copies only the numbers; call.descriptors still owns and closes them. The list is cleared
    // after the call so that the object does not keep closed numbers.
    object->passed_descriptors = call.descriptors ? call.descriptors->fds : std::vector<int>();
    nlohmann::json answer;
    // No exception may leave here: the earlier sink has to be restored and the client still needs
    // an answer.
    try {
        answer = run_prepared_call(call.request.id, prepared, *object);
    } catch (...) {
        answer = fault_answer(call.request.id, "not available", "The member failed unexpectedly");
    }
    object->passed_descriptors.clear();
    set_message_sink(previous);
    {
        // The running call's cancel: consumed by one of its abort polls, the call stopped there
        // and its answer says so; still pending, the call ended before it looked, and the
        // request goes.
        std::lock_guard<std::mutex> lock(mutex_);
        // A quick member run inside another call has its own id and fails this test, so it does
        // not take the abort meant for the outer call.
        if (running_ && running_connection_ == call.connection &&
            running_id_ == call.request.id.dump()) {
            const bool pending = take_call_abort();
            // If a cancel came and the abort is no longer pending, the call has consumed it, and
            // its result gets "cancelled": true. If the abort is still pending, the call finished
            // normally and the result stays as it is.
            if (cancel_requested_ && !pending && answer.contains("result"))
                answer["cancelled"] = true;
            cancel_requested_ = false;
        }
    }
    // Comes before the answer goes out, so its work is done by the time the client can react.
    if (options_.after_call)
        options_.after_call(prepared.member->name);
    connection.send(answer);
}
