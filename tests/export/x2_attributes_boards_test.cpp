// The X2 attributes of real boards: each board folder of the test data (the tracespace boards
// with their manifests, the KiCad 9 boards with their .gbrjob) imported layer by layer, its layer
// types set from the manifest or job file (as a user or the import's typing would leave them),
// exported as Gerber X2 with the drill as XNC, and every written file and the .gbrjob read back.
// One row per layer: the file function, the polarity, the copper index and the drill span must
// say what the board's own description says. Functions our layer types cannot hold (glue,
// assembly drawings) are written as "Other". Every file written was read by @tracespace/parser
// without a statement it could not place (a committed fixture).
#include "automation/export_automation.h"
#include "automation/import_automation.h"
#include "database/DCODE_TABLE.h"
#include "database/ELEMENT_TABLE.h"
#include "database/LYDESC.h"
#include "database/layer_types.h"
#include "export/NC_EXPORT_OPTIONS.h"
#include "export/export_settings.h"
#include "export/gerber_export.h"
#include "foundation/messages.h"
#include "gerber_nc_import/IMPORT_OPTIONS.h"
#include "gerber_nc_import/import_dispatch.h"
#include "gerber_nc_import/nc_import.h"
#include "support/imported_board_env.h"
#include "support/test_data_guard.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "support/checkout_paths.h"
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
const std::string k_data = QUILLON_TESTDATA_DIR;

// One layer of a board as its description gives it.
struct BOARD_LAYER {
    std::string file;     // the file name in the board folder
    int type = k_lt_oth;  // the layer type the description gives
    std::string function; // the file function we must write ("" : none); drills: see the test
    bool negative = false;
    bool drill = false;
};

std::string read_all(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The manifest's side and type as our layer type and the X2 value of a two-layer board.
BOARD_LAYER manifest_row(const nlohmann::json& layer) {
    BOARD_LAYER r;
    r.file = layer["name"];
    const std::string type = layer["type"], side = layer["side"];
    const bool top = side == "top";
    const std::string where = top ? "Top" : "Bot";
    if (type == "copper") {
        r.type = top ? k_lt_cpu : k_lt_cpl;
        r.function = top ? "Copper,L1,Top" : "Copper,L2,Bot";
    } else if (type == "silkscreen") {
        r.type = top ? k_lt_sku : k_lt_skl;
        r.function = "Legend," + where;
    } else if (type == "soldermask") {
        r.type = top ? k_lt_msu : k_lt_msl;
        r.function = "Soldermask," + where;
        r.negative = true; // the openings: a mask of pads
    } else if (type == "solderpaste") {
        r.type = top ? k_lt_spu : k_lt_spl;
        r.function = "Paste," + where;
    } else if (type == "outline") {
        r.type = k_lt_bol;
        r.function = "Profile,NP";
    } else if (type == "drill") {
        r.type = k_lt_dri;
        r.drill = true;
    }
    return r;
}

// The job file's file function as our layer type and the value we write for it.
BOARD_LAYER job_row(const nlohmann::json& entry) {
    BOARD_LAYER r;
    r.file = entry["Path"];
    r.negative = entry["FilePolarity"] == "Negative";
    std::vector<std::string> f;
    std::stringstream in(entry["FileFunction"].get<std::string>());
    for (std::string item; std::getline(in, item, ',');)
        f.push_back(item);
    const std::string what = f[0];
    const bool top = f.size() > 1 && f.back() == "Top";
    const std::string where = top ? "Top" : "Bot";
    r.function = "Other,Unknown";
    if (what == "Copper") {
        r.type = top ? k_lt_cpu : k_lt_cpl;
        r.function = entry["FileFunction"];
    } else if (what == "Legend") {
        r.type = top ? k_lt_sku : k_lt_skl;
        r.function = "Legend," + where;
    } else if (what == "SolderMask" || what == "Soldermask") {
        r.type = top ? k_lt_msu : k_lt_msl;
        r.function = "Soldermask," + where;
    } else if (what == "SolderPaste" || what == "Paste") {
        r.type = top ? k_lt_spu : k_lt_spl;
        r.function = "Paste," + where;
    } else if (what == "Profile") {
        r.type = k_lt_bol;
        r.function = "Profile,NP";
    }
    return r;
}

struct BOARD {
    std::string name;
    std::string folder;
    std::vector<BOARD_LAYER> layers;
};

std::vector<BOARD> boards() {
    std::vector<BOARD> out;
    for (const char* name : {"8bit-mixtape", "arduino-uno", "core"}) {
        BOARD b{name, k_data + "/tracespace/boards/" + name, {}};
        const nlohmann::json manifest =
            nlohmann::json::parse(read_all(b.folder + "/manifest.json"));
        for (const auto& layer : manifest["layers"])
            b.layers.push_back(manifest_row(layer));
        out.push_back(b);
    }
    for (const char* name : {"StickHub", "pic_programmer"}) {
        BOARD b{name, k_data + "/kicad9/" + name + "/gerber", {}};
        const nlohmann::json job =
            nlohmann::json::parse(read_all(b.folder + "/" + name + "-job.gbrjob"));
        for (const auto& entry : job["FilesAttributes"])
            b.layers.push_back(job_row(entry));
        // The drill file is not in the job file; its header says "MixedPlating,1,2".
        BOARD_LAYER drill;
        drill.file = std::string(name) + ".drl";
        drill.type = k_lt_dri;
        drill.drill = true;
        b.layers.push_back(drill);
        out.push_back(b);
    }
    return out;
}

// The value of a Gerber attribute line "%TF.<name>,<value>*%" or an XNC comment
// "; #@! TF.<name>,<value>"; "" when the file has none.
std::string attribute(const std::string& text, const std::string& name) {
    for (const std::string& tag : {"%TF." + name + ",", "; #@! TF." + name + ","}) {
        const size_t at = text.find(tag);
        if (at == std::string::npos)
            continue;
        const size_t from = at + tag.size();
        const size_t end = text.find_first_of("*\r\n", from);
        return text.substr(from, end - from);
    }
    return {};
}

class X2AttributesBoardTest : public ImportedBoardEnv, public ::testing::WithParamInterface<int> {
protected:
    void SetUp() override {
        ImportedBoardEnv::SetUp();
        // Each board starts a job of its own: the D codes of the one before are not kept (the
        // files written must be those the committed fixture was made from).
        clear_dcode_table();
        saved_ = g_app_settings;
        // The boards are read in place: no transcoding report beside them.
        keep_reports_out_of_test_data();
        // Drill layers go out as XNC files beside the Gerber layers.
        g_app_settings.set(settings_field::drill_layers_as_nc, uint8_t(1));
        set_nc_export_options(NC_EXPORT_OPTIONS{});
    }
    void TearDown() override {
        g_app_settings = saved_;
        ImportedBoardEnv::TearDown();
    }
    APP_SETTINGS saved_;

    // Every layer of the job exported as X2 (drill layers as XNC) into `out`; the job file read
    // back (null, the test failed, when the export or the job file failed).
    nlohmann::json export_all(const BOARD& board, const fs::path& out) {
        GERBER_EXPORT_REQUEST request;
        request.kind = EXPORT_X2;
        request.settings = gerber_export_settings();
        request.settings.absolute_origin = true;
        request.quiet = true;
        request.folder = out.string().c_str();
        request.job_name = (board.name + ".bin").c_str();
        request.layers = job_export_layers();
        request.all_layers = request.layers;
        const GERBER_EXPORT_RESULT result = export_layers(request);
        EXPECT_TRUE(result.ok) << g_last_error_text.GetString();
        EXPECT_FALSE(result.job_file.IsEmpty());
        if (!result.ok || result.job_file.IsEmpty())
            return {};
        return nlohmann::json::parse(read_all(result.job_file.GetString()));
    }
};

TEST_P(X2AttributesBoardTest, EveryLayerSaysWhatTheBoardSays) {
    const BOARD board = boards()[size_t(GetParam())];
    int layer = 1;
    std::map<std::string, int> layer_of;
    for (const BOARD_LAYER& row : board.layers) {
        const std::string path = board.folder + "/" + row.file;
        init_gerber_options(g_import_options, true);
        g_import_kind = 0;
        const bool imported = row.drill ? import_nc_file(path.c_str(), layer)
                                        : import_gerber_file(path.c_str(), layer);
        ASSERT_TRUE(imported) << path << ": " << g_last_error_text.GetString();
        layer_desc(layer).type = uint8_t(row.type);
        layer_desc(layer).name = row.file.c_str();
        layer_of[row.file] = layer++;
    }
    const nlohmann::json job = export_all(board, folder.path());
    ASSERT_FALSE(job.is_null());
    EXPECT_EQ(job["GeneralSpecs"]["LayerNumber"], 2);
    std::map<std::string, nlohmann::json> listed;
    for (const auto& entry : job["FilesAttributes"])
        listed[entry["Path"]] = entry;

    // Every Gerber file written is one that @tracespace/parser read whole, without a statement
    // it could not place (data/x2_tracespace_parse.txt, written by
    // scripts/make_x2_tracespace_fixture.sh from the files this test leaves in QUILLON_X2_OUT).
    // Its drill reading stops at the header's end even in KiCad's own drill files, so the XNC
    // files are read back by our NC import in the XNC writer's tests instead.
    const std::string parsed =
        read_all(std::string(QUILLON_SOURCE_DIR) + "/tests/export/data/x2_tracespace_parse.txt");
    EXPECT_FALSE(parsed.empty()) << "no tracespace fixture";
    if (const char* out = std::getenv("QUILLON_X2_OUT"))
        fs::create_directories(fs::path(out) / board.name);
    for (const auto& e : fs::directory_iterator(folder.path())) {
        const std::string name = e.path().filename().string();
        if (!e.is_regular_file() || e.path().extension() == ".gbrjob")
            continue;
        if (const char* out = std::getenv("QUILLON_X2_OUT"))
            fs::copy_file(e.path(), fs::path(out) / board.name / name,
                          fs::copy_options::overwrite_existing);
        if (e.path().extension() != ".gbr")
            continue;
        const std::string line = board.name + "/" + name + " ";
        const size_t at = parsed.find(line);
        EXPECT_NE(at, std::string::npos) << line << "not in the tracespace fixture";
        if (at == std::string::npos)
            continue;
        const std::string summary =
            parsed.substr(at + line.size(), parsed.find('\n', at) - at - line.size());
        EXPECT_NE(summary.find("\"done\":true"), std::string::npos) << line << summary;
        EXPECT_NE(summary.find("\"unplaced\":[]"), std::string::npos) << line << summary;
        // And the file read then is the file written now: the parser's flashes, segments and
        // tool definitions are our D03 and D01 blocks and aperture definitions (else the
        // writer changed since: run the script again).
        const std::string text = read_all(e.path());
        const auto count = [&](const std::string& what) {
            size_t n = 0;
            for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
                ++n;
            return std::to_string(n);
        };
        EXPECT_NE(summary.find("\"flashes\":" + count("D03*") + ",\"segments\":" + count("D01*") +
                               ",\"tools\":" + count("%ADD") + "}"),
                  std::string::npos)
            << line << summary << ": the file written differs from the one the parser read";
    }

    // gerbv reads every file written, Gerber and drill, without a complaint about its syntax.
    // This gerbv does not know the X2 attributes (%TF, %TA, %TO, %TD: "Unknown RS-274X
    // extension"), takes a file without a single draw for RS-274-D and reads no rout mode:
    // none of them is our syntax.
    {
        std::string command =
            "gerbv -x png -D 20 -o '" + (folder.path() / "all.png").string() + "'";
        for (const auto& e : fs::directory_iterator(folder.path()))
            if (e.path().extension() == ".gbr" || e.path().extension() == ".xnc")
                command += " '" + e.path().string() + "'";
        const std::string log = (folder.path() / "gerbv.log").string();
        ASSERT_EQ(std::system((command + " >'" + log + "' 2>&1").c_str()), 0)
            << "gerbv is needed for this test (apt-get install gerbv)";
        std::istringstream lines(read_all(log));
        for (std::string line; std::getline(lines, line);) {
            if (line.find("**") == std::string::npos)
                continue;
            const bool attribute =
                line.find("Unknown RS-274X extension found %T") != std::string::npos;
            // "Most likely found a RS-274D file "<path>" ... trying to open anyways".
            bool without_draws = false;
            const size_t quote = line.find('"');
            if (line.find("Most likely found a RS-274D file") != std::string::npos &&
                quote != std::string::npos) {
                const std::string path =
                    line.substr(quote + 1, line.find('"', quote + 1) - quote - 1);
                const std::string text = read_all(path);
                without_draws = !text.empty() && text.find("D01*") == std::string::npos &&
                                text.find("D03*") == std::string::npos;
            }
            // XNC routes a slot (it has no G85) and this gerbv reads no rout mode.
            bool rout = false;
            if (line.find(".xnc\"") != std::string::npos &&
                line.find("Unsupported") != std::string::npos)
                for (const char* code : {"G00", "G01", "G02", "G03", "M15", "M16", "M17"})
                    rout =
                        rout || line.find(std::string("Unsupported ") + code) != std::string::npos;
            EXPECT_TRUE(attribute || without_draws || rout) << line;
        }
        fs::remove(folder.path() / "all.png");
        fs::remove(log);
    }

    for (const BOARD_LAYER& row : board.layers) {
        SCOPED_TRACE(board.name + " " + row.file);
        if (row.drill) {
            // One XNC file per plating; each spans the whole stack of two copper layers. KiCad's
            // drill files name each tool's plating (TA.AperFunction,NonPlated,NPTH,..): their
            // mounting holes go to a non-plated file, never into the plated one. The tracespace
            // drill files name no plating at all: their holes go to one file that states none
            // (no file function), in the file and in the job file.
            const bool stated = board.folder.find("kicad9") != std::string::npos;
            // "<layer name>.<group>.xnc".
            const std::string prefix = row.file + ".";
            std::map<std::string, std::string> functions; // by group
            for (const auto& e : fs::directory_iterator(folder.path())) {
                const std::string name = e.path().filename().string();
                if (name.rfind(prefix, 0) != 0 || e.path().extension() != ".xnc")
                    continue;
                const std::string group =
                    name.substr(prefix.size(), name.size() - prefix.size() - 4);
                const std::string text = read_all(e.path());
                functions[group] = attribute(text, "FileFunction");
                ASSERT_TRUE(listed.count(name)) << name;
                EXPECT_EQ(listed[name].value("FileFunction", ""), functions[group]) << name;
                if (!stated)
                    EXPECT_EQ(text.find("Plated"), std::string::npos) << name << "\n" << text;
            }
            const std::map<std::string, std::string> expected =
                stated ? std::map<std::string, std::string>{{"plated", "Plated,1,2,PTH"},
                                                            {"nonplated", "NonPlated,1,2,NPTH"}}
                       : std::map<std::string, std::string>{{"drill", ""}};
            EXPECT_EQ(functions, expected);
            continue;
        }
        std::string name = row.file;
        if (fs::path(name).extension() != ".gbr")
            name += ".gbr";
        ASSERT_TRUE(fs::exists(folder.path() / name)) << name;
        const std::string text = read_all(folder.path() / name);
        EXPECT_EQ(attribute(text, "FileFunction"), row.function);
        EXPECT_EQ(attribute(text, "FilePolarity"), row.negative ? "Negative" : "Positive");
        ASSERT_TRUE(listed.count(name)) << name;
        EXPECT_EQ(listed[name].value("FileFunction", ""), row.function);
        EXPECT_EQ(listed[name]["FilePolarity"], row.negative ? "Negative" : "Positive");
    }
}

// The user's path: the board folder imported whole (ImportDirectory), every layer typed as the
// import found it (file names, X2 attributes) and nothing set by hand, then every layer of the
// table exported. A layer the import typed says what the board says; one it could not type
// gets no file function rather than a guess; the copper layers are L1 and L2 of a stack of two,
// whatever else the table holds.
TEST_P(X2AttributesBoardTest, LayersTypedByTheFolderImportSayNothingFalse) {
    const BOARD board = boards()[size_t(GetParam())];
    // A copy of the folder: the import may write its transcoding report beside the files.
    const fs::path copy = folder.path() / "board", out = folder.path() / "out";
    fs::create_directories(copy);
    fs::create_directories(out);
    for (const auto& e : fs::directory_iterator(board.folder))
        if (e.is_regular_file())
            fs::copy_file(e.path(), copy / e.path().filename());
    const CString listing = ImportDirectory(copy.string().c_str());
    ASSERT_FALSE(listing.IsEmpty()) << g_last_error_text.GetString();
    const nlohmann::json job = export_all(board, out);
    ASSERT_FALSE(job.is_null());
    EXPECT_EQ(job["GeneralSpecs"]["LayerNumber"], 2);
    std::map<std::string, nlohmann::json> listed;
    for (const auto& entry : job["FilesAttributes"])
        listed[entry["Path"]] = entry;
    int typed = 0;
    for (const BOARD_LAYER& row : board.layers) {
        if (row.drill)
            continue;
        SCOPED_TRACE(board.name + " " + row.file);
        std::string name = row.file;
        if (fs::path(name).extension() != ".gbr")
            name += ".gbr";
        ASSERT_TRUE(fs::exists(out / name)) << name << "\n" << listing.GetString();
        const std::string text = read_all(out / name);
        const std::string function = attribute(text, "FileFunction");
        ASSERT_TRUE(listed.count(name)) << name;
        EXPECT_EQ(listed[name].value("FileFunction", ""), function);
        const bool copper = row.type == k_lt_cpu || row.type == k_lt_cpl;
        if (copper || !function.empty()) {
            EXPECT_EQ(function, row.function);
            typed += function == row.function;
        }
        if (function == row.function)
            EXPECT_EQ(attribute(text, "FilePolarity"), row.negative ? "Negative" : "Positive");
    }
    // Most layers are typed by the import: the copper, mask, legend and paste layers at least.
    EXPECT_GE(typed, 6);
}

const char* const k_board_names[] = {"mixtape", "arduino_uno", "core", "StickHub",
                                     "pic_programmer"};

INSTANTIATE_TEST_SUITE_P(Boards, X2AttributesBoardTest, ::testing::Range(0, 5),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return std::string(k_board_names[info.param]);
                         });

// A script's "ImportDirectory" then "Export "" Gerber All": every layer of the table is picked,
// the empty ones after the board's too. A layer without a name (and nothing to write) stops
// nothing, and an empty file of the folder leaves a named, empty layer that is written too.
TEST_F(X2AttributesBoardTest, ExportOfAllLayersRightAfterAFolderImport) {
    const fs::path board = folder.path() / "board";
    fs::create_directories(board);
    for (const char* f : {"mixtape.gtl", "mixtape.gbl", "mixtape.gto", "mixtape.txt"})
        fs::copy_file(k_data + "/tracespace/boards/8bit-mixtape/" + f, board / f);
    std::ofstream(board / "mixtape.gbp").close(); // an empty paste file
    const CString listing = ImportDirectory(board.string().c_str());
    ASSERT_FALSE(listing.IsEmpty()) << g_last_error_text.GetString();
    int named = 0;
    for (int layer = 1; layer <= 255; ++layer)
        named += layer_desc(layer).name.IsEmpty() ? 0 : 1;
    EXPECT_EQ(named, 5) << listing.GetString();
    bool empty_named = false;
    for (int layer = 1; layer <= 255; ++layer)
        if (fs::path(layer_desc(layer).name.GetString()).filename() == "mixtape.gbp") {
            empty_named = true;
            EXPECT_FALSE(layer_has_data(layer));
        }
    EXPECT_TRUE(empty_named) << listing.GetString();

    const fs::path out = folder.path() / "out";
    fs::create_directories(out);
    const fs::path before = fs::current_path();
    fs::current_path(out);
    const bool ok = Export("", "Gerber", "All");
    fs::current_path(before);
    ASSERT_TRUE(ok) << g_last_error_text.GetString();
    EXPECT_EQ(g_last_error_code, 0);
    for (const char* f : {"mixtape.gtl", "mixtape.gbl", "mixtape.gto", "mixtape.gbp"})
        EXPECT_TRUE(fs::exists(out / f)) << f;
    // The empty layer's file is a whole Gerber file without a single draw.
    const std::string paste = read_all(out / "mixtape.gbp");
    EXPECT_NE(paste.find("M02*"), std::string::npos) << paste;
}

} // namespace
