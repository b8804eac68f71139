// Tools > 3DView on a real board: Save Image To File writes the board's 3-D data into the chosen
// zip file (unzip lists the layer files) and leaves no working folder; a job without a board
// outline is told so and nothing is written. Loaded Data and Sample find the viewer beside the
// program (the newer name first, an old version noted), generate the data and start the viewer
// on it, which reads back every triangle written (the start itself is recorded, so that no
// window stays open); the folder goes when the next one is made or the program ends.
#include "chosen_file_driver.h"
#include "real_app_env.h"

#include "app/sibling_programs.h"
#include "app/three_d_commands.h"
#include "database/layer_types.h"
#include "foundation/CFolderUtils.h"
#include "foundation/owned_work_folders.h"
#include "foundation/paths.h"
#include "support/program_output.h"
#include "viewer3d/board_3d_reader.h"

#include <QDialog>

#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

namespace fs = std::filesystem;

class ThreeDMenuTest : public RealAppEnv {};

// Layer types from the board's file extensions (outline, copper sides, drill).
void type_layers_by_extension() {
    for (int layer = 1; layer <= 255; ++layer) {
        const std::string name = layer_desc(layer).name.str();
        const std::string ext = name.substr(name.find_last_of('.') + 1);
        if (ext == "gko")
            layer_desc(layer).type = k_lt_bol;
        else if (ext == "cmp")
            layer_desc(layer).type = k_lt_cpu;
        else if (ext == "sol")
            layer_desc(layer).type = k_lt_cpl;
        else if (ext == "drd")
            layer_desc(layer).type = k_lt_dri;
        else if (ext == "plc")
            layer_desc(layer).type = k_lt_sku;
        else if (ext == "stc")
            layer_desc(layer).type = k_lt_msu;
        else if (ext == "sts")
            layer_desc(layer).type = k_lt_msl;
    }
}

TEST_F(ThreeDMenuTest, SaveImageToFileWritesTheBoardsZip) {
    open_board_copy(k_real_app_board, "board");
    if (HasFatalFailure())
        return;
    type_layers_by_extension();
    const std::string zip = folder.file("board.3D.zip");
    int dialogs = 0;
    run_with_chosen_file(app->main_frame(), k_cmd_3d_save_image, zip, &dialogs);
    EXPECT_EQ(dialogs, 1);
    ASSERT_TRUE(fs::exists(zip)) << g_last_error_text.GetString();
    const std::string listing = program_output("unzip -l '" + zip + "'");
    for (const char* name :
         {"Parameters.txt", "BOL.txt", "CPU.txt", "CPL.txt", "SKU.txt", "MSU.txt", "MSL.txt"})
        EXPECT_NE(listing.find(name), std::string::npos) << name << "\n" << listing;
    EXPECT_EQ(listing.find("BOLU.txt"), std::string::npos) << "no blind vias";
    // The viewer opens the saved image as it is.
    try {
        const BOARD_3D board = read_board_3d(zip);
        EXPECT_EQ(board.layers.size(), 6u);
        EXPECT_EQ(board.title, "board");
    } catch (const BOARD_3D_ERROR& e) {
        ADD_FAILURE() << e.what();
    }

    // Without a board outline: explained, no file dialog, nothing written.
    for (int layer = 1; layer <= 255; ++layer)
        if (layer_desc(layer).type == k_lt_bol)
            layer_desc(layer).type = k_lt_sku;
    const std::string none = folder.file("none.3D.zip");
    dialogs = 0;
    run_with_chosen_file(app->main_frame(), k_cmd_3d_save_image, none, &dialogs);
    EXPECT_EQ(dialogs, 0);
    EXPECT_FALSE(fs::exists(none));
}

// A stand-in viewer executable carrying the version record that the viewer's build embeds.
void place_viewer(const std::string& path, const char* version) {
    std::ofstream out(path, std::ios::binary);
    out << "stand-in" << '\0' << "KRV-VERSION-INFO\nFileVersion=" << version
        << "\nProductName=Osgood\n"
        << '\0';
    out.close();
    fs::permissions(path, fs::perms::owner_all, fs::perm_options::replace);
}

struct REMOVED_AT_END {
    std::vector<std::string> paths;
    ~REMOVED_AT_END() {
        for (const std::string& p : paths)
            fs::remove(p);
    }
};

// The lines of a layer file before its first line of asterisks.
size_t triangle_lines(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::string line;
    size_t n = 0;
    while (std::getline(in, line) && line.rfind("*****", 0) != 0)
        ++n;
    return n;
}

// One test for every case of a viewer beside the program: the cases would meet there if ctest
// ran them side by side.
TEST_F(ThreeDMenuTest, LoadedDataAndSampleStartTheViewerBesideTheProgram) {
    open_board_copy(k_real_app_board, "board");
    if (HasFatalFailure())
        return;
    type_layers_by_extension();
    struct START {
        std::string program;
        std::vector<std::string> args;
    };
    std::vector<START> starts;
    const VIEWER_STARTER saved = three_d_viewer_starter();
    three_d_viewer_starter() = [&](const CString& program, const std::vector<CString>& args) {
        START s{program.str(), {}};
        for (const CString& a : args)
            s.args.push_back(a.str());
        starts.push_back(s);
        return true;
    };
    struct RESTORE {
        VIEWER_STARTER saved;
        ~RESTORE() { three_d_viewer_starter() = saved; }
    } restore{saved};
    std::vector<std::string> boxes;
    bool accept = false;
    g_modal_driver = [&](QDialog& dialog) {
        boxes.push_back(dialog.windowTitle().toStdString());
        if (accept)
            dialog.accept();
        else
            dialog.reject();
    };

    const std::string viewer = program_file_path("Osgood").str();
    const std::string viewer64 = program_file_path("Osgood64").str();
    REMOVED_AT_END placed{{viewer, viewer64}};
    fs::remove(viewer);
    fs::remove(viewer64);

    // None there: the box says so and nothing starts.
    run_menu_item(k_cmd_3d_sample);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], "Cannot find the Osgood Viewer executable");
    EXPECT_TRUE(starts.empty());

    // The 64-bit name comes first; an old one is noted: Cancel stops, OK uses it.
    place_viewer(viewer, "4.0.0");
    place_viewer(viewer64, "3.8.2");
    boxes.clear();
    run_menu_item(k_cmd_3d_sample);
    EXPECT_EQ(boxes, std::vector<std::string>{"New Version"});
    EXPECT_TRUE(starts.empty());
    EXPECT_EQ(g_status_text.str(), "Aborted");
    accept = true;
    boxes.clear();
    run_menu_item(k_cmd_3d_sample);
    EXPECT_EQ(boxes, std::vector<std::string>{"New Version"});
    ASSERT_EQ(starts.size(), 1u);
    EXPECT_EQ(starts[0].program, viewer64);
    EXPECT_TRUE(starts[0].args.empty()) << "the sample starts without data";
    EXPECT_EQ(g_status_text.str(), "Starting " + viewer64);

    // A current viewer: no note; Loaded Data starts it on the generated folder, which the
    // viewer's reader reads triangle for triangle.
    fs::remove(viewer64);
    boxes.clear();
    starts.clear();
    run_menu_item(k_cmd_3d_loaded_data);
    EXPECT_TRUE(boxes.empty());
    ASSERT_EQ(starts.size(), 1u) << g_last_error_text.GetString();
    EXPECT_EQ(starts[0].program, viewer);
    ASSERT_EQ(starts[0].args.size(), 1u);
    const std::string data = starts[0].args[0];
    EXPECT_EQ(g_status_text.str(), "Done. Starting " + viewer);
    ASSERT_TRUE(fs::is_directory(data)) << data;
    // The folder names this run as its owner, so that a later start leaves it while we run.
    PROCESS_IDENTITY owner;
    EXPECT_TRUE(owner_of_work_folder(fs::path(data).filename().c_str(), "3D", owner)) << data;
    EXPECT_EQ(owner.pid, int64_t(::getpid()));
    EXPECT_TRUE(process_is_running(owner));
    BOARD_3D board;
    try {
        board = read_board_3d(data);
    } catch (const BOARD_3D_ERROR& e) {
        CFolderUtils::RemoveAll(data.c_str());
        FAIL() << e.what();
    }
    std::vector<std::string> names;
    for (const LAYER_3D& l : board.layers) {
        names.push_back(l.name);
        EXPECT_EQ(l.triangles.size(), triangle_lines(data + "/" + l.name + ".txt")) << l.name;
        EXPECT_GT(l.triangles.size(), 0u) << l.name;
    }
    EXPECT_EQ(names, (std::vector<std::string>{"BOL", "CPU", "SKU", "MSU", "CPL", "MSL"}));
    // The drill holes are holes of the board body.
    EXPECT_GT(board.layer("BOL")->loops.size(), 100u);

    // The viewer has read its folder as it started: the next Loaded Data removes it before it
    // makes its own, and shut-down removes that one, so the folders do not pile up.
    starts.clear();
    run_menu_item(k_cmd_3d_loaded_data);
    ASSERT_EQ(starts.size(), 1u) << g_last_error_text.GetString();
    ASSERT_EQ(starts[0].args.size(), 1u);
    const std::string next = starts[0].args[0];
    EXPECT_NE(next, data);
    EXPECT_FALSE(fs::exists(data)) << "the earlier viewer folder stays";
    EXPECT_TRUE(fs::is_directory(next)) << next;
    remove_3d_viewer_folders();
    EXPECT_FALSE(fs::exists(next));
    CFolderUtils::RemoveAll(data.c_str());
    CFolderUtils::RemoveAll(next.c_str());

    // A job without a board outline: explained with the offer of the layer organizer, whose
    // start (answered Yes) is posted; the viewer does not start.
    for (int layer = 1; layer <= 255; ++layer)
        if (layer_desc(layer).type == k_lt_bol)
            layer_desc(layer).type = k_lt_sku;
    starts.clear();
    g_last_error_text.Empty();
    run_menu_item(k_cmd_3d_loaded_data);
    QApplication::processEvents();
    EXPECT_TRUE(starts.empty());
    // The layer organizer is not installed here: no offer to start it, the error says so.
    EXPECT_NE(
        g_last_error_text.str().find("The layer organizer (Wenlow) that could mend this is not "
                                     "installed."),
        std::string::npos)
        << g_last_error_text.str();
}

// A run that ended without removing its viewer folder (a crash, a kill) leaves it in the
// private temporary folder: the next start removes it, and leaves the folder of a run that still
// goes on (here this very process) and folders of other names alone.
TEST_F(ThreeDMenuTest, AStartSweepsTheViewerFoldersOfEndedRuns) {
    const fs::path root = CFolderUtils::TempRoot();
    ASSERT_FALSE(root.empty());
    // An ended run: a child process, its start time read while it runs, then killed.
    const pid_t child = ::fork();
    if (child == 0) {
        ::pause();
        ::_exit(0);
    }
    std::ifstream stat("/proc/" + std::to_string(child) + "/stat");
    std::string text;
    std::getline(stat, text);
    std::istringstream fields(text.substr(text.rfind(')') + 1));
    std::string field;
    for (int i = 3; i <= 21; ++i)
        fields >> field;
    uint64_t start_time = 0;
    fields >> start_time;
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    const PROCESS_IDENTITY me = current_process_identity();
    const std::string unique = "-sweep" + std::to_string(::getpid());
    const fs::path crashed =
        root / ("3D-" + std::to_string(child) + "-" + std::to_string(start_time) + unique);
    const fs::path living =
        root / ("3D-" + std::to_string(me.pid) + "-" + std::to_string(me.start_time) + unique);
    const fs::path other = root / ("3D" + unique);
    for (const fs::path& f : {crashed, living, other}) {
        fs::create_directories(f);
        std::ofstream(f / "CPU.txt") << "V2\n";
    }
    start({});
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_FALSE(fs::exists(crashed)) << "the ended run's folder stays";
    EXPECT_TRUE(fs::exists(living / "CPU.txt"));
    EXPECT_TRUE(fs::exists(other / "CPU.txt"));
    fs::remove_all(living);
    fs::remove_all(other);
}

} // namespace
