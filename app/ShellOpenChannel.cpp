/*
 * Passes a file path from a second start to the run already serving a Unix-domain socket. The
 * client side connects, sends one message and waits for the answer; the serving side binds the
 * socket, accepts peers from the Qt event loop and gathers each one's bytes until a message is
 * whole. Both sides get the same socket path by hashing the same settings path. Peers live in a
 * map keyed by descriptor, and drop_peer is the way each of them leaves it while the channel runs.
 */
#include "app/ShellOpenChannel.h"

#include "foundation/log_file.h"
#include "foundation/program_answers.h"

#include <QSocketNotifier>
#include <QTimer>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

// One accepted connection. The bytes gather over several reads, since a stream socket may deliver
// a message in pieces.
struct ShellOpenChannel::Peer {
    std::unique_ptr<QSocketNotifier> notifier;
    std::unique_ptr<QTimer> deadline;
    std::string bytes;
};

namespace {

// A folder only this user may enter: made 0700 when missing, refused when it belongs to
// another user or others may enter it.
bool private_folder(const std::string& folder) {
    // A folder that already exists is no failure here; the checks below decide whether it will do.
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
        return false;
    struct stat st {};
    // lstat does not follow a symbolic link, so a link in the folder's place is refused even when
    // it points to a good folder.
    if (::lstat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid())
        return false;
    // Any group or other permission bit refuses the folder: 0755 leaves 055 and fails, 0700 leaves
    // 0 and passes.
    return (st.st_mode & 077) == 0;
}

// Both runs must get the same number from the same text, so changing this function stops a new
// build from finding the socket of an older one. Null and empty text give the same value.
uint64_t fnv1a(const char* text) {
    uint64_t h = 1469598103934665603ull;
    for (const char* p = text; p && *p; ++p)
        h = (h ^ uint8_t(*p)) * 1099511628211ull;
    return h;
}

bool make_address(const char* path, sockaddr_un& address) {
    std::memset(&address, 0, sizeof address);
    address.sun_family = AF_UNIX;
    // The path must leave room for its terminating zero. A longer one is refused, because cutting
    // it would name a different socket.
    if (!path || std::strlen(path) >= sizeof address.sun_path)
        return false;
    std::strcpy(address.sun_path, path);
    return true;
}

// Waits for the descriptor to be ready for `events` until the deadline.
bool wait_ready(int fd, short events, std::chrono::steady_clock::time_point deadline) {
    for (;;) {
        // The time left is worked out anew on each pass, so a wait interrupted by a signal does
        // not start over with the full time.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                              deadline - std::chrono::steady_clock::now())
                              .count();
        if (left <= 0)
            return false;
        pollfd p{fd, events, 0};
        const int n = ::poll(&p, 1, int(left));
        // Readiness includes a hang-up or an error on the descriptor; the recv that follows tells
        // which it was.
        if (n > 0)
            return true;
        if (n < 0 && errno != EINTR)
            return false;
    }
}

// Bounds what one peer can make this run hold. The check comes after the append, so a buffer may
// pass the limit by at most one read before its peer is dropped.
constexpr size_t k_message_max = 64 + k_shell_open_path_max;

} // namespace

CString ShellOpenChannel::socket_path(const char* settings_path) {
    std::string folder;
    // A relative value is ignored like a missing one. When the chosen folder is not private the
    // result is empty; the other folder is not tried.
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && *runtime == '/')
        folder = runtime;
    else
        folder = "/tmp/quillon-" + std::to_string(::getuid());
    if (!private_folder(folder))
        return CString();
    char name[64];
    std::snprintf(name, sizeof name, "/quillon-%016llx.sock",
                  static_cast<unsigned long long>(fnv1a(settings_path)));
    return CString(folder + name);
}

// True means connected and sent in full, not answered: a timeout or an early close leaves the
// answer short or empty and still returns true. With empty bytes it only tests whether somebody is
// listening.
bool ShellOpenChannel::exchange(const char* socket, const std::string& bytes, std::string& answer,
                                int timeout_ms) {
    answer.clear();
    sockaddr_un address;
    if (!make_address(socket, address))
        return false;
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    for (size_t sent = 0; ok && sent < bytes.size();) {
        // A send may take only part of the bytes, so the loop goes on from the count sent.
        // MSG_NOSIGNAL turns a closed peer into an error instead of a SIGPIPE that would end the
        // program.
        const ssize_t n = ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        ok = n > 0;
        sent += ok ? size_t(n) : 0;
    }
    while (ok && answer.size() < 64 && wait_ready(fd, POLLIN, deadline)) {
        char buffer[64];
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        answer.append(buffer, size_t(n));
    }
    ::close(fd);
    return ok;
}

// The exact answer is compared because a successful exchange alone does not show that the file was
// taken.
bool ShellOpenChannel::hand_over(const char* socket, const char* file, int timeout_ms) {
    std::string answer;
    return exchange(socket, make_shell_open_message(file).str(), answer, timeout_ms) &&
           answer == "ok\n";
}

ShellOpenChannel::ShellOpenChannel() = default;

ShellOpenChannel::~ShellOpenChannel() {
    peers_.clear();
    notifier_.reset();
    // The descriptor is set only once listen has succeeded, so a run that was turned away does not
    // delete the socket file of the run that serves it.
    if (listen_fd_ >= 0) {
        ::close(listen_fd_);
        ::unlink(socket_.GetString());
    }
}

bool ShellOpenChannel::listen(const CString& socket, std::function<void(const CString&)> open) {
    sockaddr_un address;
    if (socket.IsEmpty() || !make_address(socket, address)) {
        write_log("Files cannot be handed to this run: there is no private runtime folder");
        return false;
    }
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0)
        return false;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 &&
        errno == EADDRINUSE) {
        // A socket nobody answers on is what an ended run left: it is replaced.
        std::string answer;
        // A serving run sends nothing back to an empty message, so this waits out its 300 ms and
        // still returns true, having connected. A refused connection returns false at once and the
        // leftover file is replaced.
        if (exchange(socket, "", answer, 300)) {
            write_log("Another run serves %s: files are handed to it", socket.GetString());
            ::close(fd);
            return false;
        }
        ::unlink(socket);
        if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
            write_log("Cannot serve %s: %s", socket.GetString(), std::strerror(errno));
            ::close(fd);
            return false;
        }
    }
    ::chmod(socket, 0600);
    if (::listen(fd, 8) != 0) {
        write_log("Cannot serve %s: %s", socket.GetString(), std::strerror(errno));
        ::close(fd);
        return false;
    }
    // The members are filled only after every step has succeeded; a failed call leaves the channel
    // as it was.
    listen_fd_ = fd;
    socket_ = socket;
    open_ = std::move(open);
    notifier_ = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read);
    connect(notifier_.get(), &QSocketNotifier::activated, this, [this] { accept_peer(); });
    return true;
}

void ShellOpenChannel::accept_peer() {
    // Takes one connection per signal; the notifier fires again while others are waiting. The
    // listening socket does not block, so a client that has already gone cannot stall the user
    // interface.
    const int fd = ::accept4(listen_fd_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
    if (fd < 0)
        return;
    ucred cred{};
    socklen_t length = sizeof cred;
    // The kernel supplies these credentials, so the peer cannot choose the user id it is compared
    // by.
    if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &length) != 0 || cred.uid != ::getuid()) {
        write_log("A file hand-over from another user was refused");
        ::close(fd);
        return;
    }
    auto peer = std::make_unique<Peer>();
    peer->notifier = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read);
    // The callbacks carry the descriptor rather than the Peer, so one that finds no entry in the
    // map simply returns.
    connect(peer->notifier.get(), &QSocketNotifier::activated, this, [this, fd] { read_peer(fd); });
    // A peer that says nothing useful is dropped after a while.
    peer->deadline = std::make_unique<QTimer>();
    peer->deadline->setSingleShot(true);
    connect(peer->deadline.get(), &QTimer::timeout, this, [this, fd] { drop_peer(fd); });
    peer->deadline->start(5000);
    peers_[fd] = std::move(peer);
}

void ShellOpenChannel::read_peer(int fd) {
    auto it = peers_.find(fd);
    if (it == peers_.end())
        return;
    std::string& bytes = it->second->bytes;
    char buffer[1024];
    const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
    if (n < 0 && (errno == EAGAIN || errno == EINTR))
        return;
    // The peer closed or failed before its message was whole, so the partial bytes are discarded.
    if (n <= 0) {
        drop_peer(fd);
        return;
    }
    bytes.append(buffer, size_t(n));
    if (bytes.size() > k_message_max) {
        write_log("A file hand-over longer than %zu bytes was dropped", k_message_max);
        drop_peer(fd);
        return;
    }
    // The message is whole once its header and its path line have ended.
    const size_t header = std::strlen(k_shell_open_header);
    // Until then the bytes are kept and the next signal goes on from here. The size test keeps a
    // header that itself ends in a newline from passing as a whole message.
    if (bytes.size() <= header || bytes.back() != '\n')
        return;
    CString path;
    if (!parse_shell_open_message(bytes.data(), bytes.size(), path)) {
        write_log("A malformed file hand-over was dropped");
        drop_peer(fd);
        return;
    }
    // The path is handed on before the answer goes out, so the sender reads ok only after the
    // callback has returned.
    if (open_)
        open_(path);
    ::send(fd, "ok\n", 3, MSG_NOSIGNAL);
    drop_peer(fd);
}

// Destroys the buffer that read_peer refers to, so read_peer must return right after calling this.
// A second call for the same descriptor finds no entry and does nothing.
void ShellOpenChannel::drop_peer(int fd) {
    auto it = peers_.find(fd);
    if (it == peers_.end())
        return;
    // The notifier goes before its descriptor is closed.
    std::unique_ptr<Peer> peer = std::move(it->second);
    peers_.erase(it);
    peer->notifier->setEnabled(false);
    peer->deadline->stop();
    // This may run inside the notifier's or the timer's own signal: they go at the next round.
    peer->notifier.release()->deleteLater();
    // Ownership is released first, otherwise the end of this function would delete both objects
    // while one of them may still be emitting.
    peer->deadline.release()->deleteLater();
    ::close(fd);
}
