/*
 * Elements of a layer are gathered as grown boxes, fed one by one to a quadtree that keeps its
 * stored shapes from meeting, and read back as the merged set. autoblob_layer drives this: it
 * needs the extent of all boxes before it can build the tree, settles a D code for each shape
 * next, and only then touches the destination layer. That order lets it give up on a missing D
 * code with the layer unchanged. The options come from g_autoblob, which the caller fills
 * beforehand.
 */
#include "analyses/soldermask_consolidation.h"

#include "database/APERTURE.h"
#include "database/DCODE_TABLE.h"
#include "database/ELEMENT_TABLE.h"
#include "database/REGION.h"
#include "database/db_services.h"
#include "database/element_engine.h"
#include "database/element_items.h"
#include "database/element_values.h"
#include "database/element_walks.h"
#include "database/kind_actions.h"
#include "database/selection_moves.h"
#include "database/undo_recording.h"
#include "editing/unused_pads.h"
#include "foundation/APP_SETTINGS.h"
#include "foundation/BUSY_GUARD.h"
#include "foundation/messages.h"
#include "view/VIEW_OVERLAYS.h"
#include "view/element_insertion.h"

#include <algorithm>
#include <cmath>
#include <memory>

AUTOBLOB_OPTIONS g_autoblob;

// A node keeps the shapes that fit in none of its quadrants; the others go further down. Children
// are made on demand and owned by their parent, so deleting the root frees the whole tree.
struct BLOB_TREE::NODE {
    lRECT box;
    std::vector<BLOB> items;
    std::unique_ptr<NODE> child[4];
};

namespace {

// Bounds the descent in insert_blob; a shape that gets this deep stays where it is.
constexpr int k_max_depth = 32;

// The sum is taken in 64 bits because two large 32-bit coordinates would overflow. Halves drop
// toward zero: 3 and 4 give 3, -3 and -4 give -3.
lPOINT centre_of(const lRECT& b) {
    return lPOINT(int32_t((int64_t(b.xmin) + b.xmax) / 2), int32_t((int64_t(b.ymin) + b.ymax) / 2));
}

// The quadrant of the box that holds r entirely; -1 when r straddles or touches an axis.
int quadrant_of(const lRECT& box, const lRECT& r) {
    const lPOINT c = centre_of(box);
    // Both comparisons are strict, so a box that ends exactly on the axis stays in the parent:
    // with the axis at 50, 10..49 is side 0, 51..90 side 1 and 10..50 neither.
    const auto side = [](int32_t lo, int32_t hi, int32_t axis) {
        if (hi < axis)
            return 0;
        if (lo > axis)
            return 1;
        return -1;
    };
    const int sx = side(r.xmin, r.xmax, c.x), sy = side(r.ymin, r.ymax, c.y);
    if (sx < 0 || sy < 0)
        return -1;
    // Bit 0 is the half in x, bit 1 the half in y; quadrant_box decodes the number the same way.
    return sx + 2 * sy;
}

lRECT quadrant_box(const lRECT& box, int q) {
    const lPOINT c = centre_of(box);
    // The halves share no coordinate: 0..100 splits into 0..50 and 51..100. A box accepted by
    // quadrant_of therefore lies wholly inside its child, which the pruning by node box in
    // insert_blob relies on.
    return lRECT((q & 1) ? c.x + 1 : box.xmin, (q & 2) ? c.y + 1 : box.ymin,
                 (q & 1) ? box.xmax : c.x, (q & 2) ? box.ymax : c.y);
}

// Whether two shapes touch: boxes not disjoint, and round ones by their circles.
bool shapes_meet(const lRECT& a, int32_t size_a, const lRECT& b, int32_t size_b) {
    if (a.is_disjoint(b))
        return false;
    if (size_a > 0 && size_b > 0) {
        const lPOINT ca = centre_of(a), cb = centre_of(b);
        const double d = std::hypot(double(ca.x) - cb.x, double(ca.y) - cb.y);
        // Diameters are compared with twice the distance, which avoids halving odd sizes. Two
        // circles of 100 centred at (0,0) and (80,80) have overlapping boxes, but the distance is
        // 113 and 226 > 200, so they stay apart. Equality counts as touching.
        if (2 * std::llround(d) > int64_t(size_a) + size_b)
            return false;
    }
    return true;
}

} // namespace

// For a full circle the box must already be grown by the aperture, or the diameter comes out too
// small by the line width. A straight round trace gets 0 and is tested by its box.
int32_t blob_round_size(int32_t tag, const lRECT& box) {
    if (tag == BLOB_FULL_CIRCLE)
        return box.xmax - box.xmin;
    if (tag >= 0) {
        const APERTURE* a = aperture_of_slot(tag);
        if (a && a->shape == k_shape_circle)
            return a->x;
    }
    return 0;
}

BLOB_TREE::BLOB_TREE(const lRECT& extent) : root_(new NODE), extent_(extent) {
    root_->box = extent;
}

BLOB_TREE::~BLOB_TREE() {
    delete root_;
}

// A stored shape lying wholly inside the new box is dropped without counting as a merge, so a
// second identical pad leaves the tag, and with it the D code, as it was. Only a box that has to
// grow loses its tag and round size. The loop ends because each further pass follows the removal
// of a stored shape.
bool BLOB_TREE::insert_blob(const lRECT& box, int32_t tag, int32_t size) {
    lRECT p = box;
    bool merged = false;
    // Merging may grow the box onto shapes it missed before: repeat until it meets none.
    for (bool again = true; again;) {
        again = false;
        const auto visit = [&](auto& self, NODE* node) -> void {
            // The root is searched even when its box misses p, since a shape that lies outside the
            // extent is stored there.
            if (node->box.is_disjoint(p) && node != root_)
                return;
            for (size_t k = 0; k < node->items.size();) {
                const BLOB& b = node->items[k];
                if (!shapes_meet(p, size, b.box, b.size)) {
                    ++k;
                    continue;
                }
                if (!p.contains_rect(b.box)) {
                    p = p.union_with(b.box);
                    size = 0;
                    merged = true;
                    again = true;
                }
                // The erase moves the next item to index k, so k is not advanced here.
                node->items.erase(node->items.begin() + std::ptrdiff_t(k));
            }
            for (auto& c : node->child)
                if (c)
                    self(self, c.get());
        };
        visit(visit, root_);
    }
    // The deepest node whose quadrant holds the box.
    NODE* node = root_;
    for (int depth = 0; depth < k_max_depth; ++depth) {
        // Not contained can happen at the root only; such a shape stays in the root's own list.
        if (!node->box.contains_rect(p))
            break;
        const int q = quadrant_of(node->box, p);
        if (q < 0)
            break;
        if (!node->child[q]) {
            node->child[q] = std::make_unique<NODE>();
            node->child[q]->box = quadrant_box(node->box, q);
        }
        node = node->child[q].get();
    }
    node->items.push_back({p, merged ? BLOB_BOX : tag, size});
    return merged;
}

std::vector<BLOB> BLOB_TREE::shapes() const {
    std::vector<BLOB> out;
    const auto walk = [&](auto& self, const NODE* node) -> void {
        out.insert(out.end(), node->items.begin(), node->items.end());
        // The order, own items first and then quadrants 3 down to 0, is also the order in which
        // the pads are created.
        for (int q = 3; q >= 0; --q)
            if (node->child[q])
                self(self, node->child[q].get());
    };
    walk(walk, root_);
    return out;
}

int autoblob_layer(int source, int destination) {
    const BUSY_GUARD busy(1);
    report_error(0);
    const bool frame_only = (g_autoblob.flags & 0x02) != 0;
    const lRECT frame = job_frame();
    // The elements of both tables, grown by half their aperture (rounded up).
    std::vector<BLOB> boxes;
    lRECT extent;
    for (int t = 0; t < 2; ++t) {
        if (source > ELEMENT_TABLES[t].highest_layer)
            continue;
        for (SUBLAYER* s = ELEMENT_TABLES[t].layers[source].head; s; s = s->next)
            for (REGION* r = s->first; r; r = r->next) {
                if (!r->is_leaf() || !r->is_visible())
                    continue;
                if (r->kind != KIND_PAD && r->kind != KIND_TRACE && r->kind != KIND_ARC)
                    continue;
                const APERTURE* a = aperture_of_slot(r->slot);
                lPOINT half;
                uint8_t shape = k_shape_undefined;
                if (a) {
                    const lPOINT size = a->get_size(true);
                    // Rounding up keeps the box from being smaller than the copper: a size of 101
                    // gives 51 on each side.
                    half = lPOINT((std::max(size.x, 0) + 1) / 2, (std::max(size.y, 0) + 1) / 2);
                    shape = a->shape;
                    // Round shapes take their extent from x alone; the circles made below carry a
                    // y of 0.
                    if (shape == k_shape_circle || shape == k_shape_drill)
                        half.y = half.x;
                }
                for (ITEM_LINK* i = r->first_item(); i; i = i->next) {
                    BLOB b;
                    if (r->kind == KIND_PAD) {
                        b.box = lRECT::of_point(static_cast<PAD_ITEM*>(i)->pos);
                        b.tag = r->slot;
                    } else if (r->kind == KIND_TRACE) {
                        const END_PTS& e = static_cast<TRACE_ITEM*>(i)->seg;
                        b.box = e.bounding_box();
                        // A dot, with both ends equal, passes too. A diagonal trace does not, and
                        // is covered by its whole bounding box.
                        const bool straight = e.p1.x == e.p2.x || e.p1.y == e.p2.y;
                        b.tag = (shape == k_shape_circle || shape == k_shape_drill) && straight
                                    ? BLOB_STRAIGHT_ROUND
                                    : BLOB_BOX;
                    } else {
                        const lARC& arc = static_cast<ARC_ITEM*>(i)->arc;
                        b.box = arc.bounding_box();
                        b.tag = (arc.quadrants & 0x1F) == 0x1F ? BLOB_FULL_CIRCLE : BLOB_BOX;
                    }
                    // Tested before the growth, so a pad centred inside the frame counts even if
                    // its copper reaches over the edge.
                    if (frame_only && !frame.contains_rect(b.box))
                        continue;
                    b.box.inflate_xy(half.x, half.y);
                    b.size = blob_round_size(b.tag, b.box);
                    extent = extent.union_with(b.box);
                    boxes.push_back(b);
                }
            }
    }
    std::vector<BLOB> shapes;
    if (!boxes.empty()) {
        BLOB_TREE tree(extent);
        for (const BLOB& b : boxes)
            tree.insert_blob(b.box, b.tag, b.size);
        shapes = tree.shapes();
    }
    // Applied after merging: a merged shape over the limit is left out whole, not split back into
    // its parts. A side equal to the limit passes.
    const auto within = [](const BLOB& b) {
        const int64_t side =
            std::max(int64_t(b.box.xmax) - b.box.xmin, int64_t(b.box.ymax) - b.box.ymin);
        return g_autoblob.largest_shape == 0 || side <= g_autoblob.largest_shape;
    };
    if (destination != 0) {
        // The D codes first: a shape that cannot have one adds nothing at all.
        std::vector<std::pair<int32_t, lPOINT>> flashes;
        // Remembers the D codes present at the start, so that a failure removes just those added
        // since and still unused.
        std::vector<DIX_DESC*> before;
        for_each_dcode([&](DIX_DESC& e) { before.push_back(&e); });
        UndoStepScope undo;
        for (const BLOB& b : shapes) {
            if (!within(b))
                continue;
            int32_t slot = b.tag;
            if (b.tag < 0) {
                const int32_t w = b.box.xmax - b.box.xmin, h = b.box.ymax - b.box.ymin;
                APERTURE a;
                const bool round = b.tag != BLOB_BOX;
                // Equal sides give a circle or square, with the size in x alone. A horizontal
                // round trace 150 long and 50 wide has a box of 200 by 50 and becomes an obround;
                // a merged box of 60 by 60 becomes a square.
                if (w == h) {
                    a.reset(round ? k_shape_circle : k_shape_square);
                    a.x = w;
                    a.y = 0;
                } else {
                    a.reset(round ? k_shape_obround : k_shape_rectangle);
                    a.x = w;
                    a.y = h;
                }
                slot = find_or_make_dcode_for(a, 7, g_app_settings.get(settings_field::default_dcode),
                                              g_autoblob.tolerance, 0, false);
                if (slot == k_no_dcode_slot) {
                    for_each_dcode([&](DIX_DESC& e) {
                        if (std::find(before.begin(), before.end(), &e) == before.end() &&
                            !e.is_used())
                            remove_dcode(&e);
                    });
                    return -1;
                }
            }
            flashes.push_back({slot, centre_of(b.box)});
        }
        // The source has been read in full by now, so clearing takes away nothing still to be
        // read, even when both layers are the same.
        if (g_autoblob.flags & 0x01)
            clear_destination_layer(destination);
        g_target_table = 2;
        const int sublayer = choose_sublayer_number(false, destination, lRECT());
        for (const auto& [slot, at] : flashes) {
            ELEMENT_VALUE v;
            v.kind = KIND_PAD;
            v.slot = slot;
            v.table = 2;
            v.layer = destination;
            v.sublayer = sublayer;
            v.point = at;
            store_value(v, true);
        }
        if (commit_pending_redraw(false, true, false) > 0)
            g_db_services.mark_data_changed();
    }
    // The same size test as for the flashes, so the count also holds when the destination is 0 and
    // nothing was written.
    const int n = int(std::count_if(shapes.begin(), shapes.end(), within));
    show_info("%d found", n);
    return n;
}
