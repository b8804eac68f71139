#include "camcommon/AllComponents.pb.h"
#include "camcommon/package.pb.h"
#include "components/COMP_ITEM.h"
#include "components/PackageStore.h"
#include "components/job_components.h"
#include "database/EL_PROP.h"
#include "database/JOB_STREAM.h"
#include "database/LAYER_CHOOSER_BASE.h"
#include "database/LYDESC.h"
#include "database/PATH_ITEM.h"
#include "database/TEXT_BLOCK.h"
#include "database/THERMAL_PARAMS.h"
#include "database/TOOL_TABLE.h"
#include "database/VIEW_WINDOW.h"
#include "database/db_services.h"
#include "database/job_file.h"
#include "database/job_setup_records.h"
#include "database/job_version.h"
#include "database/kind_actions.h"
#include "database/layer_palette.h"
#include "database/selection_frame.h"
#include "database/text_geometry.h"
#include "foundation/APP_SETTINGS.h"
#include "foundation/units.h"
#include "support/database_custom_definition.h"
#include "support/database_undo_env.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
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

// The start of a version-14 job image whose first section is the D-code list.
std::vector<uint8_t> dcode_image_start() {
    const std::string header = "Brantley Technology Tarn JOB V14\r\n";
    std::vector<uint8_t> bytes(header.begin(), header.end());
    bytes.push_back(0);
    bytes.push_back(1);
    return bytes;
}

// One D-code list entry: number, data word, sizes, shapes and the entry's data block.
void put_dcode_entry(std::vector<uint8_t>& bytes, uint16_t number, uint32_t word, int32_t x,
                     int32_t y, uint8_t shape, uint8_t secondary,
                     const std::vector<uint8_t>& block = {}) {
    bytes.push_back(static_cast<uint8_t>(number));
    bytes.push_back(static_cast<uint8_t>(number >> 8));
    for (uint32_t w : {word, static_cast<uint32_t>(x), static_cast<uint32_t>(y)})
        for (int k = 0; k < 4; ++k)
            bytes.push_back(static_cast<uint8_t>(w >> (8 * k)));
    for (uint8_t b : {shape, secondary, uint8_t(0), uint8_t(0)})
        bytes.push_back(b);
    bytes.insert(bytes.end(), block.begin(), block.end());
}

} // namespace

class JobFileTest : public UndoTestEnv {
protected:
    void SetUp() override {
        UndoTestEnv::SetUp();
        reset_all_layer_descs();
        g_tool_table.reset();
        RESOLUTION = 100;
        reset_job_options();
        dir_ = fs::temp_directory_path() / ("quillon_job_" + std::to_string(getpid()));
        fs::create_directories(dir_);
    }
    void TearDown() override {
        fs::permissions(dir_, fs::perms::owner_all, fs::perm_options::add);
        fs::remove_all(dir_);
        reset_all_layer_descs();
        g_tool_table.reset();
        RESOLUTION = 100;
        reset_job_options();
        UndoTestEnv::TearDown();
    }

    static void reset_job_options() {
        reset_job_option_blocks();
        reset_layer_palette();
        g_view_window = VIEW_WINDOW{};
        g_app_settings.set(settings_field::edit_option_word, 0u);
        g_app_settings.set(settings_field::no_custom_colours_from_job, uint8_t{0});
        g_db_services.set_current_layer(1);
    }

    // Settings of every option record, each with a value that differs from a new job's.
    static void set_job_options() {
        JOB_OPTION_BLOCKS& b = g_job_option_blocks;
        b.marker_set = true;
        b.marker = lPOINT(-1234, 5678);
        for (size_t i = 0; i < b.copper_area.size(); ++i)
            b.copper_area[i] = static_cast<uint8_t>(i + 1);
        for (size_t i = 0; i < b.edit_options.size(); ++i)
            b.edit_options[i] = (i >= 11 && i < 15) || i == 1 ? 0 : static_cast<uint8_t>(3 * i + 1);
        for (size_t i = 0; i < b.silkscreen.size(); ++i)
            b.silkscreen[i] = static_cast<uint8_t>(i + 2);
        for (size_t i = 0; i < b.drc_rules.size(); ++i)
            b.drc_rules[i] = static_cast<uint8_t>(200 - i);
        b.netlist_export[63] = 9;
        b.limit_frames_on = true;
        b.limit_frames = {{0, 0, 1000, 2000}, {-50, -60, 70, 80}};
        b.colour_word0 = 0x123456;
        g_layer_palette[0] = 0x101010;
        g_layer_palette[7] = 0x0A0B0C;
        g_app_settings.set(settings_field::edit_option_word, 0xBEEFu);
        g_db_services.set_current_layer(3);
        ALL_LAYERS_MODE = false;
        g_view_window.centre = lPOINT(400, -300);
        g_view_window.zoom = 2.5;
        g_view_window.previous_centre = lPOINT(10, 20);
    }

    // The option state in comparable form (the edit options with their named word).
    static std::vector<std::string> job_options() {
        const JOB_OPTION_BLOCKS& b = g_job_option_blocks;
        auto hex = [](const auto& block) {
            std::string out;
            char t[4];
            for (uint8_t v : block) {
                std::snprintf(t, sizeof t, "%02x", v);
                out += t;
            }
            return out;
        };
        std::vector<std::string> out = {
            "marker " + std::to_string(b.marker_set) + " " + std::to_string(b.marker.x) + "," +
                std::to_string(b.marker.y),
            "copper " + hex(b.copper_area),
            "edit " + hex(job_option_payload(k_tag_edit_options)),
            "silk " + hex(b.silkscreen),
            "drc " + hex(b.drc_rules),
            "netlist " + hex(b.netlist_export),
            "limits " + std::to_string(b.limit_frames_on),
            "colour0 " + std::to_string(b.colour_word0),
            "layer " + std::to_string(g_db_services.current_layer()) + " all " +
                std::to_string(ALL_LAYERS_MODE),
            "view " + std::to_string(g_view_window.centre.x) + "," +
                std::to_string(g_view_window.centre.y) + " " + std::to_string(g_view_window.zoom) +
                " " + std::to_string(g_view_window.previous_centre.x) + "," +
                std::to_string(g_view_window.previous_centre.y)};
        for (const LIMIT_FRAME& f : b.limit_frames)
            out.push_back("frame " + std::to_string(f.ax) + "," + std::to_string(f.ay) + "," +
                          std::to_string(f.bx) + "," + std::to_string(f.by));
        for (uint32_t c : g_layer_palette)
            out.push_back("palette " + std::to_string(c));
        return out;
    }

    std::string path(const char* name) const { return (dir_ / name).string(); }

    static void empty_job() {
        clear_database(true, false);
        clear_aperture_tables(); // D codes, tools and their use counts
        reset_all_layer_descs();
        g_block_id_counter = 0;
        g_prop_registry.clear();
        KRV::g_packages.clear();
    }

    static void net(int32_t number) { set_net_word(g_walk_cursor, number << 6); }
    static void prop(const char* name, const char* value) {
        EL_PROP p;
        ASSERT_TRUE(p.set(name, value));
        dbp_set_property(g_walk_cursor, p);
    }

    // A clockwise quarter arc of D12 around (20000, 20000) in sublayer 1 of a layer.
    void add_quarter_arc(int table, int layer) {
        EL_PLACE{table, layer, 1}.add_region(KIND_ARC, slot(12));
        lARC arc;
        arc.centre = lPOINT(20000, 20000);
        arc.start = lPOINT(1000, 0);
        arc.end = lPOINT(0, -1000);
        arc.complete(false);
        ASSERT_TRUE(add_arc_item(arc));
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
        add_quarter_arc(0, 1);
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
            lPOLY open = lPOLY::from_text("(0 0)(10000 0)M(15000 5000)(10000 10000)");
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
        set_job_options();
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
    // Each save below the version that holds the job asks first; No saves the named version.
    sink.next_answer = IDNO;
    for (int version = 1; version <= 14; ++version) {
        SCOPED_TRACE("version " + std::to_string(version));
        sink.boxes.clear();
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
        // Scratch parts need version 10: from there on the job is held whole.
        if (version >= 10) {
            EXPECT_TRUE(sink.boxes.empty()) << sink.boxes[0].text;
        } else {
            EXPECT_FALSE(sink.boxes.empty());
        }
        for (const auto& box : sink.boxes)
            EXPECT_EQ(box.text.Find(("Jobfile version " + std::to_string(version) +
                                     " cannot hold everything in this job")
                                        .c_str()),
                      0)
                << box.text;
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
    // The D-code record: tag 1 and the terminating zero number, then the current layer.
    const std::vector<uint8_t> dcodes = {1, 0, 0, 5, 3, 0, 0, 0};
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
          "L15.1 path open "
          "1000,0,2147483647,11000,5000,5000,3,11000,0,2147483647,11000,5000,5000,3,"
          "16000,5000,11000,10000 T4 flags 0 spare 0 lead 0 net -64 group T4"})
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
    auto package = std::make_unique<KRV::Package>();
    package->name = "SO8";
    KRV::g_packages.packages.push_back(std::move(package));
    EL_PLACE{0, 3, 1}.add_region(KIND_COMPONENT, NO_SLOT);
    auto record = std::make_shared<KRV::ComponentInfo>(0, lPOINT(-500, 0));
    record->refDesignator = "U1";
    cursor_insert_item(new COMP_ITEM(record));
    // Components need version 13: the automatic choice keeps them.
    EXPECT_EQ(choose_job_version(14), 13);
    ASSERT_TRUE(save(path("parts.bin"), -14));
    const std::string packages = write_packages();
    const std::string layer = components_record(0, 3);
    empty_job();
    ASSERT_TRUE(open_job_file(path("parts.bin").c_str(), false));
    EXPECT_EQ(write_packages(), packages);
    EXPECT_EQ(components_record(0, 3), layer);

    // A reference designator in another program's code page reads as UTF-8.
    std::vector<uint8_t> bytes = file_bytes(path("parts.bin"));
    const std::string ref = "U1";
    auto at = std::search(bytes.begin(), bytes.end(), ref.begin(), ref.end());
    ASSERT_NE(at, bytes.end());
    *at = 0xE9; // Windows-1252 for the letter e with an acute accent
    put_bytes(path("latin.bin"), bytes);
    empty_job();
    ASSERT_TRUE(open_job_file(path("latin.bin").c_str(), false));
    EXPECT_NE(components_record(0, 3).find(std::string("\xC3\xA9") + "1"), std::string::npos);

    // A component layer that does not parse ends the open with its message.
    *at = 'U';
    *(at - 1) = 0x7F; // the designator's length runs past its record
    put_bytes(path("bad.bin"), bytes);
    empty_job();
    EXPECT_FALSE(open_job_file(path("bad.bin").c_str(), false));
    ASSERT_FALSE(sink.boxes.empty());
    EXPECT_NE(sink.boxes.back().text.Find("Failed to parse components"), -1)
        << sink.boxes.back().text;
    EXPECT_TRUE(KRV::g_packages.empty());
    EXPECT_FALSE(job_has_components());
}

TEST_F(JobFileTest, DcodeWordsNeverBecomeOwnedBlocks) {
    // D codes whose data word would be taken as an owned block: a short thermal, a blanked
    // custom aperture, a named custom aperture, each with a garbage word; then a rectangle.
    std::vector<uint8_t> bytes = dcode_image_start();
    auto entry = [&](uint16_t number, uint32_t word, int32_t x, int32_t y, uint8_t shape,
                     uint8_t secondary) {
        put_dcode_entry(bytes, number, word, x, y, shape, secondary);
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

TEST_F(JobFileTest, ApertureBlocksAreReadAtAnyOffsetAndBadSizesRefused) {
    const std::vector<uint8_t> custom = outline_with_hole_definition();
    ASSERT_FALSE(custom.empty());
    auto thermal_block = [](int32_t inner, int32_t cuts, size_t bytes) {
        std::vector<uint8_t> b(bytes);
        std::memcpy(b.data(), &inner, 4);
        std::memcpy(b.data() + 4, &cuts, 4);
        const double angle = 45.0;
        std::memcpy(b.data() + 8, &angle, 8);
        return b;
    };
    APERTURE first_custom;
    for (size_t shift = 0; shift < 4; ++shift) {
        // A thermal whose block is `shift` bytes longer than read puts the next blocks at odd
        // offsets in the image.
        std::vector<uint8_t> bytes = dcode_image_start();
        put_dcode_entry(bytes, 20, static_cast<uint32_t>(16 + shift), 5000, 500, k_shape_thermal, 0,
                        thermal_block(3000, 4, 16 + shift));
        put_dcode_entry(bytes, 21, static_cast<uint32_t>(custom.size()), 0, 0, k_shape_custom, 0,
                        custom);
        // Cut widths that overflowed the ring computation.
        put_dcode_entry(bytes, 22, 16, 5000, std::numeric_limits<int32_t>::min(), k_shape_thermal,
                        0, thermal_block(0, 4, 16));
        put_dcode_entry(bytes, 23, 16, 5000, -1, k_shape_thermal, 0, thermal_block(0, 4, 16));
        put_dcode_entry(bytes, 24, 16, 5000, std::numeric_limits<int32_t>::max(), k_shape_thermal,
                        0, thermal_block(0, 4, 16));
        bytes.insert(bytes.end(), {0, 0, 100});
        // QUILLON_JOB_SEED_DIR collects these images for the fuzzing corpus as well.
        if (const char* seeds = std::getenv("QUILLON_JOB_SEED_DIR"))
            put_bytes(fs::path(seeds) / ("apertures_" + std::to_string(shift) + ".bin"), bytes);
        put_bytes(path("apertures.bin"), bytes);
        empty_job();
        sink.boxes.clear();
        ASSERT_TRUE(open_job_file(path("apertures.bin").c_str(), false)) << shift;
        ASSERT_NE(find_dcode(20), nullptr) << shift;
        // The file's units scale both sizes alike.
        const APERTURE& t = find_dcode(20)->aperture;
        EXPECT_EQ(static_cast<int64_t>(thermal_inner(t.block())) * 5000,
                  static_cast<int64_t>(t.x) * 3000)
            << shift;
        ASSERT_NE(find_dcode(21), nullptr) << shift;
        const APERTURE& a = find_dcode(21)->aperture;
        ASSERT_EQ(a.shape, k_shape_custom) << shift;
        EXPECT_GT(a.x, 0) << shift;
        // Every offset reads the same definition.
        if (shift == 0)
            first_custom = a;
        EXPECT_TRUE(a.same_as(first_custom, 0.0)) << shift;
        EXPECT_EQ(find_dcode(22), nullptr) << shift;
        EXPECT_EQ(find_dcode(23), nullptr) << shift;
        ASSERT_NE(find_dcode(24), nullptr) << shift;
        const APERTURE& wide = find_dcode(24)->aperture;
        EXPECT_GE(thermal_inner(wide.block()), 1) << shift;
        EXPECT_LT(thermal_inner(wide.block()), wide.x) << shift;
        // The refused thermals are named in the reader's warning.
        ASSERT_FALSE(sink.boxes.empty()) << shift;
        EXPECT_NE(sink.boxes.back().text.Find("Shape will be ignored"), -1)
            << sink.boxes.back().text;
    }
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

TEST_F(JobFileTest, OptionRecordsTravelWithTheJobAtEveryVersion) {
    for (int version = 1; version <= 14; ++version) {
        SCOPED_TRACE("version " + std::to_string(version));
        empty_job();
        reset_job_options();
        set_job_options();
        const std::vector<std::string> expected = job_options();
        ASSERT_TRUE(save(path("options.bin"), version));
        empty_job();
        reset_job_options();
        // A verbose open takes the file's options and colours.
        ASSERT_TRUE(open_job_file(path("options.bin").c_str(), true));
        EXPECT_EQ(job_options(), expected);
        ASSERT_TRUE(save(path("again.bin"), version));
        EXPECT_EQ(file_bytes(path("again.bin")), file_bytes(path("options.bin")));
    }
    // Option blocks that hold nothing are not written: the file reads back the same.
    empty_job();
    reset_job_options();
    const std::vector<std::string> defaults = job_options();
    ASSERT_TRUE(save(path("plain.bin"), 14));
    set_job_options();
    ASSERT_TRUE(open_job_file(path("plain.bin").c_str(), true));
    EXPECT_EQ(job_options(), defaults);
}

TEST_F(JobFileTest, KeptOptionsAndColoursAreNotReplaced) {
    set_job_options();
    ASSERT_TRUE(save(path("options.bin"), 14));
    reset_job_options();
    g_job_option_blocks.limit_frames_on = true;
    g_job_option_blocks.limit_frames = {{1, 2, 3, 4}};
    g_app_settings.set(settings_field::edit_option_word, 77u);
    // A quiet open keeps the current options but takes the colours and the view.
    ASSERT_TRUE(open_job_file(path("options.bin").c_str(), false));
    EXPECT_EQ(g_job_option_blocks.limit_frames, (std::vector<LIMIT_FRAME>{{1, 2, 3, 4}}));
    EXPECT_FALSE(g_job_option_blocks.marker_set);
    EXPECT_EQ(g_app_settings.get(settings_field::edit_option_word), 77u);
    EXPECT_EQ(g_layer_palette[7], 0x0A0B0Cu);
    EXPECT_EQ(g_view_window.zoom, 2.5);
    // The pick-and-load option to keep the current options holds for a verbose open too.
    reset_job_options();
    uint8_t& pick = g_job_pick_and_load_flags ? *g_job_pick_and_load_flags
                                              : g_job_option_blocks.edit_options[1];
    const uint8_t saved_pick = pick;
    pick |= 1;
    ASSERT_TRUE(open_job_file(path("options.bin").c_str(), true));
    pick = saved_pick;
    EXPECT_FALSE(g_job_option_blocks.marker_set);
    EXPECT_EQ(g_layer_palette[7], 0x0A0B0Cu);
    // With the option to ignore a job's colours, a verbose open keeps them.
    reset_job_options();
    g_app_settings.set(settings_field::no_custom_colours_from_job, uint8_t{1});
    ASSERT_TRUE(open_job_file(path("options.bin").c_str(), true));
    EXPECT_NE(g_layer_palette[7], 0x0A0B0Cu);
    EXPECT_TRUE(g_job_option_blocks.marker_set);
}

TEST_F(JobFileTest, BadOptionRecordsAreRefusedOrIgnored) {
    const std::string header = "Brantley Technology Tarn JOB V14\r\n";
    auto job = [&](uint8_t tag, std::vector<int32_t> words, std::vector<uint8_t> tail = {}) {
        std::vector<uint8_t> bytes(header.begin(), header.end());
        bytes.push_back(0);
        for (uint8_t b : {22, 4, 0, 0, 0, 1, 0, 0, 0})
            bytes.push_back(b);
        bytes.push_back(tag);
        const int32_t length = static_cast<int32_t>(4 * words.size() + tail.size());
        for (int k = 0; k < 4; ++k)
            bytes.push_back(static_cast<uint8_t>(length >> (8 * k)));
        for (int32_t w : words)
            for (int k = 0; k < 4; ++k)
                bytes.push_back(static_cast<uint8_t>(static_cast<uint32_t>(w) >> (8 * k)));
        bytes.insert(bytes.end(), tail.begin(), tail.end());
        bytes.push_back(100);
        return bytes;
    };
    const double huge_zoom = 1e300;
    std::vector<uint8_t> zoom(8);
    std::memcpy(zoom.data(), &huge_zoom, 8);
    struct {
        const char* what;
        std::vector<uint8_t> bytes;
        bool ok;
        bool warned;
    } const cases[] = {
        {"frames counted beyond the record", job(26, {1000000, 0, 0, 1, 1}), false, false},
        {"a negative frame count", job(26, {-1}), false, false},
        {"a frame outside the valid range", job(26, {1, 0, 0, 2000000000, 1}), true, true},
        {"a marker cut short", job(4, {5}), false, false},
        {"a marker outside the valid range", job(4, {2000000000, 0}), true, true},
        {"a view whose zoom is out of range",
         job(10, {0, 0},
             [&] {
                 std::vector<uint8_t> t = zoom;
                 t.insert(t.end(), 8, 0);
                 return t;
             }()),
         true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        put_bytes(path("bad.bin"), c.bytes);
        empty_job();
        reset_job_options();
        sink.boxes.clear();
        EXPECT_EQ(open_job_file(path("bad.bin").c_str(), true), c.ok);
        const bool warned = std::any_of(sink.boxes.begin(), sink.boxes.end(), [](const auto& b) {
            return b.text.Find("is corrupted") != -1;
        });
        if (c.ok)
            EXPECT_EQ(warned, c.warned);
        EXPECT_FALSE(g_job_option_blocks.marker_set);
        EXPECT_EQ(g_view_window.zoom, 1.0);
    }
    // The valid frame of a record with an invalid one is kept.
    put_bytes(path("bad.bin"), job(26, {2, 0, 0, 2000000000, 1, 5, 6, 7, 8}));
    empty_job();
    ASSERT_TRUE(open_job_file(path("bad.bin").c_str(), true));
    EXPECT_EQ(g_job_option_blocks.limit_frames, (std::vector<LIMIT_FRAME>{{5, 6, 7, 8}}));
}

TEST_F(JobFileTest, CoarseFilesScaleTheOptionLengths) {
    // Version 9 without coordinate flags: every position and length is 100 times coarser.
    const std::string header = "Brantley Technology Tarn JOB V9\r\n";
    std::vector<uint8_t> bytes(header.begin(), header.end());
    bytes.push_back(0);
    auto record = [&](uint8_t tag, std::initializer_list<int32_t> words) {
        bytes.push_back(tag);
        const int32_t length = static_cast<int32_t>(4 * words.size());
        for (int32_t w : {length})
            for (int k = 0; k < 4; ++k)
                bytes.push_back(static_cast<uint8_t>(w >> (8 * k)));
        for (int32_t w : words)
            for (int k = 0; k < 4; ++k)
                bytes.push_back(static_cast<uint8_t>(static_cast<uint32_t>(w) >> (8 * k)));
    };
    record(4, {3, -4});
    record(14, {5, 6, 7});
    record(26, {1, 1, 2, 3, 4});
    bytes.push_back(100);
    put_bytes(path("coarse.bin"), bytes);
    empty_job();
    ASSERT_TRUE(open_job_file(path("coarse.bin").c_str(), true));
    const JOB_OPTION_BLOCKS& b = g_job_option_blocks;
    EXPECT_EQ(b.marker, lPOINT(300, -400));
    EXPECT_EQ(b.limit_frames, (std::vector<LIMIT_FRAME>{{100, 200, 300, 400}}));
    int32_t silk[3];
    std::memcpy(silk, b.silkscreen.data(), 12);
    EXPECT_EQ(silk[0], 500);
    EXPECT_EQ(silk[1], 600);
    EXPECT_EQ(silk[2], 7); // not a length
}

TEST_F(JobFileTest, ImportedToolsAreRenumberedWhenTheirNumbersClash) {
    // The file: T5 plated 3000 and T6 plated 2000, drilled through D30 and D31.
    auto drill = [](int tool, int32_t diameter, int number) {
        g_tool_table.types[tool] = k_tool_plated;
        g_tool_table.diameters[tool] = diameter;
        TOOL_DESC d;
        d.tool = static_cast<uint32_t>(tool);
        d.diameter = diameter;
        d.type = k_tool_plated;
        ASSERT_TRUE(define_dcode(d.to_aperture(), number));
    };
    drill(5, 3000, 30);
    drill(6, 2000, 31);
    pad(0, 1, 1, slot(30), 100, 100);
    pad(0, 1, 1, slot(31), 200, 200);
    // A routing path cut by T5 follows its tool to the new number.
    ASSERT_TRUE(store_routing_path(EL_PLACE{0, 1, 1},
                                   ROUTING_PATH(lPOLY(lRECT(0, 0, 5000, 5000)), 5, 0, 0)));
    ASSERT_TRUE(save(path("tools.bin"), 14));

    // The job: T5 is a used tool of another size; T6 is the same tool.
    empty_job();
    drill(5, 4000, 10);
    drill(6, 2000, 11);
    pad(0, 2, 1, slot(10), 1, 1);
    pad(0, 2, 1, slot(11), 2, 2);
    ASSERT_TRUE(import_job_file(path("tools.bin").c_str(), 1, 0, 0, true, false, false));
    EXPECT_EQ(g_tool_table.diameters[5], 4000);
    EXPECT_EQ(g_tool_table.diameters[1], 3000);
    EXPECT_EQ(g_tool_table.types[1], k_tool_plated);
    EXPECT_NE(sink.panes[1].Find("T5   --> T1"), -1) << sink.panes[1];
    // The pad of file T5 is drilled by a D code of T1; T6 stays the job's T6.
    int t1 = 0, t5_other_size = 0;
    for_each_dcode([&](DIX_DESC& d) {
        if (d.aperture.shape != k_shape_drill || !d.is_used())
            return;
        t1 += d.aperture.y == 1;
        t5_other_size += d.aperture.y == 5 && d.aperture.x != 4000;
    });
    EXPECT_EQ(t1, 1);
    EXPECT_EQ(t5_other_size, 0);
    EXPECT_EQ(g_tool_table.diameters[6], 2000);
    int paths_t1 = 0, paths_t5 = 0;
    for (const std::string& e : job_signature()) {
        if (e.find(" path ") == std::string::npos)
            continue;
        paths_t1 += e.find(" T1 ") != std::string::npos && e.ends_with("group T1");
        paths_t5 += e.find("group T5") != std::string::npos;
    }
    EXPECT_EQ(paths_t1, 1);
    EXPECT_EQ(paths_t5, 0);

    // A metric file into an English job: diameters in the job's units.
    const int unit = current_user_unit();
    if (!METRIC_UNITS) {
        empty_job();
        drill(5, 2540, 30);
        pad(0, 1, 1, slot(30), 2540, 0);
        set_display_unit(3);
        ASSERT_TRUE(save(path("metric.bin"), 14));
        empty_job();
        set_display_unit(0);
        ASSERT_TRUE(import_job_file(path("metric.bin").c_str(), 1, 0, 0, false, false, false));
        EXPECT_EQ(g_tool_table.diameters[5], 1000);
    }
    set_display_unit(unit);
}

// A tool whose Plated is only the drill reader's default is saved as one, and comes back as one
// from the job file, its import, an older version and an undo; a file without the record of
// defaults (as every job file was written before it) states its types, as it always did.
TEST_F(JobFileTest, ToolTypeDefaultsOutliveTheJobFileAndOldFilesStateTheirTypes) {
    auto drill = [](int tool, uint32_t type, int number) {
        TOOL_DESC d;
        d.tool = static_cast<uint32_t>(tool);
        d.diameter = 1000 * tool;
        d.type = type;
        ASSERT_TRUE(g_tool_table.set_tool(d));
        ASSERT_TRUE(define_dcode(TOOL_DESC::from_table(tool).to_aperture(), number));
    };
    drill(1, k_tool_plated_if_unmapped, 30); // a drill file that named no plating
    drill(2, k_tool_plated, 31);             // one that said Plated
    pad(0, 1, 1, slot(30), 100, 100);
    pad(0, 1, 1, slot(31), 200, 200);
    ASSERT_FALSE(g_tool_table.type_known(1));
    ASSERT_TRUE(g_tool_table.type_known(2));
    ASSERT_TRUE(save(path("defaults.bin"), 14));
    ASSERT_TRUE(save(path("defaults_v6.bin"), 6));

    for (const char* file : {"defaults.bin", "defaults_v6.bin"}) {
        SCOPED_TRACE(file);
        empty_job();
        ASSERT_TRUE(open_job_file(path(file).c_str(), false));
        EXPECT_EQ(g_tool_table.types[1], k_tool_plated);
        EXPECT_FALSE(g_tool_table.type_known(1));
        EXPECT_TRUE(g_tool_table.type_known(2));
    }
    empty_job();
    ASSERT_TRUE(import_job_file(path("defaults.bin").c_str(), 1, 0, 0, false, false, false));
    EXPECT_EQ(g_tool_table.types[1], k_tool_plated);
    EXPECT_FALSE(g_tool_table.type_known(1));
    EXPECT_TRUE(g_tool_table.type_known(2));

    // Stating the type is one undo step; undo brings the default back.
    {
        UndoStepScope step;
        TOOL_DESC d = TOOL_DESC::from_table(1);
        d.type = k_tool_plated;
        d.type_defaulted = false;
        ASSERT_TRUE(g_tool_table.set_tool(d));
    }
    EXPECT_TRUE(g_tool_table.type_known(1));
    ASSERT_TRUE(undo_last_step());
    EXPECT_FALSE(g_tool_table.type_known(1));

    // The same job as the writer wrote it before the record of defaults existed: the record
    // (tag 35, length 256, one byte per tool) taken out of the file.
    std::vector<uint8_t> bytes = file_bytes(path("defaults.bin"));
    const uint8_t head[] = {35, 0, 1, 0, 0};
    const auto at = std::search(bytes.begin(), bytes.end(), std::begin(head), std::end(head));
    ASSERT_NE(at, bytes.end());
    ASSERT_EQ(std::search(at + 1, bytes.end(), std::begin(head), std::end(head)), bytes.end());
    ASSERT_GE(bytes.end() - at, 5 + 256);
    bytes.erase(at, at + 5 + 256);
    put_bytes(path("before.bin"), bytes);
    empty_job();
    ASSERT_TRUE(open_job_file(path("before.bin").c_str(), false));
    EXPECT_EQ(g_tool_table.types[1], k_tool_plated);
    EXPECT_EQ(g_tool_table.types[2], k_tool_plated);
    EXPECT_TRUE(g_tool_table.type_known(1));
    EXPECT_TRUE(g_tool_table.type_known(2));
    EXPECT_EQ(g_tool_table.diameters[1], 1000);
}

TEST_F(JobFileTest, MatrixTextBlocksWrittenWithoutGeometryAreDrawnAgainFromTheirFont) {
    // Per text block of layer 5: its text, font, D code and its flashes, sorted.
    auto blocks = [] {
        std::vector<std::string> out;
        for (SUBLAYER* s = ELEMENT_TABLES[0].layers[5].head; s; s = s->next)
            for (REGION* r = s->first; r; r = r->next)
                if (TEXT_BLOCK* t = r->text_block()) {
                    std::vector<std::string> dots;
                    for (REGION* g = t->first; g; g = g->next)
                        for (ITEM_LINK* i = g->first_item(); i; i = i->next)
                            dots.push_back(std::to_string(g->slot) + " " +
                                           item_signature(g->kind, i));
                    std::sort(dots.begin(), dots.end());
                    std::string e = std::string(t->text.GetString()) + " " +
                                    t->font_name.GetString() + " D" +
                                    std::to_string(g_dcode_table.entries[r->slot].number) + " " +
                                    std::to_string(dots.size());
                    for (const std::string& d : dots)
                        e += " [" + d + "]";
                    out.push_back(e);
                }
        std::sort(out.begin(), out.end());
        return out;
    };
    empty_job();
    define_dcode(circle(100), 10);
    define_dcode(circle(200), 11);
    LIST_HOLDER* into = ELEMENT_TABLES[0].layers[5].get_sublayer(1);
    ELEMENT_TABLES[0].raise_highest(5);
    auto add = [&](const char* font, const char* text, int dcode, double angle) {
        TEXT_BLOCK* t = text_block(into, font);
        into->first->slot = slot(dcode);
        t->text = text;
        t->origin = lPOINT(10000, 20000);
        t->style.height = 7000;
        t->style.angle = angle;
        return t;
    };
    TEXT_BLOCK* drawn = add("4X7", "a-1", 10, 0.0);
    ASSERT_TRUE(text_element_make_geometry(*drawn));
    TEXT_BLOCK* bare = add("5X7", "Q1", 11, 90.0);
    add("Roman (Hershey)", "kept without strokes", 10, 0.0);
    // The 5X7 block goes out without geometry; read back, it has what its font draws.
    ASSERT_TRUE(save(path("matrix.bin"), 14));
    if (const char* seeds = std::getenv("QUILLON_JOB_SEED_DIR"))
        fs::copy_file(path("matrix.bin"), fs::path(seeds) / "matrix_text.bin",
                      fs::copy_options::overwrite_existing);
    ASSERT_TRUE(text_element_make_geometry(*bare));
    const std::vector<std::string> expected = blocks();
    ASSERT_EQ(expected.size(), 3u);
    EXPECT_NE(expected[0].find("Q1 5X7 D11 25 "), std::string::npos) << expected[0];
    EXPECT_NE(expected[1].find("a-1 4X7 D10 28 "), std::string::npos) << expected[1];
    EXPECT_EQ(expected[2], "kept without strokes Roman (Hershey) D10 0");
    empty_job();
    ASSERT_TRUE(open_job_file(path("matrix.bin").c_str(), false));
    EXPECT_EQ(blocks(), expected);
    // Written again with its geometry, the job reads back the same.
    ASSERT_TRUE(save(path("again.bin"), 14));
    empty_job();
    ASSERT_TRUE(open_job_file(path("again.bin").c_str(), false));
    EXPECT_EQ(blocks(), expected);
}

TEST_F(JobFileTest, TextBlocksAreKeptFromVersion8AndStrokesBefore) {
    // Text blocks with their style, text, properties and nested groups (flat: every item only).
    std::function<void(LIST_HOLDER*, const std::string&, std::vector<std::string>&, bool)> walk =
        [&](LIST_HOLDER* holder, const std::string& prefix, std::vector<std::string>& out,
            bool flat) {
            for (REGION* r = holder ? holder->first : nullptr; r; r = r->next) {
                if (SR_BLOCK* sr = r->sr_block()) {
                    walk(sr, prefix + "sr ", out, flat);
                } else if (TEXT_BLOCK* t = r->text_block()) {
                    if (flat) {
                        walk(t, prefix, out, flat);
                        continue;
                    }
                    std::vector<std::string> nested;
                    walk(t, "", nested, flat);
                    std::sort(nested.begin(), nested.end());
                    char style[160];
                    std::snprintf(style, sizeof style,
                                  "h %d a %g f %d s %d,%d scale %g at %d,%d D%d", t->style.height,
                                  t->style.angle, t->style.flags, t->style.size_words[0],
                                  t->style.size_words[1], t->style.font_scale, t->origin.x,
                                  t->origin.y, g_dcode_table.entries[r->slot].number);
                    std::string s = prefix + "text '" + t->text.GetString() + "' font '" +
                                    t->font_name.GetString() + "' " + style;
                    prop_list_for_each_const(t->props, [&](const EL_PROP& p) {
                        s += " " + std::string(p.def->name.GetString());
                    });
                    for (const std::string& n : nested)
                        s += " [" + n + "]";
                    out.push_back(s);
                } else {
                    for (ITEM_LINK* i = r->first_item(); i; i = i->next)
                        out.push_back(prefix + item_signature(r->kind, i));
                }
            }
        };
    auto signature = [&](bool flat) {
        std::vector<std::string> out;
        for (int l = 1; l <= 255; ++l)
            for (SUBLAYER* s = ELEMENT_TABLES[0].layers[l].head; s; s = s->next)
                walk(s, "L" + std::to_string(l) + " ", out, flat);
        std::sort(out.begin(), out.end());
        return out;
    };
    auto build = [&](bool in_block) {
        define_dcode(circle(100), 10);
        define_dcode(circle(200), 11);
        LIST_HOLDER* into = ELEMENT_TABLES[0].layers[5].get_sublayer(1);
        ELEMENT_TABLES[0].raise_highest(5);
        if (in_block)
            into = sr_block(into, 2, 1, 5000, 0, 3);
        TEXT_BLOCK* t = text_block(into, "Arial");
        into->first->slot = slot(11); // a text block takes its D code's slot
        t->text = "A1";
        t->origin = lPOINT(1000, 2000);
        t->style.height = 7500;
        t->style.angle = 90.0;
        t->style.flags = 5;
        t->style.size_words[0] = 300;
        t->style.size_words[1] = -1 & 0x7FFF;
        t->style.font_scale = 1.5;
        EL_PROP p;
        ASSERT_TRUE(p.set("Label", "yes"));
        prop_list_set(t->props, p);
        pad_in(t, slot(10), 1000, 2000);
        pad_in(t, slot(10), 1100, 2000);
        LIST_HOLDER* saved = g_insert_list_override;
        g_insert_list_override = t;
        trace(0, 5, 1, slot(11), END_PTS{lPOINT(1000, 2000), lPOINT(1000, 2500)});
        g_insert_list_override = saved;
        TEXT_BLOCK* empty = text_block(into, "Roman (Hershey)");
        into->first->slot = slot(10);
        empty->text = "no strokes";
        empty->style.height = 100;
        pad(0, 6, 1, slot(11), 5, 5);
    };
    // Below version 8 the save asks about the text blocks; No writes the named version.
    sink.next_answer = IDNO;
    for (int version = 1; version <= 14; ++version) {
        SCOPED_TRACE("version " + std::to_string(version));
        empty_job();
        build(false);
        const std::vector<std::string> blocks = signature(false), flat = signature(true);
        ASSERT_EQ(blocks.size(), 3u); // two text blocks and the pad of layer 6
        ASSERT_TRUE(save(path("text.bin"), version));
        empty_job();
        ASSERT_TRUE(open_job_file(path("text.bin").c_str(), false));
        if (version >= 8) {
            EXPECT_EQ(signature(false), blocks);
        } else {
            EXPECT_EQ(signature(false), flat); // strokes only: no blocks are left
            EXPECT_EQ(signature(true), flat);
        }
        ASSERT_TRUE(save(path("again.bin"), version));
        if (version >= 10)
            EXPECT_EQ(file_bytes(path("again.bin")), file_bytes(path("text.bin")));
        if (const char* seeds = std::getenv("QUILLON_JOB_SEED_DIR"))
            fs::copy_file(path("text.bin"),
                          fs::path(seeds) / ("text_v" + std::to_string(version) + ".bin"),
                          fs::copy_options::overwrite_existing);
    }
    // Imported two layers up and moved: the block, its strokes and its properties come along.
    empty_job();
    ASSERT_TRUE(import_job_file(path("text.bin").c_str(), 3, 100, 0, false, false, false));
    const std::vector<std::string> imported = signature(false);
    EXPECT_NE(std::find_if(imported.begin(), imported.end(),
                           [](const std::string& e) {
                               return e.rfind("L7 text 'A1' font 'Arial'", 0) == 0 &&
                                      e.find("at 1100,2000") != std::string::npos &&
                                      e.find("Label [pad 1100,2000") != std::string::npos;
                           }),
              imported.end())
        << imported[0];
    // Inside a step-and-repeat block, and cut at every byte: refused or read, never a crash.
    empty_job();
    build(true);
    const std::vector<std::string> blocks = signature(false);
    ASSERT_TRUE(save(path("sr.bin"), 14));
    empty_job();
    ASSERT_TRUE(open_job_file(path("sr.bin").c_str(), false));
    EXPECT_EQ(signature(false), blocks);
    const size_t all = signature(true).size();
    const std::vector<uint8_t> whole = file_bytes(path("sr.bin"));
    for (size_t cut = whole.size() / 2; cut < whole.size(); ++cut) {
        put_bytes(path("cut.bin"),
                  std::vector<uint8_t>(whole.begin(), whole.begin() + static_cast<long>(cut)));
        empty_job();
        // Only a cut between two top-level groups reads, and then with less.
        if (open_job_file(path("cut.bin").c_str(), false))
            EXPECT_LT(signature(true).size(), all) << cut;
        else
            EXPECT_TRUE(signature(true).empty()) << cut;
    }
}

TEST_F(JobFileTest, BadTextBlockRecordsAskForDefaults) {
    define_dcode(circle(100), 10);
    SUBLAYER* sub = ELEMENT_TABLES[0].layers[2].get_sublayer(1);
    TEXT_BLOCK* t = text_block(sub, "Arial");
    sub->first->slot = slot(10);
    ELEMENT_TABLES[0].raise_highest(2);
    t->text = "X";
    t->style.height = 500;
    ASSERT_TRUE(save(path("text.bin"), 14));
    std::vector<uint8_t> bytes = file_bytes(path("text.bin"));
    // The record follows the last group header (24 bytes) of the file: a negative height.
    const std::vector<uint8_t> height = {0xF4, 0x01, 0, 0};
    auto at = std::find_end(bytes.begin(), bytes.end(), height.begin(), height.end());
    ASSERT_NE(at, bytes.end());
    *(at + 3) = 0x80;
    put_bytes(path("bad.bin"), bytes);
    for (int answer : {IDYES, IDNO}) {
        empty_job();
        sink.boxes.clear();
        sink.next_answer = answer;
        EXPECT_EQ(open_job_file(path("bad.bin").c_str(), false), answer == IDYES);
        ASSERT_FALSE(sink.boxes.empty());
        EXPECT_NE(sink.boxes[0].text.Find("contains invalid text parameters"), -1);
    }
    const REGION* r =
        ELEMENT_TABLES[0].layers[2].head ? ELEMENT_TABLES[0].layers[2].head->first : nullptr;
    EXPECT_EQ(r, nullptr); // the refused read left nothing
}

TEST_F(JobFileTest, DrcModuleDataHoldsTheShownElementsInCoarseUnits) {
    for (int n = 10; n <= 12; ++n)
        define_dcode(circle(100 * n), n);
    pad(0, 1, 1, slot(10), 1000, 2000);
    pad(0, 1, 1, slot(10), 30000, 2000);
    trace(0, 1, 1, slot(11), END_PTS{lPOINT(0, 0), lPOINT(5000, 100)});
    add_quarter_arc(1, 2);
    EL_PLACE{0, 3, 1}.add_region(KIND_POLYGON, NO_SLOT);
    ASSERT_TRUE(add_polygon_item(new lPOLYGROUP(lPOLY(lRECT{0, 0, 100, 100}))));
    const std::string file = path("drc.bin");
    auto module = [&](int mode) {
        return save_job_file(file.c_str(), 1, JOB_SAVE_NETS | JOB_SAVE_SR_BLOCKS,
                             LAYER_CHOOSER_BASE::all_layers(), mode);
    };

    // Declining the polygon question writes nothing.
    sink.next_answer = IDNO;
    EXPECT_FALSE(module(2));
    EXPECT_FALSE(fs::exists(file));
    EXPECT_NE(sink.panes[1].Find("Aborted"), -1);
    ASSERT_FALSE(sink.boxes.empty());
    EXPECT_NE(sink.boxes.back().text.Find("Polygons are not supported by this module"), -1)
        << sink.boxes.back().text;

    // Accepted: pads, traces and arcs 100 times coarser, no setup records, no nets.
    sink.next_answer = IDYES;
    sink.boxes.clear();
    ASSERT_TRUE(module(2));
    EXPECT_EQ(sink.boxes.size(), 1u); // asked once for the one polygon group
    EXPECT_EQ(g_job_written_counts[KIND_PAD], 2);
    EXPECT_EQ(g_job_written_counts[KIND_TRACE], 1);
    EXPECT_EQ(g_job_written_counts[KIND_ARC], 1);
    EXPECT_EQ(g_job_written_counts[KIND_POLYGON], 0);
    const std::vector<uint8_t> bytes = file_bytes(file);
    const std::string header = "Brantley Technology Tarn JOB V1\r\n";
    ASSERT_GT(bytes.size(), header.size() + 2);
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + static_cast<long>(header.size())), header);
    EXPECT_EQ(bytes[header.size() + 1], 100); // the end record right after the header
    std::vector<std::string> expected = job_signature();
    expected.erase(std::remove_if(expected.begin(), expected.end(),
                                  [](const std::string& e) { return e.rfind("L3.", 0) == 0; }),
                   expected.end());
    empty_job();
    for (int n = 10; n <= 12; ++n)
        define_dcode(circle(100 * n), n);
    // Read back as a coarse file, the elements are where they were.
    ASSERT_TRUE(open_job_file(file.c_str(), false));
    EXPECT_EQ(job_signature(), expected);

    // Mode 3 writes what the frame holds; an empty frame reports error 21.
    empty_job();
    for (int n = 10; n <= 12; ++n)
        define_dcode(circle(100 * n), n);
    pad(0, 1, 1, slot(10), 1000, 2000);
    pad(0, 1, 1, slot(10), 30000, 2000);
    const END_PTS frame{lPOINT(0, 0), lPOINT(10000, 10000)};
    {
        FRAME_SCOPE scope(&frame, 0);
        ASSERT_TRUE(module(3));
    }
    EXPECT_EQ(g_job_written_counts[KIND_PAD], 1);
    const END_PTS nowhere{lPOINT(-900000, -900000), lPOINT(-800000, -800000)};
    {
        FRAME_SCOPE scope(&nowhere, 0);
        sink.boxes.clear();
        EXPECT_FALSE(module(3));
        ASSERT_FALSE(sink.boxes.empty());
        EXPECT_NE(sink.boxes.back().text.Find("Nothing selected by frame"), -1);
    }
    // Nothing shown at all: error 32.
    empty_job();
    sink.boxes.clear();
    EXPECT_FALSE(module(2));
    ASSERT_FALSE(sink.boxes.empty());
    EXPECT_NE(sink.boxes.back().text.Find("No data"), -1);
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

TEST_F(JobFileTest, ArcRecordsOutOfRangeAreRefused) {
    // A regression found by fuzzing: an arc whose end lay more than 2^31 units from its centre
    // got the radius INT32_MIN, which the box computation negated. Arc records are checked like
    // every other coordinate: ends, centre and radius within the valid range.
    add_quarter_arc(0, 1);
    ASSERT_TRUE(save(path("arc.bin"), 14));
    const std::vector<uint8_t> good = file_bytes(path("arc.bin"));
    auto words = [](std::initializer_list<int32_t> w) {
        std::vector<uint8_t> out(w.size() * 4);
        std::memcpy(out.data(), std::data(w), out.size());
        return out;
    };
    // The record: start and end relative to the centre, then the centre.
    const std::vector<uint8_t> stored = words({1000, 0, 0, -1000, 20000, 20000});
    const auto at = std::search(good.begin(), good.end(), stored.begin(), stored.end());
    ASSERT_NE(at, good.end());
    const struct {
        const char* name;
        std::vector<uint8_t> record;
        bool kept;
    } cases[] = {
        {"as saved", stored, true},
        {"end 1.4e9 from its centre",
         words({1000000000, 1000000000, 1000000000, -1000000000, 0, 0}), false},
        {"ends beyond the range", words({500000000, 0, 0, -500000000, 900000000, 0}), false},
        {"unequal radii about a far centre",
         words({1000000000, 0, -1000000000, 1, -1000000000, 1000000000}), false},
    };
    for (const auto& c : cases) {
        std::vector<uint8_t> bytes = good;
        std::copy(c.record.begin(), c.record.end(), bytes.begin() + (at - good.begin()));
        put_bytes(path("bad_arc.bin"), bytes);
        empty_job();
        g_verbosity = 0;
        open_job_file(path("bad_arc.bin").c_str(), false);
        const std::vector<std::string> sig = job_signature();
        EXPECT_EQ(sig.size(), c.kept ? 1u : 0u) << c.name << testing::PrintToString(sig);
        for (const std::string& e : sig)
            EXPECT_EQ(e.find("-2147483648"), std::string::npos) << c.name << e;
    }
}

} // namespace

TEST_F(JobFileTest, BadRoutingPathRecordsAreReportedAndSkipped) {
    const std::vector<int32_t> square = {0, 0, 1000, 0, 1000, 1000, 0, 1000};
    // One pad after the path proves that the reader kept its place in the file.
    const std::vector<int32_t> pad_group = {1, 10, 0, 0, 2, 1, 77, 88};
    auto image = [&](std::vector<int32_t> path, bool coarse = false, uint8_t lead_bytes = 0) {
        std::vector<uint8_t> bytes = job_image(path, coarse);
        // The flag byte and the lead block (72 bytes) follow the record's words.
        bytes.push_back(0);
        bytes.insert(bytes.end(), 72, lead_bytes);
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
        {"record names another tool", image(path_group(3, square, 5)), 0, true, true, nullptr},
        // Lead edges far out of range: the path keeps the lead of a new path.
        {"damaged lead edges", image(path_group(3, square, 3), false, 0x80), 0, true, true,
         nullptr},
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
        // A path is cut by the tool of the group that holds (and counts) it.
        for (const std::string& e : sig) {
            std::smatch m;
            if (std::regex_search(e, m, std::regex(" T([0-9]+) flags .* group T([0-9]+)$")))
                EXPECT_EQ(m[1], m[2]) << e;
        }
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

TEST_F(JobFileTest, ImportsRefuseShapesMovedOutOfRange) {
    EL_PLACE{0, 1, 1}.add_region(KIND_POLYGON, NO_SLOT);
    ASSERT_TRUE(add_polygon_item(new lPOLYGROUP(lPOLY(lRECT{900000000, 0, 900001000, 1000}))));
    ASSERT_TRUE(store_routing_path(
        EL_PLACE{0, 2, 1}, ROUTING_PATH(lPOLY(lRECT{900000000, 0, 900001000, 1000}), 3, 0, 0)));
    pad(0, 3, 1, slot(10), 0, 0);
    ASSERT_TRUE(save(path("far.bin"), 14));
    empty_job();
    define_dcode(circle(1000), 10);
    sink.boxes.clear();
    // Moved by 200,000,000 the polygon and the path would leave the valid range: both are
    // dropped with the coordinate warning, the pad comes in.
    ASSERT_TRUE(import_job_file(path("far.bin").c_str(), 1, 200000000, 0, false, false, false));
    const std::vector<std::string> sig = job_signature();
    ASSERT_EQ(sig.size(), 1u) << testing::PrintToString(sig);
    EXPECT_EQ(sig[0].rfind("L3.1 pad 200000000,0", 0), 0u) << sig[0];
    int warnings = 0;
    for (const auto& b : sink.boxes)
        warnings += b.text.Find("Some coordinates exceed maximum allowed") != -1;
    EXPECT_GE(warnings, 1);
}
