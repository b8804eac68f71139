// The package store's automation members in the running program, as a client calls them: every
// refusal answers false, names what was wrong and changes nothing (no package, no component, no
// file); then one real run on a copy of gerbv's protel-pnp: a package built by
// CreatePackageFromCAMData from the real copper pads of an unturned 0805 part, SelectPin taking
// exactly the pad under each pin, CreateCAMDataForPackage drawing the pins again where asked,
// ImportComponents of the placement file (no window for the unknown footprints in a run without
// one), ExportComponents, ExportPackagesKorvath and ExportPackagesODB, and ImportPackages of
// both files giving the same store back.
#include "real_app_env.h"

#include "app/automation_display_members.h"
#include "automation/CScriptServer.h"
#include "automation/automation_members.h"
#include "automation/core_members.h"
#include "automation/package_members.h"
#include "components/COMP_ITEM.h"
#include "components/PackageStore.h"
#include "database/element_items.h"
#include "database/selection_moves.h"
#include "foundation/units.h"
#include "support/automation_member_call.h"
#include "view/flash_collection.h"
#include "view/simple_pads.h"

#include <sys/stat.h>

#include "support/checkout_paths.h"
#include <cmath>
#include <fstream>
#include <sstream>

namespace {

using json = nlohmann::json;

const std::string k_protel = QUILLON_TESTDATA_DIR "/gerbv/example/protel-pnp";
const std::string k_fixture =
    std::string(QUILLON_SOURCE_DIR) + "/tests/components/data/protel_pnp.krvpnp";

struct ROW {
    std::string ref, footprint;
    double x, y, degrees;
    bool bottom;
};

std::vector<ROW> placement_rows(const std::string& path) {
    std::vector<ROW> out;
    std::ifstream in(path, std::ios::binary);
    std::string line;
    std::getline(in, line);
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        std::vector<std::string> f;
        std::istringstream s(line);
        for (std::string field; std::getline(s, field, '\t');)
            f.push_back(field);
        if (f.size() >= 7)
            out.push_back(ROW{f[0], f[2], std::stod(f[3]), std::stod(f[4]), std::stod(f[6]),
                              f[5] == "Bottom"});
    }
    return out;
}

size_t component_count() {
    size_t n = 0;
    for (int t = 0; t < 2; ++t)
        for (int l = 1; l <= 255; ++l)
            for (SUBLAYER* s = ELEMENT_TABLES[t].layers[l].head; s; s = s->next)
                for (REGION* r = s->first; r; r = r->next)
                    if (r->kind == KIND_COMPONENT)
                        for (ITEM_LINK* i = r->first_item(); i; i = i->next)
                            ++n;
    return n;
}

// The centres of the selected pads of a layer.
std::vector<lPOINT> selected_pad_centres(int layer) {
    std::vector<lPOINT> out;
    for (SUBLAYER* s = ELEMENT_TABLES[1].layers[layer].head; s; s = s->next)
        for (REGION* r = s->first; r; r = r->next)
            if (r->kind == KIND_PAD)
                for (ITEM_LINK* i = r->first_item(); i; i = i->next)
                    out.push_back(static_cast<PAD_ITEM*>(i)->pos);
    return out;
}

size_t file_lines(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    size_t n = 0;
    for (std::string line; std::getline(in, line);)
        ++n;
    return n;
}

class PackageMembersBoardTest : public RealAppEnv {
protected:
    void TearDown() override {
        KRV::g_packages.clear();
        clear_member_handlers();
        g_automation_current_directory = saved_directory_;
        RealAppEnv::TearDown();
    }
    void open_protel() {
        open_board_copy(k_protel, "protel");
        ASSERT_FALSE(HasFatalFailure());
        // The job's package store starts empty, whatever ran before in this process.
        KRV::g_packages.clear();
        install_display_automation_members(*app);
        install_package_automation_members();
        saved_directory_ = g_automation_current_directory;
        g_automation_current_directory = folder.path().string();
        g_last_error_code = 0;
        g_last_error_text = "";
    }
    json method(const char* member, json args) {
        const json request = {{"id", 1}, {"member", member}, {"args", std::move(args)}};
        return run_member_request(request, server)["result"];
    }
    double user(int32_t db) const { return db / g_user_unit_factor; }

    CScriptServer server;
    std::string saved_directory_;
};

TEST_F(PackageMembersBoardTest, RefusalsAnswerFalseAndChangeNothing) {
    open_protel();
    ASSERT_FALSE(HasFatalFailure());
    folder.write("broken.krvpkg", "not a package file");
    folder.write("broken.krvpnp", "REFDES\tMFGPN\nR1\n");
    std::filesystem::create_directory(folder.file("dir"));
    ASSERT_EQ(::mkfifo(folder.file("pipe").c_str(), 0600), 0);
    const size_t packages = KRV::g_packages.size();
    const std::string kinds = job_kind_counts();
    // Where each refusal is told: an error number, the error text, or (a warning in a quiet
    // run) the status line; the text's start.
    enum WHERE { CODE, ERROR_TEXT, STATUS };
    struct CASE {
        const char* member;
        json args;
        WHERE where;
        const char* text;
    } cases[] = {
        {"ImportPackages", {""}, CODE, ""},
        {"ImportPackages", {"missing.krvpkg"}, ERROR_TEXT, "Cannot open"},
        {"ImportPackages", {"dir"}, ERROR_TEXT, "Cannot open"},
        {"ImportPackages", {"pipe"}, ERROR_TEXT, "Cannot open"},
        // Its warning is the error of the failed call.
        {"ImportPackages", {"broken.krvpkg"}, ERROR_TEXT,
         "Error 42:\nImportPackages failed: Cannot import packages from \"broken.krvpkg\": "
         "Failed to parse packages"},
        {"ExportPackagesKorvath", {""}, CODE, ""},
        {"ExportPackagesKorvath", {"dir"}, ERROR_TEXT, "Cannot write"},
        {"ExportPackagesODB", {"dir"}, ERROR_TEXT, "Cannot write"},
        {"ExportPackagesODB", {"nofolder/lib.txt"}, ERROR_TEXT, "Cannot write"},
        {"ImportComponents", {"missing.krvpnp"}, ERROR_TEXT, "Cannot open missing.krvpnp"},
        {"ImportComponents", {"dir"}, ERROR_TEXT, "Cannot open dir"},
        {"ImportComponents", {"pipe"}, ERROR_TEXT, "Cannot open pipe"},
        {"ImportComponents", {"broken.krvpnp"}, ERROR_TEXT, "Invalid pick and place file"},
        {"ExportComponents", {""}, CODE, ""},
        {"ExportComponents", {"dir"}, CODE, ""},
        {"ExportComponents", {"nofolder/out.krvpnp"}, ERROR_TEXT, "Cannot write"},
        {"CreatePackageFromCAMData", {0, 0.0, 0.0, "X", ""}, CODE, ""},
        {"CreatePackageFromCAMData", {256, 0.0, 0.0, "X", ""}, CODE, ""},
        {"CreatePackageFromCAMData", {1, 1e12, 0.0, "X", ""}, CODE, ""},
        {"CreateCAMDataForPackage", {"nothing", 200, 0.0, 0.0}, ERROR_TEXT,
         "Cannot find package with name: nothing"},
        {"CreateCAMDataForPackage", {"nothing", 0, 0.0, 0.0}, CODE, ""},
        {"SelectPin", {"1"}, ERROR_TEXT, "No data for last created package"},
    };
    for (const CASE& c : cases) {
        g_last_error_code = 0;
        g_last_error_text = "";
        g_status_text = "";
        const std::string what = std::string(c.member) + " " + c.args.dump();
        EXPECT_EQ(method(c.member, c.args), false) << what;
        if (c.where == CODE)
            EXPECT_EQ(g_last_error_code, 136) << what;
        const std::string told =
            (c.where == STATUS ? g_status_text : g_last_error_text).str();
        EXPECT_EQ(told.rfind(c.text, 0), 0u) << what << ": " << told;
        EXPECT_EQ(KRV::g_packages.size(), packages) << what;
        EXPECT_EQ(job_kind_counts(), kinds) << what;
        EXPECT_EQ(component_count(), 0u) << what;
    }
    EXPECT_TRUE(std::filesystem::is_directory(folder.file("dir")));
    EXPECT_FALSE(std::filesystem::exists(folder.file("nofolder")));
    // The placement file's error names the file it lies in.
    g_last_error_text = "";
    EXPECT_EQ(method("ImportComponents", {"broken.krvpnp"}), false);
    EXPECT_NE(g_last_error_text.str().find("\nin " + folder.file("broken.krvpnp")),
              std::string::npos)
        << g_last_error_text.str();
}

TEST_F(PackageMembersBoardTest, RealBoardRunsEveryPackageRow) {
    open_protel();
    ASSERT_FALSE(HasFatalFailure());
    const int gtl = layer_named_with_suffix(".GTL");
    ASSERT_GT(gtl, 0);
    const std::vector<ROW> rows = placement_rows(k_fixture);
    ASSERT_GT(rows.size(), 200u);
    // An unturned top 0805 part and the copper pads nearer to it than to any other top part.
    const double mil = db_units_per(1);
    const std::vector<LAYER_PAD> pads = collect_layer_pads(gtl);
    const ROW* part = nullptr;
    std::vector<const LAYER_PAD*> mine;
    for (const ROW& r : rows) {
        if (r.bottom || r.footprint != "0805_REFL" || std::fmod(r.degrees, 360.0) != 0.0)
            continue;
        mine.clear();
        for (const LAYER_PAD& p : pads) {
            const double d = std::hypot(p.x - r.x * mil, p.y - r.y * mil);
            bool nearest = d <= 100 * mil;
            for (const ROW& o : rows)
                if (nearest && !o.bottom && o.ref != r.ref &&
                    std::hypot(p.x - o.x * mil, p.y - o.y * mil) < d)
                    nearest = false;
            if (nearest)
                mine.push_back(&p);
        }
        if (mine.size() == 2) {
            part = &r;
            break;
        }
    }
    ASSERT_NE(part, nullptr) << "no unturned 0805 part with two pads of its own";
    const lPOINT centre{int32_t(std::lround(part->x * mil)), int32_t(std::lround(part->y * mil))};
    // Its pads copied onto an empty layer, as a user copies one instance.
    const int data = ELEMENT_TABLES[0].find_empty_layer_run(3);
    ASSERT_GT(data, gtl);
    for (const LAYER_PAD* p : mine)
        DBP{const_cast<REGION*>(p->group), const_cast<PAD_ITEM*>(p->item)}.copy_to(0, data);
    layer_desc(data).state |= LAYER_VISIBLE;

    // CreatePackageFromCAMData: two pins, the pads' own sizes.
    ASSERT_EQ(method("CreatePackageFromCAMData",
                     {data, user(centre.x), user(centre.y), "0805_AUTO", "PN-0805"}),
              true)
        << g_last_error_text.str();
    const int made = KRV::g_packages.find_by_name("0805_AUTO");
    ASSERT_GE(made, 0);
    EXPECT_EQ(KRV::g_packages.current, made);
    const KRV::Package& package = *KRV::g_packages.packages[size_t(made)];
    ASSERT_EQ(package.pins.size(), 2u);
    EXPECT_EQ(package.manufacturerPartNumber.str(), "PN-0805");

    // SelectPin: the real pad under each pin, one at a time; an unknown pin selects nothing.
    for (const char* pin : {"1", "2"}) {
        select_all(false);
        ASSERT_EQ(method("SelectPin", {pin}), true) << pin << " " << g_last_error_text.str();
        const std::vector<lPOINT> picked = selected_pad_centres(data);
        ASSERT_EQ(picked.size(), 1u) << pin;
        lPOINT want;
        for (const KRV::PackagePin& p : package.pins)
            if (p.name == pin)
                ASSERT_TRUE(p.outline.box_centre(package.units_scale(), want));
        EXPECT_LE(std::abs(picked[0].x - (want.x + centre.x)), 1) << pin;
        EXPECT_LE(std::abs(picked[0].y - (want.y + centre.y)), 1) << pin;
        EXPECT_EQ(ELEMENT_TABLES[1].count_elements(), 1) << "nothing else selected";
    }
    select_all(false);
    EXPECT_EQ(method("SelectPin", {"3"}), false);
    EXPECT_EQ(g_last_error_text.str(), "Did not find pin \"3\"");
    EXPECT_EQ(g_last_error_code, 42) << "the failed call sets LastErrorNumber";
    g_last_error_code = 0;
    EXPECT_EQ(ELEMENT_TABLES[1].count_elements(), 0);

    // CreateCAMDataForPackage: the package drawn again 500 mil to the right of the part, its
    // pins where the copper's pins are, moved by that much.
    const int drawn = ELEMENT_TABLES[0].find_empty_layer_run(3);
    const lPOINT moved{centre.x + int32_t(500 * mil), centre.y};
    ASSERT_EQ(method("CreateCAMDataForPackage", {"0805_auto", drawn, user(moved.x), user(moved.y)}),
              true)
        << g_last_error_text.str();
    // The pins are drawn as polygons (pin 1 selected) on the layer after the outline's.
    std::vector<lPOINT> drawn_pins;
    for (int t = 0; t < 2; ++t)
        for (SUBLAYER* s = ELEMENT_TABLES[t].layers[drawn + 1].head; s; s = s->next)
            for (REGION* r = s->first; r; r = r->next)
                if (r->kind == KIND_POLYGON)
                    for (ITEM_LINK* i = r->first_item(); i; i = i->next) {
                        const lRECT b = static_cast<POLY_ITEM*>(i)->group.polygons->box;
                        drawn_pins.push_back(lPOINT{int32_t((int64_t(b.xmin) + b.xmax) / 2),
                                                    int32_t((int64_t(b.ymin) + b.ymax) / 2)});
                    }
    ASSERT_EQ(drawn_pins.size(), 2u);
    for (const lPOINT& d : drawn_pins) {
        bool matched = false;
        for (const LAYER_PAD* p : mine)
            matched |= std::abs(d.x - (p->x + int32_t(500 * mil))) <= 1 &&
                       std::abs(d.y - p->y) <= 1;
        EXPECT_TRUE(matched) << d.x << "," << d.y;
    }

    // ImportComponents: every row of the placement file; the footprints without a package are
    // named on the status line in a run without a window.
    std::filesystem::copy_file(k_fixture, folder.file("protel.krvpnp"));
    g_app_mode.show_mode = 0;
    EXPECT_EQ(method("ImportComponents", {"protel.krvpnp"}), true) << g_last_error_text.str();
    g_app_mode.show_mode = 3;
    EXPECT_EQ(component_count(), rows.size());
    EXPECT_NE(g_status_text.str().find("The following package names were not defined"),
              std::string::npos)
        << g_status_text.str();

    // The exports, then the store read back from each file.
    EXPECT_EQ(method("ExportComponents", {"out.krvpnp"}), true) << g_last_error_text.str();
    EXPECT_EQ(file_lines(folder.file("out.krvpnp")), rows.size() + 4)
        << "the header, one line per component, the Units, CultureName and library lines";
    EXPECT_EQ(method("ExportPackagesKorvath", {"lib.krvpkg"}), true);
    EXPECT_EQ(method("ExportPackagesODB", {"lib.txt"}), true);
    const size_t stored = KRV::g_packages.size();
    std::vector<std::string> names;
    for (const auto& p : KRV::g_packages.packages)
        names.push_back(p->name.str());
    for (const char* file : {"lib.krvpkg", "lib.txt"}) {
        KRV::g_packages.clear();
        EXPECT_EQ(method("ImportPackages", {file}), true) << file << " " << g_last_error_text.str();
        ASSERT_EQ(KRV::g_packages.size(), stored) << file;
        for (size_t k = 0; k < stored; ++k)
            EXPECT_EQ(KRV::g_packages.packages[k]->name.str(), names[k]) << file;
        const int back = KRV::g_packages.find_by_name("0805_AUTO");
        ASSERT_GE(back, 0) << file;
        EXPECT_EQ(KRV::g_packages.packages[size_t(back)]->pins.size(), 2u) << file;
    }
    EXPECT_EQ(g_last_error_code, 0);
}

} // namespace
