// A start by an automation client: no window shown, an invisible document, and the server
// answering a client over the private socket through the program's own event loop.

#include "app/CMainFrame.h"
#include "app/CTarnApp.h"
#include "app/CTarnDoc.h"
#include "app/app_state.h"
#include "foundation/programs.h"
#include "platform/ui/run_modal.h"
#include "platform/ui/test_application.h"
#include "support/foundation_test_env.h"
#include "support/foundation_test_folder.h"

#include <QApplication>
#include <QDialog>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

using json = nlohmann::json;

// Starts the program object from a command line and talks to it as a client would, over a Unix
// socket inside the test folder. Client and program share one thread, so ask alternates between
// running the event loop and a read that does not wait. The socket path travels in an environment
// variable, which SetUp sets before a test calls InitInstance. Each test ends with ExitInstance,
// and TearDown then puts the process-wide state back for the next test.
class AutomationStart : public FoundationTestEnv {
protected:
    void SetUp() override {
        test_application();
        FoundationTestEnv::SetUp();
        socket_ = folder.file("run/automation.sock");
        // The 1 replaces an inherited value, so the test does not end up on the socket of a
        // program the user is running.
        setenv("QUILLON_AUTOMATION_SOCKET", socket_.c_str(), 1);
    }
    void TearDown() override {
        unsetenv("QUILLON_AUTOMATION_SOCKET");
        // These globals belong to the process, not to the program object, so without the reset one
        // start's mode would leak into the next test.
        set_messages_mode(1);
        g_app_state = 0;
        g_app_mode = APP_MODE();
        g_cfg_folder.Empty();
        FoundationTestEnv::TearDown();
    }

    // One request and its answer (progress lines passed over), the program's event loop
    // running meanwhile.
    json ask(const json& request) {
        // Each request gets a connection of its own, and close-on-exec keeps the descriptor out of
        // any process the program starts.
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        // The structure was zeroed and at most its size less one is copied, so the path stays
        // terminated.
        std::strncpy(address.sun_path, socket_.c_str(), sizeof address.sun_path - 1);
        // On a listening socket the connection is queued by the system, so this succeeds before
        // the program has accepted it. With no listener the caller gets null.
        if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
            ::close(fd);
            return nullptr;
        }
        // dump without indentation escapes line breaks inside strings, so the added newline is the
        // only one and marks the end of the request.
        const std::string line = request.dump() + "\n";
        ::send(fd, line.data(), line.size(), MSG_NOSIGNAL);
        std::string buffer;
        // Bounds the wait, so that a missing answer fails the test instead of hanging it.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (std::chrono::steady_clock::now() < deadline) {
            size_t end;
            // Drops complete progress lines from the front. With a progress line followed by half
            // an answer in the buffer, the first is erased, the next search finds no newline, and
            // reading goes on.
            while ((end = buffer.find('\n')) != std::string::npos &&
                   json::parse(buffer.substr(0, end)).contains("progress"))
                buffer.erase(0, end + 1);
            if (end != std::string::npos)
                break;
            // The server answers from this same thread, so without this step no answer would ever
            // come.
            QApplication::processEvents();
            char chunk[4096];
            // A waiting read would stop the event loop and with it the server. When nothing has
            // arrived the result is negative and the loop simply goes round again; 0 means the
            // other end has closed.
            const ssize_t n = ::recv(fd, chunk, sizeof chunk, MSG_DONTWAIT);
            if (n > 0)
                buffer.append(chunk, static_cast<size_t>(n));
            else if (n == 0)
                break;
        }
        ::close(fd);
        // The loop can also end at the deadline or on a closed connection. Without a complete line
        // the result is null.
        const size_t end = buffer.find('\n');
        return end == std::string::npos ? json() : json::parse(buffer.substr(0, end));
    }

    TestFolder folder;
    std::string socket_;
};

TEST_F(AutomationStart, ShowsNoWindowHoldsADocumentAndServesTheUser) {
    // argv points into these strings, so args must stay alive and unchanged while the program uses
    // it.
    std::vector<std::string> args = {"quillon", "/cfg", folder.file("cfg"), "/Automation"};
    std::vector<char*> argv;
    for (std::string& arg : args)
        argv.push_back(arg.data());
    int argc = static_cast<int>(argv.size());
    CTarnApp app(argc, argv.data());
    ASSERT_TRUE(app.InitInstance());
    EXPECT_FALSE(g_app_mode.batch);
    ASSERT_NE(app.document(), nullptr);
    ASSERT_NE(app.main_frame(), nullptr);
    EXPECT_FALSE(app.main_frame()->isVisible());
    EXPECT_EQ(g_verbosity, 0) << "a hidden program never waits on a box";

    struct stat st {};
    ASSERT_EQ(::stat(socket_.c_str(), &st), 0);
    // The mask drops the file type bits; 0600 leaves reading and writing to the owner alone.
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    const json version = ask({{"id", 1}, {"member", "Version"}});
    EXPECT_EQ(version["result"], QUILLON_VERSION) << version.dump();
    const json job = ask({{"id", 2}, {"member", "JobName"}});
    EXPECT_FALSE(job["result"].get<std::string>().empty()) << job.dump();
    const json duplicates = ask({{"id", 3}, {"member", "SelectDuplicateElements"}});
    EXPECT_EQ(duplicates["result"], 0) << duplicates.dump();
    // A stencil member refuses an empty reduce/expand list before it touches the board.
    const json stencil =
        ask({{"id", 4}, {"member", "StencilComponent"}, {"args", json::array({"", ""})}});
    EXPECT_EQ(stencil["result"], "") << stencil.dump();
    EXPECT_EQ(stencil["error"], 136) << stencil.dump();
    app.ExitInstance();
    EXPECT_NE(::stat(socket_.c_str(), &st), 0) << "the socket goes with the program";
}

TEST_F(AutomationStart, NoPromptOpensAWindowThatNobodySees) {
    std::vector<std::string> args = {"quillon", "/cfg", folder.file("cfg"), "/Automation"};
    std::vector<char*> argv;
    for (std::string& arg : args)
        argv.push_back(arg.data());
    int argc = static_cast<int>(argv.size());
    CTarnApp app(argc, argv.data());
    ASSERT_TRUE(app.InitInstance());
    // Even when the client asks for boxes, none opens: questions take their default.
    ask({{"id", 1}, {"member", "MessagesMode"}, {"kind", "put"}, {"args", {"Interactive"}}});
    const auto failed = [this](const char* member, json args) {
        // Zeroes the error number over the socket first, so that the 42 below comes from this
        // member and not from the one before.
        ask({{"id", 2}, {"member", "LastErrorNumber"}, {"kind", "put"}, {"args", {0}}});
        const json answer = ask({{"id", 3}, {"member", member}, {"args", args}});
        EXPECT_EQ(answer["error"], 42) << member << ": " << answer.dump();
        // The empty default turns a missing message into a failed check rather than an exception.
        EXPECT_NE(answer.value("message", std::string()).find("needs a window"), std::string::npos)
            << answer.dump();
    };
    failed("About", json::array());
    failed("SetupDCodesDialog", json::array());
    failed("WaitForClick", json::array({"Click the board"}));
    failed("Minimize", json::array({0}));
    // Any dialog of the program is refused before it is shown.
    QDialog dialog;
    dialog.setWindowTitle("Import Gerber Files");
    // The call has to come back by itself, since no driver or user is there to close the dialog.
    EXPECT_EQ(run_modal(dialog), QDialog::Rejected);
    EXPECT_FALSE(dialog.isVisible());
    for (QWidget* widget : QApplication::topLevelWidgets())
        EXPECT_FALSE(widget->isVisible()) << widget->metaObject()->className();
    app.ExitInstance();
}

TEST_F(AutomationStart, TheWindowServesTheUsersSocketAndOutlivesAClientsQuit) {
    std::vector<std::string> args = {"quillon", "/cfg", folder.file("cfg")};
    std::vector<char*> argv;
    for (std::string& arg : args)
        argv.push_back(arg.data());
    int argc = static_cast<int>(argv.size());
    CTarnApp app(argc, argv.data());
    // Set before InitInstance, as the command line here has no /Automation.
    app.serve_automation_in_window(true);
    ASSERT_TRUE(app.InitInstance());
    ASSERT_NE(app.main_frame(), nullptr);
    EXPECT_TRUE(app.main_frame()->isVisible()) << "a user's start shows the window";
    // A script reaches the job on screen through the same socket.
    const json version = ask({{"id", 1}, {"member", "Version"}});
    EXPECT_EQ(version["result"], QUILLON_VERSION) << version.dump();
    // No job was named on the command line, so the highest loaded layer is 0.
    const json layers = ask({{"id", 2}, {"member", "GetHighestLoadedLayer"}});
    EXPECT_EQ(layers["result"], 0) << layers.dump();
    EXPECT_EQ(ask({{"id", 3}, {"kind", "quit"}})["result"], true);
    // Gives a quit that was only posted the chance to arrive before the check.
    for (int i = 0; i < 20; ++i)
        QApplication::processEvents();
    EXPECT_FALSE(quit_posted()) << "a client's quit leaves the user's window open";
    // A fresh connection shows that the server is still listening, not just that the window is
    // open.
    EXPECT_EQ(ask({{"id", 4}, {"member", "Version"}})["result"], QUILLON_VERSION);
    app.ExitInstance();
    struct stat st {};
    EXPECT_NE(::stat(socket_.c_str(), &st), 0) << "the socket goes with the window";
}

} // namespace
