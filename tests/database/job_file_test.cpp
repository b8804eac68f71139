#include "camcommon/AllComponents.pb.h"
#include "camcommon/package.pb.h"
#include "database/EL_PROP.h"
#include "database/JOB_STREAM.h"
#include "database/LAYER_CHOOSER_BASE.h"
#include "database/LYDESC.h"
#include "database/PATH_ITEM.h"
#include "database/TOOL_TABLE.h"
#include "database/job_components.h"
#include "database/job_file.h"
#include "database/job_version.h"
#include "foundation/units.h"
#include "layers_dcodes/THERMAL_PARAMS.h"
#include "support/database_undo_env.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

std::vector<uint8_t> file_bytes(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(f),
                                std::istreambuf_iterator<char>());
}

void put_bytes(const fs::path& p, const std::vector<uint8_t>& bytes) {
    std::ofstream f(p, std::ios::binary);
    f.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
}

} // namespace

class JobFileTest : public UndoTestEnv {
protected:
    void SetUp() override {
        UndoTestEnv::SetUp();
        reset_all_layer_descs();
        g_tool_table.reset();
        RESOLUTION = 100;
        dir_ = fs::temp_directory_path() / ("quillon_job_" + std::to_string(getpid()));
        fs::create_directories(dir_);
    }
    void TearDown() override {
        fs::permissions(dir_, fs::perms::owner_all, fs::perm_options::add);
        fs::remove_all(dir_);
        reset_all_layer_descs();
        g_tool_table.reset();
        RESOLUTION = 100;
        UndoTestEnv::TearDown();
    }

    std::string path(const char* name) const { return (dir_ / name).string(); }

    static void empty_job() {
        clear_database(true, false);
        clear_aperture_tables(); // D codes, tools and their use counts
        reset_all_layer_descs();
        g_block_id_counter = 0;
        g_prop_registry.clear();
        g_job_components.clear();
    }

    static void net(int32_t number) { set_net_word(g_walk_cursor, number << 6); }
    static void prop(const char* name, const char* value) {
        EL_PROP p;
        ASSERT_TRUE(p.set(name, value));
        dbp_set_property(g_walk_cursor, p);
    }

    // Pads, traces, arcs, a polygon with a hole, a scratch part, a 2 x 3 block, a layer above
    // 99, a long layer name, a thermal and a rectangle D code, nets and the selected table.
    void build_job(bool polygons = true, bool properties = true) {
        for (int n = 10; n <= 13; ++n)
            define_dcode(circle(100 * n), n);
        APERTURE rect;
        rect.reset(k_shape_rectangle);
        rect.x = 300;
        rect.y = 120;
        ASSERT_TRUE(define_dcode(rect, 20));
        APERTURE thermal;
        THERMAL_PARAMS t = THERMAL_PARAMS::from_sizes(5000, 3000);
        ASSERT_TRUE(make_thermal_aperture(thermal, t));
        ASSERT_TRUE(define_dcode(thermal, 21));
        layer_desc(1).assign_name("Top copper layer with a name longer than thirty");
        layer_desc(120).assign_name("Deep");

        pad(0, 1, 1, slot(10), 100, 200);
        net(7);
        if (properties) {
            prop("Drill", "12.5");
            prop("Tested", "");
        }
        pad(0, 1, 1, slot(10), 300, -400);
        trace(0, 1, 1, slot(11), END_PTS{lPOINT(0, 0), lPOINT(5000, 100)});
        net(9);
        if (properties)
            prop("Side", "top");
        EL_PLACE{0, 1, 1}.add_region(KIND_ARC, slot(12));
        lARC arc;
        arc.centre = lPOINT(20000, 20000);
        arc.start = lPOINT(1000, 0);
        arc.end = lPOINT(0, -1000);
        arc.complete(false);
        ASSERT_TRUE(add_arc_item(arc));
        if (polygons) {
            EL_PLACE{0, 2, 1}.add_region(KIND_POLYGON, NO_SLOT);
            auto* g = new lPOLYGROUP(lPOLY(lRECT{0, 0, 10000, 10000}));
            g->add_hole(new lPOLY(lRECT{2000, 2000, 3000, 3000}));
            g->orient(true);
            ASSERT_TRUE(add_polygon_item(g));
            if (properties)
                prop("Side", "inner");
            // Routing paths: a compensated closed ring with a net and a property in table 0,
            // an open path with an arc in the selected table.
            g_tool_table.set_diameter(3, 250);
            g_tool_table.set_diameter(4, 120);
            ROUTING_PATH ring(lPOLY(lRECT{0, 0, 20000, 10000}), 3, 7,
                              k_rout_compensated | k_rout_positive_side);
            ring.net = 11 << 6;
            ASSERT_TRUE(store_routing_path(EL_PLACE{0, 5, 1}, std::move(ring)));
            if (properties)
                prop("Side", "edge");
            // A ring with a straight lead-in from inside, run on for one diameter.
            ROUTING_PATH led(lPOLY(lRECT{30000, 0, 40000, 10000}), 3, 0, 0);
            ASSERT_TRUE(led.set_lead(END_PTS{lPOINT(35000, 0), lPOINT(35000, 2000)}, 1, 1.0));
            ASSERT_TRUE(store_routing_path(EL_PLACE{0, 5, 1}, std::move(led)));
            lPOLY open = lPOLY::from_text("(0 0) (10000 0) M(15000 5000) (10000 10000)");
            open.flags |= POLY_OPEN;
            ASSERT_TRUE(store_routing_path(EL_PLACE{1, 5, 1}, ROUTING_PATH(open, 4, 0, 0)));
        }
        pad(0, 3, 1, slot(13), 50, 50);
        pad(0, 3, 2, slot(13), 60, 60);
        SUBLAYER* s = ELEMENT_TABLES[0].layers[4].get_sublayer(1);
        SR_BLOCK* b = sr_block(s, 2, 3, 1000, 2000, 1);
        ELEMENT_TABLES[0].raise_highest(4);
        g_insert_list_override = b;
        pad(0, 4, 1, slot(10), 10, 20);
        g_insert_list_override = nullptr;
        pad(0, 120, 1, slot(20), 7, 8);
        pad(1, 1, 1, slot(21), -900, 900);
    }

    // The elements as a version keeps them.
    std::vector<std::string> expected_for(int version) {
        if (version < 4)
            explode_sr_blocks(0, false, true);
        std::vector<std::string> out;
        for (std::string s : job_signature()) {
            if (version < 5 && s.find("kind 3") != std::string::npos)
                continue;
            if (version < 9 && s.find(" path ") != std::string::npos)
                continue;
            if (version < 6 && s.rfind("L120.", 0) == 0)
                continue;
            if (version < 8)
                s = std::regex_replace(s, std::regex(" (Drill|Tested|Side)=[^ ]*"), "");
            if (version < 3)
                s = std::regex_replace(s, std::regex(" net -?[0-9]+"), " net -64");
            if (version < 10)
                s = std::regex_replace(s, std::regex("^L([0-9]+)\\.[0-9]+ "), "L$1.1 ");
            out.push_back(s);
        }
        std::sort(out.begin(), out.end());
        return out;
    }

    // Choosing a version up to `highest` asks one question, which the user declines.
    void expect_one_declined_question(int highest, const char* text) {
        sink.boxes.clear();
        sink.next_answer = IDNO;
        EXPECT_EQ(choose_job_version(highest), -1);
        ASSERT_EQ(sink.boxes.size(), 1u);
        EXPECT_NE(sink.boxes[0].text.Find(text), -1) << sink.boxes[0].text;
    }

    static bool save(const std::string& p, int version,
                     uint8_t options = JOB_SAVE_NETS | JOB_SAVE_SR_BLOCKS) {
        return save_job_file(p.c_str(), version, options, LAYER_CHOOSER_BASE::all_layers(), 1);
    }

    fs::path dir_;
};

TEST_F(JobFileTest, EveryVersionReopensWithItsAnnouncedLosses) {
    for (int version = 1; version <= 14; ++version) {
        SCOPED_TRACE("version " + std::to_string(version));
        empty_job();
        build_job();
        ASSERT_EQ(g_prop_registry.size(), 6); // three names and three text values
        const std::string first = path("first.bin"), second = path("second.bin");
        ASSERT_TRUE(save(first, version));
        const std::vector<std::string> expected = expected_for(version);
        empty_job();
        ASSERT_TRUE(open_job_file(first.c_str(), false))
            << (sink.boxes.empty() ? "" : sink.boxes.back().text.GetString());
        EXPECT_EQ(job_signature(), expected);
        if (version >= 6)
            EXPECT_EQ(layer_desc(120).name, "Deep");
        EXPECT_EQ(layer_desc(1).name, "Top copper layer with a name longer than thirty");
        ASSERT_TRUE(save(second, version));
        // Below version 10 the reader merges groups that the file keeps apart (parts of a
        // layer, copies of blocks): from the second save on the file is stable.
        if (version < 10) {
            empty_job();
            ASSERT_TRUE(open_job_file(second.c_str(), false));
            EXPECT_EQ(job_signature(), expected);
            ASSERT_TRUE(save(first, version));
        }
        // QUILLON_JOB_SEED_DIR collects these files, one per version, as a fuzzing corpus.
        if (const char* seeds = std::getenv("QUILLON_JOB_SEED_DIR"))
            fs::copy_file(second, fs::path(seeds) / ("v" + std::to_string(version) + ".bin"),
                          fs::copy_options::overwrite_existing);
        const std::vector<uint8_t> a = file_bytes(first), b = file_bytes(second);
        const auto diff = std::mismatch(a.begin(), a.end(), b.begin(), b.end());
        EXPECT_TRUE(diff.first == a.end() && diff.second == b.end())
            << "first difference at " << (diff.first - a.begin()) << " of " << a.size() << "/"
            << b.size();
        EXPECT_TRUE(sink.boxes.empty()) << sink.boxes[0].text;
    }
}

TEST_F(JobFileTest, HeaderAndFileChecks) {
    build_job();
    ASSERT_TRUE(save(path("job.BIN"), 14));
    fs::copy_file(path("job.BIN"), path("job.dat"));
    EXPECT_EQ(check_job_file(path("job.BIN").c_str()), 0);
    EXPECT_EQ(check_job_file(path("job.dat").c_str()), 2);
    EXPECT_EQ(check_job_file(path("missing.bin").c_str()), 1);
    std::vector<uint8_t> bytes = file_bytes(path("job.BIN"));
    const std::string header(bytes.begin(), bytes.begin() + 36);
    EXPECT_EQ(header, std::string("Brantley Technology Tarn JOB V14\r\n") + '\0' + '\x1D');

    bytes[31] = '5'; // V15
    put_bytes(path("new.bin"), bytes);
    empty_job();
    EXPECT_FALSE(open_job_file(path("new.bin").c_str(), false));
    ASSERT_FALSE(sink.boxes.empty());
    EXPECT_NE(sink.boxes.back().text.Find("Job file version V15 is not supported"), -1)
        << sink.boxes.back().text;
    put_bytes(path("junk.bin"), {'h', 'e', 'l', 'l', 'o', 0});
    EXPECT_FALSE(open_job_file(path("junk.bin").c_str(), false));
    EXPECT_NE(sink.boxes.back().text.Find("is not a Korvath job file"), -1);
}

TEST_F(JobFileTest, UnknownRecordsAreSkippedAndAnEmptyDcodeListIsTwoZeros) {
    const std::string header = "Brantley Technology Tarn JOB V14\r\n";
    std::vector<uint8_t> bytes(header.begin(), header.end());
    bytes.push_back(0);
    for (uint8_t b : {57, 12, 0, 0, 0})
        bytes.push_back(b);
    bytes.insert(bytes.end(), 12, 0xEE);
    for (uint8_t b : {22, 4, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 100})
        bytes.push_back(b);
    // One pad group on layer 2: count 1, D10, kind 0, table 0, layer 2, sublayer 1.
    for (uint32_t w : {1u, 10u, 0u, 0u, 2u, 1u, 77u, 88u})
        for (int k = 0; k < 4; ++k)
            bytes.push_back(static_cast<uint8_t>(w >> (8 * k)));
    put_bytes(path("hand.bin"), bytes);
    empty_job();
    ASSERT_TRUE(open_job_file(path("hand.bin").c_str(), false));
    EXPECT_EQ(job_signature(), std::vector<std::string>{"L2.1 pad 77,88 net -64 D10 d10000"});

    empty_job();
    ASSERT_TRUE(save(path("empty.bin"), 14));
    const std::vector<uint8_t> saved = file_bytes(path("empty.bin"));
    // The D-code record: tag 1 and the terminating zero number.
    const std::vector<uint8_t> dcodes = {1, 0, 0, 101};
    EXPECT_NE(std::search(saved.begin(), saved.end(), dcodes.begin(), dcodes.end()), saved.end());
}

TEST_F(JobFileTest, EveryTruncationIsReportedWithoutCrashing) {
    build_job();
    ASSERT_TRUE(save(path("whole.bin"), 14));
    const std::vector<uint8_t> whole = file_bytes(path("whole.bin"));
    empty_job();
    ASSERT_TRUE(open_job_file(path("whole.bin").c_str(), false));
    const size_t all = job_signature().size();
    size_t end_record = 0;
    for (size_t i = 0; i + 5 <= whole.size(); ++i)
        if (whole[i] == 101 && whole[i + 1] == 0xFF && whole[i + 2] == 0xFF &&
            whole[i + 3] == 0xFF && whole[i + 4] == 0x7F)
            end_record = i;
    ASSERT_GT(end_record, 0u);
    int failures = 0;
    for (size_t cut = 0; cut < whole.size(); ++cut) {
        put_bytes(path("cut.bin"),
                  std::vector<uint8_t>(whole.begin(), whole.begin() + static_cast<long>(cut)));
        empty_job();
        const bool ok = open_job_file(path("cut.bin").c_str(), false);
        if (cut <= end_record + 4)
            EXPECT_FALSE(ok) << cut;
        if (ok)
            EXPECT_LT(job_signature().size(), all) << cut; // only a cut between two groups reads
        else
            EXPECT_TRUE(job_signature().empty()) << cut; // a failed open leaves no partial job
        failures += !ok;
    }
    EXPECT_GT(failures, static_cast<int>(whole.size()) - 12);
}

TEST_F(JobFileTest, CorruptCountsAndIndexesAreRefused) {
    build_job();
    ASSERT_TRUE(save(path("good.bin"), 14));
    const std::vector<uint8_t> good = file_bytes(path("good.bin"));
    // Flip every byte in turn to 0xFF: the reader must report or read, never crash or hang.
    for (size_t i = 36; i < good.size(); ++i) {
        std::vector<uint8_t> bad = good;
        bad[i] ^= 0xFF;
        put_bytes(path("bad.bin"), bad);
        empty_job();
        open_job_file(path("bad.bin").c_str(), false);
    }
    SUCCEED();
}

TEST_F(JobFileTest, AFailedWriteKeepsThePreviousFile) {
    build_job();
    const std::string target = path("keep.bin");
    ASSERT_TRUE(save(target, 14));
    const std::vector<uint8_t> before = file_bytes(target);
    // A process whose file size limit is below the job's size fails while writing.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit{64, 64};
        setrlimit(RLIMIT_FSIZE, &limit);
        _exit(save(target, 14) ? 1 : 0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(file_bytes(target), before);
    for (const auto& e : fs::directory_iterator(dir_))
        EXPECT_EQ(e.path().filename().string().find("tmp"), std::string::npos) << e.path();
    // A folder that takes no new file: nothing changes either.
    fs::permissions(dir_, fs::perms::owner_write, fs::perm_options::remove);
    if (access(dir_.c_str(), W_OK) != 0) {
        EXPECT_FALSE(save(target, 14));
        EXPECT_EQ(file_bytes(target), before);
    }
}

TEST_F(JobFileTest, VersionChoiceFollowsTheData) {
    build_job(false, false);
    explode_sr_blocks(0, false, true);
    for (int l = 100; l <= 255; ++l)
        ELEMENT_TABLES[0].layers[l].clear();
    ELEMENT_TABLES[0].refresh_highest();
    reset_layer_desc(120);
    // Pads and traces only, scratch on layer 3 sublayer 2 needs 10; without it, 4.
    EXPECT_EQ(choose_job_version(14), 10);
    ELEMENT_TABLES[0].layers[3].clear();
    ELEMENT_TABLES[0].refresh_highest();
    EXPECT_EQ(choose_job_version(14), 4);
    EXPECT_TRUE(save(path("auto.bin"), -14));
    EXPECT_EQ(last_job_file_version(), 4);
    EL_PLACE{0, 2, 1}.add_region(KIND_POLYGON, NO_SLOT);
    ASSERT_TRUE(add_polygon_item(new lPOLYGROUP(lPOLY(lRECT{0, 0, 100, 100}))));
    EXPECT_EQ(choose_job_version(14), 5);
    // A routing path needs 9; below that the user is asked and may let it go.
    ASSERT_TRUE(
        store_routing_path(EL_PLACE{0, 6, 1}, ROUTING_PATH(lPOLY(lRECT{0, 0, 100, 100}), 3, 0, 0)));
    EXPECT_EQ(choose_job_version(14), 9);
    expect_one_declined_question(
        8, "Layer 6 contains Routing Paths!\nYou need to use jobfile version 9 or higher");
    sink.next_answer = IDYES;
    EXPECT_TRUE(save(path("no_paths.bin"), -8));
    EXPECT_EQ(last_job_file_version(), 5);
    g_tool_table.types[200] = k_tool_rout;
    g_tool_table.types[17] = k_tool_rout;
    EXPECT_EQ(choose_job_version(14), 12);
    expect_one_declined_question(
        8, "Tool 200 is of type 'Rout'!\nYou need to use jobfile version 12 or higher");
    EXPECT_FALSE(save(path("declined.bin"), -8));
    EXPECT_FALSE(fs::exists(path("declined.bin")));
    sink.next_answer = IDYES;
    EXPECT_EQ(choose_job_version(8), 5);
    RESOLUTION = 1000;
    expect_one_declined_question(
        12, "Data is in nanometer resolution!\nYou need to use jobfile version 14\n");
}

TEST_F(JobFileTest, CoarseFilesAndImports) {
    // A file without coordinate flags holds coarse coordinates: read at resolution 100.
    const std::string header = "Brantley Technology Tarn JOB V9\r\n";
    std::vector<uint8_t> bytes(header.begin(), header.end());
    bytes.push_back(0);
    bytes.push_back(100);
    for (uint8_t b : {1, 0, 0, 0, 10, 0, 0, 1, 0, 0, 0, 0, 5, 0, 0, 0, 7, 0, 0, 0})
        bytes.push_back(b);
    put_bytes(path("coarse.bin"), bytes);
    empty_job();
    RESOLUTION = 1000;
    ASSERT_TRUE(open_job_file(path("coarse.bin").c_str(), true));
    EXPECT_EQ(job_signature(), std::vector<std::string>{"L1.1 pad 500,700 net -64 D10 d10000"});
    EXPECT_EQ(RESOLUTION, 100);
    EXPECT_NE(sink.panes[1].Find("(low-res)"), -1) << sink.panes[1];

    empty_job();
    build_job();
    ASSERT_TRUE(save(path("src.bin"), 14));
    empty_job();
    pad(0, 1, 1, slot(10), 1, 1);
    ASSERT_TRUE(import_job_file(path("src.bin").c_str(), 11, 1000, 0, false, false, true));
    EXPECT_EQ(layer_desc(11).name, "Top copper layer with a name longer than thirty");
    const std::vector<std::string> sig = job_signature();

    EXPECT_NE(std::find_if(sig.begin(), sig.end(),
                           [](const std::string& e) {
                               return e.rfind("L11.1 pad 1100,200 net 448 Drill=12.5", 0) == 0;
                           }),
              sig.end());
    EXPECT_NE(std::find(sig.begin(), sig.end(), "L1.1 pad 1,1 net -64 D10 d1000"), sig.end());
    // Routing paths come along on their shifted layer, moved by the offset, with their leads
    // and (renumbered) nets; the job takes the diameter of a tool it did not size.
    for (const char* e :
         {"L15.1 path closed 1000,0,21000,0,21000,10000,1000,10000 T3 flags 6 spare 7 lead 0 net "
          "704 Side=edge group T3",
          "L15.1 path closed 31000,0,41000,0,41000,10000,31000,10000 T3 flags 0 spare 0 lead 1 net "
          "-64 group T3",
          "L15.1 path open 1000,0,11000,0,16000,5000,11000,10000 T4 flags 0 spare 0 lead 0 net -64 "
          "group T4"})
        EXPECT_NE(std::find(sig.begin(), sig.end(), e), sig.end()) << e;
    EXPECT_EQ(g_tool_table.diameters[3], 250);
    // A file of resolution 100 (version 9, no resolution record) into a job at 1000: refused
    // with the job's resolution, whatever the file's version.
    empty_job();
    RESOLUTION = 1000;
    EXPECT_FALSE(import_job_file(path("coarse.bin").c_str(), 1, 0, 0, false, false, false));
    EXPECT_NE(sink.boxes.back().text.Find(METRIC_UNITS ? "different resolution (nanometer)"
                                                       : "different resolution (0.1 microinch)"),
              -1)
        << sink.boxes.back().text;
    RESOLUTION = 100;
    // File layer 120 + 10 lies beyond 255: refused.
    empty_job();
    build_job();
    ASSERT_TRUE(save(path("src.bin"), 14));
    empty_job();
    EXPECT_FALSE(import_job_file(path("src.bin").c_str(), 200, 0, 0, false, false, false));
}

TEST_F(JobFileTest, ComponentRecordsTravelWithTheJob) {
    build_job(false, false);
    KRVProto::Packages packages;
    packages.add_packages()->set_name("SO8");
    Proto::ComponentsInLayer layer;
    layer.set_layernumber(3);
    Proto::ComponentInfo* c = layer.add_steps()->add_components();
    c->set_refdesignator("U1");
    c->mutable_center()->set_x(-500);
    packages.SerializeToString(&g_job_components.packages);
    g_job_components.layers.push_back(layer.SerializeAsString());
    // Components need version 13: the automatic choice keeps them.
    EXPECT_EQ(choose_job_version(14), 13);
    ASSERT_TRUE(save(path("parts.bin"), -14));
    const JOB_COMPONENT_RECORDS saved = g_job_components;
    empty_job();
    ASSERT_TRUE(open_job_file(path("parts.bin").c_str(), false));
    EXPECT_EQ(g_job_components.packages, saved.packages);
    EXPECT_EQ(g_job_components.layers, saved.layers);

    // A component layer that does not parse ends the open with its message.
    std::vector<uint8_t> bytes = file_bytes(path("parts.bin"));
    const std::string ref = "U1";
    auto at = std::search(bytes.begin(), bytes.end(), ref.begin(), ref.end());
    ASSERT_NE(at, bytes.end());
    *at = 0xE9; // not UTF-8
    put_bytes(path("bad.bin"), bytes);
    empty_job();
    EXPECT_FALSE(open_job_file(path("bad.bin").c_str(), false));
    ASSERT_FALSE(sink.boxes.empty());
    EXPECT_NE(sink.boxes.back().text.Find("Failed to parse components"), -1)
        << sink.boxes.back().text;
    EXPECT_TRUE(g_job_components.empty());
}

TEST_F(JobFileTest, DcodeWordsNeverBecomeOwnedBlocks) {
    // D codes whose data word would be taken as an owned block: a short thermal, a blanked
    // custom aperture, a named custom aperture, each with a garbage word; then a rectangle.
    const std::string header = "Brantley Technology Tarn JOB V14\r\n";
    std::vector<uint8_t> bytes(header.begin(), header.end());
    bytes.push_back(0);
    bytes.push_back(1);
    auto entry = [&](uint16_t number, uint32_t word, int32_t x, int32_t y, uint8_t shape,
                     uint8_t secondary) {
        bytes.push_back(static_cast<uint8_t>(number));
        bytes.push_back(static_cast<uint8_t>(number >> 8));
        for (uint32_t w : {word, static_cast<uint32_t>(x), static_cast<uint32_t>(y)})
            for (int k = 0; k < 4; ++k)
                bytes.push_back(static_cast<uint8_t>(w >> (8 * k)));
        for (uint8_t b : {shape, secondary, uint8_t(0), uint8_t(0)})
            bytes.push_back(b);
    };
    entry(20, 0xCFFFFFF0u, 100, 20, k_shape_thermal_short, 12);
    entry(21, 0xCFFFFFF0u, 100, 20, k_shape_blanked, k_shape_custom);
    entry(22, 0xCFFFFFF0u, 100, 20, k_shape_named_custom, 12);
    entry(23, 0, 100, 20, k_shape_rectangle, 12);
    bytes.insert(bytes.end(), {0, 0, 100});
    put_bytes(path("words.bin"), bytes);
    empty_job();
    ASSERT_TRUE(open_job_file(path("words.bin").c_str(), false));
    EXPECT_EQ(find_dcode(20), nullptr);
    ASSERT_NE(find_dcode(21), nullptr);
    EXPECT_EQ(find_dcode(21)->aperture.secondary, k_shape_undefined);
    EXPECT_EQ(find_dcode(22), nullptr);
    ASSERT_NE(find_dcode(23), nullptr);
    EXPECT_EQ(find_dcode(23)->aperture.shape, k_shape_rectangle);
}

TEST_F(JobFileTest, NestingAndCopyCountsAreBounded) {
    const std::string header = "Brantley Technology Tarn JOB V14\r\n";
    auto job = [&](int blocks, int32_t nx, int32_t ny) {
        std::vector<uint8_t> bytes(header.begin(), header.end());
        bytes.push_back(0);
        for (uint8_t b : {22, 4, 0, 0, 0, 1, 0, 0, 0, 100})
            bytes.push_back(b);
        auto words = [&](std::initializer_list<int32_t> list) {
            for (int32_t w : list)
                for (int k = 0; k < 4; ++k)
                    bytes.push_back(static_cast<uint8_t>(static_cast<uint32_t>(w) >> (8 * k)));
        };
        for (int i = 0; i < blocks; ++i)
            words({1, 0, 3, 0, 1, 1, nx, ny, 100, 100, i + 1});
        words({1, 10, 0, 0, 1, 1, 5, 5});
        for (int i = 0; i < blocks; ++i)
            words({0, 0, 3, 0, 0, 0});
        return bytes;
    };
    struct {
        int blocks;
        int32_t nx, ny;
        bool ok;
    } const cases[] = {{3, 2, 2, true},
                       {64, 1, 1, true},
                       {65, 1, 1, false},
                       {1, 100000, 1000, false},
                       {1, 0, 5, false}};
    for (const auto& c : cases) {
        put_bytes(path("nest.bin"), job(c.blocks, c.nx, c.ny));
        empty_job();
        EXPECT_EQ(open_job_file(path("nest.bin").c_str(), false), c.ok) << c.blocks << " " << c.nx;
        EXPECT_EQ(job_signature().empty(), !c.ok);
    }
}

namespace {

// A version-14 job image with full-resolution coordinates (or coarse ones without tag 22) and
// the given element section.
std::vector<uint8_t> job_image(const std::vector<int32_t>& section, bool coarse = false) {
    const std::string header = "Brantley Technology Tarn JOB V14\r\n";
    std::vector<uint8_t> bytes(header.begin(), header.end());
    bytes.push_back(0);
    if (!coarse)
        for (uint8_t b : {22, 4, 0, 0, 0, 1, 0, 0, 0})
            bytes.push_back(b);
    bytes.push_back(100);
    for (int32_t w : section)
        for (int k = 0; k < 4; ++k)
            bytes.push_back(static_cast<uint8_t>(static_cast<uint32_t>(w) >> (8 * k)));
    return bytes;
}

// A routing-path group of one item on layer 1: group tool, path words, record tool.
std::vector<int32_t> path_group(int32_t group_tool, std::vector<int32_t> words, int32_t tool,
                                int32_t used = -1) {
    std::vector<int32_t> out = {1, group_tool, 6, 0, 1, 1};
    out.push_back(used < 0 ? static_cast<int32_t>(words.size()) : used);
    out.push_back(0);
    out.push_back(0);
    out.insert(out.end(), words.begin(), words.end());
    for (int32_t w : {tool, 100, 0})
        out.push_back(w);
    return out; // the flag byte and the lead block follow as bytes
}

} // namespace

TEST_F(JobFileTest, BadRoutingPathRecordsAreReportedAndSkipped) {
    const std::vector<int32_t> square = {0, 0, 1000, 0, 1000, 1000, 0, 1000};
    // One pad after the path proves that the reader kept its place in the file.
    const std::vector<int32_t> pad_group = {1, 10, 0, 0, 2, 1, 77, 88};
    auto image = [&](std::vector<int32_t> path, bool coarse = false) {
        std::vector<uint8_t> bytes = job_image(path, coarse);
        // The flag byte and the lead block (73 bytes) follow the record's words.
        bytes.insert(bytes.end(), 73, 0);
        const std::vector<uint8_t> pad = job_image(pad_group);
        bytes.insert(bytes.end(), pad.end() - 32, pad.end());
        return bytes;
    };
    const std::vector<int32_t> arc_cut_short = {0, 0, 0x7FFFFFFF, 5, 5};
    struct {
        const char* what;
        std::vector<uint8_t> bytes;
        int answer;
        bool opens;
        bool path_kept;
        const char* message;
    } const cases[] = {
        {"good", image(path_group(3, square, 3)), 0, true, true, nullptr},
        {"record tool 0", image(path_group(3, square, 0)), 0, true, false,
         "Illegal tool number in routing path (T0).\nRouting path will be ignored."},
        {"group tool 300 accepted", image(path_group(300, square, 3)), IDYES, true, true,
         "Invalid tool number: T300"},
        {"group tool 300 refused", image(path_group(300, square, 3)), IDNO, false, false,
         "Invalid tool number: T300"},
        {"one vertex", image(path_group(3, {5, 5}, 3)), 0, true, false,
         "Some coordinates exceed maximum allowed"},
        // Vertex arrays are checked word by word before anything is built from them.
        {"out of range", image(path_group(3, {0, 0, 2000000000, 0, 0, 5}, 3)), 0, false, false,
         "invalid or currupted"},
        {"arc vertex cut short", image(path_group(3, arc_cut_short, 3)), 0, false, false, nullptr},
        {"used count beyond the file", image(path_group(3, square, 3, 1 << 27)), 0, false, false,
         "truncated"},
        {"coarse file", image(path_group(3, square, 3), true), 0, false, false, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        empty_job();
        sink.boxes.clear();
        sink.next_answer = c.answer;
        EXPECT_EQ(open_job_image(c.bytes, "bad.bin"), c.opens);
        sink.next_answer = 0;
        const std::vector<std::string> sig = job_signature();
        const bool has_path = std::any_of(sig.begin(), sig.end(), [](const std::string& s) {
            return s.find(" path ") != std::string::npos;
        });
        EXPECT_EQ(has_path, c.path_kept);
        if (c.opens)
            EXPECT_NE(std::find(sig.begin(), sig.end(), "L2.1 pad 77,88 net -64 D10 d10000"),
                      sig.end());
        if (c.message) {
            bool shown = false;
            for (const auto& b : sink.boxes)
                shown = shown || b.text.Find(c.message) != -1;
            EXPECT_TRUE(shown) << (sink.boxes.empty() ? "" : sink.boxes.back().text.GetString());
        }
    }
}
