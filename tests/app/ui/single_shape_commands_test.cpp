// Special Modules > Convert Drawn Pads by example, from the menu: a layer holds an L-shaped
// drawn pad (a region with a small flash in one arm) in four orientations and a few other
// elements. Single Shape with rotations replaces every copy of the framed model by one flash at
// its centre (the 90 and 270 degree copies by the rotated twin of the new D code), as one undo
// step that Undo takes back; Highlight selects the copies and inserts nothing; Autorecord stores
// the model as a shape file that Load puts back; Store and Load write and read a shape file;
// the parameters file round-trips through its menu items and a bad file keeps the library; the
// Conversion Library runs a shape-file entry; a frame without elements is refused. A real pad
// layer turned into polygons gets its pads back from one framed pad. The automation members
// check their arguments.
#include "real_app_env.h"

#include "app/dialogs/CPropertySheet.h"
#include "app/draw_to_flash_commands.h"
#include "app/draw_to_flash_members.h"
#include "app/polygon_merge_commands.h"
#include "chosen_file_driver.h"
#include "database/DCODE_TABLE.h"
#include "database/element_items.h"
#include "database/selection_moves.h"
#include "fabrication/single_shape.h"
#include "fabrication/ui/CDToFSheet.h"
#include "foundation/messages.h"
#include "foundation/units.h"
#include "job_elements.h"
#include "member_call.h"
#include "view/VIEW_OVERLAYS.h"
#include "view/selection_state.h"
#include "view/view_window_ops.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QTimer>

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <vector>

namespace {

namespace fs = std::filesystem;

// One L (40 x 30 mil, arms 10 mil wide) with a 10 mil flash in its upright arm, turned by q
// quarter turns about its corner and put at (ox, oy) mil; Gerber 2.4 inch coordinates.
std::string l_shape(int ox, int oy, int q) {
    auto turn = [q](int x, int y) {
        for (int i = 0; i < q; ++i) {
            const int t = x;
            x = -y;
            y = t;
        }
        return std::pair{x, y};
    };
    auto at = [&](int x, int y) {
        auto [tx, ty] = turn(x, y);
        char text[64];
        std::snprintf(text, sizeof text, "X%dY%d", (ox + tx) * 10, (oy + ty) * 10);
        return std::string(text);
    };
    const int points[][2] = {{0, 0}, {40, 0}, {40, 10}, {10, 10}, {10, 30}, {0, 30}, {0, 0}};
    std::string out = "G36*\n" + at(0, 0) + "D02*\n";
    for (int i = 1; i < 7; ++i)
        out += at(points[i][0], points[i][1]) + "D01*\n";
    out += "G37*\nD11*\n" + at(5, 20) + "D03*\n";
    return out;
}

// The L's extent centre (20, 15) turned with it, in mil.
std::pair<int, int> l_centre(int ox, int oy, int q) {
    int x = 20, y = 15;
    for (int i = 0; i < q; ++i) {
        const int t = x;
        x = -y;
        y = t;
    }
    return {ox + x, oy + y};
}

const int k_origins[4][2] = {{100, 100}, {300, 100}, {500, 100}, {700, 300}};

std::string l_layer() {
    std::string text = "%FSLAX24Y24*%\n%MOIN*%\n%ADD10C,0.010*%\n%ADD11C,0.010*%\n"
                       "%ADD12R,0.020X0.020*%\n%LPD*%\nG01*\n";
    for (int q = 0; q < 4; ++q)
        text += l_shape(k_origins[q][0], k_origins[q][1], q);
    // Other elements: a square flash, a trace and a lone flash of the model's D code.
    text += "D12*\nX9000Y1000D03*\nD10*\nX9000Y3000D02*\nX9500Y3000D01*\nD11*\nX9000Y5000D03*\n"
            "M02*\n";
    return text;
}

struct FLASHES {
    std::map<std::pair<int, int>, int> at; // position (mil) -> D-code number
    int selected = 0;
    int polygons = 0;
};

FLASHES layer_flashes(int layer) {
    FLASHES out;
    const double mil = db_units_per(1);
    for (int t = 0; t < 2; ++t)
        for (const SUBLAYER* s = ELEMENT_TABLES[t].layers[layer].head; s; s = s->next)
            for (const REGION* r = s->first; r; r = r->next)
                for (const ITEM_LINK* i = r->first_item(); i; i = i->next) {
                    if (r->kind == KIND_POLYGON)
                        ++out.polygons;
                    if (r->kind != KIND_PAD)
                        continue;
                    const lPOINT p = static_cast<const PAD_ITEM*>(i)->pos;
                    out.at[{int(std::lround(p.x / mil)), int(std::lround(p.y / mil))}] =
                        g_dcode_table.entries[r->slot].number;
                    out.selected += t;
                }
    return out;
}

std::string file_text(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

class SingleShapeCommandsTest : public RealAppEnv {
protected:
    void SetUp() override {
        RealAppEnv::SetUp();
        // Message boxes (a refused value's message) are closed as a user would.
        QObject::connect(&closer_, &QTimer::timeout, [] {
            if (QWidget* modal = QApplication::activeModalWidget())
                if (!dynamic_cast<QDialog*>(modal) || modal->inherits("QMessageBox"))
                    modal->close();
        });
        closer_.start(20);
    }
    QTimer closer_;
    void open_l_layer() {
        open_layer(l_layer());
        ASSERT_FALSE(HasFatalFailure());
        frame_model(k_origins[0][0], k_origins[0][1]);
    }
    // A job of one layer read from Gerber text; the layer current, undo on and empty.
    void open_layer(const std::string& gerber) {
        const std::string board = folder.file("l_board");
        fs::create_directories(board);
        std::ofstream(board + "/drawn.gbr") << gerber;
        start({board});
        ASSERT_FALSE(HasFatalFailure());
        for (int l = 1; l <= 255 && layer_ == 0; ++l)
            if (layer_has_data(l))
                layer_ = l;
        ASSERT_GT(layer_, 0);
        g_selection_state.set_current_layer(layer_, false);
        set_undo_memory_limit(k_undo_memory_ceiling);
        clear_undo();
        g_shape_library.clear();
        before_ = elements_any_table();
    }
    // The frame around the first L (a little larger), the cursor at its centre.
    void frame_model(int ox, int oy) {
        const double mil = db_units_per(1);
        auto db = [mil](int v) { return int32_t(std::lround(v * mil)); };
        ASSERT_TRUE(set_frame_rect(lRECT(db(ox - 5), db(oy - 5), db(ox + 45), db(oy + 35))));
        g_view_window.previous_centre = lPOINT{db(ox + 20), db(oy + 15)};
    }
    // Drives the sheet: every page opened, the action and options chosen, then OK.
    void drive_sheet(const char* title, int action, bool rotations, bool rotate_new) {
        g_modal_driver = [=, this](QDialog& dialog) {
            ++sheets_;
            auto& sheet = dynamic_cast<CPropertySheet&>(dialog);
            EXPECT_EQ(sheet.windowTitle().toStdString(), title);
            for (int i = 0; i < sheet.page_count(); ++i)
                sheet.set_active_page(i);
            for (int i = 0; i < sheet.page_count(); ++i) {
                CPropertyPage* page = sheet.page(i);
                if (auto* old = dynamic_cast<COldShapesPage*>(page))
                    old->action()->setCurrentIndex(action);
                if (dynamic_cast<CDToFOptionsPage*>(page)) {
                    static_cast<QCheckBox*>(page->field(CDToFOptionsPage::k_id_rotations))
                        ->setChecked(rotations);
                    static_cast<QCheckBox*>(page->field(CDToFOptionsPage::k_id_dimensions))
                        ->setChecked(true);
                    static_cast<QCheckBox*>(page->field(CDToFOptionsPage::k_id_outlines))
                        ->setChecked(outlines_);
                    static_cast<QRadioButton*>(
                        page->field(filleted_    ? CDToFOptionsPage::k_id_filleted
                                    : rotate_new ? CDToFOptionsPage::k_id_rotated
                                                 : CDToFOptionsPage::k_id_unmodified))
                        ->setChecked(true);
                    auto* tolerance =
                        static_cast<QLineEdit*>(page->field(CDToFOptionsPage::k_id_tolerance));
                    tolerance->setText("-3");
                    sheet.accept();
                    refused_ = sheet.result() != QDialog::Accepted;
                    tolerance->setText(tolerance_);
                }
                if (dynamic_cast<CPadDCodePage*>(page))
                    static_cast<QLineEdit*>(page->field(CPadDCodePage::k_id_dcode))
                        ->setText("301");
            }
            save_ui_capture(&sheet, capture_);
            sheet.accept();
        };
    }
    int layer_ = 0;
    int sheets_ = 0;
    bool outlines_ = false;
    bool filleted_ = false;
    bool refused_ = false;
    const char* capture_ = "single_shape_sheet.png";
    QString tolerance_ = "0";
    std::multiset<std::string> before_;
};

TEST_F(SingleShapeCommandsTest, SingleShapeWithRotationsReplacesEveryCopy) {
    open_l_layer();
    ASSERT_FALSE(HasFatalFailure());
    drive_sheet("Single Shape", k_old_delete, true, true);
    run_menu_item(k_cmd_drawn_pads_single_shape);
    g_modal_driver = nullptr;
    EXPECT_EQ(sheets_, 1);
    EXPECT_TRUE(refused_) << "a negative tolerance keeps the sheet open";
    const FLASHES f = layer_flashes(layer_);
    EXPECT_EQ(f.polygons, 0) << "every L is gone: " << g_last_error_text.GetString();
    int upright = 0, turned = 0;
    for (int q = 0; q < 4; ++q) {
        const auto c = l_centre(k_origins[q][0], k_origins[q][1], q);
        ASSERT_EQ(f.at.count(c), 1u) << "no flash at the L of turn " << q << "; "
                                     << g_status_text.GetString();
        (q % 2 ? turned : upright) = f.at.at(c);
    }
    EXPECT_EQ(upright, 301);
    const APERTURE* a = find_dcode_aperture(upright);
    const APERTURE* b = find_dcode_aperture(turned);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    const double mil = db_units_per(1);
    EXPECT_EQ(std::lround(a->x / mil), 40);
    EXPECT_EQ(std::lround(a->y / mil), 30);
    EXPECT_EQ(b->x, a->y) << "the turned copies get the rotated twin";
    EXPECT_EQ(b->y, a->x);
    EXPECT_EQ(f.at.count({900, 100}), 1u) << "the other flashes stay";
    EXPECT_EQ(f.at.count({900, 500}), 1u);
    EXPECT_EQ(f.at.size(), 6u);
    EXPECT_EQ(g_run_found_count, 4);
    save_ui_capture(app->main_frame(), "single_shape_done.png");
    run_menu_item(57643); // Edit > Undo
    EXPECT_EQ(elements_any_table(), before_);
    // The working entry keeps its new D code and its old shape text.
    ASSERT_FALSE(g_shape_library.empty());
    EXPECT_STREQ(g_shape_library[0].old_shape.GetString(), "?");
    EXPECT_STREQ(g_shape_library[0].new_shape.GetString(), "D301");
}

TEST_F(SingleShapeCommandsTest, HighlightSelectsTheCopiesAndInsertsNothing) {
    open_l_layer();
    ASSERT_FALSE(HasFatalFailure());
    drive_sheet("Single Shape", k_old_highlight, true, false);
    run_menu_item(k_cmd_drawn_pads_single_shape);
    g_modal_driver = nullptr;
    EXPECT_EQ(elements_any_table(), before_) << "nothing inserted, nothing deleted";
    int selected_polygons = 0, selected_pads = 0;
    for (const SUBLAYER* s = ELEMENT_TABLES[1].layers[layer_].head; s; s = s->next)
        for (const REGION* r = s->first; r; r = r->next)
            for (const ITEM_LINK* i = r->first_item(); i; i = i->next)
                (r->kind == KIND_POLYGON ? selected_polygons : selected_pads) += 1;
    EXPECT_EQ(selected_polygons, 4);
    EXPECT_EQ(selected_pads, 4) << "the flashes of the four L's, not the lone one";
}

TEST_F(SingleShapeCommandsTest, AutorecordThenLoadGivesTheShapeBack) {
    open_l_layer();
    ASSERT_FALSE(HasFatalFailure());
    DTOF_PARAMS p = dtof_params();
    p.options = k_dtof_auto_centres | k_dtof_rotations;
    set_dtof_params(p);
    g_shape_library = {{0, "D10", "D11", 1}, {0, "", "?", 1}};
    run_menu_item(k_cmd_drawn_pads_autorecord);
    ASSERT_EQ(g_shape_library.size(), 2u);
    const std::string name = g_shape_library[1].old_shape.GetString();
    EXPECT_EQ(name, "04000300.R") << g_last_error_text.GetString();
    EXPECT_STREQ(g_shape_library[1].new_shape.GetString(), "D501");
    EXPECT_EQ(g_shape_library[1].count, 4u);
    EXPECT_EQ(elements_any_table(), before_) << "Autorecord only highlights";
    const std::string shape = std::string(shape_file_folder().GetString()) + "/" + name;
    ASSERT_TRUE(fs::is_regular_file(shape));
    // Load puts the model at the cursor of an empty spot: one more L there.
    select_all(false);
    g_view_window.previous_centre = lPOINT{int32_t(std::lround(1200 * db_units_per(1))),
                                           int32_t(std::lround(1215 * db_units_per(1)))};
    int dialogs = 0;
    run_with_chosen_file(app->main_frame(), k_cmd_drawn_pads_load_shape, shape, &dialogs);
    EXPECT_EQ(dialogs, 1);
    const FLASHES f = layer_flashes(layer_);
    EXPECT_EQ(f.polygons, 5);
    EXPECT_EQ(f.at.count({1185, 1220}), 1u) << "the model's flash, moved with it";
    // Its elements are the same shape: Single Shape framed there finds all five.
    frame_model(1180, 1200);
    g_shape_library.clear();
    drive_sheet("Single Shape", k_old_highlight, true, false);
    run_menu_item(k_cmd_drawn_pads_single_shape);
    g_modal_driver = nullptr;
    EXPECT_EQ(g_run_found_count, 5);
}

// Flashes in Gerber text: the operation code 3 after a coordinate ("D3*" or "D03*"; D codes that
// select apertures start at 10).
size_t flash_count(const std::string& text) {
    size_t n = 0;
    for (const char* op : {"D3*", "D03*"})
        for (size_t at = text.find(op); at != std::string::npos; at = text.find(op, at + 1))
            n += at > 0 && std::isdigit(static_cast<unsigned char>(text[at - 1]));
    return n;
}

TEST_F(SingleShapeCommandsTest, StoreAndLoadAShapeFile) {
    open_l_layer();
    ASSERT_FALSE(HasFatalFailure());
    const std::string shape = folder.file("stored.gbr");
    int dialogs = 0;
    run_with_chosen_file(app->main_frame(), k_cmd_drawn_pads_store_shape, shape, &dialogs);
    EXPECT_EQ(dialogs, 1);
    ASSERT_TRUE(fs::is_regular_file(shape));
    const std::string text = file_text(shape);
    EXPECT_NE(text.find("G36*"), std::string::npos);
    EXPECT_EQ(flash_count(text), 1u) << "only what is inside the frame: the L and its flash\n"
                                     << text;
    // Loaded at another cursor and stored again from a frame there: the same file.
    g_view_window.previous_centre = lPOINT{int32_t(std::lround(1220 * db_units_per(1))),
                                           int32_t(std::lround(1215 * db_units_per(1)))};
    run_with_chosen_file(app->main_frame(), k_cmd_drawn_pads_load_shape, shape, &dialogs);
    frame_model(1200, 1200);
    const std::string again = folder.file("again.gbr");
    run_with_chosen_file(app->main_frame(), k_cmd_drawn_pads_store_shape, again, &dialogs);
    EXPECT_EQ(file_text(again), text);
}

TEST_F(SingleShapeCommandsTest, ParametersFileFromTheMenu) {
    open_l_layer();
    ASSERT_FALSE(HasFatalFailure());
    g_shape_library = {{0, "D10", "D11", 1}, {0, "shape.R", "D12", 0}};
    const std::string saved = folder.file("params.snv");
    int dialogs = 0;
    run_with_chosen_file(app->main_frame(), k_cmd_drawn_pads_save_parameters, saved, &dialogs);
    ASSERT_TRUE(fs::is_regular_file(saved)) << g_last_error_text.GetString();
    EXPECT_EQ(std::string(g_status_text.GetString()),
              "Drawn Pads environment saved to '" + saved + "'");
    g_shape_library.clear();
    run_with_chosen_file(app->main_frame(), k_cmd_drawn_pads_restore_parameters, saved, &dialogs);
    ASSERT_EQ(g_shape_library.size(), 2u);
    EXPECT_STREQ(g_shape_library[1].old_shape.GetString(), "shape.R");
    const std::string again = folder.file("again.snv");
    run_with_chosen_file(app->main_frame(), k_cmd_drawn_pads_save_parameters, again, &dialogs);
    EXPECT_EQ(file_text(again), file_text(saved));
    // A bad file: error 33, the library stays.
    const std::string bad = folder.file("bad.snv");
    std::ofstream(bad) << "[BRANTLEY Drawn Pads Environment V3\n3\nD10,D11\n";
    g_last_error_code = 0;
    run_with_chosen_file(app->main_frame(), k_cmd_drawn_pads_restore_parameters, bad, &dialogs);
    EXPECT_EQ(g_last_error_code, 33);
    EXPECT_EQ(g_shape_library.size(), 2u);
    EXPECT_EQ(dialogs, 4);
}

TEST_F(SingleShapeCommandsTest, ConversionLibraryRunsAShapeFileEntry) {
    open_l_layer();
    ASSERT_FALSE(HasFatalFailure());
    // The model as a shape file of the library folder.
    ELEMENT_COUNTS counts;
    const std::string shape = std::string(shape_file_folder().GetString()) + "/ell.gbr";
    ASSERT_TRUE(write_shape_file(shape.c_str(), true, counts));
    g_shape_library.clear();
    capture_ = "conversion_library_sheet.png";
    g_modal_driver = [&](QDialog& dialog) {
        ++sheets_;
        auto& sheet = dynamic_cast<CPropertySheet&>(dialog);
        EXPECT_EQ(sheet.windowTitle().toStdString(), "Drawn Pads");
        for (int i = 0; i < sheet.page_count(); ++i)
            sheet.set_active_page(i);
        CDToFShapesPage* library = nullptr;
        for (int i = 0; i < sheet.page_count(); ++i)
            if (auto* p = dynamic_cast<CDToFShapesPage*>(sheet.page(i)))
                library = p;
        ASSERT_NE(library, nullptr);
        // Add two rows, delete the second, edit the first.
        library->list()->on_command(CDtofShapesList::k_cmd_add);
        library->list()->on_command(CDtofShapesList::k_cmd_add);
        EXPECT_EQ(library->list()->topLevelItem(0)->text(2).toStdString(), "ON");
        library->list()->topLevelItem(1)->setSelected(true);
        library->list()->on_command(CDtofShapesList::k_cmd_delete);
        EXPECT_EQ(g_shape_library.size(), 1u);
        g_shape_library[0].old_shape = "ell.gbr";
        g_shape_library[0].new_shape = "D12";
        library->list()->show_row(0);
        save_ui_capture(&sheet, capture_);
        sheet.accept();
    };
    run_menu_item(k_cmd_drawn_pads_library);
    g_modal_driver = nullptr;
    EXPECT_EQ(sheets_, 1);
    const FLASHES f = layer_flashes(layer_);
    EXPECT_EQ(f.polygons, 3) << "only the upright L matches without rotations; "
                             << g_status_text.GetString() << g_last_error_text.GetString();
    const auto c = l_centre(k_origins[0][0], k_origins[0][1], 0);
    ASSERT_EQ(f.at.count(c), 1u);
    EXPECT_EQ(f.at.at(c), 12);
    EXPECT_EQ(g_shape_library[0].count, 1u);
    run_menu_item(57643);
    EXPECT_EQ(elements_any_table(), before_);
}

TEST_F(SingleShapeCommandsTest, RefusalsSaySoAndChangeNothing) {
    open_l_layer();
    ASSERT_FALSE(HasFatalFailure());
    // An empty frame.
    frame_model(2000, 2000);
    drive_sheet("Single Shape", k_old_delete, false, false);
    g_last_error_code = 0;
    run_menu_item(k_cmd_drawn_pads_single_shape);
    g_modal_driver = nullptr;
    EXPECT_EQ(g_last_error_code, 109);
    EXPECT_EQ(elements_any_table(), before_);
    // An empty library for the library run.
    g_shape_library.clear();
    EXPECT_FALSE(run_library_conversion());
    EXPECT_STREQ(g_last_error_text.GetString(), "No entries in library");
    // An entry whose shape file is missing.
    g_shape_library = {{0, "missing.gbr", "D12", 1}};
    EXPECT_FALSE(run_library_conversion());
    EXPECT_NE(std::string(g_last_error_text.GetString()).find("missing.gbr"), std::string::npos);
    EXPECT_EQ(elements_any_table(), before_);
}

// A real pad layer (the orcad example's top soldermask, whose rectangular pads are flashed)
// turned into polygons: one pad framed finds every pad of its aperture and puts a flash at its
// place.
TEST_F(SingleShapeCommandsTest, RealPadLayerFromOneFramedPad) {
    const std::string board = folder.file("mask_only");
    fs::create_directories(board);
    const std::string mask = QUILLON_TESTDATA_DIR "/gerbv/example/orcad/rs232_cm.smt";
    ASSERT_TRUE(fs::is_regular_file(mask)) << mask;
    fs::copy(mask, board + "/rs232_cm.smt");
    start({board});
    ASSERT_FALSE(HasFatalFailure());
    int layer = 0;
    for (int l = 1; l <= 255 && layer == 0; ++l)
        if (layer_has_data(l))
            layer = l;
    ASSERT_GT(layer, 0);
    g_selection_state.set_current_layer(layer, false);
    // The most frequent flash aperture, and one pad of it.
    std::map<int, std::vector<lPOINT>> by_slot;
    for (int t = 0; t < 2; ++t)
        for (const SUBLAYER* s = ELEMENT_TABLES[t].layers[layer].head; s; s = s->next)
            for (const REGION* r = s->first; r; r = r->next)
                for (const ITEM_LINK* i = r->first_item(); i; i = i->next)
                    if (r->kind == KIND_PAD)
                        by_slot[r->slot].push_back(static_cast<const PAD_ITEM*>(i)->pos);
    // Square and rectangular pads (the most frequent of them) become polygons of straight edges.
    int slot = -1;
    for (const auto& [s, points] : by_slot) {
        const int shape = g_dcode_table.entries[s].aperture.shape;
        if ((shape == k_shape_square || shape == k_shape_rectangle) &&
            (slot < 0 || points.size() > by_slot[slot].size()))
            slot = s;
    }
    ASSERT_GE(slot, 0);
    const std::vector<lPOINT> pads = by_slot[slot];
    ASSERT_GT(pads.size(), 4u);
    const APERTURE aperture = g_dcode_table.entries[slot].aperture;
    select_all(true);
    run_menu_item(k_cmd_convert_to_polygons);
    select_all(false);
    set_undo_memory_limit(k_undo_memory_ceiling);
    clear_undo();
    const auto drawn = elements_any_table();
    const lPOINT model = pads.front();
    const lRECT box = aperture.bounding_box(true);
    ASSERT_TRUE(set_frame_rect(lRECT(model.x + box.xmin - 50, model.y + box.ymin - 50,
                                     model.x + box.xmax + 50, model.y + box.ymax + 50)));
    g_view_window.previous_centre = model;
    g_shape_library.clear();
    tolerance_ = "0.1 mil";
    drive_sheet("Single Shape", k_old_delete, false, false);
    run_menu_item(k_cmd_drawn_pads_single_shape);
    g_modal_driver = nullptr;
    // A pad that overlapped a neighbour became one polygon with it; all others are found.
    int found = 0;
    std::vector<lPOINT> made;
    for (const SUBLAYER* s = ELEMENT_TABLES[1].layers[layer].head; s; s = s->next)
        for (const REGION* r = s->first; r; r = r->next)
            for (const ITEM_LINK* i = r->first_item(); i; i = i->next)
                if (r->kind == KIND_PAD)
                    made.push_back(static_cast<const PAD_ITEM*>(i)->pos);
    for (const lPOINT& p : pads)
        for (const lPOINT& m : made)
            if (std::abs(m.x - p.x) <= 2 && std::abs(m.y - p.y) <= 2) {
                ++found;
                break;
            }
    EXPECT_GE(found * 10, int(pads.size()) * 9)
        << found << " of " << pads.size() << "; " << g_status_text.GetString();
    EXPECT_EQ(int(made.size()), g_run_found_count);
    save_ui_capture(app->main_frame(), "single_shape_real_layer.png");
    run_menu_item(57643);
    EXPECT_EQ(elements_any_table(), drawn);
}

// Drawn pads found by their outlines: a 40 x 30 mil rectangle drawn with D10 (outline and two
// fill strokes) is the model; copies whose insides are filled otherwise, or not at all, match
// by their outline and lose everything drawn like the model inside their new pad; a trace that
// leaves the pad, a stroke of another D code and a 40 x 40 outline stay. With rotations the copy
// turned by 90 degrees is found too.
std::string drawn_rect(int ox, int oy, int q, int w, int h, const std::vector<int>& fills) {
    auto at = [&](int x, int y) {
        for (int i = 0; i < q; ++i) {
            const int t = x;
            x = -y;
            y = t;
        }
        char text[64];
        std::snprintf(text, sizeof text, "X%dY%d", (ox + x) * 10, (oy + y) * 10);
        return std::string(text);
    };
    std::string out;
    auto seg = [&](int x1, int y1, int x2, int y2) {
        out += at(x1, y1) + "D02*\n" + at(x2, y2) + "D01*\n";
    };
    seg(0, 0, w, 0);
    seg(w, 0, w, h);
    seg(w, h, 0, h);
    seg(0, h, 0, 0);
    for (int y : fills)
        seg(5, y, w - 5, y);
    return out;
}

std::string outline_layer() {
    std::string text =
        "%FSLAX24Y24*%\n%MOIN*%\n%ADD10C,0.010*%\n%ADD12C,0.005*%\n%LPD*%\nG01*\nD10*\n";
    text += drawn_rect(100, 100, 0, 40, 30, {10, 20});      // the model
    text += drawn_rect(300, 100, 0, 40, 30, {8, 15, 22});   // filled otherwise
    text += drawn_rect(500, 100, 1, 40, 30, {10, 20});      // the model turned
    text += drawn_rect(700, 100, 0, 40, 30, {});            // not filled
    text += drawn_rect(900, 100, 0, 40, 40, {10, 20});      // another size
    text += "X3400Y1150D02*\nX4000Y1150D01*\n";             // leaves the copy at 300, 100
    text += "D12*\nX3100Y1050D02*\nX3300Y1050D01*\nM02*\n"; // inside it, another D code
    return text;
}

struct KIND_COUNTS {
    int pads = 0, traces = 0;
};
KIND_COUNTS layer_kinds(int layer) {
    KIND_COUNTS out;
    for (int t = 0; t < 2; ++t)
        for (const SUBLAYER* s = ELEMENT_TABLES[t].layers[layer].head; s; s = s->next)
            for (const REGION* r = s->first; r; r = r->next)
                for (const ITEM_LINK* i = r->first_item(); i; i = i->next)
                    (r->kind == KIND_PAD ? out.pads : out.traces) += r->kind <= KIND_TRACE;
    return out;
}

struct OUTLINE_CASE {
    const char* name;
    bool outlines;
    bool rotations;
    std::vector<std::pair<int, int>> flashes; // centres (mil) of the copies found
    int traces_left;
};

class OutlinesOnly : public SingleShapeCommandsTest,
                     public ::testing::WithParamInterface<OUTLINE_CASE> {};

TEST_P(OutlinesOnly, FindsCopiesByTheirOutlines) {
    const OUTLINE_CASE& c = GetParam();
    open_layer(outline_layer());
    ASSERT_FALSE(HasFatalFailure());
    frame_model(100, 100);
    outlines_ = c.outlines;
    drive_sheet("Single Shape", k_old_delete, c.rotations, false);
    run_menu_item(k_cmd_drawn_pads_single_shape);
    g_modal_driver = nullptr;
    EXPECT_EQ(g_run_found_count, int(c.flashes.size()))
        << g_status_text.GetString() << " / " << g_last_error_text.GetString();
    const FLASHES f = layer_flashes(layer_);
    EXPECT_EQ(f.at.size(), c.flashes.size());
    for (const auto& centre : c.flashes)
        EXPECT_EQ(f.at.count(centre), 1u) << centre.first << ", " << centre.second;
    EXPECT_EQ(layer_kinds(layer_).traces, c.traces_left);
    run_menu_item(57643); // Edit > Undo
    EXPECT_EQ(elements_any_table(), before_);
}

// Traces left: the 40 x 40 pad's six, the leaving trace and the other D code's stroke (8), plus
// the copies not found (the turned one 6, the one filled otherwise 7, the empty one 4).
INSTANTIATE_TEST_SUITE_P(
    DrawToFlash, OutlinesOnly,
    ::testing::Values(
        OUTLINE_CASE{"OutlinesAndRotations",
                     true,
                     true,
                     {{120, 115}, {320, 115}, {485, 120}, {720, 115}},
                     8},
        OUTLINE_CASE{"OutlinesUnturned", true, false, {{120, 115}, {320, 115}, {720, 115}}, 14},
        OUTLINE_CASE{"WholeShapeWithRotations", false, true, {{120, 115}, {485, 120}}, 19},
        OUTLINE_CASE{"WholeShapeUnturned", false, false, {{120, 115}}, 25}),
    [](const ::testing::TestParamInfo<OUTLINE_CASE>& info) { return info.param.name; });

// Filleted new shapes: every trace that touches a pad of the old D code gets a pad of the new
// D code half that trace's width inside the pad from where it meets it (round pads and squares
// by their circle, rectangles as oblongs); pads without traces are left alone.
std::string fillet_layer() {
    return "%FSLAX24Y24*%\n%MOIN*%\n%ADD10C,0.010*%\n%ADD11C,0.020*%\n%ADD20C,0.060*%\n"
           "%ADD21R,0.060X0.040*%\n%ADD30C,0.020*%\n%LPD*%\nG01*\n"
           "D20*\nX10000Y10000D03*\nX13000Y10000D03*\nX10000Y15000D03*\n"
           "D21*\nX20000Y10000D03*\n"
           "D10*\nX10000Y10000D02*\nX13000Y10000D01*\nX10000Y10000D02*\nX10000Y13000D01*\n"
           "X20000Y10000D02*\nX22000Y10000D01*\n"
           "D11*\nX13000Y10000D02*\nX13000Y7000D01*\nM02*\n";
}

struct FILLET_CASE {
    const char* name;
    const char* old_shape;
    int action;
    int found;
    std::vector<std::pair<int, int>> fillets;  // new D30 pads (mil)
    std::vector<std::pair<int, int>> old_left; // pads of the old D code left
};

class FilletedNewShapes : public SingleShapeCommandsTest,
                          public ::testing::WithParamInterface<FILLET_CASE> {};

TEST_P(FilletedNewShapes, PutTheNewPadWhereEachTraceMeetsAnOldPad) {
    const FILLET_CASE& c = GetParam();
    open_layer(fillet_layer());
    ASSERT_FALSE(HasFatalFailure());
    g_shape_library = {{0, c.old_shape, "D30", 1}};
    filleted_ = true;
    drive_sheet("Drawn Pads", c.action, false, true);
    run_menu_item(k_cmd_drawn_pads_library);
    g_modal_driver = nullptr;
    EXPECT_EQ(sheets_, 1);
    EXPECT_EQ(dtof_params().options & (k_dtof_rotate_new | k_dtof_filleted),
              k_dtof_rotate_new | k_dtof_filleted);
    EXPECT_EQ(g_run_found_count, c.found)
        << g_status_text.GetString() << " / " << g_last_error_text.GetString();
    const FLASHES f = layer_flashes(layer_);
    std::vector<std::pair<int, int>> fillets, old_left;
    const int old_number = std::atoi(c.old_shape + 1);
    for (const auto& [at, number] : f.at) {
        if (number == 30)
            fillets.push_back(at);
        else if (number == old_number)
            old_left.push_back(at);
    }
    EXPECT_EQ(fillets, c.fillets);
    EXPECT_EQ(old_left, c.old_left);
    EXPECT_EQ(layer_kinds(layer_).traces, 4) << "the traces stay";
    run_menu_item(57643); // Edit > Undo
    EXPECT_EQ(elements_any_table(), before_);
}

INSTANTIATE_TEST_SUITE_P(
    DrawToFlash, FilletedNewShapes,
    ::testing::Values(
        FILLET_CASE{"RoundPadsKept",
                    "D20",
                    k_old_keep,
                    2,
                    {{1000, 1030}, {1030, 1000}, {1270, 1000}, {1300, 970}},
                    {{1000, 1000}, {1000, 1500}, {1300, 1000}}},
        FILLET_CASE{"RoundPadsDeleted",
                    "D20",
                    k_old_delete,
                    2,
                    {{1000, 1030}, {1030, 1000}, {1270, 1000}, {1300, 970}},
                    {{1000, 1500}}},
        FILLET_CASE{"RectangleAsOblong", "D21", k_old_keep, 1, {{2030, 1000}}, {{2000, 1000}}}),
    [](const ::testing::TestParamInfo<FILLET_CASE>& info) { return info.param.name; });

// The members check their arguments before anything changes.
TEST_F(SingleShapeCommandsTest, AutomationMembersCheckTheirArguments) {
    open_l_layer();
    ASSERT_FALSE(HasFatalFailure());
    install_draw_to_flash_members();
    struct CALL {
        const char* member;
        std::vector<nlohmann::json> args;
        int error; // 0 accepted
    };
    const CALL calls[] = {
        {"AddToDrawnPadsLibrary", {"../outside.gbr, D12"}, 136},
        {"AddToDrawnPadsLibrary", {"/abs/name.gbr, D12"}, 136},
        {"AddToDrawnPadsLibrary", {"D10, sub/dir"}, 136},
        {"AddToDrawnPadsLibrary", {"D10, D3"}, 136},
        {"AddToDrawnPadsLibrary", {"D10, D12"}, 0},
        {"DrawnPadsSetupDCode", {3, 1}, 18},
        {"DrawnPadsSetupDCode", {250, 0}, 0},
        {"DrawnPadsSetupOldShapes", {"Sideways", 3}, 136},
        {"DrawnPadsSetupOldShapes", {"transfer", 7}, 0},
        {"DrawnPadsSetupOptions", {0x24, -1.0}, 136},
        {"DrawnPadsSetupOptions", {0x25, 0.001}, 0},
    };
    const DTOF_PARAMS start = dtof_params();
    for (const CALL& c : calls) {
        SCOPED_TRACE(std::string(c.member) + " " + c.args[0].dump());
        g_last_error_code = 0;
        call_member(c.member, c.args);
        EXPECT_EQ(g_last_error_code, c.error);
    }
    ASSERT_EQ(g_shape_library.size(), 1u) << "only the good entry was added";
    EXPECT_STREQ(g_shape_library[0].old_shape.GetString(), "D10");
    const DTOF_PARAMS p = dtof_params();
    EXPECT_EQ(p.pad_dcode, 250);
    EXPECT_EQ(p.pad_dcode_choice, 0);
    EXPECT_EQ(p.action, k_old_transfer);
    EXPECT_EQ(p.transfer_layer, 7);
    EXPECT_EQ(p.options, uint8_t(0x24 | (start.options & 1))) << "bit 0 keeps its value";
    EXPECT_EQ(std::lround(p.tolerance / db_units_per(1)), 1);
    // A layer outside 1..255 changes nothing.
    call_member("DrawnPadsSetupOldShapes", {"Keep", 0});
    EXPECT_EQ(dtof_params().action, k_old_transfer);
    // An empty text empties the library; the library run then refuses.
    call_member("AddToDrawnPadsLibrary", {""});
    EXPECT_TRUE(g_shape_library.empty());
    call_member("DrawnPadsFromLibrary", {});
    EXPECT_STREQ(g_last_error_text.GetString(), "No entries in library");
    // DrawnPads runs Single Shape on the framed model.
    set_dtof_params(DTOF_PARAMS{});
    call_member("DrawnPads", {0, 0, 0});
    EXPECT_EQ(g_run_found_count, 1) << "the upright L only";
    EXPECT_EQ(elements_any_table().size() + 1, before_.size())
        << "the L and its flash became one flash";
}

// Each row opens its sheet or file dialog from its menu item; Cancel changes nothing.
TEST_F(SingleShapeCommandsTest, EachRowOpensItsDialog) {
    open_l_layer();
    ASSERT_FALSE(HasFatalFailure());
    struct ROW {
        unsigned id;
        const char* capture;
    };
    const ROW rows[] = {{k_cmd_drawn_pads_library, "dtof_row_library.png"},
                        {k_cmd_drawn_pads_single_shape, "dtof_row_single_shape.png"},
                        {k_cmd_drawn_pads_store_shape, "dtof_row_store.png"},
                        {k_cmd_drawn_pads_load_shape, "dtof_row_load.png"},
                        {k_cmd_drawn_pads_save_parameters, "dtof_row_save_parameters.png"},
                        {k_cmd_drawn_pads_restore_parameters, "dtof_row_restore_parameters.png"}};
    for (const ROW& row : rows) {
        SCOPED_TRACE(row.id);
        int opened = 0;
        g_modal_driver = [&](QDialog& dialog) {
            ++opened;
            save_ui_capture(&dialog, row.capture);
            dialog.reject();
        };
        run_menu_item(row.id);
        g_modal_driver = nullptr;
        EXPECT_EQ(opened, 1);
        EXPECT_EQ(elements_any_table(), before_);
    }
    // Autorecord has no dialog: it records the framed model at once.
    run_menu_item(k_cmd_drawn_pads_autorecord);
    EXPECT_NE(std::string(g_status_text.GetString()).find("Recorded as shape"), std::string::npos)
        << g_status_text.GetString() << " / " << g_last_error_text.GetString();
    save_ui_capture(app->main_frame(), "dtof_row_autorecord.png");
}

} // namespace
