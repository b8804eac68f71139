// No writer of the program replaces a file the job was read from. The real program imports a
// copy of the arduino-uno board; every writer (Gerber, X2, drill, XNC, DXF, SVG, DPF, MDA, HPGL,
// GDS-TXT, geometry, polygons, centroid, netlist, bitmap, job) is then pointed at one of the
// job's input files, by its own name, through a symbolic link and through a hard link: each is
// refused with a message naming both files and error 142 (LastErrorNumber), and the input keeps
// every byte. A save dialog refuses such a name and stays open; Save still replaces the job file
// the job was opened from.
#include "chosen_file_driver.h"
#include "member_call.h"
#include "real_app_env.h"

#include "app/automation_shell_members.h"

#include "database/LAYER_CHOOSER_BASE.h"
#include "database/layer_sets.h"
#include "export/BmpOutput.h"
#include "export/centroid_data.h"
#include "export/polygons_file.h"
#include "export/xnc_writer.h"
#include "gerber_nc_import/import_dispatch.h"
#include "importers/netlist_writer.h"
#include "platform/input_files.h"

#include <QFileDialog>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <set>

namespace {

namespace fs = std::filesystem;

std::string file_bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

CString centroid_title;

struct WRITER_CASE {
    const char* name;
    // The extension the writer gives its output whatever it is told ("" keeps the name's).
    const char* extension;
    // Runs the writer onto the output path; true when it says it wrote.
    std::function<bool(const std::string& output)> write;
};

bool member(const char* name, std::vector<nlohmann::json> args) {
    const nlohmann::json answer = call_member(name, std::move(args));
    return answer.is_boolean() ? answer.get<bool>() : answer != nullptr && answer != 0;
}

const WRITER_CASE k_writers[] = {
    {"gerber", "",
     [](const std::string& o) {
         return member("Export", {o, "Gerber", "1"});
     }},
    {"gerber_x2", "gbr",
     [](const std::string& o) {
         return member("Export", {o, "GerberX2", "1"});
     }},
    {"drill", "",
     [](const std::string& o) {
         return member("Export", {o, "Drill", std::to_string(layer_named_with_suffix(".drd"))});
     }},
    {"xnc", "", [](const std::string& o) { return write_xnc_file(o.c_str(), "plated", {}); }},
    {"dxf", "dxf",
     [](const std::string& o) {
         return member("Export", {o, "DXF", "1"});
     }},
    {"svg", "",
     [](const std::string& o) {
         return member("SaveToSVG", {o, false, true});
     }},
    {"dpf", "dpf",
     [](const std::string& o) {
         return member("Export", {o, "DPF", "1"});
     }},
    {"mda", "",
     [](const std::string& o) {
         return member("Export", {o, "MDA", "1"});
     }},
    {"hpgl", "",
     [](const std::string& o) {
         return member("Export", {o, "H", "1"});
     }},
    {"gds_txt", "",
     [](const std::string& o) {
         return member("ExportGDS_TXT", {o, "1"});
     }},
    {"geometry", "",
     [](const std::string& o) {
         return member("Export", {o, "P", "1"});
     }},
    {"polygons", "",
     [](const std::string& o) {
         return POLYGONS_BY_BOARD_LAYER().write_polygons_file(o.c_str(), false);
     }},
    {"centroid", "cen",
     [](const std::string& o) {
         centroid_title = fs::path(o).replace_extension().string().c_str();
         g_centroid_job_title = [] { return centroid_title; };
         LAYER_CHOOSER_BASE sources;
         sources.set(1, true);
         const bool ok = generate_centroid_data(sources, 200, lPOINT(0, 0));
         g_centroid_job_title = nullptr;
         return ok;
     }},
    {"netlist", "",
     [](const std::string& o) { return write_netlist_file(o.c_str(), NETLIST_FILE{}); }},
    {"bitmap", "",
     [](const std::string& o) {
         return render_to_bmp(BMP_OUTPUT_STATE(), o.c_str(), nullptr, false);
     }},
    {"job", "bin", [](const std::string& o) { return member("SaveJob", {o}); }},
    {"job_board_layer", "",
     [](const std::string& o) {
         return member("SaveBoardLayer", {1, o});
     }},
};

enum class Naming { direct, symbolic_link, hard_link };

class InputFileGuard : public RealAppEnv {
protected:
    void SetUp() override {
        RealAppEnv::SetUp();
        board_ = open_board_copy(k_real_app_board, "uno");
        if (app)
            install_shell_automation_members(*app);
    }
    // Points the writer at one of the job's inputs under the naming, and checks the refusal.
    void check_refused(const WRITER_CASE& writer, Naming naming);
    std::string board_;
};

void InputFileGuard::check_refused(const WRITER_CASE& writer, Naming naming) {
    // The input the writer is pointed at: the board's top copper, or (for a writer that gives
    // its files an extension of its own) a copy with that extension imported onto a free layer.
    std::string input = board_ + "/arduino-uno.cmp";
    if (*writer.extension) {
        input = folder.file(std::string(writer.name) + "." + writer.extension);
        if (!fs::exists(input)) {
            fs::copy_file(board_ + "/arduino-uno.cmp", input);
            ASSERT_TRUE(import_gerber_file(input.c_str(), highest_layer_in_use() + 1));
        }
    }
    const std::string before = file_bytes(input);
    ASSERT_FALSE(before.empty());
    std::string output = input;
    const std::string suffix = *writer.extension ? std::string(".") + writer.extension : "";
    if (naming == Naming::symbolic_link) {
        output = folder.file(std::string("link_") + writer.name + suffix);
        fs::create_symlink(input, output);
    } else if (naming == Naming::hard_link) {
        output = folder.file(std::string("same_") + writer.name + suffix);
        fs::create_hard_link(input, output);
    }
    report_error(0);
    g_last_error_text.Empty();

    std::set<std::string> files_before;
    for (const auto& entry : fs::recursive_directory_iterator(folder.file("")))
        files_before.insert(entry.path().string());

    EXPECT_FALSE(writer.write(output));

    // Nothing was written anywhere else either.
    for (const auto& entry : fs::recursive_directory_iterator(folder.file("")))
        EXPECT_TRUE(files_before.count(entry.path().string())) << "written: " << entry.path();

    EXPECT_EQ(file_bytes(input), before) << "the input was written";
    EXPECT_EQ(g_last_error_code, 142);
    const std::string message = g_last_error_text.GetString();
    EXPECT_NE(message.find("Output '" + output + "' is the input file '"), std::string::npos)
        << message;
    EXPECT_NE(message.find("nothing was written"), std::string::npos) << message;
    if (naming == Naming::symbolic_link)
        EXPECT_TRUE(fs::is_symlink(output)) << "the link was replaced";
    for (const auto& entry : fs::directory_iterator(fs::path(input).parent_path()))
        EXPECT_EQ(entry.path().filename().string().rfind("XXXtmpXX", 0), std::string::npos)
            << entry.path();
}

// Every writer, by the input's own name, a symbolic link and a hard link, on one imported
// board (nothing is written, so the cases share it).
TEST_F(InputFileGuard, EveryWriterRefusesAnInputByNameAndByLink) {
    if (HasFatalFailure())
        return;
    static const char* const naming_names[] = {"direct", "symbolic_link", "hard_link"};
    for (const WRITER_CASE& writer : k_writers)
        for (Naming naming : {Naming::direct, Naming::symbolic_link, Naming::hard_link}) {
            SCOPED_TRACE(std::string(writer.name) + " " + naming_names[int(naming)]);
            check_refused(writer, naming);
        }
}

using InputFileGuardDialog = InputFileGuard;

// File > Save As with an imported file's name: the dialog says why and does not take it.
TEST_F(InputFileGuardDialog, SaveAsRefusesAnInputAndStaysOpen) {
    if (HasFatalFailure())
        return;
    const std::string input = board_ + "/arduino-uno.drd";
    const std::string before = file_bytes(input);
    int dialogs = 0;
    bool accepted = true;
    g_modal_driver = [&](QDialog& dialog) {
        ++dialogs;
        choose_file(dialog, input);
        accepted = dialog.result() == QDialog::Accepted;
        EXPECT_FALSE(dialog.isHidden() && accepted);
    };
    run_menu_item(57604);
    g_modal_driver = nullptr;
    EXPECT_EQ(dialogs, 1);
    EXPECT_FALSE(accepted) << "the dialog took the input's name";
    EXPECT_NE(std::string(g_last_error_text).find("is the input file '" + input + "'"),
              std::string::npos)
        << g_last_error_text.GetString();
    EXPECT_EQ(file_bytes(input), before);
}

// The job file the job was opened from is the document's own: Save replaces it, and it stays
// guarded against every other writer.
TEST_F(InputFileGuardDialog, SaveReplacesTheOpenedJobFileOnly) {
    if (HasFatalFailure())
        return;
    const std::string job = folder.file("uno.bin");
    ASSERT_TRUE(member("SaveJob", {job}));
    stop();
    start({job});
    install_shell_automation_members(*app);
    ASSERT_GT(highest_layer_in_use(), 1);
    ASSERT_EQ(input_files().size(), 1u);
    ASSERT_TRUE(app->document()->OnSaveDocument(job.c_str())) << g_last_error_text.GetString();
    report_error(0);
    EXPECT_FALSE(member("Export", {job, "Gerber", "1"}));
    EXPECT_EQ(g_last_error_code, 142);
    EXPECT_FALSE(member("SaveBoardLayer", {1, job})) << "one board layer over the whole job";
    // A new job was read from nothing.
    call_member("NewJob", {});
    EXPECT_TRUE(input_files().empty());
}

} // namespace
