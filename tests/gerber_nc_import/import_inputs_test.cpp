// The untrusted inputs of the import front end, each as a table: layer types from file names
// (checked against the tracespace boards' manifests), zip entry names, Gerber job file texts and
// environment files of every version with the edge cases of their format.

#include "database/APERTURE.h"
#include "database/DCODE_TABLE.h"
#include "database/LYDESC.h"
#include "database/TOOL_TABLE.h"
#include "database/aperture_primitives.h"
#include "database/aperture_services.h"
#include "database/layer_file_names.h"
#include "database/layer_types.h"
#include "foundation/messages.h"
#include "foundation/units.h"
#include "gerber_nc_import/IMPORT_OPTIONS.h"
#include "gerber_nc_import/env_reader.h"
#include "gerber_nc_import/gbrjob_files.h"
#include "gerber_nc_import/zip_unpack.h"
#include "support/nc_import_env.h"
#include "support/foundation_test_folder.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Feeds tables of names and texts to the import front end's parsers and compares what comes back
// with each row's expected answer. A table is a row struct, a fixture parameterised on it, one
// test body and an instantiation; cases that need files on disk, prepared state or a generated
// text are plain tests. The name and job-file parsers are judged by their return values and output
// arguments. The environment reader is judged by the process-wide state it fills: the D-code, tool
// and layer tables and the last-error globals. Its fixture therefore saves the Gerber import
// settings before a test and puts them back afterwards.
struct NameType {
    const char* path;
    // An int because the rows mix k_lt_ constants with bare numbers; 255 is the answer for a name
    // that says no layer.
    int type;
};

class LayerTypeFromFileName : public ::testing::TestWithParam<NameType> {};

// The cast to int lets the answer compare with the row, and print in a failure, as a plain number
// whatever small type the function returns.
TEST_P(LayerTypeFromFileName, GivesTheTypeOfTheTables) {
    EXPECT_EQ(int(layer_type_from_file_name(GetParam().path)), GetParam().type) << GetParam().path;
}

INSTANTIATE_TEST_SUITE_P(
    Names, LayerTypeFromFileName,
    ::testing::Values(NameType{"board.GTL", k_lt_cpu}, NameType{"board.gbl", k_lt_cpl},
                      NameType{"x/y/board.drl", k_lt_dri}, NameType{"board.GTS", k_lt_msu},
                      NameType{"board.gbs", k_lt_msl}, NameType{"board.gto", k_lt_sku},
                      NameType{"board.GBO", k_lt_skl}, NameType{"board.gtp", k_lt_spu},
                      NameType{"board.GKO", k_lt_bol}, NameType{"board.outline", k_lt_bol},
                      NameType{"board.GP2", 36}, NameType{"board.gm1", k_lt_oth},
                      NameType{"C:\\cam\\TOP PASTE", k_lt_spu}, NameType{"bottom", k_lt_cpl},
                      NameType{"mask_top.gbr", k_lt_msu}, NameType{"board.gd2", 14},
                      NameType{"board.p07", 42}, NameType{"board.gbr", 255},
                      NameType{"board.gbrjob", 255}, NameType{"noext", 255},
                      NameType{"dir.with.dots/file", 255}, NameType{"board.GML", k_lt_bol},
                      // The names of the usual CAD exports, where the tables say nothing.
                      NameType{"kicad/board-F_Cu.gbr", k_lt_cpu},
                      NameType{"board-B_Cu.gbr", k_lt_cpl},
                      NameType{"board-In2_Cu.gbr", k_lt_sig},
                      NameType{"board-F_Mask.gbr", k_lt_msu},
                      NameType{"board-B_Mask.gbr", k_lt_msl},
                      NameType{"board-F_SilkS.gbr", k_lt_sku},
                      NameType{"board-B_Silkscreen.gbr", k_lt_skl},
                      NameType{"board-F_Paste.gbr", k_lt_spu},
                      NameType{"board-B_Paste.gbr", k_lt_spl},
                      NameType{"board-Edge_Cuts.gbr", k_lt_bol},
                      NameType{"board-F_Fab.gbr", k_lt_oth},
                      NameType{"board-PTH.drl", k_lt_dri},
                      NameType{"board-NPTH.drl", k_lt_nth},
                      NameType{"board.top.copper.none.3.gbr", k_lt_cpu},
                      NameType{"board.bottom.copper.none.4.gbr", k_lt_cpl},
                      NameType{"board.bottom.mask.none.12.gbr", k_lt_msl},
                      NameType{"board.top.silk.none.7.gbr", k_lt_sku},
                      NameType{"board.top.paste.none.9.gbr", k_lt_spu},
                      NameType{"board.intern.copper.none.5.gbr", k_lt_sig},
                      NameType{"board.plated.cnc", k_lt_dri},
                      NameType{"board.unplated.cnc", k_lt_nth},
                      NameType{"board.global.virtual.pdrill.none.gbr", k_lt_dri},
                      NameType{"board.global.virtual.udrill.none.gbr", k_lt_nth},
                      NameType{"board.global.boundary.uroute.7.gbr", k_lt_bol},
                      NameType{"board.logical.virtual.fab.none.gbr", k_lt_oth},
                      // KiCad's plots of old, ".pho".
                      NameType{"board-Front.pho", k_lt_cpu}, NameType{"board-Back.pho", k_lt_cpl},
                      NameType{"board-Component.pho", k_lt_cpu},
                      NameType{"board-Copper.pho", k_lt_cpl},
                      NameType{"board-Inner2.pho", k_lt_sig},
                      NameType{"board-SilkS_Front.pho", k_lt_sku},
                      NameType{"board-SilkS_Cop.pho", k_lt_skl},
                      NameType{"board-Mask_Cmp.pho", k_lt_msu},
                      NameType{"board-Mask_Back.pho", k_lt_msl},
                      NameType{"board-SoldP_Front.pho", k_lt_spu},
                      NameType{"board-SoldP_Cop.pho", k_lt_spl},
                      NameType{"board-PCB_Edges.pho", k_lt_bol},
                      NameType{"board-Edges_Pcb.pho", k_lt_bol},
                      NameType{"board-Adhes_Cmp.pho", k_lt_oth},
                      NameType{"board-Drawings.pho", k_lt_oth},
                      NameType{"board-Comments.pho", k_lt_oth},
                      // VeriBest runs its words together.
                      NameType{"EtchLayer1Top.gdo", k_lt_cpu},
                      NameType{"EtchLayer2Bottom.gdo", k_lt_cpl},
                      NameType{"EtchLayer3Inner.gdo", k_lt_sig},
                      NameType{"SolderMaskTop.gdo", k_lt_msu},
                      NameType{"SilkscreenBottom.gdo", k_lt_skl},
                      NameType{"SolderPasteTop.gdo", k_lt_spu},
                      NameType{"AssemblyTop.gdo", k_lt_oth},
                      NameType{"DrillDrawingThrough.gdo", k_lt_oth},
                      NameType{"ThruHolePlated.ncd", k_lt_dri},
                      NameType{"ThruHoleNonPlated.ncd", k_lt_nth},
                      // A board's name in capitals does not take over from its layer's.
                      NameType{"BackPlane-F_Cu.gbr", k_lt_cpu},
                      NameType{"TopHat-B_Mask.gbr", k_lt_msl},
                      NameType{"board.front.gbr", k_lt_cpu},
                      NameType{"board.back.gbr", k_lt_cpl},
                      NameType{"board.frontmask.gbr", k_lt_msu},
                      NameType{"board.backsilk.gbr", k_lt_skl},
                      NameType{"board.plated-drill.cnc", k_lt_dri},
                      NameType{"board.unplated-drill.cnc", k_lt_nth},
                      NameType{"board.group3.gbr", k_lt_sig},
                      NameType{"x.pcb.output_componentmask.grb", k_lt_msu},
                      NameType{"x.pcb.output_soldermask.grb", k_lt_msl},
                      NameType{"board.crc", k_lt_spu},
                      NameType{"board.crs", k_lt_spl},
                      NameType{"board.MIL", k_lt_bol},
                      // A table's answer stands: an outline named .gm1, a drill .drl.
                      NameType{"board-Edge_Cuts.gm1", k_lt_oth}, NameType{"board-Top.drl", k_lt_dri},
                      // Names that say no layer stay untyped.
                      NameType{"top-cop.gbx", 255}, NameType{"board-rev2.gbr", 255},
                      NameType{"backup.gbr", 255}),
    [](const auto& info) {
        // GoogleTest takes only ASCII letters, digits and underscores in a parameter name, so the
        // other characters of the path become underscores: board.GTL as row 0 is named
        // board_GTL_0.
        std::string name = info.param.path;
        // By reference, so the characters change in place; the cast below is needed because
        // std::isalnum is undefined for a negative char.
        for (char& c : name)
            if (!std::isalnum(static_cast<unsigned char>(c)))
                c = '_';
        // The index keeps names unique, since two paths that differ only in replaced characters
        // would otherwise collide and GoogleTest refuses duplicates.
        return name + "_" + std::to_string(info.index);
    });

// Each tracespace board's manifest says what its files are: a type the file name gives must
// agree; names the tables do not know are listed.
TEST(LayerTypeFromFileNameBoards, AgreeWithTheTracespaceManifests) {
    // Keyed by the manifest's side and type joined with one space, exactly as the loop below
    // builds the key. A new side or type pair has to be added here once the file names of that
    // kind get a type.
    const std::map<std::string, int> by_manifest = {
        {"top copper", k_lt_cpu},      {"bottom copper", k_lt_cpl},
        {"top soldermask", k_lt_msu},  {"bottom soldermask", k_lt_msl},
        {"top silkscreen", k_lt_sku},  {"bottom silkscreen", k_lt_skl},
        {"top solderpaste", k_lt_spu}, {"bottom solderpaste", k_lt_spl},
        {"all drill", k_lt_dri},       {"all outline", k_lt_bol}};
    // Counts the names that got a type and reached the comparison; without it the test would pass
    // even if every name came back as 255.
    int known = 0;
    std::string unknown;
    const fs::path boards = fs::path(QUILLON_TESTDATA_DIR) / "tracespace" / "boards";
    // Asserted first because directory_iterator throws on a missing folder, which would hide the
    // path that was looked for.
    ASSERT_TRUE(fs::is_directory(boards)) << boards;
    for (const auto& board : fs::directory_iterator(boards)) {
        if (!board.is_directory())
            continue;
        // A manifest that is missing its keys or is not JSON makes nlohmann::json throw, which
        // GoogleTest reports as a failure of this test.
        const nlohmann::json manifest =
            nlohmann::json::parse(read_whole_file((board.path() / "manifest.json").string()));
        for (const auto& layer : manifest.at("layers")) {
            const std::string name = layer.at("name");
            const std::string key =
                layer.at("side").get<std::string>() + " " + layer.at("type").get<std::string>();
            const int type = layer_type_from_file_name(name.c_str());
            // No type is not a disagreement: the name is noted for the report and skipped before
            // the map is consulted, so a manifest pair absent from the map does no harm here.
            if (type == 255) {
                unknown += " " + name;
                continue;
            }
            const auto it = by_manifest.find(key);
            // Must be an ASSERT, since the next line dereferences the iterator. It ends the whole
            // test, so later boards are not compared after a pair the map lacks.
            ASSERT_NE(it, by_manifest.end()) << name << ": " << key;
            EXPECT_EQ(type, it->second) << name << " is " << key;
            ++known;
        }
    }
    // A floor, not an exact count: boards may be added freely, but a change that makes most names
    // untyped drops below 20 and fails.
    EXPECT_GE(known, 20);
    // Puts the untyped names into the test report as well as on the console; they inform and do
    // not fail the test.
    RecordProperty("names_without_a_type", unknown);
    std::cout << "file names the tables give no type:" << unknown << "\n";
}

struct EntryName {
    const char* name;
    // The expected verdict: true where the name may be unpacked below the target folder, false
    // where it is empty, absolute, or climbs with a ".." component.
    bool safe;
};

class ZipEntryNames : public ::testing::TestWithParam<EntryName> {};

TEST_P(ZipEntryNames, EscapesAreRefused) {
    EXPECT_EQ(zip_entry_name_is_safe(GetParam().name), GetParam().safe) << GetParam().name;
}

// Two dots count only as a whole path component: "a..b/c.." is accepted, while "a/.." is refused
// even though it would land back on the folder itself. Backslashes separate components as slashes
// do, so "a\..\x" is refused too, and a drive letter is refused with or without a slash after it.
// Rows are named by index because an empty name or one with slashes cannot be a test name.
INSTANTIATE_TEST_SUITE_P(Names, ZipEntryNames,
                         ::testing::Values(EntryName{"top.gbr", true},
                                           EntryName{"board/top.gbr", true},
                                           EntryName{"board/", true}, EntryName{"a..b/c..", true},
                                           EntryName{"", false}, EntryName{"/etc/passwd", false},
                                           EntryName{"\\\\server\\share", false},
                                           EntryName{"C:/x.gbr", false},
                                           EntryName{"c:x.gbr", false}, EntryName{"..", false},
                                           EntryName{"../x", false}, EntryName{"a/../../x", false},
                                           EntryName{"a\\..\\x", false}, EntryName{"a/..", false}),
                         [](const auto& info) { return "case_" + std::to_string(info.index); });

// One job file text and its expected result. The name becomes the test's name as it stands, so it
// may hold only letters, digits and underscores.
struct JobText {
    const char* name;
    const char* text;
    std::vector<std::string> paths; // empty and ok: no files
    bool ok;
};

class GerberJobTexts : public ::testing::TestWithParam<JobText> {};

// The path list is compared in refused rows too, where it is expected empty. The "truncated" row
// has one complete entry before the text breaks off, and even that entry must not be handed out.
TEST_P(GerberJobTexts, ListThePathsInOrderOrFail) {
    std::vector<CString> paths;
    CString error;
    EXPECT_EQ(gbrjob_paths_from_text(GetParam().text, paths, &error), GetParam().ok)
        << error.GetString();
    // Copied into std::string so that the two vectors compare by value and a failure prints
    // readable text.
    std::vector<std::string> got;
    for (const CString& p : paths)
        got.emplace_back(p.GetString());
    EXPECT_EQ(got, GetParam().paths);
    if (!GetParam().ok)
        EXPECT_FALSE(error.IsEmpty());
}

// A missing or empty list is a valid job with no files, but a list entry without a usable path
// fails the whole text. In "nul_in_path" the JSON escape decodes to a zero character inside the
// string; taken as a C string the path would end after "a" and name another file, so it is
// refused.
INSTANTIATE_TEST_SUITE_P(
    Texts, GerberJobTexts,
    ::testing::Values(
        JobText{"two_files",
                R"({"FilesAttributes":[{"Path":"b.gbr"},{"Path":"a.gbr"}]})",
                {"b.gbr", "a.gbr"},
                true},
        JobText{"no_list", R"({"Header":{}})", {}, true},
        JobText{"empty_list", R"({"FilesAttributes":[]})", {}, true},
        JobText{"not_json", "G04 a Gerber file*", {}, false}, JobText{"array", "[1,2]", {}, false},
        JobText{"list_not_array", R"({"FilesAttributes":{"Path":"a"}})", {}, false},
        JobText{"path_number", R"({"FilesAttributes":[{"Path":3}]})", {}, false},
        JobText{"no_path", R"({"FilesAttributes":[{"FileFunction":"Copper"}]})", {}, false},
        JobText{"empty_path", R"({"FilesAttributes":[{"Path":""}]})", {}, false},
        JobText{"nul_in_path", "{\"FilesAttributes\":[{\"Path\":\"a\\u0000b\"}]}", {}, false},
        JobText{"truncated", R"({"FilesAttributes":[{"Path":"a.gbr"})", {}, false}),
    [](const auto& info) { return std::string(info.param.name); });

// What a job file says of each file's layer, in KiCad's words and the attribute's own.
TEST(GerberJobTextRoles, FunctionAndPolarityGiveEachFilesLayer) {
    // The entry is raw JSON members to splice in, not a whole object. The negative field has three
    // values: 1 for negative, 0 for positive and -1 where the entry does not settle it. The
    // lower-case "negative" gives -1, so the polarity words are matched with their case.
    const struct {
        const char* entry;
        int type;
        int negative;
    } cases[] = {
        {R"("FileFunction":"Copper,L1,Top","FilePolarity":"Positive")", k_lt_cpu, 0},
        {R"("FileFunction":"Copper,L4,Bot")", k_lt_cpl, -1},
        {R"("FileFunction":"SolderMask,Bot","FilePolarity":"Negative")", k_lt_msl, 1},
        {R"("FileFunction":"SolderPaste,Top")", k_lt_spu, -1},
        {R"("FileFunction":"Paste,Bot")", k_lt_spl, -1},
        {R"("FileFunction":"Profile")", k_lt_bol, -1},
        {R"("FileFunction":"NonPlated,1,2,NPTH")", k_lt_nth, -1},
        {R"("FileFunction":"Glue,Top")", k_lt_oth, -1},
        {R"("FilePolarity":"negative")", 255, -1},
        {R"("FileFunction":7)", 255, -1},
    };
    for (const auto& c : cases) {
        // Splicing gives, for the Profile row,
        // {"FilesAttributes":[{"Path":"a.gbr","FileFunction":"Profile"}]}. The path is always
        // present, so a failure can only come from how the role is read.
        const std::string text =
            std::string(R"({"FilesAttributes":[{"Path":"a.gbr",)") + c.entry + "}]}";
        std::vector<GBRJOB_ENTRY> entries;
        // A function or polarity that makes no sense must not fail the read: "FileFunction":7
        // still yields an entry, only with type 255. A path that is a number, by contrast, is
        // refused in the table above. The error argument may be null.
        ASSERT_TRUE(gbrjob_entries_from_text(text, entries, nullptr)) << text;
        // Guards the entries[0] accesses that follow.
        ASSERT_EQ(entries.size(), 1u);
        EXPECT_EQ(int(entries[0].role.type), c.type) << c.entry;
        EXPECT_EQ(int(entries[0].role.negative), c.negative) << c.entry;
    }
}

// The roles of a folder's job files go by the data file's full path; a job file that cannot be
// read gives none, and nothing is said of it.
TEST(GerberJobTextRoles, AFoldersJobFilesGiveTheirFilesRoles) {
    // The folder holds two job files, one good and one broken, so the test also shows that the
    // broken one does not cost the good one its roles.
    TestFolder folder;
    folder.write("b.gbr", "%FSLAX24Y24*%M02*");
    // Two entries, of which only b.gbr lies in the folder; the other climbs out of it, and no file
    // of that name is written.
    folder.write("board-job.gbrjob",
                 R"({"FilesAttributes":[{"Path":"b.gbr","FileFunction":"Legend,Bot"},)"
                 R"({"Path":"../elsewhere.gbr","FileFunction":"Legend,Top"}]})");
    folder.write("broken.gbrjob", "{");
    const auto roles = gbrjob_roles_in_folder(folder.path().string().c_str());
    // One role out of two entries: the path leading out of the folder gives none. It is an ASSERT
    // because the message two lines on dereferences roles.begin().
    ASSERT_EQ(roles.size(), 1u);
    // The keys are compared as text, so the expected path has to be resolved the same way; a
    // temporary folder reached through a symbolic link would otherwise give a different string for
    // the same file.
    const std::string b = std::filesystem::weakly_canonical(folder.path() / "b.gbr").string();
    ASSERT_EQ(roles.count(b), 1u) << roles.begin()->first;
    EXPECT_EQ(roles.at(b).type, k_lt_skl);
}

// 256 entries are one more than the limit of 255.
TEST(GerberJobTextLimits, MoreThan255FilesAreRefused) {
    std::string text = R"({"FilesAttributes":[)";
    // The comma goes before every entry but the first, which keeps the text valid JSON, so the
    // refusal is due to the count and not to the syntax.
    for (int i = 0; i < 256; ++i)
        text += std::string(i ? "," : "") + R"({"Path":"f)" + std::to_string(i) + R"(.gbr"})";
    text += "]}";
    std::vector<CString> paths;
    CString error;
    EXPECT_FALSE(gbrjob_paths_from_text(text, paths, &error));
    // The list is not cut to the first 255 files; a refused job gives none.
    EXPECT_TRUE(paths.empty());
}

// Environment files of each version: what they store, and the faults that end them with error
// 172 naming the file and line.
struct EnvCase {
    const char* name;
    const char* text;
    bool ok;
    // Looked for as a substring, so a row can pin the offending text without repeating the whole
    // message.
    const char* error_part; // in the error text when not ok
    // For a range, the rows name its last code, which shows that the range was filled to its end.
    int dcode;              // a D code the file must define (0: none checked)
    // Compared, like x_inch, only when dcode is not 0; in other rows both are fillers.
    int shape;
    // In inches whatever unit the text uses. In "v4_metric" the size 0.254 is expected as 0.1
    // inch, which is 0.254 / 2.54, so that header makes the reader take sizes as centimetres.
    double x_inch;
    int tool;       // a tool the file must define (0: none checked)
    // Last and with a default, so that only rows ending in another error need to state it: 18 for
    // a D-code number out of range, 39 for an impossible thermal.
    int code = 172; // the error recorded first when not ok
};

// Serves both the table and the single tests below. Those are not parameterised, so they must not
// call GetParam().
class EnvironmentFiles : public NcImportEnv, public ::testing::WithParamInterface<EnvCase> {
protected:
    void SetUp() override {
        NcImportEnv::SetUp();
        // Taken after the base set-up and before the body, because reading an environment may
        // change these global settings and later tests would inherit them.
        saved_ = g_gerber_import_settings;
    }
    void TearDown() override {
        g_gerber_import_settings = saved_;
        NcImportEnv::TearDown();
    }
    GERBER_IMPORT_SETTINGS saved_;
};

TEST_P(EnvironmentFiles, ReadAsTheFormatSays) {
    const EnvCase& c = GetParam();
    // The first flag asks for the full read, layers included. The last argument is only the name
    // to show in errors; no path is given, so a shape file has no environment file to lie beside.
    EXPECT_EQ(read_environment_text(c.text, true, false, "case.env"), c.ok)
        << g_last_error_text.GetString();
    if (!c.ok) {
        EXPECT_EQ(g_last_error_code, c.code);
        // Only error 172 is expected to name the file; the rows with a code of their own are
        // checked for their message part alone.
        if (c.code == 172)
            EXPECT_NE(g_last_error_text.Find("case.env"), -1) << g_last_error_text.GetString();
        EXPECT_NE(g_last_error_text.Find(c.error_part), -1) << g_last_error_text.GetString();
        // After a refused text the tables are not looked at; what an interrupted read leaves in
        // them is not part of the expectation.
        return;
    }
    if (c.dcode) {
        const APERTURE* a = find_dcode_aperture(c.dcode);
        ASSERT_NE(a, nullptr) << "D" << c.dcode;
        EXPECT_EQ(a->shape, c.shape);
        // Inches to mils to database units, with one unit allowed for rounding: 0.05 inch is 50
        // mils, hence 50 * g_db_units_per_mil.
        EXPECT_NEAR(a->x, c.x_inch * 1000.0 * g_db_units_per_mil, 1.0);
    }
    // Reading the entry back gives its own number only if the tool was defined. In "-5 15 0.02 5
    // 0" the tool is the fourth value, as the refused 256 in the same place confirms.
    if (c.tool)
        EXPECT_EQ(TOOL_DESC::from_table(c.tool).tool, uint32_t(c.tool));
}

// Rows that differ in one value pin the limits. In the layer line "1 3 1 top.gbr 5 1", changing
// the second number to 16 is a bad colour, the fifth to 152 a bad type and the sixth to 256 a bad
// board layer. Shape code 5 is a plain round in version 2 but a thermal in 3 and 4. A thermal
// needs at least one cut, yet an inner size of 0.08 against an outer of 0.05 is accepted. The name
// ending in K has 31 characters, one over the limit.
INSTANTIATE_TEST_SUITE_P(
    Versions, EnvironmentFiles,
    ::testing::Values(
        EnvCase{"v3_one_round", "[<3\njob\n2 4 0\n10 0 0.01 0\n0\n0\n0 0 0\n1 1 0 0 0\n]\n", true,
                "", 10, k_shape_circle, 0.01, 0},
        EnvCase{"v3_range", "[<3\njob\n2 4 0\n10-12 2 0.05 0.02\n0\n0\n0 0 0\n1 1 0 0 0\n]\n", true,
                "", 12, k_shape_rectangle, 0.05, 0},
        EnvCase{"v3_range_reversed", "[<3\njob\n2 4 0\n12-10 2 0.05 0.02\n0\n", false,
                "Incorrect D Codes: 12-10", 0, 0, 0, 0},
        EnvCase{"v4_tool_only", "[<4\njob\n2 4 0\n-5 15 0.02 5 0\n0\n0\n0 0 0\n1 1 0 0 0\n]\n",
                true, "", 0, 0, 0, 5},
        EnvCase{"v4_metric", "[<4\njob\n3 3 4\n20 0 0.254 0\n0\n0\n0 0 0\n1 1 0 0 0\n]\n", true, "",
                20, k_shape_circle, 0.1, 0},
        EnvCase{"v4_layers_end_with_bracket", "[<4\njob\n2 4 0\n10 0 0.01 0\n0\n]\n", true, "", 10,
                k_shape_circle, 0.01, 0},
        EnvCase{"v4_bad_layer_line", "[<4\njob\n2 4 0\n10 0 0.01 0\n0\n1 3 1\n", false, "1 3 1", 0,
                0, 0, 0},
        EnvCase{"v4_layer_type_out_of_range", "[<4\njob\n2 4 0\n0\n1 3 1 top.gbr 152 1\n", false,
                "Invalid layer type 152", 0, 0, 0, 0},
        EnvCase{"v4_board_layer_out_of_range", "[<4\njob\n2 4 0\n0\n1 3 1 top.gbr 5 256\n", false,
                "Invalid board layer 256", 0, 0, 0, 0},
        EnvCase{"v4_colour_out_of_range", "[<4\njob\n2 4 0\n0\n1 16 1 top.gbr 5 1\n", false,
                "Invalid layer colour 16", 0, 0, 0, 0},
        EnvCase{"v4_dcode_number_out_of_range", "[<4\njob\n2 4 0\n3 0 0.01 0\n0\n", false,
                "D code number 3 is outside 4..99999", 0, 0, 0, 0, 18},
        EnvCase{"v4_tool_out_of_range", "[<4\njob\n2 4 0\n-5 15 0.02 256 0\n0\n", false,
                "Invalid tool number 256", 0, 0, 0, 0},
        EnvCase{"v4_missing_number", "[<4\njob\n2 4 0\n10 0 x\n", false, "Missing number", 0, 0, 0,
                0},
        EnvCase{"v5", "[<5\njob\n2 4 0\n", false, "Incorrect version", 0, 0, 0, 0},
        EnvCase{"no_bracket", "2 4 0\n", false, "must start with a '['", 0, 0, 0, 0},
        EnvCase{"v2_thermal_is_round",
                "[<2\njob\n2 4 0\n1\n10 5 0.03\n1 top.gbr\n0\n1 1 0\n"
                "1 1 1 1 1 1 1 1  18688 20736 20224 0 0 0 90\n"
                "1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1\n5\n0 0\n]\n",
                true, "", 10, k_shape_circle, 0.03, 0},
        EnvCase{"v2_custom_refused", "[<2\njob\n2 4 0\n1\n10 14 0.03 0\n", false,
                "not allowed in version 2", 0, 0, 0, 0},
        EnvCase{"v4_thermal", "[<4\njob\n2 4 0\n10 5 0.05 0.01 0.03 4 45\n0\n]\n", true, "",
                10, k_shape_thermal, 0.05, 0},
        EnvCase{"v3_thermal_range", "[<3\njob\n2 4 0\n10-11 5 0.06 0.01 0.03 2 0\n0\n]\n",
                true, "", 11, k_shape_thermal, 0.06, 0},
        EnvCase{"v4_thermal_without_cuts", "[<4\njob\n2 4 0\n10 5 0.05 0.01 0.03 0 45\n0\n",
                false, "Invalid thermal D10", 0, 0, 0, 0, 39},
        EnvCase{"v4_thermal_inner_too_large",
                "[<4\njob\n2 4 0\n12 5 0.05 0.01 0.08 4 45\n0\n]\n", true, "", 12,
                k_shape_thermal, 0.05, 0},
        EnvCase{"v4_subfigure", "[<4\njob\n2 4 0\n10 14 0.05 0 <Subfigure>logo\n0\n]\n", true,
                "", 10, k_shape_custom, 0.05, 0},
        EnvCase{"v4_custom_range", "[<4\njob\n2 4 0\n20-21 14 0.04 0 <Subfigure>pad\n0\n]\n",
                true, "", 21, k_shape_custom, 0.04, 0},
        EnvCase{"v4_custom_name_too_long",
                "[<4\njob\n2 4 0\n10 14 0.05 0 abcdefghijabcdefghijabcdefghijK\n0\n", false,
                "A maximum of 30 characters", 0, 0, 0, 0},
        EnvCase{"v4_custom_name_with_folder", "[<4\njob\n2 4 0\n10 14 0.05 0 ../pad\n0\n", false,
                "'../pad' in 'case.env' is no plain file name", 0, 0, 0, 0},
        EnvCase{"v4_custom_name_with_separator", "[<4\njob\n2 4 0\n10 14 0.05 0 a/pad\n0\n",
                false, "is no plain file name", 0, 0, 0, 0},
        EnvCase{"v4_custom_name_backslash", "[<4\njob\n2 4 0\n10 14 0.05 0 a\\pad\n0\n",
                false, "is no plain file name", 0, 0, 0, 0},
        EnvCase{"v4_custom_shape_file_missing",
                "[<4\njob\n2 4 0\n10 14 0.05 0 no_such_shape_q7\n0\n", false,
                "does not exist", 0, 0, 0, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// Version 2's negative-layer mask: 5 makes layers 1 and 3 negative and clears the others.
TEST_F(EnvironmentFiles, Version2MaskSetsAndClearsNegativeLayers) {
    // Set beforehand so that the check on layer 2 proves the mask clears a flag; on a fresh layer
    // it would pass even if the mask only ever set them.
    layer_desc(2).state |= LAYER_NEGATIVE;
    // The mask is the lone 5 near the end of the text. In binary it is 101, lowest bit for layer
    // 1, so bits 0 and 2 mark layers 1 and 3.
    ASSERT_TRUE(
        read_environment_text("[<2\njob\n2 4 0\n0\n0\n1 1 0\n"
                              "1 1 1 1 1 1 1 1  18688 20736 20224 0 0 0 90\n"
                              "1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1\n5\n0 0\n]\n",
                              true, false, "mask.env"))
        << g_last_error_text.GetString();
    EXPECT_TRUE(layer_desc(1).is_negative());
    EXPECT_FALSE(layer_desc(2).is_negative());
    EXPECT_TRUE(layer_desc(3).is_negative());
    EXPECT_FALSE(layer_desc(4).is_negative());
}

// Read in full, a custom aperture's macro name is its shape file, looked up beside the
// environment file only. A GerberX shape file gives the D code its primitives at the size the
// environment states, and so does an MDA-form file (of the MDA type); a file that defines no
// shape, or a link leading out of the folder, ends the read. Read without the layers, the name is
// not looked up at all.
TEST_F(EnvironmentFiles, CustomShapeFilesAreReadBesideTheFileOnly) {
    TestFolder folder;
    // A second folder for the link's target, so that following the link really leaves the
    // environment file's folder.
    TestFolder outside;
    outside.write("secret", "%MOIN*%\n");
    // A 0.04 inch round pad with a 0.04 x 0.01 inch bar across it.
    folder.write("pad7", "%MOIN*%\n%AMPAD7*\n1,1,0.04,0,0*\n21,1,0.04,0.01,0,0,0*%\n");
    // A 0.02 inch round pad in the MDA form (mils), and an MDA-like file that defines nothing.
    folder.write("pad9", "G04%APR,1000.%*G04%A011:CIR,20.%*G04%EOP.%*");
    folder.write("nothing9", "G04 APR*\n");
    // Valid Gerber that sets a unit but has no aperture macro, so there is nothing to make a shape
    // from.
    folder.write("empty", "%MOIN*%\n");
    // pad8 is a plain file name and passes the check on names; only resolving the link shows that
    // its target lies elsewhere.
    std::filesystem::create_symlink(outside.file("secret"), folder.file("pad8"));
    folder.write("board.env", "[<4\njob\n2 4 0\n10 14 0.05 0 pad7\n11 14 0.03 0 pad9\n0\n]\n");
    g_verbosity = 1;
    // Read from a real file this time, so its folder is known and pad7 and pad9 can be found
    // there.
    ASSERT_TRUE(read_environment(folder.file("board.env").c_str(), true, false, "board.env"))
        << g_last_error_text.GetString();
    // Database units in one inch, for comparing the boxes below.
    const double inch = 1000.0 * g_db_units_per_mil;
    const APERTURE* d10 = find_dcode_aperture(10);
    ASSERT_NE(d10, nullptr);
    ASSERT_EQ(d10->shape, k_shape_custom);
    EXPECT_STREQ(d10->macro_header()->name, "pad7");
    lRECT box;
    ASSERT_TRUE(d10->macro_bounding_box(box, false));
    // The macro is 0.04 inch wide and the environment asks for 0.05, so it is scaled by 1.25. The
    // cast comes before the subtraction so that it is done in double and cannot overflow an
    // integer; two units allow one of rounding at each edge.
    EXPECT_NEAR(double(box.xmax) - box.xmin, 0.05 * inch, 2.0) << "scaled from 0.04 to 0.05";
    EXPECT_NEAR(double(box.ymax) - box.ymin, 0.05 * inch, 2.0);
    const APERTURE* d11 = find_dcode_aperture(11);
    ASSERT_NE(d11, nullptr);
    ASSERT_EQ(d11->shape, k_shape_custom);
    EXPECT_STREQ(d11->macro_header()->name, "pad9");
    // The mode records which form the shape file had: 1 is the MDA form, in which pad9 is written.
    EXPECT_EQ(d11->macro_header()->mode, 1);
    ASSERT_TRUE(d11->macro_bounding_box(box, false));
    // The pad's 20 mils grow by 1.5 to the 0.03 inch stated for D11, so the MDA form is scaled
    // just as the GerberX form is.
    EXPECT_NEAR(double(box.xmax) - box.xmin, 0.03 * inch, 2.0) << "scaled from 0.02 to 0.03";
    EXPECT_TRUE(sink.boxes.empty());

    // Handed over as the last argument below: the text comes from memory, and this path tells the
    // reader which folder to look in.
    const std::string board = folder.file("board.env");
    EXPECT_FALSE(read_environment_text("[<4\njob\n2 4 0\n10 14 0.05 0 pad8\n0\n]\n", true,
                                       false, "board.env", board.c_str()));
    EXPECT_NE(g_last_error_text.Find("lies outside the folder"), -1)
        << g_last_error_text.GetString();
    // The file exists and lies in the right folder, so the read gets past both of those checks and
    // stops only because no shape comes out of it.
    EXPECT_FALSE(read_environment_text("[<4\njob\n2 4 0\n10 14 0.05 0 empty\n0\n]\n", true,
                                       false, "board.env", board.c_str()));
    EXPECT_NE(g_last_error_text.Find("error in shape"), -1) << g_last_error_text.GetString();
    EXPECT_FALSE(read_environment_text("[<4\njob\n2 4 0\n10 14 0.05 0 nothing9\n0\n]\n", true,
                                       false, "board.env", board.c_str()));
    EXPECT_NE(g_last_error_text.Find("error in shape"), -1) << g_last_error_text.GetString();

    // The same "../pad" that a full read refuses is accepted here, because without the layers the
    // name is never used to open a file. The D code is still defined as a custom aperture.
    EXPECT_TRUE(read_environment_text("[<4\njob\n2 4 0\n12 14 0.05 0 ../pad\n0\n]\n", false,
                                      false, "board.env"))
        << g_last_error_text.GetString();
    ASSERT_NE(find_dcode_aperture(12), nullptr);
    EXPECT_EQ(find_dcode_aperture(12)->shape, k_shape_custom);
}

// A header line with "[" but no "<" is version 1: 90 sizes, frame, grid, shapes.
TEST_F(EnvironmentFiles, HeaderWithoutVersionReadsAsVersion1) {
    std::string text = "[ job\n2 4 0\n";
    // Version 1 has no D-code numbers in the text; position decides. The first of the 90 sizes
    // belongs to D10, so only that one is given a size.
    for (int i = 0; i < 90; ++i)
        text += i == 0 ? "20 " : "0 ";
    text += "\n1000 1000 10 0\n0 0 0\n";
    for (int i = 0; i < 90; ++i)
        text += "0 ";
    text += "\n";
    // The shapes stand in the same order as the sizes, so the leading 0 makes D10 round.
    for (int i = 0; i < 90; ++i)
        text += i == 0 ? "0 " : "12 ";
    text += "\n1 2 3 4 5 6 7 8\n0 0 0 0 0 0 0\n";
    ASSERT_TRUE(read_environment_text(text, true, false, "v1.env"))
        << g_last_error_text.GetString();
    EXPECT_EQ(g_env_version_read, 1);
    const APERTURE* d10 = find_dcode_aperture(10);
    ASSERT_NE(d10, nullptr);
    EXPECT_EQ(d10->shape, k_shape_circle);
    // Sizes in version 1 are whole mils, so there is no factor of 1000 as in the inch sizes of the
    // later versions.
    EXPECT_NEAR(d10->x, 20 * g_db_units_per_mil, 1.0) << "20 mils";
    EXPECT_EQ(layer_desc(3).colour, 3);
}

} // namespace
