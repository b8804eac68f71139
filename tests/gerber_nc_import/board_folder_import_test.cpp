// Every board folder of the shared test data imported as a fabricator imports a board: the whole
// folder at once (import_directory), from a read-only copy, with an interactive user who would
// answer No to any question. Nothing may be written into the folder, no question may be asked,
// and every file's layer takes the type, side and polarity its board's own description gives:
// the tracespace boards' manifest.json, the kicad9 boards' Gerber job file (files it does not
// list: their own X2 attributes), and for a pcb-rnd board kept with the tests and gerbv's
// examples, which come with no description, a table written from each file's name and content.
// One row per file; each folder is imported once per test process (the rows of a folder share
// that import).
//
// Also a folder holding a licence, a read-me, a manifest and a PDF beside the CAM files: the CAM
// files import, the others are named once as skipped.

#include "database/DCODE_TRANSCODER.h"
#include "database/LYDESC.h"
#include "database/element_counts.h"
#include "database/layer_types.h"
#include "foundation/APP_SETTINGS.h"
#include "foundation/messages.h"
#include "gerber_nc_import/import_entry_points.h"
#include "layers_dcodes/TRANSCODE_REPORT.h"
#include "platform/settings_folder.h"
#include "support/foundation_test_folder.h"
#include "support/foundation_units_scope.h"
#include "support/nc_import_env.h"
#include "support/zip_writer.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "support/checkout_paths.h"
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

const fs::path k_data(QUILLON_TESTDATA_DIR);
// Boards kept with the tests: "tests/<folder>/data/<board>" names one.
const fs::path k_source(QUILLON_SOURCE_DIR);

// Where a row's folder lies: the shared test data, or the boards kept with the tests.
fs::path source_folder(const std::string& folder) {
    return folder.rfind("tests/", 0) == 0 ? k_source / folder : k_data / folder;
}

// The side a layer type belongs to, as the boards' descriptions name it.
std::string side_of(int type) {
    switch (type) {
    case k_lt_cpu:
    case k_lt_sku:
    case k_lt_msu:
    case k_lt_spu:
        return "top";
    case k_lt_cpl:
    case k_lt_skl:
    case k_lt_msl:
    case k_lt_spl:
        return "bottom";
    default:
        return "all";
    }
}

struct Row {
    std::string folder; // relative to the shared test data
    std::string file;
    int type;
    std::string side;
    bool negative;
    std::string source; // where the expectation comes from
};

void PrintTo(const Row& r, std::ostream* os) {
    *os << r.folder << "/" << r.file;
}

// --- tracespace: manifest.json gives each layer's side and type --------------------------------

std::vector<Row> tracespace_rows() {
    const std::map<std::string, int> types = {
        {"top copper", k_lt_cpu},      {"bottom copper", k_lt_cpl},
        {"top soldermask", k_lt_msu},  {"bottom soldermask", k_lt_msl},
        {"top silkscreen", k_lt_sku},  {"bottom silkscreen", k_lt_skl},
        {"top solderpaste", k_lt_spu}, {"bottom solderpaste", k_lt_spl},
        {"all drill", k_lt_dri},       {"all outline", k_lt_bol}};
    std::vector<Row> rows;
    for (const char* board : {"8bit-mixtape", "arduino-uno", "core"}) {
        const std::string folder = std::string("tracespace/boards/") + board;
        const nlohmann::json manifest =
            nlohmann::json::parse(read_whole_file((k_data / folder / "manifest.json").string()));
        for (const auto& layer : manifest.at("layers")) {
            const std::string side = layer.at("side");
            const std::string key = side + " " + layer.at("type").get<std::string>();
            const auto it = types.find(key);
            rows.push_back({folder, layer.at("name"), it == types.end() ? -1 : it->second, side,
                            false, "manifest.json: " + key});
        }
    }
    return rows;
}

// --- kicad9: the Gerber job file lists each layer's function and polarity ----------------------

std::vector<Row> kicad_rows() {
    // The functions of KiCad's job files as this program's layer types: written here, not
    // parsed by the code under test.
    const std::map<std::string, std::pair<int, std::string>> types = {
        {"Copper,L1,Top", {k_lt_cpu, "top"}},
        {"Copper,L2,Bot", {k_lt_cpl, "bottom"}},
        {"SolderPaste,Top", {k_lt_spu, "top"}},
        {"SolderPaste,Bot", {k_lt_spl, "bottom"}},
        {"Legend,Top", {k_lt_sku, "top"}},
        {"Legend,Bot", {k_lt_skl, "bottom"}},
        {"SolderMask,Top", {k_lt_msu, "top"}},
        {"SolderMask,Bot", {k_lt_msl, "bottom"}},
        {"Profile", {k_lt_bol, "all"}},
        {"Glue,Top", {k_lt_oth, "all"}},
        {"Glue,Bot", {k_lt_oth, "all"}},
        {"Other,User", {k_lt_oth, "all"}},
        {"AssemblyDrawing,Top", {k_lt_oth, "all"}},
        {"AssemblyDrawing,Bot", {k_lt_oth, "all"}}};
    std::vector<Row> rows;
    const auto job_rows = [&](const std::string& folder, const std::string& job) {
        const nlohmann::json files = nlohmann::json::parse(
            read_whole_file((source_folder(folder) / job).string()))["FilesAttributes"];
        for (const auto& f : files) {
            const std::string function = f.at("FileFunction");
            const auto it = types.find(function);
            rows.push_back({folder, f.at("Path"), it == types.end() ? -1 : it->second.first,
                            it == types.end() ? "?" : it->second.second,
                            f.at("FilePolarity") == "Negative", job + ": " + function});
        }
    };
    // A KiCad 6 plot kept with the application tests, beside its outline as DXF (no reader in
    // these tests: skipped) and a list of net names.
    job_rows("tests/app/data/kicad_ecc83", "ecc83-pp.gbrjob");
    rows.push_back({"tests/app/data/kicad_ecc83", "ecc83-pp.drl", k_lt_dri, "all", false,
                    "; #@! TF.FileFunction,MixedPlating,1,2"});
    for (const char* board : {"pic_programmer", "StickHub"}) {
        const std::string folder = std::string("kicad9/") + board + "/gerber";
        const std::string job = std::string(board) + "-job.gbrjob";
        job_rows(folder, job);
        // The files the job file leaves out say what they are themselves.
        const std::string b(board);
        rows.push_back(
            {folder, b + ".drl", k_lt_dri, "all", false, "; #@! TF.FileFunction,MixedPlating,1,2"});
        for (const char* other : {"-F_Courtyard.gbr", "-B_Courtyard.gbr", "-Margin.gbr"})
            rows.push_back(
                {folder, b + other, k_lt_oth, "all", false, "%TF.FileFunction,Other,User*%"});
    }
    return rows;
}

// --- pcb-rnd: a small board exported by pcb-rnd 3.0.6, under the names it writes -------------
// (scripts/make_pcb_rnd_board_fixture.sh); the files carry no attributes, so the names alone
// tell what each layer is. The board's own tiny.pcb lies beside them, as a pcb-rnd user hands
// the folder over.

std::vector<Row> pcb_rnd_rows() {
    const struct {
        const char* file;
        int type;
    } files[] = {
        {"tiny.top.copper.none.3.gbr", k_lt_cpu},
        {"tiny.intern.copper.none.5.gbr", k_lt_sig},
        {"tiny.bottom.copper.none.8.gbr", k_lt_cpl},
        {"tiny.top.mask.none.2.gbr", k_lt_msu},
        {"tiny.bottom.mask.none.9.gbr", k_lt_msl},
        {"tiny.top.paste.none.0.gbr", k_lt_spu},
        {"tiny.bottom.paste.none.11.gbr", k_lt_spl},
        {"tiny.top.silk.none.1.gbr", k_lt_sku},
        {"tiny.bottom.silk.none.10.gbr", k_lt_skl},
        {"tiny.global.boundary.uroute.7.gbr", k_lt_bol},
        {"tiny.global.virtual.pdrill.none.gbr", k_lt_dri},
        {"tiny.global.virtual.udrill.none.gbr", k_lt_nth},
        {"tiny.logical.virtual.fab.none.gbr", k_lt_oth},
        {"tiny.plated.cnc", k_lt_dri},
        {"tiny.unplated.cnc", k_lt_nth},
    };
    std::vector<Row> rows;
    for (const auto& f : files)
        rows.push_back({"tests/gerber_nc_import/data/pcb_rnd_board", f.file, f.type,
                        side_of(f.type), false, "pcb-rnd's name for the layer"});
    return rows;
}

// --- gerbv's examples: no description, so a table from the files' names and contents ---------

struct GerbvFile {
    const char* folder;
    const char* file;
    int type;
    bool negative;
    const char* why;
};

const GerbvFile k_gerbv[] = {
    {"hellboard", "hellboard.front.gbr", k_lt_cpu, false, "gEDA pcb front copper"},
    {"hellboard", "hellboard.back.gbr", k_lt_cpl, false, "gEDA pcb back copper"},
    {"hellboard", "hellboard.group1.gbr", k_lt_sig, false, "gEDA pcb inner group"},
    {"hellboard", "hellboard.group2.gbr", k_lt_sig, false, "gEDA pcb inner group"},
    {"hellboard", "hellboard.fab.gbr", k_lt_oth, false, "gEDA pcb fabrication drawing"},
    {"hellboard", "hellboard.plated-drill.cnc", k_lt_dri, false, "gEDA pcb plated drill"},
    {"numpres", "numpres.pcb.output_componentmask.grb", k_lt_msu, true,
     "gEDA pcb component-side mask, %IPNEG*%"},
    {"numpres", "numpres.pcb.output_soldermask.grb", k_lt_msl, true,
     "gEDA pcb solder-side mask, %IPNEG*%"},
    {"numpres", "numpres.pcb.output_componentsilk.grb", k_lt_sku, false,
     "gEDA pcb component-side silk"},
    {"numpres", "numpres.pcb.output_group1.grb", k_lt_sig, false, "gEDA pcb copper group"},
    {"numpres", "numpres.pcb.output_group2.grb", k_lt_sig, false, "gEDA pcb copper group"},
    {"numpres", "numpres.pcb.output_plated-drill.grb", k_lt_dri, false,
     "gEDA pcb plated drill (an NC program)"},
    {"numpres", "numpres.pcb.output_unplated-drill.grb", k_lt_nth, false,
     "gEDA pcb unplated drill (an NC program)"},
    {"orcad", "rs232_cm.top", k_lt_cpu, false, "OrCAD top"},
    {"orcad", "rs232_cm.bot", k_lt_cpl, false, "OrCAD bottom"},
    {"orcad", "rs232_cm.smt", k_lt_msu, false, "OrCAD solder mask top"},
    {"orcad", "rs232_cm.smb", k_lt_msl, false, "OrCAD solder mask bottom"},
    {"orcad", "rs232_cm.sst", k_lt_sku, false, "OrCAD silkscreen top"},
    {"orcad", "rs232_cm.ssb", k_lt_skl, false, "OrCAD silkscreen bottom"},
    {"orcad", "rs232_cm.ast", k_lt_oth, false, "OrCAD assembly top"},
    {"orcad", "rs232_cm.asb", k_lt_oth, false, "OrCAD assembly bottom"},
    {"orcad", "rs232_cm.drd", k_lt_dri, false, "OrCAD drill drawing: the name table's DRD"},
    {"orcad", "thruhole.tap", k_lt_dri, false, "OrCAD drill tape"},
    {"protel-pnp", "SE_SG_IF_V2.GTL", k_lt_cpu, false, "Protel top copper"},
    {"protel-pnp", "SE_SG_IF_V2.GBL", k_lt_cpl, false, "Protel bottom copper"},
    {"protel-pnp", "SE_SG_IF_V2.GTO", k_lt_sku, false, "Protel top overlay"},
    {"protel-pnp", "SE_SG_IF_V2.GBO", k_lt_skl, false, "Protel bottom overlay"},
    {"protel-pnp", "SE_SG_IF_V2.GTS", k_lt_msu, false, "Protel top solder mask"},
    {"protel-pnp", "SE_SG_IF_V2.GBS", k_lt_msl, false, "Protel bottom solder mask"},
    {"protel-pnp", "SE_SG_IF_V2.GD1", k_lt_gd1, false, "Protel drill drawing: abbreviation GD1"},
    {"protel-pnp", "SE_SG_IF_V2.GM1", k_lt_oth, false, "Protel mechanical 1"},
    {"protel-pnp", "SE_SG_IF_V2.GM2", k_lt_oth, false, "Protel mechanical 2"},
    {"protel-pnp", "SE_SG_IF_V2.TXT", k_lt_dri, false, "Protel NC drill (M48)"},
    {"nollezappare", "ThruHolePlated.ncd", k_lt_dri, false, "plated through holes"},
    {"thermal", "bpB.GP1", k_lt_p01, false, "Protel plane 1"},
    {"thermal", "dsp.GP1", k_lt_p01, false, "Protel plane 1"},
    {"pick-and-place", "LED.frontsilk.gbr", k_lt_sku, false, "gEDA pcb front silk"},
    {"polarity", "6_vbat.gbr", k_lt_sig, true, "%IPNEG*%"},
    {"eaglecad1", "top-cop.gbx", k_lt_sig, false, "a name no table knows"},
    {"uwe", "example.gbr", k_lt_sig, false, "a name no table knows"},
    {"uwe", "mail.txt", k_lt_sig, false, "a mail quoting a Gerber file: its content is Gerber"},
    {"nollezappare", "EtchLayer2Bottom.gdo", k_lt_cpl, false, "VeriBest bottom etch"},
    {"nollezappare", "AssemblyTop.gdo", k_lt_oth, false, "VeriBest assembly drawing"},
    {"protel-pnp", "SE_SG_IF_V2.GG1", k_lt_sig, false, "Protel drill guide: no type of ours"},
    {"dan", "top.gbx", k_lt_cpu, false, "the keyword TOP"},
    {"dan", "top_sr.gbx", k_lt_sig, false, "a side without a function"},
    {"Mentor-BoardStation", "artwork_1.grb", k_lt_sig, false, "a name no table knows"},
    {"am-test", "am-test.gbx", k_lt_sig, false, "a name no table knows"},
    {"cslk", "cslk.gbx", k_lt_sig, false, "a name no table knows"},
    {"exposure", "example.grb", k_lt_sig, false, "a name no table knows"},
    {"amacro-ref", "1.grb", k_lt_sig, false, "a name no table knows"},
    {"amacro-ref", "full-ex.grb", k_lt_sig, false, "a name no table knows"},
    {"amacro-ref", "gerbv_am_expression_bug.ger", k_lt_sig, false, "a name no table knows"},
    {"amacro-ref", "jj1.grb", k_lt_sig, false, "a name no table knows"},
    {"amacro-ref", "limit-ex.grb", k_lt_sig, false, "a name no table knows"},
    {"amacro-ref", "stp0.grb", k_lt_sig, false, "a name no table knows"},
    {"amacro-ref", "jj1.drl", k_lt_dri, false, "an NC drill program, .drl"},
    {"jj", "l1-1.grb", k_lt_sig, false, "a name no table knows"},
    {"jj", "l1-2.grb", k_lt_sig, false, "a name no table knows"},
    {"jj", "l1-3.grb", k_lt_sig, false, "a name no table knows"},
    {"jj", "l1-orig.grb", k_lt_sig, false, "a name no table knows"},
    {"ekf", "l1.off", k_lt_sig, false, "RS-274D with the folder's aperture list"},
    {"trailing", "cd1r2.1_sieb0.off", k_lt_sig, false, "a name no table knows"},
    {"trailing", "cd1r2.1_sieb1.off", k_lt_sig, false, "a name no table knows"},
    {"ekf2", "d1.grb", k_lt_sig, false, "a name no table knows"},
    {"ekf2", "gnd.grb", k_lt_sig, false, "a name no table knows"},
    {"ekf2", "l0.grb", k_lt_sig, false, "a name no table knows"},
    {"ekf2", "l1.grb", k_lt_sig, false, "a name no table knows"},
    {"ekf2", "l2.grb", k_lt_sig, false, "a name no table knows"},
    {"ekf2", "l3.grb", k_lt_sig, false, "a name no table knows"},
    {"ekf2", "l4.grb", k_lt_sig, false, "a name no table knows"},
    {"ekf2", "l5.grb", k_lt_sig, false, "a name no table knows"},
    {"ekf2", "pow.grb", k_lt_sig, false, "a name no table knows"},
    {"ekf2", "pow3.grb", k_lt_sig, false, "a name no table knows"},
    {"ekf2", "resplan.grb", k_lt_sig, false, "a name no table knows"},
    {"ekf2", "sieb0.grb", k_lt_sig, false, "a name no table knows"},
    {"ekf2", "sieb1.grb", k_lt_sig, false, "a name no table knows"},
    {"ekf2", "stp0.grb", k_lt_sig, false, "a name no table knows"},
    {"ekf2", "stp1.grb", k_lt_sig, false, "a name no table knows"},
    {"ekf2", "drill0.exc", k_lt_dri, false, "an NC drill program"},
    {"ekf2", "drill1.exc", k_lt_dri, false, "an NC drill program"},
    {"ekf2", "drill20.exc", k_lt_dri, false, "an NC drill program"},
    {"ekf2", "drill30.exc", k_lt_dri, false, "an NC drill program"},
};

std::vector<Row> gerbv_rows() {
    std::vector<Row> rows;
    for (const GerbvFile& f : k_gerbv)
        rows.push_back({std::string("gerbv/example/") + f.folder, f.file, f.type, side_of(f.type),
                        f.negative, f.why});
    return rows;
}

std::vector<Row> all_rows() {
    std::vector<Row> rows = tracespace_rows();
    for (std::vector<Row> more : {kicad_rows(), pcb_rnd_rows(), gerbv_rows()})
        rows.insert(rows.end(), more.begin(), more.end());
    return rows;
}

// Whether a Gerber or drill file draws anything: a Gerber operation (D01, D03, a region), or, in
// a file without one, a drill coordinate line. Read here by hand, apart from the readers.
bool holds_drawing(const std::string& path) {
    const std::string text = read_whole_file(path);
    for (const char* op : {"D01*", "D03*", "D1*", "D3*", "G36*"})
        if (text.find(op) != std::string::npos)
            return true;
    for (size_t at = 0; at < text.size();) {
        if (text[at] == 'X' || text[at] == 'Y')
            return true;
        const size_t end = text.find('\n', at);
        if (end == std::string::npos)
            break;
        at = end + 1;
    }
    return false;
}

// --- one import per folder ------------------------------------------------------------------

// A folder's listing: every entry below it with its size and time, to find anything written.
std::map<std::string, std::string> listing(const fs::path& folder) {
    std::map<std::string, std::string> out;
    for (const auto& e : fs::recursive_directory_iterator(folder)) {
        std::error_code ec;
        const auto size = e.is_regular_file() ? fs::file_size(e.path(), ec) : 0;
        out[fs::relative(e.path(), folder).string()] =
            std::to_string(size) + " " +
            std::to_string(fs::last_write_time(e.path(), ec).time_since_epoch().count());
    }
    return out;
}

void set_tree_permissions(const fs::path& root, bool writable) {
    const auto dir =
        writable ? fs::perms::owner_all : fs::perms::owner_read | fs::perms::owner_exec;
    const auto file =
        writable ? fs::perms::owner_read | fs::perms::owner_write : fs::perms::owner_read;
    std::error_code ec;
    for (const auto& e : fs::recursive_directory_iterator(root, ec))
        fs::permissions(e.path(), e.is_directory() ? dir : file, ec);
    fs::permissions(root, dir, ec);
}

// The read-only copies of one test process, removed at its end.
struct Copies {
    fs::path root;
    Copies() {
        std::string pattern = (fs::temp_directory_path() / "quillon-board-folders-XXXXXX").string();
        if (::mkdtemp(pattern.data()))
            root = pattern;
    }
    ~Copies() {
        if (root.empty())
            return;
        set_tree_permissions(root, true);
        std::error_code ec;
        fs::remove_all(root, ec);
    }
};

Copies& copies() {
    static Copies c;
    return c;
}

struct Layer {
    int type = -1;
    bool negative = false;
    bool has_data = false;
    int board_layer = 0;
};

struct FolderResult {
    bool ok = false;
    bool untouched = false;
    std::string written;
    std::vector<std::string> questions;
    std::string status;
    std::string report;                  // what the import added to the program's report
    std::map<std::string, Layer> layers; // by layer name (the file's name)
};

// The copy of a shared folder under the name `as`, with `extra` files added, made read-only.
fs::path read_only_copy(const std::string& folder, const std::string& as,
                        const std::map<std::string, std::string>& extra) {
    const fs::path to = copies().root / as;
    fs::create_directories(to.parent_path());
    fs::copy(source_folder(folder), to, fs::copy_options::recursive);
    for (const auto& [name, bytes] : extra)
        std::ofstream(to / name, std::ios::binary) << bytes;
    set_tree_permissions(to, false);
    return to;
}

class BoardFolderImport : public NcImportEnv {
protected:
    void SetUp() override {
        NcImportEnv::SetUp();
        ASSERT_FALSE(copies().root.empty()) << "no temporary folder";
        // The program's own settings folder, and its default report setting: the report of an
        // import must not land in the folder read.
        saved_cfg_ = g_cfg_folder;
        g_cfg_folder = (copies().root / "program").c_str();
        g_app_settings.set(settings_field::transcode_report_mode,
                           APP_SETTINGS().get(settings_field::transcode_report_mode));
        // A user who is there to answer, with each box's default button.
        g_verbosity = 1;
    }
    void TearDown() override {
        g_cfg_folder = saved_cfg_;
        NcImportEnv::TearDown();
    }

    // Imports the read-only copy of the folder once per process; later calls give the result.
    const FolderResult& imported(const std::string& folder,
                                 const std::map<std::string, std::string>& extra = {}) {
        static std::map<std::string, FolderResult> results;
        // One copy for each set of extra files, its folder named after them (not by them: a
        // name in the path would show in the status).
        std::string key = folder + (extra.empty() ? "" : "+extra");
        for (const auto& [name, bytes] : extra)
            for (const char c : name)
                key += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
        const auto found = results.find(key);
        if (found != results.end())
            return found->second;
        FolderResult& r = results[key];
        const fs::path copy = read_only_copy(folder, key, extra);
        const auto before = listing(copy);
        const std::string report_path = program_transcode_report_path().str();
        const auto report_text = [&report_path] {
            return fs::exists(report_path) ? read_whole_file(report_path) : std::string();
        };
        const size_t report_before = report_text().size();
        r.ok = import_directory(CString(copy.c_str()));
        r.status = g_status_text.str();
        r.report = report_text().substr(report_before);
        const auto after = listing(copy);
        r.untouched = before == after;
        for (const auto& [name, what] : after)
            if (before.find(name) == before.end() || before.at(name) != what)
                r.written += " " + name;
        for (const auto& box : sink.boxes)
            r.questions.push_back(box.text.str());
        for (int layer = 1; layer <= 255; ++layer) {
            const LYDESC& d = layer_desc(layer);
            if (d.name.IsEmpty())
                continue;
            Layer& l = r.layers[fs::path(d.name.str()).filename().string()];
            l.type = d.type;
            l.negative = (d.state & LAYER_NEGATIVE) != 0;
            l.has_data = layer_has_data(layer);
            l.board_layer = d.bnum;
        }
        return r;
    }

    UnitsScope units{1000, 0};
    CString saved_cfg_;
};

class BoardFolderRows : public BoardFolderImport, public ::testing::WithParamInterface<Row> {};

TEST_P(BoardFolderRows, LayerHasTheTypeSideAndPolarityOfItsBoard) {
    const Row& row = GetParam();
    ASSERT_NE(row.type, -1) << "no type for " << row.source;
    const FolderResult& r = imported(row.folder);
    const auto it = r.layers.find(row.file);
    // A file that draws nothing (KiCad writes its empty paste, glue and user layers) leaves no
    // layer with data behind.
    if (!holds_drawing((source_folder(row.folder) / row.file).string())) {
        EXPECT_TRUE(it == r.layers.end() || !it->second.has_data) << row.file << " draws nothing";
        return;
    }
    ASSERT_NE(it, r.layers.end()) << row.file << " was not imported; status: " << r.status;
    EXPECT_TRUE(it->second.has_data) << row.file;
    EXPECT_EQ(layer_type_abbrev(it->second.type).str(), layer_type_abbrev(row.type).str())
        << row.source;
    EXPECT_EQ(side_of(it->second.type), row.side) << row.source;
    EXPECT_EQ(it->second.negative, row.negative) << row.source;
}

INSTANTIATE_TEST_SUITE_P(SharedBoards, BoardFolderRows, ::testing::ValuesIn(all_rows()),
                         [](const ::testing::TestParamInfo<Row>& info) {
                             std::string name = info.param.folder + "_" + info.param.file;
                             for (char& c : name)
                                 if (!std::isalnum(static_cast<unsigned char>(c)))
                                     c = '_';
                             return name;
                         });

std::vector<std::string> all_folders() {
    std::vector<std::string> folders;
    for (const Row& r : all_rows())
        if (std::find(folders.begin(), folders.end(), r.folder) == folders.end())
            folders.push_back(r.folder);
    return folders;
}

class BoardFolders : public BoardFolderImport, public ::testing::WithParamInterface<std::string> {};

// The boards of the CAD tools import without a single question. Among gerbv's examples, files
// that are damaged on purpose ask their reader's questions (an arc whose ends lie on different
// radii, a statement without its '*'); none is ever asked about a file's kind.
TEST_P(BoardFolders, ImportWithoutAQuestionAndWriteNothingIntoTheFolder) {
    const FolderResult& r = imported(GetParam());
    EXPECT_TRUE(r.ok) << r.status;
    EXPECT_TRUE(r.untouched) << "written into the folder read:" << r.written;
    EXPECT_EQ(r.status.rfind("Imported: \"", 0), 0u) << r.status;
    if (GetParam().rfind("gerbv/", 0) != 0) {
        EXPECT_TRUE(r.questions.empty()) << r.questions.front();
    }
    for (const std::string& q : r.questions)
        EXPECT_EQ(q.find("Unknown file type"), std::string::npos) << q;
}

INSTANTIATE_TEST_SUITE_P(SharedBoards, BoardFolders, ::testing::ValuesIn(all_folders()),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                             std::string name = info.param;
                             for (char& c : name)
                                 if (!std::isalnum(static_cast<unsigned char>(c)))
                                     c = '_';
                             return name;
                         });

// The copper of a board stacks from the top down in its board layer numbers, whatever order
// the folder lists its files in: the top copper lowest, the bottom copper highest.
TEST_P(BoardFolders, CopperLayersStackFromTheTopDown) {
    const FolderResult& r = imported(GetParam());
    int top = -1, bottom = -1, inner_low = 256, inner_high = -1;
    for (const auto& [name, layer] : r.layers) {
        if (!layer.has_data)
            continue;
        if (layer.type == k_lt_cpu)
            top = layer.board_layer;
        else if (layer.type == k_lt_cpl)
            bottom = layer.board_layer;
        else if (is_copper_type(layer.type)) {
            inner_low = std::min(inner_low, layer.board_layer);
            inner_high = std::max(inner_high, layer.board_layer);
        }
    }
    if (top < 0 || bottom < 0)
        return; // no outer copper pair to stack
    EXPECT_LT(top, bottom);
    if (inner_high >= 0) {
        EXPECT_LT(top, inner_low);
        EXPECT_LT(inner_high, bottom);
    }
}

// A board folder as it is often handed over: the CAM files with a licence, a read-me, the
// manifest and a PDF drawing. The CAM files import; the others are named once, without a box.
TEST_F(BoardFolderImport, FilesOfNoKnownKindBesideTheBoardAreNamedAsSkipped) {
    const FolderResult& r = imported(
        "tracespace/boards/arduino-uno",
        {{"README.md", "# Arduino Uno\n\nGerber files of the board.\n"},
         {"drawing.pdf", "%PDF-1.4\n1 0 obj << /Type /Catalog >> endobj\ntrailer << >>\n%%EOF\n"}});
    EXPECT_TRUE(r.ok) << r.status;
    EXPECT_TRUE(r.untouched) << "written into the folder read:" << r.written;
    EXPECT_TRUE(r.questions.empty()) << r.questions.front();
    EXPECT_EQ(r.layers.size(), 7u);
    for (const auto& [name, layer] : r.layers)
        EXPECT_TRUE(layer.has_data) << name;
    EXPECT_NE(r.status.find("4 files skipped (no known type): "), std::string::npos) << r.status;
    // The program's report (not the folder) lists them too, by their paths.
    std::map<std::string, int> reported;
    std::istringstream report(r.report);
    const std::string mark = "Skipped (no known type): ";
    for (std::string line; std::getline(report, line);) {
        if (!line.empty() && line.back() == '\r') // the report's lines end in CR LF
            line.pop_back();
        if (line.rfind(mark, 0) == 0)
            ++reported[fs::path(line.substr(mark.size())).filename().string()];
    }
    const std::map<std::string, int> expected = {
        {"LICENSE", 1}, {"README.md", 1}, {"drawing.pdf", 1}, {"manifest.json", 1}};
    EXPECT_EQ(reported, expected) << r.report;
    for (const auto& [skipped, n] : expected)
        EXPECT_NE(r.status.find(skipped), std::string::npos) << skipped << ": " << r.status;
}

// An archive beside a board's files (KiCad writes its ODB++ job as one) is not opened by the
// folder import, and says so: in the status line and the report, beside the skipped files.
TEST_F(BoardFolderImport, AnArchiveBesideTheBoardIsNamedAsNotRead) {
    const FolderResult& r = imported("tracespace/boards/arduino-uno",
                                     {{"odb.zip", std::string("PK\x03\x04", 4) + "not opened"}});
    EXPECT_TRUE(r.ok) << r.status;
    EXPECT_TRUE(r.untouched) << "written into the folder read:" << r.written;
    EXPECT_EQ(r.layers.size(), 7u);
    EXPECT_NE(r.status.find("; One archive not read (import an archive on its own): odb.zip"),
              std::string::npos)
        << r.status;
    EXPECT_NE(r.report.find("Not read (an archive, imported on its own): "), std::string::npos)
        << r.report;
    EXPECT_NE(r.report.find("odb.zip"), std::string::npos) << r.report;
}

// A drill program with its tools and no hits, beside files that bring data, leaves no element:
// the folder import names it (the status line and the report), as it names the skipped files.
TEST_F(BoardFolderImport, AFileThatBroughtNothingIsNamed) {
    const FolderResult& r = imported("tracespace/boards/arduino-uno",
                                     {{"empty.drl", "M48\nINCH\nT01C0.0300\n%\nT01\nM30\n"}});
    EXPECT_TRUE(r.ok) << r.status;
    EXPECT_TRUE(r.untouched) << "written into the folder read:" << r.written;
    EXPECT_NE(r.status.find("; One file read without a single element: empty.drl"),
              std::string::npos)
        << r.status;
    EXPECT_NE(r.report.find("Read without a single element: "), std::string::npos) << r.report;
    EXPECT_NE(r.report.find("empty.drl"), std::string::npos) << r.report;
    // The board's own files are not named.
    EXPECT_EQ(r.status.find(".drl,"), std::string::npos) << r.status;
    EXPECT_EQ(r.status.find(", empty.drl"), std::string::npos) << r.status;
}

// The folders inside a board folder are not read by its import, and those an import of their
// own would read are named, as its archives are (an ODB++ job as a tar archive too): in the status
// line and the report on success (an older release of the board below the new one), in the error
// when the folder holds nothing to read itself (KiCad's board folder, whose Gerber files lie in
// "gerber" beside its ODB++ archive; its IPC-2581 file and netlist have no reader in these tests).
// Hidden folders and folders of no known file are not named.
TEST_F(BoardFolderImport, FoldersInsideTheBoardFolderAreNamedAsNotRead) {
    const std::string gerber = read_whole_file(
        (source_folder("tracespace/boards/arduino-uno") / "arduino-uno.cmp").string());
    const fs::path board = copies().root / "with_folders";
    fs::copy(source_folder("tracespace/boards/arduino-uno"), board, fs::copy_options::recursive);
    for (const char* sub : {"older", ".git", "docs"})
        fs::create_directories(board / sub);
    std::ofstream(board / "older" / "arduino-uno.cmp", std::ios::binary) << gerber;
    std::ofstream(board / ".git" / "arduino-uno.cmp", std::ios::binary) << gerber;
    std::ofstream(board / "docs" / "notes.txt") << "a text\n";
    std::ofstream(board / "odb.tgz", std::ios::binary) << std::string("\x1f\x8b\x08\0", 4);
    set_tree_permissions(board, false);
    const auto before = listing(board);
    const std::string report_path = program_transcode_report_path().str();
    const size_t report_before = fs::exists(report_path) ? fs::file_size(report_path) : 0;
    ASSERT_TRUE(import_directory(CString(board.c_str()))) << g_last_error_text.str();
    const std::string status = g_status_text.str();
    EXPECT_NE(status.find("; One archive not read (import an archive on its own): odb.tgz; One "
                          "folder not read (import a folder on its own): older"),
              std::string::npos)
        << status;
    EXPECT_EQ(status.find(".git"), std::string::npos) << status;
    EXPECT_EQ(status.find("docs"), std::string::npos) << status;
    const std::string report = read_whole_file(report_path).substr(report_before);
    EXPECT_NE(
        report.find("Not read (a folder, imported on its own): " + (board / "older").string()),
        std::string::npos)
        << report;
    EXPECT_EQ(highest_layer_in_use(), 7) << "the folder's own seven files only";
    EXPECT_EQ(listing(board), before);

    clear_database(true, true);
    const fs::path kicad = read_only_copy("kicad9/StickHub", "kicad_board", {});
    g_last_error_text.Empty();
    EXPECT_FALSE(import_directory(CString(kicad.c_str())));
    EXPECT_NE(g_last_error_text.str().find("One archive not read (import an archive on its own): "
                                           "StickHub.zip; One folder not read (import a folder "
                                           "on its own): gerber"),
              std::string::npos)
        << g_last_error_text.str();
}

// The pcb-rnd board's own design file lies beside its exports: it is named as skipped and
// stops nothing.
TEST_F(BoardFolderImport, TheDesignFileBesideAPcbRndExportIsNamedAsSkipped) {
    const FolderResult& r = imported("tests/gerber_nc_import/data/pcb_rnd_board");
    EXPECT_TRUE(r.ok) << r.status;
    EXPECT_NE(r.status.find("One file skipped (no known type): tiny.pcb"), std::string::npos)
        << r.status;
    EXPECT_EQ(r.layers.count("tiny.pcb"), 0u);
}

// A board folder imported a second time into the same job (to compare two releases, say): its
// drill file spans the board's two copper layers, not two of the job's four, so it stays a
// through-hole drill layer both times.
TEST_F(BoardFolderImport, ABoardImportedTwiceKeepsItsThroughHoleDrill) {
    const fs::path copy = read_only_copy("kicad9/StickHub/gerber", "twice/StickHub", {});
    for (int run = 0; run < 2; ++run)
        ASSERT_TRUE(import_directory(CString(copy.c_str()))) << g_status_text.str();
    std::vector<std::string> drills;
    for (int layer = 1; layer <= 255; ++layer) {
        const std::string name = layer_desc(layer).name.str();
        if (name.size() >= 12 && name.compare(name.size() - 12, 12, "StickHub.drl") == 0)
            drills.push_back(name.substr(0, name.size() - 12) + " " +
                             layer_type_abbrev(layer_desc(layer).type).str());
    }
    EXPECT_EQ(drills, (std::vector<std::string>{" DRI", " DRI"}));
}

// A zip archive's report: by default the program's own, never beside the archive; with "To
// Import Folder" beside the archive, not in the temporary folder it was unpacked to (removed
// with it). Either way the files passed over are named in it.
TEST_F(BoardFolderImport, AZipsReportGoesWhereTheSettingSays) {
    const std::string gerber = "%FSLAX24Y24*%%MOIN*%%ADD10C,0.01*%D10*X0Y0D03*M02*";
    for (const int mode : {2, 1}) {
        SCOPED_TRACE(mode);
        TestFolder folder;
        ASSERT_TRUE(write_test_zip(folder.file("board.zip"),
                                   {{"board-F_Cu.gbr", gerber}, {"README.md", "# board\n"}}));
        g_app_settings.set(settings_field::transcode_report_mode, uint8_t(mode));
        const std::string program_report = program_transcode_report_path().str();
        std::error_code ec;
        fs::remove(program_report, ec);
        ASSERT_TRUE(import_zip(CString(folder.file("board.zip").c_str()))) << g_status_text.str();
        EXPECT_EQ(layer_type_abbrev(layer_desc(1).type).str(), "CPU");
        const std::string beside = folder.file(k_transcode_report_file);
        const std::string report = mode == 1 ? beside : program_report;
        ASSERT_TRUE(fs::exists(report)) << report;
        EXPECT_NE(read_whole_file(report).find("Skipped (no known type): "), std::string::npos);
        EXPECT_NE(read_whole_file(report).find("README.md"), std::string::npos);
        if (mode != 1)
            EXPECT_FALSE(fs::exists(beside));
        clear_database(true, true);
        reset_all_layer_descs();
    }
}

// The program's own report in a folder (left by an earlier run that wrote it there) is never
// taken for an input file.
TEST_F(BoardFolderImport, TheProgramsOwnReportIsNoInput) {
    const FolderResult& r =
        imported("tracespace/boards/core", {{k_transcode_report_file, "Transcoding 'x'\n"}});
    EXPECT_TRUE(r.ok) << r.status;
    EXPECT_TRUE(r.questions.empty()) << r.questions.front();
    EXPECT_EQ(r.status.find(k_transcode_report_file), std::string::npos) << r.status;
    EXPECT_EQ(r.layers.count(k_transcode_report_file), 0u);
}

// The order of what types a layer: the file's own attributes, then the folder's job file, then
// the file's name.
TEST_F(BoardFolderImport, AttributesThenTheJobFileThenTheNameTypeALayer) {
    TestFolder folder;
    const std::string body = "%FSLAX24Y24*%%MOIN*%%ADD10C,0.01*%D10*X0Y0D03*M02*";
    folder.write("plain.gbr", body);
    folder.write("x2.gbr", "%TF.FileFunction,Legend,Top*%" + body);
    folder.write("board-F_Cu.gbr", body);
    folder.write("board.GBS", body);
    folder.write(
        "board-job.gbrjob",
        R"({"FilesAttributes":[)"
        R"({"Path":"plain.gbr","FileFunction":"SolderMask,Bot","FilePolarity":"Negative"},)"
        R"({"Path":"x2.gbr","FileFunction":"Copper,L1,Top"},)"
        R"({"Path":"board.GBS","FileFunction":"Paste,Bot"}]})");
    ASSERT_TRUE(import_directory(CString(folder.path().c_str()))) << g_status_text.str();
    std::map<std::string, std::pair<std::string, bool>> got;
    for (int layer = 1; layer <= 4; ++layer)
        got[layer_desc(layer).name.str()] = {layer_type_abbrev(layer_desc(layer).type).str(),
                                             (layer_desc(layer).state & LAYER_NEGATIVE) != 0};
    const std::map<std::string, std::pair<std::string, bool>> expected = {
        {"plain.gbr", {"MSL", true}},       // the job file
        {"x2.gbr", {"SKU", false}},         // the file's attribute over the job file
        {"board-F_Cu.gbr", {"CPU", false}}, // the name
        {"board.GBS", {"SPL", false}},      // the job file over the name
    };
    EXPECT_EQ(got, expected);
}

} // namespace
