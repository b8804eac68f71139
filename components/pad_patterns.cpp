/*
 * Captures the selected pads as a pattern, finds its repeats on the same layer at other places and
 * rotations, and acts on them. capture_selection fills and normalises the pattern; find_similar
 * then gathers candidate pads, turns them into the pattern's frame and lets match_pattern claim
 * complete sets, so a pad belongs to one match at most. Each match is reported as a point in the
 * turned frame plus the angle that leads back to the board, and callbacks must apply both. The
 * commands at the end build on this pair to select footprints, turn them into components or
 * correct pad spacing.
 */
#include "components/pad_patterns.h"

#include "components/COMP_ITEM.h"
#include "components/ComponentInfo.h"
#include "components/PackageStore.h"
#include "database/DBP.h"
#include "database/DCODE_TABLE.h"
#include "database/ELEMENT_TABLE.h"
#include "database/EL_PLACE.h"
#include "database/db_lengths.h"
#include "database/db_services.h"
#include "database/element_counts.h"
#include "database/element_engine.h"
#include "database/element_insert.h"
#include "database/selection_moves.h"
#include "database/undo_recording.h"
#include "foundation/BUSY_GUARD.h"
#include "foundation/exceptions.h"
#include "foundation/messages.h"
#include "foundation/progress.h"
#include "foundation/round_to_int.h"
#include "foundation/units.h"
#include "geometry/lPOLYGROUP.h"
#include "view/selection_engine.h"
#include "view/view_window_ops.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>

namespace {

constexpr double k_degrees_to_radians = 0.017453292519943295;

bool shape_in(int shape, std::initializer_list<int> shapes) {
    return std::find(shapes.begin(), shapes.end(), shape) != shapes.end();
}

// The shape tested is that of the landing aperture, not of the stored aperture. Scratch sublayers
// and slots without an aperture never pass.
bool pad_region_with_shape(const REGION* region, std::initializer_list<int> shapes) {
    if (!region || region->kind != KIND_PAD || region->sublayer_is_scratch())
        return false;
    if (!aperture_of_slot(region->slot))
        return false;
    return shape_in(landing_aperture_of_region(region).shape, shapes);
}

// The rotation of a landing aperture reduced into -90..90 and rounded.
int reduced_rotation(double r) {
    // A half turn is taken as no change: 135 becomes -45 and 270 becomes 90.
    r = std::fmod(r, 180.0);
    if (r > 90)
        r -= 180;
    else if (r < -90)
        r += 180;
    return round_to_int(r);
}

int sign(int64_t v) {
    return (v > 0) - (v < 0);
}

// Rounded Euclidean distance (exact along an axis).
uint32_t rounded_distance(lPOINT a, lPOINT b) {
    // The differences are taken in 64 bits, as two 32-bit coordinates can lie further apart than
    // 32 bits hold.
    const int64_t dx = int64_t(a.x) - b.x, dy = int64_t(a.y) - b.y;
    if (dx == 0)
        return uint32_t(std::llabs(dy));
    if (dy == 0)
        return uint32_t(std::llabs(dx));
    return uint32_t(std::llround(std::sqrt(double(dx) * dx + double(dy) * dy)));
}

// One landing per item of the region, the landing aperture and outline made once.
void add_region_landings(LANDING_PATTERN& pattern, REGION* region) {
    if (!region || region->kind != KIND_PAD || !region->first_item())
        return;
    // Built once at the origin and copied for each item; only the centre and the item differ
    // between pads of one region.
    LANDING model = LANDING::from_pad(region, nullptr, {0, 0});
    for (ITEM_LINK* i = region->first_item(); i; i = i->next) {
        LANDING l(model);
        l.centre = static_cast<PAD_ITEM*>(i)->pos;
        // Identifies the pad in the database. The matching compares and returns this pointer and
        // does not own the item.
        l.element = i;
        pattern.landings.push_back(std::move(l));
    }
    // The stored box of centres no longer fits once landings are added.
    pattern.clear_centre_box();
}

// Turns every landing; landings of equal apertures share one outline build.
void rotate_landings(std::vector<LANDING>& landings, double degrees) {
    if (degrees == 0)
        return;
    // Regions with many equal pads would otherwise rebuild the same turned outline for each pad.
    // Custom shapes are left out of the sharing, so each of them is turned by itself.
    std::vector<std::pair<APERTURE, LANDING>> done; // source aperture -> turned model
    for (LANDING& l : landings) {
        auto it = std::find_if(done.begin(), done.end(), [&](const auto& d) {
            return d.first.shape == l.aperture.shape && d.first.x == l.aperture.x &&
                   d.first.y == l.aperture.y && d.first.rotation == l.aperture.rotation &&
                   l.aperture.shape != k_shape_custom;
        });
        if (it == done.end()) {
            // Copied before the turn, because later landings are looked up by their unturned
            // aperture.
            const APERTURE before = l.aperture;
            l.rotate(degrees);
            LANDING model(l);
            // The model stands for a shape, not for a pad, so it must not carry the item of the
            // landing it came from.
            model.element = nullptr;
            done.emplace_back(before, std::move(model));
            continue;
        }
        // Only the aperture and outline come from the model; the landing keeps its own item and
        // has its own centre turned.
        l.centre = turned_about_origin(l.centre, degrees);
        l.aperture = it->second.aperture;
        l.outline = it->second.outline;
    }
}

// Only leaf regions are handed on. The callback must not unlink the region it is given, since the
// walk goes on from its next pointer.
void regions_of_layer(LAYER_DATA& data, const std::function<void(REGION*)>& fn) {
    for (SUBLAYER* s = data.head; s; s = s->next)
        for (REGION* r = s->first; r; r = r->next)
            if (r->is_leaf())
                fn(r);
}

// Copies of the polygons moved by p and turned by a about the origin, as polygon elements of
// pending table 2 of the layer in the sublayer code; the number stored.
int store_placed_copies(const std::vector<lPOLY>& polygons, lPOINT p, double a, int layer,
                        int sublayer) {
    lPOLYGROUP* chain = nullptr;
    for (const lPOLY& poly : polygons) {
        // Each match needs the polygons in the pattern's frame again, so a copy is moved.
        lPOLY placed(poly);
        // The move comes before the turn because p is a point in the turned frame. With p = (1000,
        // 0) and a = 180, a polygon at the origin ends up at (-1000, 0); turning first would leave
        // it at (1000, 0).
        placed.translate(p);
        placed.rotate(a);
        auto* g = new lPOLYGROUP(placed);
        g->next = chain;
        chain = g;
    }
    return store_polygons_pending(chain, layer, sublayer);
}

// Selects, deletes or keeps the matched pads; the number of pads handled.
int apply_action(int action, int layer, const std::set<const ITEM_LINK*>& items) {
    if (items.empty())
        return 0;
    if (action == SIMILAR_KEEP)
        return int(items.size());
    if (action == SIMILAR_SELECT)
        return select_by_predicates(
            1, [layer](const REGION* r) { return r->layer() == layer && r->kind == KIND_PAD; },
            [&items](const DBP& e) { return items.count(e.item) != 0; });
    LAYER_CHOOSER_BASE set;
    set.set(layer, true);
    int deleted = 0;
    // Table 1 holds the selection. Deleting selected pads walks that table only, the other
    // deleting actions walk table 0 as well.
    for (int t = action == SIMILAR_DELETE_SELECTED ? 1 : 0; t < 2; ++t) {
        // Each source table has its own target: 2 for table 0 and 3 for table 1.
        g_target_table = uint8_t(t + 2);
        OPERATION_SCOPE scope;
        process_table(
            ELEMENT_TABLES[t], set,
            [] {
                // Blocks that are not pads are skipped whole, so the item test below runs for pads
                // only.
                return g_current_block && g_current_block->kind == KIND_PAD ? ACT_KEEP : ACT_SKIP;
            },
            [&]() -> ACT_V {
                // Pads are told apart by item pointer, so the set has to come from a search of the
                // tables as they stand now.
                if (!items.count(g_walk_cursor.item))
                    return ACT_KEEP;
                ++deleted;
                return ACT_DELETE;
            });
    }
    reset_engine_cursors();
    return deleted;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Capture

APERTURE landing_aperture_of_region(const REGION* region) {
    // A missing region or aperture gives a default aperture, so callers need no null test.
    const APERTURE* ap = region ? aperture_of_slot(region->slot) : nullptr;
    return ap ? landing_aperture(*ap, false) : APERTURE();
}

bool is_pair_pad_region(const REGION* region) {
    return pad_region_with_shape(region, {k_shape_square, k_shape_rectangle});
}

bool is_component_pad_region(const REGION* region) {
    return pad_region_with_shape(
        region, {k_shape_square, k_shape_rectangle, k_shape_obround, k_shape_rounded_rect});
}

bool is_windows_pad_region(const REGION* region) {
    return pad_region_with_shape(region, {k_shape_circle, k_shape_square, k_shape_rectangle,
                                          k_shape_obround, k_shape_rounded_rect});
}

// An unknown mode gives an empty function, which must be tested before it is called.
std::function<bool(const REGION*)> pattern_region_filter(int mode) {
    switch (mode) {
    case 0:
        return is_pair_pad_region;
    case 1:
        return is_component_pad_region;
    case 2:
        return is_windows_pad_region;
    default:
        return {};
    }
}

// Fills the pattern from the shown selection and returns where it stood on the board. Errors leave
// by exception, possibly with a partly filled pattern, so the pattern is usable only after a
// normal return.
PATTERN_ORIGIN capture_selection(LANDING_PATTERN& pattern) {
    pattern.clear();
    int layer = 0;
    for (int l = 1; l <= 255; ++l) {
        if (!ELEMENT_TABLES[1].layers[l].is_shown())
            continue;
        // A second layer in the selection is an error, because the search runs on the one layer
        // returned in the origin.
        if (layer != 0)
            throw_error("All selected elements must be in one layer");
        layer = l;
    }
    if (layer == 0)
        throw_error("Could not find any selected pads");
    const auto filter = pattern_region_filter(pattern.mode);
    // Mode 0 works on a pair of pads, the other modes on up to 2000.
    const size_t limit = pattern.mode == 0 ? 2 : 2000;
    for (SUBLAYER* s = ELEMENT_TABLES[1].layers[layer].head; s; s = s->next) {
        if (!s->is_shown())
            continue;
        for (REGION* r = s->first; r; r = r->next) {
            // Polled for each region, so a long selection can be abandoned.
            throw_if_user_abort();
            if (r->kind != KIND_PAD || r->sublayer_is_scratch())
                throw_error("Selection must contain only pads");
            if (pattern.mode == 0) {
                if (!is_pair_pad_region(r))
                    throw_error("Selection must contain rectangular pads only");
            } else {
                if (!filter || !filter(r)) {
                    const APERTURE* ap = aperture_of_slot(r->slot);
                    throw_error("Shape %s in selection is not supported",
                                ap ? ap->describe().GetString() : "?");
                }
                // Collected for the choice of the pattern's angle below; mode 0 takes its angle
                // from the pad positions instead.
                pattern.rotations.insert(reduced_rotation(landing_aperture_of_region(r).rotation));
            }
            add_region_landings(pattern, r);
            // Tested after each region, so an oversized selection stops early and not after all
            // its pads are copied.
            if (pattern.landings.size() > limit)
                throw_error("Selection contains too many pads");
        }
    }
    if (pattern.landings.empty())
        throw_error("Could not find any model pads");
    double angle = 0;
    if (pattern.mode == 0) {
        // The direction from the last pad to the first: (0, 0) to (100, 100) gives 45 degrees. A
        // single pad gives 0.
        const lPOINT f = pattern.landings.front().centre, l = pattern.landings.back().centre;
        angle = std::atan2(double(f.y) - l.y, double(f.x) - l.x) / k_degrees_to_radians;
    } else if (pattern.mode == 1) {
        // A component may have pads in two directions, but only a quarter turn apart. The set is
        // ordered, so the smaller rotation becomes the angle: 0 and 90 give 0, -60 and 30 give
        // -60.
        if (pattern.rotations.size() > 2)
            throw_error("Component pads have more than two different rotations");
        angle = *pattern.rotations.begin();
        if (pattern.rotations.size() == 2 &&
            std::abs(*pattern.rotations.rbegin() - *pattern.rotations.begin()) != 90)
            throw_error("Component pads rotations are not orthogonal");
    } else if (!pattern.rotations.empty()) {
        // Any mix of rotations is accepted here, and the smallest serves as reference.
        angle = *pattern.rotations.begin();
    }
    pattern.angle = angle;
    PATTERN_ORIGIN origin;
    // From here on the pattern is in its own frame; origin keeps the angle and anchor that tie it
    // to the board.
    origin.anchor = pattern.normalise(angle);
    origin.angle = angle;
    origin.layer = layer;
    return origin;
}

// ---------------------------------------------------------------------------------------------
// Candidate tree

CANDIDATE_TREE::CANDIDATE_TREE(const std::vector<LANDING>& landings, int32_t radius)
    : live_(landings.size(), 1), cell_(std::max<int32_t>(2 * radius + 1, 16)),
      alive_(int(landings.size())) {
    // The cell side is 2 * radius + 1 or more, so a query of that radius touches at most two cells
    // along each axis: radius 10 gives cells of 21, and the query spans 20. The records point into
    // the caller's vector, which must not change while the tree is in use.
    records_.reserve(landings.size());
    for (const LANDING& l : landings)
        records_.push_back(&l);
    index_.reserve(records_.size());
    by_item_.reserve(records_.size());
    for (size_t i = 0; i < records_.size(); ++i) {
        index_.emplace_back(key(cell_of(records_[i]->centre.x), cell_of(records_[i]->centre.y)),
                            int(i));
        by_item_.emplace(records_[i]->element, int(i));
    }
    // Sorting brings the records of one cell together, which the binary search in nearest_match
    // depends on.
    std::sort(index_.begin(), index_.end());
}

// Rounds down, not toward zero. With cells of 21, -1 belongs to cell -1 and -21 also to cell -1;
// plain division would put -1 into cell 0 along with the positive values.
int64_t CANDIDATE_TREE::cell_of(int32_t v) const {
    const int64_t q = int64_t(v) / cell_;
    return (v < 0 && int64_t(v) % cell_ != 0) ? q - 1 : q;
}

const LANDING*
CANDIDATE_TREE::nearest_match(lPOINT q, int32_t radius,
                              const std::function<bool(const LANDING&, uint32_t)>& accept) const {
    // Returns the closest live landing within radius that accept takes, or null. The radius must
    // not exceed the one the tree was built with if a query is to stay within a few cells.
    const LANDING* best = nullptr;
    // Starting at the radius makes one comparison do both jobs: refusing what is too far and
    // refusing what is worse than the best so far.
    uint32_t best_d = uint32_t(std::max<int32_t>(radius, 0));
    int best_sin = 0, best_cos = 0;
    for (int64_t cx = cell_of(q.x - radius); cx <= cell_of(q.x + radius); ++cx)
        for (int64_t cy = cell_of(q.y - radius); cy <= cell_of(q.y + radius); ++cy) {
            const int64_t k = key(cx, cy);
            // The smallest possible second value makes the search land on the first record of the
            // cell.
            auto it = std::lower_bound(index_.begin(), index_.end(),
                                       std::pair<int64_t, int>{k, std::numeric_limits<int>::min()});
            for (; it != index_.end() && it->first == k; ++it) {
                if (!live_[size_t(it->second)])
                    continue;
                const LANDING& l = *records_[size_t(it->second)];
                const uint32_t d = rounded_distance(l.centre, q);
                // accept is asked only about landings no farther than the best one. If it refuses
                // them all, the limit stays at the radius and every live landing in reach is
                // visited, which correct_pad_spacing uses.
                if (d > best_d || !accept(l, d))
                    continue;
                const int s = sign(int64_t(l.centre.y) - q.y), c = sign(int64_t(l.centre.x) - q.x);
                bool take = best == nullptr || d < best_d;
                // Ties are settled by position, so the result does not hang on the order of the
                // candidates: above q beats level, level beats below, and on the level the right
                // side wins. With q at the origin, (0, 5) beats (5, 0), and (5, 0) beats (-5, 0).
                if (!take && d == best_d) {
                    if (s != best_sin)
                        take = s > best_sin;
                    else if (s == 0)
                        take = c >= best_cos;
                }
                if (take) {
                    best = &l;
                    best_d = d;
                    best_sin = s;
                    best_cos = c;
                    // A landing exactly on q cannot be bettered, so the other cells are not
                    // searched.
                    if (d == 0 && s == 0 && c == 0)
                        return best;
                }
            }
        }
    return best;
}

// Marks every record of the item dead without moving any. The live test keeps alive_ right when an
// item is removed twice.
void CANDIDATE_TREE::remove(const ITEM_LINK* item) {
    const auto [first, last] = by_item_.equal_range(item);
    for (auto it = first; it != last; ++it)
        if (live_[size_t(it->second)]) {
            live_[size_t(it->second)] = 0;
            --alive_;
        }
}

// ---------------------------------------------------------------------------------------------
// Search

std::set<const ITEM_LINK*> match_pattern(const LANDING_PATTERN& pattern,
                                         LANDING_PATTERN& candidates, double angle,
                                         const SIMILAR_MATCH_FN& on_match) {
    // The pattern's centres must be relative to its first landing, and the candidates must already
    // be turned into the pattern's frame. Matched landings are taken out of the candidates; the
    // return value names their pads.
    std::set<const ITEM_LINK*> result;
    if (pattern.landings.empty() || candidates.landings.empty())
        return result;
    const int32_t t = landing_tolerance();
    // The first landing is the key: each candidate like it is a place where the pattern might lie.
    const LANDING& k = pattern.landings.front();
    std::vector<lPOINT> anchors;
    for (const LANDING& c : candidates.landings)
        if (c.matches(k, t))
            anchors.push_back(c.centre);
    if (anchors.empty())
        return result;
    // A fixed order decides which of several overlapping matches gets the pads. For pads 100 apart
    // at x 500, 600 and 700 and a pattern of two, 500 claims 500 and 600; the anchor 600 then
    // finds its pad gone, and 700 has no partner.
    std::sort(anchors.begin(), anchors.end());
    CANDIDATE_TREE tree(candidates.landings, t);
    for (const lPOINT& p : anchors) {
        std::vector<const ITEM_LINK*> m;
        m.reserve(pattern.landings.size());
        bool complete = true;
        for (const LANDING& l : pattern.landings) {
            const lPOINT q = l.centre + p;
            // A candidate already used in this attempt is refused, so two landings close together
            // cannot both be satisfied by one pad.
            const LANDING* found = tree.nearest_match(q, t, [&](const LANDING& c, uint32_t) {
                return std::find(m.begin(), m.end(), c.element) == m.end() && c.matches(l, t);
            });
            if (!found) {
                complete = false;
                break;
            }
            m.push_back(found->element);
        }
        // Pads are claimed only when the whole pattern was found. A partial match leaves the tree
        // untouched for later anchors.
        if (complete && m.size() == pattern.landings.size()) {
            for (const ITEM_LINK* item : m) {
                tree.remove(item);
                result.insert(item);
            }
            // p is in the candidates' turned frame; angle is what turns it back to the board.
            if (on_match)
                on_match(p, angle);
        }
        if (tree.empty())
            break;
    }
    // The erasing waits until the search is over, because the tree points into this vector.
    auto& v = candidates.landings;
    v.erase(std::remove_if(v.begin(), v.end(),
                           [&](const LANDING& l) { return result.count(l.element) != 0; }),
            v.end());
    candidates.clear_centre_box();
    return result;
}

namespace {

// apply_action without the walks' abort polls: what on_match made of a round of matches and
// the deletion of their pads are one piece, so a user abort (taken at the next poll of the
// search) never keeps the one without the other.
int apply_action_whole(int action, int layer, const std::set<const ITEM_LINK*>& items) {
    const WalkAbortPollPause whole;
    return apply_action(action, layer, items);
}

} // namespace

// Returns the number of pads handled, so callers divide by the pattern's size or count the
// on_match calls to get the repeats.
int find_similar(const LANDING_PATTERN& pattern, int layer, const SIMILAR_MATCH_FN& on_match,
                 int action) {
    if (pattern.landings.empty() || layer < 1 || layer > 255)
        return 0;
    // The selection is searched first where both tables take part. Selecting looks at unselected
    // pads only, as the others are selected already.
    std::vector<int> tables;
    if (action == SIMILAR_DELETE_SELECTED)
        tables = {1};
    else if (action == SIMILAR_SELECT)
        tables = {0};
    else
        tables = {1, 0};
    const auto filter = pattern_region_filter(pattern.mode);
    if (!filter)
        return 0;
    const int32_t t = landing_tolerance();
    const LANDING& k = pattern.landings.front();
    const lPOINT s = k.aperture.get_size(false);
    // Says which pads join the search for a rotation r. With 180, only pads in line with r do;
    // with 90, those across it do too, so for r = 30 a pad at 120 is let in.
    const int modulus = pattern.classification().rows > 2 ? 90 : 180;
    // Kept across both tables: pads left over from the selection can still complete a match with
    // unselected ones.
    LANDING_PATTERN c(pattern.mode);
    std::set<const REGION*> added;
    int handled = 0;
    for (int table : tables) {
        LAYER_DATA& data = ELEMENT_TABLES[table].layers[layer];
        std::set<int> rotations;
        std::vector<std::pair<REGION*, int>> regions; // passing regions with their rotation
        regions_of_layer(data, [&](REGION* r) {
            if (!filter(r))
                return;
            const APERTURE a = landing_aperture_of_region(r);
            const int rot = round_to_int(a.rotation);
            regions.emplace_back(r, rot);
            // A region of another shape remains a candidate for the pattern's other landings, but
            // only regions like the first landing can suggest a rotation.
            if (a.shape != k.aperture.shape)
                return;
            const lPOINT size = a.get_size(false);
            // The size is also compared with its sides swapped, since a quarter turn exchanges
            // width and height.
            if (size.is_near(s, t) || lPOINT{size.y, size.x}.is_near(s, t))
                rotations.insert(rot);
        });
        for (int r : rotations) {
            throw_if_user_abort();
            // A region enters the candidates once, at the first rotation it fits; its unmatched
            // pads stay there for the later rotations.
            for (const auto& [region, rot] : regions)
                if ((rot - r) % modulus == 0 && added.insert(region).second)
                    add_region_landings(c, region);
            if (c.landings.empty())
                continue;
            // Turning the candidates instead of the pattern lets one pattern serve for every
            // rotation.
            rotate_landings(c.landings, -r);
            double turned_by = -r;
            // The four quarter turns cover the orientations that a pad's own rotation cannot tell
            // apart. For r = 30 the candidates stand at -30, 60, 150 and 240, and the angles
            // handed to on_match are the opposites: 30, -60, -150 and -240.
            for (int q = 0; q < 4; ++q) {
                const std::set<const ITEM_LINK*> items =
                    match_pattern(pattern, c, r - 90 * q, on_match);
                // Done before the next turn, so what on_match stored and what happens to the pads
                // stay in step for each round.
                handled += apply_action_whole(action, layer, items);
                if (c.landings.empty())
                    break;
                // No turn follows the last round, and turned_by counts only the turns made, so the
                // turn back below matches them exactly.
                if (q != 3) {
                    rotate_landings(c.landings, 90);
                    turned_by += 90;
                }
            }
            // The candidates left go back to the board's frame for the next rotation.
            rotate_landings(c.landings, -turned_by);
        }
    }
    return handled;
}

// ---------------------------------------------------------------------------------------------
// Footprint commands

int find_similar_footprints() {
    // Set only after the search, so an error before that leaves the count at 0.
    int n = 0;
    show_working();
    run_guarded([&] {
        LANDING_PATTERN pattern(2);
        const PATTERN_ORIGIN origin = capture_selection(pattern);
        const int pads = find_similar(pattern, origin.layer, {}, SIMILAR_SELECT);
        // Each match selects the whole pattern: 12 pads of a four-pad pattern make 3. The model
        // itself was selected before and is not counted.
        n = pads / pattern.count();
        report_operation_count(n, "pattern", "selected");
        if (n != 0)
            zoom_to_selection();
    });
    return n;
}

namespace {

// The prefix last used, kept for the life of the program and offered again through
// conversion_prefix.
CString& prefix_text() {
    static CString prefix = "R";
    return prefix;
}

// The last number given out for each prefix. It lives on between commands, so after R1 to R5 the
// next conversion with R starts at R6.
std::map<std::string, int>& designator_counters() {
    static std::map<std::string, int> counters;
    return counters;
}

// One repeat found, already in board coordinates, held until the search has finished.
struct MATCH_RECORD {
    lPOINT centre;
    double angle;
    int layer;
};

} // namespace

const CString& conversion_prefix() {
    return prefix_text();
}

int convert_footprints_to_components(const char* prefix) {
    // An empty prefix converts nothing; it only puts the remembered prefix back to R.
    if (!prefix || !*prefix) {
        prefix_text() = "R";
        return 0;
    }
    CString upper(prefix);
    // Upper case makes "r" and "R" share one counter and so avoids giving the same designator
    // twice.
    upper.MakeUpper();
    prefix_text() = upper;
    int made = 0;
    run_guarded([&] {
        BUSY_GUARD busy(1);
        // Opened before the first change, so the deleted pads and the new components belong to one
        // undo step.
        UndoStepScope step;
        LANDING_PATTERN pattern(2);
        const PATTERN_ORIGIN origin = capture_selection(pattern);
        const lRECT box = pattern.centre_box();
        // The middle of the pad centres, relative to the pattern's anchor. A match reports the
        // anchor, while a component is placed by its centre. The sum is taken in 64 bits to avoid
        // overflow.
        const lPOINT offset{int32_t((int64_t(box.xmin) + box.xmax) / 2),
                            int32_t((int64_t(box.ymin) + box.ymax) / 2)};
        double base = 0;
        std::unique_ptr<KRV::Package> package;
        const int unit = current_user_unit();
        // Packages are stored with their rows horizontal. A pattern with vertical rows is turned
        // by 90 in a copy, and base takes the turn back in the component's angle; the pattern
        // itself must stay as it was for the search.
        if (!pattern.rows_horizontal()) {
            LANDING_PATTERN copy(pattern);
            for (LANDING& l : copy.landings)
                l.rotate(90);
            // The turn changes both the order of the centres and their box.
            copy.sort_by_centre();
            copy.clear_centre_box();
            package = landings_to_package(unit, copy);
            base = -90;
        } else {
            package = landings_to_package(unit, pattern);
        }
        std::vector<MATCH_RECORD> records;
        // The callback only notes the places. The components are inserted after the search, when
        // the tables are no longer being walked.
        find_similar(
            pattern, origin.layer,
            [&](lPOINT p, double a) {
                // Anchor and offset are both in the turned frame and need the same turn: p =
                // (1000, 0), offset (50, 0) and a = 180 give the centre (-1050, 0).
                records.push_back({turned_about_origin(p, a) + turned_about_origin(offset, a),
                                   std::fmod(base + a, 180.0), origin.layer});
            },
            SIMILAR_DELETE);
        if (!records.empty()) {
            // The package joins the store only when there is a component to use it; its index is
            // the last one.
            KRV::g_packages.packages.push_back(std::move(package));
            const uint32_t index = uint32_t(KRV::g_packages.size() - 1);
            // The component region must be in place before the items, which go in at the cursor.
            EL_PLACE{3, origin.layer, 0}.add_region(KIND_COMPONENT, NO_SLOT);
            int& counter = designator_counters()[prefix_text().str()];
            for (const MATCH_RECORD& m : records) {
                auto c = std::make_shared<KRV::ComponentInfo>(index, m.centre);
                // Counted up before use, so a new prefix starts with 1.
                c->refDesignator.Format("%s%d", prefix_text().GetString(), ++counter);
                c->ccwDegrees = m.angle;
                c->mirrorX = false;
                cursor_insert_item(new COMP_ITEM(std::move(c)));
            }
        }
        // Comes after the insertions, so that the components are committed too.
        commit_pending(true, false);
        g_db_services.redraw_view();
        made = int(records.size());
        report_operation_count(made, "component", "converted");
    });
    return made;
}

// Works in one of two ways: bars laid over the gaps between pads, or, for a single row of equal
// round pads, smaller circles in place of the pads. The corrections are worked out once on the
// pattern and then placed at each repeat. Returns the number of polygons stored.
int correct_pad_spacing(int32_t spacing) {
    int made = 0;
    run_guarded([&] {
        BUSY_GUARD busy(1);
        UndoStepScope step;
        LANDING_PATTERN pattern(2);
        const PATTERN_ORIGIN origin = capture_selection(pattern);
        if (pattern.landings.empty())
            throw_error("Could not find any selected pads");
        const std::vector<std::vector<LANDING>> rows = pattern.split_rows();
        const int32_t diameter = pattern.common_round_diameter();
        // Counts the rows that hold pads, since split_rows can return empty ones.
        int nonempty = 0;
        for (const auto& r : rows)
            nonempty += r.empty() ? 0 : 1;
        // The corrections at every repeat of the pattern (the pads kept or replaced by the
        // action), committed, with the count text.
        const auto place = [&](const std::vector<lPOLY>& polygons, int sublayer, int action,
                               const char* verb) {
            // The polygons are in the pattern's frame, and each match moves copies of them to the
            // board. They are stored before the action deals with the pads of that round.
            find_similar(
                pattern, origin.layer,
                [&](lPOINT p, double a) {
                    made += store_placed_copies(polygons, p, a, origin.layer, sublayer);
                },
                action);
            commit_pending_to(false, true, true);
            report_operation_count(made, "correction", verb);
        };
        const auto too_far = [&] {
            throw_error("All pads are spaced apart by more than %s",
                        format_db_length(spacing).GetString());
        };
        // Circles need one common diameter and at most one row with pads; everything else gets
        // bars.
        if (!rows.empty() && (nonempty >= 2 || diameter == 0)) {
            // Bars between neighbours closer than the spacing, in the first two rows as they
            // lie and in the others turned by a quarter.
            std::vector<lPOLY> bars;
            for (size_t ri = 0; ri < rows.size(); ++ri) {
                // The index in rows carries the direction, so empty rows must not be dropped
                // before this loop.
                const bool quarter = ri >= 2;
                std::vector<lRECT> boxes;
                for (const LANDING& l : rows[ri]) {
                    LANDING c(l);
                    // After this turn the neighbours lie along x in every row, and one gap
                    // computation serves both directions. The turn is made on a copy.
                    if (quarter)
                        c.rotate(90);
                    boxes.push_back(c.placed_box());
                }
                // Puts neighbours next to each other, so only adjacent boxes need comparing.
                std::sort(boxes.begin(), boxes.end(),
                          [](const lRECT& a, const lRECT& b) { return a.xmin < b.xmin; });
                for (size_t i = 0; i + 1 < boxes.size(); ++i) {
                    const lRECT& a = boxes[i];
                    const lRECT& b = boxes[i + 1];
                    // Boxes that overlap along an axis have no gap there, hence the floor of 0.
                    const int64_t gap_x = std::max<int64_t>(0, int64_t(b.xmin) - a.xmax);
                    const int64_t gap_y = std::max<int64_t>(
                        0, std::max<int64_t>(int64_t(b.ymin) - a.ymax, int64_t(a.ymin) - b.ymax));
                    // The straight distance between the boxes: 30 across and 40 up make 50.
                    const int64_t gap =
                        std::llround(std::sqrt(double(gap_x) * gap_x + double(gap_y) * gap_y));
                    if (gap >= spacing)
                        continue;
                    // The bar is centred between the facing edges, and half is rounded up so that
                    // it is never narrower than the spacing. Edges at 100 and 160 with a spacing
                    // of 81 give mid 130, half 41 and a bar from 89 to 171.
                    const int32_t mid = int32_t((int64_t(a.xmax) + b.xmin) / 2);
                    const int32_t half = (spacing + 1) / 2;
                    // Reaches 60 database units past the taller extent of the two pads at either
                    // end, so it crosses the gap completely.
                    lPOLY bar(lRECT{mid - half, std::min(a.ymin, b.ymin) - 60, mid + half,
                                    std::max(a.ymax, b.ymax) + 60});
                    // Back into the pattern's frame, which the placing expects.
                    if (quarter)
                        bar.rotate(-90);
                    bars.push_back(std::move(bar));
                }
            }
            if (bars.empty())
                too_far();
            deselect_all();
            // The pads stay, and the bars go to sublayer -2.
            place(bars, -2, SIMILAR_KEEP, "added");
        } else {
            // Reached with a diameter of 0 only when there are no rows.
            if (diameter == 0)
                throw_error("Selection pads are not C of same diameter");
            // The centre distance at which two pads are just far enough apart.
            const int32_t threshold = spacing + diameter;
            // For each pad centre, the largest reduction in diameter that any of its neighbours
            // calls for.
            std::map<lPOINT, int32_t> need;
            CANDIDATE_TREE tree(pattern.landings, threshold);
            // The search serves as a visitor here: its callback records the shortfalls and refuses
            // every landing, so the result is of no interest.
            for (const LANDING& l : pattern.landings)
                tree.nearest_match(l.centre, threshold, [&](const LANDING& o, uint32_t) {
                    // Each pad finds itself at distance 0 and has to be left out.
                    if (o.element == l.element && o.centre == l.centre)
                        return false;
                    const int32_t d = int32_t(l.centre.distance_rounded(o.centre));
                    const int32_t n = threshold - d;
                    if (n > 0) {
                        // Both pads shrink by the whole shortfall, which halves into the two
                        // facing radii. Diameter 100, spacing 20 and a distance of 110 give 120 -
                        // 110 = 10; the radii become 45 and the gap 110 - 90 = 20.
                        need[l.centre] = std::max(need[l.centre], n);
                        need[o.centre] = std::max(need[o.centre], n);
                    }
                    return false; // visit every neighbour
                });
            if (need.empty())
                too_far();
            // A pad so close to a neighbour that its corrected radius would not be positive is
            // kept at its own size, with a warning.
            std::vector<lPOLY> circles;
            int skipped = 0;
            // Every pad gets a circle, even one that needs no change, because the replacing
            // removes all pads of the pattern.
            for (const LANDING& l : pattern.landings) {
                const auto it = need.find(l.centre);
                const int32_t n = it == need.end() ? 0 : it->second;
                int32_t radius = (diameter - n) / 2;
                // With diameter 100, spacing 100 and a distance of 90 the shortfall is 110 and the
                // radius would be -5; the pad then keeps its radius of 50.
                if (radius <= 0) {
                    ++skipped;
                    radius = (diameter + 1) / 2;
                }
                circles.push_back(lPOLY::from_circle(l.centre.x, l.centre.y, radius));
            }
            if (skipped > 0)
                show_info("%d pad%s too close to a neighbour to be made smaller: left at "
                          "full size",
                          skipped, skipped == 1 ? " is" : "s are");
            // The old pads are deleted, and the circles in sublayer -1 take their place.
            place(circles, -1, SIMILAR_REPLACE, "made");
        }
        g_db_services.redraw_view();
    });
    return made;
}
