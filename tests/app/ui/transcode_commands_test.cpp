// The transcoding rows of the main menu on a real board opened through the program: Setup >
// Unique Shapes... refuses a tolerance that is no dimension and stays open, then merges the
// board's equal apertures, which Edit > Undo gives back; Edit > Edit Selection > Transcode...
// (Ctrl+T) moves the selection onto the D code typed in its prompt, also undone whole; Convert
// Circles To Pads flashes a selected circle; Special Modules > Pads To Holes then Holes To Pads
// on the board's busiest layer give back the same pads. Edit > Edit Selection > Scale... and
// Swell... refuse bad values and stay open, then resize the selected layer; the saved job reopens
// with the result and Undo gives back the D codes and elements.
#include "real_app_env.h"
#include "support/job_image_bytes.h"

#include "app/dialogs/CExchangeDialog.h"
#include "app/job_saving.h"
#include "database/DCODE_TABLE.h"
#include "database/EL_PLACE.h"
#include "database/LAYER_CHOOSER_BASE.h"
#include "database/element_insert.h"
#include "database/element_items.h"
#include "database/selection_moves.h"
#include "database/undo_recording.h"
#include "editing/scale_swell.h"
#include "editing/ui/CEditScale.h"
#include "editing/ui/CSwellDlg.h"
#include "layers_dcodes/transcode_target.h"
#include "layers_dcodes/ui/CTranscodeDCDlg.h"
#include "layers_dcodes/ui/CLayersListDialog.h"
#include "layers_dcodes/ui/CUniqueShapesDlg.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QTimer>

#include <map>

namespace {

namespace fs = std::filesystem;

const std::string k_ekf2 = QUILLON_TESTDATA_DIR "/gerbv/example/ekf2";

class TranscodeCommandsTest : public RealAppEnv {
protected:
    void open_board() {
        const std::string board = folder.file("ekf2");
        fs::copy(k_ekf2, board);
        start({board});
        if (HasFatalFailure())
            return;
        ASSERT_GT(ELEMENT_TABLES[0].highest_layer, 1) << "the board did not open";
        set_undo_memory_limit(k_undo_memory_ceiling);
        clear_undo();
        // Boxes that a refused field shows are closed as they appear.
        QObject::connect(&closer_, &QTimer::timeout, [] {
            if (QWidget* modal = QApplication::activeModalWidget())
                modal->close();
        });
        closer_.start(20);
    }
    static std::vector<std::pair<int, std::string>> table_image() {
        std::vector<std::pair<int, std::string>> out;
        for_each_dcode(
            [&](DIX_DESC& e) { out.emplace_back(e.number, e.aperture.describe().str()); });
        return out;
    }
    // Runs a menu row whose dialog `fill` sets up (the title checked), then OK; the number of
    // dialogs opened.
    template <class D, class F> int run_dialog_command(unsigned id, const char* title, F fill) {
        int opened = 0;
        g_modal_driver = [&](QDialog& dialog) {
            ++opened;
            auto& d = dynamic_cast<D&>(dialog);
            EXPECT_EQ(d.windowTitle().toStdString(), title);
            fill(d);
            d.accept();
            EXPECT_EQ(d.result(), QDialog::Accepted);
        };
        run_menu_item(id);
        g_modal_driver = nullptr;
        return opened;
    }
    QTimer closer_;
};

// Every pad of a layer as "x,y aperture", sorted: the same pads whatever their D-code numbers.
std::vector<std::string> layer_pads(int layer) {
    std::vector<std::string> out;
    for (int t = 0; t < 2; ++t)
        for (SUBLAYER* s = ELEMENT_TABLES[t].layers[layer].head; s; s = s->next)
            for (REGION* r = s->first; r; r = r->next)
                if (r->kind == KIND_PAD)
                    for (ITEM_LINK* i = r->first_item(); i; i = i->next) {
                        const auto* p = static_cast<PAD_ITEM*>(i);
                        const APERTURE* a = aperture_of_slot(r->slot);
                        out.push_back(std::to_string(p->pos.x) + "," + std::to_string(p->pos.y) +
                                      " " + (a ? a->describe().str() : std::string("-")));
                    }
    std::sort(out.begin(), out.end());
    return out;
}

// The shape letter of the D code of every pad of a layer, as one text of counts per letter.
std::string pad_shapes(int layer) {
    std::map<int, int> counts;
    for (int t = 0; t < 2; ++t)
        for (SUBLAYER* s = ELEMENT_TABLES[t].layers[layer].head; s; s = s->next)
            for (REGION* r = s->first; r; r = r->next)
                if (r->kind == KIND_PAD)
                    if (const APERTURE* a = aperture_of_slot(r->slot))
                        counts[a->shape] += r->item_count();
    std::string text;
    for (const auto& [shape, n] : counts)
        text += std::string(1, shape_letter(shape)) + std::to_string(n) + " ";
    return text;
}

TEST_F(TranscodeCommandsTest, UniqueShapesRefusesABadToleranceThenMergesAndIsUndone) {
    open_board();
    ASSERT_FALSE(HasFatalFailure());
    const auto before = table_image();
    const std::string counts = job_kind_counts();
    const std::vector<uint8_t> job_before = job_image_bytes();
    int opened = 0;
    g_modal_driver = [&](QDialog& dialog) {
        ++opened;
        auto& d = dynamic_cast<CUniqueShapesDlg&>(dialog);
        EXPECT_EQ(d.windowTitle().toStdString(), "Similar Shapes Consolidation");
        QLineEdit* tolerance = d.edit(CUniqueShapesDlg::k_id_tolerance);
        ASSERT_NE(tolerance, nullptr);
        tolerance->setText("-5 mil");
        d.accept();
        EXPECT_NE(d.result(), QDialog::Accepted) << "the dialog stays open";
        EXPECT_EQ(tolerance->selectedText(), tolerance->text()) << "on its field";
        tolerance->setText("0");
        d.accept();
        EXPECT_EQ(d.result(), QDialog::Accepted);
    };
    run_menu_item(32950); // Setup > Unique Shapes...
    EXPECT_EQ(opened, 1);
    EXPECT_LT(table_image().size(), before.size());
    EXPECT_NE(std::string(g_status_text.GetString()).find("transcoded"), std::string::npos)
        << g_status_text.GetString();
    EXPECT_EQ(job_kind_counts(), counts);
    const std::vector<uint8_t> job_merged = job_image_bytes();
    g_modal_driver = nullptr;
    run_menu_item(57643); // Edit > Undo
    EXPECT_EQ(table_image(), before);
    EXPECT_EQ(job_kind_counts(), counts);
    EXPECT_TRUE(job_image_bytes() == job_before) << "Undo gives back the job byte for byte";
    // Again through the menu: the same merged job, and Undo the same job as at first.
    g_modal_driver = [&](QDialog& dialog) {
        dynamic_cast<CUniqueShapesDlg&>(dialog)
            .edit(CUniqueShapesDlg::k_id_tolerance)
            ->setText("0");
        dialog.accept();
    };
    run_menu_item(32950);
    g_modal_driver = nullptr;
    EXPECT_TRUE(job_image_bytes() == job_merged) << "the merge again gives the merged job";
    run_menu_item(57643);
    EXPECT_TRUE(job_image_bytes() == job_before);
}

TEST_F(TranscodeCommandsTest, CtrlTMovesTheSelectionOntoTheTypedDcode) {
    open_board();
    ASSERT_FALSE(HasFatalFailure());
    QAction* item = app->main_frame()->action(32835);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->shortcut().toString().toStdString(), "Ctrl+T");
    ASSERT_GT(select_layers(LAYER_CHOOSER_BASE::range_of(1, 1), false), 0);
    const int64_t selected = layer_kind_counts_both(1, false).total();
    ASSERT_EQ(find_dcode(9000), nullptr);
    g_modal_driver = [&](QDialog& dialog) {
        auto& d = dynamic_cast<CTranscodeDCDlg&>(dialog);
        EXPECT_EQ(d.windowTitle().toStdString(), "Transcode Selection to D Code");
        // 3 is no D-code number: the dialog stays open on the field.
        d.edit(CTranscodeDCDlg::k_id_number)->setText("3");
        d.accept();
        EXPECT_NE(d.result(), QDialog::Accepted);
        d.edit(CTranscodeDCDlg::k_id_number)->setText("9000");
        d.accept();
    };
    run_menu_item(32835);
    EXPECT_EQ(g_transcode_last_target, 9000);
    g_modal_driver = nullptr;
    const DIX_DESC* target = find_dcode(9000);
    ASSERT_NE(target, nullptr);
    EXPECT_TRUE(target->is_used());
    EXPECT_NE(std::string(g_status_text.GetString()).find("transcoded to D9000"), std::string::npos)
        << g_status_text.GetString();
    EXPECT_EQ(layer_kind_counts_both(1, false).total(), selected);
    run_menu_item(57643); // Edit > Undo
    target = find_dcode(9000);
    EXPECT_TRUE(target == nullptr || !target->is_used());
}

TEST_F(TranscodeCommandsTest, ConvertCirclesFlashesTheSelectedCircle) {
    open_board();
    ASSERT_FALSE(HasFatalFailure());
    const int slot = dcode_slot_of(first_dcode_number());
    EL_PLACE{1, 1, 1}.add_region(KIND_ARC, slot);
    ASSERT_TRUE(add_arc_item(lARC::make_circle(lPOINT(0, 0), 50000)));
    ELEMENT_TABLES[1].raise_highest(1);
    const std::string counts = job_kind_counts();
    run_menu_item(33871); // Edit > Edit Selection > Special > Convert Circles To Pads...
    EXPECT_STREQ(g_status_text.GetString(), "One circle converted");
    int pads = 0;
    for (SUBLAYER* s = ELEMENT_TABLES[1].layers[1].head; s; s = s->next)
        for (REGION* r = s->first; r; r = r->next) {
            EXPECT_EQ(r->kind, KIND_PAD);
            pads += r->item_count();
        }
    EXPECT_EQ(pads, 1) << "the new pad is the selection";
    run_menu_item(57643); // Edit > Undo
    EXPECT_EQ(job_kind_counts(), counts);
}

TEST_F(TranscodeCommandsTest, PadsToHolesAndBackGiveTheSamePads) {
    open_board();
    ASSERT_FALSE(HasFatalFailure());
    int layer = 0;
    size_t most = 0;
    for (int l = 1; l <= ELEMENT_TABLES[0].highest_layer; ++l)
        if (layer_pads(l).size() > most) {
            most = layer_pads(l).size();
            layer = l;
        }
    ASSERT_GT(layer, 0);
    const auto before = layer_pads(layer);
    const std::string shapes_before = pad_shapes(layer);
    ASSERT_NE(shapes_before.find('C'), std::string::npos) << "a layer with round pads";
    auto pick_layer = [&](QDialog& dialog) {
        auto& d = dynamic_cast<CLayersListDialog&>(dialog);
        LAYER_CHOOSER_BASE set;
        set.set(layer, true);
        d.choose(set);
        d.accept();
    };
    // The selection is what is transcoded: with nothing selected nothing changes.
    g_modal_driver = pick_layer;
    run_menu_item(33786); // Special Modules > Pads To Holes...
    EXPECT_EQ(pad_shapes(layer), shapes_before);
    ASSERT_GT(select_layers(LAYER_CHOOSER_BASE::range_of(layer, layer), false), 0);
    g_modal_driver = pick_layer;
    run_menu_item(33786);
    // Round pads with a hole stay round: their drill would lose the hole.
    EXPECT_NE(pad_shapes(layer).find('N'), std::string::npos) << pad_shapes(layer);
    g_modal_driver = pick_layer;
    run_menu_item(33860); // Special Modules > Holes To Pads...
    g_modal_driver = nullptr;
    EXPECT_EQ(layer_pads(layer), before);
}

// The first pad of the lowest layer with pads (either table); the layer goes to *layer.
lPOINT first_pad(int* layer) {
    for (int l = 1; l <= 255; ++l)
        for (int t = 0; t < 2; ++t)
            for (SUBLAYER* s = ELEMENT_TABLES[t].layers[l].head; s; s = s->next)
                for (REGION* r = s->first; r; r = r->next)
                    if (r->kind == KIND_PAD && r->first_item()) {
                        *layer = l;
                        return static_cast<PAD_ITEM*>(r->first_item())->pos;
                    }
    return lPOINT::invalid();
}

// Refuses `bad` in the field (the dialog stays open on it), then puts `good` there.
template <class D> void refuse_then_accept(D& d, int id, const char* bad, const char* good) {
    QLineEdit* edit = d.edit(id);
    ASSERT_NE(edit, nullptr) << id;
    edit->setText(bad);
    d.accept();
    EXPECT_NE(d.result(), QDialog::Accepted) << bad << ": the dialog stays open";
    EXPECT_EQ(edit->selectedText(), edit->text()) << "on its field";
    edit->setText(good);
}

TEST_F(TranscodeCommandsTest, SwellRefusesBadValuesThenGrowsTheLayerAndIsUndone) {
    open_board();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_GT(select_layers(LAYER_CHOOSER_BASE::range_of(1, 1), false), 0);
    const auto table_before = table_image();
    const std::string counts = job_kind_counts();
    const auto groups_before = layer_dcode_signature();
    // Edit > Edit Selection > Swell...
    EXPECT_EQ(run_dialog_command<CSwellDlg>(
                  33261, "Swell Selection",
                  [](CSwellDlg& d) {
                      refuse_then_accept(d, CSwellDlg::k_id_amount, "99999999 inch", "2 mil");
                      refuse_then_accept(d, CSwellDlg::k_id_amount, "5 %x", "2 mil");
                      refuse_then_accept(d, CSwellDlg::k_id_range, "400-300", "300-400");
                  }),
              1);
    const std::string status = g_status_text.GetString();
    EXPECT_NE(status.find("swelled by 2"), std::string::npos) << status;
    EXPECT_NE(table_image(), table_before);
    EXPECT_EQ(job_kind_counts(), counts);
    const auto table_after = table_image();
    const std::string saved = folder.file("swelled.bin");
    ASSERT_TRUE(save_job_to_file(saved.c_str()));

    run_menu_item(57643); // Edit > Undo
    EXPECT_EQ(table_image(), table_before);
    EXPECT_EQ(layer_dcode_signature(), groups_before);

    stop();
    start({saved});
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(job_kind_counts(), counts);
    for (const auto& [number, text] : table_after)
        if (const DIX_DESC* e = find_dcode(number); e && e->is_used())
            EXPECT_EQ(e->aperture.describe().str(), text) << "D" << number;
}

TEST_F(TranscodeCommandsTest, ScaleRefusesBadFactorsThenDoublesAboutTheOriginAndIsUndone) {
    open_board();
    ASSERT_FALSE(HasFatalFailure());
    int layer = 0;
    const lPOINT pad = first_pad(&layer);
    ASSERT_FALSE(pad.is_invalid());
    ASSERT_GT(select_layers(LAYER_CHOOSER_BASE::range_of(layer, layer), false), 0);
    const auto table_before = table_image();
    const std::string counts = job_kind_counts();
    const auto groups_before = layer_dcode_signature();
    // Edit > Edit Selection > Scale...
    EXPECT_EQ(
        run_dialog_command<CEditScale>(
            32865, "Scale Dimensions of Selected Elements ",
            [](CEditScale& d) {
                refuse_then_accept(d, CEditScale::k_id_x, "0", "2");
                refuse_then_accept(d, CEditScale::k_id_y, "-1", "2");
                refuse_then_accept(d, CEditScale::k_id_range, "x", "200-250");
                static_cast<QRadioButton*>(d.field(CEditScale::k_id_origin))->setChecked(true);
            }),
        1);
    const std::string status = g_status_text.GetString();
    EXPECT_NE(status.find("scaled by 2"), std::string::npos) << status;
    EXPECT_EQ(g_scale_params.origin_mode, 2);
    EXPECT_EQ(table_image(), table_before) << "the D codes were not asked to follow";
    EXPECT_EQ(job_kind_counts(), counts);
    bool doubled = false;
    for (SUBLAYER* s = ELEMENT_TABLES[1].layers[layer].head; s; s = s->next)
        for (REGION* r = s->first; r; r = r->next)
            if (r->kind == KIND_PAD)
                for (ITEM_LINK* i = r->first_item(); i; i = i->next)
                    doubled =
                        doubled || static_cast<PAD_ITEM*>(i)->pos == lPOINT(pad.x * 2, pad.y * 2);
    EXPECT_TRUE(doubled) << "the pad at " << pad.x << "," << pad.y << " moved to twice that";
    run_menu_item(57643); // Edit > Undo
    EXPECT_EQ(layer_dcode_signature(), groups_before);
    EXPECT_EQ(first_pad(&layer), pad);
}

} // namespace
