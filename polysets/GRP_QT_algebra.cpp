// The polygon set's algebra and nearest queries: union of a chain into the set, subtraction of
// cutters, the nearest-member searches and the chain-level operations built on them.

#include "polysets/GRP_QT.h"

#include "foundation/exceptions.h"
#include "foundation/progress.h"
#include "geometry/distance.h"
#include "polysets/boolean_engine.h"
#include "polysets/hole_tree_routines.h"
#include "polysets/regroup_chain.h"

#include <algorithm>
#include <set>
#include <stdexcept>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

namespace {

void report_remaining(int n) {
    if (n % 32 == 0)
        progress_count_throttled(n);
}

// The box of the point (or box) grown by d + 1 on every side; the whole plane when that does
// not fit the coordinates.
lRECT grown_by_distance(lRECT box, uint32_t d) {
    if (d >= 0x3FFFFFFFu)
        return {INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX};
    const int64_t g = int64_t(d) + 1;
    auto clamp = [](int64_t v) {
        return int32_t(std::max<int64_t>(INT32_MIN, std::min<int64_t>(INT32_MAX, v)));
    };
    return {clamp(box.xmin - g), clamp(box.ymin - g), clamp(box.xmax + g), clamp(box.ymax + g)};
}

// The context of the nearest-member searches, kept in query_context while they run.
struct NEAREST_CONTEXT {
    uint32_t best = 0xFFFFFFFFu;
    lRECT box{INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX};
    GRP_QT_ENTRY* entry = nullptr;
    END_PTS pair;
};

void clear_interaction_marks(lPOLYGROUP* g) {
    if (g && g->polygons)
        g->polygons->flags &= ~POLY_INTERACTS;
}

bool group_has_holes(const lPOLYGROUP* g) {
    return g && g->holes();
}

// The union predicate: true when the probe adds nothing to the entry; interacting entries are
// recorded in the current set's query_context and marked.
bool union_predicate(GRP_QT_ENTRY& e) {
    pkPOLY& probe = *g_current_pkpoly;
    e.ensure_index();
    if (!e.group() || !e.poly.is_indexed())
        return false;
    const INTERACTION_RESULT r = probe.interaction(e.poly);
    if (r == INTERACTION_APART)
        return false;
    if (r == INTERACTION_FIRST_INSIDE && !probe.hole_tree) {
        // Covered unless one of the member's holes lies under the probe.
        if (!e.poly.hole_tree ||
            !e.poly.query_holes(probe.outline_index.get(), pair_hole_point_inside, 0))
            return true;
    }
    g_current_grp_qt->query_context = &e;
    e.group()->polygons->flags |= POLY_INTERACTS;
    return false;
}

// The subtraction predicate: the cutter's boundary meets the entry's, or covers the entry.
bool cut_predicate(GRP_QT_ENTRY& e) {
    pkPOLY& probe = *g_current_pkpoly;
    if (!e.group() || !e.group()->polygons)
        return false;
    if (e.box.is_inside(probe.outline_box())) {
        const lPOINT v = e.group()->polygons->vertex_point(0);
        if (probe.contains_point(v.x, v.y))
            return true;
    }
    e.ensure_index();
    return e.poly.is_indexed() && probe.boundaries_meet(e.poly);
}

// e minus the probe: apart and covered members are settled here, real overlaps go to the
// Boolean engine. Results as subtract_indexed_group.
int cut_entry(pkPOLY& e, pkPOLY& probe, lPOLYGROUP_CHAIN& pieces) {
    if (!e.is_indexed())
        return 0;
    const INTERACTION_RESULT r = e.interaction(probe);
    if (r == INTERACTION_APART)
        return 0;
    if (r == INTERACTION_FIRST_INSIDE && !probe.hole_tree)
        return 1;
    return subtract_indexed_group(e, probe, pieces);
}

// The probe's group and index in a record of their own (the index refers to the group's
// polygons, which stay where they are).
std::unique_ptr<pkPOLY> moved_probe(pkPOLY& probe) {
    auto out = std::make_unique<pkPOLY>();
    out->group = std::move(probe.group);
    out->outline_index = std::move(probe.outline_index);
    out->hole_tree = std::move(probe.hole_tree);
    return out;
}

// e's group cut by the cutters one after another (every piece of one cut by the next), when
// one run of all of them failed.
void cut_one_by_one(GRP_QT_ENTRY& e, const std::vector<pkPOLY*>& cutters,
                    lPOLYGROUP_CHAIN& pieces) {
    lPOLYGROUP_CHAIN work(e.take_group());
    for (pkPOLY* c : cutters) {
        lPOLYGROUP_CHAIN next;
        while (lPOLYGROUP* raw = work.pop_front()) {
            pkPOLY piece{std::unique_ptr<lPOLYGROUP>(raw)};
            piece.ensure_index(true);
            lPOLYGROUP_CHAIN cut;
            const int r = cut_entry(piece, *c, cut);
            if (r != 1 && r != 3 && piece.group) {
                piece.free_index();
                next.push_front(piece.group.release());
            }
            if (r != 1)
                next.splice_front(std::exchange(cut.head, nullptr));
        }
        work.head = std::exchange(next.head, nullptr);
    }
    pieces.splice_front(std::exchange(work.head, nullptr));
}

// The set's members cut by every probe of the batch (indexed cutters that share no area; they
// may touch); the pieces go into the tree. A member that one probe meets is cut as cut_by cuts
// it; a member that several meet is cut by all of them in one run of the engine: a plane whose
// outline hundreds of grown holes cross was cut once for each, every run over the whole plane.
void cut_by_all(GRP_QT& set, std::vector<std::unique_ptr<pkPOLY>>& probes,
                lPOLYGROUP_CHAIN& pieces) {
    if (probes.empty() || !set.root)
        return;
    if (probes.size() == 1) {
        PKPOLY_PROBE_SCOPE published(probes.front().get());
        set.root->cut_by(*probes.front(), probes.front()->outline_box());
        set.insert_chain(pieces, 0);
        return;
    }
    std::vector<GRP_QT_ENTRY*> members; // in the order first met
    std::unordered_map<GRP_QT_ENTRY*, std::vector<pkPOLY*>> met;
    lRECT all = probes.front()->outline_box();
    for (const std::unique_ptr<pkPOLY>& p : probes) {
        const lRECT b = p->outline_box();
        all.xmin = std::min(all.xmin, b.xmin);
        all.ymin = std::min(all.ymin, b.ymin);
        all.xmax = std::max(all.xmax, b.xmax);
        all.ymax = std::max(all.ymax, b.ymax);
        set.root->find_first(
            [&](GRP_QT_ENTRY& e) {
                if (!e.group())
                    return false;
                auto [it, fresh] = met.try_emplace(&e);
                if (fresh)
                    members.push_back(&e);
                it->second.push_back(p.get());
                return false;
            },
            b);
    }
    std::unordered_set<GRP_QT_ENTRY*> removed;
    auto remove_cut = [&] {
        if (!removed.empty())
            set.root->remove_if(
                [&](GRP_QT_ENTRY& e) {
                    if (!removed.count(&e))
                        return false;
                    delete e.take_group();
                    return true;
                },
                all);
        removed.clear();
    };
    try {
        for (GRP_QT_ENTRY* e : members) {
            e->ensure_index();
            if (!e->poly.is_indexed())
                continue;
            std::vector<pkPOLY*> cutters;
            bool covered = false;
            for (pkPOLY* c : met[e]) {
                const INTERACTION_RESULT r = e->poly.interaction(*c);
                if (r == INTERACTION_APART)
                    continue;
                covered = covered || (r == INTERACTION_FIRST_INSIDE && !c->hole_tree);
                cutters.push_back(c);
            }
            if (cutters.empty())
                continue;
            lPOLYGROUP_CHAIN cut;
            int r = 1;
            if (!covered && cutters.size() == 1) {
                r = cut_entry(e->poly, *cutters.front(), cut);
            } else if (!covered) {
                try {
                    r = subtract_indexed_groups(e->poly, cutters.data(), cutters.size(), cut);
                } catch (const std::runtime_error&) {
                    free_poly_group_chain(std::exchange(cut.head, nullptr));
                    e->ensure_index();
                    cut_one_by_one(*e, cutters, cut);
                    r = 3;
                }
            }
            if (r == 0)
                continue;
            if (r == 2)
                e->poly.free_index();
            else
                removed.insert(e);
            if (r != 1)
                pieces.splice_front(std::exchange(cut.head, nullptr));
        }
    } catch (...) {
        remove_cut();
        throw;
    }
    remove_cut();
    set.insert_chain(pieces, 0);
}

} // namespace

void GRP_QT_NODE::cut_by(pkPOLY& probe, const lRECT& probe_box, bool is_root) {
    if (!is_root && box.is_disjoint(probe_box))
        return;
    if (has_entries() && !entries->box.is_disjoint(probe_box)) {
        auto& list = entries->entries;
        for (auto it = list.begin(); it != list.end();) {
            GRP_QT_ENTRY& e = **it;
            if (e.box.is_disjoint(probe_box) || !e.group()) {
                ++it;
                continue;
            }
            e.ensure_index();
            lPOLYGROUP_CHAIN pieces;
            const int r = cut_entry(e.poly, probe, pieces);
            if (r == 0) {
                ++it;
                continue;
            }
            if (r == 2) {
                e.poly.free_index();
                ++it;
            } else {
                it = list.erase(it);
            }
            if (r != 1) {
                g_cut_output->splice_front(pieces.head);
                pieces.head = nullptr;
            }
        }
        if (list.empty())
            entries.reset();
    }
    for (int q = 3; q >= 0; --q)
        if (GRP_QT_NODE* c = child(q)) {
            c->cut_by(probe, probe_box, false);
            prune_child(q);
        }
}

GRP_QT_ENTRY* GRP_QT::closest_to_point(int32_t x, int32_t y) {
    build_tree();
    if (!root)
        return nullptr;
    GRP_QT_SCOPE current(this);
    NEAREST_CONTEXT context;
    POINTER_SCOPE<void> publish(query_context, &context);
    root->find_first(
        [x, y](GRP_QT_ENTRY& e) {
            auto& c = *static_cast<NEAREST_CONTEXT*>(g_current_grp_qt->query_context);
            e.ensure_index();
            if (!e.group() || !e.poly.is_indexed())
                return false;
            const uint32_t d = e.poly.distance_to_point(x, y);
            if (d >= c.best)
                return false;
            c.best = d;
            c.entry = &e;
            c.box = grown_by_distance(lRECT::of_point({x, y}), d);
            return d == 0;
        },
        context.box);
    return context.entry;
}

GRP_QT_NEAREST GRP_QT::closest_to(pkPOLY& probe, uint32_t /*limit*/, bool skip_interacting) {
    GRP_QT_NEAREST result;
    build_tree();
    probe.ensure_index(true);
    if (!root || !probe.group)
        return result;
    GRP_QT_SCOPE current(this);
    PKPOLY_PROBE_SCOPE published(&probe);
    NEAREST_CONTEXT context;
    POINTER_SCOPE<void> publish(query_context, &context);
    const lRECT probe_box = probe.outline_box();
    root->find_first(
        [&](GRP_QT_ENTRY& e) {
            auto& c = *static_cast<NEAREST_CONTEXT*>(g_current_grp_qt->query_context);
            pkPOLY& p = *g_current_pkpoly;
            const uint32_t d0 =
                probe_box.is_disjoint(e.box) ? probe_box.distance_rounded(e.box) : 0;
            if (d0 >= c.best)
                return false;
            e.ensure_index();
            if (!e.group() || !e.poly.is_indexed())
                return false;
            const uint32_t d = e.poly.distance_to(p);
            if (d >= c.best)
                return false;
            if (skip_interacting && p.interaction(e.poly) != INTERACTION_APART)
                return false;
            c.best = d;
            c.entry = &e;
            c.pair = g_closest_pair;
            c.box = grown_by_distance(probe_box, d);
            return d == 0;
        },
        context.box);
    result.entry = context.entry;
    result.distance = context.best;
    result.pair = context.pair;
    return result;
}

void GRP_QT::add_normalized_chain(lPOLYGROUP_CHAIN& incoming) {
    if (!incoming.head)
        return;
    if (!groups.is_empty() || !tree_is_empty()) {
        add_to_members(incoming, true);
        return;
    }
    // Uniting the chain again would find nothing to unite, at the cost of indexing and
    // sweeping every group once more.
    move_chain_in(incoming);
}

void GRP_QT::move_chain_in(lPOLYGROUP_CHAIN& incoming) {
    groups.clear();
    groups.head = incoming.head;
    incoming.head = nullptr;
    recompute_from_chain();
    root.reset();
}

void GRP_QT::add_chain(lPOLYGROUP_CHAIN& incoming) {
    if (!incoming.head)
        return;
    if (groups.is_empty() && tree_is_empty()) {
        // The chain moves in as the other path would leave it (incoming groups united when
        // there are several, a single one oriented as its probe orients it, an empty one
        // dropped): whether the set held anything must not change the union, and a member with
        // no outline or running clockwise would mislead every later query. A single group
        // needs no index here.
        if (incoming.head->next) {
            GRP_QT_SCOPE current(this);
            regroup_chain(incoming, true);
        } else {
            incoming.remove_empty();
            incoming.orient(true);
        }
        move_chain_in(incoming);
        return;
    }
    add_to_members(incoming, false);
}

void GRP_QT::add_to_members(lPOLYGROUP_CHAIN& incoming, bool united) {
    GRP_QT_SCOPE current(this);
    lPOLYGROUP_CHAIN disjoint;
    // Incoming groups found apart from every member. Until the incoming groups are united among
    // themselves, such a group may still overlap another one.
    lPOLYGROUP_CHAIN apart;
    // Whatever happens, no mark stays behind and no group is lost: on an error the groups
    // found disjoint so far join the set, the others stay in the incoming chain.
    auto clear_marks = [this] {
        if (root)
            root->for_each_group(clear_interaction_marks);
        for (lPOLYGROUP* g = groups.head; g; g = g->next)
            clear_interaction_marks(g);
    };
    auto add_disjoint = [&] {
        if (!disjoint.head)
            return;
        drop_tree();
        bounds.include(disjoint.get_bbox());
        chain_count += groups.splice_front(disjoint.head);
        disjoint.head = nullptr;
    };
    try {
        build_tree();
        // The incoming groups are probed as they came. When any of them meets a member, all of
        // them are united with the members they meet in one run (normalize below): uniting the
        // incoming groups first would take their boundaries through the engine twice, and a
        // feature of one run's rounding (a spike left under a unit wide where it leaves another
        // group) does not come through a second run. When none meets a member, the incoming
        // groups are united among themselves and probed again; a group then found apart from
        // the set joins it as it is (at once for a chain already united).
        united = united || !incoming.head->next;
        for (;;) {
            int n = incoming.count();
            lPOLYGROUP** link = &incoming.head;
            while (lPOLYGROUP* g = *link) {
                --n;
                report_remaining(n);
                query_context = nullptr;
                GRP_QT_ENTRY* hit = nullptr;
                bool empty_group = false;
                {
                    BORROWED_PKPOLY probe(g, true);
                    empty_group = !probe.probe.is_indexed();
                    if (!empty_group && root) {
                        PKPOLY_PROBE_SCOPE published(&probe.probe);
                        hit = root->find_first(union_predicate, probe.probe.outline_box());
                    }
                }
                if (hit || empty_group) {
                    *link = g->next;
                    g->next = nullptr;
                    delete g;
                } else if (query_context) {
                    link = &g->next;
                } else {
                    *link = g->next;
                    g->next = apart.head;
                    apart.head = g;
                }
            }
            query_context = nullptr;
            if (incoming.head || united || !apart.head)
                break;
            incoming.head = apart.head;
            apart.head = nullptr;
            regroup_chain(incoming, true);
            united = true;
        }
        (united ? disjoint : incoming).splice_front(apart.head);
        apart.head = nullptr;
        query_context = nullptr;
        if (incoming.head) {
            drop_tree();
            lPOLYGROUP_CHAIN kept;
            while (lPOLYGROUP* g = groups.pop_front()) {
                if (g->polygons && (g->polygons->flags & POLY_INTERACTS)) {
                    clear_interaction_marks(g);
                    kept.push_front(g);
                } else {
                    disjoint.push_front(g);
                }
            }
            groups.head = kept.head;
            kept.head = nullptr;
            groups.splice_front(incoming.head);
            incoming.head = nullptr;
            normalize();
        }
        add_disjoint();
    } catch (...) {
        query_context = nullptr;
        clear_marks();
        incoming.splice_front(apart.head);
        apart.head = nullptr;
        add_disjoint();
        recompute_from_chain();
        throw;
    }
}

void GRP_QT::subtract(lPOLYGROUP_CHAIN& cutters) {
    if (!cutters.head)
        return;
    GRP_QT_SCOPE current(this);
    // Overlapping cutters are united first: a cutter inside a member becomes a hole of it at the
    // end, which is right only when no other cutter reaches into that hole.
    if (cutters.head->next)
        regroup_chain(cutters, true);
    lPOLYGROUP_CHAIN pieces;
    // A member cut by the present cutter leaves the tree at once and its pieces wait here until
    // the cutter has been through the tree: should a later member's cut fail, the pieces go back
    // into the set before the error goes on, so no member is lost (each is cut or whole).
    try {
        lPOLYGROUP_CHAIN deferred;
        // The cutters that cross a member's boundary, cut all at once when every cutter has been
        // sorted (they share no area, so none decides another's place).
        std::vector<std::unique_ptr<pkPOLY>> batch;
        POINTER_SCOPE<lPOLYGROUP_CHAIN> publish(g_cut_output, &pieces);
        build_tree();
        int n = cutters.count();
        while (lPOLYGROUP* raw = cutters.pop_front()) {
            std::unique_ptr<lPOLYGROUP> g(raw);
            report_remaining(n);
            --n;
            if (tree_is_empty()) {
                cutters.clear();
                break;
            }
            pkPOLY probe(std::move(g));
            probe.ensure_index(false);
            if (!probe.is_indexed())
                continue;
            PKPOLY_PROBE_SCOPE published(&probe);
            const lRECT probe_box = probe.outline_box();
            bool must_cut = group_has_holes(probe.group.get()) ||
                            root->find_first(cut_predicate, probe_box) != nullptr;
            if (!must_cut) {
                const lPOINT v = probe.group->polygons->vertex_point(0);
                GRP_QT_ENTRY* e = root->find_at_point(v.x, v.y);
                if (!e)
                    continue;
                if (e->poly.hole_tree) {
                    CONTANINS_A_HOLE routine{probe.outline_index.get(), probe_box};
                    must_cut =
                        hole_tree_any(e->poly.hole_tree->root.get(), probe_box,
                                      [&](BOX_TREE_ENTRY& hole) { return routine.callback(hole); });
                }
                if (!must_cut) {
                    probe.free_index();
                    deferred.push_front(probe.group.release());
                    continue;
                }
            }
            batch.push_back(moved_probe(probe));
        }
        cut_by_all(*this, batch, pieces);
        batch.clear();
        if (tree_is_empty())
            return;
        // A cutter put off as a hole lay clear of every member's boundary when it was met, but a
        // later cutter touching it (the cutters were united, so touching is all they can do) may
        // since have cut the member's boundary up to it: as a hole it would then touch or cross its
        // outline. Such a cutter is cut after all, which may bring a boundary to another one, so
        // this repeats until none is left; the others keep their order.
        for (bool recut = true; recut && deferred.head && !tree_is_empty();) {
            recut = false;
            lPOLYGROUP_CHAIN kept;
            lPOLYGROUP** tail = &kept.head;
            while (lPOLYGROUP* raw = deferred.pop_front()) {
                pkPOLY probe{std::unique_ptr<lPOLYGROUP>(raw)};
                const lPOINT v = probe.group->polygons->vertex_point(0);
                GRP_QT_ENTRY* e = root->find_at_point(v.x, v.y);
                if (!e)
                    throw_internal_error(nullptr);
                e->ensure_index();
                probe.ensure_index(false);
                if (probe.is_indexed() && e->poly.is_indexed() && probe.boundaries_meet(e->poly)) {
                    batch.push_back(moved_probe(probe));
                    recut = true;
                    continue;
                }
                probe.free_index();
                lPOLYGROUP* h = probe.group.release();
                h->next = nullptr;
                *tail = h;
                tail = &h->next;
            }
            deferred.splice_front(kept.head);
            kept.head = nullptr;
            cut_by_all(*this, batch, pieces);
            batch.clear();
        }
        if (tree_is_empty())
            return;
        // The members that hold the cutters are all found before any takes a hole: a member
        // given a hole drops its index, and finding the next cutter's member rebuilt it with
        // every hole so far (a plane's 1,440 grown holes took half a minute that way).
        std::vector<std::pair<std::unique_ptr<lPOLYGROUP>, GRP_QT_ENTRY*>> holders;
        while (lPOLYGROUP* raw = deferred.pop_front()) {
            std::unique_ptr<lPOLYGROUP> h(raw);
            const lPOINT v = h->polygons->vertex_point(0);
            GRP_QT_ENTRY* e = root->find_at_point(v.x, v.y);
            if (!e)
                throw_internal_error(nullptr);
            holders.emplace_back(std::move(h), e);
        }
        std::set<GRP_QT_ENTRY*> changed;
        for (auto& [h, e] : holders) {
            e->poly.free_index();
            lPOLY* outline = h->polygons;
            h->polygons = outline->next;
            outline->next = nullptr;
            e->group()->add_hole(outline);
            changed.insert(e);
        }
        holders.clear();
        for (GRP_QT_ENTRY* e : changed) {
            e->poly.free_index();
            e->poly.build_index();
        }
    } catch (...) {
        insert_chain(pieces, 0);
        throw;
    }
}

namespace {

// A chain's groups handed to a set that does not own them, given back to the chain whatever
// happens (the set's tree dropped first).
class LENT_CHAIN {
public:
    explicit LENT_CHAIN(lPOLYGROUP_CHAIN& chain)
        : chain_(chain), set_(GRP_QT::from_list(chain.head, 0)) {
        chain.head = nullptr;
    }
    ~LENT_CHAIN() {
        set_->drop_tree();
        chain_.clear();
        chain_.head = set_->groups.head;
        set_->groups.head = nullptr;
        set_->chain_count = 0;
    }
    LENT_CHAIN(const LENT_CHAIN&) = delete;
    LENT_CHAIN& operator=(const LENT_CHAIN&) = delete;
    GRP_QT& set() { return *set_; }

private:
    lPOLYGROUP_CHAIN& chain_;
    std::unique_ptr<GRP_QT> set_;
};

} // namespace

void cut_group(lPOLYGROUP& group, const lPOLYGROUP_CHAIN& cutters) {
    POLY_OP_SCOPE scope;
    GRP_QT set(0, 1);
    set.push_group(new lPOLYGROUP(group));
    set.recompute_from_chain();
    lPOLYGROUP_CHAIN cut(cutters);
    set.subtract(cut);
    set.drop_tree();
    lPOLYGROUP_CHAIN result = set.take_chain();
    result.remove_empty();
    // A cut that would split the group leaves the group as it was, so that nothing is lost.
    if (result.head && result.head->next)
        throw KRV_EXCEPTION("Polygon is being cut");
    free_poly_chain(group.polygons);
    group.polygons = nullptr;
    if (result.head) {
        group.polygons = result.head->polygons;
        result.head->polygons = nullptr;
    }
}

void subtract_chain(lPOLYGROUP_CHAIN& a, const lPOLYGROUP_CHAIN& b) {
    POLY_OP_SCOPE scope;
    LENT_CHAIN lent(a);
    lPOLYGROUP_CHAIN cut(b);
    lent.set().subtract(cut);
}

void subtract_chains(lPOLYGROUP_CHAIN& a, lPOLYGROUP_CHAIN& b, bool already_normalized) {
    if (b.is_empty())
        return;
    POLY_OP_SCOPE scope;
    LENT_CHAIN lent_a(a);
    LENT_CHAIN lent_b(b);
    if (!already_normalized) {
        lent_a.set().normalize();
        lent_b.set().normalize();
    } else {
        lent_a.set().recompute_from_chain();
        lent_b.set().recompute_from_chain();
    }
    lent_a.set().subtract(lent_b.set().groups);
    lent_b.set().chain_count = 0;
}

namespace {

// The area of a not covered by b is empty.
bool covered_by(const lPOLYGROUP_CHAIN& a, const lPOLYGROUP_CHAIN& b) {
    std::unique_ptr<GRP_QT> set = GRP_QT::from_chain(a);
    set->normalize();
    lPOLYGROUP_CHAIN cut(b);
    regroup_chain(cut, true);
    set->subtract(cut);
    return set->is_empty();
}

} // namespace

bool group_chains_same_area(const lPOLYGROUP_CHAIN& a, const lPOLYGROUP_CHAIN& b) {
    if (!(a.get_bbox() == b.get_bbox()))
        return false;
    POLY_OP_SCOPE scope;
    return covered_by(a, b) && covered_by(b, a);
}
