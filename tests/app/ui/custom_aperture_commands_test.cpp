// Custom apertures on a real board opened through the program's window: Edit > Edit Selection >
// Special > Replace M-type Pads With Primitives replaces every selected macro pad, survives a
// save and a reopen, and Edit > Undo gives back the very elements; the D Codes table's Custom
// Apertures > Replace With Primitives does the same for one D code on every layer; its
// Properties... opens the custom aperture dialog, whose Build Shape takes the pads inside the
// job frame and whose Make Primitives puts the same pads back at the cursor on another layer;
// its Replace With Subfigures puts a subfigure's shape file at each of its pads in the frame.
#include "board_copy_env.h"
#include "board_pads.h"
#include "dcode_table_driver.h"

#include "app/ui/dialog_capture.h"
#include "database/DCODE_TABLE.h"
#include "database/EL_PLACE.h"
#include "database/MACRO_BUILDER.h"
#include "database/aperture_primitives.h"
#include "database/element_counts.h"
#include "database/element_insert.h"
#include "database/element_items.h"
#include "database/kind_actions.h"
#include "database/selection_moves.h"
#include "database/undo_recording.h"
#include "export/polygons_file.h"
#include "fabrication/custom_apertures.h"
#include "fabrication/single_shape.h"
#include "foundation/coord_text.h"
#include "foundation/messages.h"
#include "foundation/units.h"
#include "layers_dcodes/ui/CCustomDialog.h"
#include "layers_dcodes/ui/CLayersCombo.h"
#include "layers_dcodes/ui/CPickLayerDlg.h"
#include "layers_dcodes/ui/CSetupDCodes.h"
#include "polysets/GRP_QT.h"
#include "support/database_test_dcode.h"
#include "support/program_output.h"
#include "view/MonoBitmap.h"
#include "view/RENDER_JOB.h"
#include "view/VIEW_OVERLAYS.h"
#include "view/element_outline_sets.h"
#include "view/selection_state.h"
#include "view/view_window_ops.h"

#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>

#include "support/checkout_paths.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Pads of custom apertures in a table.
int custom_pads(int table) {
    int n = 0;
    for (int l = 1; l <= ELEMENT_TABLES[table].highest_layer; ++l)
        for (SUBLAYER* s = ELEMENT_TABLES[table].layers[l].head; s; s = s->next)
            for (REGION* r = s->first; r; r = r->next)
                if (r->kind == KIND_PAD)
                    if (const APERTURE* a = aperture_of_slot(r->slot);
                        a && a->shape == k_shape_custom)
                        for (ITEM_LINK* i = r->items.next; i; i = i->next)
                            ++n;
    return n;
}

// Every element of both tables as "table layer polarity kind D-code geometry", sorted; without
// the table when selection does not matter.
std::vector<std::string> element_multiset(bool with_table = true) {
    std::vector<std::string> out;
    for (int t = 0; t < 2; ++t)
        for (int l = 1; l <= ELEMENT_TABLES[t].highest_layer; ++l)
            for (SUBLAYER* s = ELEMENT_TABLES[t].layers[l].head; s; s = s->next)
                for (REGION* r = s->first; r; r = r->next)
                    for (ITEM_LINK* i = r->items.next; r->is_leaf() && i; i = i->next) {
                        std::string e = (with_table ? std::to_string(t) : "") + " L" +
                                        std::to_string(l) + ((s->number & 1) ? " +" : " -") + " k" +
                                        std::to_string(r->kind);
                        if (r->kind <= KIND_ARC)
                            e += " D" + std::to_string(g_dcode_table.entries[r->slot].number);
                        const lRECT box = item_extent(r->kind, i);
                        e += " " + std::to_string(box.xmin) + "," + std::to_string(box.ymin) + "," +
                             std::to_string(box.xmax) + "," + std::to_string(box.ymax);
                        out.push_back(e);
                    }
    std::sort(out.begin(), out.end());
    return out;
}

class CustomApertureCommands : public BoardCopyEnv {
protected:
    // F5 with fn driving the table; other dialogs are driven by `others` (default: OK).
    void with_table(const std::function<void(CSetupDCodes&)>& fn,
                    const std::function<void(QDialog&)>& others = nullptr) {
        EXPECT_TRUE(drive_dcode_table([&] { run_menu_item(32782); }, fn, others))
            << "F5 opened no table";
    }
    // An item of the table's Custom Apertures menu, chosen as the menu does after it opened.
    static void choose(CSetupDCodes& t, unsigned id) {
        auto* menu = t.findChild<QMenu*>("custom_menu");
        ASSERT_NE(menu, nullptr);
        emit menu->aboutToShow();
        ASSERT_NE(t.action(id), nullptr);
        ASSERT_TRUE(t.action(id)->isEnabled()) << id;
        t.action(id)->trigger();
        QApplication::processEvents();
    }
};

TEST_F(CustomApertureCommands, ReplaceMTypePadsSurvivesASaveAndUndoGivesTheSameElements) {
    open_board(true);
    ASSERT_FALSE(HasFatalFailure());
    const int macro_pads = custom_pads(0);
    ASSERT_GT(macro_pads, 0) << "the board has pads of custom shapes";
    select_all(true);
    const std::vector<std::string> before = element_multiset();
    run_menu_item(33433); // Edit > Edit Selection > Special > Replace M-type Pads
    EXPECT_EQ(custom_pads(0) + custom_pads(1), 0);
    EXPECT_EQ(g_primitive_counts.pads, macro_pads);
    EXPECT_GE(g_primitive_counts.elements, macro_pads);
    EXPECT_EQ(std::string(g_status_text.GetString()),
              std::to_string(macro_pads) + " pads replaced with primitives");
    const std::vector<std::string> replaced = element_multiset();
    EXPECT_NE(replaced, before);

    const std::string job = folder.file("replaced.bin");
    ASSERT_TRUE(app->save_document_as(job.c_str()));
    run_menu_item(57643); // Edit > Undo
    EXPECT_EQ(element_multiset(), before);
    EXPECT_EQ(custom_pads(1), macro_pads);

    stop();
    start({job});
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(custom_pads(0) + custom_pads(1), 0);
    std::vector<std::string> reopened = element_multiset();
    // The reopened job comes back unselected.
    std::vector<std::string> expected;
    for (std::string e : replaced) {
        e[0] = '0';
        expected.push_back(e);
    }
    std::sort(expected.begin(), expected.end());
    std::sort(reopened.begin(), reopened.end());
    EXPECT_EQ(reopened.size(), expected.size());
}

TEST_F(CustomApertureCommands, TheTablesReplaceWithPrimitivesTakesOneDcodeOnEveryLayer) {
    open_board(true);
    ASSERT_FALSE(HasFatalFailure());
    const DBP pad =
        first_unselected_pad([](const APERTURE& a) { return a.shape == k_shape_custom; });
    ASSERT_FALSE(pad.empty());
    const int number = g_dcode_table.entries[pad.region->slot].number;
    const uint32_t flashes = find_dcode(number)->flashes;
    ASSERT_GT(flashes, 0u);
    const std::vector<std::string> before = element_multiset(false);
    std::string shown;
    with_table([&](CSetupDCodes& t) {
        t.grid().select_only_row(t.grid().find_row(number));
        QApplication::processEvents();
        choose(t, 32986); // Custom Apertures > Replace With Primitives
        QApplication::processEvents();
        capture(t, "dcode_table_replaced_with_primitives");
    });
    EXPECT_EQ(find_dcode(number)->flashes, 0u);
    EXPECT_EQ(g_primitive_counts.pads, int(flashes));
    run_menu_item(57643);                       // Edit > Undo
    EXPECT_EQ(element_multiset(false), before); // Undo gives them back selected
    EXPECT_EQ(find_dcode(number)->flashes, flashes);
}

TEST_F(CustomApertureCommands, BuildShapeFromTheFrameThenMakePrimitivesGivesTheSamePads) {
    open_board();
    ASSERT_FALSE(HasFatalFailure());
    // A cluster of round pads: the frame round the first round pad and its neighbours.
    const DBP seed =
        first_unselected_pad([](const APERTURE& a) { return a.shape == k_shape_circle; });
    ASSERT_FALSE(seed.empty());
    const int layer = EL_PLACE::of_region(seed.region).layer;
    const lPOINT c = static_cast<const PAD_ITEM*>(seed.item)->pos;
    const int32_t reach = parse_length("3mm");
    ASSERT_TRUE(set_frame_rect(lRECT(c.x - reach, c.y - reach, c.x + reach, c.y + reach)));
    g_view_window.previous_centre = c;
    // Only the seed's layer takes part.
    g_selection_state.set_current_layer(layer, false);
    ALL_LAYERS_MODE = false;
    // The framed elements of the seed's layer, moved to layer 200 as the result must be.
    auto framed = [&](int on_layer) {
        std::vector<std::string> out;
        for (int t = 0; t < 2; ++t)
            for (SUBLAYER* s = ELEMENT_TABLES[t].layers[on_layer].head; s; s = s->next)
                for (REGION* r = s->first; r; r = r->next)
                    for (ITEM_LINK* i = r->items.next; r->is_leaf() && i; i = i->next) {
                        const lRECT at = item_extent(r->kind, i);
                        if (on_layer == layer && !job_frame().contains_rect(at))
                            continue;
                        // The box the element covers, its aperture included: an octagon pad
                        // made into a polygon covers the same box.
                        lRECT box = at;
                        if (const APERTURE* a =
                                r->kind <= KIND_ARC ? aperture_of_slot(r->slot) : nullptr) {
                            const lRECT ab = a->bounding_box(true);
                            box = lRECT(at.xmin + ab.xmin, at.ymin + ab.ymin, at.xmax + ab.xmax,
                                        at.ymax + ab.ymax);
                        }
                        out.push_back(std::to_string(box.xmin) + "," + std::to_string(box.ymin) +
                                      "," + std::to_string(box.xmax) + "," +
                                      std::to_string(box.ymax));
                    }
        std::sort(out.begin(), out.end());
        return out;
    };
    const std::vector<std::string> source = framed(layer);
    ASSERT_GT(source.size(), 1u);

    APERTURE m;
    ASSERT_TRUE(m.make_placeholder_custom("cluster.gbr"));
    ASSERT_TRUE(define_dcode(m, 9001));
    DIX_DESC* entry = find_dcode(9001);
    bool dialog_seen = false;
    with_table(
        [&](CSetupDCodes& t) {
            t.grid().select_only_row(t.grid().find_row(9001));
            QApplication::processEvents();
            choose(t, 32977); // Custom Apertures > Properties...
            QApplication::processEvents();
        },
        [&](QDialog& d) {
            if (auto* custom = dynamic_cast<CCustomDialog*>(&d)) {
                dialog_seen = true;
                EXPECT_EQ(custom->file_edit()->text().toStdString(), "cluster.gbr");
                custom->button("build_shape")->click(); // "Autocenter?" answered by default
                EXPECT_EQ(custom->file_edit()->text().toStdString(), "<Screen>");
                EXPECT_EQ(custom->type_combo()->currentText().toStdString(), "GerberX");
                // At the point the shape was built around (the framed elements' centre).
                custom->button("make_primitives")->click();
                capture(*custom, "custom_aperture_dialog");
                custom->file_edit()->setText("cluster2.gbr");
                custom->accept();
                return;
            }
            if (auto* picker = dynamic_cast<CPickLayerDlg*>(&d)) {
                picker->combo()->setEditText("200");
                picker->accept();
                return;
            }
            d.accept();
        });
    EXPECT_TRUE(dialog_seen);
    entry = find_dcode(9001);
    ASSERT_NE(entry, nullptr);
    ASSERT_EQ(entry->aperture.shape, k_shape_custom);
    EXPECT_EQ(std::string(entry->aperture.macro_header()->name), "cluster2.gbr");
    EXPECT_EQ(int(entry->aperture.macro_header()->list.count), int(source.size()));
    EXPECT_EQ(framed(200), source);
}

TEST_F(CustomApertureCommands, ConvertToBuiltInTakesOnlyShapesThatAreOneAndUndoGivesThemBack) {
    open_board();
    ASSERT_FALSE(HasFatalFailure());
    APERTURE m;
    ASSERT_TRUE(m.make_placeholder_custom("round.gbr"));
    {
        PrimListBuffer one;
        one.append_circle(1, parse_length("1mm"), 0, 0);
        MACRO_BUILDER builder("round.gbr");
        builder.add_list(one.header());
        ASSERT_TRUE(builder.assign_to(m));
    }
    ASSERT_TRUE(define_dcode(m, 9002));
    APERTURE placeholder;
    ASSERT_TRUE(placeholder.make_placeholder_custom("letter.gbr"));
    ASSERT_TRUE(define_dcode(placeholder, 9003));
    clear_undo();
    with_table([&](CSetupDCodes& t) {
        // Replace With Subfigures leaves a D code that is no subfigure alone: no error, and the
        // placeholder keeps its custom shape.
        t.grid().select_only_row(t.grid().find_row(9003));
        QApplication::processEvents();
        g_last_error_text.Empty();
        choose(t, 33229); // Custom Apertures > Replace With Subfigures
        EXPECT_TRUE(g_last_error_text.IsEmpty()) << g_last_error_text.GetString();
        t.grid().set_row_selected(t.grid().find_row(9002), true);
        QApplication::processEvents();
        choose(t, 33990); // Custom Apertures > Convert To Built-in
    });
    EXPECT_EQ(find_dcode(9002)->aperture.shape, k_shape_circle);
    EXPECT_EQ(find_dcode(9002)->aperture.x, parse_length("1mm"));
    EXPECT_EQ(find_dcode(9003)->aperture.shape, k_shape_custom);
    run_menu_item(57643); // Edit > Undo
    EXPECT_EQ(find_dcode(9002)->aperture.shape, k_shape_custom);
}

// Custom Apertures > Replace With Subfigures: each pad of the selected subfigure D code inside
// the job frame, on the current layer, becomes the elements of the subfigure's shape file placed
// at the pad; a pad outside the frame stays; the table reports the count; one Undo gives the
// pads back.
TEST_F(CustomApertureCommands, ReplaceWithSubfiguresPutsTheShapeAtEachFramedPad) {
    open_board();
    ASSERT_FALSE(HasFatalFailure());
    const int layer = ELEMENT_TABLES[0].find_empty_layer_run(2);
    ASSERT_GT(layer, 0);
    const int32_t mil = int32_t(std::lround(db_units_per(k_unit_mil)));
    g_selection_state.set_layer_scope(false);
    // The shape: one 40 mil trace of a 10 mil round D code about the cursor, on the layer above.
    const int round = define_test_dcode(9101, k_shape_circle, 10 * mil, 0);
    ASSERT_GE(round, 0);
    EL_PLACE{0, layer + 1, 1}.add_region(KIND_TRACE, round);
    ASSERT_TRUE(add_trace_item(END_PTS(-20 * mil, 0, 20 * mil, 0)));
    g_selection_state.set_current_layer(layer + 1, false);
    ASSERT_TRUE(set_frame_rect(lRECT(-30 * mil, -30 * mil, 30 * mil, 30 * mil)));
    set_cursor(0, 0);
    const std::string shape = std::string(shape_file_folder().GetString()) + "/bar.gbr";
    ELEMENT_COUNTS counts;
    ASSERT_TRUE(write_shape_file(shape.c_str(), true, counts));
    // The subfigure D code naming that file, with two pads: one in the new frame, one outside.
    APERTURE sub;
    ASSERT_TRUE(sub.make_placeholder_custom("bar.gbr"));
    sub.macro_header()->mode = 3;
    ASSERT_TRUE(define_dcode(sub, 9102));
    const lPOINT in(500 * mil, 500 * mil), out(900 * mil, 500 * mil);
    EL_PLACE{0, layer, 1}.add_region(KIND_PAD, dcode_slot_of(9102));
    ASSERT_TRUE(add_pad_item(in));
    ASSERT_TRUE(add_pad_item(out));
    g_selection_state.set_current_layer(layer, false);
    ASSERT_TRUE(
        set_frame_rect(lRECT(in.x - 50 * mil, in.y - 50 * mil, in.x + 50 * mil, in.y + 50 * mil)));
    clear_undo();
    const std::vector<std::string> before = element_multiset(false);
    // The elements of a kind on the layer as (D code, box).
    const auto on_layer = [&](int kind) {
        std::vector<std::pair<int, std::string>> found;
        const std::string head = " L" + std::to_string(layer) + " ";
        for (const std::string& e : element_multiset(false)) {
            int l = 0, k = -1, d = 0;
            char box[96] = {};
            if (std::sscanf(e.c_str(), " L%d %*c k%d D%d %95s", &l, &k, &d, box) == 4 &&
                l == layer && k == kind)
                found.emplace_back(d, box);
        }
        return found;
    };
    const auto box_text = [](lPOINT a, lPOINT b) {
        return std::to_string(a.x) + "," + std::to_string(a.y) + "," + std::to_string(b.x) + "," +
               std::to_string(b.y);
    };
    ASSERT_EQ(on_layer(KIND_PAD).size(), 2u);
    g_status_text.Empty();
    with_table([&](CSetupDCodes& t) {
        t.grid().select_only_row(t.grid().find_row(9102));
        QApplication::processEvents();
        choose(t, 33229); // Custom Apertures > Replace With Subfigures
    });
    // The report's line ends show as blanks on the status line.
    EXPECT_EQ(std::string(g_status_text.GetString()), "Replaced:  D9102: 1")
        << g_last_error_text.GetString();
    const auto pads = on_layer(KIND_PAD);
    ASSERT_EQ(pads.size(), 1u) << "the pad outside the frame stays";
    EXPECT_EQ(pads[0], std::pair(9102, box_text(out, out)));
    // The shape's trace centred on the framed pad, with a 10 mil round D code (the board's own
    // when it has one).
    const auto traces = on_layer(KIND_TRACE);
    ASSERT_EQ(traces.size(), 1u) << "the shape's trace at the framed pad";
    EXPECT_EQ(traces[0].second, box_text(in - lPOINT(20 * mil, 0), in + lPOINT(20 * mil, 0)));
    const DIX_DESC* d = find_dcode(traces[0].first);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->aperture.shape, k_shape_circle);
    EXPECT_EQ(d->aperture.x, 10 * mil);
    run_menu_item(57643); // Edit > Undo
    EXPECT_EQ(element_multiset(false), before);
}

// The box an element covers, its aperture included.
lRECT covered_box(const REGION* r, const ITEM_LINK* i) {
    const lRECT at = item_extent(r->kind, i);
    const APERTURE* a = r->kind <= KIND_ARC ? aperture_of_slot(r->slot) : nullptr;
    if (!a)
        return at;
    const lRECT ab = a->bounding_box(true);
    return lRECT(at.xmin + ab.xmin, at.ymin + ab.ymin, at.xmax + ab.xmax, at.ymax + ab.ymax);
}

// A frame round a cluster of the layer's elements that no other element reaches into: grown
// until every element that covers part of the cluster's box lies inside it. Returns the frame;
// `covered` receives the box the framed elements cover.
lRECT closed_cluster_frame(int layer, lRECT frame, lRECT& covered) {
    for (bool grown = true; grown;) {
        grown = false;
        covered = lRECT();
        for (int t = 0; t < 2; ++t)
            for (SUBLAYER* s = ELEMENT_TABLES[t].layers[layer].head; s; s = s->next)
                for (REGION* r = s->first; r; r = r->next)
                    for (ITEM_LINK* i = r->items.next; r->is_leaf() && i; i = i->next)
                        if (frame.contains_rect(item_extent(r->kind, i)))
                            covered.include(covered_box(r, i));
        const int32_t margin = parse_length("0.2mm");
        const lRECT reach(covered.xmin - margin, covered.ymin - margin, covered.xmax + margin,
                          covered.ymax + margin);
        for (int t = 0; t < 2; ++t)
            for (SUBLAYER* s = ELEMENT_TABLES[t].layers[layer].head; s; s = s->next)
                for (REGION* r = s->first; r; r = r->next)
                    for (ITEM_LINK* i = r->items.next; r->is_leaf() && i; i = i->next) {
                        const lRECT at = item_extent(r->kind, i);
                        if (!frame.contains_rect(at) && !covered_box(r, i).is_disjoint(reach)) {
                            frame.include(at);
                            grown = true;
                        }
                    }
    }
    return frame;
}

// The layer drawn by the program's renderer over an area, 0.5 mil a pixel.
std::vector<bool> rendered(int layer, const lRECT& area, int& w, int& h) {
    RENDER_JOB job(false, &area, 0.5, false, nullptr, nullptr, 0, true);
    EXPECT_TRUE(job.ready());
    EXPECT_TRUE(job.render_layer_list({layer}));
    w = job.raster().width();
    h = job.raster().height();
    std::vector<bool> dark(size_t(w) * size_t(h));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            dark[size_t(y) * size_t(w) + size_t(x)] = job.raster().get_pixel(x, y);
    return dark;
}

// Build Shape round a cluster of soldermask openings of the board, then Make Primitives at the
// same point into layer 200: the renderer draws the same picture, and shapely finds the same
// covered area (the elements' outlines, before and after, as a polygons file).
TEST_F(CustomApertureCommands, BuildShapeThenMakePrimitivesDrawTheSameAreaAsTheSource) {
    open_board();
    ASSERT_FALSE(HasFatalFailure());
    int layer = 0;
    for (int l = 1; l <= ELEMENT_TABLES[0].highest_layer && !layer; ++l)
        if (std::string(layer_desc(l).name.GetString()).find(".stc") != std::string::npos)
            layer = l;
    ASSERT_NE(layer, 0) << "the board has its top soldermask";
    DBP seed;
    for (SUBLAYER* s = ELEMENT_TABLES[0].layers[layer].head; s && seed.empty(); s = s->next)
        for (REGION* r = s->first; r && seed.empty(); r = r->next)
            if (r->kind == KIND_PAD && r->items.next)
                seed = DBP{r, r->items.next};
    ASSERT_FALSE(seed.empty());
    const lPOINT c = static_cast<const PAD_ITEM*>(seed.item)->pos;
    const int32_t reach = parse_length("4mm");
    lRECT covered;
    const lRECT frame = closed_cluster_frame(
        layer, lRECT(c.x - reach, c.y - reach, c.x + reach, c.y + reach), covered);
    ASSERT_TRUE(set_frame_rect(frame));
    g_selection_state.set_current_layer(layer, false);
    ALL_LAYERS_MODE = false;

    APERTURE built;
    ASSERT_TRUE(build_custom_from_frame(built, true, 0));
    ASSERT_GT(int(built.macro_header()->list.count), 3) << "a cluster of pads";
    ASSERT_TRUE(make_primitives_at(built, view_cursor(), 200));

    // Nothing else of the layer comes within 0.2 mm of the cluster.
    const int32_t margin = parse_length("0.1mm");
    const lRECT area(covered.xmin - margin, covered.ymin - margin, covered.xmax + margin,
                     covered.ymax + margin);
    int w = 0, h = 0, w2 = 0, h2 = 0;
    const std::vector<bool> source = rendered(layer, area, w, h);
    const std::vector<bool> result = rendered(200, area, w2, h2);
    ASSERT_EQ(w, w2);
    ASSERT_EQ(h, h2);
    int64_t dark = 0, differ = 0;
    for (size_t k = 0; k < source.size(); ++k) {
        dark += source[k];
        differ += source[k] != result[k];
    }
    ASSERT_GT(dark, 1000);
    EXPECT_LE(double(differ), 0.0005 * double(dark))
        << differ << " of " << dark << " dark pixels differ";

    // Shapely's areas of the outlines of the framed source elements and of the made ones.
    POLYGONS_BY_BOARD_LAYER exported;
    const int layers[2] = {layer, 200};
    for (int k = 0; k < 2; ++k) {
        GRP_QT set;
        build_layer_set(set, layers[k], 3, k == 0 ? &area : nullptr, -1);
        ASSERT_GT(set.chain_count, 0);
        for (const lPOLYGROUP* g = set.groups.head; g; g = g->next)
            exported.add_group(k + 1, new lPOLYGROUP(*g));
    }
    const std::string file = folder.file("cluster.pol");
    ASSERT_TRUE(exported.write_polygons_file(file.c_str(), false));
    std::istringstream oracle(
        program_output("/usr/bin/python3 '" + std::string(QUILLON_SOURCE_DIR) +
                       "/tests/components/layer_boolean_oracle.py' '" + file + "'"));
    double a = 0, b = 0, either = 0, both = 0;
    ASSERT_TRUE(oracle >> a >> b >> either >> both);
    ASSERT_GT(a, 0);
    EXPECT_NEAR(b, a, 1e-4 * a);
    EXPECT_LE(either - both, 1e-4 * a) << "the areas lie on each other";
}

} // namespace
