/*
 * Checks that the edge list gets one edge per element in the same order, and that box trees over
 * edges or elements lead back to the vector entries they were built from.
 */
#include "database/ELEMENT_EDGE.h"
#include "database/element_items.h"

#include <gtest/gtest.h>

namespace {

TEST(ElementEdge, EdgesOfDrawsAndArcsAndTheirTrees) {
    REGION traces(KIND_TRACE, 10), arcs(KIND_ARC, 10), pads(KIND_PAD, 10);
    TRACE_ITEM t1, t2;
    t1.seg = {0, 0, 100, 0};
    t2.seg = {500, 500, 600, 650};
    ARC_ITEM a;
    a.arc.centre = {1000, 1000};
    a.arc.start = {0, 50};
    a.arc.end = {50, 0};
    a.arc.complete(false);
    PAD_ITEM p;
    p.pos = {7, 7};
    std::vector<DBP> elements = {{&traces, &t1}, {&arcs, &a}, {&pads, &p}, {&traces, &t2}};

    std::vector<ELEMENT_EDGE> edges = make_element_edge_list(elements);
    ASSERT_EQ(edges.size(), 4u);
    EXPECT_EQ(edges[0].flags, ELEMENT_EDGE_STRAIGHT);
    EXPECT_EQ(edges[0].end, lPOINT(100, 0));
    EXPECT_EQ(edges[1].flags, ELEMENT_EDGE_ARC);
    // The arc's start is an offset from its centre, so (0, 50) at (1000, 1000) becomes (1000,
    // 1050).
    EXPECT_EQ(edges[1].start, lPOINT(1000, 1050));
    EXPECT_EQ(edges[1].bounding_box(), lRECT(1000, 1000, 1050, 1050));
    // A pad has no edge but keeps its place in the list, filled with invalid values, so positions
    // still match the elements.
    EXPECT_EQ(edges[2].start, lPOINT::invalid());
    EXPECT_EQ(edges[2].arc.radius, INVALID_COORD);
    EXPECT_EQ(edges[3].element, elements[3]);

    BOX_TREE tree;
    build_edge_box_tree(tree, edges);
    EXPECT_EQ(tree.count(), 4u);
    int found = 0;
    tree.query({990, 990, 1010, 1060}, [&](BOX_TREE_ENTRY& e) {
        EXPECT_EQ(e.item, &edges[1]);
        ++found;
    });
    EXPECT_EQ(found, 1);

    BOX_TREE by_element;
    build_element_box_tree(by_element, elements);
    EXPECT_EQ(by_element.count(), 4u);
    found = 0;
    by_element.query({550, 550, 560, 560}, [&](BOX_TREE_ENTRY& e) {
        EXPECT_EQ(e.item, &elements[3]);
        ++found;
    });
    EXPECT_EQ(found, 1);
}

} // namespace
