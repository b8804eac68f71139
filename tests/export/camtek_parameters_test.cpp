// The CAMTEK parameters: the ini reader's rules, loading (required keys, FILE_CONVENTION,
// FRAME_WIDTH, servers, magnifications and resolution tables, a failed load not kept), the
// parameter text and its setting from automation (job names must be one folder name, servers
// must be listed), the resolution choice, and the server signal against a loopback server for
// every status, an early close, silence (timeout) and an unlisted server.

#include "export/camtek_parameters.h"
#include "foundation/messages.h"
#include "support/foundation_test_env.h"
#include "support/foundation_test_folder.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace {

// Mixed spelling is deliberate: [frame parameters] and frame_width are in lower case, some keys
// have spaces around the equals sign, and one value carries a trailing note. MAG_2 and MAG_3 share
// the panel value 0.4 so that the lookup has a tie to settle. The tests derive their broken
// variants from exact substrings of this text, so changing a line here can break a call to
// replaced().
const char* const k_good_ini = R"(; the machine's parameters
[Station Parameters]
FILE_CONVENTION = 2
[Table Parameters]
INSPECTION_WIDTH_MAXIMUM=24000
INSPECTION_HEIGHT_MAXIMUM = 20000 ; mils
[frame parameters]
frame_width=1024
FRAME_HEIGHT=1000
OVERLAP_X_MINIMUM=20.5
OVERLAP_Y_MINIMUM=20
[Network Parameters]
AOI_Server_IP_01=127.0.0.1
AOI_Server_IP_02=localhost
AOI_Server_SocketNum=120
[Resolutions-Magnifications]
MAG_1=1000
MAG_2=2500
MAG_3=2000
[Resolution LUT Panel]
MAG_1=1.0
MAG_2=0.4
MAG_3=0.4
[Resolution LUT Artwork]
MAG_1=0.5
[Runtime Parameters]
Inspected_Material=[F] Copper-Epoxy, Gold
)";

// A server on 127.0.0.1 that takes one connection, reads the request and answers with the
// scripted bytes; then closes, or stays silent until stopped.
class LOOPBACK_SERVER {
public:
    // Socket, bind and listen are done before the thread starts, so a client can connect as soon
    // as the constructor returns, even if accept() has not run yet.
    LOOPBACK_SERVER(std::string answer, bool close_after) {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        // The zeroed sin_port asks the system for a free port, so that tests do not collide on a
        // fixed number; getsockname() then reads back the one chosen.
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a);
        socklen_t len = sizeof a;
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len);
        port = ntohs(a.sin_port);
        ::listen(fd_, 1);
        // The answer and the flag are captured by value because the thread outlives the
        // constructor's parameters.
        thread_ = std::thread([this, answer, close_after] {
            const int c = ::accept(fd_, nullptr, nullptr);
            if (c < 0)
                return;
            char b;
            uint32_t n = 0;
            std::string got;
            while (::recv(c, &b, 1, 0) == 1) {
                got.push_back(b);
                // After the first byte come four bytes of length, lowest byte first: 14 00 00 00
                // gives n = 20.
                if (got.size() == 5)
                    n = uint8_t(got[1]) | uint8_t(got[2]) << 8 | uint8_t(got[3]) << 16 |
                        uint32_t(uint8_t(got[4])) << 24;
                // A request is one leading byte, four length bytes, n bytes of path and one
                // trailing character, so 6 + n in total. The size test comes first because n is
                // still 0 until the length has arrived.
                if (got.size() >= 5 && got.size() == 6 + n)
                    break;
            }
            // Stored before the answer goes out, so that it is filled in by the time the client
            // has its final status.
            request = got;
            // One byte per send with a 20 ms pause, so that the client has to cope with statuses
            // that arrive separately.
            for (char s : answer) {
                ::send(c, &s, 1, MSG_NOSIGNAL);
                ::usleep(20000);
            }
            // Holding the connection open without sending is what lets a test reach the client's
            // reply timeout; stop_ ends the wait.
            while (!close_after && !stop_)
                ::usleep(10000);
            ::close(c);
        });
    }
    // The order matters: the flag releases a thread that is holding a connection open, the
    // shutdown wakes one still blocked in accept(), and the descriptor is closed after the join so
    // that the thread cannot use a closed or reused number.
    ~LOOPBACK_SERVER() {
        stop_ = true;
        ::shutdown(fd_, SHUT_RDWR);
        thread_.join();
        ::close(fd_);
    }
    int port = 0;
    std::string request;

private:
    int fd_;
    // Atomic because the destructor sets it in the test's thread while the server thread polls it.
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

} // namespace

class CamtekParametersTest : public FoundationTestEnv {
protected:
    void SetUp() override {
        FoundationTestEnv::SetUp();
        g_verbosity = 0;
        reset();
        ini = folder.file("camtek.ini");
        write(k_good_ini);
        g_camtek_ini_path = ini.c_str();
        g_camtek_outdir = "/srv/aoi";
    }
    void TearDown() override {
        reset();
        FoundationTestEnv::TearDown();
    }
    // These settings are globals that outlive a test, so they are put back both before and after
    // it. The timeouts are included because the server test shortens the reply time.
    static void reset() {
        g_aoi_parameters.reset();
        g_camtek_ini_path.Empty();
        g_camtek_outdir.Empty();
        g_camtek_server_outdir.Empty();
        g_app_settings.set(camtek_field::crm, uint8_t(0));
        g_aoi_connect_timeout_ms = 10000;
        g_aoi_reply_timeout_ms = 600000;
    }
    // The temporary stream is destroyed at the end of the statement, so the text is on file before
    // the next load reads it.
    void write(const std::string& text) { std::ofstream(ini, std::ios::binary) << text; }
    // Changes the first occurrence of from, which must be present: otherwise find() returns npos
    // and replace() throws.
    std::string replaced(const std::string& from, const std::string& to) {
        std::string t = k_good_ini;
        t.replace(t.find(from), from.size(), to);
        return t;
    }
    TestFolder folder;
    std::string ini;
};

TEST_F(CamtekParametersTest, IniReaderRules) {
    CAMTEK_INI r;
    ASSERT_TRUE(r.load_text("[A b]\r\nKey = value ; note\r\nEmpty=\nComment=;only\nLong=" +
                            std::string(100, 'x') + "\n"));
    EXPECT_STREQ(r.value("a B", "KEY", "?").GetString(), "value");
    // The flag tells apart two values that both read as empty: "Empty=" has nothing after the
    // equals sign, while "Comment=;only" had text that was removed as a note.
    bool raw_empty = false;
    EXPECT_STREQ(r.value("a b", "empty", "?", &raw_empty).GetString(), "");
    EXPECT_TRUE(raw_empty);
    EXPECT_STREQ(r.value("a b", "comment", "?", &raw_empty).GetString(), "");
    EXPECT_FALSE(raw_empty);
    // The 100 characters written are cut to 80.
    EXPECT_EQ(r.value("a b", "long", "?").GetLength(), 80);
    EXPECT_STREQ(r.value("other", "key", "?").GetString(), "?");
}

TEST_F(CamtekParametersTest, LoadsTheMachineParameters) {
    ASSERT_TRUE(load_camtek_parameters()) << g_last_error_text.GetString();
    const AOI_PARAMETERS& p = *g_aoi_parameters;
    EXPECT_EQ(p.table_width, 24000);
    EXPECT_EQ(p.table_height, 20000);
    EXPECT_EQ(p.frame_width, 1024);
    EXPECT_DOUBLE_EQ(p.min_overlap_x, 20.5);
    EXPECT_EQ(p.magnification_count, 3);
    EXPECT_EQ(p.resolution_tables[0].size(), 3u);
    EXPECT_EQ(p.resolution_tables[1].size(), 1u);
    EXPECT_STREQ(p.server.choices.text.GetString(), "[S] 127.0.0.1, localhost");
    EXPECT_STREQ(p.learn_types[0].choices.text.GetString(), "[F] Copper-Epoxy, Gold");
    EXPECT_STREQ(p.learn_types[0].value.GetString(), "Copper-Epoxy");
    // 0.4 is in rows 2 and 3: the later row wins.
    ASSERT_TRUE(determine_aoi_resolution());
    EXPECT_EQ(g_aoi_parameters->magnification, 3);
    // The pixel size matches 1000 / 2000 from MAG_3; row 2, with 2500, would not give 0.5.
    EXPECT_DOUBLE_EQ(g_aoi_parameters->pixel_size, 0.5);
    g_aoi_parameters->resolution = 0.3;
    EXPECT_FALSE(determine_aoi_resolution());
}

TEST_F(CamtekParametersTest, FailedLoadsAreNotKept) {
    struct CASE {
        std::string text;
        const char* message;
    };
    // 1001 is 8 * 125 + 1, one past a multiple of 8. A required key that is absent and one with no
    // value must give the same error.
    const std::vector<CASE> cases = {
        {replaced("FILE_CONVENTION = 2", "FILE_CONVENTION = 3"), "CAMTEK AOI\nFILE_CONVENTION is not 2"},
        {replaced("frame_width=1024", "frame_width=1001"), "CAMTEK AOI\nFRAME_WIDTH is not a multiple of 8"},
        {replaced("frame_width=1024", "frame_width=0"), "CAMTEK AOI\nFRAME_WIDTH and FRAME_HEIGHT"},
        {replaced("FRAME_HEIGHT=1000", "FRAME_HEIGHT=-5"), "CAMTEK AOI\nFRAME_WIDTH and FRAME_HEIGHT"},
        {replaced("INSPECTION_WIDTH_MAXIMUM=24000", ""), "Can't read file"},
        {replaced("INSPECTION_WIDTH_MAXIMUM=24000", "INSPECTION_WIDTH_MAXIMUM="), "Can't read file"},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.message);
        write(c.text);
        g_aoi_parameters.reset();
        // Cleared so that a message left by the previous case cannot satisfy the search below.
        g_last_error_text.Empty();
        EXPECT_FALSE(load_camtek_parameters());
        EXPECT_EQ(g_aoi_parameters, nullptr);
        EXPECT_NE(std::string(g_last_error_text.GetString()).find(c.message), std::string::npos)
            << g_last_error_text.GetString();
    }
    // Mended, the next operation reads the file again.
    write(k_good_ini);
    EXPECT_TRUE(load_camtek_parameters());
    // No magnifications: every resolution fails.
    write(replaced("[Resolutions-Magnifications]", "[Unused]"));
    // Needed here because the load just before succeeded and its record would otherwise be kept.
    g_aoi_parameters.reset();
    ASSERT_TRUE(load_camtek_parameters());
    EXPECT_EQ(g_aoi_parameters->magnification_count, 0);
    EXPECT_FALSE(determine_aoi_resolution());
}

TEST_F(CamtekParametersTest, ServerListStopsAtTheFirstGap) {
    write(replaced("AOI_Server_IP_02=localhost", "AOI_Server_IP_03=localhost"));
    ASSERT_TRUE(load_camtek_parameters());
    EXPECT_STREQ(g_aoi_parameters->server.choices.text.GetString(), "[S] 127.0.0.1");
}

TEST_F(CamtekParametersTest, ParameterTextAndAutomationSetting) {
    // No load precedes this call, so it has to read the ini file itself. Rotate=5 comes back as 1,
    // one quarter turn after a full circle, and the unknown item does not make the call fail.
    ASSERT_TRUE(SetCAMTEKParameters(
        "Job Name=P1, Rotate=5, Res Type=2, Drill=yes, Negative=1, Calib=d1, Design=mix, "
        "Server=localhost, Inspected_Material=(Gold), Unknown=3"));
    const AOI_PARAMETERS& p = *g_aoi_parameters;
    EXPECT_STREQ(p.job_name.GetString(), "P1");
    EXPECT_EQ(p.rotation, 1);
    EXPECT_EQ(p.resolution_type, 0);
    EXPECT_EQ(p.include_drill, 1);
    EXPECT_EQ(p.negative, 0);
    EXPECT_EQ(p.calibration, 5);
    EXPECT_EQ(p.design, 2);
    EXPECT_STREQ(p.server.value.GetString(), "localhost");
    EXPECT_STREQ(p.learn_types[0].value.GetString(), "Gold");
    EXPECT_STREQ(CAMTEKParameters().GetString(),
                 "Job Name=P1, Job Directory=/srv/aoi, Res Type=0, Res Mils=0.4, Drill=True, "
                 "Rotate=1, Mirror=0, X Stretch=1, Y Stretch=1, Negative=False, WINSOCK=True, "
                 "Server=localhost, Calib=D1, Thick=10, Design=Mix, Inspected_Material=Gold, "
                 "Nominal_Line=6.0, Nominal_Space=6.0, Attribute=No, Etch_factor=0");
    // Refused, each with error 136 naming the item.
    for (const char* bad : {"Job Name=../x", "Job Name=a/b", "Job Name=..", "Server=10.0.0.9",
                            "Calib=Z9", "Design=Other", "Thick="}) {
        SCOPED_TRACE(bad);
        // Zeroed for each item so that 136 must come from this very call.
        g_last_error_code = 0;
        EXPECT_FALSE(SetCAMTEKParameters(bad));
        EXPECT_EQ(g_last_error_code, 136);
    }
    EXPECT_STREQ(g_aoi_parameters->job_name.GetString(), "P1");
}

TEST_F(CamtekParametersTest, IniPathChangeDiscardsTheRecord) {
    ASSERT_TRUE(load_camtek_parameters());
    // The upper-case path need not exist on disk, since the kept record means nothing has to be
    // read.
    SetCAMTEKINI(CString(ini.c_str()).MakeUpper());
    EXPECT_NE(g_aoi_parameters, nullptr) << "the same path ignoring case keeps the record";
    SetCAMTEKINI(folder.file("other.ini").c_str());
    EXPECT_EQ(g_aoi_parameters, nullptr);
    EXPECT_STREQ(CAMTEKINI().GetString(), folder.file("other.ini").c_str());
}

TEST_F(CamtekParametersTest, RequestLayout) {
    const std::string r = aoi_server_request("C:\\JOB\\P1\\01\\aoi_set\\", false);
    // The path without its final backslash is 20 characters, framed by 1 + 4 bytes before it and
    // one character after it. With the second argument true the backslash stays, making the length
    // 21 and putting the backslash at index 5 + 20.
    ASSERT_EQ(r.size(), 1u + 4 + 20 + 1);
    EXPECT_EQ(r[0], 1);
    EXPECT_EQ(r[1], 20);
    EXPECT_EQ(r.substr(5, 20), "C:\\JOB\\P1\\01\\aoi_set");
    EXPECT_EQ(r.back(), '0');
    const std::string crm = aoi_server_request("C:\\JOB\\P1\\01\\aoi_set\\", true);
    EXPECT_EQ(crm[1], 21);
    EXPECT_EQ(crm[25], '\\');
}

TEST_F(CamtekParametersTest, ServerSignalStatusesAndTimeouts) {
    ASSERT_TRUE(load_camtek_parameters());
    AOI_PARAMETERS& p = *g_aoi_parameters;
    p.server.value = "127.0.0.1";
    p.job_name = "P1";
    p.board_layer = 1;
    g_camtek_server_outdir = "D:\\AOI";
    g_aoi_reply_timeout_ms = 400;
    struct CASE {
        std::string answer;
        bool close_after;
        bool ok;
        const char* message;
    };
    // The first answer needs an explicit length because its last byte is zero. Status 3 is an
    // interim one: followed by 0 it succeeds, but followed by a close it fails. The two empty
    // answers differ in the flag, one being an early close and the other silence.
    const std::vector<CASE> cases = {
        {std::string("\x03\x03\x00", 3), false, true, nullptr},
        {"\x01", false, false, "CAMTEK AOI\nServer 127.0.0.1:%d: Busy. Try later"},
        {std::string(1, char(200)), false, false, "Server 127.0.0.1:%d: Unknown status code (200)"},
        {"\x04", false, false, "Can\u2019t find job-layer path"},
        {"", true, false, "The connection ended without a final status"},
        {"\x03", true, false, "The connection ended without a final status"},
        {"", false, false, "No answer (timed out)"},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.message ? c.message : "ok");
        // A new server for each case, because one instance accepts a single connection.
        LOOPBACK_SERVER server(c.answer, c.close_after);
        p.socket_number = server.port;
        // Only the silent server waits the whole reply time; a server that answers gets time
        // enough to be scheduled on a loaded machine.
        g_aoi_reply_timeout_ms = c.answer.empty() && !c.close_after ? 400 : 10000;
        g_last_error_text.Empty();
        EXPECT_EQ(signal_aoi_server(), c.ok);
        if (c.message) {
            char expected[200];
            // The message doubles as the format; those without %d simply ignore the port.
            std::snprintf(expected, sizeof expected, c.message, server.port);
            EXPECT_NE(std::string(g_last_error_text.GetString()).find(expected), std::string::npos)
                << g_last_error_text.GetString();
        }
        if (c.ok) {
            EXPECT_EQ(server.request, std::string("\x01\x14\0\0\0", 5) + "D:\\AOI\\P1\\01\\aoi_set0");
        }
    }
    // Nothing listens: the connection error names the server and errno.
    int closed_port = 0;
    {
        // Started and destroyed just to obtain a port number on which nothing listens any more.
        LOOPBACK_SERVER gone("", true);
        closed_port = gone.port;
    }
    p.socket_number = closed_port;
    g_last_error_text.Empty();
    EXPECT_FALSE(signal_aoi_server());
    EXPECT_NE(std::string(g_last_error_text.GetString()).find("Could not communicate with server"),
              std::string::npos);
    // A server the ini file does not list is never contacted.
    p.server.value = "10.1.2.3";
    EXPECT_FALSE(signal_aoi_server());
    EXPECT_NE(std::string(g_last_error_text.GetString()).find("is not listed"), std::string::npos);
    // The signal switched off: no connection at all.
    p.winsock = 0;
    // The server value is still the unlisted one, so success shows that the switch is tested
    // before the list.
    EXPECT_TRUE(signal_aoi_server());
}
