// The drill and rout members as a client calls them: every argument is checked first and a
// refused one reports error 136 and changes nothing (SortDrillHoles with a method outside 0 to 3,
// RoutingSort with an unreadable layer text, which used to sort nothing without a word,
// RoutingConnectorArcs set to FALSE, which used to be taken and ignored, SelectedRoutingPaths
// with a tool range); DrillPathLengthInLayer answers 0 outside 1 to 255; SelectedRoutingPaths
// reads the selection with the client's separator and writes only what changed; arc chamfers
// added and removed again give the paths back.

#include "automation/CScriptServer.h"
#include "automation/automation_members.h"
#include "automation/automation_request.h"
#include "automation/rout_members.h"
#include "database/ELEMENT_TABLE.h"
#include "database/EL_PLACE.h"
#include "database/PATH_ITEM.h"
#include "database/REGION.h"
#include "database/element_insert.h"
#include "foundation/messages.h"
#include "support/database_test_dcode.h"
#include "support/foundation_units_scope.h"
#include "support/nc_import_env.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using json = nlohmann::json;

class RoutMembers : public NcImportEnv {
protected:
    void SetUp() override {
        NcImportEnv::SetUp();
        install_rout_automation_members();
    }
    void TearDown() override {
        clear_member_handlers();
        NcImportEnv::TearDown();
    }
    json call(const json& request) {
        const AutomationRequest parsed = parse_request_line(request.dump());
        const PreparedCall prepared = prepare_call(parsed);
        EXPECT_TRUE(prepared.fault.is_null()) << request.dump();
        return run_prepared_call(parsed.id, prepared, server_);
    }
    json method(const char* member, const json& args) {
        return call({{"id", 1}, {"member", member}, {"args", args}})["result"];
    }
    json put(const char* member, const json& value) {
        return call({{"id", 1}, {"member", member}, {"kind", "put"}, {"args", {value}}});
    }
    json get(const char* member) { return call({{"id", 2}, {"member", member}})["result"]; }
    static void path(int tool, int32_t x) {
        ASSERT_TRUE(store_routing_path(EL_PLACE{1, 1, 1},
                                       ROUTING_PATH(lPOLY(lRECT{x, 0, x + 1000, 1000}), tool, 0, 0)));
    }
    // The vertices of every selected path of layer 1, each path's list sorted (the walk order of
    // the paths and the start vertex of a closed one do not matter here), the lists sorted.
    static std::vector<std::vector<lPOINT>> selected_path_points() {
        std::vector<std::vector<lPOINT>> out;
        for (SUBLAYER* s = ELEMENT_TABLES[1].layers[1].head; s; s = s->next)
            for (REGION* r = s->first; r; r = r->next) {
                if (!r->is_leaf() || r->kind != KIND_PATH)
                    continue;
                for (ITEM_LINK* i = r->first_item(); i; i = i->next) {
                    const lPOLY& p = static_cast<PATH_ITEM*>(i)->path.path;
                    std::vector<lPOINT> points;
                    for (int32_t v = 0, n = 0; n < p.count; v = p.next_vertex_index(v), ++n)
                        points.push_back(p.vertex_point(v));
                    std::sort(points.begin(), points.end(), [](lPOINT a, lPOINT b) {
                        return a.x != b.x ? a.x < b.x : a.y < b.y;
                    });
                    out.push_back(points);
                }
            }
        std::sort(out.begin(), out.end(), [](const auto& a, const auto& b) {
            return a.front().x != b.front().x ? a.front().x < b.front().x
                                              : a.front().y < b.front().y;
        });
        return out;
    }
    CScriptServer server_;
    UnitsScope units{1000, 0};
};

TEST_F(RoutMembers, RefusedArgumentsReportError136) {
    path(2, 0);
    struct Case {
        const char* member;
        json args;
    };
    const Case cases[] = {
        {"SortDrillHoles", {"All", 4, 0}},
        {"SortDrillHoles", {"x7", 0, 0}},
        {"RoutingSort", {"seven", ""}},
        {"RoutingSort", {"0", ""}},
    };
    for (const Case& c : cases) {
        g_last_error_code = 0;
        method(c.member, c.args);
        EXPECT_EQ(g_last_error_code, 136) << c.member << " " << c.args.dump();
    }
    g_last_error_code = 0;
    put("RoutingConnectorArcs", false);
    EXPECT_EQ(g_last_error_code, 136);
    g_last_error_code = 0;
    put("RoutingConnectorArcs", true);
    EXPECT_EQ(g_last_error_code, 0);
    EXPECT_EQ(get("RoutingConnectorArcs"), json(true));
}

TEST_F(RoutMembers, DrillPathLengthOutsideTheLayersIsZero) {
    for (int layer : {0, 256, -1}) {
        g_last_error_code = 0;
        EXPECT_EQ(method("DrillPathLengthInLayer", {layer}), json(0.0)) << layer;
        EXPECT_EQ(g_last_error_code, 158) << "a layer outside 1 to 255 fails the call";
    }
}

TEST_F(RoutMembers, SelectedRoutingPathsReadsAndWrites) {
    EXPECT_EQ(get("SelectedRoutingPaths"), json(""));
    path(2, 0);
    path(2, 5000);
    path(5, 10000);
    server_.csv_separator = ", ";
    const std::string text = get("SelectedRoutingPaths").get<std::string>();
    EXPECT_EQ(text.rfind("Tool=(2, 5), Precedence=0, ", 0), 0u) << text;
    server_.csv_separator = "; ";
    const std::string semi = get("SelectedRoutingPaths").get<std::string>();
    EXPECT_EQ(semi.rfind("Tool=2, 5; Precedence=0; ", 0), 0u) << semi;
    g_last_error_code = 0;
    put("SelectedRoutingPaths", "Tool=2-4");
    EXPECT_EQ(g_last_error_code, 136);
    EXPECT_EQ(get("SelectedRoutingPaths").get<std::string>(), semi) << "nothing changed";
    put("SelectedRoutingPaths", "Tool=5; Precedence=3");
    const std::string after = get("SelectedRoutingPaths").get<std::string>();
    EXPECT_EQ(after.rfind("Tool=5; Precedence=3; ", 0), 0u) << after;
    EXPECT_GT(method("SelectedRoutPathLength", json::array()).get<double>(), 0.0);
}

TEST_F(RoutMembers, ShapeMembersCheckTheirArgumentsAndSelection) {
    g_last_error_code = 0;
    put("RoutingChamferRadius", -1.0);
    EXPECT_EQ(g_last_error_code, 136);
    EXPECT_EQ(method("BoardRoutIsOK", {0, 1.0}), json("Failed"));
    EXPECT_EQ(method("BoardRoutIsOK", {1, -1.0}), json("Failed"));
    EXPECT_EQ(method("RoutingArcsToChords", {"Zigzag", 1.0, 1.0}), json(-1));
    EXPECT_EQ(method("RoutingArcsToChords", {"Angle", 1.0, 91.0}), json(-1));
    path(2, 0);
    path(2, 5000);
    EXPECT_EQ(method("SplitSelectedRoutingPathAtLength", {0.1, 1}), json(false));
    EXPECT_STREQ(g_status_text.GetString(), "Select one routing path only");
    // Squares have no arc: nothing converted, nothing removed.
    EXPECT_EQ(method("RoutingArcsToChords", {"Sagitta", 0.001, 0.0}), json(0));
    EXPECT_EQ(method("RoutingChordsToArcs", {0.000001}), json(0));
    EXPECT_STREQ(g_status_text.GetString(), "0 vertices removed");
}

TEST_F(RoutMembers, PlungePointNeedsARoutingPath) {
    // Only a pad near the point: no path is picked (any element used to count as one).
    const int slot = define_test_dcode(10, k_shape_circle, 1000, 0);
    EL_PLACE{0, 1, 1}.add_region(KIND_PAD, slot);
    ASSERT_TRUE(add_pad_item(lPOINT(0, 0)));
    EXPECT_EQ(method("SetRoutPlungeClosestToPoint", {0.0, 0.0}), json(false));
    EXPECT_STREQ(g_status_text.GetString(), "Can't pick a path");
}

// RoutingChamfers(TRUE) rounds every corner of the selected paths by the chamfer radius and
// RoutingChamfers(FALSE) takes exactly those arcs away again (it used to refuse as not built):
// each path returns to its corners; a second removal changes nothing; an arc of another radius
// stays.
TEST_F(RoutMembers, ChamfersAddedThenRemovedGiveThePathsBack) {
    struct Case {
        const char* name;
        std::vector<lPOINT> points;
        bool open;
    };
    const Case cases[] = {
        {"square", {{0, 0}, {20000, 0}, {20000, 20000}, {0, 20000}}, false},
        {"slanted", {{30000, 0}, {52000, 4000}, {47000, 26000}, {28000, 17000}}, false},
        {"open elbow", {{0, 40000}, {20000, 40000}, {20000, 60000}, {35000, 70000}}, true},
    };
    for (const Case& c : cases) {
        lPOLY poly(c.points.data(), int32_t(c.points.size()));
        if (c.open)
            poly.flags |= POLY_OPEN;
        ASSERT_TRUE(store_routing_path(EL_PLACE{1, 1, 1}, ROUTING_PATH(poly, 2, 0, 0))) << c.name;
    }
    put("RoutingChamferRadius", 2000 / g_user_unit_factor);
    const std::vector<std::vector<lPOINT>> before = selected_path_points();
    ASSERT_EQ(before.size(), 3u);
    EXPECT_EQ(method("RoutingChamfers", {true}), json(3));
    EXPECT_STREQ(g_status_text.GetString(), "3 paths changed");
    for (const std::vector<lPOINT>& p : selected_path_points())
        EXPECT_GT(p.size(), 4u) << "arcs at the corners";
    put("RoutingChamferRadius", 3000 / g_user_unit_factor);
    EXPECT_EQ(method("RoutingChamfers", {false}), json(0)) << "no arc of radius 3000 anywhere";
    put("RoutingChamferRadius", 2000 / g_user_unit_factor);
    EXPECT_EQ(method("RoutingChamfers", {false}), json(3));
    const std::vector<std::vector<lPOINT>> after = selected_path_points();
    ASSERT_EQ(after.size(), before.size());
    for (size_t i = 0; i < before.size(); ++i) {
        ASSERT_EQ(after[i].size(), before[i].size()) << i;
        for (size_t k = 0; k < before[i].size(); ++k) {
            EXPECT_NEAR(after[i][k].x, before[i][k].x, 2) << i << " vertex " << k;
            EXPECT_NEAR(after[i][k].y, before[i][k].y, 2) << i << " vertex " << k;
        }
    }
    EXPECT_EQ(method("RoutingChamfers", {false}), json(0));
}

} // namespace
