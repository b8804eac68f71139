// Pick-and-place and centroid files over the element database: the reader's format rules and
// errors as a table, the temporary store (g_packages changes only once the whole file is read),
// the written layout read back (culture line, part numbers, empty columns), the centroid
// warning that leaves the old file alone, and a step-and-repeat block of 2 x 3 that saves,
// reopens and exports six rows.
#include "camcommon/AllComponents.pb.h"
#include "camcommon/proto_io.h"
#include "components/COMP_ITEM.h"
#include "components/PackageStore.h"
#include "components/job_components.h"
#include "components/pick_and_place.h"
#include "database/LAYER_CHOOSER_BASE.h"
#include "database/LYDESC.h"
#include "database/TOOL_TABLE.h"
#include "database/element_insert.h"
#include "database/job_file.h"
#include "database/job_version.h"
#include "foundation/IUserMessages.h"
#include "foundation/units.h"
#include "support/components_packages.h"
#include "support/database_undo_env.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <algorithm>
#include <cstring>
#include <map>
#include <set>
#include <sstream>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace components_test;

namespace {

// Answers the warnings: yes or no (no throws, as the program's messages do).
class ANSWERS : public KRV::IUserMessages {
public:
    explicit ANSWERS(bool yes) : yes_(yes) {}
    // The key is recorded before the throw, so a test can check which warning was refused as well
    // as that it was. std::domain_error is a logic_error, which keeps a refusal distinct from the
    // std::runtime_error that the failing reads and writes raise.
    void Warning(bool, const char* key, const char*, ...) override {
        keys.push_back(key);
        if (!yes_)
            throw std::domain_error("domain_error");
    }
    void Error(const char*, ...) override {}
    void Progress(const char*, ...) override {}
    IProgressDialog* ProgressWindow() override { return nullptr; }
    std::vector<std::string> keys;

private:
    bool yes_;
};

// One placed component copied into plain values. The copy outlives the database, so rows taken
// before and after a clear can be compared.
struct COMPONENT_ROW {
    std::string ref, package, part;
    int layer_type;
    lPOINT centre;
    double degrees;
    // Orders by designator alone. Rows with equal designators come out of std::sort in no fixed
    // order, so tests that compare whole lists need unique designators.
    bool operator<(const COMPONENT_ROW& o) const { return ref < o.ref; }
    // Degrees are compared exactly. That works here because 0, 45.5, 90 and 180 have exact binary
    // values and survive being written as text; an angle such as 33.333 might not.
    bool operator==(const COMPONENT_ROW& o) const {
        return ref == o.ref && package == o.package && part == o.part &&
               layer_type == o.layer_type && centre == o.centre && degrees == o.degrees;
    }
};

class PickAndPlaceTest : public UndoTestEnv {
protected:
    // The layer descriptions, tool table, package store, resolution and display unit are global,
    // so each test starts by setting them to known values. The coordinates expected in the
    // exported text are in mil because of the unit chosen here.
    void SetUp() override {
        UndoTestEnv::SetUp();
        reset_all_layer_descs();
        g_tool_table.reset();
        RESOLUTION = 100;
        set_display_unit(1); // mil
        KRV::g_packages.clear();
        // The process id keeps the folders of test programs running at the same time apart.
        dir_ = fs::temp_directory_path() / ("quillon_pnp_" + std::to_string(getpid()));
        fs::create_directories(dir_);
    }
    void TearDown() override {
        fs::remove_all(dir_);
        clear_database(true, false);
        KRV::g_packages.clear();
        reset_all_layer_descs();
        g_tool_table.reset();
        UndoTestEnv::TearDown();
    }
    std::string path(const char* name) const { return (dir_ / name).string(); }
    // The temporary stream is destroyed at the end of its statement, so the text is flushed and
    // the file closed before the path is handed to a reader. Binary mode keeps the mix of CRLF and
    // LF as the test wrote it. An existing file of that name is replaced.
    std::string write(const char* name, const std::string& text) const {
        std::ofstream(path(name), std::ios::binary) << text;
        return path(name);
    }
    // Binary mode lets the tests check for CRLF line ends. A file that cannot be opened gives an
    // empty string, which the searches for expected text then report.
    static std::string read_file(const std::string& p) {
        std::ifstream in(p, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }
    // Every component of tables 0 and 1, sorted by designator.
    static std::vector<COMPONENT_ROW> components() {
        std::vector<COMPONENT_ROW> out;
        for (int t = 0; t < 2; ++t)
            for (int l = 1; l <= 255; ++l)
                for (const SUBLAYER* s = ELEMENT_TABLES[t].layers[l].head; s; s = s->next)
                    for (const REGION* r = s->first; r; r = r->next)
                        if (r->kind == KIND_COMPONENT)
                            for (const ITEM_LINK* i = r->first_item(); i; i = i->next) {
                                const KRV::ComponentInfo& c =
                                    *static_cast<const COMP_ITEM*>(i)->component;
                                // A component whose package cannot be found gets "?" for its name
                                // and part number, so a lost package shows up as a failed
                                // comparison and not as a null dereference.
                                const KRV::Package* p = c.package();
                                out.push_back({c.refDesignator.str(), p ? p->name.str() : "?",
                                               p ? p->manufacturerPartNumber.str() : "?",
                                               LAYER_DESCRIPTORS[l].type, c.center, c.ccwDegrees});
                            }
        // The walk follows table, layer and list order, which depends on how the elements were
        // inserted; sorting makes the result independent of that.
        std::sort(out.begin(), out.end());
        return out;
    }
    fs::path dir_;
};

// The two closing lines of a file, in the order the reader demands: units first, library last. The
// empty library value means that no package file is attached.
const char* const k_tail = "Units\tmil\r\nAttachedLibraryName\t\r\n";
const char* const k_head = "REFDES\tMFGPN\tFOOTPRINT\tLOCATIONX\tLOCATIONY\tSIDE\tORIENTATION\tDNP\r\n";

// The first five cases must fail and the last must import. "short" has the header and the two
// closing lines, three in all and one below the minimum. "swapped" has enough lines but the wrong
// one at the end. Rows ending in LF follow a CRLF header, so both line ends are accepted, and
// "inch" also leaves out the tab after AttachedLibraryName.
TEST_F(PickAndPlaceTest, ReaderRulesAndErrors) {
    const struct {
        const char* name;
        std::string text;
        const char* error; // empty: imports
    } cases[] = {
        {"short", std::string(k_head) + k_tail, "Invalid pick and place file:Must contain at least 4 lines"},
        {"swapped", std::string(k_head) + "R1\tX\tF\t1\t1\tTop\t0\tNo\n" +
                        "AttachedLibraryName\t\nUnits\tmil\n",
         "Invalid pick and place file:Missing AttachedLibraryName"},
        {"units", std::string(k_head) + "R1\tX\tF\t1\t1\tTop\t0\tNo\nUnits\tinchesx\n" +
                      "AttachedLibraryName\t\n",
         "Invalid pick and place file:Unknown units: inchesx"},
        {"range", std::string(k_head) + "R1\tX\tF\t1e9\t1\tTop\t0\tNo\n" + k_tail,
         "Invalid pick and place file:Invalid location coordinates in: R1\tX\tF\t1e9\t1\tTop\t0\tNo"},
        {"library", std::string(k_head) + "R1\tX\tF\t1\t1\tTop\t0\tNo\nUnits\tmil\n" +
                        "AttachedLibraryName\tnot_there.krvpkg\n",
         "Cannot read: "},
        {"inch", std::string(k_head) + "R1\tX\tF\t1\t2\tTop\t0\tNo\nUnits\tINCH\n" +
                     "AttachedLibraryName\n",
         ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The stores are cleared before each case and not after it, so the import of the last case
        // is still there for the checks below the loop. A new case must therefore go in front of
        // "inch".
        clear_database(true, false);
        KRV::g_packages.clear();
        std::string error;
        try {
            KRV::import_pick_and_place(write("t.krvpnp", c.text).c_str(), nullptr);
        } catch (const std::runtime_error& e) {
            error = e.what();
        }
        // Only the start of the message is compared, so the "library" case need not know the path
        // that follows "Cannot read: ". An empty prefix matches any text; the successful case is
        // proved by the component count after the loop.
        EXPECT_EQ(error.substr(0, std::strlen(c.error)), c.error);
        if (*c.error) {
            EXPECT_TRUE(components().empty());
            EXPECT_EQ(KRV::g_packages.size(), 0u); // nothing merged before the end
        }
    }
    // INCH in capitals is a unit: 1 and 2 inches.
    ASSERT_EQ(components().size(), 1u);
    // The display unit is still mil here, so this also shows that the unit named in the file
    // decides the scale.
    EXPECT_EQ(components()[0].centre, lPOINT(round_to_int(db_units_per(0)),
                                             round_to_int(2 * db_units_per(0))));
}

TEST_F(PickAndPlaceTest, SidesDefaultsPartNumbersAndEmptyColumns) {
    add_package(two_pin_package("KNOWN", 50));
    // The store was emptied in SetUp, so the package just added is at index 0.
    KRV::g_packages.packages[0]->manufacturerPartNumber = "KP-1";
    const std::string file = write("a.krvpnp", std::string(k_head) +
                                                   "R1\tRC-1\tNEW\t100\t200\tbottom\t90\tNo\r\n"
                                                   "R2\tUnknown\tNEW\t300\t400\tTop\t45.5\tNo\r\n"
                                                   "R3\t\tKNOWN\t-100\t0\tBottom\t\tNo\r\n"
                                                   "R4\tUnknown\tKNOWN\t0\t0\tBottom\t180\tNo\r\n" +
                                                   k_tail);
    std::vector<CString> missing;
    KRV::import_pick_and_place(file.c_str(), &missing);
    EXPECT_EQ(missing, (std::vector<CString>{"NEW"})); // once for two rows
    // NEW was reported as missing, yet a package of that name is created for its rows: KNOWN and
    // NEW make two.
    ASSERT_EQ(KRV::g_packages.size(), 2u);
    const double mil = db_units_per(1);
    // The part number is read through the package, so rows sharing a package share it. R2 shows
    // the RC-1 that R1 gave to NEW, and R3 and R4 show the KP-1 that KNOWN already had. The empty
    // orientation of R3 reads as 0.
    const std::vector<COMPONENT_ROW> want = {
        // "bottom" in lower case is top; "Unknown" never replaces a real part number.
        {"R1", "NEW", "RC-1", k_lt_cmu, lPOINT(round_to_int(100 * mil), round_to_int(200 * mil)), 90},
        {"R2", "NEW", "RC-1", k_lt_cmu, lPOINT(round_to_int(300 * mil), round_to_int(400 * mil)), 45.5},
        {"R3", "KNOWN", "KP-1", k_lt_cml, lPOINT(round_to_int(-100 * mil), 0), 0},
        {"R4", "KNOWN", "KP-1", k_lt_cml, lPOINT(0, 0), 180},
    };
    EXPECT_EQ(components(), want);
    // Each comparison adds 0 or 1. Two rows per side must share one component layer, so a count of
    // 2 would mean a layer was made for each row.
    int top = 0, bottom = 0;
    for (int l = 1; l <= 255; ++l) {
        top += LAYER_DESCRIPTORS[l].name == "Top Components";
        bottom += LAYER_DESCRIPTORS[l].name == "Bottom Components";
    }
    EXPECT_EQ(top, 1);
    EXPECT_EQ(bottom, 1);

    // Written and read back into an empty job: the same components and part numbers; the
    // culture line, the empty columns and the library beside the file all read.
    const std::string out = path("out.krvpnp");
    KRV::export_pick_and_place(out.c_str());
    const std::string text = read_file(out);
    EXPECT_NE(text.find("\r\nCultureName\ten-US\r\nAttachedLibraryName\tout.krvpkg\r\n"),
              std::string::npos);
    // The row carries the part number of the package although its input column was empty, and the
    // missing angle is written out as 0.00.
    EXPECT_NE(text.find("R3\tKP-1\tKNOWN\t-100\t0\tBottom\t0.00\tNo\r\n"), std::string::npos)
        << text;
    clear_database(true, false);
    // With the store emptied, the packages can come only from the library written by the export.
    // The list still holds NEW from the first import, so finding it empty also requires the import
    // to clear it.
    KRV::g_packages.clear();
    KRV::import_pick_and_place(out.c_str(), &missing);
    EXPECT_TRUE(missing.empty());
    EXPECT_EQ(components(), want);
}

TEST_F(PickAndPlaceTest, CentroidFileAndItsBottomWarning) {
    add_package(two_pin_package("R0805", 50));
    KRV::import_pick_and_place(
        write("c.krvpnp", std::string(k_head) + "R1\tX\tR0805\t100\t200\tTop\t90\tNo\r\n" +
                              "R2\tX\tR0805\t300\t400\tBottom\t0\tNo\r\n" + k_tail)
            .c_str(),
        nullptr);
    const std::string csv = path("c.csv");
    write("c.csv", "old contents");
    ANSWERS no(false);
    // The refusal has to come before the output file is opened for writing, because opening it
    // would already truncate the old contents.
    EXPECT_THROW(KRV::write_centroid_file(csv.c_str(), ';', no), std::domain_error);
    EXPECT_EQ(no.keys, (std::vector<std::string>{"Bottom components found"}));
    EXPECT_EQ(read_file(csv), "old contents"); // nothing half-written
    ANSWERS yes(true);
    KRV::write_centroid_file(csv.c_str(), ';', yes);
    EXPECT_EQ(yes.keys.size(), 1u); // asked once
    const std::string text = read_file(csv);
    EXPECT_EQ(text.substr(0, text.find('\n') + 1),
              "REFDES;CENTER_X;CENTER_Y;ANGLE;SIDE;WIDTH;HEIGHT\r\n");
    EXPECT_NE(text.find("R1;100;200;90;TOP;100;100\r\n"), std::string::npos) << text;
    EXPECT_NE(text.find("R2;300;400;0;BOT;100;100\r\n"), std::string::npos) << text;
    // A folder that does not exist: an error, not a success.
    EXPECT_THROW(KRV::write_centroid_file(path("no/c.csv").c_str(), ';', yes), std::runtime_error);
    EXPECT_THROW(KRV::export_pick_and_place(path("no/c.krvpnp").c_str()), std::runtime_error);
}

// The block holds one component, and 2 by 3 repeats of it must give six exported rows. The record
// is built as a message and read directly, then goes through a job file before the export.
TEST_F(PickAndPlaceTest, StepAndRepeatBlockSavesReopensAndExportsSixRows) {
    add_package(two_pin_package("R", 10));
    Proto::ComponentsInLayer layer;
    layer.set_layernumber(2);
    Proto::ComponentsStep* block = layer.add_steps()->add_steps();
    block->mutable_stepandrepeat()->set_kx(2);
    block->mutable_stepandrepeat()->set_ky(3);
    block->mutable_stepandrepeat()->mutable_delta()->set_x(100000);
    block->mutable_stepandrepeat()->mutable_delta()->set_y(200000);
    Proto::ComponentInfo* c = block->add_components();
    // Id 0 refers to the only package in the store, the "R" added at the top.
    c->set_packageid(0);
    c->set_refdesignator("R9");
    std::string bytes;
    ASSERT_TRUE(serialize_message(layer, bytes));
    std::map<int32_t, int32_t> ids;
    COMPONENT_READ how;
    how.block_ids = &ids;
    // Points are taken over unchanged, and returning true accepts each of them.
    how.map_point = [](int32_t x, int32_t y, lPOINT& out) {
        out = lPOINT(x, y);
        return true;
    };
    // The read reports 1 for the block, not 6; the six copies are counted in the exported file.
    ASSERT_EQ(read_components_record(bytes.data(), bytes.size(), how), 1);
    // The message gives a layer number but no type, so layer 2 is made a top component layer by
    // hand before the job is saved.
    LAYER_DESCRIPTORS[2].type = k_lt_cmu;
    const std::string job = path("job.bin");
    ASSERT_TRUE(save_job_file(job.c_str(), 14,
                              JOB_SAVE_NETS | JOB_SAVE_SR_BLOCKS,
                              LAYER_CHOOSER_BASE::all_layers(), 1));
    clear_database(true, false);
    // Database and store are both emptied, so whatever is exported below has come out of the job
    // file.
    KRV::g_packages.clear();
    ASSERT_TRUE(open_job_file(job.c_str(), false));
    const std::string out = path("six.krvpnp");
    KRV::export_pick_and_place(out.c_str());
    std::istringstream lines(read_file(out));
    std::vector<std::string> rows;
    // The tab in the prefix ends the designator, so a name such as R90 would not be counted.
    for (std::string line; std::getline(lines, line);)
        if (line.rfind("R9\t", 0) == 0)
            rows.push_back(line);
    ASSERT_EQ(rows.size(), 6u);
    // A set drops equal positions, so copies lying on top of each other would leave fewer than six
    // entries even with six rows present.
    std::set<std::string> places;
    const double mil = db_units_per(1);
    for (const std::string& row : rows) {
        std::istringstream f(row);
        std::string ref, part, pkg, x, y;
        // The fields are taken in header order, REFDES, MFGPN, FOOTPRINT, LOCATIONX, LOCATIONY; a
        // change to the column order must be followed here.
        std::getline(f, ref, '\t');
        std::getline(f, part, '\t');
        std::getline(f, pkg, '\t');
        std::getline(f, x, '\t');
        std::getline(f, y, '\t');
        places.insert(x + "," + y);
        EXPECT_EQ(pkg, "R");
    }
    EXPECT_EQ(places.size(), 6u); // every copy at its own place
    (void)mil;
}

} // namespace
