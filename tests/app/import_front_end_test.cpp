// Every road of an import into the real database and layer table: what a file says of its layer
// (name, type and colour, negative image, "LN"), named nets, data after M02, zip archives,
// Gerber job files and environment files, and files that find no layer. Real boards from the
// shared test data go through the document (open, save, open again) where the user's whole path
// applies.

#include "app/CTarnDoc.h"
#include "app/ShellHooks.h"
#include "app/app_state.h"
#include "app/import_run.h"
#include "database/DCODE_TABLE.h"
#include "database/ELEMENT_TABLE.h"
#include "database/LAYER_CHOOSER_BASE.h"
#include "database/LYDESC.h"
#include "database/TOOL_TABLE.h"
#include "database/element_counts.h"
#include "database/layer_sets.h"
#include "database/net_names.h"
#include "export/zip_folder.h"
#include "foundation/CFolderUtils.h"
#include "foundation/messages.h"
#include "gerber_nc_import/IMPORT_OPTIONS.h"
#include "gerber_nc_import/import_dispatch.h"
#include "gerber_nc_import/import_entry_points.h"
#include "gerber_nc_import/outside_file_names.h"
#include "support/app_shell_hooks_env.h"
#include "support/foundation_test_folder.h"
#include "support/zip_writer.h"

#include <gtest/gtest.h>

#include "support/checkout_paths.h"
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;

const std::string k_testdata = QUILLON_TESTDATA_DIR;
const std::string k_arduino = k_testdata + "/tracespace/boards/arduino-uno";

// The net texts of the job, as the net picker lists them.
struct NetList : INetPicker {
    std::set<std::string> names;
    CString current_text() const override { return CString(); }
    void reset() override { names.clear(); }
    bool add(const char* text) override {
        names.insert(text);
        return true;
    }
    bool select(const char*) override { return false; }
};

std::set<std::string> job_nets() {
    NetList list;
    fill_net_picker(list);
    for (const char* special : {"?", "<Several>", "N/C"})
        list.names.erase(special);
    return list.names;
}

// Elements of each layer in use: the measure of "the same data" between two roads.
std::map<int, int> layer_counts() {
    std::map<int, int> counts;
    for (int layer = 1; layer <= highest_layer_in_use(); ++layer)
        counts[layer] =
            count_elements_limited(3, LAYER_CHOOSER_BASE::range_of(layer, layer), 1 << 30);
    return counts;
}

std::string descriptor(int layer) {
    const LYDESC& d = layer_desc(layer);
    return std::string(d.name.GetString()) + " type " + std::to_string(d.type) + " colour " +
           std::to_string(d.colour) + (d.is_negative() ? " negative" : "");
}

// A small X2 file: what it says of its layer, and nets by name and by number.
const char* const k_x2_mask = "%FSLAX26Y26*%\n%MOMM*%\n%TF.FileFunction,Soldermask,Top*%\n"
                              "%TF.FilePolarity,Negative*%\n%LNMASKNAME*%\n%ADD10C,0.5*%\n"
                              "%TO.N,GND*%\nD10*\nX1000000Y1000000D03*\n%TO.N,1*%\n"
                              "X2000000Y1000000D03*\n%TO.N,GND*%\nX3000000Y1000000D03*\n%TD*%\n"
                              "M02*\n";

// Copper of the top side with nets by name and by number, on a positive image.
const char* const k_x2_copper = "%FSLAX26Y26*%\n%MOMM*%\n%TF.FileFunction,Copper,L1,Top*%\n"
                                "%TF.FilePolarity,Positive*%\n%ADD10C,0.5*%\n%TO.N,GND*%\nD10*\n"
                                "X1000000Y1000000D03*\n%TO.N,1*%\nX2000000Y1000000D03*\n%TD*%\n"
                                "M02*\n";

class ImportFrontEndTest : public ShellHooksEnv {
protected:
    ImportFrontEndTest() : ShellHooksEnv(true) {}
    void SetUp() override {
        ShellHooksEnv::SetUp();
        saved_settings_ = g_gerber_import_settings;
        g_app_state = 2;
        g_app_mode = APP_MODE();
        doc = std::make_unique<CTarnDoc>();
    }
    void TearDown() override {
        doc.reset();
        g_gerber_import_settings = saved_settings_;
        g_outside_data_folders.clear();
        clear_database(true, false);
        g_app_mode = APP_MODE();
        ShellHooksEnv::TearDown();
    }
    bool import(const std::string& path) { return import_run(path.c_str()); }
    // The working folders of zip imports left in the private root.
    static int zip_folders_left() {
        int n = 0;
        std::error_code ec;
        for (const auto& e : fs::directory_iterator(CFolderUtils::TempRoot(), ec))
            n += e.path().filename().string().rfind("zip", 0) == 0;
        return n;
    }
    // True once no more working folders are left than `before`. Tests running beside this one
    // unpack archives into the same temporary root for a moment, so a count above it is looked
    // at again for a few seconds before it counts as a folder this import left behind.
    static bool zip_folders_back_to(int before) {
        for (int i = 0; i < 100; ++i) {
            if (zip_folders_left() <= before)
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return false;
    }

    std::unique_ptr<CTarnDoc> doc;
    TestFolder folder;
    GERBER_IMPORT_SETTINGS saved_settings_;
};

// The layer attributes reach the layer on every road, the same way: a negative image (IPNEG and
// TF.FilePolarity), the file function's type with that type's colour, the file's name.
struct PolarityCase {
    const char* name;
    const char* file; // below the test data
    const char* road; // "open", "hook", "zip", "several"
};

class LayerAttributes : public ImportFrontEndTest,
                        public ::testing::WithParamInterface<PolarityCase> {};

TEST_P(LayerAttributes, NegativeImagesStayNegativeOnEveryRoad) {
    const PolarityCase& c = GetParam();
    const std::string path = k_testdata + "/" + c.file;
    const std::string road = c.road;
    const std::string file_name = fs::path(path).filename().string();
    if (road == "open") {
        ASSERT_TRUE(doc->OnOpenDocument(path.c_str())) << g_last_error_text.GetString();
    } else if (road == "hook") {
        ASSERT_TRUE(import(path)) << g_last_error_text.GetString();
    } else if (road == "zip") {
        const std::string archive = folder.file("one.zip");
        ASSERT_TRUE(write_test_zip(archive, {{file_name, read_whole_file(path)}}));
        ASSERT_TRUE(doc->OnOpenDocument(archive.c_str())) << g_last_error_text.GetString();
    } else {
        const std::string other = k_arduino + "/arduino-uno.gko";
        ASSERT_TRUE(doc->ImportFiles({CString(other.c_str()), CString(path.c_str())}))
            << g_last_error_text.GetString();
    }
    const int layer = highest_layer_in_use();
    ASSERT_GE(layer, 1);
    EXPECT_TRUE(layer_desc(layer).is_negative()) << descriptor(layer);
    EXPECT_EQ(std::string(layer_desc(layer).name.GetString()), file_name);
    if (layer > 1)
        EXPECT_FALSE(layer_desc(1).is_negative()) << "a positive file stays positive";
}

INSTANTIATE_TEST_SUITE_P(
    Roads, LayerAttributes,
    ::testing::Values(PolarityCase{"gerbv_image_polarity_open",
                                   "gerbv/test/inputs/test-image-polarity-1.gbx", "open"},
                      PolarityCase{"gerbv_image_polarity_hook",
                                   "gerbv/test/inputs/test-image-polarity-1.gbx", "hook"},
                      PolarityCase{"gerbv_image_polarity_zip",
                                   "gerbv/test/inputs/test-image-polarity-1.gbx", "zip"},
                      PolarityCase{"vbat_open", "gerbv/example/polarity/6_vbat.gbr", "open"},
                      PolarityCase{"vbat_several", "gerbv/example/polarity/6_vbat.gbr", "several"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ImportFrontEndTest, FileFunctionTypeColourAndNamedNetsReachTheJob) {
    folder.write("mask.gbr", k_x2_mask);
    folder.write("mask2.gbr", k_x2_mask);
    folder.write("copper.gbr", k_x2_copper);
    ASSERT_TRUE(doc->ImportFiles({CString(folder.file("mask.gbr").c_str()),
                                  CString(folder.file("mask2.gbr").c_str()),
                                  CString(folder.file("copper.gbr").c_str())}))
        << g_last_error_text.GetString();
    EXPECT_EQ(layer_desc(3).type, k_lt_cpu) << descriptor(3);
    EXPECT_FALSE(layer_desc(3).is_negative()) << descriptor(3);
    for (int layer : {1, 2}) {
        const LYDESC& d = layer_desc(layer);
        EXPECT_EQ(d.type, k_lt_msu) << descriptor(layer);
        EXPECT_EQ(d.colour, default_type_colour(k_lt_msu)) << descriptor(layer);
        EXPECT_TRUE(d.is_negative()) << descriptor(layer);
        // "LN" names the layer only when the option asks.
        EXPECT_EQ(std::string(d.name.GetString()), layer == 1 ? "mask.gbr" : "mask2.gbr");
    }
    // "GND" is a net of its own beside plain net 1, and the files share it (the net list shows
    // the nets of positive layers).
    EXPECT_EQ(job_nets(), (std::set<std::string>{"1", "GND"}));
    int32_t gnd = 0;
    ASSERT_TRUE(net_number_of_name("GND", &gnd));
    EXPECT_LT(gnd, -3) << "named nets take the job's negative numbers after the special ones";

    // Saved and opened again, the layers and nets are the same.
    const std::string saved = folder.file("mask.bin");
    ASSERT_TRUE(doc->OnSaveDocument(saved.c_str())) << g_last_error_text.GetString();
    const std::string before = descriptor(1) + "|" + descriptor(2) + "|" + descriptor(3);
    clear_database(true, false);
    ASSERT_TRUE(doc->OnOpenDocument(saved.c_str())) << g_last_error_text.GetString();
    EXPECT_EQ(descriptor(1) + "|" + descriptor(2) + "|" + descriptor(3), before);
    EXPECT_EQ(job_nets(), (std::set<std::string>{"1", "GND"}));
}

TEST_F(ImportFrontEndTest, LayerNameFromTheFileWhenTheOptionAsks) {
    g_gerber_import_settings.rs274x_flags |= 2;
    folder.write("mask.gbr", k_x2_mask);
    ASSERT_TRUE(import(folder.file("mask.gbr"))) << g_last_error_text.GetString();
    EXPECT_EQ(std::string(layer_desc(1).name.GetString()), "MASKNAME");
}

// Two real files joined into one: by the data-after-M02 option the second file's data go to a
// layer of their own (with the same elements as the file alone), stay on the same layer, or are
// left out.
struct M02Case {
    const char* name;
    uint32_t option;
    int layers;
};

class DataAfterM02 : public ImportFrontEndTest, public ::testing::WithParamInterface<M02Case> {};

TEST_P(DataAfterM02, SecondFileGoesWhereTheOptionSays) {
    const std::string a = k_testdata + "/tracespace/boards/core/core.GTL";
    const std::string b = k_testdata + "/tracespace/boards/core/core.GBL";
    ASSERT_TRUE(import(a));
    const int count_a = layer_counts()[1];
    clear_database(true, false);
    ASSERT_TRUE(import(b));
    const int count_b = layer_counts()[1];
    clear_database(true, false);
    ASSERT_GT(count_a, 0);
    ASSERT_GT(count_b, 0);

    folder.write("joined.gbr", read_whole_file(a) + read_whole_file(b));
    g_gerber_import_settings.data_after_m02 = GetParam().option;
    ASSERT_TRUE(import(folder.file("joined.gbr"))) << g_last_error_text.GetString();
    const std::map<int, int> counts = layer_counts();
    ASSERT_EQ(highest_layer_in_use(), GetParam().layers);
    if (GetParam().option == 0) {
        EXPECT_EQ(counts.at(1), count_a);
        EXPECT_EQ(counts.at(2), count_b);
        EXPECT_EQ(std::string(layer_desc(2).name.GetString()), "joined.gbr");
    } else if (GetParam().option == 1) {
        EXPECT_EQ(counts.at(1), count_a + count_b);
    } else {
        EXPECT_EQ(counts.at(1), count_a);
    }
}

INSTANTIATE_TEST_SUITE_P(Options, DataAfterM02,
                         ::testing::Values(M02Case{"new_layer", 0, 2}, M02Case{"same_layer", 1, 1},
                                           M02Case{"discard", 2, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

// A zipped real board gives the folder's layers, names and elements; the archive's working
// folder is gone afterwards.
TEST_F(ImportFrontEndTest, ZippedBoardImportsAsItsFolder) {
    ASSERT_TRUE(doc->OnOpenDocument(k_arduino.c_str())) << g_last_error_text.GetString();
    const std::map<int, int> folder_counts = layer_counts();
    std::vector<std::string> folder_layers;
    for (int layer = 1; layer <= highest_layer_in_use(); ++layer)
        folder_layers.push_back(descriptor(layer));
    ASSERT_EQ(folder_layers.size(), 7u);

    const int left_before = zip_folders_left();
    const std::string archive = folder.file("arduino.zip");
    ASSERT_TRUE(zip_folder(k_arduino.c_str(), archive.c_str()));
    ASSERT_TRUE(doc->OnOpenDocument(archive.c_str())) << g_last_error_text.GetString();
    EXPECT_EQ(layer_counts(), folder_counts);
    for (int layer = 1; layer <= highest_layer_in_use(); ++layer)
        EXPECT_EQ(descriptor(layer), folder_layers[size_t(layer - 1)]);
    // The archive's licence and manifest are passed over and named.
    EXPECT_EQ(std::string(g_status_text.GetString()),
              "Imported: \"" + archive +
                  "\"; 2 files skipped (no known type): LICENSE, manifest.json");
    EXPECT_TRUE(zip_folders_back_to(left_before));

    const std::string saved = folder.file("arduino.bin");
    ASSERT_TRUE(doc->OnSaveDocument(saved.c_str()));
    clear_database(true, false);
    ASSERT_TRUE(doc->OnOpenDocument(saved.c_str()));
    EXPECT_EQ(layer_counts(), folder_counts);
}

// Status lines of a zip import name each file inside the archive ("<archive>/<name>"), the
// drill program as well as the Gerber files, and never the working folder it was unpacked to.
TEST_F(ImportFrontEndTest, ZipImportNamesTheFilesInsideTheArchive) {
    const std::string archive = folder.file("arduino.zip");
    ASSERT_TRUE(zip_folder(k_arduino.c_str(), archive.c_str()));
    FILE* log = std::tmpfile();
    ASSERT_NE(log, nullptr);
    sink.set_stream(log);
    sink.set_echo_status(true);
    const bool opened = doc->OnOpenDocument(archive.c_str());
    sink.set_echo_status(false);
    sink.set_stream(stderr);
    std::rewind(log);
    std::string shown;
    for (int c; (c = std::fgetc(log)) != EOF;)
        shown += char(c);
    std::fclose(log);
    ASSERT_TRUE(opened) << g_last_error_text.GetString();
    for (const char* file : {"arduino-uno.cmp", "arduino-uno.drd", "arduino-uno.gko"})
        EXPECT_NE(shown.find("Imported " + archive + "/" + file), std::string::npos)
            << file << " in:\n"
            << shown;
    EXPECT_EQ(shown.find(CFolderUtils::TempRoot().string()), std::string::npos) << shown;
}

// A Gerber file with an include statement opened through the program: the included crosshair
// lands on the master file's layer, named after the master file.
TEST_F(ImportFrontEndTest, IncludedFileLandsOnTheIncludingFilesLayer) {
    const std::string master = k_testdata + "/gerbv/test/inputs/test-include-file-1.gbx";
    ASSERT_TRUE(doc->OnOpenDocument(master.c_str())) << g_last_error_text.GetString();
    EXPECT_EQ(highest_layer_in_use(), 1);
    EXPECT_EQ(layer_counts(), (std::map<int, int>{{1, 2}}));
    EXPECT_EQ(std::string(layer_desc(1).name.GetString()), "test-include-file-1.gbx");
}

// Hostile archives are refused before anything is written, with the archive and entry named;
// the job keeps what it had and no working folder stays.
struct HostileZip {
    const char* name;
    std::vector<ZipTestEntry> entries;
    bool truncate;
    const char* message;
};

class HostileZips : public ImportFrontEndTest, public ::testing::WithParamInterface<HostileZip> {};

TEST_P(HostileZips, AreRefusedAndLeaveNothing) {
    const HostileZip& c = GetParam();
    const std::string archive = folder.file("hostile.zip");
    ASSERT_TRUE(write_test_zip(archive, c.entries));
    if (c.truncate) {
        const std::string bytes = read_whole_file(archive);
        folder.write("hostile.zip", bytes.substr(0, bytes.size() / 2));
    }
    ASSERT_TRUE(import(k_arduino + "/arduino-uno.gko"));
    const std::map<int, int> before = layer_counts();
    const int left_before = zip_folders_left();
    EXPECT_FALSE(import(archive));
    EXPECT_NE(g_last_error_text.Find(c.message), -1) << g_last_error_text.GetString();
    EXPECT_NE(g_last_error_text.Find("hostile.zip"), -1) << g_last_error_text.GetString();
    EXPECT_EQ(layer_counts(), before);
    EXPECT_TRUE(zip_folders_back_to(left_before));
    EXPECT_FALSE(fs::exists(folder.path().parent_path() / "escaped.gbr"));
    EXPECT_FALSE(fs::exists("/tmp/escaped.gbr"));
}

const std::string k_small_gerber = "%FSLAX24Y24*%\n%MOIN*%\n%ADD10C,0.01*%\nD10*\nX0Y0D03*\nM02*\n";

INSTANTIATE_TEST_SUITE_P(
    Archives, HostileZips,
    ::testing::Values(
        HostileZip{"parent_entry", {{"../escaped.gbr", k_small_gerber}}, false, "outside"},
        HostileZip{
            "deep_parent_entry", {{"a/../../escaped.gbr", k_small_gerber}}, false, "outside"},
        HostileZip{"absolute_entry", {{"/tmp/escaped.gbr", k_small_gerber}}, false, "outside"},
        HostileZip{"backslash_parent", {{"..\\escaped.gbr", k_small_gerber}}, false, "outside"},
        HostileZip{"symbolic_link", {{"link.gbr", "/etc/passwd", true}}, false, "link"},
        HostileZip{
            "truncated", {{"a.gbr", k_small_gerber}, {"b.gbr", k_small_gerber}}, true, "zip"}),
    [](const auto& info) { return std::string(info.param.name); });

// A Gerber job file imports exactly the files it lists, by File > Open too; names that leave
// its folder are refused unless the setting lists their folder.
TEST_F(ImportFrontEndTest, GerberJobFileImportsExactlyItsFiles) {
    for (const char* f :
         {"arduino-uno.cmp", "arduino-uno.sol", "arduino-uno.drd", "arduino-uno.gko"})
        fs::copy_file(k_arduino + "/" + f, folder.file(f));
    folder.write("board.gbrjob",
                 R"({"Header": {}, "FilesAttributes": [)"
                 R"({"Path": "arduino-uno.cmp", "FileFunction": "Copper,L1,Top"},)"
                 R"({"Path": "arduino-uno.sol", "FileFunction": "Copper,L2,Bot"},)"
                 R"({"Path": "arduino-uno.drd", "FileFunction": "Plated,1,2,PTH"}]})");
    ASSERT_TRUE(doc->OnOpenDocument(folder.file("board.gbrjob").c_str()))
        << g_last_error_text.GetString();
    ASSERT_EQ(highest_layer_in_use(), 3);
    EXPECT_EQ(std::string(layer_desc(1).name.GetString()), "arduino-uno.cmp");
    EXPECT_EQ(std::string(layer_desc(2).name.GetString()), "arduino-uno.sol");
    EXPECT_EQ(std::string(layer_desc(3).name.GetString()), "arduino-uno.drd");
    EXPECT_EQ(layer_desc(1).type, k_lt_cpu) << "named .cmp";
    EXPECT_EQ(layer_desc(2).type, k_lt_cpl) << "named .sol";
}

struct OutsideName {
    const char* name;
    const char* path; // as the job file writes it; {folder} and {outside} replaced
    bool trusted;     // the outside folder is listed in the setting
    bool imported;
};

class GerberJobNames : public ImportFrontEndTest,
                       public ::testing::WithParamInterface<OutsideName> {};

TEST_P(GerberJobNames, ResolveOnlyInsideTheJobFilesFolder) {
    const OutsideName& c = GetParam();
    const fs::path job_folder = folder.path() / "job";
    const fs::path outside = folder.path() / "outside";
    fs::create_directories(job_folder);
    fs::create_directories(outside);
    fs::copy_file(k_arduino + "/arduino-uno.gko", outside / "outline.gko");
    fs::copy_file(k_arduino + "/arduino-uno.gko", job_folder / "outline.gko");
    fs::create_symlink(outside / "outline.gko", job_folder / "link.gko");
    fs::create_directory(job_folder / "sub");
    std::string path = c.path;
    for (const auto& [key, value] :
         {std::pair<std::string, std::string>{"{folder}", job_folder.string()},
          {"{outside}", outside.string()}}) {
        const size_t at = path.find(key);
        if (at != std::string::npos)
            path.replace(at, key.size(), value);
    }
    if (c.trusted)
        g_outside_data_folders.push_back(CString(outside.c_str()));
    folder.write("job/board.gbrjob", R"({"FilesAttributes": [{"Path": ")" + path + R"("}]})");
    EXPECT_EQ(import((job_folder / "board.gbrjob").string()), c.imported)
        << g_last_error_text.GetString();
    EXPECT_EQ(highest_layer_in_use(), c.imported ? 1 : 0);
    if (!c.imported)
        EXPECT_NE(g_last_error_text.Find("board.gbrjob"), -1) << g_last_error_text.GetString();
}

INSTANTIATE_TEST_SUITE_P(
    Paths, GerberJobNames,
    ::testing::Values(OutsideName{"relative", "outline.gko", false, true},
                      OutsideName{"backslash_folder", "sub\\\\..\\\\outline.gko", false, true},
                      OutsideName{"parent", "../outside/outline.gko", false, false},
                      OutsideName{"absolute_inside", "{folder}/outline.gko", false, false},
                      OutsideName{"absolute_outside", "{outside}/outline.gko", false, false},
                      OutsideName{"link_leaving", "link.gko", false, false},
                      OutsideName{"trusted_parent", "../outside/outline.gko", true, true},
                      OutsideName{"trusted_link", "link.gko", true, true},
                      OutsideName{"folder_not_file", "sub", false, false},
                      OutsideName{"device", "/dev/zero", false, false}),
    [](const auto& info) { return std::string(info.param.name); });

// An environment file naming a real board's files brings its D codes, tools, layers and data.
TEST_F(ImportFrontEndTest, EnvironmentFileBringsDCodesLayersAndData) {
    for (const char* f : {"arduino-uno.cmp", "arduino-uno.sol"})
        fs::copy_file(k_arduino + "/" + f, folder.file(f));
    folder.write("board.env", "[<4\nboard\n2 4 2\n"
                              "10 0 0.01 0\n"
                              "300 1 0.05 0\n"
                              "-5 15 0.02 5 0\n"
                              "0\n"
                              "1 3 1 arduino-uno.cmp 5 1\n"
                              "2 4 1 arduino-uno.sol 6 2\n"
                              "0\n18688 20736 20224\n"
                              "1.0 1.0 0.025 0 0\n]\n");
    ASSERT_TRUE(doc->OnOpenDocument(folder.file("board.env").c_str()))
        << g_last_error_text.GetString();
    EXPECT_EQ(highest_layer_in_use(), 2);
    EXPECT_GT(layer_counts()[1], 0);
    EXPECT_GT(layer_counts()[2], 0);
    EXPECT_EQ(layer_desc(1).colour, 3);
    EXPECT_EQ(layer_desc(2).bnum, 2);
    EXPECT_EQ(layer_desc(2).type, k_lt_cpl);
    const APERTURE* d300 = find_dcode_aperture(300);
    ASSERT_NE(d300, nullptr) << "the environment's D code 300";
    EXPECT_EQ(d300->shape, k_shape_square);
    EXPECT_EQ(TOOL_DESC::from_table(5).tool, 5u);
}

TEST_F(ImportFrontEndTest, EnvironmentFileWithABadLineGivesError172) {
    folder.write("bad.env", "[<4\nboard\n2 4 2\n10 0 0.01 0\n0\n1 3 1\n");
    EXPECT_FALSE(import(folder.file("bad.env")));
    EXPECT_EQ(g_last_error_code, 172);
    EXPECT_NE(g_last_error_text.Find("bad.env"), -1) << g_last_error_text.GetString();
}

// A board plotted by KiCad (scripts/plot_kicad_board.py): its Gerber job file, opened as a
// document, imports exactly the files it lists; each layer takes the type its file function
// gives, and the job's named nets are the board's nets (pcbnew's list, nets.txt).
TEST_F(ImportFrontEndTest, KiCadGerberJobGivesTypesAndNamedNets) {
    const std::string plots = std::string(QUILLON_SOURCE_DIR) + "/tests/app/data/kicad_ecc83";
    ASSERT_TRUE(doc->OnOpenDocument((plots + "/ecc83-pp.gbrjob").c_str()))
        << g_last_error_text.GetString();
    const std::vector<std::pair<std::string, int>> expected = {
        {"ecc83-pp-F_Cu.gbr", k_lt_cpu},         {"ecc83-pp-B_Cu.gbr", k_lt_cpl},
        {"ecc83-pp-F_Mask.gbr", k_lt_msu},       {"ecc83-pp-B_Mask.gbr", k_lt_msl},
        {"ecc83-pp-F_Silkscreen.gbr", k_lt_sku}, {"ecc83-pp-Edge_Cuts.gbr", k_lt_bol}};
    ASSERT_EQ(highest_layer_in_use(), int(expected.size()));
    for (size_t i = 0; i < expected.size(); ++i) {
        const int layer = int(i) + 1;
        EXPECT_EQ(std::string(layer_desc(layer).name.GetString()), expected[i].first);
        EXPECT_EQ(layer_desc(layer).type, expected[i].second) << descriptor(layer);
    }
    std::set<std::string> board_nets;
    std::istringstream lines(read_whole_file(plots + "/nets.txt"));
    for (std::string line; std::getline(lines, line);)
        if (!line.empty())
            board_nets.insert(line);
    ASSERT_FALSE(board_nets.empty());
    EXPECT_EQ(job_nets(), board_nets);
}

// Files past layer 255 are reported by name, not dropped unseen.
TEST_F(ImportFrontEndTest, FilesPastLayer255AreReported) {
    ASSERT_TRUE(import_gerber_file(CString((k_arduino + "/arduino-uno.gko").c_str()), 254));
    std::vector<IMPORT_ENTRY> entries;
    for (const char* f : {"arduino-uno.cmp", "arduino-uno.sol", "arduino-uno.stc"})
        entries.push_back({CString((k_arduino + "/" + f).c_str()), ImportFileKind::gerber});
    EXPECT_FALSE(import_entries(entries));
    EXPECT_TRUE(layer_has_data(255));
    EXPECT_NE(g_last_error_text.Find("2 files not imported"), -1) << g_last_error_text.GetString();
    EXPECT_NE(g_last_error_text.Find("arduino-uno.sol"), -1);
    EXPECT_NE(g_last_error_text.Find("arduino-uno.stc"), -1);
}

} // namespace
