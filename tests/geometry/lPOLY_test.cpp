/*
 * Exercises lPOLY, a ring or open polyline held as one flat array of 32-bit words. A plain vertex
 * takes two words, an arc vertex seven: marker, centre, radius, flags, then its own point. Vertex
 * indices are therefore word offsets, and stepping by a fixed 2 would land inside an arc. The
 * array is either owned or lent by the caller, and the tests follow that state through copies,
 * moves and reallocations.
 */
#include "geometry/lPOLY.h"
#include "support/geometry_lpoly_words.h"

#include "foundation/exceptions.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace {

// Vertices at words 0 (plain), 2 (arc about (5, 0), counter-clockwise) and 9 (plain).
const std::vector<int32_t> kStepping = {0, 0, ARC_MARKER, 5, 0, 5, 3, 10, 0, 5, 5};

} // namespace

// Offsets advance by vertex size and wrap: 0 + 2 = 2, 2 + 7 = 9, and 9 + 2 = 11 equals the used
// length, so vertex 0 follows. Stepping back from 9 subtracts the size of the vertex before it, 7.
TEST(lPOLY, SteppingWalksPlainAndArcVertices) {
    lPOLY p;
    p.set_coords(kStepping.data(), 11, 3);
    EXPECT_EQ(p.next_vertex_index(0), 2);
    EXPECT_EQ(p.next_vertex_index(2), 9);
    EXPECT_EQ(p.next_vertex_index(9), 0);
    EXPECT_EQ(p.prev_vertex_index(0), 9);
    EXPECT_EQ(p.prev_vertex_index(9), 2);
    EXPECT_EQ(p.prev_vertex_index(2), 0);
    EXPECT_EQ(p.vertex_ptr(2), p.coords + 7);
    EXPECT_EQ(p.last_vertex_index(), 9);
    EXPECT_EQ(p.prev_vertex_size(9), 7);
    EXPECT_EQ(p.prev_vertex_size(2), 2);
}

// An arc edge gives its ends relative to the centre: (10, 0) - (5, 0) = (5, 0) and (5, 5) - (5, 0)
// = (0, 5). A straight edge gives absolute points, and the last one closes on vertex 0.
TEST(lPOLY, GetEdgeOfArcVertexIsInTraversalForm) {
    lPOLY p;
    p.set_coords(kStepping.data(), 11, 3);
    lPOLY_EDGE e = p.get_edge(2);
    EXPECT_EQ(e.flags, 3u);
    EXPECT_EQ(e.centre, lPOINT(5, 0));
    EXPECT_EQ(e.radius, 5);
    EXPECT_EQ(e.quadrants, 0x20);
    EXPECT_EQ(e.start, lPOINT(5, 0));
    EXPECT_EQ(e.end, lPOINT(0, 5));
    lPOLY_EDGE s = p.get_edge(9);
    EXPECT_FALSE(s.is_arc());
    EXPECT_EQ(s.start, lPOINT(5, 5));
    EXPECT_EQ(s.end, lPOINT(0, 0));
}

TEST(lPOLY, MalformedArraysFromOutsideAreRefused) {
    const std::vector<std::vector<int32_t>> bad = {
        {0, 0, 10, 0, ARC_MARKER, 1, 2},        // arc marker too near the end
        {0, 0, 10},                             // a half vertex
        {0, 0, ARC_MARKER, 5, 0, 5, 7, 10, 0},  // arc flags neither 1 nor 3
        {0, 0, ARC_MARKER, 5, 0, -5, 1, 10, 0}, // negative radius
        {0, 0, ARC_MARKER, 5, 0, 2147483647, 1, 10, 0}, // radius beyond the coordinate range
        {0, 0, 2000000000, 0},                  // coordinate out of range
    };
    for (const auto& w : bad) {
        EXPECT_EQ(lPOLY::count_vertices_checked(w.data(), int32_t(w.size())), -1);
        lPOLY p;
        EXPECT_THROW(p.set_coords_checked(w.data(), int32_t(w.size()), "file x"), KRV_EXCEPTION);
        EXPECT_EQ(p.coords, nullptr);
        // The case is const, so a mutable copy is lent. It dies before p, which therefore must not
        // keep the pointer after a refusal.
        std::vector<int32_t> lent = w;
        EXPECT_THROW(p.attach_coords(lent.data(), int32_t(lent.size())), KRV_EXCEPTION);
        EXPECT_EQ(p.coords, nullptr);
    }
    EXPECT_EQ(lPOLY::count_vertices_checked(kStepping.data(), 11), 3);
    lPOLY good = poly_from_words(kStepping);
    EXPECT_EQ(good.count, 3);
    EXPECT_TRUE(good.has_arcs());
    EXPECT_EQ(good.box, lRECT(0, 0, 10, 5));
}

TEST(lPOLY, CopyIsTightOwningAndFresh) {
    std::vector<int32_t> buffer = {0, 0, 10, 0, 10, 10};
    lPOLY view;
    view.attach_coords(buffer.data(), 6);
    EXPECT_FALSE(view.owns_coords());
    EXPECT_EQ(view.count, 3);
    lPOLY copy(view);
    EXPECT_TRUE(copy.owns_coords());
    EXPECT_NE(copy.coords, buffer.data());
    EXPECT_EQ(copy.capacity, 6);
    EXPECT_NE(copy.serial, view.serial);
    EXPECT_TRUE(copy == view);
    copy.flags |= POLY_OPEN;
    EXPECT_TRUE(copy == view); // flags are not compared
}

TEST(lPOLY, MoveLeavesSourceEmptyAndValid) {
    lPOLY a = poly_from_words({0, 0, 10, 0, 10, 10});
    lPOLY other;
    a.next = &other;
    uint32_t serial = a.serial;
    lPOLY b(std::move(a));
    EXPECT_EQ(b.serial, serial);
    EXPECT_EQ(b.next, &other);
    EXPECT_EQ(b.count, 3);
    EXPECT_EQ(a.coords, nullptr);
    EXPECT_EQ(a.next, nullptr);
    EXPECT_EQ(a.used, 0);
    EXPECT_EQ(a.count, 0);
    EXPECT_TRUE(a.is_degenerate());

    lPOLY c = poly_from_words({1, 1, 2, 2, 3, 1});
    c.next = &other;
    uint32_t c_serial = c.serial;
    c = std::move(b);
    // Both b and c pointed at other, so null shows that move assignment keeps neither link. The
    // target also keeps its own serial, whereas move construction carries both over.
    EXPECT_EQ(c.next, nullptr);
    EXPECT_EQ(c.serial, c_serial);
    EXPECT_EQ(c.count, 3);
    EXPECT_EQ(b.coords, nullptr);
    EXPECT_EQ(b.used, 0);
}

// Source and target are one object here: releasing the old array before reading the source would
// lose the vertices.
TEST(lPOLY, SelfAssignmentKeepsThePolygon) {
    lPOLY a = poly_from_words({0, 0, 10, 0, 10, 10});
    lPOLY& alias = a;
    a = alias;
    EXPECT_EQ(a.count, 3);
    EXPECT_EQ(a.coords[4], 10);
    a = std::move(alias);
    EXPECT_EQ(a.count, 3);
    EXPECT_EQ(a.coords[2], 10);
}

TEST(lPOLY, MovingAViewKeepsItAView) {
    std::vector<int32_t> buffer = {0, 0, 10, 0, 10, 10};
    lPOLY view;
    view.attach_coords(buffer.data(), 6);
    lPOLY moved(std::move(view));
    EXPECT_FALSE(moved.owns_coords()); // destroying it must not free the lent buffer
    EXPECT_EQ(moved.coords, buffer.data());
}

// A view whose array is replaced (a transform that rebuilds it, an insert that grows it) owns
// the new array: it must free it, and must not take the lent buffer for its own.
TEST(lPOLY, AViewGivenANewArrayOwnsIt) {
    // set_coords reads from the very array it replaces. reserve asks for 14 words and insert_point
    // needs 8, more than the 6 lent; resize_coords asks for the same 6 and still moves to a new
    // array.
    const std::vector<std::pair<const char*, void (*)(lPOLY&)>> replacing = {
        {"set_coords", [](lPOLY& p) { p.set_coords(p.coords, p.used, p.count); }},
        {"reserve", [](lPOLY& p) { p.reserve(p.used + 8); }},
        {"insert_point", [](lPOLY& p) { p.insert_point(2, 5, -3); }},
        {"resize_coords", [](lPOLY& p) { p.resize_coords(6); }},
    };
    for (const auto& [name, replace] : replacing) {
        std::vector<int32_t> buffer = {0, 0, 10, 0, 10, 10};
        lPOLY view;
        view.attach_coords(buffer.data(), 6);
        replace(view);
        EXPECT_TRUE(view.owns_coords()) << name; // else its array leaks when it is destroyed
        EXPECT_NE(view.coords, buffer.data()) << name;
        EXPECT_EQ(buffer, (std::vector<int32_t>{0, 0, 10, 0, 10, 10})) << name;
    }
}

// Ten words are needed, and 12 matches 10 + 10 / 4; a quarter on top of the old 8 would give only
// 10. The box follows without a recount.
TEST(lPOLY, InsertGrowsByAQuarter) {
    lPOLY p = poly_from_words({0, 0, 10, 0, 10, 10, 0, 10});
    EXPECT_EQ(p.capacity, 8);
    p.insert_point(2, 5, -3);
    EXPECT_EQ(p.capacity, 12);
    EXPECT_EQ(p.used, 10);
    EXPECT_EQ(p.count, 5);
    EXPECT_EQ(p.vertex_point(2), lPOINT(5, -3));
    EXPECT_EQ(p.box.ymin, -3);
    EXPECT_EQ(p.vertex_point(6), lPOINT(10, 10));
}

TEST(lPOLY, DefaultBoxAndRecount) {
    lPOLY p;
    EXPECT_EQ(p.box, lRECT(0, 0, 0, 0));
    p.recount();
    EXPECT_EQ(p.box, lRECT(0, 0, 0, 0));
    lPOLY q = poly_from_words({3, 4, 7, -1});
    EXPECT_EQ(q.box, lRECT(3, -1, 7, 4));
}

// Coinciding corners are merged. Two straight vertices enclose nothing as a ring, but count as a
// proper line once POLY_OPEN is set.
TEST(lPOLY, BoxConstructorVertexCounts) {
    lPOLY full(lRECT(0, 0, 10, 5));
    EXPECT_EQ(full.count, 4);
    EXPECT_FALSE(full.is_degenerate());
    lPOLY thin(lRECT(3, 0, 3, 5));
    EXPECT_EQ(thin.count, 2);
    EXPECT_TRUE(thin.is_degenerate());
    thin.flags |= POLY_OPEN;
    EXPECT_FALSE(thin.is_degenerate());
    lPOLY dot(lRECT(3, 3, 3, 3));
    EXPECT_EQ(dot.count, 1);
}

// The third argument is a diameter: 4 gives radius 2, and 5 / 2 = 2.5 is rounded up to 3. Word 3
// of an arc vertex holds the radius.
TEST(lPOLY, CircleConstructorRadiusAndShape) {
    lPOLY c5(0, 0, 5);
    ASSERT_EQ(c5.count, 4);
    EXPECT_EQ(c5.coords[3], 3);
    lPOLY c4(100, 200, 4);
    EXPECT_EQ(c4.coords[3], 2);
    EXPECT_EQ(c4.box, lRECT(98, 198, 102, 202));
    // next_vertex_index wraps to 0 instead of reaching used, so the condition alone would not end
    // this loop; the break does.
    for (int32_t i = 0; i < c4.used; i = c4.next_vertex_index(i)) {
        ASSERT_TRUE(c4.is_arc_vertex(i));
        if (c4.next_vertex_index(i) == 0)
            break;
    }
}

// The quarter arc and its chord enclose an area, which two straight edges between the same points
// would not.
TEST(lPOLY, TwoVertexArcPolygonIsNotDegenerate) {
    lPOLY p = poly_from_words({ARC_MARKER, 0, 0, 10, 1, 0, 10, 10, 0});
    EXPECT_EQ(p.count, 2);
    EXPECT_FALSE(p.is_degenerate());
}

TEST(lPOLY, EdgeConstructorMakesOpenPolyline) {
    lPOLY_EDGE e;
    e.start = {0, 10};
    e.end = {10, 0};
    e.radius = 10;
    e.flags = EDGE_ARC;
    lPOLY p(e);
    EXPECT_TRUE(p.is_open());
    EXPECT_TRUE(p.has_arcs());
    EXPECT_EQ(p.used, 9);
    EXPECT_EQ(p.vertex_point(0), lPOINT(0, 10));
    EXPECT_EQ(p.vertex_point(7), lPOINT(10, 0));
    EXPECT_EQ(p.box, lRECT(0, 0, 10, 10));
}

// The inverted limits of an empty box must stay unshifted, whichever way the ring moves; otherwise
// including that box in another would leave a trace there.
TEST(lPOLY, RingWithoutVerticesMovedKeepsItsEmptyBox) {
    for (const lPOINT shift : {lPOINT(25000, 12500), lPOINT(-12500, -25000)}) {
        lPOLY p = poly_from_words({});
        p.translate(shift);
        EXPECT_TRUE(p.box.is_inverted());
        lRECT chain_box;
        chain_box.include(p.box);
        EXPECT_TRUE(chain_box == lRECT::empty());
    }
}

// Translation moves the arc's centre as well, from (10, 5) to (11, 7). start_at_vertex rotates the
// words, which puts the arc vertex at word 4, and removing it takes all its words: 11 - 7 = 4.
TEST(lPOLY, SmallEdits) {
    lPOLY p = poly_from_words({0, 0, ARC_MARKER, 10, 5, 5, 1, 10, 0, 10, 10});
    p.translate({1, 2});
    EXPECT_EQ(p.vertex_point(0), lPOINT(1, 2));
    EXPECT_EQ(p.coords[3], 11);
    EXPECT_EQ(p.coords[4], 7);
    EXPECT_EQ(p.box, lRECT(1, 2, 11, 12));
    EXPECT_TRUE(p.start_at_vertex(11, 12));
    EXPECT_EQ(p.vertex_point(0), lPOINT(11, 12));
    EXPECT_EQ(p.next_vertex_index(0), 2);
    EXPECT_FALSE(p.start_at_vertex(50, 50));
    EXPECT_EQ(p.find_vertex(11, 2), 4);
    EXPECT_TRUE(p.has_straight_vertex());
    p.remove_vertex_at(4);
    EXPECT_EQ(p.used, 4);
}

// free_poly_chain deletes the nodes, so the stack polygon goes in only as a copy and the others
// come from new. Two pushed copies and a chain of two make four.
TEST(lPOLY, ChainHelpers) {
    lPOLY* head = nullptr;
    lPOLY a = poly_from_words({0, 0, 1, 0, 1, 1});
    push_poly_copy(head, a);
    push_poly_copy(head, a);
    lPOLY* other = new lPOLY(a);
    other->next = new lPOLY(a);
    prepend_poly_chain(head, other);
    int n = 0;
    for (lPOLY* p = head; p; p = p->next)
        ++n;
    EXPECT_EQ(n, 4);
    EXPECT_EQ(head, other);
    free_poly_chain(head);
    free_poly_chain(nullptr);
}
