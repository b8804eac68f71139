// The Components menu's package and component rows on a real board opened through the program,
// offscreen: gerbv's protel-pnp gets one package per footprint made by Create from CAM Data from
// a top instance's own copper pads (turned back first when the footprint has turned parts only;
// protel_part_pads.h says which pads are a part's own), then its components from the placement
// file; every row runs from its menu item (the active tool ended first), with pictures of the
// package browser, Package Info, Component and "Pick First Layer" dialogs under
// build/tests/ui_captures.
// Generate Footprint Layers gives pins, of turned parts too, that cover a copper pad by 90 percent
// or more (checked by shapely), Add Component Info to Pads names the pads under the pins, the
// export of a typed .dat name writes .krvpkg, an import of known packages says nothing, Select by
// Package ignores hidden layers, and the two tools and Insert > Component are undone by Edit >
// Undo.
#include "chosen_file_driver.h"
#include "protel_part_pads.h"
#include "real_app_env.h"

#include "app/component_file_commands.h"
#include "app/component_package_commands.h"
#include "app/dialogs/CDialogSR.h"
#include "app/dialogs/text_dialogs.h"
#include "components/COMP_ITEM.h"
#include "components/PackageStore.h"
#include "components/package_outline.h"
#include "components/ui/CDialogComponent.h"
#include "components/ui/CPackageBrowser.h"
#include "components/ui/CPackageDialog.h"
#include "database/EL_PROP.h"
#include "database/component_attributes.h"
#include "database/element_items.h"
#include "database/layer_sets.h"
#include "editing/edit_tracker_tools.h"
#include "foundation/units.h"
#include "geometry/CHORD_PARAMS.h"
#include "geometry/lPOLYGROUP_CHAIN.h"
#include "layers_dcodes/ui/CLayersCombo.h"
#include "layers_dcodes/ui/CPickLayerDlg.h"
#include "polysets/simple_pad_queries.h"
#include "view/EDIT_TRACKER.h"
#include "view/SCREEN_GRID.h"
#include "view/flash_collection.h"
#include "view/selection_engine.h"
#include "view/simple_pads.h"
#include "view/tool_clicks.h"
#include "view/tool_state.h"
#include "view/view_window_ops.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>

#include "support/checkout_paths.h"
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <sstream>

namespace {

const std::string k_protel = QUILLON_TESTDATA_DIR "/gerbv/example/protel-pnp";
const std::string k_fixture =
    std::string(QUILLON_SOURCE_DIR) + "/tests/components/data/protel_pnp.krvpnp";

struct ROW {
    std::string ref, footprint;
    double x, y, degrees;
    bool bottom;
};

std::vector<ROW> placement_rows() {
    std::vector<ROW> out;
    std::ifstream in(k_fixture, std::ios::binary);
    std::string line;
    std::getline(in, line);
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        std::vector<std::string> f;
        std::istringstream s(line);
        for (std::string field; std::getline(s, field, '\t');)
            f.push_back(field);
        if (f.size() < 7)
            continue;
        out.push_back(ROW{f[0], f[2], std::stod(f[3]), std::stod(f[4]), std::stod(f[6]),
                          f[5] == "Bottom"});
    }
    return out;
}

int layer_named(const char* suffix) {
    for (int l = 1; l <= 255; ++l) {
        const std::string name = layer_desc(l).name.str();
        if (name.size() >= std::strlen(suffix) &&
            name.compare(name.size() - std::strlen(suffix), std::string::npos, suffix) == 0)
            return l;
    }
    return 0;
}

// Every component item of the job.
std::vector<std::pair<DBP, const KRV::ComponentInfo*>> components() {
    std::vector<std::pair<DBP, const KRV::ComponentInfo*>> out;
    for (int t = 0; t < 2; ++t)
        for (int l = 1; l <= 255; ++l)
            for (SUBLAYER* s = ELEMENT_TABLES[t].layers[l].head; s; s = s->next)
                for (REGION* r = s->first; r; r = r->next)
                    if (r->kind == KIND_COMPONENT)
                        for (ITEM_LINK* i = r->first_item(); i; i = i->next)
                            out.push_back({DBP{r, i}, static_cast<COMP_ITEM*>(i)->component.get()});
    return out;
}

// A polygon as WKT, arcs cut into chords.
std::string wkt(const lPOLY& poly) {
    lPOLY flat(poly);
    CHORD_PARAMS chords;
    chords.mode = 1;
    chords.angle = 5.0;
    flat.arcs_to_chords(chords, 0xFFFFFFFFu);
    std::string out = "POLYGON((", first;
    for (int32_t i = 0; i < flat.used;) {
        const bool arc = flat.coords[i] == 0x7FFFFFFF;
        const int32_t x = arc ? flat.coords[i + 5] : flat.coords[i];
        const int32_t y = arc ? flat.coords[i + 6] : flat.coords[i + 1];
        i += arc ? 7 : 2;
        const std::string point = std::to_string(x) + " " + std::to_string(y);
        out += (first.empty() ? "" : ",") + point;
        if (first.empty())
            first = point;
    }
    return out + "," + first + "))";
}

class ComponentPackageCommandsTest : public RealAppEnv {
protected:
    void TearDown() override {
        g_modal_driver = nullptr;
        RealAppEnv::TearDown();
    }
    // What the dialogs answer.
    int browser_row = 0;       // row chosen in the package browser (-1: Cancel)
    int pick_layer = 0;        // layer of "Pick First Layer"
    std::string package_name;  // Package Info
    std::string designator;    // Component / the designator prompt
    std::string file;          // file dialogs
    std::vector<std::string> seen; // dialog titles in order
    int browser_preselected = -2;
    std::set<std::string> made_packages; // packages made from the board's pads

    void answer_dialogs(bool capture = false) {
        g_modal_driver = [this, capture](QDialog& d) {
            seen.push_back(d.windowTitle().toStdString());
            if (auto* browser = dynamic_cast<CPackageBrowser*>(&d)) {
                const auto rows = browser->table()->selectionModel()->selectedRows();
                browser_preselected = rows.isEmpty() ? -1 : rows.first().row();
                if (browser_row >= 0)
                    browser->table()->selectRow(browser_row);
                if (capture)
                    save_ui_capture(browser, "package_browser.png");
                browser_row >= 0 ? browser->accept() : browser->reject();
            } else if (auto* picker = dynamic_cast<CPickLayerDlg*>(&d)) {
                picker->combo()->setEditText(QString::number(pick_layer));
                if (capture) {
                    picker->adjustSize();
                    save_ui_capture(picker, "pick_first_layer.png");
                }
                picker->accept();
            } else if (auto* info = dynamic_cast<CPackageDialog*>(&d)) {
                info->edit(CPackageDialog::k_id_name)->setText(QString::fromStdString(package_name));
                if (capture)
                    save_ui_capture(info, "package_info.png");
                info->accept();
            } else if (auto* part = dynamic_cast<CDialogComponent*>(&d)) {
                part->edit(CDialogComponent::k_id_designator)
                    ->setText(QString::fromStdString(designator));
                part->edit(CDialogComponent::k_id_rotation)->setText("90");
                if (capture)
                    save_ui_capture(part, "component_dialog.png");
                part->accept();
            } else if (auto* text = dynamic_cast<CTextDialog*>(&d)) {
                for (QLineEdit* e : text->findChildren<QLineEdit*>())
                    e->setText(QString::fromStdString(designator));
                text->accept();
            } else if (dynamic_cast<CShowTextDialog*>(&d)) {
                d.accept();
            } else {
                choose_file(d, file);
            }
        };
    }

    // The protel-pnp board with layer types as the user sets them and one package per footprint
    // made by Create from CAM Data, then the placement file's components.
    std::vector<ROW> open_protel_with_packages() {
        open_board_copy(k_protel, "protel");
        const struct {
            const char* suffix;
            int type;
        } types[] = {{".GTL", k_lt_cpu}, {".GBL", k_lt_cpl}, {".GTS", k_lt_msu},
                     {".GBS", k_lt_msl}, {".TXT", k_lt_dri}};
        for (const auto& t : types) {
            const int l = layer_named(t.suffix);
            EXPECT_GT(l, 0) << t.suffix;
            if (l > 0)
                layer_desc(l).type = uint8_t(t.type);
        }
        const std::vector<ROW> rows = placement_rows();
        const int gtl = layer_named(".GTL");
        // The copper pads with a mask opening (vias are tented here and belong to no part).
        std::vector<LAYER_PAD> pads;
        const std::vector<LAYER_PAD> openings = collect_layer_pads(layer_named(".GTS"));
        for (const LAYER_PAD& p : collect_layer_pads(gtl))
            for (const LAYER_PAD& o : openings)
                if (simple_pad_contains_point(o, p.x, p.y)) {
                    pads.push_back(p);
                    break;
                }
        const double mil = db_units_per(1);
        std::vector<PROTEL_PART> top;
        for (const PROTEL_PART& p : protel_parts(k_protel))
            if (p.top)
                top.push_back(p);
        // One source part per footprint: an unturned one where there is one, else the first.
        std::vector<const PROTEL_PART*> sources;
        for (const PROTEL_PART& p : top) {
            auto known = std::find_if(sources.begin(), sources.end(), [&](const PROTEL_PART* s) {
                return s->footprint == p.footprint;
            });
            const bool unturned = std::fmod(p.degrees + 360.0, 360.0) == 0.0;
            if (known == sources.end())
                sources.push_back(&p);
            else if (unturned && std::fmod((*known)->degrees + 360.0, 360.0) != 0.0)
                *known = &p;
        }
        std::set<std::string> made;
        bool first = true;
        for (const PROTEL_PART* r : sources) {
            const std::vector<const LAYER_PAD*> mine = protel_own_pads(*r, top, pads, mil);
            // Parts without copper of their own: the key far off the board.
            if (mine.empty())
                continue;
            const lPOINT c{int32_t(std::lround(r->x * mil)), int32_t(std::lround(r->y * mil))};
            const int target = protel_package_layers(mine, r->degrees, c, mil);
            EXPECT_GT(target, 0) << r->footprint;
            if (target <= 0)
                continue;
            layer_desc(target).state |= LAYER_VISIBLE;
            pick_layer = target;
            package_name = r->footprint;
            browser_row = -1;
            g_view_window.previous_centre = c;
            answer_dialogs(first);
            run_menu_item(k_cmd_create_package_from_cam_data);
            EXPECT_EQ(KRV::g_packages.find_by_name(r->footprint.c_str()), KRV::g_packages.current)
                << r->footprint << " " << g_last_error_text.str();
            if (first) {
                EXPECT_EQ(seen, (std::vector<std::string>{"Pick First Layer", "Package Info", "Packages"}));
                EXPECT_EQ(browser_preselected, KRV::g_packages.current);
            }
            first = false;
            made.insert(r->footprint);
            // The copied pads are put out of sight.
            layer_desc(target).state &= uint8_t(~LAYER_VISIBLE);
        }
        // Every footprint with copper of its own on the top side: 36 of the 37.
        EXPECT_EQ(made.size(), sources.size() - 1);
        made_packages = made;
        // The components of the placement file take those packages by name.
        const std::string pnp = folder.file("protel.krvpnp");
        std::filesystem::copy_file(k_fixture, pnp);
        file = pnp;
        answer_dialogs();
        run_menu_item(k_cmd_import_components);
        EXPECT_STREQ(g_last_error_text.GetString(), "");
        return rows;
    }
};

TEST_F(ComponentPackageCommandsTest, RealBoardFootprintsPadsAndPackageRows) {
    const std::vector<ROW> rows = open_protel_with_packages();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(components().size(), rows.size());
    const size_t known = KRV::g_packages.size();

    // Generate Footprint Layers: every pin of a made package covers a copper pad by 90 % or more.
    const int gtl = layer_named(".GTL");
    answer_dialogs();
    run_menu_item(k_cmd_generate_footprint_layers);
    const int upper = [] {
        for (int l = 1; l <= 255; ++l)
            if (layer_desc(l).name == "Footprint upper")
                return l;
        return 0;
    }();
    ASSERT_GT(upper, 0) << g_last_error_text.str();
    EXPECT_NE(g_status_text.str().find("footprint polygons generated"), std::string::npos);
    {
        // Pins of the packages made from the board's own pads (other packages in the store
        // are not this board's footprints) and pads.
        const std::set<std::string>& made = made_packages;
        const std::string pins_file = folder.file("pins.wkt"), pads_file = folder.file("pads.wkt");
        std::ofstream pins_out(pins_file), pads_out(pads_file);
        int pins = 0;
        int turned_pins = 0;
        // Parts off the board (HEAD, a key far outside the copper) have no copper under them.
        LAYER_CHOOSER_BASE copper;
        copper.set(gtl, true);
        const lRECT board = ELEMENT_TABLES[0].extent(false, false, false, &copper);
        for (const auto& [e, c] : components()) {
            // Turned parts as well: each package is made from one unturned part's own pads, so
            // its turned copies must land on theirs (NFM21C at 90, 180 and 270 among them).
            if (layer_desc(e.region->layer()).type != k_lt_cmu ||
                !made.count(c->package_name().str()) || !board.contains(c->center))
                continue;
            const std::unique_ptr<lPOLYGROUP_CHAIN> placed = c->placed_pins();
            for (const lPOLYGROUP* g = placed->head; g; g = g->next)
                if (g->outline()) {
                    pins_out << c->refDesignator.str() << "\t" << wkt(*g->outline()) << "\n";
                    ++pins;
                    turned_pins += std::fmod(c->ccwDegrees, 360.0) != 0.0;
                }
        }
        for (const LAYER_PAD& p : collect_layer_pads(gtl))
            pads_out << wkt(lPOLY(static_cast<const SIMPLE_PAD&>(p))) << "\n";
        pins_out.close();
        pads_out.close();
        EXPECT_GT(pins, 50);
        EXPECT_GT(turned_pins, 100);
        const std::string script = folder.file("cover.py");
        std::ofstream(script) << R"(import sys
from shapely import wkt
from shapely.strtree import STRtree
def valid(g):
    return g if g.is_valid else g.buffer(0)
pads = [valid(wkt.loads(l)) for l in open(sys.argv[2]) if l.strip()]
tree = STRtree(pads)
bad = 0
for line in open(sys.argv[1]):
    ref, text = line.rstrip('\n').split('\t')
    pin = valid(wkt.loads(text))
    if pin.area == 0:
        continue
    best = 0.0
    for i in tree.query(pin):
        pad = pads[int(i)] if not hasattr(i, 'area') else i
        best = max(best, pin.intersection(pad).area / pin.area)
    if best < 0.9:
        bad += 1
        print(ref, best)
print('bad', bad)
)";
        const std::string command =
            "/usr/bin/python3 " + script + " " + pins_file + " " + pads_file + " 2>&1";
        FILE* pipe = popen(command.c_str(), "r");
        ASSERT_NE(pipe, nullptr);
        std::string output;
        char buffer[256];
        while (fgets(buffer, sizeof buffer, pipe))
            output += buffer;
        EXPECT_EQ(pclose(pipe), 0) << output;
        EXPECT_NE(output.find("bad 0\n"), std::string::npos) << output;
    }

    // Add Component Info to Pads: the pads under the pins carry the designator and pin name.
    answer_dialogs();
    run_menu_item(k_cmd_add_component_info);
    EXPECT_NE(g_status_text.str().find("component infos transferred"), std::string::npos)
        << g_status_text.str();
    // Designators that repeat (U200) are left out: their pads may name either part.
    std::map<std::string, const KRV::ComponentInfo*> by_ref;
    std::set<std::string> repeated;
    for (const auto& [e, c] : components())
        if (!by_ref.emplace(c->refDesignator.str(), c).second)
            repeated.insert(c->refDesignator.str());
    int named = 0;
    for (const LAYER_PAD& p : collect_layer_pads(gtl)) {
        CString name, pin;
        component_name_and_pin(DBP{const_cast<REGION*>(p.group), const_cast<PAD_ITEM*>(p.item)},
                               name, pin);
        if (name.IsEmpty() || repeated.count(name.str()))
            continue;
        ++named;
        ASSERT_TRUE(by_ref.count(name.str())) << name.str();
        // The named pin of that component lies on this pad.
        bool on_pad = false;
        for (const KRV::PIN_POINT& pp : by_ref[name.str()]->placed_pin_points())
            if (pp.name == pin)
                on_pad = on_pad || std::abs(pp.point.x - p.x) <= p.w / 2 + 2 &&
                                       std::abs(pp.point.y - p.y) <= p.h / 2 + 2;
        std::string where;
        for (const KRV::PIN_POINT& pp : by_ref[name.str()]->placed_pin_points())
            where += " " + pp.name.str() + "@" + std::to_string(pp.point.x) + "," +
                     std::to_string(pp.point.y);
        EXPECT_TRUE(on_pad) << name.str() << "-" << pin.str() << " pad " << p.x << "," << p.y
                            << " " << p.w << "x" << p.h << where;
    }
    EXPECT_GT(named, 100);

    // Select SMD Components: on the top side exactly the parts that an independent reading of
    // the top mask and the plated drill file finds by the same rule (no paste layer here).
    answer_dialogs();
    run_menu_item(k_cmd_select_smd_components);
    EXPECT_STREQ(g_last_error_text.GetString(), "");
    {
        const std::string pins_file = folder.file("pin_centres.txt");
        std::ofstream out(pins_file);
        std::set<std::string> selected_top;
        const double mil = db_units_per(1);
        for (const auto& [e, c] : components()) {
            if (layer_desc(e.region->layer()).type != k_lt_cmu)
                continue;
            if (e.region->is_selected())
                selected_top.insert(c->refDesignator.str());
            for (const KRV::PIN_POINT& p : c->placed_pin_points())
                out << c->refDesignator.str() << "\t" << p.point.x / mil << "\t" << p.point.y / mil
                    << "\n";
        }
        out.close();
        const std::string command = "/usr/bin/python3 " + std::string(QUILLON_SOURCE_DIR) +
                                    "/scripts/smd_components_oracle.py " + k_protel +
                                    "/SE_SG_IF_V2.GTS " + k_protel + "/SE_SG_IF_V2.TXT " +
                                    pins_file;
        FILE* pipe = popen(command.c_str(), "r");
        ASSERT_NE(pipe, nullptr);
        std::set<std::string> oracle;
        char buffer[256];
        while (fgets(buffer, sizeof buffer, pipe)) {
            std::string ref = buffer;
            while (!ref.empty() && (ref.back() == '\n' || ref.back() == '\r'))
                ref.pop_back();
            oracle.insert(ref);
        }
        EXPECT_EQ(pclose(pipe), 0);
        EXPECT_GT(oracle.size(), 20u);
        std::vector<std::string> only_ours, only_oracle;
        std::set_difference(selected_top.begin(), selected_top.end(), oracle.begin(), oracle.end(),
                            std::back_inserter(only_ours));
        std::set_difference(oracle.begin(), oracle.end(), selected_top.begin(), selected_top.end(),
                            std::back_inserter(only_oracle));
        EXPECT_EQ(only_ours, std::vector<std::string>{});
        EXPECT_EQ(only_oracle, std::vector<std::string>{});
    }
    select_all(false);

    // Export in our format to a typed .dat name: .krvpkg is written; an import of it brings
    // nothing new, says nothing and leaves the document unmodified.
    file = folder.file("library.dat");
    answer_dialogs();
    run_menu_item(k_cmd_export_packages_korvath);
    const std::string written = folder.file("library.krvpkg");
    EXPECT_TRUE(std::filesystem::is_regular_file(written));
    EXPECT_FALSE(std::filesystem::exists(file));
    EXPECT_EQ(g_status_text.str(), "Exported to \"" + written + "\"");
    file = folder.file("library.txt");
    run_menu_item(k_cmd_export_packages_odb);
    EXPECT_TRUE(std::filesystem::is_regular_file(file));
    app->document()->SetModifiedFlag(false);
    g_status_text.Empty();
    file = written;
    run_menu_item(k_cmd_import_packages);
    EXPECT_EQ(KRV::g_packages.size(), known);
    EXPECT_FALSE(app->document()->IsModified());
    EXPECT_EQ(g_status_text.str().find("Packages imported"), std::string::npos);

    // Select by Package from the browser: the components of that package on visible layers only.
    // The made package with the most top components (made packages have real pins).
    int so16 = -1;
    size_t of_so16 = 0;
    for (size_t i = 0; i < KRV::g_packages.size(); ++i) {
        if (KRV::g_packages.packages[i]->pins.size() < 2)
            continue;
        size_t n = 0;
        for (const ROW& r : rows)
            n += r.footprint == KRV::g_packages.packages[i]->name.str() && !r.bottom;
        if (n > of_so16) {
            of_so16 = n;
            so16 = int(i);
        }
    }
    ASSERT_GE(so16, 0);
    const size_t pins_of_so16 = KRV::g_packages.packages[size_t(so16)]->pins.size();
    size_t bottom_of_so16 = 0;
    for (const ROW& r : rows)
        bottom_of_so16 += r.footprint == KRV::g_packages.packages[size_t(so16)]->name.str() && r.bottom;
    select_all(false);
    browser_row = so16;
    answer_dialogs(true);
    run_menu_item(k_cmd_select_by_package);
    size_t selected = 0;
    for (const auto& [e, c] : components())
        selected += e.region->is_selected();
    EXPECT_EQ(selected, of_so16 + bottom_of_so16);
    select_all(false);
    const int top_components = [] {
        for (int l = 1; l <= 255; ++l)
            if (layer_desc(l).type == k_lt_cmu)
                return l;
        return 0;
    }();
    ASSERT_GT(top_components, 0);
    layer_desc(top_components).state &= uint8_t(~LAYER_VISIBLE);
    run_menu_item(k_cmd_select_by_package);
    selected = 0;
    for (const auto& [e, c] : components())
        selected += e.region->is_selected();
    EXPECT_EQ(selected, bottom_of_so16); // the hidden top layer gives none
    layer_desc(top_components).state |= LAYER_VISIBLE;

    // Select Pads in Copper Layers: the copper pads under that package's pins.
    run_menu_item(k_cmd_select_pads_of_package);
    EXPECT_GE(ELEMENT_TABLES[1].count_elements(), int(of_so16 * pins_of_so16)) << g_status_text.str();
    select_all(false);

    // The Change Orientation tool on one of them (90 or 180 degrees by its pin arrangement),
    // undone by Edit > Undo;
    // another row ends the tool.
    const KRV::ComponentInfo* so = nullptr;
    for (const auto& [e, c] : components())
        if (c->packageId == uint32_t(so16) && !so)
            so = c;
    ASSERT_NE(so, nullptr);
    const CString so_ref = so->refDesignator;
    const double before = so->ccwDegrees;
    g_view_window.previous_centre = so->center;
    run_menu_item(k_cmd_change_orientation_tool);
    EXPECT_EQ(g_active_tool.command, k_cmd_change_orientation_tool);
    dispatch_tool_click(g_active_tool);
    const auto degrees_of = [&](const CString& ref) {
        for (const auto& [e, c] : components())
            if (c->refDesignator == ref)
                return c->ccwDegrees;
        return -1.0;
    };
    const double step = so->package()->pin_layout_class() > 2 ? 90.0 : 180.0;
    EXPECT_EQ(degrees_of(so_ref), std::fmod(before + step, 360.0));
    run_menu_item(57643);
    EXPECT_EQ(degrees_of(so_ref), before);
    run_menu_item(k_cmd_delete_unused_packages);
    EXPECT_EQ(g_active_tool.command, 0u);

    // The designator tool: r5 becomes R5, and Undo takes it back.
    designator = "r5";
    answer_dialogs();
    run_menu_item(k_cmd_change_designator_tool);
    dispatch_tool_click(g_active_tool);
    EXPECT_EQ(degrees_of("R5"), before);
    run_menu_item(57643);
    EXPECT_EQ(degrees_of("R5"), -1.0);
    EXPECT_EQ(degrees_of(so_ref), before);
    select_tool(0, 0);

    // Insert > Component...: package from the browser, the dialog's designator, 90 clockwise.
    designator = "X77";
    browser_row = so16;
    answer_dialogs(true);
    run_menu_item(k_cmd_insert_component);
    EXPECT_EQ(g_active_tool.command, k_cmd_insert_component);
    // The chosen package's outline rides with the cursor until a click places the component.
    const auto carried_at = [](lPOINT p) {
        const lPOINT at = g_screen_grid.snapping ? g_screen_grid.snap(p) : p;
        std::string text;
        for (const TRACKER_SHAPE& shape : tracker_overlays(at))
            if (shape.kind == TRACKER_SHAPE::Outline)
                text += overlay_text({shape});
        return text;
    };
    const auto package_outline_at = [&](lPOINT p) {
        TRACKER_SHAPE shape;
        shape.kind = TRACKER_SHAPE::Outline;
        shape.outline = std::shared_ptr<const lPOLYGROUP_CHAIN>(
            KRV::package_outline_group(*KRV::g_packages.packages[size_t(so16)]));
        shape.offset = g_screen_grid.snapping ? g_screen_grid.snap(p) : p;
        EXPECT_FALSE(shape.outline->is_empty());
        return overlay_text({shape});
    };
    EXPECT_EQ(g_edit_tracker.mode, 1);
    EXPECT_EQ(carried_at(lPOINT(250000, -125000)), package_outline_at(lPOINT(250000, -125000)));
    EXPECT_EQ(carried_at(lPOINT(-4000000, 700000)), package_outline_at(lPOINT(-4000000, 700000)));
    g_view_window.previous_centre = lPOINT{0, 0};
    dispatch_tool_click(g_active_tool);
    EXPECT_EQ(carried_at(lPOINT(1000, 1000)), package_outline_at(lPOINT(1000, 1000)))
        << "the outline stays for the next component";
    EXPECT_EQ(degrees_of("X77"), -90.0);
    run_menu_item(57643);
    EXPECT_EQ(degrees_of("X77"), -1.0);
    select_tool(0, 0);
    EXPECT_EQ(carried_at(lPOINT(1000, 1000)), "") << "the outline goes with the tool";

    // Components > Insert Component... is the same tool from the Components menu.
    QAction* row = nullptr;
    app->main_frame()->fill_menus();
    for (QAction* top : app->main_frame()->menuBar()->actions())
        if (top->menu() && top->text() == "C&omponents")
            for (QAction* a : top->menu()->actions())
                if (!a->menu() && a->data().toUInt() == k_cmd_insert_component)
                    row = a;
    ASSERT_NE(row, nullptr);
    EXPECT_NE(row, app->main_frame()->action(k_cmd_insert_component)) << "a row of its own";
    EXPECT_EQ(row->text().toStdString(), "I&nsert Component...");
    app->main_frame()->update_menu_states();
    ASSERT_TRUE(row->isEnabled());
    designator = "X78";
    browser_row = so16;
    answer_dialogs();
    row->trigger();
    QApplication::processEvents();
    EXPECT_EQ(g_active_tool.command, k_cmd_insert_component);
    g_view_window.previous_centre = lPOINT{0, 0};
    dispatch_tool_click(g_active_tool);
    EXPECT_EQ(degrees_of("X78"), -90.0);
    run_menu_item(57643);
    EXPECT_EQ(degrees_of("X78"), -1.0);
    select_tool(0, 0);

    // Components > Packages > View...: one component selected (by Select by Package, of a
    // package that one component uses) preselects its package, two preselect nothing; Cancel
    // changes nothing. The browser's Delete Unused button is offered only while some package
    // is unused (here every package has its components).
    select_all(false);
    std::map<uint32_t, int> uses;
    for (const auto& [e, c] : components())
        ++uses[c->packageId];
    int once = -1, other = -1;
    for (const auto& [id, n] : uses) {
        if (n == 1 && once < 0)
            once = int(id);
        else if (other < 0)
            other = int(id);
    }
    ASSERT_GE(once, 0) << "a package that one component uses";
    ASSERT_GE(other, 0);
    browser_row = once;
    answer_dialogs();
    run_menu_item(k_cmd_select_by_package);
    const size_t packages_before = KRV::g_packages.size();
    browser_row = -1;
    seen.clear();
    g_modal_driver = [&](QDialog& d) {
        seen.push_back(d.windowTitle().toStdString());
        auto* browser = dynamic_cast<CPackageBrowser*>(&d);
        ASSERT_NE(browser, nullptr);
        const auto rows = browser->table()->selectionModel()->selectedRows();
        browser_preselected = rows.isEmpty() ? -1 : rows.first().row();
        EXPECT_EQ(browser->delete_unused_button()->isEnabled(), uses.size() < packages_before);
        save_ui_capture(browser, "package_browser_view.png");
        browser->reject();
    };
    run_menu_item(k_cmd_view_packages);
    EXPECT_EQ(seen, std::vector<std::string>{"Packages"});
    EXPECT_EQ(browser_preselected, once);
    EXPECT_EQ(KRV::g_packages.size(), packages_before);
    browser_row = other;
    answer_dialogs();
    run_menu_item(k_cmd_select_by_package);
    browser_row = -1;
    run_menu_item(k_cmd_view_packages);
    EXPECT_EQ(browser_preselected, -1);
    EXPECT_EQ(KRV::g_packages.size(), packages_before);
    g_modal_driver = nullptr;
    select_all(false);
}

// Select SMD Components on the board made a 2 x 2 panel by Edit > Step And Repeat > New...: a
// panel of stepped copies has the SMD parts of every copy selected; a panel of step-and-repeat
// blocks has none of the parts inside its blocks selected (a selection never takes an element out
// of its block) and says so, until All Step And Repeats > Ungroup has made the blocks copies.
TEST_F(ComponentPackageCommandsTest, SelectSmdOnTheBoardMadeATwoByTwoPanel) {
    const std::vector<ROW> rows = open_protel_with_packages();
    ASSERT_FALSE(HasFatalFailure());
    const auto selected_top = [] {
        std::multiset<std::string> refs;
        for (const auto& [e, c] : components())
            if (layer_desc(e.region->layer()).type == k_lt_cmu && e.region->is_selected())
                refs.insert(c->refDesignator.str());
        return refs;
    };
    answer_dialogs();
    run_menu_item(k_cmd_select_smd_components);
    const std::multiset<std::string> one = selected_top();
    ASSERT_GT(one.size(), 20u);
    std::multiset<std::string> four;
    for (int copy = 0; copy < 4; ++copy)
        four.insert(one.begin(), one.end());

    // Everything shown selected, then 2 x 2 images one unit apart at their edges.
    const auto make_panel = [&](bool blocks) {
        run_menu_item(57642); // Select > All
        g_modal_driver = [blocks](QDialog& dialog) {
            auto* d = dynamic_cast<CDialogSR*>(&dialog);
            ASSERT_NE(d, nullptr) << dialog.windowTitle().toStdString();
            d->edit(CDialogSR::k_id_nx)->setText("2");
            d->edit(CDialogSR::k_id_ny)->setText("2");
            d->edit(CDialogSR::k_id_dx)->setText("1");
            d->edit(CDialogSR::k_id_dy)->setText("1");
            static_cast<QRadioButton*>(d->field(CDialogSR::k_id_mode1))->setChecked(true);
            static_cast<QCheckBox*>(d->field(CDialogSR::k_id_blocks))->setChecked(blocks);
            dialog.accept();
        };
        run_menu_item(32864);
        answer_dialogs();
    };

    // Stepped copies: the parts of all four boards.
    make_panel(false);
    ASSERT_EQ(components().size(), 4 * rows.size()) << g_last_error_text.str();
    g_last_error_text = "";
    run_menu_item(k_cmd_select_smd_components);
    EXPECT_EQ(selected_top(), four);
    EXPECT_STREQ(g_last_error_text.GetString(), "");
    run_menu_item(57643); // Edit > Undo: the one board again
    ASSERT_EQ(components().size(), rows.size());

    // Step-and-repeat blocks: nothing taken out of them, and the reason given.
    make_panel(true);
    EXPECT_TRUE(components().empty()) << "the parts are inside the component layer's block";
    g_last_error_text = "";
    run_menu_item(k_cmd_select_smd_components);
    EXPECT_TRUE(selected_top().empty());
    EXPECT_EQ(ELEMENT_TABLES[1].count_elements(), 0);
    EXPECT_EQ(g_last_error_text.str(), "Cannot select inside a step and repeat block");

    // Ungrouped into copies: the parts of all four boards again.
    run_menu_item(33174);
    ASSERT_EQ(components().size(), 4 * rows.size());
    g_last_error_text = "";
    run_menu_item(k_cmd_select_smd_components);
    EXPECT_EQ(selected_top(), four);
    EXPECT_STREQ(g_last_error_text.GetString(), "");
}

TEST_F(ComponentPackageCommandsTest, CamDataStencilDeleteUnusedAndDocumentation) {
    open_protel_with_packages();
    ASSERT_FALSE(HasFatalFailure());
    // Generate CAM Data of SO-16 at the crosshair, then Create from CAM Data of its layers: the
    // same pin area.
    const int so16 = KRV::g_packages.find_by_name("SO-16");
    ASSERT_GE(so16, 0);
    const int first = ELEMENT_TABLES[0].find_empty_layer_run(3);
    g_view_window.previous_centre = lPOINT{0, 0};
    browser_row = so16;
    answer_dialogs();
    run_menu_item(k_cmd_generate_package_cam_data);
    EXPECT_EQ(g_status_text.str(), format_string("Added to Layers %d-%d", first, first + 1).str());
    // The redraw puts the crosshair on its pixel; the package centre is where it was drawn.
    g_view_window.previous_centre = lPOINT{0, 0};
    pick_layer = first;
    package_name = "SO-16 AGAIN";
    browser_row = -1;
    run_menu_item(k_cmd_create_package_from_cam_data);
    ASSERT_EQ(KRV::g_packages.current, int(KRV::g_packages.size()) - 1);
    EXPECT_TRUE(KRV::g_packages.packages.back()->same_pin_area(*KRV::g_packages.packages[size_t(so16)]));

    // The package is drawn where the crosshair is: with the crosshair moved, the next drawing's
    // pins lie moved by as much.
    auto pin_extent = [](int layer) {
        lRECT box;
        for (int t = 0; t < 2; ++t)
            for (const SUBLAYER* s = ELEMENT_TABLES[t].layers[layer].head; s; s = s->next)
                box.include(region_list_extent(s, false, false));
        return box;
    };
    const int second = ELEMENT_TABLES[0].find_empty_layer_run(3);
    ASSERT_GT(second, first + 1);
    const lPOINT moved{1234000, -567000};
    g_view_window.previous_centre = moved;
    browser_row = so16;
    run_menu_item(k_cmd_generate_package_cam_data);
    EXPECT_EQ(g_status_text.str(),
              format_string("Added to Layers %d-%d", second, second + 1).str());
    const lRECT at_origin = pin_extent(first + 1), at_crosshair = pin_extent(second + 1);
    ASSERT_FALSE(at_origin.is_inverted());
    EXPECT_EQ(at_crosshair.xmin - at_origin.xmin, moved.x);
    EXPECT_EQ(at_crosshair.ymax - at_origin.ymax, moved.y);
    EXPECT_EQ(at_crosshair.width(), at_origin.width());
    EXPECT_EQ(at_crosshair.height(), at_origin.height());

    // No stencil openings in these packages: said so, no layer.
    run_menu_item(k_cmd_generate_stencil_layers);
    EXPECT_EQ(g_status_text.str(), "There was no stencil data associated with the components");

    // Delete Unused: the new package goes, every component keeps its footprint.
    // (Designators repeat on this board: U200 twice.)
    std::multiset<std::pair<std::string, std::string>> footprints;
    for (const auto& [e, c] : components())
        footprints.insert({c->refDesignator.str(), c->package_name().str()});
    const size_t before = KRV::g_packages.size();
    run_menu_item(k_cmd_delete_unused_packages);
    EXPECT_EQ(KRV::g_packages.size(), before - 1);
    EXPECT_EQ(g_status_text.str(), "One unused package removed");
    std::multiset<std::pair<std::string, std::string>> after;
    for (const auto& [e, c] : components())
        after.insert({c->refDesignator.str(), c->package_name().str()});
    EXPECT_EQ(after, footprints);

    // Documentation beside the program is missing here: said so, nothing opened.
    opened_urls.clear();
    run_menu_item(k_cmd_components_documentation);
    EXPECT_NE(g_last_error_text.str().find("Components in CAM Software.pdf"), std::string::npos);
    EXPECT_TRUE(opened_urls.empty());
}

} // namespace
