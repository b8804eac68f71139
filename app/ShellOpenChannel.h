#pragma once
// Opening files in the running program: a second start that names a file hands it over a local
// (Unix-domain) socket to the first and ends. The socket lives in the user's private runtime
// folder ($XDG_RUNTIME_DIR, else /tmp/quillon-<uid> made 0700), named after the settings file, so
// that runs with their own settings folder (/cfg) stay apart. Only a peer of the same user is
// served; what it sends is read by parse_shell_open_message and anything malformed is dropped
// with a log line. The running program puts the path in the document's pending file; idle time
// opens it (a board file is imported). User-interface thread only.

#include "platform/CString.h"

#include <QObject>

#include <functional>
#include <map>
#include <memory>
#include <string>

class QSocketNotifier;

class ShellOpenChannel : public QObject {
    Q_OBJECT
public:
    // The socket's path for the settings file; empty when no private folder can be had.
    static CString socket_path(const char* settings_path);
    // Sends the bytes to the socket and collects the answer until the peer closes or the time
    // runs out; false when no connection could be made.
    static bool exchange(const char* socket, const std::string& bytes, std::string& answer,
                         int timeout_ms);
    // The second start's hand-over: true when a running program took the file (it answered).
    static bool hand_over(const char* socket, const char* file, int timeout_ms = 5000);

    ShellOpenChannel();
    ~ShellOpenChannel() override;
    // Serves the socket; each good message calls `open` with the path. False when the socket
    // cannot be served (the reason is logged); a socket left by an ended run is replaced.
    bool listen(const CString& socket, std::function<void(const CString&)> open);

private:
    struct Peer;
    void accept_peer();
    void read_peer(int fd);
    void drop_peer(int fd);

    int listen_fd_ = -1;
    CString socket_;
    std::unique_ptr<QSocketNotifier> notifier_;
    std::map<int, std::unique_ptr<Peer>> peers_;
    std::function<void(const CString&)> open_;
};
