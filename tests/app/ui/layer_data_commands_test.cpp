// The layer commands of the Edit menu on a real board opened through the program: what they
// delete or combine, Edit > Undo after them, and the job saved and opened again.
#include "real_app_env.h"

#include "database/DCODE_TABLE.h"
#include "database/undo_recording.h"
#include "database/selection_moves.h"

#include <QAction>

#include <algorithm>
#include <fstream>
#include <iterator>

namespace {

namespace fs = std::filesystem;

const std::string k_ekf2 = QUILLON_TESTDATA_DIR "/gerbv/example/ekf2";

// Every leaf group of tables 0 and 1 as "layer name sublayer kind D-code items", sorted (selected
// or not): layer
// names and each file's own D codes must come through every step unchanged.
std::vector<std::string> layer_dcode_signature() {
    std::vector<std::string> out;
    for (int t = 0; t < 2; ++t)
        for (int l = 1; l <= 255; ++l)
            for (SUBLAYER* s = ELEMENT_TABLES[t].layers[l].head; s; s = s->next)
                for (REGION* r = s->first; r; r = r->next) {
                    if (!r->is_leaf())
                        continue;
                    int items = 0;
                    for (ITEM_LINK* i = r->first_item(); i; i = i->next)
                        ++items;
                    const int dcode = r->slot < k_no_dcode_slot
                                          ? g_dcode_table.entries[r->slot].number
                                          : -1;
                    out.push_back("L" + std::to_string(l) + " " +
                                  layer_desc(l).name.str() + " ." + std::to_string(s->number) +
                                  " k" + std::to_string(r->kind) + " D" + std::to_string(dcode) +
                                  " x" + std::to_string(items));
                }
    std::sort(out.begin(), out.end());
    return out;
}

std::string file_bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

class LayerDataCommandsTest : public RealAppEnv {
protected:
    CMainFrame* frame() { return app->main_frame(); }

    // Opens a copy of the ekf2 board folder (the shared folder is never written beside).
    void open_board() {
        board_ = folder.file("ekf2");
        fs::copy(k_ekf2, board_);
        start({board_});
        if (HasFatalFailure())
            return;
        ASSERT_GT(ELEMENT_TABLES[0].highest_layer, 1) << "the board did not open";
        set_undo_memory_limit(k_undo_memory_ceiling);
        clear_undo();
    }

    void trigger(unsigned id) { run_menu_item(id); }

    // The first layer that holds elements of the kind (-1: any).
    static int layer_holding(int kind) {
        for (int l = 1; l <= 255; ++l) {
            const ELEMENT_COUNTS c = layer_kind_counts_both(l, false);
            if (kind < 0 ? c.total() > 0 : c.n[kind] > 0)
                return l;
        }
        return 0;
    }

    std::string board_;
};

struct DeleteRow {
    const char* name;
    unsigned id;
    int kind; // the element kind that must be gone; -1 everything
};

class DeleteCurrentLayerTest : public LayerDataCommandsTest,
                               public ::testing::WithParamInterface<DeleteRow> {};

TEST_P(DeleteCurrentLayerTest, DeletesFromTheMenuUndoesAndSavesTheSameJob) {
    const DeleteRow& row = GetParam();
    open_board();
    if (HasFatalFailure())
        return;
    name_unnamed_layers();
    const int layer = layer_holding(row.kind);
    ASSERT_GT(layer, 0);
    g_db_services.set_current_layer(layer);
    const std::string name = layer_desc(layer).name.str();
    const auto before = layer_dcode_signature();
    const std::string counts = job_kind_counts();
    const std::string job = folder.file("job.bin");
    ASSERT_TRUE(app->save_document_as(job.c_str()));
    const std::string saved = file_bytes(job);
    ASSERT_FALSE(saved.empty());

    trigger(row.id);
    const ELEMENT_COUNTS after = layer_kind_counts_both(layer, false);
    if (row.kind < 0) {
        EXPECT_EQ(after.total(), 0);
    } else {
        EXPECT_EQ(after.n[row.kind], 0);
        if (row.kind == 1) {
            EXPECT_EQ(after.n[2], 0) << "traces take the arcs with them";
        }
    }
    EXPECT_EQ(layer_desc(layer).name.str(), name) << "the name stays";
    for (int l = 1; l <= 255; ++l)
        ASSERT_EQ(g_layer_element_counts[l].total(), layer_kind_counts_both(l, false).total())
            << "layer " << l;

    // Undo gives the elements back selected; deselected, the job holds what was saved before (the
    // same size: Undo may give a group its elements back in another order).
    trigger(57643);
    deselect_all();
    EXPECT_EQ(layer_dcode_signature(), before);
    EXPECT_EQ(job_kind_counts(), counts);
    ASSERT_TRUE(app->save_document_as(job.c_str()));
    EXPECT_EQ(file_bytes(job).size(), saved.size()) << "the job saved after Undo differs";

    // Opened again, the job has the same layers, names and D codes.
    stop();
    clear_database(true, false);
    start({job});
    if (HasFatalFailure())
        return;
    EXPECT_EQ(layer_dcode_signature(), before);
}

INSTANTIATE_TEST_SUITE_P(Rows, DeleteCurrentLayerTest,
                         ::testing::Values(DeleteRow{"All", 33066, -1},
                                           DeleteRow{"TracesOnly", 33109, 1},
                                           DeleteRow{"PadsOnly", 33110, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(LayerDataCommandsTest, CombineByBoardNumberJoinsLayersOfOneBoardLayerAndUndoes) {
    open_board();
    if (HasFatalFailure())
        return;
    int first = 0, second = 0;
    for (int l = 1; l <= 255 && !second; ++l)
        if (is_layer_active_with_data(l))
            (first ? second : first) = l;
    ASSERT_GT(second, 0);
    // Two layers put on one board layer, every other layer on a board layer of its own.
    for (int l = 1; l <= 255; ++l)
        layer_desc(l).bnum = static_cast<uint8_t>(l);
    layer_desc(second).bnum = layer_desc(first).bnum;
    layer_desc(second).state = layer_desc(first).state;
    const auto before = layer_dcode_signature();
    const int64_t total = layer_kind_counts_both(first, false).total() +
                          layer_kind_counts_both(second, false).total();

    trigger(33774);
    EXPECT_FALSE(layer_has_data(second));
    EXPECT_EQ(layer_kind_counts_both(first, false).total(), total);
    trigger(57643);
    EXPECT_EQ(layer_dcode_signature(), before);

    // A negative second layer: nothing is combined, the error is shown.
    layer_desc(second).state |= LAYER_NEGATIVE;
    layer_desc(first).state &= ~LAYER_NEGATIVE;
    clear_undo();
    trigger(33774);
    EXPECT_TRUE(layer_has_data(second));
    EXPECT_EQ(layer_dcode_signature(), before);
    EXPECT_FALSE(undo_available());
}

TEST_F(LayerDataCommandsTest, DeleteRowsAreDisabledWithoutACurrentLayerWithData) {
    open_board();
    if (HasFatalFailure())
        return;
    g_db_services.set_current_layer(200);
    frame()->update_menu_states();
    for (unsigned id : {33066u, 33109u, 33110u, 33220u})
        EXPECT_FALSE(frame()->action(id)->isEnabled()) << id;
}

} // namespace
