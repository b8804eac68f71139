// Global draw-to-flash on real pad layers (rs232_cm's soldermasks and top copper, arduino-uno's
// top soldermask, hellboard's front copper). Every flash of the layer is first drawn: the obround
// pads become strokes (O Pads To Traces) or every pad becomes polygons (Convert To Polygons); then
// Special Modules > Convert Drawn Pads > Global... (standalone, standard shapes only) or the same
// engine guided by a second copy of the layer turns the drawn pads back into flashes. Checked: a
// flash at each pad's box centre with the pad's shape and size, one new D code per distinct shape,
// every pad one flash again, gerbv's picture of the layer written back equal to gerbv's picture of
// the source file, and Undo giving back every element and group (after Select > Clear, the saved
// job byte for byte).
#include "real_app_env.h"

#include "app/draw_to_flash_commands.h"
#include "app/polygon_merge_commands.h"
#include "database/DCODE_TABLE.h"
#include "database/element_items.h"
#include "database/selection_moves.h"
#include "export/gerber_export.h"
#include "fabrication/draw_to_flash.h"
#include "fabrication/ui/CDlgDToFGlobal.h"
#include "job_elements.h"
#include "support/job_image_bytes.h"

#include "export/gerbv_render.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QTimer>

#include <cstdlib>
#include <set>
#include <tuple>

namespace {

namespace fs = std::filesystem;

struct FLASH {
    lPOINT at;
    APERTURE aperture;
};

std::vector<FLASH> layer_flashes(int layer) {
    std::vector<FLASH> out;
    for (int t = 0; t < 2; ++t)
        for (const SUBLAYER* s = ELEMENT_TABLES[t].layers[layer].head; s; s = s->next)
            for (const REGION* r = s->first; r; r = r->next)
                if (r->kind == KIND_PAD)
                    for (const ITEM_LINK* i = r->first_item(); i; i = i->next)
                        out.push_back({static_cast<const PAD_ITEM*>(i)->pos,
                                       g_dcode_table.entries[r->slot].aperture});
    return out;
}

// The boxes of the layer's drawn elements (all but flashes), grown by half their aperture.
std::vector<lRECT> drawn_boxes(int layer) {
    std::vector<lRECT> out;
    for (int t = 0; t < 2; ++t)
        for (const SUBLAYER* s = ELEMENT_TABLES[t].layers[layer].head; s; s = s->next)
            for (const REGION* r = s->first; r; r = r->next) {
                if (r->kind == KIND_PAD || !r->is_leaf())
                    continue;
                int32_t grow = 1;
                if (r->slot < k_no_dcode_slot) {
                    const APERTURE& a = g_dcode_table.entries[r->slot].aperture;
                    grow += std::max(a.x, a.y) / 2;
                }
                for (const ITEM_LINK* i = r->first_item(); i; i = i->next) {
                    const lRECT b = item_extent(r->kind, i);
                    if (!b.is_inverted())
                        out.push_back(
                            lRECT(b.xmin - grow, b.ymin - grow, b.xmax + grow, b.ymax + grow));
                }
            }
    return out;
}

// A pad's shape as the catalogue names it: squares and rectangles alike (a square is a
// rectangle with equal sides), obrounds along either axis alike.
std::tuple<int, int32_t, int32_t> shape_key(const APERTURE& a) {
    int kind = a.shape;
    if (kind == k_shape_square || kind == k_shape_rectangle)
        kind = k_shape_rectangle;
    if (kind == k_shape_obround_x)
        kind = k_shape_obround;
    const int32_t y = a.shape == k_shape_circle || a.shape == k_shape_square ? a.x : a.y;
    return {kind, a.x, y};
}

// Half the larger side of a pad: pads closer than the sum of two of these may touch and then
// make one island.
int32_t reach(const APERTURE& a) {
    return std::max(a.x, a.y) / 2 + 1;
}

enum class Drawn { polygons, obround_strokes };

struct CASE {
    const char* name;
    const char* file; // under the shared test data
    Drawn drawn;
    bool guided; // by a second copy of the layer (the soldermask the pads came from)
    // Pads that no other element touches, at least.
    int min_lone = 10;
    // gerbv's pictures agree within 0.1 % of the dark pixels. Not so where the layer keeps
    // drawn elements: gerbv fills strokes, regions and flashes by different pixel rules, so an
    // element drawn in another way moves its edges by a pixel (a difference 2 pixels wide).
    bool same_pixels = true;
    // Whether any island is a pad shape.
    bool converts = true;
};

class DrawToFlashRealBoards : public RealAppEnv, public ::testing::WithParamInterface<CASE> {
protected:
    void SetUp() override {
        RealAppEnv::SetUp();
        ASSERT_EQ(std::system("gerbv --version > /dev/null 2>&1"), 0) << "gerbv is not installed";
        QObject::connect(&closer_, &QTimer::timeout, [] {
            if (QWidget* modal = QApplication::activeModalWidget())
                if (!dynamic_cast<QDialog*>(modal) || modal->inherits("QMessageBox"))
                    modal->close();
        });
        closer_.start(20);
    }

    std::string export_layer(int layer, const std::string& name) {
        GERBER_EXPORT_REQUEST r;
        r.kind = EXPORT_RS274X;
        r.folder = folder.path().string().c_str();
        EXPORT_LAYER l;
        l.layer = layer;
        l.name = name.c_str();
        l.type = 5;
        r.layers = {l};
        r.quiet = true;
        r.settings.time_stamp_header = false;
        const GERBER_EXPORT_RESULT result = export_layers(r);
        EXPECT_TRUE(result.ok) << g_last_error_text.GetString();
        return folder.file(name);
    }

    QTimer closer_;
};

TEST_P(DrawToFlashRealBoards, DrawnPadsBecomeTheFlashesTheyWere) {
    const CASE& c = GetParam();
    const fs::path source = fs::path(QUILLON_TESTDATA_DIR) / c.file;
    const std::string board = folder.file("board");
    fs::create_directories(board);
    fs::copy_file(source, fs::path(board) / source.filename());
    if (c.guided)
        fs::copy_file(source, fs::path(board) / ("guide" + source.extension().string()));
    start({board});
    ASSERT_FALSE(HasFatalFailure());
    int layer = 0, guide = 0;
    for (int l = 1; l <= 255; ++l)
        if (layer_has_data(l)) {
            if (layer_desc(l).name.str().find("guide") != std::string::npos)
                guide = l;
            else if (layer == 0)
                layer = l;
        }
    ASSERT_GT(layer, 0);
    ASSERT_EQ(guide > 0, c.guided);

    const std::vector<FLASH> pads = layer_flashes(layer);
    ASSERT_GT(pads.size(), 20u);
    lRECT box;
    for (int t = 0; t < 2; ++t)
        for (const SUBLAYER* s = ELEMENT_TABLES[t].layers[layer].head; s; s = s->next)
            box.include(region_list_extent(s, true, false));
    const double inch = db_units_per(k_unit_inch);
    auto render = [&](const std::string& path) {
        // gerbv reads numbers in the locale it inherits: the C one, not the program's.
        const char* lc_all = std::getenv("LC_ALL");
        const std::string saved = lc_all ? lc_all : "";
        setenv("LC_ALL", "C", 1);
        RENDERED_IMAGE image = render_with_gerbv(path, path + ".png", 400, box.width() / inch + 0.2,
                                                 box.height() / inch + 0.2, box.xmin / inch - 0.1,
                                                 box.ymin / inch - 0.1);
        if (lc_all)
            setenv("LC_ALL", saved.c_str(), 1);
        else
            unsetenv("LC_ALL");
        return image;
    };
    // gerbv writes its picture beside the file: a copy of the source is rendered.
    const std::string source_copy = folder.file("source" + source.extension().string());
    fs::copy_file(source, source_copy);
    const RENDERED_IMAGE theirs = render(source_copy);
    ASSERT_GT(theirs.dark_count(), 10000);

    // The pads that stand alone (no other pad within reach) and the distinct shapes drawn.
    std::vector<bool> alone(pads.size(), true);
    for (size_t i = 0; i < pads.size(); ++i)
        for (size_t j = i + 1; j < pads.size(); ++j) {
            const int64_t d = reach(pads[i].aperture) + reach(pads[j].aperture);
            if (std::abs(int64_t(pads[i].at.x) - pads[j].at.x) < d &&
                std::abs(int64_t(pads[i].at.y) - pads[j].at.y) < d)
                alone[i] = alone[j] = false;
        }
    // ... and that no drawn element of the file touches.
    const std::vector<lRECT> drawn_in_file = drawn_boxes(layer);
    for (const lRECT& b : drawn_in_file)
        for (size_t i = 0; i < pads.size(); ++i) {
            const int32_t r = reach(pads[i].aperture);
            if (pads[i].at.x + r >= b.xmin && pads[i].at.x - r <= b.xmax &&
                pads[i].at.y + r >= b.ymin && pads[i].at.y - r <= b.ymax)
                alone[i] = false;
        }
    const bool strokes = c.drawn == Drawn::obround_strokes;
    auto drawn = [&](const APERTURE& a) {
        return !strokes || a.shape == k_shape_obround || a.shape == k_shape_obround_x;
    };
    std::set<std::tuple<int, int32_t, int32_t>> shapes;
    bool all_alone = true;
    int drawn_pads = 0;
    for (size_t i = 0; i < pads.size(); ++i)
        if (drawn(pads[i].aperture)) {
            ++drawn_pads;
            shapes.insert(shape_key(pads[i].aperture));
            all_alone = all_alone && alone[i];
        }
    ASSERT_GT(drawn_pads, 0);

    // Draw the pads.
    select_all(true);
    if (guide > 0)
        deselect_layer(guide);
    run_menu_item(strokes ? k_cmd_o_pads_to_traces : k_cmd_convert_to_polygons);
    const size_t left = layer_flashes(layer).size();
    ASSERT_EQ(left, pads.size() - size_t(drawn_pads)) << g_status_text.GetString();
    set_undo_memory_limit(k_undo_memory_ceiling);
    clear_undo();
    // The job as it is saved with nothing selected (Undo gives its elements back selected).
    select_all(false);
    const std::vector<uint8_t> before = job_image_bytes();
    const std::multiset<std::string> before_elements = elements_any_table();
    const std::vector<std::string> before_groups = layer_dcode_signature();
    const int dcodes = g_dcode_table.count;

    // Flash them again: 0.1 mil tolerance and resolution, the file's own step.
    select_all(true);
    if (guide > 0) {
        deselect_layer(guide);
        ASSERT_GT(convert_drawn_pads(guide, 301, 1000, 5000, 300000, 100, 100, 0), 0)
            << g_status_text.GetString() << " / " << g_last_error_text.GetString();
    } else {
        int opened = 0;
        g_modal_driver = [&](QDialog& dialog) {
            ++opened;
            auto& dlg = dynamic_cast<CDlgDToFGlobal&>(dialog);
            dlg.radio(CDlgDToFGlobal::k_id_standalone)->setChecked(true);
            dlg.edit(CDlgDToFGlobal::k_id_from)->setText("5 mil");
            dlg.edit(CDlgDToFGlobal::k_id_to)->setText("300 mil");
            dlg.edit(CDlgDToFGlobal::k_id_tolerance)->setText("0.1 mil");
            dlg.edit(CDlgDToFGlobal::k_id_resolution)->setText("0.1 mil");
            dlg.edit(CDlgDToFGlobal::k_id_start)->setText("301");
            // Standard shapes only: an island that is none stays drawn.
            if (QCheckBox* custom = dlg.check(CDlgDToFGlobal::k_id_custom))
                custom->setChecked(false);
            dlg.accept();
        };
        run_menu_item(k_cmd_drawn_pads_global);
        g_modal_driver = nullptr;
        EXPECT_EQ(opened, 1);
    }
    const std::string status = g_status_text.GetString();
    SCOPED_TRACE(status);
    if (!c.converts) {
        // Every pad meets copper: no island is a pad shape, the run says so and changes nothing.
        EXPECT_EQ(status, "No drawn pads converted");
        EXPECT_EQ(g_dcode_table.count, dcodes);
        EXPECT_EQ(layer_flashes(layer).size(), left);
        select_all(false);
        EXPECT_TRUE(job_image_bytes() == before) << "the job is unchanged";
        return;
    }

    // A flash at each lone pad's centre with its shape and size.
    const std::vector<FLASH> made = layer_flashes(layer);
    int found = 0, lone = 0;
    for (size_t i = 0; i < pads.size(); ++i) {
        if (!alone[i])
            continue;
        ++lone;
        const FLASH& p = pads[i];
        for (const FLASH& m : made)
            if (std::abs(m.at.x - p.at.x) <= 1 && std::abs(m.at.y - p.at.y) <= 1) {
                const auto [k0, x0, y0] = shape_key(p.aperture);
                const auto [k1, x1, y1] = shape_key(m.aperture);
                EXPECT_EQ(k1, k0) << "pad at " << p.at.x << ", " << p.at.y;
                EXPECT_LE(std::abs(x1 - x0), 100) << "pad at " << p.at.x << ", " << p.at.y;
                EXPECT_LE(std::abs(y1 - y0), 100) << "pad at " << p.at.x << ", " << p.at.y;
                ++found;
                break;
            }
    }
    EXPECT_EQ(found, lone);
    EXPECT_GE(lone, c.min_lone);
    // One new D code per distinct shape (pads that touch make custom shapes of their own).
    if (all_alone)
        EXPECT_EQ(g_dcode_table.count - dcodes, int(shapes.size()));
    else if (lone > 0)
        EXPECT_GE(g_dcode_table.count - dcodes, int(shapes.size()) - 1);
    // Where the file draws nothing but its pads, or no pad stands alone, every flash made stands
    // on a pad of the file with that pad's shape.
    if (drawn_in_file.empty() || c.min_lone == 0) {
        int strays = 0;
        for (const FLASH& m : made) {
            bool on_pad = false;
            for (const FLASH& p : pads)
                if (std::abs(m.at.x - p.at.x) <= 1 && std::abs(m.at.y - p.at.y) <= 1 &&
                    std::get<0>(shape_key(p.aperture)) == std::get<0>(shape_key(m.aperture)))
                    on_pad = true;
            strays += on_pad ? 0 : 1;
        }
        EXPECT_EQ(strays, 0);
    }
    // A file of flashes alone gets every pad back as one flash.
    if (drawn_in_file.empty())
        EXPECT_EQ(made.size(), pads.size());

    // gerbv draws the layer written back as it draws the source file.
    const RENDERED_IMAGE ours = render(export_layer(layer, "back.gbr"));
    ASSERT_EQ(ours.width, theirs.width);
    ASSERT_EQ(ours.height, theirs.height);
    const int w = ours.width;
    const auto dark = [w](const RENDERED_IMAGE& image) {
        return [&image, w](int x, int y) { return bool(image.dark[size_t(y) * w + x]); };
    };
    // No shape is missing, added or of another size: no differing blob is wider than 2 pixels.
    EXPECT_EQ(compare_dark(dark(ours), dark(theirs), ours.width, ours.height).wide, 0);
    if (c.same_pixels)
        EXPECT_LT(double(differing_pixels(ours, theirs)), 0.001 * double(theirs.dark_count()))
            << differing_pixels(ours, theirs) << " of " << theirs.dark_count();
    save_ui_capture(app->main_frame(), (std::string("draw_to_flash_") + c.name + ".png").c_str());

    run_menu_item(57643);
    EXPECT_EQ(g_dcode_table.count, dcodes);
    EXPECT_EQ(elements_any_table(), before_elements);
    // Deselected, every element and group is back in its place: the run started with the whole
    // layer selected, and the elements it left alone were deselected by it, so the restored ones
    // join them in the order the layer had before the run.
    run_menu_item(1232); // Select > Clear
    EXPECT_EQ(layer_dcode_signature(), before_groups);
    EXPECT_TRUE(job_image_bytes() == before) << "Undo gives the job back byte for byte";
}

const CASE k_cases[] = {
    {"Rs232SmtPolygons", "gerbv/example/orcad/rs232_cm.smt", Drawn::polygons, false},
    {"Rs232SmtObroundStrokes", "gerbv/example/orcad/rs232_cm.smt", Drawn::obround_strokes, false},
    {"Rs232SmtGuidedBySoldermask", "gerbv/example/orcad/rs232_cm.smt", Drawn::polygons, true},
    {"Rs232BotPolygons", "gerbv/example/orcad/rs232_cm.smb", Drawn::polygons, false},
    // Copper: the pads that traces reach make islands that are no standard shape and stay drawn.
    {"Rs232TopPolygons", "gerbv/example/orcad/rs232_cm.top", Drawn::polygons, false, 0, false},
    // Its own strokes (60 mil round, short) become obround flashes, its octagon macros octagons.
    {"ArduinoTopMaskPolygons", "tracespace/boards/arduino-uno/arduino-uno.stc", Drawn::polygons,
     false, 10, false},
    // Copper where every pad meets a trace or a plane: nothing to convert.
    {"HellboardFrontPolygons", "gerbv/example/hellboard/hellboard.front.gbr", Drawn::polygons,
     false, 0, false, false},
};

INSTANTIATE_TEST_SUITE_P(RealPadLayers, DrawToFlashRealBoards, ::testing::ValuesIn(k_cases),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
