// Select > Special > Off Center Pads in Two Layers and Pads With Plated Holes run from their menu
// rows on the arduino-uno board opened through the program, against shapely (Debian
// python3-shapely, run by pad_selection_oracle.py beside this file): the pads' outlines, positions
// and the plated hits go to the script, which decides each pad from the rules alone; every pad
// it decides firmly must be selected exactly when it says so. The Off Center layer list refuses
// anything but two layers; Approx Duplicate Elements keeps its tolerance.
#include "tests/app/ui/real_app_env.h"

#include "app/comparison_selection_commands.h"
#include "database/APERTURE.h"
#include "database/DBP.h"
#include "database/LAYER_DATA.h"
#include "database/REGION.h"
#include "database/element_items.h"
#include "database/layer_types.h"
#include "geometry/CHORD_PARAMS.h"
#include "geometry/lPOLY.h"
#include "geometry/lPOLYGROUP.h"
#include "layers_dcodes/layer_moves.h"
#include "layers_dcodes/ui/CLayersChooseDialog.h"
#include "layers_dcodes/ui/CLayersCombo.h"
#include "polyops/element_outlines.h"
#include "view/selection_state.h"

#include <QLabel>
#include <QLineEdit>

#include "support/checkout_paths.h"
#include <cstdlib>
#include <iostream>
#include <map>
#include <sstream>

namespace {

// The absolute path picks the system interpreter, the one a distribution's python3-shapely package
// installs for; a python found through PATH, such as one from a virtual environment, may not see
// that module.
const char* const k_python = "/usr/bin/python3";
const std::string k_oracle =
    std::string(QUILLON_SOURCE_DIR) + "/tests/app/ui/pad_selection_oracle.py";

// Each test runs its menu command first, then calls write_pads, run_oracle and compare in that
// order. write_pads fills ids and key_count, and compare needs both to turn the script's numeric
// answers back into pads. Writing after the command is sound because write_pads reads both element
// tables, so a pad is listed whether or not it was selected.
class PadSelectionOracleTest : public RealAppEnv {
protected:
    void SetUp() override {
        RealAppEnv::SetUp();
        // A missing module fails the test instead of skipping it, and the fatal assertion returns
        // before the board is opened.
        ASSERT_EQ(std::system((std::string(k_python) + " -c 'import shapely' 2>/dev/null").c_str()),
                  0)
            << "python3-shapely is not installed (scripts/install-deps.sh)";
        start({k_real_app_board});
    }
    void TearDown() override {
        // The drivers capture locals of the test body by reference, and those are gone by now, so
        // the driver is dropped before the base class tears the program down.
        g_modal_driver = nullptr;
        RealAppEnv::TearDown();
    }

    // Builds a key such as "3:12:1000,-2000" from layer, slot and position. The table is left out,
    // so a pad has the same key selected or not; two pads of one slot at one spot share a key. The
    // item must come from a KIND_PAD region, since the cast is unchecked.
    static std::string key_of(int layer, const REGION& r, const ITEM_LINK* i) {
        const lPOINT p = static_cast<const PAD_ITEM*>(i)->pos;
        return std::to_string(layer) + ":" + std::to_string(r.slot) + ":" + std::to_string(p.x) +
               "," + std::to_string(p.y);
    }

    // Every pad of the layers (both tables) as a "P" line, with its outline as a "G" line when
    // it is one ring of a non-empty aperture on a paint sublayer; keys that repeat are counted.
    void write_pads(std::ostream& out, const std::vector<int>& layers) {
        ELEMENT_OUTLINER outliner;
        CHORD_PARAMS chords;
        chords.mode = 3;
        chords.sagitta = 1;
        for (int layer : layers)
            for (int t = 0; t < 2; ++t)
                for (SUBLAYER* s = ELEMENT_TABLES[t].layers[layer].head; s; s = s->next)
                    for (REGION* r = s->first; r; r = r->next) {
                        if (r->kind != KIND_PAD || !r->is_leaf())
                            continue;
                        const APERTURE* a = aperture_of_slot(r->slot);
                        // A pad that fails this still gets its P line; only the G line is left
                        // out.
                        const bool outlined = a && !s->is_scratch() && a->get_size(true).x > 0 &&
                                              a->get_size(true).y > 0;
                        for (ITEM_LINK* i = r->first_item(); i; i = i->next) {
                            const std::string key = key_of(layer, *r, i);
                            // The next free id is the number of keys so far. With three keys known
                            // a new pad gets 3, while a repeat of the key with id 1 writes another
                            // P line with id 1 and raises its count to 2.
                            const int id = int(ids.size());
                            if (!ids.count(key))
                                ids[key] = id;
                            ++key_count[key];
                            const lPOINT p = static_cast<PAD_ITEM*>(i)->pos;
                            out << "P " << layer << ' ' << ids[key] << ' ' << p.x << ' ' << p.y
                                << '\n';
                            if (!outlined)
                                continue;
                            lPOLYGROUP_CHAIN chain;
                            outliner.add_item(*r, i, lPOINT{0, 0}, chain);
                            // An empty chain, or one with more than one group, cannot be written
                            // as a single ring.
                            if (!chain.head || chain.head->next)
                                continue;
                            // Only vertex points are written below, so arcs must become chords
                            // first or their curvature would be lost.
                            chain.arcs_to_chords(chords);
                            const lPOLY* poly = chain.head->polygons;
                            if (!poly || poly->count < 3)
                                continue;
                            out << "G " << ids[key] << ' ' << poly->count;
                            // The index advances by each vertex's own size, so the walk is bounded
                            // by used, whereas count is the number of vertices announced on the
                            // line.
                            for (int32_t k = 0; k < poly->used; k += poly->vertex_size(k)) {
                                const lPOINT v = poly->vertex_point(k);
                                out << ' ' << v.x << ' ' << v.y;
                            }
                            out << '\n';
                        }
                    }
    }

    std::map<int, char> run_oracle(const std::string& input) {
        const std::string in = folder.file("pads.in"), out = folder.file("pads.out");
        // The temporary stream is destroyed at the end of this statement, which flushes and closes
        // the file before the script reads it.
        std::ofstream(in) << input;
        // ASSERT cannot be used in a function that returns a value. If the script fails without
        // writing answers, the map stays empty, compare judges no pad, and the callers' demand for
        // more than half fails too.
        EXPECT_EQ(
            std::system((std::string(k_python) + " " + k_oracle + " " + in + " " + out).c_str()),
            0);
        std::map<int, char> answers;
        std::ifstream f(out);
        int id;
        char a;
        while (f >> id >> a)
            answers[id] = a;
        return answers;
    }

    // Compares the selected pads with the script's firm answers; the number judged and the
    // number selected among them.
    std::pair<int, int> compare(const std::map<int, char>& answers) {
        // Holds the ids found in the selected table. All layers are searched, so a selected pad on
        // a layer that was not written is reported as a failure.
        std::map<int, bool> chosen;
        for (int l = 1; l <= 255; ++l)
            for (SUBLAYER* s = ELEMENT_TABLES[1].layers[l].head; s; s = s->next)
                for (REGION* r = s->first; r; r = r->next) {
                    EXPECT_EQ(r->kind, KIND_PAD) << l;
                    // The kind is tested again because the EXPECT above does not stop the loop,
                    // and key_of may only be given pads.
                    for (ITEM_LINK* i = r->first_item(); r->kind == KIND_PAD && i; i = i->next)
                        if (const auto it = ids.find(key_of(l, *r, i)); it != ids.end())
                            chosen[it->second] = true;
                        else
                            ADD_FAILURE() << "a pad of layer " << l << " was selected";
                }
        int judged = 0, selected = 0;
        for (const auto& [key, id] : ids) {
            const auto answer = answers.find(id);
            // A repeated key is skipped because chosen cannot tell which of its pads was selected,
            // nor how many. A '?' or a missing answer is no verdict.
            if (key_count[key] != 1 || answer == answers.end() || answer->second == '?')
                continue;
            ++judged;
            // This counts the script's yes answers, not the program's; the two agree as long as
            // the EXPECT below holds.
            selected += answer->second == '1';
            EXPECT_EQ(chosen.count(id) != 0, answer->second == '1') << key;
        }
        return {judged, selected};
    }

    std::map<std::string, int> ids, key_count;
};

TEST_F(PadSelectionOracleTest, OffCenterPadsOfCopperAndMaskFollowShapely) {
    ASSERT_FALSE(HasFatalFailure());
    const int copper = layer_named_with_suffix(".cmp");
    const int mask = layer_named_with_suffix(".stc");
    ASSERT_GT(copper, 0);
    ASSERT_GT(mask, 0);
    std::string title, note, refusal;
    bool refused_kept_open = false;
    g_modal_driver = [&](QDialog& d) {
        title = d.windowTitle().toStdString();
        for (QLabel* label : d.findChildren<QLabel*>())
            if (label->text().startsWith("A pad"))
                note = label->text().toStdString();
        auto* text = d.findChild<QLineEdit*>("control1299");
        ASSERT_NE(text, nullptr);
        // One layer is refused and the list stays open.
        text->setText(QString::number(copper));
        // Emptied so that the text read after accept can only come from this refusal.
        g_last_error_text.Empty();
        d.accept();
        refusal = g_last_error_text.GetString();
        // A refused accept leaves the dialog's result unset, which shows that it did not close.
        refused_kept_open = d.result() != QDialog::Accepted;
        // The layers typed in either order reach the selection in ascending order.
        text->setText(QString("%1, %2").arg(mask).arg(copper));
        d.accept();
    };
    run_menu_item(k_cmd_select_off_centre_pads);
    EXPECT_EQ(title, "Pick Two Layers To Compare");
    EXPECT_EQ(note,
              "A pad will be selected if it overlaps a pad in the other layer but has a different "
              "center");
    EXPECT_EQ(refusal, "You need to pick two layers");
    EXPECT_TRUE(refused_kept_open);

    // Judges the current selection against the current positions. The maps are cleared because the
    // second call follows a move of the mask: the copper pads, which stay put, would otherwise
    // reach a count of 2 and be skipped as repeats.
    const auto judge = [&] {
        ids.clear();
        key_count.clear();
        std::ostringstream input;
        input << "M offcentre " << std::min(copper, mask) << ' ' << std::max(copper, mask) << '\n';
        write_pads(input, {copper, mask});
        const auto result = compare(run_oracle(input.str()));
        // Without this floor a script that answered '?' for everything would pass. With 301 keys
        // at least 151 must be judged.
        EXPECT_GT(result.first, int(ids.size()) / 2);
        std::cout << result.first << " pads judged of " << ids.size() << ", " << result.second
                  << " off centre\n";
        return result;
    };
    // The board's openings sit on their pads: no pad the script decides is off centre.
    EXPECT_EQ(judge().second, 0);

    // The mask moved by 3000 units: the openings that still overlap their pads are off centre.
    move_layers_by(3000, 0, LAYER_CHOOSER_BASE::range_of(mask, mask));
    // This time the copper layer is typed first, the reverse of the first run.
    g_modal_driver = [&](QDialog& d) {
        d.findChild<QLineEdit*>("control1299")->setText(QString("%1, %2").arg(copper).arg(mask));
        d.accept();
    };
    run_menu_item(k_cmd_select_off_centre_pads);
    // Proves that real yes cases occur; the first run alone would also pass if the command
    // selected nothing.
    EXPECT_GT(judge().second, 40);

    // Cancel keeps the selection.
    const int n = count_selected_elements();
    g_modal_driver = [](QDialog& d) { d.reject(); };
    run_menu_item(k_cmd_select_off_centre_pads);
    EXPECT_EQ(count_selected_elements(), n);
}

TEST_F(PadSelectionOracleTest, PadsWithPlatedHolesFollowShapely) {
    ASSERT_FALSE(HasFatalFailure());
    const int copper = layer_named_with_suffix(".cmp");
    const int drill = layer_named_with_suffix(".drd");
    ASSERT_GT(copper, 0);
    ASSERT_GT(drill, 0);
    layer_desc(drill).type = k_lt_dri;
    g_modal_driver = [&](QDialog& d) {
        auto combos = d.findChildren<CLayersCombo*>();
        // The dialog has a single layer list, for the copper; the drill layer is not picked here.
        ASSERT_EQ(combos.size(), 1);
        EXPECT_TRUE(combos[0]->select_layer(copper));
        d.accept();
    };
    run_menu_item(k_cmd_select_pads_with_plated_holes);

    std::ostringstream input;
    input << "M plated " << copper << '\n';
    int holes = 0;
    // Both tables are read so that a hole is written whether or not it is selected. The aperture
    // is checked for null before it is asked about plating.
    for (int t = 0; t < 2; ++t)
        for (SUBLAYER* s = ELEMENT_TABLES[t].layers[drill].head; s; s = s->next)
            for (REGION* r = s->first; r; r = r->next)
                if (r->kind == KIND_PAD && aperture_of_slot(r->slot) &&
                    aperture_of_slot(r->slot)->is_plated_drill())
                    for (ITEM_LINK* i = r->first_item(); i; i = i->next, ++holes) {
                        const lPOINT p = static_cast<PAD_ITEM*>(i)->pos;
                        input << "H " << p.x << ' ' << p.y << '\n';
                    }
    ASSERT_GT(holes, 10);
    // Only copper pads get ids, so a selected drill pad would be reported by compare as a failure.
    write_pads(input, {copper});
    const auto [judged, selected] = compare(run_oracle(input.str()));
    EXPECT_GT(judged, int(ids.size()) / 2);
    EXPECT_GT(selected, 10);
    std::cout << judged << " pads judged of " << ids.size() << ", " << selected
              << " with a plated hole (" << holes << " holes)\n";
}

TEST_F(PadSelectionOracleTest, ApproxDuplicateToleranceIsKeptForTheNextRun) {
    ASSERT_FALSE(HasFatalFailure());
    std::vector<std::string> shown;
    // The driver holds this by reference, so changing it between the runs changes what the second
    // run enters.
    std::string typed = "0.5mil";
    g_modal_driver = [&](QDialog& d) {
        auto* field = d.findChild<QLineEdit*>();
        ASSERT_NE(field, nullptr);
        // Read before the field is overwritten, so it records what the dialog offered.
        shown.push_back(field->text().toStdString());
        field->setText(QString::fromStdString(typed));
        d.accept();
    };
    run_menu_item(k_cmd_select_approx_duplicates);
    const int32_t kept = g_app_settings.get(k_approx_duplicate_tolerance);
    EXPECT_GT(kept, 0);
    typed = "0";
    run_menu_item(k_cmd_select_approx_duplicates);
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_NE(shown[0], shown[1]) << "the second run offers the kept tolerance";
    // Zero is stored like any other value; it does not leave the earlier tolerance in place.
    EXPECT_EQ(g_app_settings.get(k_approx_duplicate_tolerance), 0);
}

} // namespace
