// The ODB++ import on the hand-made job of scripts/make_odb_fixture.py: the converter writes a
// neutral directory its readers accept; the neutral reader loads it into the job (layer names,
// types and count after the matrix, D codes and tools per layer, components, step-and-repeat);
// nets equal the test-only reader's; a rotated panel swaps its counts; hostile archives, a
// self-including layer file or symbol, a step cycle and a syntax error leave the job as it was
// and no work folder behind. The legacy road (the job as Gerber files with comment records)
// gives the same copper and nets and keeps the job when the job is refused.
#include "components/COMP_ITEM.h"
#include "components/PackageStore.h"
#include "database/DCODE_TABLE.h"
#include "database/ELEMENT_TABLE.h"
#include "database/EL_PLACE.h"
#include "database/LYDESC.h"
#include "database/PATH_ITEM.h"
#include "database/REGION.h"
#include "database/TEXT_BLOCK.h"
#include "database/TOOL_TABLE.h"
#include "database/aperture_services.h"
#include "database/element_insert.h"
#include "database/element_items.h"
#include "database/element_walks.h"
#include "database/layer_types.h"
#include "database/net_names.h"
#include "database/sr_blocks.h"
#include "foundation/CFolderUtils.h"
#include "foundation/IUserMessages.h"
#include "foundation/paths.h"
#include "foundation/units.h"
#include "geometry/lPOLYGROUP_CHAIN.h"
#include "gerber_nc_import/import_dispatch.h"
#include "gerber_nc_import/import_entry_points.h"
#include "importers/odb/NEUTRAL_READER.h"
#include "importers/odb/neutral_definitions.h"
#include "importers/odb/odb_archive.h"
#include "importers/odb/odb_converter.h"
#include "importers/odb/odb_import.h"
#include "importers/odb/odb_legacy.h"
#include "importers/odb/odb_net_mapping.h"
#include "polyops/layer_outline_stacks.h"
#include "polyops/set_operations.h"
#include "polysets/POLARITY_STACK.h"
#include "support/foundation_test_folder.h"
#include "support/job_image_bytes.h"
#include "support/netlist_job_env.h"
#include "support/own_temp_root.h"
#include "support/zip_writer.h"

#include <algorithm>
#include <archive.h>
#include <archive_entry.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "support/checkout_paths.h"
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

const fs::path k_fixtures = fs::path(QUILLON_SOURCE_DIR) / "tests/importers/fixtures/odb";

std::string slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}


int work_folders() {
    int n = 0;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(CFolderUtils::TempRoot(), ec))
        n += e.path().filename().string().rfind("ODBImport", 0) == 0;
    return n;
}

struct PAD {
    lPOINT at;
    int slot;
    int32_t net;
};

// Every pad of a layer (table 0), blocks included at their first copy.
std::vector<PAD> pads_of(int layer) {
    std::vector<PAD> out;
    struct C {
        std::vector<PAD>* out;
    } c{&out};
    walk_layer_data(
        ELEMENT_TABLES[0].layers[layer], false, true, true,
        [](REGION* r, void* ctx) {
            if (r->kind != KIND_PAD)
                return true;
            for (ITEM_LINK* i = r->first_item(); i; i = i->next)
                static_cast<C*>(ctx)->out->push_back(
                    {static_cast<PAD_ITEM*>(i)->pos, int(r->slot), *item_net_word(KIND_PAD, i)});
            return true;
        },
        &c);
    return out;
}

// The step-and-repeat blocks of a layer's top level: {nx, ny, dx, dy}.
std::vector<SR_PARAMS> blocks_of(int layer) {
    std::vector<SR_PARAMS> out;
    for (SUBLAYER* s = ELEMENT_TABLES[0].layers[layer].head; s; s = s->next)
        for (REGION* r = s->first; r; r = r->next)
            if (r->kind == KIND_SR)
                out.push_back(sr_params_of(*r->sr_block()));
    return out;
}

// Items of a kind on a layer, inside step-and-repeat blocks too; a text block counts once.
int count_in(const LIST_HOLDER* holder, int kind) {
    int n = 0;
    for (REGION* r = holder->first; r; r = r->next) {
        if (r->kind == KIND_SR)
            n += count_in(r->sr_block(), kind);
        else if (r->kind == KIND_TEXT)
            n += kind == KIND_TEXT;
        else if (r->kind == kind)
            for (ITEM_LINK* i = r->first_item(); i; i = i->next)
                ++n;
    }
    return n;
}
int count_kind(int layer, int kind) {
    int n = 0;
    for (SUBLAYER* s = ELEMENT_TABLES[0].layers[layer].head; s; s = s->next)
        n += count_in(s, kind);
    return n;
}

int32_t mils(double v) {
    return int32_t(std::lround(v * db_units_per(1)));
}
lPOINT inches(double x, double y) {
    return lPOINT(int32_t(std::lround(x * db_units_per(0))),
                  int32_t(std::lround(y * db_units_per(0))));
}

// Writes a gzip-compressed tar of (name, data) entries; a data of "->target" is a symbolic link.
void write_tgz(const fs::path& path, const std::vector<std::pair<std::string, std::string>>& e) {
    archive* a = archive_write_new();
    archive_write_add_filter_gzip(a);
    archive_write_set_format_pax_restricted(a);
    ASSERT_EQ(archive_write_open_filename(a, path.c_str()), ARCHIVE_OK);
    for (const auto& [name, data] : e) {
        archive_entry* entry = archive_entry_new();
        archive_entry_set_pathname(entry, name.c_str());
        const bool link = data.rfind("->", 0) == 0;
        archive_entry_set_filetype(entry, link ? AE_IFLNK : AE_IFREG);
        archive_entry_set_perm(entry, 0644);
        if (link)
            archive_entry_set_symlink(entry, data.c_str() + 2);
        archive_entry_set_size(entry, link ? 0 : la_int64_t(data.size()));
        archive_write_header(a, entry);
        if (!link)
            archive_write_data(a, data.data(), data.size());
        archive_entry_free(entry);
    }
    archive_write_close(a);
    archive_write_free(a);
}

int layer_named(const char* name) {
    for (int l = 1; l <= 255; ++l)
        if (LAYER_DESCRIPTORS[l].name == name)
            return l;
    return 0;
}

class OdbImportTest : public NetlistJobEnv {
protected:
    void SetUp() override {
        ASSERT_TRUE(use_own_temp_root("quillon-odb-test"));
        NetlistJobEnv::SetUp();
        g_tool_table.reset();
        KRV::g_packages.clear();
        job_ = folder_.path() / "tiny_job";
        fs::copy(k_fixtures / "tiny_job", job_, fs::copy_options::recursive);
    }
    void TearDown() override {
        KRV::g_packages.clear();
        g_tool_table.reset();
        NetlistJobEnv::TearDown();
    }
    int highest_in_use() const {
        for (int l = 255; l >= 1; --l)
            if (layer_has_data(l))
                return l;
        return 0;
    }
    // The numbers of the D codes in the table.
    static std::vector<int> dcode_numbers() {
        std::vector<int> numbers;
        for_each_dcode([&numbers](DIX_DESC& d) { numbers.push_back(d.number); });
        return numbers;
    }
    // A pad on layer 1 that the job had before the import.
    void seed_job() {
        APERTURE c;
        c.reset(k_shape_circle);
        c.x = c.y = 500;
        ASSERT_TRUE(define_dcode(c, 10));
        EL_PLACE{0, 1, -1}.add_region(KIND_PAD, dcode_slot_of(10));
        add_pad_item(lPOINT(1000, 1000));
        LAYER_DESCRIPTORS[1].name = "mine";
    }

    TestFolder folder_;
    fs::path job_;
};

TEST_F(OdbImportTest, ConverterWritesTheNeutralDirectoryItsReadersAccept) {
    const fs::path neutral = folder_.path() / "Neutral";
    Elstow::ImportODB(job_, neutral, folder_.path() / "Temp", nullptr, {}, false);
    EXPECT_EQ(read_neutral_job_units(slurp(neutral / "Job.txt")), "inches");
    const auto layers = read_neutral_layers_setup(slurp(neutral / "LayersSetup.txt"));
    ASSERT_EQ(layers.size(), 6u)
        << "the matrix rows in row order (documentation rows too), then the step profile";
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"comp_+_top", "CMU"},         {"top", "SIG"},   {"bottom", "SIG"},
        {"drill\ttop\tbottom", "DRI"}, {"notes", "OTH"}, {"profile", "BOL"}};
    for (size_t i = 0; i < layers.size(); ++i) {
        EXPECT_EQ(layers[i].name, expected[i].first);
        EXPECT_EQ(layers[i].type, expected[i].second);
        EXPECT_TRUE(fs::is_regular_file(neutral / ("Layer" + std::to_string(layers[i].id) + ".txt")));
    }
    const auto tools = read_neutral_tools(slurp(neutral / "Tools.txt"));
    ASSERT_EQ(tools.size(), 1u);
    EXPECT_NEAR(tools[0].diameter, 0.012, 1e-9);
    EXPECT_EQ(tools[0].hole_type, "Plated");
    for (const auto& [n, text] : read_neutral_dcodes(slurp(neutral / "DCodes.txt")))
        EXPECT_NO_THROW(parse_neutral_dcode(n, text)) << text;
    EXPECT_NE(slurp(neutral / "netlist.txt").find("$0 GND"), std::string::npos);
}

TEST_F(OdbImportTest, TheJobLoadsWithItsLayersDCodesToolsComponentsAndRepeats) {
    ASSERT_TRUE(import_odb(CString(job_.string().c_str()), 1, false)) << g_last_error_text.GetString();
    ASSERT_EQ(highest_in_use(), 4);
    const std::vector<std::pair<std::string, int>> layers = {
        {"comp_+_top", k_lt_cmu}, {"top", k_lt_cpu}, {"bottom", k_lt_cpl}, {"drill", k_lt_dri}};
    for (int l = 1; l <= 4; ++l) {
        EXPECT_EQ(std::string(LAYER_DESCRIPTORS[l].name.GetString()), layers[size_t(l - 1)].first);
        EXPECT_EQ(LAYER_DESCRIPTORS[l].type, layers[size_t(l - 1)].second) << l;
    }
    // The panel repeats the board twice across.
    for (int l = 1; l <= 4; ++l) {
        const auto blocks = blocks_of(l);
        ASSERT_EQ(blocks.size(), 1u) << l;
        EXPECT_EQ(blocks[0].nx, 2);
        EXPECT_EQ(blocks[0].ny, 1);
        EXPECT_EQ(blocks[0].dx, inches(1.5, 0).x);
    }
    // Top: the rectangle upright and turned, the fiducial, the ring and the symbol's pad.
    std::set<std::tuple<int, int32_t, int32_t>> top_shapes;
    for (const PAD& p : pads_of(2)) {
        const APERTURE* a = aperture_of_slot(p.slot);
        ASSERT_NE(a, nullptr);
        top_shapes.insert({a->shape, a->x, a->y});
    }
    EXPECT_TRUE(top_shapes.count({k_shape_rectangle, mils(60), mils(40)}));
    EXPECT_TRUE(top_shapes.count({k_shape_circle, mils(40), 0})) << "the fiducial";
    EXPECT_EQ(count_kind(2, KIND_TRACE), 2) << "the trace and the symbol's stroke";
    EXPECT_EQ(count_kind(2, KIND_ARC), 1);
    EXPECT_GE(count_kind(2, KIND_POLYGON), 2) << "the surface and the ring";
    EXPECT_EQ(count_kind(2, KIND_TEXT), 1);
    // Bottom came from a compressed feature file.
    EXPECT_EQ(pads_of(3).size(), 2u);
    // Drill: two holes of one 12 mil plated tool.
    const auto holes = pads_of(4);
    ASSERT_EQ(holes.size(), 2u);
    const APERTURE* drill = aperture_of_slot(holes[0].slot);
    ASSERT_NE(drill, nullptr);
    EXPECT_EQ(drill->shape, k_shape_drill);
    EXPECT_EQ(g_tool_table.diameters[drill->y], mils(12));
    EXPECT_EQ(g_tool_table.types[drill->y], k_tool_plated);
    // The component with its package, at the first copy of the board.
    EXPECT_EQ(count_kind(1, KIND_COMPONENT), 1);
    ASSERT_GE(KRV::g_packages.size(), 1u);
    EXPECT_GE(KRV::g_packages.find_by_name("SO8"), 0);
}

TEST_F(OdbImportTest, NetsAreThoseOfTheNetlistFile) {
    ASSERT_TRUE(import_odb(CString(job_.string().c_str()), 1, false)) << g_last_error_text.GetString();
    // The test-only reader's points, placed at the panel's first copy (0.5, 0.5).
    std::istringstream expected(slurp(k_fixtures / "tiny_job_nets.txt"));
    double x, y;
    std::string side, name;
    int checked = 0;
    while (expected >> x >> y >> side >> name) {
        const lPOINT at = inches(x + 0.5, y + 0.5);
        std::vector<int> layers;
        if (side != "D")
            layers.push_back(2);
        if (side != "T")
            layers.push_back(3);
        layers.push_back(4);
        for (int l : layers)
            for (const PAD& p : pads_of(l))
                if (p.at == at) {
                    EXPECT_EQ(std::string(net_name(p.net >> 6).GetString()), name)
                        << l << " " << x << " " << y;
                    ++checked;
                }
    }
    EXPECT_GE(checked, 3);
}

TEST_F(OdbImportTest, AnArchiveImportsLikeTheFolderAndLeavesNoWorkFolder) {
    const int before = work_folders();
    ASSERT_TRUE(import_odb(CString(job_.string().c_str()), 1, false));
    const int folder_layers = highest_in_use();
    const int folder_pads = int(pads_of(2).size());
    clear_database(true, false);
    reset_netlist_state();
    g_tool_table.reset();
    const fs::path archive = folder_.path() / "tiny_job.tgz";
    fs::copy_file(k_fixtures / "tiny_job.tgz", archive);
    ASSERT_TRUE(import_odb(CString(archive.string().c_str()), 1, false))
        << g_last_error_text.GetString();
    EXPECT_EQ(highest_in_use(), folder_layers);
    EXPECT_EQ(int(pads_of(2).size()), folder_pads);
    EXPECT_EQ(work_folders(), before);
}

// Hostile and broken jobs on both roads: a clear error, the job byte for byte as it was (its one
// layer, no D codes or layer names of the part that was read), nothing is written outside the
// work folder and no work folder is left. A feature file that is a symbolic
// link is not followed: the job reads without it.
TEST_F(OdbImportTest, RefusedInputLeavesTheJobAsItWas) {
    struct CASE {
        const char* name;
        std::function<fs::path(const fs::path& job, const fs::path& dir)> make;
        bool reads_without_it = false;
    };
    const auto edit = [](const fs::path& file, const std::string& text) {
        std::ofstream(file, std::ios::binary | std::ios::trunc) << text;
    };
    const std::vector<CASE> cases = {
        {"zip-slip archive",
         [](const fs::path&, const fs::path& dir) {
             write_tgz(dir / "slip.tgz", {{"job/matrix/matrix", "STEP {\nNAME=a\n}\n"},
                                          {"../outside.txt", "x"}});
             return dir / "slip.tgz";
         }},
        {"absolute name",
         [](const fs::path&, const fs::path& dir) {
             write_tgz(dir / "abs.tgz", {{"/tmp/quillon-odb-abs.txt", "x"}});
             return dir / "abs.tgz";
         }},
        {"symbolic link",
         [](const fs::path&, const fs::path& dir) {
             write_tgz(dir / "link.tgz", {{"job/matrix/matrix", "->/etc/passwd"}});
             return dir / "link.tgz";
         }},
        {"syntax error",
         [edit](const fs::path& job, const fs::path&) {
             edit(job / "steps/pcb/layers/top/features", "UNITS=INCH\n$0 r10\nP 0.1 zz 0 P 0 0\n");
             return job;
         }},
        {"self-including symbol",
         [edit](const fs::path& job, const fs::path&) {
             edit(job / "symbols/logo/features", "UNITS=INCH\n$0 logo\nP 0 0 0 P 0 0\n");
             return job;
         }},
        {"step cycle",
         [edit](const fs::path& job, const fs::path&) {
             edit(job / "steps/pcb/stephdr",
                  "UNITS=INCH\nSTEP-REPEAT {\nNAME=panel\nX=0\nY=0\nDX=1\nDY=0\nNX=2\nNY=1\n}\n");
             return job;
         }},
        {"negative repeat",
         [edit](const fs::path& job, const fs::path&) {
             edit(job / "steps/panel/stephdr",
                  "UNITS=INCH\nSTEP-REPEAT {\nNAME=pcb\nX=0\nY=0\nDX=1\nDY=0\nNX=-2\nNY=1\n}\n");
             return job;
         }},
        {"layer name leaving the job",
         [edit](const fs::path& job, const fs::path&) {
             std::string m = slurp(job / "matrix/matrix");
             m.replace(m.find("NAME=bottom"), 11, "NAME=../../x");
             edit(job / "matrix/matrix", m);
             return job;
         }},
        {"syntax error in a compressed layer's place",
         [edit](const fs::path& job, const fs::path&) {
             edit(job / "steps/pcb/layers/bottom/features", "UNITS=INCH\n$0 r10\nP 0.1 zz 0 P 0 0\n");
             fs::remove(job / "steps/pcb/layers/bottom/features.Z");
             return job;
         }},
        {"symbolic link for a feature file",
         [](const fs::path& job, const fs::path&) {
             fs::remove(job / "steps/pcb/layers/top/features");
             fs::create_symlink("/etc/passwd", job / "steps/pcb/layers/top/features");
             return job;
         },
         true},
    };
    for (const bool legacy : {false, true})
    for (const CASE& c : cases) {
        SCOPED_TRACE(std::string(c.name) + (legacy ? " (legacy road)" : ""));
        clear_database(true, false);
        reset_netlist_state();
        g_tool_table.reset();
        KRV::g_packages.clear();
        fs::remove_all(job_);
        fs::copy(k_fixtures / "tiny_job", job_, fs::copy_options::recursive);
        seed_job();
        const int before = work_folders();
        const std::vector<uint8_t> image = job_image_bytes();
        std::vector<std::pair<std::string, int>> descriptors;
        for (const LYDESC& d : LAYER_DESCRIPTORS)
            descriptors.emplace_back(d.name.GetString(), d.type);
        const std::vector<int> dcodes = dcode_numbers();
        const fs::path source = c.make(job_, folder_.path());
        g_last_error_text.Empty();
        const bool ok = import_odb(CString(source.string().c_str()), 1, legacy);
        if (c.reads_without_it) {
            // The board's top features are missing (the panel's own stay).
            EXPECT_TRUE(ok) << g_last_error_text.GetString();
            const int top = layer_named("top");
            ASSERT_GT(top, 0);
            for (const PAD& p : pads_of(top))
                EXPECT_NE(p.at, inches(0.7, 0.7));
        } else {
            EXPECT_FALSE(ok);
            EXPECT_FALSE(g_last_error_text.IsEmpty()) << "a clear error";
            EXPECT_EQ(highest_in_use(), 1) << g_last_error_text.GetString();
            // Byte for byte: no D code, tool or package of the part that was read stays, and
            // no empty layer keeps a name or type the read gave it.
            EXPECT_TRUE(job_image_bytes() == image) << "the refused import changed the job";
            EXPECT_EQ(dcode_numbers(), dcodes) << "D codes of the refused job stayed in the table";
            EXPECT_TRUE(KRV::g_packages.empty()) << "packages of the refused job stayed";
            for (size_t l = 0; l < descriptors.size(); ++l) {
                EXPECT_EQ(LAYER_DESCRIPTORS[l].name.GetString(), descriptors[l].first) << l;
                EXPECT_EQ(int(LAYER_DESCRIPTORS[l].type), descriptors[l].second) << l;
            }
        }
        EXPECT_EQ(pads_of(1).size(), 1u);
        EXPECT_EQ(std::string(LAYER_DESCRIPTORS[1].name.GetString()), "mine");
        EXPECT_EQ(work_folders(), before);
        EXPECT_FALSE(fs::exists(folder_.path() / "outside.txt"));
        EXPECT_FALSE(fs::exists("/tmp/quillon-odb-abs.txt"));
    }
}

TEST_F(OdbImportTest, TheJobsOwnLayersStayApart) {
    seed_job();
    ASSERT_TRUE(import_odb(CString(job_.string().c_str()), 1, false));
    EXPECT_EQ(pads_of(1).size(), 1u) << "layer 1 keeps its one pad";
    EXPECT_EQ(std::string(LAYER_DESCRIPTORS[2].name.GetString()), "comp_+_top");
    EXPECT_EQ(highest_in_use(), 5);
}

// ---- the legacy road: the job as Gerber files ----

// A layer's copper as comparable text: every pad (at its first copy) with its aperture's shape
// and size and its net's name, and the counts of traces, arcs, polygons, texts and blocks.
std::multiset<std::string> copper_of(int layer, bool nets = true) {
    std::multiset<std::string> out;
    for (const PAD& p : pads_of(layer)) {
        const APERTURE* a = aperture_of_slot(p.slot);
        const bool hole = a && a->shape == k_shape_drill;
        // Drill holes are tool pads on one road and round flashes on the other: compare sizes.
        const int32_t size = !a ? 0 : hole ? g_tool_table.diameters[a->y] : a->x;
        out.insert(std::to_string(p.at.x) + "," + std::to_string(p.at.y) + " " +
                   std::to_string(hole || !a ? k_shape_circle : a->shape) + " " +
                   std::to_string(size) + " " +
                   (nets ? net_name(p.net >> 6).GetString() : ""));
    }
    for (int kind : {KIND_TRACE, KIND_ARC, KIND_POLYGON, KIND_TEXT})
        out.insert("kind " + std::to_string(kind) + ": " + std::to_string(count_kind(layer, kind)));
    for (const SR_PARAMS& b : blocks_of(layer))
        out.insert("block " + std::to_string(b.nx) + "x" + std::to_string(b.ny) + " " +
                   std::to_string(b.dx) + "," + std::to_string(b.dy));
    return out;
}

TEST_F(OdbImportTest, BothRoadsGiveTheSameCopperDrillAndNets) {
    ASSERT_TRUE(import_odb(CString(job_.string().c_str()), 1, false)) << g_last_error_text.GetString();
    std::map<std::string, std::multiset<std::string>> neutral;
    std::map<std::string, int> neutral_types;
    // The legacy netlist reaches the drill layer through its through points only, so the
    // holes are compared without nets.
    const auto with_nets = [](const std::string& name) { return name != "drill"; };
    for (const char* name : {"top", "bottom", "drill"}) {
        neutral[name] = copper_of(layer_named(name), with_nets(name));
        neutral_types[name] = LAYER_DESCRIPTORS[layer_named(name)].type;
    }
    clear_database(true, false);
    reset_netlist_state();
    g_tool_table.reset();
    const int before = work_folders();
    ASSERT_TRUE(import_odb(CString(job_.string().c_str()), 1, true)) << g_last_error_text.GetString();
    // The converted files fill one layer each from the first (the component layer draws
    // nothing and is not queued), named and typed after the job's layers.
    EXPECT_EQ(highest_in_use(), 3);
    const std::vector<std::pair<std::string, int>> layers = {
        {"top", k_lt_cpu}, {"bottom", k_lt_cpl}, {"drill", k_lt_dri}};
    for (int l = 1; l <= 3; ++l) {
        EXPECT_EQ(std::string(LAYER_DESCRIPTORS[l].name.GetString()), layers[size_t(l - 1)].first);
        EXPECT_EQ(LAYER_DESCRIPTORS[l].type, layers[size_t(l - 1)].second) << l;
    }
    for (const char* name : {"top", "bottom", "drill"}) {
        SCOPED_TRACE(name);
        const int l = layer_named(name);
        ASSERT_GT(l, 0);
        EXPECT_EQ(LAYER_DESCRIPTORS[l].type, neutral_types[name]);
        const std::multiset<std::string> legacy = copper_of(l, with_nets(name));
        EXPECT_EQ(legacy, neutral[name]);
    }
    EXPECT_EQ(work_folders(), before) << "the work folder is gone";
}

// Items of a kind on a layer with every step-and-repeat copy counted; a text block counts once.
int64_t copies_in(const LIST_HOLDER* holder, int kind) {
    int64_t n = 0;
    for (REGION* r = holder->first; r; r = r->next) {
        if (r->kind == KIND_SR) {
            const SR_BLOCK* b = r->sr_block();
            n += copies_in(b, kind) * b->nx * b->ny;
        } else if (r->kind == KIND_TEXT) {
            n += kind == KIND_TEXT;
        } else if (r->kind == kind) {
            for (ITEM_LINK* i = r->first_item(); i; i = i->next)
                ++n;
        }
    }
    return n;
}
int64_t copies_of(int layer, int kind) {
    int64_t n = 0;
    for (SUBLAYER* s = ELEMENT_TABLES[0].layers[layer].head; s; s = s->next)
        n += copies_in(s, kind);
    return n;
}

// A layer as area: its sublayers merged, every copy placed, scratch cut out.
lPOLYGROUP_CHAIN area_chain(int layer) {
    POLARITY_STACK stack;
    EXPECT_TRUE(layer_polarity_stack(stack, layer));
    return merge_polarity_stack(stack);
}
double area_of(const lPOLYGROUP* head) {
    double a = 0;
    for (const lPOLYGROUP* g = head; g; g = g->next)
        for (const lPOLY* p = g->polygons; p; p = p->next)
            a += p == g->polygons ? std::fabs(p->area()) : -std::fabs(p->area());
    return a;
}
// The area that one chain covers and the other does not, both ways.
double area_apart(const lPOLYGROUP_CHAIN& a, const lPOLYGROUP_CHAIN& b) {
    double apart = 0;
    for (const auto& [x, y] : {std::pair{&a, &b}, std::pair{&b, &a}}) {
        const lPOLYGROUP_CHAIN rest(combine_groups(x->head, y->head, SET_DIFFERENCE));
        apart += area_of(rest.head);
    }
    return apart;
}

// What a road made of one layer: type, element counts with every copy, the named pads' nets
// (by position, first copies) and the area.
struct ROAD_LAYER {
    int type = 0;
    std::map<int, int64_t> counts;
    std::multiset<std::string> netted;
    lPOLYGROUP_CHAIN area;
};
std::map<std::string, ROAD_LAYER> road_layers() {
    std::map<std::string, ROAD_LAYER> out;
    for (int l = 1; l <= 255; ++l) {
        if (!layer_has_data(l))
            continue;
        ROAD_LAYER& r = out[LAYER_DESCRIPTORS[l].name.GetString()];
        r.type = LAYER_DESCRIPTORS[l].type;
        for (int kind : {KIND_PAD, KIND_TRACE, KIND_ARC, KIND_POLYGON, KIND_TEXT, KIND_COMPONENT})
            r.counts[kind] = copies_of(l, kind);
        for (const PAD& p : pads_of(l)) {
            if (p.net >> 6 == -1)
                continue;
            // The neutral road keeps the job's "$NONE$" flagged as no connection, the legacy
            // netlist says N/C.
            const CString name = net_name(p.net >> 6);
            const bool none = (p.net & k_net_no_connection) || is_no_connect_name(name);
            r.netted.insert(std::to_string(p.at.x) + "," + std::to_string(p.at.y) + " " +
                            (none ? "no connection" : name.GetString()));
        }
        r.area = area_chain(l);
    }
    return out;
}

class BothRoads : public OdbImportTest, public ::testing::WithParamInterface<const char*> {};

// The two roads of one job give the same layers with the same types, the same number of pads,
// traces, arcs, polygons and texts with every copy placed, the same nets on the copper's pads
// and the same area: what either road covers and the other does not stays under 1e-5 of the
// layer's area (rounding; one pad's lost corner radii would be more).
TEST_P(BothRoads, GiveTheSameLayersCountsNetsAndArea) {
    const fs::path job = folder_.path() / GetParam();
    if (!fs::exists(job))
        fs::copy(k_fixtures / GetParam(), job, fs::copy_options::recursive);
    ASSERT_TRUE(import_odb(CString(job.string().c_str()), 1, false)) << g_last_error_text.GetString();
    std::map<std::string, ROAD_LAYER> neutral = road_layers();
    clear_database(true, false);
    reset_netlist_state();
    g_tool_table.reset();
    ASSERT_TRUE(import_odb(CString(job.string().c_str()), 1, true)) << g_last_error_text.GetString();
    std::map<std::string, ROAD_LAYER> legacy = road_layers();
    // Component layers draw nothing and are not converted on the legacy road.
    for (auto it = neutral.begin(); it != neutral.end();)
        it = it->second.type == k_lt_cmu || it->second.type == k_lt_cml ? neutral.erase(it) : ++it;
    ASSERT_EQ(legacy.size(), neutral.size());
    for (auto& [name, n] : neutral) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(legacy.count(name));
        ROAD_LAYER& g = legacy[name];
        EXPECT_EQ(g.type, n.type);
        EXPECT_EQ(g.counts, n.counts);
        // The legacy netlist reaches the drill layer through its through points only.
        if (n.type != k_lt_dri) {
            EXPECT_EQ(g.netted, n.netted);
        }
        const double area = area_of(n.area.head);
        EXPECT_GT(area, 0);
        EXPECT_NEAR(area_of(g.area.head), area, area * 1e-5);
        EXPECT_LT(area_apart(n.area, g.area), area * 1e-5);
    }
}

INSTANTIATE_TEST_SUITE_P(Fixtures, BothRoads,
                         ::testing::Values("tiny_job", "rich_job", "numpres_job"));

// The job made from a real board (gerbv's numpres with pcb-rnd's IPC-D-356 netlist of it,
// scripts/make_odb_fixture.py): on either road every pad of both copper layers sits where the
// netlist puts it and carries the netlist's net ("N/C" there is the job's no-connection net).
TEST_F(OdbImportTest, BothRoadsGiveARealBoardsPadsTheNetlistsNets) {
    struct NET_PAD {
        lPOINT at;
        std::string net;
    };
    std::vector<NET_PAD> expected;
    // Test-only reading of the netlist's through-pad records: name in columns 4-17, X and Y
    // (0.0001 inch) in columns 43-49 and 51-57.
    std::istringstream netlist(
        slurp(fs::path(QUILLON_SOURCE_DIR) / "tests/importers/fixtures/numpres.net"));
    for (std::string line; std::getline(netlist, line);)
        if (line.rfind("317", 0) == 0)
            expected.push_back(
                {inches(std::stoi(line.substr(42, 7)) / 1e4, std::stoi(line.substr(50, 7)) / 1e4),
                 line.substr(3, 14).substr(0, line.substr(3, 14).find(' '))});
    ASSERT_EQ(expected.size(), 85u);
    const fs::path job = folder_.path() / "numpres_job";
    fs::copy(k_fixtures / "numpres_job", job, fs::copy_options::recursive);
    for (const bool legacy : {false, true}) {
        SCOPED_TRACE(legacy ? "legacy" : "neutral");
        clear_database(true, false);
        reset_netlist_state();
        g_tool_table.reset();
        ASSERT_TRUE(import_odb(CString(job.string().c_str()), 1, legacy))
            << g_last_error_text.GetString();
        for (const char* side : {"top", "bottom"}) {
            // The solder side also draws one zero-length trace on a pad (a second pad there).
            const std::vector<PAD> pads = pads_of(layer_named(side));
            ASSERT_EQ(pads.size(), expected.size() + (side == std::string("bottom"))) << side;
            for (const NET_PAD& e : expected) {
                int found = 0;
                for (const PAD& p : pads) {
                    if (p.at != e.at)
                        continue;
                    ++found;
                    const CString name = net_name(p.net >> 6);
                    if (e.net == "N/C")
                        EXPECT_TRUE((p.net & k_net_no_connection) || is_no_connect_name(name))
                            << side << " " << e.at.x << "," << e.at.y << " " << name.GetString();
                    else
                        EXPECT_EQ(std::string(name.GetString()), e.net)
                            << side << " " << e.at.x << "," << e.at.y;
                }
                EXPECT_GE(found, 1) << side << " " << e.at.x << "," << e.at.y;
            }
            for (const PAD& p : pads)
                EXPECT_TRUE(std::any_of(expected.begin(), expected.end(),
                                        [&](const NET_PAD& e) { return e.at == p.at; }))
                    << side << " " << p.at.x << "," << p.at.y;
        }
    }
}

// A layer's elements by D code: "D<number> <shape> <x> <y>: <items>" for every region.
std::multiset<std::string> dcode_uses(int layer) {
    std::multiset<std::string> out;
    for (SUBLAYER* s = ELEMENT_TABLES[0].layers[layer].head; s; s = s->next)
        for (REGION* r = s->first; r; r = r->next) {
            const APERTURE* a = aperture_of_slot(int(r->slot));
            int items = 0;
            for (ITEM_LINK* i = r->first_item(); i; i = i->next)
                ++items;
            out.insert("D" + std::to_string(g_dcode_table.entries[r->slot].number) + " " +
                       (a ? std::to_string(a->shape) + " " + std::to_string(a->x) + " " +
                                std::to_string(a->y)
                          : "-") +
                       " kind " + std::to_string(r->kind) + ": " + std::to_string(items));
        }
    return out;
}

// A real Gerber board and two ODB++ imports meet in one job, on either road and on both: the
// board's layers keep their D codes and elements, and each import's copper is the same as the
// other's, however many D codes and layers the job held before it.
TEST_F(OdbImportTest, ImportsJoinARealBoardWithoutChangingIt) {
    const std::string board = QUILLON_TESTDATA_DIR "/tracespace/boards/arduino-uno/arduino-uno";
    const fs::path job = folder_.path() / "rich_job";
    fs::copy(k_fixtures / "rich_job", job, fs::copy_options::recursive);
    for (const auto& [first, second] : {std::pair{false, true}, {true, true}, {true, false}}) {
        SCOPED_TRACE(std::string(first ? "legacy" : "neutral") + " then " +
                     (second ? "legacy" : "neutral"));
        clear_database(true, false);
        reset_netlist_state();
        g_tool_table.reset();
        int layer = 0;
        for (const char* ext : {".cmp", ".sol", ".plc"})
            ASSERT_TRUE(import_gerber_file(CString((board + ext).c_str()), ++layer, nullptr, ext))
                << g_last_error_text.GetString();
        std::vector<std::multiset<std::string>> before;
        for (int l = 1; l <= 3; ++l)
            before.push_back(dcode_uses(l));
        ASSERT_TRUE(import_odb(CString(job.string().c_str()), 1, first))
            << g_last_error_text.GetString();
        const int after_first = highest_in_use();
        ASSERT_TRUE(import_odb(CString(job.string().c_str()), 1, second))
            << g_last_error_text.GetString();
        const int count = after_first - 3;
        ASSERT_EQ(highest_in_use(), after_first + count);
        for (int l = 1; l <= 3; ++l)
            EXPECT_EQ(dcode_uses(l), before[size_t(l - 1)]) << "board layer " << l;
        for (int l = 4; l <= after_first; ++l) {
            const int other = l + count;
            SCOPED_TRACE(LAYER_DESCRIPTORS[l].name.GetString());
            EXPECT_EQ(LAYER_DESCRIPTORS[other].name, LAYER_DESCRIPTORS[l].name);
            EXPECT_EQ(LAYER_DESCRIPTORS[other].type, LAYER_DESCRIPTORS[l].type);
            for (int kind : {KIND_PAD, KIND_TRACE, KIND_ARC, KIND_POLYGON, KIND_TEXT})
                EXPECT_EQ(copies_of(other, kind), copies_of(l, kind)) << kind;
            const lPOLYGROUP_CHAIN a = area_chain(l), b = area_chain(other);
            EXPECT_LT(area_apart(a, b), area_of(a.head) * 1e-5);
        }
    }
}

TEST_F(OdbImportTest, TheLegacyRoadGivesThePadsTheNetsOfTheNetlist) {
    ASSERT_TRUE(import_odb(CString(job_.string().c_str()), 1, true)) << g_last_error_text.GetString();
    std::istringstream expected(slurp(k_fixtures / "tiny_job_nets.txt"));
    double x, y;
    std::string side, name;
    int checked = 0;
    while (expected >> x >> y >> side >> name) {
        const lPOINT at = inches(x + 0.5, y + 0.5);
        std::vector<int> layers;
        if (side != "D")
            layers.push_back(layer_named("top"));
        if (side != "T")
            layers.push_back(layer_named("bottom"));
        for (int l : layers)
            for (const PAD& p : pads_of(l))
                if (p.at == at) {
                    EXPECT_EQ(std::string(net_name(p.net >> 6).GetString()), name)
                        << l << " " << x << " " << y;
                    ++checked;
                }
    }
    EXPECT_GE(checked, 3);
}

TEST_F(OdbImportTest, ConvertedFilesAreQueuedByTypeWithPlainNames) {
    fs::path work;
    {
        ODB_IMPORT_INFO info;
        std::vector<ODB_IMPORT_INFO::QUEUED> queue;
        ASSERT_TRUE(info.import_legacy(CString(job_.string().c_str()), queue));
        ASSERT_EQ(queue.size(), 3u);
        for (size_t i = 0; i < queue.size(); ++i) {
            EXPECT_EQ(queue[i].sequence, int(i) + 1) << "only queued files count";
            const fs::path p(queue[i].path.GetString());
            EXPECT_EQ(p.parent_path(), fs::path(info.output_folder.GetString()));
            EXPECT_EQ(p.filename().string(), "L" + std::to_string(i + 1) + ".gbr");
        }
        EXPECT_EQ(queue[0].layer_type, k_lt_cpu);
        EXPECT_EQ(queue[2].layer_type, k_lt_dri);
        EXPECT_EQ(fs::path(info.netlist_file.GetString()).filename(), "netlist.ipc");
        EXPECT_EQ(fs::path(info.components_file.GetString()).filename(), "components.dat");
        EXPECT_EQ(info.description.Find("folder "), 0);
        work = info.work_folder;
        EXPECT_TRUE(fs::is_directory(work));
    }
    EXPECT_FALSE(fs::exists(work)) << "removed with the record";
}

TEST_F(OdbImportTest, LayersAreClassifiedBySide) {
    struct CASE {
        int type;
        bool top, bottom;
        int side; // side table entry that names the layer
    };
    const CASE cases[] = {
        {k_lt_pad, true, true, 0},  {k_lt_dri, true, true, 0},  {k_lt_cpu, true, false, 1},
        {k_lt_cpl, false, true, 2}, {k_lt_msu, true, false, 0}, {k_lt_spu, true, false, 0},
        {k_lt_msl, false, true, 0}, {k_lt_spl, false, true, 0}, {0, false, false, 0},
        {k_lt_sig, false, false, 0}, {13, false, false, 0},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.type);
        ODB_IMPORT_INFO info;
        LAYER_DESCRIPTORS[7].type = uint8_t(c.type);
        info.classify_layer(7);
        EXPECT_EQ(info.top_side.count(7) == 1, c.top);
        EXPECT_EQ(info.bottom_side.count(7) == 1, c.bottom);
        for (int side : {1, 2})
            EXPECT_EQ(info.side_to_layer[side], side == c.side ? 7 : 0);
    }
}

// ---- the comment records of converted files ----

class ConvertedCommentTest : public OdbImportTest {
protected:
    // Reads a Gerber text as the legacy road reads its files.
    bool read(const std::string& body, int layer = 1) {
        const fs::path file = folder_.path() / ("c" + std::to_string(++files_) + ".gbr");
        std::ofstream(file, std::ios::binary)
            << "%FSLAX46Y46*%\n%MOIN*%\nG75*\n%ADD10C,0.010000*%\n"
            << body << "M02*\n";
        reset_converted_comments();
        const bool ok = import_gerber_file(CString(file.string().c_str()), layer, nullptr, "c", {},
                                           &read_converted_comment);
        reset_converted_comments();
        return ok;
    }
    int files_ = 0;
};

TEST_F(ConvertedCommentTest, PlacementsStackAndPop) {
    // Two pushes add their offsets, a quarter turn turns what follows, the pops restore.
    ASSERT_TRUE(read("D10*\n"
                     "G04 :---KRV:XFM_PUSH 0, 0, 0, 1000000, 0*\n"
                     "G04 :---KRV:XFM_PUSH 0, 0, 90, 0, 500000*\n"
                     "X100000Y0D03*\n"
                     "G04 :---KRV:X*\n"
                     "X100000Y0D03*\n"
                     "G04 :---KRV:X*\n"
                     "G04 :---KRV:XFM_PUSH 1, 0, 0, 0, 0*\n"
                     "X100000Y0D03*\n"
                     "G04 :---KRV:X*\n"
                     "X100000Y0D03*\n"
                     "G04 an ordinary comment*\n"))
        << g_last_error_text.GetString();
    std::set<std::pair<int32_t, int32_t>> at;
    for (const PAD& p : pads_of(1))
        at.insert({p.at.x, p.at.y});
    const std::set<std::pair<int32_t, int32_t>> expected = {
        {inches(1.0, 0.6).x, inches(1.0, 0.6).y},
        {inches(1.1, 0).x, 0},
        {inches(-0.1, 0).x, 0},
        {inches(0.1, 0).x, 0}};
    EXPECT_EQ(at, expected);
}

TEST_F(ConvertedCommentTest, RegionRingsBecomeOnePolygonWithItsHole) {
    ASSERT_TRUE(read("G36*\nX0Y0D02*\nG01X1000000Y0D01*\nX1000000Y1000000D01*\nX0Y1000000D01*\n"
                     "X0Y0D01*\nG37*\n"
                     "G36*\nX250000Y250000D02*\nG01X750000Y250000D01*\nX750000Y750000D01*\n"
                     "X250000Y750000D01*\nX250000Y250000D01*\nG37*\n"
                     "G04 :---KRV:S*\n"))
        << g_last_error_text.GetString();
    EXPECT_EQ(count_kind(1, KIND_POLYGON), 1) << "the hole is not a polygon of its own";
}

TEST_F(ConvertedCommentTest, ATextRecordAddsAText) {
    // "QX" in Base64, 0.05 inch high at (0.1, 0.2).
    ASSERT_TRUE(read("D10*\nG04 :---KRV:T,100000, 200000, 40000, 50000, 1.0, 0.0, N, UVg=*\n"))
        << g_last_error_text.GetString();
    EXPECT_EQ(count_kind(1, KIND_TEXT), 1);
}

TEST_F(ConvertedCommentTest, UnknownRecordsEndTheFileWithAnError) {
    const char* bad[] = {
        "G04 :---KRV:Q*\n",                                    // no such record
        "G04 :---KRV:X*\n",                                    // a pop without a placement
        "D10*\nG04 :---KRV:T,0, 0, 10, 10, 1, 0, N, *\n",      // an empty text
        "D10*\nG04 :---KRV:T,0, 0, 10, 10, 1, 0, N, ====*\n", // a text that decodes to nothing
    };
    for (const char* body : bad) {
        SCOPED_TRACE(body);
        clear_database(true, false);
        g_last_error_text.Empty();
        EXPECT_FALSE(read(std::string("D10*\nX0Y0D03*\n") + body));
        EXPECT_NE(std::string(g_last_error_text.GetString()).find("Can't find"), std::string::npos)
            << g_last_error_text.GetString();
    }
}

// ---- the neutral directory, hand-written ----

class NeutralReaderTest : public OdbImportTest {
protected:
    fs::path write_directory(const std::map<std::string, std::string>& files) {
        const fs::path dir = folder_.path() / "neutral";
        fs::create_directories(dir);
        std::map<std::string, std::string> all = {
            {"Job.txt", "Units=inches\n"},
            {"LayersSetup.txt", "L1,P,SIG,On,FFFFFF,one\n"},
            {"Tools.txt", ""},
            {"DCodes.txt", "D10,C,0,0.01,0.01\nD11,R,0,0.02,0.01\n"},
        };
        for (const auto& [name, text] : files)
            all[name] = text;
        for (const auto& [name, text] : all)
            std::ofstream(dir / name, std::ios::binary) << text;
        return dir;
    }
};

TEST_F(NeutralReaderTest, RoutPathsBecomeRoutingPathsAndTracesOnTheLegacyRoad) {
    const fs::path dir = write_directory({
        {"LayersSetup.txt", "L1,P,ROU,On,FFFFFF,rout\n"},
        {"Tools.txt", "T3,0.1,Plated\n"},
        {"Layer1.txt", "f.txt\n"},
        {"f.txt", "0,Path,T3,0,0,17\nLine,0,0,0,0,1,0\nLine,0,0,1,0,1,1\nPath,End\n"
                  "0,Path,T9,0,0,0\nLine,0,0,0,0,1,0\nPath,End\n"},
    });
    // An unknown tool is a syntax error naming the file.
    {
        NEUTRAL_READER reader(dir, nullptr);
        try {
            reader.load(1);
            ADD_FAILURE() << "an unknown tool is refused";
        } catch (const NEUTRAL_SYNTAX_ERROR& e) {
            EXPECT_NE(std::string(e.what()).find("f.txt"), std::string::npos) << e.what();
        }
    }
    // A new job, as the program clears one: no elements, no tools mapped, none in use.
    clear_database(true, false);
    clear_aperture_tables();
    std::ofstream(dir / "f.txt", std::ios::binary | std::ios::trunc)
        << "0,Path,T3,0,0,17\nLine,0,0,0,0,1,0\nLine,0,0,1,0,1,1\nPath,End\n";
    {
        NEUTRAL_READER reader(dir, nullptr);
        reader.load(1);
    }
    int paths = 0;
    for (SUBLAYER* s = ELEMENT_TABLES[0].layers[1].head; s; s = s->next)
        for (REGION* r = s->first; r; r = r->next)
            if (r->kind == KIND_PATH)
                for (ITEM_LINK* i = r->first_item(); i; i = i->next) {
                    const ROUTING_PATH& p = static_cast<PATH_ITEM*>(i)->path;
                    EXPECT_EQ(p.tool, 3);
                    EXPECT_EQ(g_tool_table.diameters[3], mils(100));
                    EXPECT_TRUE(p.path.is_open());
                    EXPECT_EQ(p.path.count, 3);
                    EXPECT_EQ(p.spare, 17u);
                    ++paths;
                }
    EXPECT_EQ(paths, 1);
    // The legacy conversion draws the path with its tool.
    const auto files = write_converted_gerber_files(dir, folder_.path() / "gerber", nullptr);
    ASSERT_EQ(files.size(), 1u);
    const std::string gerber = slurp(folder_.path() / "gerber" / files[0].file);
    EXPECT_NE(gerber.find("%ADD10C,0.100000*%"), std::string::npos) << gerber;
    EXPECT_NE(gerber.find("G01X1000000Y1000000D01*"), std::string::npos) << gerber;
}

TEST_F(NeutralReaderTest, ARotatedPanelSwapsItsCounts) {
    const fs::path dir = write_directory({
        {"Layer1.txt", "P.txt SAR_OFFSET 0 1 1 0 0 0 0 1 1 90 N\n"},
        {"P.txt", "B.txt SAR_OFFSET 0 3 1 0.5 0 0 0 0 0 0 N\n"},
        {"B.txt", "f.txt\n"},
        {"f.txt", "0,Pad,D11,0.1,0\n"},
    });
    NEUTRAL_READER reader(dir, nullptr);
    const auto range = reader.load(1);
    EXPECT_EQ(range.last, 1);
    // The nested 3 by 1 row, turned a quarter, becomes a 1 by 3 column.
    SR_PARAMS block{};
    int found = 0;
    for (SUBLAYER* s = ELEMENT_TABLES[0].layers[1].head; s; s = s->next)
        for (REGION* r = s->first; r; r = r->next)
            if (r->kind == KIND_SR) {
                block = sr_params_of(*r->sr_block());
                ++found;
            }
    ASSERT_EQ(found, 1);
    EXPECT_EQ(block.nx, 1);
    EXPECT_EQ(block.ny, 3);
    EXPECT_EQ(block.dx, 0);
    EXPECT_EQ(block.dy, inches(0, 0.5).y);
    // The pad of the first copy: (0.1, 0) turned a quarter about the origin, moved by (1, 1).
    const auto pads = pads_of(1);
    ASSERT_EQ(pads.size(), 1u);
    EXPECT_EQ(pads[0].at, inches(1, 1.1));
    // Its rectangle is turned with it.
    const APERTURE* a = aperture_of_slot(pads[0].slot);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->get_size(true), lPOINT(inches(0.01, 0.02)));
}

TEST_F(NeutralReaderTest, FaultsOfTheDirectoryAreSyntaxErrors) {
    const std::vector<std::pair<const char*, std::map<std::string, std::string>>> cases = {
        {"self-including layer file", {{"Layer1.txt", "Layer1.txt SAR_OFFSET 0 1 1 0 0 0 0 0 0 0 N\n"}}},
        {"name leaving the folder", {{"Layer1.txt", "../f.txt\n"}}},
        {"self-including symbol",
         {{"DCodes.txt", "D12,M,0,sym\n"}, {"sym.txt", "0,-Pad,D12,0,0\n"},
          {"Layer1.txt", "f.txt\n"}, {"f.txt", "0,Pad,D12,0,0\n"}}},
        {"unknown symbol", {{"Layer1.txt", "f.txt\n"}, {"f.txt", "0,Pad,D99,0,0\n"}}},
        {"hole without outline",
         {{"Layer1.txt", "f.txt\n"},
          {"f.txt", "0,+Surface,Start\n0,Polygon,Start,0,0,E1\nArc,1,0,-1,0,1,0\n"
                    "Polygon,Hole,0,0,E1\nArc,9,0,7,0,9,0\nPolygon,End\n0,Surface,End\n"}}},
    };
    for (const auto& [name, files] : cases) {
        SCOPED_TRACE(name);
        fs::remove_all(folder_.path() / "neutral");
        const fs::path dir = write_directory(files);
        NEUTRAL_READER reader(dir, nullptr);
        EXPECT_THROW(reader.load(1), NEUTRAL_SYNTAX_ERROR);
        clear_database(true, false);
    }
}

// A draw or arc that ends where it starts puts its brush down once: a pad of its D code there,
// as the Gerber import (and so the legacy road) makes of it; a real draw stays a trace.
TEST_F(NeutralReaderTest, AZeroLengthDrawIsAPadOfItsBrush) {
    const fs::path dir = write_directory({
        {"Layer1.txt", "f.txt\n"},
        {"f.txt", "0,Straight,D10,0.5,0.5,0.5,0.5\n0,Arc,D11,1,1,1,1,1,1\n"
                  "0,Straight,D10,0,0,1,0\n"},
    });
    NEUTRAL_READER reader(dir, nullptr);
    reader.load(1);
    const std::vector<PAD> pads = pads_of(1);
    ASSERT_EQ(pads.size(), 2u);
    std::set<std::pair<int32_t, int32_t>> at;
    for (const PAD& p : pads)
        at.insert({p.at.x, p.at.y});
    EXPECT_EQ(at, (std::set<std::pair<int32_t, int32_t>>{{inches(0.5, 0.5).x, inches(0.5, 0.5).y},
                                                         {inches(1, 1).x, inches(1, 1).y}}));
    EXPECT_EQ(count_kind(1, KIND_TRACE), 1);
}

TEST_F(NeutralReaderTest, ZeroStepAndMissingUnitsEndTheLoad) {
    {
        const fs::path dir = write_directory(
            {{"Layer1.txt", "B.txt SAR_OFFSET 0 3 1 0 5 0 0 0 0 0 N\n"}, {"B.txt", ""}});
        NEUTRAL_READER reader(dir, nullptr);
        EXPECT_THROW(reader.load(1), NEUTRAL_SYNTAX_ERROR);
    }
    fs::remove_all(folder_.path() / "neutral");
    const fs::path dir = write_directory({{"Job.txt", "Units=furlongs\n"}});
    NEUTRAL_READER reader(dir, nullptr);
    EXPECT_THROW(reader.load(1), NEUTRAL_SYNTAX_ERROR);
}

TEST_F(NeutralReaderTest, LayerTypesArePairedAfterTheLoad) {
    const fs::path dir = write_directory({
        {"LayersSetup.txt", "L1,P,MSU,On,0,sm1\nL2,P,SIG,On,0,a\nL3,P,SIG,On,0,b\n"
                            "L4,P,SIG,On,0,c\nL5,P,MSU,On,0,sm2\nL6,P,DRI,On,0,drill\ta\tb\n"},
        {"f.txt", "0,Pad,D10,0,0\n"},
        {"Layer1.txt", "f.txt\n"}, {"Layer2.txt", "f.txt\n"}, {"Layer3.txt", "f.txt\n"},
        {"Layer4.txt", "f.txt\n"}, {"Layer5.txt", "f.txt\n"}, {"Layer6.txt", "f.txt\n"},
    });
    NEUTRAL_READER reader(dir, nullptr);
    const auto range = reader.load(1);
    ASSERT_EQ(range.last, 6);
    const int types[] = {k_lt_msu, k_lt_cpu, k_lt_sig, k_lt_cpl, k_lt_msl, k_lt_via};
    for (int l = 1; l <= 6; ++l)
        EXPECT_EQ(LAYER_DESCRIPTORS[l].type, types[l - 1]) << l;
    EXPECT_EQ(std::string(LAYER_DESCRIPTORS[6].name.GetString()), "L2L3 drill");
}

} // namespace

// ---- the net mapping ----

class NetMappingTest : public OdbImportTest {
protected:
    // One round pad of 50 mils at (1, 1) inch on each of layers 1 (CPU), 2 (CPL) and 3 (DRI),
    // each with the net word 7 << 6 before the mapping.
    void pads() {
        APERTURE c;
        c.reset(k_shape_circle);
        c.x = mils(50);
        c.y = 0;
        const int slot = find_or_make_dcode(c, 5, 100, 0);
        ASSERT_LT(slot, k_no_dcode_slot);
        const int types[] = {k_lt_cpu, k_lt_cpl, k_lt_dri};
        for (int l = 1; l <= 3; ++l) {
            LAYER_DESCRIPTORS[l].type = uint8_t(types[l - 1]);
            EL_PLACE{0, l, -1}.add_region(KIND_PAD, slot);
            add_pad_item(inches(1, 1));
            *item_net_word(KIND_PAD, g_walk_cursor.item) = (7 << 6) | 1;
        }
    }
    std::string net_on(int layer) {
        const auto p = pads_of(layer);
        if (p.size() != 1)
            return "?";
        if (p[0].net == -64)
            return "none";
        return std::string(net_name(p[0].net >> 6).GetString()) +
               ((p[0].net & k_net_no_connection) ? " N/C" : "") + ((p[0].net & 1) ? "" : " mid");
    }
};

TEST_F(NetMappingTest, PointsMapBySideOntoThePadsThatHoldThem) {
    struct CASE {
        const char* name;
        const char* netlist; // null: no file
        std::vector<int> layers;
        std::vector<std::string> nets; // layers 1, 2, 3 afterwards
    };
    const std::string names = "$0 A\n$1 B\n$2 $NONE$\n";
    const std::vector<CASE> cases = {
        {"no file", nullptr, {1, 2, 3}, {"7", "7", "7"}},
        {"empty layer list", "0 0.01 1 1 B e e\n", {}, {"7", "7", "7"}},
        {"both sides", "0 0.01 1 1 B e e\n", {1, 2, 3}, {"A", "A", "A"}},
        {"top side", "0 0.01 1 1 T e e\n", {1, 2, 3}, {"A", "none", "A"}},
        {"bottom side", "1 0.01 1.01 1 D e e\n", {1, 2, 3}, {"none", "B", "B"}},
        {"outside the pad", "0 0.01 1.5 1 B e e\n", {1, 2, 3}, {"none", "none", "none"}},
        {"first point wins", "1 0.01 1 1 B e e\n0 0.01 1.01 1 B e e\n", {1, 2, 3}, {"B", "B", "B"}},
        {"no connection and mid point", "2 0.01 1 1 B m e\n", {1}, {"$NONE$ N/C mid", "7", "7"}},
        {"millimetres", "UNITS=MM\n0 0.2 25.4 25.4 B e e\n", {1, 2, 3}, {"A", "A", "A"}},
        {"rectangular point", "0 0 1 1 B 0.01 0.01 e e\n", {3}, {"7", "7", "A"}},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.name);
        clear_database(true, false);
        reset_netlist_state();
        pads();
        const fs::path file = folder_.path() / "netlist.txt";
        fs::remove(file);
        if (c.netlist)
            std::ofstream(file, std::ios::binary) << names << c.netlist;
        ASSERT_NO_THROW(mapNetlistInfo(file.string(), c.layers, nullptr));
        for (int l = 1; l <= 3; ++l)
            EXPECT_EQ(net_on(l), c.nets[size_t(l - 1)]) << l;
    }
}

// Points that meet none of the pads (another origin, other units) are told of; a point on one
// pad among many is enough to be silent.
TEST_F(NetMappingTest, PointsOnNoPadAreToldOf) {
    struct RECORDER : KRV::IUserMessages {
        std::vector<std::string> warnings;
        void Warning(bool, const char* key, const char*, ...) override { warnings.push_back(key); }
        void Error(const char*, ...) override {}
        void Progress(const char*, ...) override {}
        IProgressDialog* ProgressWindow() override { return nullptr; }
        CString Choose(const CString&, const std::vector<CString>& c) override {
            return c.empty() ? CString() : c.front();
        }
    };
    const fs::path file = folder_.path() / "netlist.txt";
    for (const auto& [netlist, told] : std::vector<std::pair<const char*, bool>>{
             {"$0 A\n0 0.01 5 5 B e e\n", true}, {"$0 A\n0 0.01 1 1 T e e\n", false}}) {
        SCOPED_TRACE(netlist);
        clear_database(true, false);
        reset_netlist_state();
        pads();
        std::ofstream(file, std::ios::binary | std::ios::trunc) << netlist;
        RECORDER messages;
        ASSERT_NO_THROW(mapNetlistInfo(file.string(), {1, 2, 3}, &messages));
        EXPECT_EQ(messages.warnings.size(), told ? 1u : 0u);
        EXPECT_EQ(net_on(1), told ? "none" : "A");
    }
    // Pads that have their nets from the job's feature links: the rest may well have none.
    clear_database(true, false);
    reset_netlist_state();
    pads();
    std::ofstream(file, std::ios::binary | std::ios::trunc) << "$0 A\n0 0.01 5 5 B e e\n";
    *item_net_word(KIND_PAD, ELEMENT_TABLES[0].layers[2].head->first->first_item()) = -64;
    RECORDER messages;
    ASSERT_NO_THROW(mapNetlistInfo(file.string(), {1, 2, 3}, &messages, true));
    EXPECT_TRUE(messages.warnings.empty());
    EXPECT_EQ(net_on(1), "7");
}

TEST_F(NetMappingTest, AShortNetPointLineIsAnError) {
    pads();
    const fs::path file = folder_.path() / "netlist.txt";
    std::ofstream(file, std::ios::binary) << "0 0.01 1 1\n";
    EXPECT_ANY_THROW(mapNetlistInfo(file.string(), {1}, nullptr));
    EXPECT_EQ(net_on(1), "7") << "the pads keep their nets";
}

TEST_F(NeutralReaderTest, TurnedAndMirroredStepsTurnComponentsAndTextsToo) {
    const fs::path dir = write_directory({
        {"LayersSetup.txt", "L1,P,CMU,On,0,comp\nL2,P,SIG,On,0,copper\n"},
        {"Layer1.txt", "S.txt SAR_OFFSET 0 1 1 0 0 0 0 2 0 90 X\n"},
        {"S.txt", "c.comp.txt\n"},
        {"c.comp.txt", "UNITS=INCH\nCMP 0 1 0 30 N U1 P\n"},
        {"c.eda.txt", "UNITS=INCH\nPKG P1 0.05 -0.1 -0.1 0.1 0.1\nRC -0.1 -0.1 0.2 0.2\n"
                      "PIN 1 S 0 0 0 E U\nRC -0.05 -0.05 0.1 0.1\n"},
        {"Layer2.txt", "T.txt SAR_OFFSET 0 1 1 0 0 0 0 0 0 90 N\n"},
        {"T.txt", "t.txt\n"},
        {"t.txt", "0,TextODB,0,0,0.05,0.05,1,10,N,standard,0,'A'\n"},
    });
    NEUTRAL_READER reader(dir, nullptr);
    ASSERT_EQ(reader.load(1).last, 2);
    const COMP_ITEM* component = nullptr;
    for (SUBLAYER* s = ELEMENT_TABLES[0].layers[1].head; s; s = s->next)
        for (REGION* r = s->first; r; r = r->next)
            if (r->kind == KIND_COMPONENT)
                component = static_cast<const COMP_ITEM*>(r->first_item());
    ASSERT_NE(component, nullptr);
    // (1, 0) turned a quarter to (0, 1), mirrored in x, moved by (2, 0). The step mirrors after
    // turning a quarter: as one transform it mirrors first and turns 270 degrees, so the file's
    // clockwise 30 degrees (330 counter-clockwise) become 270 - 330 = 300, mirrored.
    EXPECT_EQ(component->component->center, inches(2, 1));
    EXPECT_TRUE(component->component->mirrorX);
    EXPECT_NEAR(component->component->ccwDegrees, 300.0, 1e-6);
    const TEXT_BLOCK* text = nullptr;
    for (SUBLAYER* s = ELEMENT_TABLES[0].layers[2].head; s; s = s->next)
        for (REGION* r = s->first; r; r = r->next)
            if (r->kind == KIND_TEXT)
                text = r->text_block();
    ASSERT_NE(text, nullptr);
    EXPECT_NEAR(text->style.angle, 100.0, 1e-6) << "the text's 10 degrees plus the step's 90";
}

// Item 0 of a record links the element to a net of FeatureNets.txt (line k is net k); the
// elements of a feature symbol take the net of the pad that places it; 0 is no net.
TEST_F(NeutralReaderTest, FeatureLinksGiveTheElementsTheirNets) {
    const fs::path dir = write_directory({
        {"FeatureNets.txt", "GND\n$NONE$\n"},
        {"DCodes.txt", "D10,C,0,0.01,0.01\nD12,M,0,S1\n"},
        {"S1.txt", "0,Pad,D10,0.1,0\n"},
        {"Layer1.txt", "f.txt\n"},
        {"f.txt", "1,Pad,D10,1,1\n2,Pad,D10,2,1\n0,Pad,D10,3,1\n1,Straight,D10,1,1,2,2\n"
                  "1,Pad,D12,4,1\n"},
    });
    NEUTRAL_READER reader(dir, nullptr);
    ASSERT_NO_THROW(reader.load(1));
    const auto net_at = [](double x) -> std::string {
        for (const PAD& p : pads_of(1))
            if (std::abs(p.at.x - inches(x, 1).x) <= 1)
                return p.net == -64 ? "none"
                                    : std::string(net_name(p.net >> 6).GetString()) +
                                          ((p.net & k_net_no_connection) ? " N/C" : "");
        return "no pad";
    };
    EXPECT_EQ(net_at(1), "GND");
    EXPECT_EQ(net_at(2), "$NONE$ N/C");
    EXPECT_EQ(net_at(3), "none");
    EXPECT_EQ(net_at(4.1), "GND") << "the symbol's pad takes the placing pad's net";
    int traces = 0;
    for (SUBLAYER* s = ELEMENT_TABLES[0].layers[1].head; s; s = s->next)
        for (REGION* r = s->first; r; r = r->next)
            if (r->kind == KIND_TRACE)
                for (ITEM_LINK* i = r->first_item(); i; i = i->next) {
                    ++traces;
                    EXPECT_EQ(net_name(*item_net_word(KIND_TRACE, i) >> 6).str(), "GND");
                }
    EXPECT_EQ(traces, 1);
}

// With the links, the netlist's points serve only the pads without a net.
TEST_F(NetMappingTest, LinkedPadsKeepTheirNets) {
    pads();
    *item_net_word(KIND_PAD, ELEMENT_TABLES[0].layers[2].head->first->first_item()) = -64;
    const fs::path file = folder_.path() / "netlist.txt";
    std::ofstream(file, std::ios::binary) << "$0 A\n0 0.01 1 1 B e e\n";
    mapNetlistInfo(file.string(), {1, 2, 3}, nullptr, true);
    EXPECT_EQ(net_on(1), "7");
    EXPECT_EQ(net_on(2), "A");
    EXPECT_EQ(net_on(3), "7");
}

namespace {

// Every file and folder below `root` with its size and time of last change.
std::map<std::string, std::pair<uintmax_t, fs::file_time_type>> tree_listing(const fs::path& root) {
    std::map<std::string, std::pair<uintmax_t, fs::file_time_type>> out;
    std::error_code ec;
    out[""] = {0, fs::last_write_time(root, ec)};
    for (const auto& e : fs::recursive_directory_iterator(root, ec))
        out[fs::relative(e.path(), root).string()] = {e.is_regular_file(ec) ? e.file_size(ec) : 0,
                                                      e.last_write_time(ec)};
    return out;
}

// The job's files as archive entries, below `prefix`.
std::vector<ZipTestEntry> zip_entries_of(const fs::path& job, const std::string& prefix) {
    std::vector<ZipTestEntry> out;
    for (const auto& e : fs::recursive_directory_iterator(job))
        if (e.is_regular_file())
            out.push_back({prefix + fs::relative(e.path(), job).generic_string(), slurp(e.path())});
    return out;
}

// The layers above the job's: names, types and element counts by kind.
std::vector<std::string> imported_layers() {
    std::vector<std::string> out;
    for (int l = 1; l <= 255; ++l) {
        if (!layer_has_data(l) && LAYER_DESCRIPTORS[l].name.IsEmpty())
            continue;
        std::string row = std::to_string(l) + " " + LAYER_DESCRIPTORS[l].name.GetString() + " " +
                          std::to_string(LAYER_DESCRIPTORS[l].type);
        for (int kind : {KIND_PAD, KIND_TRACE, KIND_ARC, KIND_POLYGON})
            row += " " + std::to_string(count_kind(l, kind));
        out.push_back(row);
    }
    return out;
}

struct ODB_READER_SCOPE {
    ODB_READER_SCOPE() { install_odb_import_hooks(); }
    ~ODB_READER_SCOPE() { install_other_import_reader(k_guess_odb_job, nullptr); }
};

} // namespace

// File > Open, the command line, a drop and the automation's ImportDirectory, ImportZip and
// ImportGuess read an ODB++ job however it comes (a folder, a zip as KiCad writes it, with the
// job at its top or in one folder, a tar archive) as File > Import > ODB++ reads it, and leave
// the folder they read as it was. A folder and a zip of neither Gerber files nor a job still say
// they hold no Gerber or NC files; so does a job when no ODB++ import is installed (a run of the
// core alone).
TEST_F(OdbImportTest, TheGuessedRoadsReadAJobAsTheOdbImportDoes) {
    ASSERT_TRUE(import_odb(CString(job_.string().c_str()), 1, false));
    const std::vector<std::string> wanted = imported_layers();
    ASSERT_FALSE(wanted.empty());
    const fs::path in = folder_.path() / "in";
    fs::create_directories(in);
    fs::copy(job_, in / "tiny_job", fs::copy_options::recursive);
    ASSERT_TRUE(write_test_zip((in / "top.zip").string(), zip_entries_of(job_, "")));
    ASSERT_TRUE(write_test_zip((in / "below.zip").string(), zip_entries_of(job_, "tiny_job/")));
    fs::copy_file(k_fixtures / "tiny_job.tgz", in / "tiny_job.tgz");
    fs::create_directories(in / "empty");
    std::ofstream(in / "empty" / "notes.txt") << "no data here\n";
    ASSERT_TRUE(write_test_zip((in / "notes.zip").string(), {{"notes.txt", "no data here\n"}}));
    const auto before = tree_listing(in);

    struct CASE {
        const char* name;
        bool is_job;
    };
    const CASE cases[] = {{"tiny_job", true},     {"top.zip", true}, {"below.zip", true},
                          {"tiny_job.tgz", true}, {"empty", false},  {"notes.zip", false}};
    for (bool installed : {true, false}) {
        std::optional<ODB_READER_SCOPE> reader;
        if (installed)
            reader.emplace();
        for (const CASE& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (installed ? "" : ", no ODB++ import"));
            clear_database(true, false);
            reset_netlist_state();
            g_tool_table.reset();
            KRV::g_packages.clear();
            g_last_error_text = "";
            const bool read = import_any_path(CString((in / c.name).string().c_str()));
            if (installed && c.is_job) {
                EXPECT_TRUE(read) << g_last_error_text.GetString();
                EXPECT_EQ(imported_layers(), wanted);
                continue;
            }
            EXPECT_FALSE(read);
            EXPECT_EQ(highest_in_use(), 0);
            if (!has_extension(c.name, "tgz"))
                EXPECT_NE(std::string(g_last_error_text.GetString()).find("No Gerber or NC files"),
                          std::string::npos)
                    << g_last_error_text.GetString();
        }
    }
    EXPECT_EQ(tree_listing(in), before);
}
