// The ODB++ writer read back through the program's own ODB++ import: a KiCad 9 board's Gerber X2
// files and Excellon program (copied to a temporary folder) and a small Gerber fixture, exported
// and imported into fresh layers, give the same elements by kind, the same flash shapes and the
// same picture; KiCad's own ODB++ job imported, exported (as a folder and as a .tgz archive)
// and imported again gives the same layers, nets and components. Also step-and-repeat blocks
// written as their copies, the drill (N) pads of a layer that is no drill layer (a drill layer
// of their own, or round pads; the latter through a .tar.bz2 archive), the profile from a
// closed outline or else the panel, and a failure that names the layer and D code and leaves
// the existing target as it was.
//
// Each test well under a second (the KiCad job's two round trips about 0.6 CPU-s).
#include "components/COMP_ITEM.h"
#include "components/ComponentInfo.h"
#include "components/PackageStore.h"
#include "database/APERTURE.h"
#include "database/DCODE_TABLE.h"
#include "database/ELEMENT_TABLE.h"
#include "database/LYDESC.h"
#include "database/REGION.h"
#include "database/TOOL_TABLE.h"
#include "database/element_items.h"
#include "database/layer_types.h"
#include "database/net_names.h"
#include "export/gerber_export.h"
#include "export/odb_writer.h"
#include "foundation/units.h"
#include "gerber_nc_import/import_dispatch.h"
#include "gerber_nc_import/nc_import.h"
#include "importers/odb/odb_import.h"
#include "platform/input_files.h"
#include "support/foundation_test_folder.h"
#include "support/foundation_units_scope.h"
#include "support/netlist_job_env.h"
#include "support/own_temp_root.h"
#include "view/MonoBitmap.h"
#include "view/RENDER_JOB.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

const std::string k_kicad = std::string(QUILLON_TESTDATA_DIR) + "/kicad9/";

// Every leaf group of a layer in both tables, step-and-repeat and text blocks entered.
void for_each_group(int layer, const std::function<void(const REGION&)>& f) {
    std::function<void(const LIST_HOLDER*)> walk = [&](const LIST_HOLDER* holder) {
        for (const REGION* r = holder ? holder->first : nullptr; r; r = r->next) {
            if (r->kind == KIND_SR)
                walk(r->sr_block());
            else if (r->kind == KIND_TEXT)
                walk(r->text_block());
            else
                f(*r);
        }
    };
    for (int t = 0; t < 2; ++t)
        for (const SUBLAYER* s = ELEMENT_TABLES[t].layers[layer].head; s; s = s->next)
            walk(s);
}

struct LAYER_SUMMARY {
    std::map<int, int> kinds;                // element kind (+ 10 when clear) -> count
    std::multiset<std::string> flash_shapes; // "<shape> <w>x<h>" of every standard pad (0.1 mil)
    int custom_pads = 0;                     // pads of other shapes
    int undefined = 0;                       // elements of D codes without a shape
    int with_net = 0;
};

LAYER_SUMMARY summary_of(int layer) {
    LAYER_SUMMARY s;
    const double mil = g_db_units_per_mil;
    for_each_group(layer, [&](const REGION& r) {
        // A D code without a shape draws nothing, and is not written.
        if (r.kind <= KIND_ARC && r.slot < k_dcode_slots &&
            g_dcode_table.entries[r.slot].aperture.shape == k_shape_undefined) {
            s.undefined += r.item_count();
            return;
        }
        for (ITEM_LINK* i = r.first_item(); i; i = i->next) {
            // Clear (scratch) elements count apart: kind + 10.
            ++s.kinds[r.kind + (r.is_scratch() ? 10 : 0)];
            if (const int32_t* w = item_net_word(r.kind, i); w && net_word_has_net(*w))
                ++s.with_net;
            if (r.kind != KIND_PAD || r.slot >= k_dcode_slots)
                continue;
            const APERTURE& a = g_dcode_table.entries[r.slot].aperture;
            // Only these shapes have standard symbols that the reader makes D codes of; it
            // places the others' outlines (a ring's too).
            if ((a.shape == k_shape_circle && a.y != 0) ||
                (a.shape != k_shape_circle && a.shape != k_shape_square &&
                 a.shape != k_shape_rectangle && a.shape != k_shape_obround &&
                 a.shape != k_shape_obround_x && a.shape != k_shape_rounded_rect &&
                 a.shape != k_shape_drill)) {
                ++s.custom_pads;
                continue;
            }
            const lRECT box = a.bounding_box(true);
            s.flash_shapes.insert(
                std::to_string(a.shape == k_shape_obround_x ? int(k_shape_obround) : a.shape) +
                " " + std::to_string(std::lround((box.xmax - box.xmin) / mil * 10)) + "x" +
                std::to_string(std::lround((box.ymax - box.ymin) / mil * 10)));
        }
    });
    return s;
}

// A component as "<reference> <mirrored> <x> <y> <degrees>" (0.01 mil, 0.01 degree).
std::string placement(const KRV::ComponentInfo& c) {
    const double mil = g_db_units_per_mil;
    return c.refDesignator.str() + " " + (c.mirrorX ? "M " : "N ") +
           std::to_string(std::lround(c.center.x / mil * 100)) + " " +
           std::to_string(std::lround(c.center.y / mil * 100)) + " " +
           std::to_string(std::lround(std::fmod(c.ccwDegrees + 360.0, 360.0) * 100) % 36000);
}

int layer_named(const std::string& name, int first, int last) {
    for (int l = first; l <= last; ++l)
        if (odb_layer_name(LAYER_DESCRIPTORS[l].name.str(), l) == name)
            return l;
    return 0;
}

// The two layers drawn in one window at 2 mils a pixel: pixels dark in one only, and dark in
// either.
std::pair<long, long> picture_difference(int a, int b) {
    lRECT box = ELEMENT_TABLES[0].extent(true, false, true);
    const int32_t pixel = int32_t(2 * g_db_units_per_mil);
    box = lRECT(box.xmin - 10 * pixel, box.ymin - 10 * pixel, box.xmax + 10 * pixel,
                box.ymax + 10 * pixel);
    const auto draw = [&](int layer) {
        RENDER_JOB job(false, &box, 2.0, false, nullptr, nullptr, 0, true);
        EXPECT_TRUE(job.ready());
        EXPECT_TRUE(job.render_layer_list({layer}));
        const MonoBitmap& r = job.raster();
        std::vector<std::vector<bool>> rows(r.height(), std::vector<bool>(r.width()));
        for (int y = 0; y < int(r.height()); ++y)
            for (int x = 0; x < int(r.width()); ++x)
                rows[size_t(y)][size_t(x)] = r.get_pixel(x, y) != 0;
        return rows;
    };
    const auto one = draw(a), two = draw(b);
    long differ = 0, dark = 0;
    const size_t h = std::min(one.size(), two.size());
    for (size_t y = 0; y < h; ++y)
        for (size_t x = 0; x < std::min(one[y].size(), two[y].size()); ++x) {
            const bool p = one[y][x], q = two[y][x];
            differ += p != q ? 1 : 0;
            dark += p || q ? 1 : 0;
        }
    return {differ, dark};
}

class OdbWriter : public NetlistJobEnv {
protected:
    void SetUp() override {
        NetlistJobEnv::SetUp();
        units_.emplace(1000, k_unit_mil);
        g_verbosity = 0;
        g_tool_table.reset();
        KRV::g_packages.clear();
        ASSERT_TRUE(use_own_temp_root("quillon-odb-writer"));
    }
    void TearDown() override {
        forget_input_files();
        units_.reset();
        NetlistJobEnv::TearDown();
    }

    // The layers that hold data from `first` to `last`.
    static std::vector<int> filled(int first, int last) {
        std::vector<int> out;
        for (int l = first; l <= last; ++l)
            if (layer_has_data(l))
                out.push_back(l);
        return out;
    }

    static std::vector<EXPORT_LAYER> export_range(int first, int last) {
        std::vector<EXPORT_LAYER> out;
        for (int l : filled(first, last))
            out.push_back(export_layer_of(l));
        return out;
    }

    // An empty job: no elements, D codes, tools, layers or packages.
    static void clear_job() {
        for (ELEMENT_TABLE& t : ELEMENT_TABLES)
            t.clear(false);
        reset_netlist_state();
        g_tool_table.reset();
        KRV::g_packages.clear();
        forget_input_files();
    }

    std::optional<UnitsScope> units_;
    TestFolder folder;
};

// StickHub's Gerber X2 copper, mask, paste, silk and edge cuts and its drill program, each file
// alone in the job (the files reuse D-code numbers for different apertures, which a second
// file would redefine): the layer comes back under its name with the same elements by kind,
// flash shapes and picture; the edge cuts come back as the profile. A custom flash comes back
// as its outline, a polygon.
TEST_F(OdbWriter, GerberAndExcellonComeBackLayerByLayer) {
    const std::string board = k_kicad + "StickHub/gerber/StickHub";
    // Shapes and polarity KiCad's files lack: a ring, a turned polygon, a rectangle and an
    // obround, and a clear flash and draw over dark ones.
    folder.write("shapes.gbr", "%FSLAX46Y46*%\n%MOMM*%\n%ADD10C,1.0X0.4*%\n%ADD11R,1.0X2.0*%\n"
                               "%ADD12O,1.0X2.0*%\n%ADD13P,1.5X4X30*%\n%ADD14C,0.3*%\n"
                               "%ADD15C,0.6*%\nG01*\n%LPD*%\nD10*\nX0Y0D03*\nD11*\n"
                               "X5000000Y0D03*\nD12*\nX10000000Y0D03*\nD13*\nX15000000Y0D03*\n"
                               "D14*\nX0Y5000000D02*\nX15000000Y5000000D01*\n%LPC*%\nD15*\n"
                               "X5000000Y0D03*\nD14*\nX0Y5000000D02*\nX3000000Y5000000D01*\n"
                               "%LPD*%\nM02*\n");
    for (const char* suffix :
         {"-F_Cu.gtl", "-B_Cu.gbl", "-F_Mask.gts", "-B_Mask.gbs", "-F_Paste.gtp",
          "-F_Silkscreen.gto", "-B_Silkscreen.gbo", "-Edge_Cuts.gm1", ".drl", "shapes.gbr"}) {
        SCOPED_TRACE(suffix);
        clear_job();
        const bool own = std::string(suffix) == "shapes.gbr";
        const fs::path copy =
            folder.path() / (own ? std::string(suffix) : "StickHub" + std::string(suffix));
        if (!own)
            fs::copy_file(board + suffix, copy);
        const bool drill = std::string(suffix) == ".drl";
        ASSERT_TRUE(drill ? import_nc_file(CString(copy.string().c_str()), 1)
                          : import_gerber_file(CString(copy.string().c_str()), 1))
            << g_last_error_text.str();
        const fs::path target = folder.path() / "stickhub";
        ODB_EXPORT_RESULT written;
        ASSERT_NO_THROW(written = write_odb_job(target, export_range(1, 1), ODB_EXPORT_OPTIONS{}));
        for (const char* file : {"matrix/matrix", "misc/info", "steps/pcb/profile",
                                 "steps/pcb/stephdr", "steps/pcb/eda/data"})
            EXPECT_TRUE(fs::is_regular_file(target / file)) << file;
        ASSERT_TRUE(import_odb(CString(target.string().c_str()), 40, false))
            << g_last_error_text.str();
        const std::string name = odb_layer_name(LAYER_DESCRIPTORS[1].name.str(), 1);
        // The board outline is the job's profile: it comes back as the "profile" layer.
        const bool outline = LAYER_DESCRIPTORS[1].type == k_lt_bol;
        EXPECT_EQ(written.layers,
                  outline ? std::vector<std::string>{} : std::vector<std::string>{name});
        const int back = layer_named(outline ? "profile" : name, 40, 255);
        ASSERT_NE(back, 0) << "not imported";
        if (outline) {
            // Drawn with a zero-width pen: the same box within the edge cuts' stroke.
            EXPECT_EQ(LAYER_DESCRIPTORS[back].type, k_lt_bol);
            const lRECT a = ELEMENT_TABLES[0].layers[1].extent(false, false, true);
            const lRECT b = ELEMENT_TABLES[0].layers[back].extent(false, false, true);
            for (const auto& [p, q] : {std::pair{a.xmin, b.xmin}, std::pair{a.ymin, b.ymin},
                                       std::pair{a.xmax, b.xmax}, std::pair{a.ymax, b.ymax}})
                EXPECT_NEAR(p, q, g_db_units_per_mil);
            continue;
        }
        const auto [differ, dark] = picture_difference(1, back);
        const LAYER_SUMMARY before = summary_of(1), after = summary_of(back);
        std::map<int, int> expected = before.kinds;
        if (before.custom_pads) {
            expected[KIND_PAD] -= before.custom_pads;
            expected[KIND_POLYGON] += before.custom_pads;
        }
        EXPECT_EQ(after.kinds, expected);
        EXPECT_EQ(after.flash_shapes, before.flash_shapes);
        EXPECT_GT(dark, 1000);
        EXPECT_LE(differ, dark / 500) << differ << " of " << dark << " pixels differ";
        if (own) {
            EXPECT_EQ(before.kinds.at(KIND_PAD + 10), 1) << "the clear ring";
            EXPECT_EQ(before.kinds.at(KIND_TRACE + 10), 1) << "the clear draw";
            EXPECT_EQ(before.flash_shapes.size(), 3u);
            EXPECT_EQ(before.custom_pads, 2) << "the ring and the polygon";
        }
    }
}

// KiCad's ODB++ job in and out again: the same layers (names, types, elements, flash shapes,
// nets) and components (reference, side, place and turn), through a job folder and through a
// .tgz archive.
TEST_F(OdbWriter, KiCadsJobComesBackTheSameFromAFolderAndAnArchive) {
    ASSERT_TRUE(import_odb(CString((k_kicad + "StickHub/StickHub.zip").c_str()), 1, false))
        << g_last_error_text.str();
    const std::vector<int> first = filled(1, 60);
    ASSERT_GT(first.size(), 10u);
    std::map<std::string, LAYER_SUMMARY> before;
    std::map<std::string, int> types;
    std::multiset<std::string> placed; // every component's reference, side, place and turn
    int components = 0;
    for (int l : first) {
        before[odb_layer_name(LAYER_DESCRIPTORS[l].name.str(), l)] = summary_of(l);
        types[odb_layer_name(LAYER_DESCRIPTORS[l].name.str(), l)] = LAYER_DESCRIPTORS[l].type;
        components += summary_of(l).kinds[KIND_COMPONENT];
        for_each_group(l, [&](const REGION& r) {
            if (r.kind == KIND_COMPONENT)
                for (ITEM_LINK* i = r.first_item(); i; i = i->next)
                    placed.insert(placement(*static_cast<const COMP_ITEM*>(i)->component));
        });
    }
    ASSERT_GT(components, 10);
    // The profile's zero-width dot (a draw that ends where it starts) bounds nothing: the
    // profile written is its contours.
    before["profile"].kinds.erase(KIND_PAD);
    before["profile"].flash_shapes.clear();
    ASSERT_GT(before["f.cu"].with_net, 100);
    const std::vector<EXPORT_LAYER> layers = export_range(1, 60);
    int start = 70;
    for (const char* name : {"again", "again.tgz"}) {
        SCOPED_TRACE(name);
        const fs::path target = folder.path() / name;
        ASSERT_NO_THROW(write_odb_job(target, layers, ODB_EXPORT_OPTIONS{}));
        EXPECT_EQ(fs::is_directory(target), std::string(name) == "again");
        ASSERT_TRUE(import_odb(CString(target.string().c_str()), start, false))
            << g_last_error_text.str();
        std::set<std::string> seen;
        for (int l : filled(start, start + 59)) {
            const std::string n = odb_layer_name(LAYER_DESCRIPTORS[l].name.str(), l);
            SCOPED_TRACE(n);
            ASSERT_TRUE(before.count(n)) << "a layer the first import did not have";
            const LAYER_SUMMARY after = summary_of(l);
            EXPECT_EQ(after.kinds, before[n].kinds);
            EXPECT_EQ(after.flash_shapes, before[n].flash_shapes);
            EXPECT_EQ(after.with_net, before[n].with_net);
            EXPECT_EQ(int(LAYER_DESCRIPTORS[l].type), types[n]);
            seen.insert(n);
        }
        EXPECT_EQ(seen.size(), before.size());
        std::multiset<std::string> again;
        for (int l : filled(start, start + 59))
            for_each_group(l, [&](const REGION& r) {
                if (r.kind == KIND_COMPONENT)
                    for (ITEM_LINK* i = r.first_item(); i; i = i->next)
                        again.insert(placement(*static_cast<const COMP_ITEM*>(i)->component));
            });
        EXPECT_EQ(again, placed);
        start += 60;
    }
    // Components on a layer that is no component layer are left out, and counted.
    const int top = layer_named("comp_+_top", 1, 60);
    ASSERT_NE(top, 0);
    const int on_top = summary_of(top).kinds[KIND_COMPONENT];
    ASSERT_GT(on_top, 0);
    LAYER_DESCRIPTORS[top].type = k_lt_oth;
    ODB_EXPORT_RESULT r;
    ASSERT_NO_THROW(r = write_odb_job(folder.path() / "documents", export_range(1, 60), {}));
    int undefined = 0; // KiCad's ring of a negative size, in both masks
    for (const auto& [name, summary] : before)
        undefined += summary.undefined;
    EXPECT_GT(undefined, 0);
    EXPECT_EQ(r.skipped, on_top + undefined);
}

// A drill layer typed as a document layer: its drill (N) pads become a drill layer of their own
// with "hole", round pads of the drill size with "round"; without an outline the profile is the
// panel, centred on the data.
TEST_F(OdbWriter, NPadsGoToADrillLayerOrStayAsRoundPadsAndThePanelIsTheProfile) {
    const fs::path copy = folder.path() / "holes.drl";
    fs::copy_file(k_kicad + "StickHub/gerber/StickHub.drl", copy);
    ASSERT_TRUE(import_nc_file(CString(copy.string().c_str()), 1)) << g_last_error_text.str();
    LAYER_DESCRIPTORS[1].type = k_lt_oth;
    LAYER_DESCRIPTORS[1].set_name("holes");
    const LAYER_SUMMARY original = summary_of(1);
    ASSERT_GT(original.kinds.at(KIND_PAD), 50);
    const lRECT data = ELEMENT_TABLES[0].layers[1].extent(false, false, true);

    ODB_EXPORT_OPTIONS options;
    options.panel_width = int32_t(20000 * g_db_units_per_mil);
    options.panel_height = int32_t(16000 * g_db_units_per_mil);
    struct CASE {
        bool as_hole;
        const char* folder;
        int first;
    };
    // The second as a bzip2 archive.
    for (const CASE c : {CASE{true, "hole", 40}, CASE{false, "round.tar.bz2", 120}}) {
        SCOPED_TRACE(c.folder);
        options.n_pads_as_hole = c.as_hole;
        const fs::path target = folder.path() / c.folder;
        const ODB_EXPORT_RESULT r = write_odb_job(target, export_range(1, 1), options);
        EXPECT_EQ(fs::is_regular_file(target), !c.as_hole) << "the archive is one file";
        const std::vector<std::string> rows = c.as_hole
                                                  ? std::vector<std::string>{"holes_holes", "holes"}
                                                  : std::vector<std::string>{"holes"};
        EXPECT_EQ(r.layers, rows);
        ASSERT_TRUE(import_odb(CString(target.string().c_str()), c.first, false))
            << g_last_error_text.str();
        const int drill = layer_named("holes_holes", c.first, 255);
        const int doc = layer_named("holes", c.first, 255);
        ASSERT_NE(doc, 0);
        EXPECT_EQ(drill != 0, c.as_hole);
        const int pads_on = c.as_hole ? drill : doc;
        ASSERT_NE(pads_on, 0);
        EXPECT_EQ(summary_of(pads_on).kinds[KIND_PAD], original.kinds.at(KIND_PAD));
        int drill_shapes = 0, round_shapes = 0;
        for_each_group(pads_on, [&](const REGION& g) {
            if (g.kind != KIND_PAD)
                return;
            const int shape = g_dcode_table.entries[g.slot].aperture.shape;
            (shape == k_shape_drill ? drill_shapes : round_shapes) += g.item_count();
        });
        EXPECT_EQ(c.as_hole ? drill_shapes : round_shapes, original.kinds.at(KIND_PAD));
        // The profile: 20 by 16 inches about the middle of the data.
        const int profile = layer_named("profile", c.first, 255);
        ASSERT_NE(profile, 0);
        const lRECT p = ELEMENT_TABLES[0].layers[profile].extent(false, false, true);
        EXPECT_NEAR(p.xmax - p.xmin, options.panel_width, 2 * g_db_units_per_mil);
        EXPECT_NEAR(p.ymax - p.ymin, options.panel_height, 2 * g_db_units_per_mil);
        EXPECT_NEAR((int64_t(p.xmin) + p.xmax) / 2, (int64_t(data.xmin) + data.xmax) / 2,
                    2 * g_db_units_per_mil);
    }
}

// A D code whose outline cannot be drawn stops the export with an error naming the layer and
// the D code; an existing job at the target stays as it was and nothing is left beside it.
TEST_F(OdbWriter, AFailureNamesLayerAndDCodeAndKeepsTheOldJob) {
    const fs::path copy = folder.path() / "F_Cu.gtl";
    fs::copy_file(k_kicad + "StickHub/gerber/StickHub-F_Cu.gtl", copy);
    ASSERT_TRUE(import_gerber_file(CString(copy.string().c_str()), 1));
    LAYER_DESCRIPTORS[1].set_name("top copper");
    const fs::path target = folder.path() / "job";
    ASSERT_NO_THROW(write_odb_job(target, export_range(1, 1), ODB_EXPORT_OPTIONS{}));
    const std::string matrix = folder.read("job/matrix/matrix");
    int slot = -1;
    for_each_group(1, [&](const REGION& g) {
        if (g.kind == KIND_PAD && slot < 0)
            slot = g.slot;
    });
    ASSERT_GE(slot, 0);
    // A named custom shape whose definition the job lacks.
    const uint8_t shape = g_dcode_table.entries[slot].aperture.shape;
    g_dcode_table.entries[slot].aperture.shape = k_shape_named_custom;
    std::string message;
    try {
        write_odb_job(target, export_range(1, 1), ODB_EXPORT_OPTIONS{});
    } catch (const ODB_EXPORT_ERROR& e) {
        message = e.what();
    }
    g_dcode_table.entries[slot].aperture.shape = shape;
    EXPECT_NE(message.find("layer 1 (top_copper)"), std::string::npos) << message;
    EXPECT_NE(message.find("D code " + std::to_string(g_dcode_table.entries[slot].number)),
              std::string::npos)
        << message;
    EXPECT_EQ(folder.read("job/matrix/matrix"), matrix);
    int entries = 0;
    for (const auto& e : fs::directory_iterator(folder.path()))
        entries += e.path().filename().string().rfind(".~", 0) == 0 ? 1 : 0;
    EXPECT_EQ(entries, 0) << "a temporary was left beside the target";
}

// A panel (a step repeating the board 2 by 3) comes in as a step-and-repeat block; written out,
// the block is its six copies, each where the panel put it.
TEST_F(OdbWriter, AStepAndRepeatBlockIsWrittenAsItsCopies) {
    const fs::path job = folder.path() / "panel";
    const auto put = [&](const std::string& name, const std::string& text) {
        fs::create_directories((job / name).parent_path());
        std::ofstream(job / name, std::ios::binary) << text;
    };
    put("matrix/matrix", "STEP {\nCOL=1\nNAME=pcb\n}\nSTEP {\nCOL=2\nNAME=panel\n}\n"
                         "LAYER {\nROW=1\nCONTEXT=BOARD\nTYPE=SIGNAL\nNAME=top\n"
                         "POLARITY=POSITIVE\n}\n");
    put("steps/pcb/stephdr", "UNITS=INCH\n");
    put("steps/pcb/layers/top/features",
        "UNITS=INCH\n$0 r10\n$1 rect20x40\nP 0.1 0.1 1 P 0 0\nL 0.1 0.1 0.5 0.3 0 P 0\n");
    put("steps/panel/stephdr", "UNITS=INCH\nSTEP-REPEAT {\nNAME=pcb\nX=0\nY=0\nDX=1\nDY=2\n"
                               "NX=2\nNY=3\nANGLE=0\nMIRROR=NO\n}\n");
    put("steps/panel/layers/top/features", "UNITS=INCH\n");
    ASSERT_TRUE(import_odb(CString(job.string().c_str()), 1, false)) << g_last_error_text.str();
    const int top = layer_named("top", 1, 20);
    ASSERT_NE(top, 0);
    bool block = false;
    for (const SUBLAYER* s = ELEMENT_TABLES[0].layers[top].head; s; s = s->next)
        for (const REGION* r = s->first; r; r = r->next)
            block = block || r->kind == KIND_SR;
    ASSERT_TRUE(block) << "the panel came in as a step-and-repeat block";

    const fs::path target = folder.path() / "flat";
    ASSERT_NO_THROW(write_odb_job(target, export_range(top, top), ODB_EXPORT_OPTIONS{}));
    ASSERT_TRUE(import_odb(CString(target.string().c_str()), 40, false)) << g_last_error_text.str();
    const int back = layer_named("top", 40, 255);
    ASSERT_NE(back, 0);
    std::multiset<std::pair<long, long>> pads;
    int traces = 0;
    for_each_group(back, [&](const REGION& r) {
        for (ITEM_LINK* i = r.first_item(); i; i = i->next) {
            if (r.kind == KIND_PAD) {
                const lPOINT p = static_cast<const PAD_ITEM*>(i)->pos;
                pads.insert(
                    {std::lround(p.x / g_db_units_per_mil), std::lround(p.y / g_db_units_per_mil)});
            }
            traces += r.kind == KIND_TRACE ? 1 : 0;
        }
    });
    std::multiset<std::pair<long, long>> expected;
    for (int x = 0; x < 2; ++x)
        for (int y = 0; y < 3; ++y)
            expected.insert({100 + 1000 * x, 100 + 2000 * y});
    EXPECT_EQ(pads, expected);
    EXPECT_EQ(traces, 6);
}

// A target whose replacement would lose what the user had is refused, and stays as it was: a
// folder that is no ODB++ job, the ODB++ job the job was read from, an archive the job was read
// from, and a folder where an archive goes.
TEST_F(OdbWriter, ATargetThatHoldsWhatTheUserHadIsNotReplaced) {
    const fs::path copy = folder.path() / "holes.drl";
    fs::copy_file(k_kicad + "StickHub/gerber/StickHub.drl", copy);
    ASSERT_TRUE(import_nc_file(CString(copy.string().c_str()), 1)) << g_last_error_text.str();
    ASSERT_NO_THROW(write_odb_job(folder.path() / "read", export_range(1, 1), {}));
    ASSERT_NO_THROW(write_odb_job(folder.path() / "read.tgz", export_range(1, 1), {}));
    ASSERT_TRUE(import_odb(CString(folder.file("read").c_str()), 40, false));
    ASSERT_TRUE(import_odb(CString(folder.file("read.tgz").c_str()), 80, false));
    fs::create_directories(folder.path() / "notes");
    folder.write("notes/keep.txt", "mine");
    fs::create_directories(folder.path() / "box.tgz");
    struct CASE {
        const char* target;
        const char* says;
        const char* kept; // a file that must stay as it was
    };
    for (const CASE& c : {CASE{"notes", "is no ODB++ job folder", "notes/keep.txt"},
                          CASE{"read", "input file", "read/matrix/matrix"},
                          CASE{"read.tgz", "input file", "read.tgz"},
                          CASE{"box.tgz", "in the way", "notes/keep.txt"}}) {
        SCOPED_TRACE(c.target);
        const std::string before = folder.read(c.kept);
        std::string message;
        try {
            write_odb_job(folder.path() / c.target, export_range(1, 1), {});
        } catch (const ODB_EXPORT_ERROR& e) {
            message = e.what();
        }
        EXPECT_NE(message.find(c.says), std::string::npos) << message;
        EXPECT_NE(message.find(c.target), std::string::npos) << message;
        EXPECT_EQ(folder.read(c.kept), before);
    }
    EXPECT_TRUE(fs::is_regular_file(folder.path() / "read.tgz"));
    EXPECT_TRUE(fs::is_directory(folder.path() / "box.tgz"));
}

// The profile from a board-outline layer: a filled outline (a region) gives its contour, and
// the layer is no row of its own; drawn edges with a cutout give an island and a hole; an
// outline that does not close is written as a document row and the profile is the panel.
TEST_F(OdbWriter, TheProfileIsTheOutlineWhenItClosesElseThePanel) {
    struct CASE {
        const char* name;
        const char* body; // Gerber data in millimetres
        bool closes;
    };
    const CASE cases[] = {
        {"region",
         "G36*\nX0Y0D02*\nX40000000Y0D01*\nX40000000Y30000000D01*\nX0Y30000000D01*\n"
         "X0Y0D01*\nG37*\n",
         true},
        {"open", "D10*\nX0Y0D02*\nX40000000Y0D01*\nX40000000Y30000000D01*\n", false},
        // Drawn edges, the cutout's the wrong way round and out of order.
        {"cutout",
         "D10*\nX0Y0D02*\nX0Y30000000D01*\nX40000000Y30000000D01*\n"
         "X10000000Y10000000D02*\nX20000000Y10000000D01*\nX20000000Y20000000D01*\n"
         "X40000000Y30000000D02*\nX40000000Y0D01*\nX0Y0D01*\n"
         "X20000000Y20000000D02*\nX10000000Y20000000D01*\nX10000000Y10000000D01*\n",
         true},
    };
    ODB_EXPORT_OPTIONS options;
    options.panel_width = int32_t(20000 * g_db_units_per_mil);
    options.panel_height = int32_t(16000 * g_db_units_per_mil);
    int first = 40;
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.name);
        clear_job();
        folder.write(std::string(c.name) + ".gbr",
                     std::string("%FSLAX46Y46*%\n%MOMM*%\n%ADD10C,0.1*%\nG01*\n") + c.body +
                         "M02*\n");
        ASSERT_TRUE(
            import_gerber_file(CString(folder.file(std::string(c.name) + ".gbr").c_str()), 1));
        LAYER_DESCRIPTORS[1].type = k_lt_bol;
        LAYER_DESCRIPTORS[1].set_name("outline");
        const fs::path target = folder.path() / c.name;
        const ODB_EXPORT_RESULT r = write_odb_job(target, export_range(1, 1), options);
        EXPECT_EQ(r.layers,
                  c.closes ? std::vector<std::string>{} : std::vector<std::string>{"outline"});
        ASSERT_TRUE(import_odb(CString(target.string().c_str()), first, false))
            << g_last_error_text.str();
        const int profile = layer_named("profile", first, 255);
        ASSERT_NE(profile, 0);
        const lRECT p = ELEMENT_TABLES[0].layers[profile].extent(false, false, true);
        const double mm = db_units_per(k_unit_mm);
        EXPECT_NEAR(p.xmax - p.xmin, c.closes ? 40 * mm : options.panel_width, g_db_units_per_mil);
        EXPECT_NEAR(p.ymax - p.ymin, c.closes ? 30 * mm : options.panel_height, g_db_units_per_mil);
        EXPECT_EQ(layer_named("outline", first, 255) != 0, !c.closes);
        // Islands turn clockwise, holes (a contour inside another) counter-clockwise.
        std::istringstream profile_text(folder.read(std::string(c.name) + "/steps/pcb/profile"));
        std::string line;
        std::vector<std::pair<char, double>> contours; // kind, twice the signed area
        double px = 0, py = 0;
        while (std::getline(profile_text, line)) {
            std::istringstream items(line);
            std::string key;
            double x = 0, y = 0;
            items >> key >> x >> y;
            if (key == "OB") {
                std::string kind;
                items >> kind;
                contours.push_back({kind[0], 0.0});
            } else if (key == "OS" && !contours.empty()) {
                contours.back().second += px * y - x * py;
            } else {
                continue;
            }
            px = x;
            py = y;
        }
        const std::string kinds = std::string(c.name) == "cutout" ? "IH" : "I";
        ASSERT_EQ(contours.size(), kinds.size());
        for (size_t k = 0; k < contours.size(); ++k) {
            EXPECT_EQ(contours[k].first, kinds[k]);
            EXPECT_EQ(contours[k].second < 0, contours[k].first == 'I') << contours[k].second;
        }
        first += 20;
    }
}

TEST(OdbLayerName, IsAPlainLowerCaseName) {
    struct CASE {
        const char* in;
        int layer;
        const char* out;
    };
    for (const CASE& c :
         {CASE{"F.Cu", 1, "f.cu"}, CASE{"Top Copper/1", 2, "top_copper_1"}, CASE{"", 7, "layer7"},
          CASE{"..", 3, "layer3"}, CASE{"Drill+Rout-2", 4, "drill+rout-2"}})
        EXPECT_EQ(odb_layer_name(c.in, c.layer), c.out) << c.in;
    EXPECT_EQ(odb_layer_name(std::string(100, 'A'), 1).size(), 64u);
}

} // namespace
