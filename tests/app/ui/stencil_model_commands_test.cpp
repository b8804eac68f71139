// The model rows of Special Modules > Stencil Apertures over the running program and the 8-bit
// mixtape board (a private copy), offscreen, with pictures of the model dialogs under
// build/tests/ui_captures: three models made from three parts of the paste layer (an 8-pad
// component, a 4-pad component and a windows pad) are saved through Save Existing Model; Load
// Model From File keeps the current model after Cancel and after a file of 30001 bytes, and loads
// the 4-pad model, which Use Existing Model applies to a second import of the paste file (the
// stencil layer); Convert From Library applies the three files to that layer in one undo step,
// each aperture the pad's size reduced by 5 percent a side; the folder is there after a restart.
#include "chosen_file_driver.h"
#include "real_app_env.h"

#include "app/stencil_model_commands.h"
#include "database/DBP.h"
#include "database/element_items.h"
#include "database/selection_moves.h"
#include "gerber_nc_import/import_dispatch.h"
#include "stencil/stencil_apply.h"
#include "stencil/stencil_model.h"
#include "stencil/stencil_model_files.h"
#include "view/selection_engine.h"
#include "view/tool_state.h"

#include <QLineEdit>

#include <cmath>
#include <map>
#include <set>

namespace {

const std::string k_mixtape = QUILLON_TESTDATA_DIR "/tracespace/boards/8bit-mixtape";
constexpr unsigned k_cmd_undo = 57643;

struct PAD_AT {
    REGION* region;
    lPOINT pos;
    lPOINT size; // of the aperture, unrotated
    int slot;
};

class StencilModelCommandsTest : public RealAppEnv {
protected:
    void TearDown() override {
        g_modal_driver = nullptr;
        clear_current_stencil_model();
        RealAppEnv::TearDown();
    }
    static int mil(double inches_thousandths) {
        return int(std::lround(inches_thousandths * g_db_units_per_mil));
    }
    // The unselected pads of a layer whose aperture is w x h mil (within half a mil).
    static std::vector<PAD_AT> pads_sized(int layer, double w, double h) {
        std::vector<PAD_AT> out;
        for (int t = 0; t < 2; ++t)
            for (SUBLAYER* s = ELEMENT_TABLES[t].layers[layer].head; s; s = s->next)
                for (REGION* r = s->first; r; r = r->next) {
                    if (r->kind != KIND_PAD)
                        continue;
                    const DBP first{r, r->first_item()};
                    const APERTURE* a = first.aperture();
                    if (!a)
                        continue;
                    const lPOINT size = a->get_size(false);
                    if (std::abs(size.x - mil(w)) > mil(0.5) ||
                        std::abs(size.y - mil(h)) > mil(0.5))
                        continue;
                    for (ITEM_LINK* i = r->first_item(); i; i = i->next)
                        out.push_back({r, static_cast<PAD_ITEM*>(i)->pos, size, r->slot});
                }
        std::sort(out.begin(), out.end(),
                  [](const PAD_AT& a, const PAD_AT& b) { return a.pos < b.pos; });
        return out;
    }
    // Selects exactly the pads of the layer at the given pads' places with their D codes (a
    // new selection); the groups are found again, since an undo gives new ones.
    static int select_pads(int layer, const std::vector<PAD_AT>& pads) {
        // Deselecting first: elements an undo gave back go to their places then, in groups that
        // may be rebuilt, so the groups are gathered afterwards.
        select_all(false);
        std::set<int> dcode_slots;
        std::set<std::pair<int32_t, int32_t>> at;
        for (const PAD_AT& p : pads) {
            dcode_slots.insert(p.slot);
            at.insert({p.pos.x, p.pos.y});
        }
        std::set<const REGION*> regions;
        for (int t = 0; t < 2; ++t)
            for (SUBLAYER* s = ELEMENT_TABLES[t].layers[layer].head; s; s = s->next)
                for (REGION* r = s->first; r; r = r->next)
                    if (r->kind == KIND_PAD && dcode_slots.count(r->slot))
                        regions.insert(r);
        return select_by_predicates(
            0, [&](const REGION* g) { return regions.count(g) > 0; },
            [&](const DBP& e) {
                const lPOINT p = static_cast<PAD_ITEM*>(e.item)->pos;
                return at.count({p.x, p.y}) > 0;
            });
    }
    // The boxes of the layer's polygons that are not among `old`.
    static std::vector<lRECT> polygon_boxes(int layer, const std::vector<lRECT>& old = {}) {
        std::vector<lRECT> out;
        for (int t = 0; t < 2; ++t)
            for (SUBLAYER* s = ELEMENT_TABLES[t].layers[layer].head; s; s = s->next)
                for (REGION* r = s->first; r; r = r->next)
                    if (r->kind == KIND_POLYGON)
                        for (ITEM_LINK* i = r->first_item(); i; i = i->next)
                            if (const lRECT b = static_cast<POLY_ITEM*>(i)->group.outline()->box;
                                std::find(old.begin(), old.end(), b) == old.end())
                                out.push_back(b);
        return out;
    }
    // The layer's elements, item by item (an undo may group them otherwise): pads by D code and
    // place, other kinds by D code.
    static std::vector<std::string> layer_signature(int layer) {
        std::vector<std::string> out;
        for (int t = 0; t < 2; ++t)
            for (SUBLAYER* s = ELEMENT_TABLES[t].layers[layer].head; s; s = s->next)
                for (REGION* r = s->first; r; r = r->next)
                    for (ITEM_LINK* i = r->first_item(); i; i = i->next) {
                        std::string item =
                            "k" + std::to_string(r->kind) + " s" + std::to_string(r->slot);
                        if (r->kind == KIND_PAD) {
                            const lPOINT p = static_cast<PAD_ITEM*>(i)->pos;
                            item += " " + std::to_string(p.x) + "," + std::to_string(p.y);
                        }
                        out.push_back(item);
                    }
        std::sort(out.begin(), out.end());
        return out;
    }
    // Runs the row with its file dialog answered by `answer` (which may reject it).
    void run_with_dialog(unsigned id, const std::function<void(QFileDialog&)>& answer) {
        int shown = 0;
        g_modal_driver = [&](QDialog& dialog) {
            ++shown;
            auto* files = dynamic_cast<QFileDialog*>(&dialog);
            ASSERT_NE(files, nullptr);
            EXPECT_EQ(files->nameFilters().join(";;").toStdString(), "Stencil Models (*.stmod)");
            answer(*files);
        };
        run_menu_item(id);
        g_modal_driver = nullptr;
        EXPECT_EQ(shown, 1) << id;
    }
    bool enabled(unsigned id) {
        app->main_frame()->update_menu_states();
        return app->main_frame()->action(id)->isEnabled();
    }
};

TEST_F(StencilModelCommandsTest, ThreeModelsSavedLoadedAndAppliedAsALibrary) {
    const std::string board = open_board_copy(k_mixtape, "board");
    ASSERT_FALSE(HasFatalFailure());
    const int paste = layer_named_with_suffix("mixtape.gtp");
    ASSERT_GT(paste, 0);
    const int stencil = ELEMENT_TABLES[0].find_empty_layer_run(1);
    ASSERT_GT(stencil, paste);
    ASSERT_TRUE(import_gerber_file(CString((board + "/mixtape.gtp").c_str()), stencil));
    clear_undo();
    const auto paste_before = layer_signature(paste);
    const auto stencil_before = layer_signature(stencil);
    const std::vector<lRECT> drawn = polygon_boxes(stencil); // the file's own regions
    const std::string models = folder.file("models");
    std::filesystem::create_directory(models);

    // Nothing selected and no model: only Load is open.
    EXPECT_FALSE(enabled(k_cmd_stencil_use_model));
    EXPECT_FALSE(enabled(k_cmd_stencil_save_model));
    EXPECT_TRUE(enabled(k_cmd_stencil_load_model));
    EXPECT_FALSE(enabled(k_cmd_stencil_convert_library));

    // The three parts of the paste layer: an 8-pad part (four 39 x 43 mil pads beside four
    // 31.5 mil squares), the first 4-pad part (55 x 83 mil) and one 197 x 118 mil pad.
    const auto near = [](const PAD_AT& p, double x, double y) {
        return std::abs(p.pos.x - mil(x)) <= mil(2) && std::abs(p.pos.y - mil(y)) <= mil(2);
    };
    std::vector<PAD_AT> eight;
    for (const PAD_AT& p : pads_sized(paste, 39.4, 43.3))
        for (const auto& [x, y] :
             {std::pair{2179.0, 1225.1}, {2279.0, 1225.1}, {2179.0, 1292.0}, {2279.0, 1292.0}})
            if (near(p, x, y))
                eight.push_back(p);
    for (const PAD_AT& p : pads_sized(paste, 31.5, 31.5))
        if (p.pos.x > mil(2100))
            eight.push_back(p);
    std::vector<PAD_AT> four = pads_sized(paste, 55.1, 82.7);
    const std::vector<PAD_AT> big = pads_sized(paste, 196.9, 118.1);
    ASSERT_EQ(eight.size(), 8u);
    ASSERT_EQ(four.size(), 8u);
    ASSERT_EQ(big.size(), 2u);
    four.resize(4); // the four leftmost: one part
    struct PART {
        const char* name;
        int kind;
        std::vector<PAD_AT> pads;
    };
    const PART parts[] = {{"eight", STENCIL_COMPONENT, eight},
                          {"four", STENCIL_COMPONENT, four},
                          {"windows", STENCIL_WINDOWS, {big.front()}}};
    bool captured = false;
    for (const PART& part : parts) {
        ASSERT_EQ(select_pads(paste, part.pads), int(part.pads.size())) << part.name;
        ASSERT_TRUE(generate_from_settings(part.kind, 0))
            << part.name << " " << g_last_error_text.str();
        const std::string path = models + "/" + part.name + ".stmod";
        run_with_dialog(k_cmd_stencil_save_model, [&](QFileDialog& dialog) {
            EXPECT_EQ(dialog.acceptMode(), QFileDialog::AcceptSave);
            if (!captured) {
                save_ui_capture(&dialog, "stencil_save_model.png");
                captured = true;
            }
            choose_file(dialog, path);
        });
        ASSERT_TRUE(std::filesystem::is_regular_file(path)) << path;
        EXPECT_EQ(g_status_text.str(), "Model saved to " + path);
        run_menu_item(k_cmd_undo);
    }
    EXPECT_EQ(layer_signature(paste), paste_before);
    ASSERT_NE(g_current_stencil_model, nullptr);
    EXPECT_EQ(g_current_stencil_model->kind, STENCIL_WINDOWS);

    // Load: Cancel keeps the current model, and so does a file over 30000 bytes. The row ends
    // the active mouse tool first.
    STENCIL_MODEL* kept = g_current_stencil_model.get();
    select_tool(tool_id::distance, 0);
    ASSERT_EQ(g_active_tool.command, tool_id::distance);
    run_with_dialog(k_cmd_stencil_load_model, [&](QFileDialog& dialog) {
        EXPECT_EQ(QDir(dialog.directory()).absolutePath().toStdString(), models)
            << "the dialog starts in the folder of the last model file";
        save_ui_capture(&dialog, "stencil_load_model.png");
        dialog.reject();
    });
    EXPECT_EQ(g_current_stencil_model.get(), kept) << "Cancel keeps the current model";
    EXPECT_EQ(g_active_tool.command, 0u);
    EXPECT_TRUE(enabled(k_cmd_stencil_save_model));
    const std::string big_file = models + "/big.stmod";
    {
        std::string text = read_whole_file(models + "/four.stmod");
        text.resize(30001, ' ');
        std::ofstream(big_file, std::ios::binary) << text;
    }
    run_with_dialog(k_cmd_stencil_load_model,
                    [&](QFileDialog& dialog) { choose_file(dialog, big_file); });
    EXPECT_EQ(g_current_stencil_model.get(), kept);
    EXPECT_EQ(g_last_error_text.str(),
              "Can't read stencil model '" + big_file + "': larger than 30000 bytes");
    run_with_dialog(k_cmd_stencil_load_model,
                    [&](QFileDialog& dialog) { choose_file(dialog, models + "/four.stmod"); });
    ASSERT_NE(g_current_stencil_model, nullptr);
    EXPECT_EQ(g_current_stencil_model->kind, STENCIL_COMPONENT);
    EXPECT_EQ(g_current_stencil_model->pattern.count(), 4);
    EXPECT_EQ(g_status_text.str(), "Model loaded from " + models + "/four.stmod");

    // Use Existing Model on the stencil layer's 4-pad parts: both are converted, in one step.
    ASSERT_EQ(select_pads(stencil, pads_sized(stencil, 55.1, 82.7)), 8);
    run_menu_item(k_cmd_stencil_use_model);
    EXPECT_EQ(g_status_text.str(), "2 components converted");
    EXPECT_EQ(polygon_boxes(stencil, drawn).size(), 8u);
    run_menu_item(k_cmd_undo);
    EXPECT_EQ(layer_signature(stencil), stencil_before);

    // Convert From Library over the whole stencil layer with the three files chosen at once.
    std::map<std::pair<int32_t, int32_t>, lPOINT> pad_sizes; // centre -> aperture size
    for (const auto& sized : {pads_sized(stencil, 39.4, 43.3), pads_sized(stencil, 31.5, 31.5),
                              pads_sized(stencil, 55.1, 82.7)})
        for (const PAD_AT& p : sized)
            pad_sizes[{p.pos.x, p.pos.y}] = p.size;
    const std::vector<PAD_AT> big_pads = pads_sized(stencil, 196.9, 118.1);
    ASSERT_GT(select_layer(0, stencil), 0);
    run_with_dialog(k_cmd_stencil_convert_library, [&](QFileDialog& dialog) {
        EXPECT_EQ(dialog.fileMode(), QFileDialog::ExistingFiles);
        dialog.setDirectory(QString::fromStdString(models));
        auto* name = dialog.findChild<QLineEdit*>("fileNameEdit");
        ASSERT_NE(name, nullptr);
        name->setText("\"windows.stmod\" \"eight.stmod\" \"four.stmod\"");
        save_ui_capture(&dialog, "stencil_convert_library.png");
        static_cast<QDialog&>(dialog).accept();
    });
    EXPECT_EQ(g_current_stencil_model, nullptr) << "the batch clears the current model";
    // The 8-pad part repeats once on the board (the same pads at x 1.899 and 1.999 inch): 2 x 8
    // and 2 x 4 component apertures, and the two big pads split 2 x 2.
    EXPECT_EQ(g_status_text.str(), "32 polygons generated");
    const std::vector<lRECT> boxes = polygon_boxes(stencil, drawn);
    ASSERT_EQ(boxes.size(), 32u);
    int components = 0, windows = 0;
    for (const lRECT& b : boxes) {
        const auto centre = std::make_pair(int32_t((int64_t(b.xmin) + b.xmax) / 2),
                                           int32_t((int64_t(b.ymin) + b.ymax) / 2));
        auto found = pad_sizes.end();
        for (auto it = pad_sizes.begin(); it != pad_sizes.end(); ++it)
            if (std::abs(it->first.first - centre.first) <= 2 &&
                std::abs(it->first.second - centre.second) <= 2)
                found = it;
        if (found != pad_sizes.end()) {
            ++components;
            EXPECT_NEAR(double(b.width()), 0.9 * found->second.x, 3.0);
            EXPECT_NEAR(double(b.height()), 0.9 * found->second.y, 3.0);
            continue;
        }
        // A window lies within its pad.
        bool inside = false;
        for (const PAD_AT& p : big_pads)
            inside |= b.xmin >= p.pos.x - p.size.x / 2 && b.xmax <= p.pos.x + p.size.x / 2 &&
                      b.ymin >= p.pos.y - p.size.y / 2 && b.ymax <= p.pos.y + p.size.y / 2;
        EXPECT_TRUE(inside) << b.xmin << "," << b.ymin;
        windows += inside;
    }
    EXPECT_EQ(components, 24);
    EXPECT_EQ(windows, 8);
    EXPECT_EQ(layer_signature(paste), paste_before) << "the paste layer is never touched";
    save_ui_capture(app->main_frame(), "stencil_library_board.png");
    run_menu_item(k_cmd_undo);
    EXPECT_EQ(layer_signature(stencil), stencil_before) << "the batch is one undo step";

    // The models folder is kept for the next start.
    stop();
    start({});
    ASSERT_FALSE(HasFatalFailure());
    run_with_dialog(k_cmd_stencil_load_model, [&](QFileDialog& dialog) {
        EXPECT_EQ(QDir(dialog.directory()).absolutePath().toStdString(), models);
        dialog.reject();
    });
}

} // namespace
