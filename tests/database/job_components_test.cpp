// Components in the job file: the package list (record 31) and the component layers (record 32)
// saved, reopened and imported, the losses of older versions, and damaged records.
#include "camcommon/AllComponents.pb.h"
#include "camcommon/proto_io.h"
#include "components/COMP_ITEM.h"
#include "components/PackageStore.h"
#include "components/job_components.h"
#include "database/JOB_STREAM.h"
#include "database/LAYER_CHOOSER_BASE.h"
#include "database/LYDESC.h"
#include "database/TOOL_TABLE.h"
#include "database/element_insert.h"
#include "database/element_walks.h"
#include "database/job_file.h"
#include "database/job_version.h"
#include "foundation/units.h"
#include "support/components_packages.h"
#include "support/database_undo_env.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>

namespace fs = std::filesystem;
using namespace components_test;

namespace {

std::vector<uint8_t> file_bytes(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(f),
                                std::istreambuf_iterator<char>());
}

class JobComponentsTest : public UndoTestEnv {
protected:
    void SetUp() override {
        UndoTestEnv::SetUp();
        reset_all_layer_descs();
        g_tool_table.reset();
        RESOLUTION = 100;
        KRV::g_packages.clear();
        dir_ = fs::temp_directory_path() / ("quillon_jobcomp_" + std::to_string(getpid()));
        fs::create_directories(dir_);
    }
    void TearDown() override {
        fs::remove_all(dir_);
        KRV::g_packages.clear();
        reset_all_layer_descs();
        g_tool_table.reset();
        UndoTestEnv::TearDown();
    }

    std::string path(const char* name) const { return (dir_ / name).string(); }

    static void empty_job() {
        clear_database(true, false);
        KRV::g_packages.clear();
        g_block_id_counter = 0;
    }

    static COMP_ITEM* component(int table, int layer, uint32_t package, lPOINT at,
                                const char* ref) {
        EL_PLACE{table, layer, 1}.add_region(KIND_COMPONENT, NO_SLOT);
        auto record = std::make_shared<KRV::ComponentInfo>(package, at);
        record->refDesignator = ref;
        auto* item = new COMP_ITEM(record);
        cursor_insert_item(item);
        return item;
    }

    // Two packages; three components on layer 3 (one turned and mirrored, with properties),
    // one inside a 2 x 3 block beside a pad, one selected on layer 4; a pad on layer 1.
    static void build_job() {
        add_package(two_pin_package("R0805", 40));
        add_package(two_pin_package("SO8", 100));
        pad(0, 1, 1, slot(10), 100, 200);
        component(0, 3, 0, lPOINT(1000, 1000), "R1");
        COMP_ITEM* u = component(0, 3, 1, lPOINT(-5000, 2500), "U1");
        u->component->ccwDegrees = 90;
        u->component->mirrorX = true;
        u->component->properties = "Value=LM358\nSide=bottom";
        component(0, 3, 0, lPOINT(3000, 1000), "R2");
        SR_BLOCK* b = sr_block(ELEMENT_TABLES[0].layers[3].get_sublayer(1), 2, 3, 1000, 2000, 1);
        g_insert_list_override = b;
        pad(0, 3, 1, slot(11), 10, 20);
        component(0, 3, 0, lPOINT(0, 0), "R9");
        g_insert_list_override = nullptr;
        component(1, 4, 1, lPOINT(7, -7), "C1");
    }

    static void list_components(const LIST_HOLDER* holder, const std::string& prefix,
                                std::vector<std::string>& out) {
        for (const REGION* r = holder ? holder->first : nullptr; r; r = r->next) {
            if (const SR_BLOCK* b = r->sr_block()) {
                list_components(b,
                                prefix + "sr " + std::to_string(b->nx) + "x" +
                                    std::to_string(b->ny) + " " + std::to_string(b->dx) + "," +
                                    std::to_string(b->dy) + " ",
                                out);
                continue;
            }
            if (r->kind != KIND_COMPONENT)
                continue;
            for (const ITEM_LINK* i = r->first_item(); i; i = i->next) {
                const KRV::ComponentInfo& c = *static_cast<const COMP_ITEM*>(i)->component;
                out.push_back(prefix + c.refDesignator.GetString() + " " +
                              c.package_name().GetString() + " " + std::to_string(c.center.x) +
                              "," + std::to_string(c.center.y) + " " +
                              std::to_string(c.ccwDegrees) + (c.mirrorX ? " M " : " ") +
                              c.properties.GetString());
            }
        }
    }

    // Every component with its table, layer and enclosing blocks, in list order.
    static std::vector<std::string> components() {
        std::vector<std::string> out;
        for (int t = 0; t < 4; ++t)
            for (int l = 1; l <= 255; ++l)
                for (const SUBLAYER* s = ELEMENT_TABLES[t].layers[l].head; s; s = s->next)
                    list_components(s, "T" + std::to_string(t) + " L" + std::to_string(l) + " ",
                                    out);
        return out;
    }

    static bool save(const std::string& p, int version,
                     uint8_t options = JOB_SAVE_NETS | JOB_SAVE_SR_BLOCKS) {
        return save_job_file(p.c_str(), version, options, LAYER_CHOOSER_BASE::all_layers(), 1);
    }

    fs::path dir_;
};

TEST_F(JobComponentsTest, ComponentsTravelAtVersions13And14) {
    build_job();
    const std::vector<std::string> parts = components();
    ASSERT_EQ(parts.size(), 5u);
    const std::vector<std::string> others = job_signature();
    for (int version : {13, 14}) {
        SCOPED_TRACE(version);
        ASSERT_TRUE(save(path("job.bin"), version));
        const std::vector<uint8_t> first = file_bytes(path("job.bin"));
        empty_job();
        ASSERT_TRUE(open_job_file(path("job.bin").c_str(), false));
        EXPECT_EQ(components(), parts);
        EXPECT_EQ(job_signature(), others);
        EXPECT_EQ(KRV::g_packages.size(), 2u);
        // Saving the reopened job gives the same file.
        ASSERT_TRUE(save(path("again.bin"), version));
        EXPECT_EQ(file_bytes(path("again.bin")), first);
    }
    // The clipboard form keeps only the selected table's component.
    ASSERT_TRUE(save(path("sel.bin"), 14, JOB_SAVE_SR_BLOCKS | JOB_SAVE_SELECTED));
    empty_job();
    ASSERT_TRUE(open_job_file(path("sel.bin").c_str(), false));
    EXPECT_EQ(components(), std::vector<std::string>{parts.back()});
}

TEST_F(JobComponentsTest, OlderVersionsAnnounceAndLoseComponents) {
    build_job();
    const std::vector<std::string> others = job_signature();
    EXPECT_EQ(choose_job_version(14), 13);
    sink.boxes.clear();
    sink.next_answer = IDNO;
    EXPECT_EQ(choose_job_version(12), -1);
    ASSERT_EQ(sink.boxes.size(), 1u);
    EXPECT_NE(sink.boxes[0].text.Find("Data contains components!\nYou need to use jobfile "
                                      "version 13 or higher"),
              -1)
        << sink.boxes[0].text;
    // A save at a named older version asks too; No saves that version without them.
    for (int version : {12, 9, 4}) {
        SCOPED_TRACE(version);
        sink.boxes.clear();
        ASSERT_TRUE(save(path("old.bin"), version));
        ASSERT_EQ(sink.boxes.size(), 1u);
        EXPECT_NE(sink.boxes[0].text.Find("Data contains components: components will not be saved"),
                  -1)
            << sink.boxes[0].text;
        EXPECT_EQ(last_job_file_version(), version);
        empty_job();
        ASSERT_TRUE(open_job_file(path("old.bin").c_str(), false));
        EXPECT_TRUE(components().empty());
        EXPECT_TRUE(KRV::g_packages.empty());
        std::vector<std::string> kept;
        for (const std::string& e : others)
            if (e.find("kind 5") == std::string::npos || e.find(" sr ") != std::string::npos)
                kept.push_back(std::regex_replace(e, std::regex(" \\[kind 5\\]"), ""));
        EXPECT_EQ(job_signature(), kept);
        empty_job();
        build_job();
    }
}

TEST_F(JobComponentsTest, TruncatedAndDamagedFilesAreErrorsNotCrashes) {
    build_job();
    ASSERT_TRUE(save(path("whole.bin"), 14));
    const std::vector<uint8_t> whole = file_bytes(path("whole.bin"));
    // Every cut before the end record's net-word marker fails.
    const uint8_t marker[] = {101, 0xFF, 0xFF, 0xFF, 0x7F};
    const auto end = std::search(whole.begin(), whole.end(), std::begin(marker), std::end(marker));
    ASSERT_NE(end, whole.end());
    const size_t end_record = static_cast<size_t>(end - whole.begin());
    for (size_t cut = 0; cut < whole.size(); ++cut) {
        empty_job();
        const bool ok = open_job_image(
            std::vector<uint8_t>(whole.begin(), whole.begin() + static_cast<long>(cut)), "cut");
        if (cut <= end_record + 4)
            EXPECT_FALSE(ok) << cut;
        if (!ok)
            EXPECT_TRUE(components().empty()) << cut;
    }
    for (size_t i = 36; i < whole.size(); ++i) {
        std::vector<uint8_t> bad = whole;
        bad[i] ^= 0xFF;
        empty_job();
        open_job_image(std::move(bad), "bad");
    }
    SUCCEED();
}

// A layer record as another program might write it, read into the emptied job.
class ComponentRecordTest : public JobComponentsTest {
protected:
    static int read(const Proto::ComponentsInLayer& layer, COMPONENT_READ how = {}) {
        std::string bytes;
        EXPECT_TRUE(serialize_message(layer, bytes));
        if (!how.map_point)
            how.map_point = [](int32_t x, int32_t y, lPOINT& out) {
                out = lPOINT(x + 5, y - 5); // the reading offset
                return true;
            };
        return read_components_record(bytes.data(), bytes.size(), how);
    }
    static void add(Proto::ComponentsStep* step, uint32_t package, int32_t x, const char* ref) {
        Proto::ComponentInfo* c = step->add_components();
        c->set_packageid(package);
        c->set_refdesignator(ref);
        c->mutable_center()->set_x(x);
    }
};

TEST_F(ComponentRecordTest, AStepBecomesOneGroupOrOneBlock) {
    add_package(two_pin_package("R", 10));
    Proto::ComponentsInLayer layer;
    layer.set_layernumber(2);
    Proto::ComponentsStep* top = layer.add_steps();
    add(top, 0, 100, "R1");
    add(top, 0, 200, "R2");
    add(top, 0, 300, "R3");
    EXPECT_EQ(read(layer), 3);
    EXPECT_EQ(components(), (std::vector<std::string>{"T0 L2 R1 R 105,-5 0.000000 ",
                                                      "T0 L2 R2 R 205,-5 0.000000 ",
                                                      "T0 L2 R3 R 305,-5 0.000000 "}));
    const REGION* group = ELEMENT_TABLES[0].layers[2].head->first;
    EXPECT_EQ(group->next, nullptr);
    // Written back: one step, three components, no block.
    Proto::ComponentsInLayer back;
    const std::string bytes = components_record(0, 2);
    ASSERT_TRUE(parse_message_bytes(back, bytes.data(), bytes.size()));
    ASSERT_EQ(back.steps_size(), 1);
    EXPECT_FALSE(back.steps(0).has_stepandrepeat());
    EXPECT_EQ(back.steps(0).components_size(), 3);

    empty_job();
    add_package(two_pin_package("R", 10));
    Proto::ComponentsStep* block = layer.add_steps()->add_steps();
    block->mutable_stepandrepeat()->set_kx(2);
    block->mutable_stepandrepeat()->set_ky(3);
    block->mutable_stepandrepeat()->mutable_delta()->set_x(100);
    block->mutable_stepandrepeat()->mutable_delta()->set_y(200);
    add(block, 0, 0, "R9");
    std::map<int32_t, int32_t> ids;
    COMPONENT_READ how;
    how.block_ids = &ids;
    EXPECT_EQ(read(layer, how), 4);
    const std::vector<std::string> all = components();
    EXPECT_EQ(std::count(all.begin(), all.end(), "T0 L2 sr 2x3 100,200 R9 R 5,-5 0.000000 "), 1);
    EXPECT_EQ(ids.size(), 1u);
    EXPECT_TRUE(SR_STACK_ARRAY.empty());
}

TEST_F(ComponentRecordTest, PackageIdsGoThroughTheImportMap) {
    for (const char* name : {"A", "B", "C"})
        add_package(two_pin_package(name, 10));
    Proto::ComponentsInLayer layer;
    layer.set_layernumber(1);
    layer.set_set(1);
    add(layer.add_steps(), 7, 0, "U7");
    add(layer.mutable_steps(0), 9, 0, "U9");
    std::map<uint32_t, uint32_t> map{{7, 2}};
    COMPONENT_READ how;
    how.package_map = &map;
    how.into_pending = true;
    how.layer_offset = 4;
    EXPECT_EQ(read(layer, how), 2);
    EXPECT_EQ(components(),
              (std::vector<std::string>{"T3 L5 U7 C 5,-5 0.000000 ", "T3 L5 U9 A 5,-5 0.000000 "}));
    EXPECT_EQ(map, (std::map<uint32_t, uint32_t>{{7, 2}, {9, 0}}));
}

TEST_F(ComponentRecordTest, BadValuesEndTheRead) {
    struct Case {
        int set, layer, kx;
        int error;
    };
    for (const Case& c : {Case{2, 1, 1, 95}, Case{0, 0, 1, 10}, Case{0, 256, 1, 10},
                          Case{0, 1, 0, 95}, Case{-1, 1, 1, 95}}) {
        Proto::ComponentsInLayer layer;
        layer.set_set(c.set);
        layer.set_layernumber(c.layer);
        Proto::ComponentsStep* block = layer.add_steps()->add_steps();
        block->mutable_stepandrepeat()->set_kx(static_cast<uint32_t>(c.kx));
        block->mutable_stepandrepeat()->set_ky(1);
        add(block, 0, 0, "X");
        sink.boxes.clear();
        EXPECT_FALSE(run_guarded([&] { read(layer); })) << c.layer;
        EXPECT_TRUE(components().empty());
        SR_STACK_ARRAY.release(); // the job reader empties it after every read
    }
    // An unknown package is kept and shown with a default footprint.
    Proto::ComponentsInLayer layer;
    layer.set_layernumber(1);
    add(layer.add_steps(), 3, 0, "U3");
    EXPECT_EQ(read(layer), 1);
    EXPECT_EQ(components(), std::vector<std::string>{"T0 L1 U3 Unknown package ID 5,-5 0.000000 "});
    // A centre beyond the valid range drops that component with the warning, not the read.
    clear_database(true, false);
    Proto::ComponentsInLayer far;
    far.set_layernumber(1);
    add(far.add_steps(), 0, 1000000001, "FAR");
    add(far.mutable_steps(0), 0, 1000000000, "EDGE");
    std::string bytes;
    ASSERT_TRUE(serialize_message(far, bytes));
    int warned = 0;
    COMPONENT_READ identity;
    identity.bad_coordinates = [&] { ++warned; };
    EXPECT_EQ(read_components_record(bytes.data(), bytes.size(), identity), 1);
    EXPECT_EQ(warned, 1);
    const std::string garbage = "\x1A\x05\x12\x03\x12\x01";
    EXPECT_THROW(read_components_record(garbage.data(), garbage.size(), COMPONENT_READ{}),
                 std::runtime_error);
}

TEST_F(ComponentRecordTest, OneComponentIsEightBytes) {
    component(0, 1, 0, lPOINT(0, 0), "");
    const std::string bytes = components_record(0, 1);
    EXPECT_EQ(bytes, std::string("\x10\x01\x1A\x04\x12\x02\x1A\x00", 8));
}

TEST_F(JobComponentsTest, ImportMergesPackagesAndMovesComponents) {
    build_job();
    ASSERT_TRUE(save(path("src.bin"), 14));
    empty_job();
    add_package(two_pin_package("SO8", 100));
    add_package(two_pin_package("QFP", 100));
    ASSERT_TRUE(import_job_file(path("src.bin").c_str(), 11, 50, -50, false, false, false));
    ASSERT_EQ(KRV::g_packages.size(), 3u);
    EXPECT_EQ(KRV::g_packages.packages[2]->name, "R0805");
    const std::vector<std::string> parts = components();
    ASSERT_EQ(parts.size(), 5u) << testing::PrintToString(parts);
    EXPECT_NE(std::find(parts.begin(), parts.end(),
                        "T0 L13 U1 SO8 -4950,2450 90.000000 M Value=LM358\nSide=bottom"),
              parts.end());
    EXPECT_NE(std::find(parts.begin(), parts.end(), "T1 L14 C1 SO8 57,-57 0.000000 "), parts.end())
        << testing::PrintToString(parts);
}

} // namespace
