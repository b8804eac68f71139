// Import and ImportX by file type through the automation: every kind with a reader in this
// program (Gerber, NC drill, HPGL, DPF, ODB++, bitmap, DXF, IPC-2581, GDS-TXT) reads a small
// real file with that reader, whatever its content looks like; read at an origin other than
// (0, 0) the same file lands exactly that far away; further files of the list go onto the first
// free layer above the first one; a kind without a reader is an unknown file type; an origin that
// would push the data out of the coordinate range is refused and leaves the data where it was.

#include "automation/CScriptServer.h"
#include "automation/automation_members.h"
#include "automation/automation_request.h"
#include "automation/geometry_aoi_members.h"
#include "automation/import_automation.h"
#include "database/DCODE_TABLE.h"
#include "database/ELEMENT_TABLE.h"
#include "database/LAYER_CHOOSER_BASE.h"
#include "database/LYDESC.h"
#include "database/aperture_services.h"
#include "database/db_services.h"
#include "database/job_file.h"
#include "database/layer_operations.h"
#include "database/layer_sets.h"
#include "database/net_names.h"
#include "foundation/messages.h"
#include "foundation/progress.h"
#include "gerber_nc_import/file_type_guess.h"
#include "gerber_nc_import/import_dispatch.h"
#include "gerber_nc_import/import_entry_points.h"
#include "importers/DXF_IMPORT.h"
#include "importers/GDS_TXT.h"
#include "importers/bitmap_import.h"
#include "importers/dpf/DPF_IMPORT.h"
#include "importers/hpgl_translate.h"
#include "importers/import_kind_readers.h"
#include "importers/ipc2581/IPC2581_READER.h"
#include "importers/netlist_import.h"
#include "importers/odb/odb_import.h"
#include "platform/HeadlessMessageSink.h"
#include "support/foundation_test_folder.h"
#include "support/nc_import_env.h"
#include "support/own_temp_root.h"

#include <gtest/gtest.h>

#include "support/checkout_paths.h"
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <string>

namespace {

namespace fs = std::filesystem;

const fs::path k_fixtures = fs::path(QUILLON_SOURCE_DIR) / "tests/importers/fixtures";

// 8 x 2 pixels, 1 bit: the left half of each row black, the right half white.
std::string small_bitmap() {
    std::string bmp(14 + 40 + 8 + 8, '\0');
    const auto put32 = [&](size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i)
            bmp[at + i] = char(v >> (8 * i));
    };
    bmp[0] = 'B';
    bmp[1] = 'M';
    put32(2, uint32_t(bmp.size()));
    put32(10, 14 + 40 + 8);
    put32(14, 40);
    put32(18, 8);
    put32(22, 2);
    bmp[26] = 1;
    bmp[28] = 1;
    put32(14 + 40 + 4, 0x00FFFFFF);
    bmp[14 + 40 + 8] = char(0x0F);
    bmp[14 + 40 + 8 + 4] = char(0x0F);
    return bmp;
}

struct KIND_CASE {
    const char* name;
    const char* type; // the client's FileType text
    // Writes the file into the folder and gives its path.
    std::function<std::string(TestFolder&)> make;
    int layers; // the layers one file fills
};

std::function<std::string(TestFolder&)> text(const char* name, const char* content) {
    return [name, content](TestFolder& f) {
        f.write(name, content);
        return f.file(name);
    };
}

std::function<std::string(TestFolder&)> fixture(const char* relative) {
    return [relative](TestFolder& f) {
        const std::string copy = f.file(fs::path(relative).filename().string());
        fs::copy_file(k_fixtures / relative, copy);
        return copy;
    };
}

const KIND_CASE k_cases[] = {
    {"gerber", "Gerber",
     text("top.gbr", "%FSLAX24Y24*%\n%MOIN*%\n%ADD10C,0.0100*%\nD10*\nX10000Y10000D03*\n"
                     "X20000Y15000D03*\nM02*\n"),
     1},
    {"drill", "Drill", text("holes.drl", "M48\nINCH,TZ\nT01C0.0200\n%\nT01\nX10000Y10000\nM30\n"),
     1},
    // No leading IN: the type says it is a plot, the content need not.
    {"hpgl", "HPGL", text("plot.plt", "SP1;PU0,0;PD400,0,400,400;PU;"), 1},
    {"dpf", "DPF", fixture("dpf/board.dpf"), 1},
    {"odb", "ODB++", fixture("odb/tiny_job.tgz"), 0},
    {"bitmap", "Bitmap",
     [](TestFolder& f) {
         f.write("picture.bmp", small_bitmap());
         return f.file("picture.bmp");
     },
     1},
    {"dxf", "DXF", fixture("dxf/geometry.dxf"), 2},
    {"ipc2581", "IPC-2581", fixture("ipc2581/panel.xml"), 0},
    {"gds_txt", "GDS-TXT",
     text("layout.txt", "HEADER;\nBGNLIB\nLIBNAME lib;\nUNITS 0.001 1e-09;\nBGNSTR\n"
                        "STRNAME cell;\n\nBOUNDARY\nLAYER 7;\nDATATYPE 0;\n"
                        "XY  0: 0\n0: 100000\n100000: 100000\n100000: 0\n0: 0;\nENDEL\n\n"
                        "ENDSTR\nENDLIB\n"),
     1},
};

class ImportKinds : public NcImportEnv, public ::testing::WithParamInterface<KIND_CASE> {
protected:
    void SetUp() override {
        // The HPGL, DPF and ODB++ imports make work files in the private temporary root.
        ASSERT_TRUE(use_own_temp_root("quillon-kinds-test"));
        NcImportEnv::SetUp();
        install_hpgl_import_hooks();
        install_dpf_import_hooks();
        install_bitmap_import_hooks();
        install_dxf_import_hooks();
        install_ipc2581_import_hooks();
        g_db_services.current_layer = [] { return 1; };
    }
    void TearDown() override {
        for (uint32_t guess :
             {uint32_t(k_guess_hpgl), uint32_t(k_guess_dpf), uint32_t(k_guess_bitmap),
              uint32_t(k_guess_dxf), uint32_t(k_guess_ipc2581)})
            install_other_import_reader(guess, nullptr);
        reset_current_layer_services();
        NcImportEnv::TearDown();
    }
    // A new job as the program makes one: its D codes, tools and named nets go with it.
    void empty_job() {
        clear_database(true, true);
        clear_aperture_tables();
        reset_named_nets();
        reset_all_layer_descs();
    }
    static lRECT job_extent() { return extent_all_tables(false, false, true, 0); }
    TestFolder folder;
};

TEST_P(ImportKinds, ReadByItsReaderAndPlacedAtTheOrigin) {
    const KIND_CASE& c = GetParam();
    const std::string path = c.make(folder);
    ASSERT_TRUE(import_files_as({CString(path.c_str())}, c.type, 1))
        << g_last_error_text.GetString();
    const int layers = highest_layer_in_use();
    EXPECT_GE(layers, std::max(1, c.layers));
    const lRECT at_zero = job_extent();
    ASSERT_FALSE(at_zero.is_inverted());
    int elements = 0;
    for (int l = 1; l <= layers; ++l)
        elements += ELEMENT_TABLES[0].layers[l].count_elements();

    empty_job();
    const lPOINT origin(123457, -65431);
    ASSERT_TRUE(import_files_as({CString(path.c_str())}, c.type, 1, origin))
        << g_last_error_text.GetString();
    EXPECT_EQ(highest_layer_in_use(), layers);
    const lRECT moved = job_extent();
    EXPECT_EQ(moved.xmin, at_zero.xmin + origin.x);
    EXPECT_EQ(moved.ymin, at_zero.ymin + origin.y);
    EXPECT_EQ(moved.xmax, at_zero.xmax + origin.x);
    EXPECT_EQ(moved.ymax, at_zero.ymax + origin.y);
    int moved_elements = 0;
    for (int l = 1; l <= layers; ++l)
        moved_elements += ELEMENT_TABLES[0].layers[l].count_elements();
    EXPECT_EQ(moved_elements, elements);
}

// Answers the n-th poll of the abort keys with a press (Esc while the file is being read).
class ABORTING_SINK : public HeadlessMessageSink {
public:
    using HeadlessMessageSink::HeadlessMessageSink;
    int abort_at = -1;
    int polls = 0;
    bool poll_abort_key() override {
        return ++polls == abort_at || HeadlessMessageSink::poll_abort_key();
    }
};

// The whole job, byte for byte: its image as the job file writes it (nets and step-and-repeat
// blocks, packages, setup records), every layer descriptor (empty layers' names and types too)
// and the D-code table's numbers slot by slot.
std::string whole_job() {
    std::vector<uint8_t> image;
    EXPECT_TRUE(save_job_image(image, 14, JOB_SAVE_NETS | JOB_SAVE_SR_BLOCKS,
                               LAYER_CHOOSER_BASE::all_layers()));
    std::string bytes(image.begin(), image.end());
    const std::vector<uint8_t> layers = layer_descriptors_image();
    bytes.append(layers.begin(), layers.end());
    for (int slot = 0; slot < k_dcode_slots; ++slot)
        bytes += "," + std::to_string(g_dcode_table.entries[slot].number);
    return bytes;
}

// Where two states of the job first differ, for the failure message.
std::string first_difference(const std::string& a, const std::string& b) {
    size_t i = 0;
    while (i < a.size() && i < b.size() && a[i] == b[i])
        ++i;
    std::string around;
    for (size_t k = i >= 16 ? i - 16 : 0; k < i + 48 && k < a.size(); ++k)
        around += (a[k] >= 32 && a[k] < 127) ? a[k] : '.';
    around += " | ";
    for (size_t k = i >= 16 ? i - 16 : 0; k < i + 48 && k < b.size(); ++k)
        around += (b[k] >= 32 && b[k] < 127) ? b[k] : '.';
    return "sizes " + std::to_string(a.size()) + " and " + std::to_string(b.size()) +
           ", first difference at byte " + std::to_string(i) + ": " + around;
}

// Cancelled at any point of its reading, or failing on its file cut short, an import of any
// kind leaves the job byte for byte as it was before it started: no partial layer, no layer
// name or type, no D code, net or package of it stays.
TEST_P(ImportKinds, ACancelledOrFailedImportLeavesTheJobAsItWas) {
    const KIND_CASE& c = GetParam();
    const std::string path = c.make(folder);
    const std::string own = k_cases[0].make(folder);
    // The job's own data: a layer of its own, named. A job made again after a whole read keeps
    // what the read left in the tables that no clearing empties (unused D codes): the job
    // compared with is the one made last.
    std::string before;
    const auto own_job = [&] {
        empty_job();
        ASSERT_TRUE(import_files_as({CString(own.c_str())}, "Gerber", 1));
        LAYER_DESCRIPTORS[1].name = "own";
        before = whole_job();
    };
    own_job();
    ABORTING_SINK aborting{nullptr};
    IMessageSink* kept = set_message_sink(&aborting);
    bool read_whole = false;
    for (int n = 1; n <= 60; ++n) {
        aborting.polls = 0;
        aborting.abort_at = n;
        bool ok = false;
        try {
            ok = import_files_as({CString(path.c_str())}, c.type, 2);
        } catch (...) {
        }
        clear_user_abort();
        if (ok || aborting.polls < n) {
            read_whole = true; // read to its end before the n-th poll
            break;
        }
        const std::string now = whole_job();
        EXPECT_TRUE(now == before)
            << "cancelled at poll " << n << ": " << first_difference(now, before);
    }
    set_message_sink(kept);
    if (read_whole)
        own_job();
    // The file cut short at a few places: a failed read leaves nothing behind either.
    const std::string whole = read_whole_file(path);
    for (const size_t eighths : {2, 4, 6, 7}) {
        const std::string cut =
            folder.file("cut" + std::to_string(eighths) + fs::path(path).extension().string());
        folder.write(fs::path(cut).filename().string(),
                     whole.substr(0, whole.size() * eighths / 8));
        bool ok = true;
        try {
            ok = import_files_as({CString(cut.c_str())}, c.type, 2);
        } catch (...) {
            ok = false;
        }
        if (ok) {
            own_job();
            continue;
        }
        const std::string now = whole_job();
        EXPECT_TRUE(now == before)
            << "cut to " << eighths << "/8: " << first_difference(now, before);
    }
    // (The Gerber and NC readers read these small files whole even cut short, and poll for an
    // abort only in longer ones: for them this tries neither.)
}

INSTANTIATE_TEST_SUITE_P(Kinds, ImportKinds, ::testing::ValuesIn(k_cases),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- every reader's own entry point, cancelled part-way ------------------------------------

// A Gerber file of n flashes of two apertures.
std::string many_flashes(int n) {
    std::string text = "%FSLAX24Y24*%\n%MOIN*%\n%ADD10C,0.0100*%\n%ADD11R,0.0200X0.0100*%\n";
    for (int i = 0; i < n; ++i)
        text += std::string(i % 2 ? "D11*\n" : "D10*\n") + "X" + std::to_string(1000 + 13 * i) +
                "Y" + std::to_string(2000 + 7 * (i % 300)) + "D03*\n";
    return text + "M02*\n";
}

// An IPC-D-356 test record of net N<n % 500> at a point of its own (the fixed columns).
std::string net_record(int n) {
    std::string r(80, ' ');
    auto put = [&r](int column, const std::string& t) { r.replace(column - 1, t.size(), t); };
    put(1, "327N" + std::to_string(n % 500));
    put(21, "U" + std::to_string(n % 300));
    put(27, "-" + std::to_string(n % 7 + 1));
    char at[32];
    std::snprintf(at, sizeof at, "A01X+%06dY+%06d", 1000 + (n % 100) * 10, 1000 + (n / 100) * 10);
    put(39, at);
    put(58, "X0050Y0000R000");
    return r + "\n";
}

struct ENTRY_CASE {
    const char* name;
    const char* file;
    std::function<std::string()> content;
    // The reader's own entry point, as its menu command, the automation or another reader calls
    // it; true when it read the file.
    std::function<bool(const std::string& path)> read;
};

const ENTRY_CASE k_entry_cases[] = {
    {"gerber", "flashes.gbr", [] { return many_flashes(3000); },
     [](const std::string& path) { return import_gerber_file(CString(path.c_str()), 2); }},
    {"gerber_in_the_dispatcher", "flashes.gbr", [] { return many_flashes(3000); },
     [](const std::string& path) {
         IMPORT_ENTRY e;
         e.path = CString(path.c_str());
         e.kind = ImportFileKind::gerber;
         e.target_layer = 2;
         return import_entries({e});
     }},
    // The plot's Gerber is read by the Gerber reader inside the HPGL reader inside the kind's
    // entry point: three scopes, the cancel in the innermost.
    {"hpgl_through_its_gerber", "plot.plt",
     [] {
         std::string plot = "IN;SP1;PU0,0;";
         for (int i = 0; i < 3000; ++i)
             plot += "PU" + std::to_string(i * 40) + ",0;PD" + std::to_string(i * 40) + ",400;";
         return plot + "PU;";
     },
     [](const std::string& path) { return import_files_of_kind(2, {CString(path.c_str())}, 2); }},
    {"netlist", "nets.ipc",
     [] {
         std::string text;
         for (int n = 1; n <= 10000; ++n)
             text += net_record(n);
         return text;
     },
     [](const std::string& path) {
         return import_netlist(path.c_str(), CString(path.c_str()), 2);
     }},
};

class ReaderEntryPoints : public ImportKinds {};

// Cancelled part-way (the automation client's cancel, taken at the reader's first poll), every
// reader's own entry point leaves the job byte for byte as it was; the same file read whole
// changes it (so the cancel did cut a real import short).
TEST_F(ReaderEntryPoints, ACancelledReadLeavesTheJobAsItWas) {
    const std::string own = k_cases[0].make(folder);
    for (const ENTRY_CASE& c : k_entry_cases) {
        SCOPED_TRACE(c.name);
        empty_job();
        ASSERT_TRUE(import_files_as({CString(own.c_str())}, "Gerber", 1));
        LAYER_DESCRIPTORS[1].name = "own";
        const std::string before = whole_job();
        folder.write(c.file, c.content());
        const std::string path = folder.file(c.file);
        request_call_abort();
        bool ok = true;
        try {
            ok = c.read(path);
        } catch (...) {
            ok = false;
        }
        EXPECT_FALSE(take_call_abort()) << "the reader never polled";
        clear_user_abort();
        EXPECT_FALSE(ok);
        const std::string now = whole_job();
        EXPECT_TRUE(now == before) << first_difference(now, before);
        ASSERT_TRUE(c.read(path)) << g_last_error_text.GetString();
        EXPECT_FALSE(whole_job() == before) << "the whole read changed nothing";
    }
}

using ImportKindsList = ImportKinds;

TEST_F(ImportKindsList, FurtherFilesGoAboveTheLayersTheFirstFilled) {
    const std::string a = fixture("dxf/geometry.dxf")(folder);
    const std::string plot = text("plot.plt", "IN;SP1;PU0,0;PD400,0;")(folder);
    ASSERT_TRUE(import_files_as({CString(a.c_str()), CString(a.c_str())}, "dxf", 1))
        << g_last_error_text.GetString();
    EXPECT_EQ(highest_layer_in_use(), 4) << "two layers each";
    ASSERT_TRUE(import_files_as({CString(plot.c_str()), CString(plot.c_str())}, "H", 2))
        << g_last_error_text.GetString();
    EXPECT_EQ(highest_layer_in_use(), 5) << "the first onto layer 2, the next onto the first free";
    EXPECT_EQ(ELEMENT_TABLES[0].layers[5].count_elements(), 1);
}

TEST_F(ImportKindsList, ExistingDataOfTheLayerStaysWhereItWas) {
    const std::string gerber = k_cases[0].make(folder);
    ASSERT_TRUE(import_files_as({CString(gerber.c_str())}, "Gerber", 1));
    const lRECT before = job_extent();
    // The same file again onto the same layer, moved: the first copy stays.
    const lPOINT origin(500000, 0);
    ASSERT_TRUE(import_files_as({CString(gerber.c_str())}, "Gerber", 1, origin));
    const lRECT after = job_extent();
    EXPECT_EQ(after.xmin, before.xmin);
    EXPECT_EQ(after.xmax, before.xmax + origin.x);
    EXPECT_EQ(ELEMENT_TABLES[0].layers[1].count_elements(), 4);
}

TEST_F(ImportKindsList, TheKindCallsItsReaderAndAKindWithoutOneIsAnUnknownType) {
    // The kind's reader is called as it is, not looked up among the guessed types' readers.
    install_other_import_reader(k_guess_dxf, nullptr);
    const std::string a = fixture("dxf/geometry.dxf")(folder);
    ASSERT_TRUE(import_files_as({CString(a.c_str())}, "DXF", 1)) << g_last_error_text.GetString();
    EXPECT_EQ(highest_layer_in_use(), 2);
    // Kind 10 (numbered like NC) has no reader of its own: error 97 names the file.
    g_last_error_text.Empty();
    EXPECT_FALSE(import_files_of_kind(10, {CString(a.c_str())}, 5));
    EXPECT_EQ(g_last_error_text.str(), "Error 97:\n" + a + ": Unknown file type");
    EXPECT_EQ(highest_layer_in_use(), 2);
}

TEST_F(ImportKindsList, AnOriginBeyondTheRangeIsRefusedAndMovesNothing) {
    const std::string gerber = k_cases[0].make(folder);
    g_last_error_text.Empty();
    EXPECT_FALSE(
        import_files_as({CString(gerber.c_str())}, "Gerber", 1, lPOINT(MAX_VALID_COORD, 0)));
    EXPECT_NE(g_last_error_text.Find("would leave the coordinate range"), -1)
        << g_last_error_text.GetString();
    // What was read stays in the job, unmoved.
    const lRECT box = job_extent();
    ASSERT_FALSE(box.is_inverted());
    EXPECT_LT(box.xmax, MAX_VALID_COORD / 2);
}

// Each file of KiCad's board folder, and files of the other kinds the folder import reads, by
// the word GuessFileTypes answers: the netlist and the IPC-2581 file the import reads are not
// "Unknown"; the placement file and the design file, which it passes over, are.
TEST_F(ImportKindsList, EachListedFileIsNamedByTheKindTheImportReadsItAs) {
    install_netlist_import_hooks();
    const fs::path board = fs::path(QUILLON_TESTDATA_DIR) / "kicad9/StickHub";
    for (const char* name :
         {"StickHub.d356", "StickHub.xml", "StickHub-pos.csv", "StickHub.kicad_pcb",
          "gerber/StickHub-F_Cu.gtl", "gerber/StickHub.drl"})
        fs::copy_file(board / name, fs::path(folder.file(fs::path(name).filename().string())));
    for (const char* relative : {"dxf/geometry.dxf", "dpf/board.dpf"})
        fixture(relative)(folder);
    text("plot.plt", "IN;SP1;PU0,0;PD400,0;")(folder);
    std::map<std::string, std::string> words;
    for (const IMPORT_ENTRY& entry : GetImportDirectoryInformation(folder.path().c_str(), false))
        words[fs::path(entry.path.GetString()).filename().string()] = import_entry_type_word(entry);
    install_other_import_reader(k_guess_netlist, nullptr);
    const std::map<std::string, std::string> expected = {{"StickHub.d356", "Netlist"},
                                                         {"StickHub.xml", "IPC-2581"},
                                                         {"StickHub-pos.csv", "Unknown"},
                                                         {"StickHub.kicad_pcb", "Unknown"},
                                                         {"StickHub-F_Cu.gtl", "Gerber"},
                                                         {"StickHub.drl", "Drill"},
                                                         {"geometry.dxf", "DXF"},
                                                         {"board.dpf", "DPF"},
                                                         {"plot.plt", "HPGL"}};
    EXPECT_EQ(words, expected);
}

// ImportDirectory of an unpacked ODB++ job reads the job and answers its folder: the listing of
// the folder's top, where the job keeps no file, would be empty and say that nothing was read.
TEST_F(ImportKindsList, ImportDirectoryOfAnOdbJobAnswersItsFolder) {
    install_odb_import_hooks();
    const fs::path job = fs::path(folder.file("tiny_job"));
    fs::copy(k_fixtures / "odb/tiny_job", job, fs::copy_options::recursive);
    const CString answer = ImportDirectory(CString(job.string().c_str()));
    install_other_import_reader(k_guess_odb_job, nullptr);
    EXPECT_EQ(answer.str(), job.string()) << g_last_error_text.GetString();
    EXPECT_GT(highest_layer_in_use(), 1);
}

} // namespace
