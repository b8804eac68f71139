// Edit > Edit Selection > Special > Convert Routing Paths To Traces (33375) on a real board: the
// arduino-uno outline, chained into closed routing paths, becomes one trace or arc per path edge
// through the menu row, each edge ending where the path had its vertices; Edit > Undo gives the
// paths back with the job as it was; converted again, saved and reopened, the traces stay.
#include "tests/app/ui/view_tool_env.h"

#include "database/EL_COUNTER.h"
#include "database/PATH_ITEM.h"
#include "database/element_visits.h"
#include "database/undo_execution.h"
#include "fabrication/group_to_paths.h"
#include "geometry/lPOLY.h"

#include <set>
#include <utility>

namespace {

class RoutingPathsToTracesMenuTest : public ViewToolAppEnv {
protected:
    // Per kind, the elements of a layer in both tables.
    static ELEMENT_COUNTS counts(int layer) { return layer_kind_counts_both(layer, false); }
    // The vertices and the number of edges of every routing path on a layer (both tables).
    static std::pair<std::set<std::pair<int32_t, int32_t>>, int> path_vertices(int layer) {
        std::set<std::pair<int32_t, int32_t>> points;
        int edges = 0;
        for (int t = 0; t < 2; ++t)
            for (SUBLAYER* s = ELEMENT_TABLES[t].layers[layer].head; s; s = s->next)
                for (REGION* r = s->first; r; r = r->next)
                    if (r->kind == KIND_PATH && r->is_leaf())
                        for (ITEM_LINK* i = r->first_item(); i; i = i->next) {
                            const lPOLY& p = static_cast<PATH_ITEM*>(i)->path.path;
                            edges += p.is_open() ? p.count - 1 : p.count;
                            for (int32_t v = 0, n = 0; n < p.count; v = p.next_vertex_index(v), ++n)
                                points.insert({p.vertex_point(v).x, p.vertex_point(v).y});
                        }
        return {points, edges};
    }
    // The ends of every trace and arc on a layer (both tables).
    static std::set<std::pair<int32_t, int32_t>> element_ends(int layer) {
        std::set<std::pair<int32_t, int32_t>> out;
        for (int t = 0; t < 2; ++t)
            for (SUBLAYER* s = ELEMENT_TABLES[t].layers[layer].head; s; s = s->next)
                for (REGION* r = s->first; r; r = r->next) {
                    if (!r->is_leaf())
                        continue;
                    for (ITEM_LINK* i = r->first_item(); i; i = i->next)
                        if (r->kind == KIND_TRACE) {
                            const END_PTS& e = static_cast<TRACE_ITEM*>(i)->seg;
                            out.insert({e.p1.x, e.p1.y});
                            out.insert({e.p2.x, e.p2.y});
                        } else if (r->kind == KIND_ARC) {
                            const lARC& a = static_cast<ARC_ITEM*>(i)->arc;
                            out.insert({a.start_abs().x, a.start_abs().y});
                            out.insert({a.end_abs().x, a.end_abs().y});
                        }
                }
        return out;
    }
};

TEST_F(RoutingPathsToTracesMenuTest, BoardOutlinePathsBecomeTracesAndUndoGivesThemBack) {
    const std::string board = open_board_copy(k_real_app_board, "board");
    ASSERT_FALSE(HasFatalFailure());
    find_view();
    app->main_frame()->show();
    QApplication::processEvents();
    const int outline = layer_named_with_suffix(".gko");
    ASSERT_GT(outline, 0) << "the board outline layer";

    // The outline chained into routing paths (the rout members' Group To Paths).
    select_layer(0, outline);
    ASSERT_GT(group_to_paths(UINT32_MAX), 0);
    const auto [vertices, edges] = path_vertices(outline);
    const ELEMENT_COUNTS with_paths = counts(outline);
    ASSERT_GT(with_paths.n[KIND_PATH], 0);
    const int32_t drawn = with_paths.n[KIND_TRACE] + with_paths.n[KIND_ARC]; // left unchained
    std::set<std::pair<int32_t, int32_t>> ends = element_ends(outline);
    ends.insert(vertices.begin(), vertices.end());
    const std::string kinds_with_paths = job_kind_counts();
    clear_undo();

    select_layer(0, outline);
    run_menu_item(33375);
    const ELEMENT_COUNTS converted = counts(outline);
    EXPECT_EQ(converted.n[KIND_PATH], 0);
    EXPECT_EQ(converted.n[KIND_TRACE] + converted.n[KIND_ARC], drawn + edges)
        << "one element per edge";
    EXPECT_EQ(element_ends(outline), ends) << "the traces end at the paths' vertices";
    const std::string status = g_status_text.GetString();
    EXPECT_NE(status.find("converted to " + std::to_string(edges) + " traces"), std::string::npos)
        << status;

    run_menu_item(57643); // Edit > Undo
    EXPECT_EQ(job_kind_counts(), kinds_with_paths);
    EXPECT_EQ(path_vertices(outline).first, vertices);

    select_layer(0, outline);
    run_menu_item(33375);
    const std::string kinds_converted = job_kind_counts();
    const std::string job = folder.file("converted.bin");
    ASSERT_TRUE(app->save_document_as(job.c_str()));
    ASSERT_TRUE(app->OpenDocumentFile(job.c_str()));
    EXPECT_EQ(job_kind_counts(), kinds_converted);
    EXPECT_EQ(element_ends(outline), ends);
}

} // namespace
