/*
 * Matches the pads of the net under test (NUT) with those of a reference (REF) by position, and
 * reports shorts, opens and nets without a counterpart. run_net_compare opens the report and calls
 * compare_netlists, which picks the layers, collects the pads of both sides, indexes the REF pads,
 * maps the NUT nets one after the other and then looks for REF nets shared by several NUT nets.
 * Errors go to the report text and to g_net_compare_errors, which the error browser shows. Layers
 * must be chosen before pads are collected, and NUT pads sorted by net number before they are
 * evaluated.
 */
#include "analyses/net_compare.h"

#include "analyses/result_windows.h"
#include "database/DCODE_TABLE.h"
#include "database/ELEMENT_TABLE.h"
#include "database/EL_PROP.h"
#include "database/LYDESC.h"
#include "database/REGION.h"
#include "database/REPORT_FILE.h"
#include "database/element_counts.h"
#include "database/element_items.h"
#include "database/element_walks.h"
#include "database/job_file.h"
#include "database/net_names.h"
#include "database/selection_moves.h"
#include "foundation/MESSAGE_SCOPE.h"
#include "foundation/exceptions.h"
#include "foundation/messages.h"
#include "foundation/paths.h"
#include "foundation/point_text.h"
#include "geometry/lPOLYGROUP_CHAIN.h"
#include "polyops/element_outlines.h"
#include "polysets/aperture_outlines.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <map>

// Null when the last comparison kept no errors, was aborted or could not match the nets.
// compare_netlists replaces the object, so a browser still showing the old list has to be closed
// first.
std::unique_ptr<NETCMP_ERRORS> g_net_compare_errors;

namespace {

// The error browser of the window program; a run without windows has none.
void close_error_browser() {
    if (const auto& close = result_windows().close_net_compare_errors)
        close();
}

} // namespace

void discard_net_compare_errors() {
    // The browser shows the errors' elements: it goes with them.
    close_error_browser();
    g_net_compare_errors.reset();
}

// The static initializer runs once, so repeated calls register the hook a single time. The kept
// errors hold DBP elements that point at regions and items of the database, which is why the list
// has to go when the clear hooks run.
void install_net_compare_hooks() {
    static const bool registered = [] {
        register_clear_hook(discard_net_compare_errors);
        return true;
    }();
    (void)registered;
}

namespace {

const char* const k_cannot_match =
    "Could not match the nets.\nThese could be different boards or they may not be properly "
    "aligned.";

// A pad of either side. bnum is copied from the layer descriptor at collection time, so
// choose_layers must have renumbered the layers before that. The outline is shared: copies of a
// pad in the index or in both NUT lists do not duplicate its geometry.
struct NCMP_EL {
    int bnum = 0;
    int layer = 0;
    lRECT box;
    int32_t net = 0;   // net word
    int order = 0;     // position among the REF pads
    bool wide = false; // kept aside by the REF index
    std::shared_ptr<lPOLYGROUP_CHAIN> outline;
    DBP element;
    // The sums are taken in 64 bits because two large coordinates could overflow 32. The halves
    // round toward zero (10 and 15 give 12) in the same way for both sides, which the exact centre
    // test in match relies on.
    lPOINT centre() const {
        return lPOINT(int32_t((int64_t(box.xmin) + box.xmax) / 2),
                      int32_t((int64_t(box.ymin) + box.ymax) / 2));
    }
};

// The low six bits are dropped, so the words 320 and 325 are both net 5. Nets are compared by this
// number and not by the whole word, since words of one net may differ in the low bits. The shift
// keeps the sign: -64 gives -1, one of the negative numbers tested further down.
int32_t net_number(int32_t word) {
    return word >> 6;
}

bool is_no_connection(int32_t word) {
    return (word & k_net_no_connection) != 0;
}

// Bit 0 is cleared first, so words that differ only there print the same name.
CString net_text(int32_t word) {
    return net_word_text(word & ~1, false);
}

void appendf(std::string& out, const char* format, ...) __attribute__((format(printf, 2, 3)));
// One call adds at most 1023 characters and cuts the rest. Net lists of open length are therefore
// appended name by name in write_wrapped, and not formatted here in one piece.
void appendf(std::string& out, const char* format, ...) {
    char buffer[1024];
    va_list args;
    va_start(args, format);
    vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    out += buffer;
}

// Touching edges count as meeting. The zero-size box that match builds around a pad centre depends
// on that.
bool boxes_meet(const lRECT& a, const lRECT& b) {
    return a.xmin <= b.xmax && b.xmin <= a.xmax && a.ymin <= b.ymax && b.ymin <= a.ymax;
}

// The REF pads sorted by the left edge of their boxes; a query scans from the left edge of the
// query box minus the widest box. The few pads much wider than the others (a large plane pad,
// say) are kept aside and tested one by one, so that they do not widen every scan.
class REF_INDEX {
public:
    void add(NCMP_EL e) { elements_.push_back(std::move(e)); }
    // Call once, after the last add and before the first query. The sort fixes the positions kept
    // in wide_ and the addresses that match hands out, so adding a pad afterwards would invalidate
    // both.
    void finish() {
        std::stable_sort(
            elements_.begin(), elements_.end(),
            [](const NCMP_EL& a, const NCMP_EL& b) { return a.box.xmin < b.box.xmin; });
        if (elements_.empty())
            return;
        std::vector<int64_t> widths;
        widths.reserve(elements_.size());
        for (const NCMP_EL& e : elements_)
            widths.push_back(width(e));
        const size_t at = widths.size() / 2;
        std::nth_element(widths.begin(), widths.begin() + ptrdiff_t(at), widths.end());
        // A pad counts as wide above eight times the median width. With widths 10, 10, 12 and 500
        // the median taken is 12 and the limit 96: the 500 pad goes to wide_ and widest_ stays 12.
        // The minimum of 1 keeps the limit positive when the median is 0.
        const int64_t limit = std::max<int64_t>(widths[at] * 8, 1);
        for (size_t k = 0; k < elements_.size(); ++k) {
            NCMP_EL& e = elements_[k];
            e.wide = width(e) > limit;
            if (e.wide)
                wide_.push_back(k);
            else
                widest_ = std::max(widest_, width(e));
        }
    }
    const std::vector<NCMP_EL>& elements() const { return elements_; }
    template <class FN> void for_each_meeting(const lRECT& box, FN fn) const {
        // A pad that reaches the query box has its right edge at or beyond box.xmin, so its left
        // edge is at most widest_ before it. With widest_ 12 and a query starting at 1000, nothing
        // left of 988 can meet it except a wide pad.
        const int64_t from = int64_t(box.xmin) - widest_;
        auto it = std::lower_bound(elements_.begin(), elements_.end(), from,
                                   [](const NCMP_EL& e, int64_t x) { return e.box.xmin < x; });
        for (; it != elements_.end() && it->box.xmin <= box.xmax; ++it)
            if (!it->wide && boxes_meet(it->box, box))
                fn(*it);
        // Wide pads come after the others, so callers must not expect the pads strictly from left
        // to right.
        for (size_t k : wide_)
            if (boxes_meet(elements_[k].box, box))
                fn(elements_[k]);
    }

private:
    static int64_t width(const NCMP_EL& e) { return int64_t(e.box.xmax) - e.box.xmin; }

    std::vector<NCMP_EL> elements_;
    std::vector<size_t> wide_;
    int64_t widest_ = 0;
};

// The layer numbers of both sides in ascending order. drill is the NUT layer taken as the hole
// layer, 0 when there is none.
struct LAYER_CHOICE {
    std::vector<int> nut;
    std::vector<int> ref;
    int drill = 0;
};

// A pad region without items does not count, so a layer holding only emptied regions is treated as
// having no pads.
bool layer_has_pads(int layer) {
    for (int t = 0; t < 2; ++t) {
        bool found = false;
        walk_layer_data(
            ELEMENT_TABLES[t].layers[layer], false, true, false,
            [](REGION* r, void* context) {
                if (r->kind == KIND_PAD && r->first_item()) {
                    *static_cast<bool*>(context) = true;
                    return false;
                }
                return true;
            },
            &found);
        if (found)
            return true;
    }
    return false;
}

// The same test serves both sides and the default board layers: visible, positive, not scratch, of
// an electrical type and with at least one pad.
bool usable_layer(int layer) {
    const LYDESC& d = LAYER_DESCRIPTORS[layer];
    return (d.state & LAYER_VISIBLE) && !(d.state & (LAYER_NEGATIVE | LAYER_SCRATCH)) &&
           is_electrical_type(d.type) && layer_has_pads(layer);
}

int highest_layer_in_use() {
    int h = 0;
    for (int t = 0; t < 2; ++t)
        h = std::max(h, ELEMENT_TABLES[t].highest_layer);
    return std::min(h, 255);
}

// False after the error was reported (or the question refused).
bool choose_layers(const std::set<int>& board_layers, LAYER_CHOICE& choice) {
    // Splits the layers at the reference start layer: usable layers below it whose board layer was
    // asked for become NUT, matching ones from it upward become REF. On the way board layer
    // numbers are rewritten in LAYER_DESCRIPTORS itself, which is why the caller holds a
    // LAYER_STATE_GUARD.
    const int ref_start = g_job_setup.reference_start_layer;
    int cpu = -1;
    int cpl = -1;
    bool drill_is_pad = false;
    std::set<int> nut_boards;
    for (int layer = 1; layer < ref_start && layer <= 255; ++layer) {
        LYDESC& d = LAYER_DESCRIPTORS[layer];
        if (!board_layers.count(d.bnum) || !usable_layer(layer))
            continue;
        // A pad layer is only a stand-by for the hole layer; a drill or plated layer met later
        // replaces it, and a second one of those is an error. With a pad layer 2 and drill layers
        // 5 and 7, drill becomes 2, then 5, and layer 7 ends the run with error 191.
        if (d.type == k_lt_pad || d.type == k_lt_dri || d.type == k_lt_pth) {
            if (d.type == k_lt_pad) {
                if (choice.drill == 0) {
                    choice.drill = layer;
                    drill_is_pad = true;
                }
            } else if (choice.drill != 0 && !drill_is_pad) {
                report_error(191, choice.drill, layer);
                return false;
            } else {
                choice.drill = layer;
                drill_is_pad = false;
            }
            // Board layer 0 meets every board layer (board_layers_meet), so the holes are compared
            // with pads on all layers. A further pad layer, not taken as the hole layer, keeps its
            // own number.
            if (choice.drill == layer)
                d.bnum = 0;
        }
        if (d.type == k_lt_cpu)
            cpu = d.bnum;
        if (d.type == k_lt_cpl)
            cpl = d.bnum;
        choice.nut.push_back(layer);
    }
    if (choice.nut.empty()) {
        report_error(162, "NUT");
        return false;
    }
    for (int layer : choice.nut)
        nut_boards.insert(LAYER_DESCRIPTORS[layer].bnum);
    // With a hole layer and both outer types present in NUT, REF layers are paired by type and
    // take over the NUT board numbers, so the two sides may be numbered differently. Otherwise the
    // board numbers themselves have to agree.
    const bool by_type = choice.drill >= 1 && cpu >= 0 && cpl >= 0;
    std::set<int> ref_boards;
    for (int layer = std::max(ref_start, 1); layer <= highest_layer_in_use(); ++layer) {
        LYDESC& d = LAYER_DESCRIPTORS[layer];
        if (!usable_layer(layer))
            continue;
        if (by_type) {
            if (d.type == k_lt_pad || d.type == k_lt_dri || d.type == k_lt_pth)
                d.bnum = 0;
            else if (d.type == k_lt_cpu)
                d.bnum = static_cast<uint8_t>(cpu);
            else if (d.type == k_lt_cpl)
                d.bnum = static_cast<uint8_t>(cpl);
            else
                continue;
        } else if (!nut_boards.count(d.bnum)) {
            continue;
        }
        choice.ref.push_back(layer);
        ref_boards.insert(d.bnum);
    }
    if (choice.ref.empty()) {
        report_error(162, "REF");
        return false;
    }
    // Collects NUT board layers without a REF layer. Board layer 0 is left out of the list because
    // it meets whatever REF has.
    CString only_nut;
    for (int b : nut_boards)
        if (b != 0 && !ref_boards.count(b)) {
            CString one;
            one.Format(only_nut.IsEmpty() ? "%d" : ", %d", b);
            only_nut += one;
        }
    if (!only_nut.IsEmpty()) {
        // When REF has a layer on board layer 0, pads of the unmatched board layers can still meet
        // its pads; without one they find no counterpart at all.
        const char* consequence = !by_type && ref_boards.count(0)
                                      ? "They will be checked only against board layer 0 of REF"
                                      : "They will be ignored";
        if (!ask_yes_no("The following board layers exist only in NUT:\n%s\n%s.\nContinue?",
                        only_nut.GetString(), consequence))
            return false;
    }
    return true;
}

// The pads of a layer that take part, with their outlines.
struct PAD_COLLECTOR {
    int layer = 0;
    std::vector<NCMP_EL>* out = nullptr;
    ELEMENT_OUTLINER outliner;
    // D-code numbers already asked about. One collector serves all layers of a side, so a missing
    // aperture used on ten layers raises one question for that side.
    std::set<int> warned;

    // Pads of a shape outside this list are passed over without a message.
    static bool pad_shape(const APERTURE& a) {
        switch (a.shape) {
        case k_shape_circle:
        case k_shape_square:
        case k_shape_rectangle:
        case k_shape_obround:
        case k_shape_obround_x:
        case k_shape_diamond:
        case k_shape_fill:
        case k_shape_cross:
        case k_shape_drill:
        case k_shape_octagon:
        case k_shape_rounded_rect:
        case k_shape_bullet:
            return true;
        default:
            return false;
        }
    }

    // Called per region. The checks on kind and aperture are made once with the first item; the
    // items of the region are then added one by one.
    static bool visit(REGION* region, void* context) {
        auto& c = *static_cast<PAD_COLLECTOR*>(context);
        if (region->kind != KIND_PAD)
            return true;
        const DBP first{region, region->first_item()};
        const APERTURE* a = first.aperture();
        if (!a || a->shape == k_shape_undefined) {
            // A slot without a D-code entry is reported as number 0. Declining the warning throws
            // out of the walk, and compare_netlists ends the run in its catch block.
            const int number =
                region->slot < k_no_dcode_slot ? g_dcode_table.entries[region->slot].number : 0;
            if (c.warned.insert(number).second && !ask_warning(37, 1, number))
                throw USER_CANCEL_EXCEPTION();
            return true;
        }
        // These shapes are described by one size, so an aperture of such a shape with a second
        // size is skipped, as is a drill of tool type 1.
        const bool one_size = a->shape == k_shape_circle || a->shape == k_shape_square ||
                              a->shape == k_shape_diamond || a->shape == k_shape_octagon;
        if (!pad_shape(*a) || (one_size && a->y != 0) ||
            (a->shape == k_shape_drill && a->tool_type() == 1))
            return true;
        for (ITEM_LINK* item = region->first_item(); item; item = item->next) {
            // A pad without net information can neither confirm nor contradict a mapping, so it is
            // dropped here before its outline is built.
            const int32_t* word = item_net_word(region->kind, item);
            if (!word || *word == NET_NONE)
                continue;
            auto outline = std::make_shared<lPOLYGROUP_CHAIN>();
            // An item that yields no outline is skipped; later steps dereference the outline and
            // take the bounding box from it without a test.
            if (c.outliner.add_item(*region, item, lPOINT(0, 0), *outline) == 0 ||
                outline->is_empty())
                continue;
            NCMP_EL e;
            e.layer = c.layer;
            e.bnum = LAYER_DESCRIPTORS[c.layer].bnum;
            e.box = outline->get_bbox();
            e.net = *word;
            e.outline = std::move(outline);
            e.element = DBP{region, item};
            c.out->push_back(std::move(e));
        }
        return true;
    }
};

// The result is in walk order: by layer as listed, and for a layer first table 0, then table 1.
// For REF this order becomes NCMP_EL::order.
std::vector<NCMP_EL> collect_pads(const std::vector<int>& layers) {
    std::vector<NCMP_EL> pads;
    PAD_COLLECTOR collector;
    collector.out = &pads;
    for (int layer : layers) {
        collector.layer = layer;
        for (int t = 0; t < 2; ++t)
            walk_layer_data(ELEMENT_TABLES[t].layers[layer], false, true, false,
                            PAD_COLLECTOR::visit, &collector);
    }
    return pads;
}

bool board_layers_meet(int a, int b) {
    return a == b || a == 0 || b == 0;
}

// The REF pads a NUT pad matches.
std::vector<const NCMP_EL*> match(const REF_INDEX& index, const NCMP_EL& pad,
                                  const NETCMP_OPTIONS& options, bool nearest_only) {
    // Touch mode: the boxes select candidates and the outlines decide. A NUT pad can match several
    // REF pads here, and nearest_only has no effect.
    std::vector<const NCMP_EL*> found;
    if (!(options.flags & k_netcmp_use_pad_center)) {
        index.for_each_meeting(pad.box, [&](const NCMP_EL& ref) {
            if (board_layers_meet(pad.bnum, ref.bnum) && pad.outline->interacts_with(*ref.outline))
                found.push_back(&ref);
        });
        return found;
    }
    // Centre mode first looks for REF pads with exactly the same centre and returns all of them,
    // so stacked pads all count. The tolerance is tried only when there is none.
    const lPOINT c = pad.centre();
    const lRECT point_box{c.x, c.y, c.x, c.y};
    index.for_each_meeting(point_box, [&](const NCMP_EL& ref) {
        if (board_layers_meet(pad.bnum, ref.bnum) && ref.centre() == c)
            found.push_back(&ref);
    });
    if (!found.empty() || options.tolerance <= 0)
        return found;
    // The tolerance is a square, checked per axis. With tolerance 5 and a pad at (100, 100), a REF
    // centre at (104, 97) is accepted and one at (106, 100) is not. Searching by box is enough
    // because a pad's centre lies inside its own box.
    const int32_t t = options.tolerance;
    const lRECT grown{c.x - t, c.y - t, c.x + t, c.y + t};
    index.for_each_meeting(grown, [&](const NCMP_EL& ref) {
        const lPOINT rc = ref.centre();
        if (board_layers_meet(pad.bnum, ref.bnum) && std::abs(int64_t(rc.x) - c.x) <= t &&
            std::abs(int64_t(rc.y) - c.y) <= t)
            found.push_back(&ref);
    });
    // Reduces the hits to the closest centre, so that a generous tolerance does not turn
    // neighbouring pads into a short. A REF centre 2 away beats one 5 away; on a tie the first one
    // met stays.
    if (nearest_only && found.size() > 1) {
        const NCMP_EL* best = found.front();
        double best_d = c.distance(best->centre());
        for (const NCMP_EL* f : found)
            if (c.distance(f->centre()) < best_d) {
                best_d = c.distance(f->centre());
                best = f;
            }
        found.assign(1, best);
    }
    return found;
}

// The names separated by blanks, a line break whenever the running width reaches 80.
void write_wrapped(std::string& out, const std::vector<int32_t>& nets, int width, int restart,
                   bool break_after) {
    // width is the column the caller has already reached. The test comes before a name in one mode
    // and after it in the other, so a line can run past 80 by the length of its last name.
    for (int32_t net : nets) {
        const CString name = net_text(net);
        if (!break_after && width >= 80) {
            out += "\n     ";
            width = restart;
        }
        out += " ";
        out += name.GetString();
        width += name.GetLength() + 1;
        if (break_after && width >= 80) {
            out += "\n";
            width = restart;
        }
    }
}

// The element's custom properties as "name=value" items separated by ", ".
CString properties_text(const DBP& element) {
    CString text;
    if (PROP_LIST* list = item_props(element.kind(), element.item))
        prop_list_for_each_const(*list, [&](const EL_PROP& p) {
            if (!text.IsEmpty())
                text += ", ";
            text += p.format(false);
        });
    return text;
}

// The meaning of nets[0] depends on the kind: for opens it is the REF net and the rest are NUT
// nets, for the other kinds it is the NUT net. Shorts of both kinds leave their line unfinished,
// and evaluate_group adds the line break.
void write_error(std::string& out, const ERROR_DESC& e) {
    switch (e.kind) {
    case k_netcmp_short: {
        appendf(out, " %s:", net_text(e.nets[0]).GetString());
        out += " **ERROR** ";
        // Four entries are the NUT net and three REF nets, which means more than one short.
        appendf(out, "Short%s found.\n", e.nets.size() >= 4 ? "(s)" : "");
        out += "     Check following nets:";
        write_wrapped(out, e.nets, 27, 5, false);
        // A cause whose first net is -1 is one of the two holes evaluate_group falls back on. It
        // is kept in the error but not printed as a possible cause.
        if (!e.causes.empty() && e.causes[0].first != -1 && !e.causes[0].element.empty()) {
            appendf(out, "\n     Possible cause: %s",
                    e.causes[0].element.description().GetString());
            const CString properties = properties_text(e.causes[0].element);
            if (!properties.IsEmpty())
                appendf(out, " %s", properties.GetString());
        }
        break;
    }
    case k_netcmp_only_in_nut:
        // No mapping line follows this one: it ends its line itself.
        appendf(out, " %s: **ERROR** No corresponding net found\n",
                net_text(e.nets[0]).GetString());
        break;
    case k_netcmp_nc_short:
        appendf(out, " %s: **ERROR** N/C short: %s", net_text(e.nets[0]).GetString(),
                net_text(e.nets[1]).GetString());
        break;
    default: {
        std::vector<int32_t> nut(e.nets.begin() + 1, e.nets.end());
        std::sort(nut.begin(), nut.end(),
                  [](int32_t a, int32_t b) { return net_number(a) < net_number(b); });
        // check_nc_opens adds a net for each contact, so the same one can occur many times. The
        // sort by number brings equal ones together, as std::unique drops only neighbours.
        nut.erase(std::unique(nut.begin(), nut.end(),
                              [](int32_t a, int32_t b) { return net_number(a) == net_number(b); }),
                  nut.end());
        write_wrapped(out, nut, 0, 0, true);
        appendf(out, ": %s", net_text(e.nets[0]).GetString());
        if (e.kind == k_netcmp_nc_open && !e.causes.empty())
            appendf(out, "  %s%s", point_paren_text(e.causes[0].point).GetString(),
                    e.causes.size() > 1 ? "..." : "");
        out += "\n";
    }
    }
}

// The state of one run. options and out are references to the caller's objects, and errors points
// into g_net_compare_errors without owning it, so that object must stay alive while the engine
// works.
struct ENGINE {
    ENGINE(const NETCMP_OPTIONS& o, std::string& report) : options(o), out(report) {}
    const NETCMP_OPTIONS& options;
    std::string& out;
    REF_INDEX index;
    lRECT ref_extent;
    LAYER_CHOICE layers;
    NETCMP_ERRORS* errors = nullptr;
    NETCMP_RESULT result;

    // One NUT net and the REF net it was mapped to. several marks a shorted net, and pads is the
    // number of its NUT pads, which check_opens uses to excuse single-pad nets.
    struct NET_MAP {
        int32_t nut = 0;
        int32_t ref = 0;
        bool several = false;
        int pads = 0;
    };
    std::vector<NET_MAP> maps;

    // The text is written first because the move leaves e empty.
    void record(ERROR_DESC e) {
        write_error(out, e);
        errors->errors.push_back(std::move(e));
    }

    // Every element of the NUT net on the NUT layers (pads, traces and arcs: the elements with
    // an aperture) whose two ends lie in the REF extent and whose aperture, placed at its ends,
    // touches REF pads of two of the error's REF nets: a shorting element.
    void find_shorting_elements(int32_t nut_net, ERROR_DESC& e) {
        struct CONTEXT {
            ENGINE* engine;
            int32_t net;
            ERROR_DESC* error;
            std::map<int32_t, lPOLYGROUP_CHAIN> outlines; // aperture outline by slot
        } context{this, nut_net, &e, {}};
        for (int layer : layers.nut)
            for (int t = 0; t < 2; ++t)
                walk_layer_data(
                    ELEMENT_TABLES[t].layers[layer], false, true, false,
                    [](REGION* region, void* p) {
                        auto& c = *static_cast<CONTEXT*>(p);
                        if (region->kind != KIND_PAD && region->kind != KIND_TRACE &&
                            region->kind != KIND_ARC)
                            return true;
                        auto cached = c.outlines.find(region->slot);
                        // Outlines are built around the origin once per slot and then shifted to
                        // each element end. A slot without an aperture is stored as an empty
                        // chain, so its regions are skipped without another lookup.
                        if (cached == c.outlines.end()) {
                            lPOLYGROUP_CHAIN chain;
                            if (const APERTURE* a = aperture_of_slot(region->slot))
                                group_chain_from_aperture(chain, *a, true);
                            cached = c.outlines.emplace(region->slot, std::move(chain)).first;
                        }
                        if (cached->second.is_empty())
                            return true;
                        for (ITEM_LINK* item = region->first_item(); item; item = item->next) {
                            const int32_t* word = item_net_word(region->kind, item);
                            if (!word || net_number(*word) != net_number(c.net))
                                continue;
                            const DBP element{region, item};
                            const END_PTS ends = element.segment();
                            if (!c.engine->in_ref_extent(ends.p1) ||
                                !c.engine->in_ref_extent(ends.p2))
                                continue;
                            // Holds one entry per REF net, gathered over both ends. A trace with
                            // one end on a pad of net A and the other on a pad of net B yields two
                            // entries and becomes a cause; a trace with both ends on A yields one
                            // and does not.
                            std::vector<int32_t> touched;
                            for (const lPOINT& end : {ends.p1, ends.p2}) {
                                lPOLYGROUP_CHAIN placed(cached->second);
                                placed.translate(end);
                                c.engine->index.for_each_meeting(
                                    placed.get_bbox(), [&](const NCMP_EL& ref) {
                                        const auto same = [&](int32_t n) {
                                            return net_number(n) == net_number(ref.net);
                                        };
                                        // Only REF nets named in the error count; nets[0] is the
                                        // NUT net and is left out. The outline test is the
                                        // expensive part and comes last.
                                        if (std::any_of(c.error->nets.begin() + 1,
                                                        c.error->nets.end(), same) &&
                                            std::none_of(touched.begin(), touched.end(), same) &&
                                            placed.interacts_with(*ref.outline))
                                            touched.push_back(ref.net);
                                    });
                            }
                            // Further nets touched by the same element are not stored: a cause
                            // names just the first two.
                            if (touched.size() >= 2)
                                c.error->causes.push_back(
                                    {touched[0], touched[1], element, element.center()});
                        }
                        return true;
                    },
                    &context);
    }

    bool in_ref_extent(const lPOINT& p) const {
        return p.x >= ref_extent.xmin && p.x <= ref_extent.xmax && p.y >= ref_extent.ymin &&
               p.y <= ref_extent.ymax;
    }

    // Needs the pads sorted by net number, since a net is taken as a run of equal numbers. An
    // unsorted list would split one net into several groups and produce false opens.
    void evaluate(const std::vector<NCMP_EL>& pads) {
        out += "*** Mapped nets (NUT: REF) ***\n";
        size_t i = 0;
        while (i < pads.size()) {
            size_t j = i;
            while (j < pads.size() && net_number(pads[j].net) == net_number(pads[i].net))
                ++j;
            if (net_number(pads[i].net) != -2)
                evaluate_group(pads, i, j);
            i = j;
        }
        // unmatched is counted only when nets without counterpart are flagged, so the empty map
        // list covers the other case. The collected errors are cleared because hundreds of them
        // would only repeat that nothing fits; the result is a single error with no browser entry.
        if (result.unmatched == result.nut_nets || maps.empty()) {
            appendf(out, "\n%s\n", k_cannot_match);
            show_error("%s", k_cannot_match);
            errors->errors.clear();
            result.errors = 1;
            return;
        }
        check_opens();
    }

    // Maps one NUT net, the pads from..to-1, by counting its contacts with each REF net. No REF
    // net leaves it unmapped, one gives a mapping, several give a short unless both sides are
    // no-connections throughout.
    void evaluate_group(const std::vector<NCMP_EL>& pads, size_t from, size_t to) {
        const int32_t nut_net = pads[from].net;
        ++result.nut_nets;
        std::vector<std::pair<int32_t, int>> counts; // REF net word, contacts
        const NCMP_EL* first_hole = nullptr;
        const NCMP_EL* second_hole = nullptr;
        int32_t first_hole_net = 0;
        for (size_t k = from; k < to; ++k) {
            const auto found = match(index, pads[k], options, true);
            for (const NCMP_EL* ref : found) {
                auto it = std::find_if(counts.begin(), counts.end(), [&](const auto& c) {
                    return net_number(c.first) == net_number(ref->net);
                });
                if (it == counts.end())
                    counts.push_back({ref->net, 1});
                else
                    ++it->second;
            }
            // Remembers two holes of this net that sit on different REF nets, looking at the first
            // match of each. They mark where the short shows when no shorting element is found.
            if (pads[k].bnum == 0 && layers.drill && !found.empty()) {
                if (!first_hole) {
                    first_hole = &pads[k];
                    first_hole_net = found[0]->net;
                } else if (!second_hole &&
                           net_number(found[0]->net) != net_number(first_hole_net)) {
                    second_hole = &pads[k];
                }
            }
        }
        const size_t n = counts.size();
        if (n == 0) {
            // A net without REF counterpart counts (and is an error) only when asked for.
            if (options.flags & k_netcmp_flag_only_nut) {
                ++result.unmatched;
                record({k_netcmp_only_in_nut, {nut_net}, {}});
            }
            // Without the flag the net still adds to nut_nets, but it prints nothing and gets no
            // entry in maps.
            return;
        }
        bool all_nc = is_no_connection(nut_net);
        for (const auto& c : counts)
            all_nc = all_nc && is_no_connection(c.first);
        // A no-connection net that meets several REF no-connections is not a short; the first one
        // met stands for all of them.
        if (n == 1 || all_nc) {
            const int32_t ref = counts[0].first;
            // A real NUT net lying on a REF no-connection counts as an error only on request;
            // otherwise it is listed as a normal mapping.
            if ((options.flags & k_netcmp_mismatched_ncs) && !is_no_connection(nut_net) &&
                is_no_connection(ref))
                record({k_netcmp_nc_short, {nut_net, ref}, {{nut_net, ref, DBP{}, lPOINT()}}});
            else
                appendf(out, " %s: %s", net_text(nut_net).GetString(), net_text(ref).GetString());
        } else {
            // The REF nets with the fewest contacts come first. With 12 contacts to A and 1 to B
            // the error lists B before A, so the likely intruder is named first.
            std::stable_sort(counts.begin(), counts.end(),
                             [](const auto& a, const auto& b) { return a.second < b.second; });
            ERROR_DESC e{k_netcmp_short, {nut_net}, {}};
            for (const auto& c : counts)
                e.nets.push_back(c.first);
            find_shorting_elements(nut_net, e);
            if (e.causes.empty() && second_hole) {
                for (const NCMP_EL* hole : {second_hole, first_hole})
                    e.causes.push_back({-1, -1, hole->element, hole->centre()});
            }
            record(std::move(e));
        }
        // For a short, counts[0] is the REF net with the fewest contacts. The entry is marked
        // several, which keeps the net from causing an open by itself.
        maps.push_back({nut_net, counts[0].first, n > 1 && !all_nc, int(to - from)});
        out += "\n";
    }

    // Finds REF nets to which two or more NUT nets were mapped. It sorts maps in place by REF
    // number, so it must run after the last group was evaluated.
    void check_opens() {
        std::stable_sort(maps.begin(), maps.end(), [](const NET_MAP& a, const NET_MAP& b) {
            return net_number(a.ref) < net_number(b.ref);
        });
        bool written = false;
        size_t i = 0;
        while (i < maps.size()) {
            size_t j = i;
            while (j < maps.size() && net_number(maps[j].ref) == net_number(maps[i].ref))
                ++j;
            if (j - i >= 2) {
                std::vector<int32_t> kept;
                std::vector<int32_t> all;
                for (size_t k = i; k < j; ++k) {
                    const NET_MAP& m = maps[k];
                    all.push_back(m.nut);
                    // Shorted nets are already reported. Several nets on a REF no-connection are
                    // normal too, unless mismatched no-connections are checked and the NUT net is
                    // a real one with more than one pad.
                    const bool exempt = m.several || (is_no_connection(m.ref) &&
                                                      (!(options.flags & k_netcmp_mismatched_ncs) ||
                                                       is_no_connection(m.nut) || m.pads == 1));
                    if (!exempt)
                        kept.push_back(m.nut);
                }
                if (!kept.empty()) {
                    if (!written) {
                        out += "\n **ERROR** Open(s) found\nList is of the form: NUT nets : "
                               "corresponding REF net\n";
                        written = true;
                    }
                    ERROR_DESC e{k_netcmp_open, {maps[i].ref}, {}};
                    // A single remaining net would make an open with one name, so all the nets of
                    // the group are shown then. If NUT 7 maps to REF 3 and the shorted NUT 9 does
                    // as well, kept holds only 7 but the line names 7 and 9.
                    const auto& nets = kept.size() == 1 ? all : kept;
                    e.nets.insert(e.nets.end(), nets.begin(), nets.end());
                    record(std::move(e));
                }
            }
            i = j;
        }
    }

    // Finds NUT no-connection pads that lie on a real REF net. Every REF pad within the tolerance
    // counts here, not just the nearest one.
    void check_nc_opens(const std::vector<NCMP_EL>& nc_pads) {
        std::map<int32_t, ERROR_DESC> opens; // by REF net number
        for (const NCMP_EL& pad : nc_pads)
            for (const NCMP_EL* ref : match(index, pad, options, false)) {
                if (is_no_connection(ref->net))
                    continue;
                // One error per REF net: three such pads on one net give a single error with three
                // causes, of which the report prints the first point followed by dots. An empty
                // nets list tells that the entry was just created.
                ERROR_DESC& e = opens[net_number(ref->net)];
                if (e.nets.empty()) {
                    e.kind = k_netcmp_nc_open;
                    e.nets.push_back(ref->net);
                }
                e.nets.push_back(pad.net);
                e.causes.push_back({pad.net, ref->net, DBP{}, pad.centre()});
            }
        if (opens.empty())
            return;
        out += "\n\nOpen N/Cs in NUT:\n";
        for (auto& [net, e] : opens)
            record(std::move(e));
    }
};

// Two REF pads of different nets that overlap on one board layer end the run; the pad met
// later in the walk is named first.
void check_ref_consistency(const REF_INDEX& index, std::string& report) {
    // The index is sorted by left edge, so the walk order is restored here. Testing each pad only
    // against pads of lower order examines a pair once and makes the reported conflict follow the
    // walk.
    std::vector<const NCMP_EL*> by_order;
    for (const NCMP_EL& e : index.elements())
        by_order.push_back(&e);
    std::sort(by_order.begin(), by_order.end(),
              [](const NCMP_EL* a, const NCMP_EL* b) { return a->order < b->order; });
    for (const NCMP_EL* e : by_order) {
        const NCMP_EL* conflict = nullptr;
        index.for_each_meeting(e->box, [&](const NCMP_EL& stored) {
            if (!conflict && stored.order < e->order && board_layers_meet(e->bnum, stored.bnum) &&
                net_number(e->net) != net_number(stored.net) &&
                !(is_no_connection(e->net) && is_no_connection(stored.net)) &&
                e->outline->interacts_with(*stored.outline))
                conflict = &stored;
        });
        if (!conflict)
            continue;
        CString text;
        text.Format("REF netlist is inconsistent.\n%s elements with different netlist info:\n"
                    "  (1) At %s in layer #%d: %s\n  (2) At %s in layer #%d: %s\nCannot continue "
                    "processing.",
                    e->centre() == conflict->centre() ? "Stacked" : "Overlapping",
                    point_paren_text(e->centre()).GetString(), e->layer,
                    net_text(e->net).GetString(), point_paren_text(conflict->centre()).GetString(),
                    conflict->layer, net_text(conflict->net).GetString());
        report += " **ERROR** ";
        report += text.GetString();
        report += "\n";
        // The exception ends compare_netlists through its catch block, which shows the text. The
        // report already holds it, since the caller keeps the string.
        throw KRV_EXCEPTION(text);
    }
}

// Restores the snapshot on every way out of compare_netlists, early returns and exceptions
// included.
struct LAYER_STATE_GUARD {
    LAYER_FLAGS_SNAPSHOT snapshot;
    ~LAYER_STATE_GUARD() { snapshot.restore(); }
};

} // namespace

// Runs the whole comparison and appends its lines to report. Errors are kept in
// g_net_compare_errors only when there are some; an early return or an exception discards the
// object.
NETCMP_RESULT compare_netlists(const std::set<int>& board_layers, const NETCMP_OPTIONS& options,
                               std::string& report) {
    MESSAGE_SCOPE scope;
    LAYER_STATE_GUARD layer_state;
    g_net_compare_errors = std::make_unique<NETCMP_ERRORS>();
    ENGINE engine{options, report};
    engine.errors = g_net_compare_errors.get();
    NETCMP_RESULT& result = engine.result;
    try {
        if (!choose_layers(board_layers, engine.layers)) {
            g_net_compare_errors.reset();
            return {0, -1, 0};
        }
        for (int layer : engine.layers.nut)
            engine.errors->nut_layers.set(layer, true);
        for (int layer : engine.layers.ref)
            engine.errors->ref_layers.set(layer, true);
        std::vector<NCMP_EL> ref_pads = collect_pads(engine.layers.ref);
        lRECT extent;
        bool any = false;
        // The extent takes in REF pads of net number -1 as well, though the next loop keeps them
        // out of the index. They show where the reference board lies but name no net to map to.
        for (const NCMP_EL& e : ref_pads) {
            if (!any) {
                extent = e.box;
                any = true;
            } else {
                extent.xmin = std::min(extent.xmin, e.box.xmin);
                extent.ymin = std::min(extent.ymin, e.box.ymin);
                extent.xmax = std::max(extent.xmax, e.box.xmax);
                extent.ymax = std::max(extent.ymax, e.box.ymax);
            }
        }
        if (!any) {
            report_error(119, g_job_setup.reference_start_layer);
            g_net_compare_errors.reset();
            return {0, -1, 0};
        }
        engine.ref_extent = extent;
        int order = 0;
        for (NCMP_EL& e : ref_pads) {
            if (net_number(e.net) == -1)
                continue;
            e.order = order++;
            engine.index.add(e);
        }
        engine.index.finish();
        if (options.flags & k_netcmp_ref_inconsistencies)
            check_ref_consistency(engine.index, report);
        std::vector<NCMP_EL> main_list;
        std::vector<NCMP_EL> nc_list;
        for (NCMP_EL& e : collect_pads(engine.layers.nut)) {
            if (net_number(e.net) == -1)
                continue;
            // NUT pads outside the REF extent are ignored, so a NUT that covers more area than the
            // reference does not report the surplus as unmatched. The edge itself still belongs to
            // the extent.
            const lPOINT p = e.element.first_point();
            if (p.x < extent.xmin || p.x > extent.xmax || p.y < extent.ymin || p.y > extent.ymax)
                continue;
            // No-connections go to nc_list, and to main_list too unless their number is -3. The
            // copy for main_list must be made before the pad is moved away.
            if (is_no_connection(e.net)) {
                if (net_number(e.net) != -3)
                    main_list.push_back(e);
                nc_list.push_back(std::move(e));
            } else {
                main_list.push_back(std::move(e));
            }
        }
        if (main_list.empty() && nc_list.empty()) {
            report_error(118, "NUT");
            g_net_compare_errors.reset();
            return {0, -1, 0};
        }
        // evaluate relies on this order; the stable sort keeps the pads of one net in walk order,
        // so which hole counts as first does not vary.
        std::stable_sort(main_list.begin(), main_list.end(),
                         [](const NCMP_EL& a, const NCMP_EL& b) {
                             return net_number(a.net) < net_number(b.net);
                         });
        engine.evaluate(main_list);
        // evaluate sets errors to 1 when the boards do not fit at all. The no-connection check is
        // skipped then, and the count is not overwritten by the size of the cleared list.
        if (g_net_compare_errors && result.errors == 0) {
            if (options.flags & k_netcmp_mismatched_ncs)
                engine.check_nc_opens(nc_list);
            result.errors = int(engine.errors->errors.size());
        }
        if (result.errors == 0 || engine.errors->errors.empty())
            g_net_compare_errors.reset();
        return result;
    } catch (...) {
        g_net_compare_errors.reset();
        report_current_exception();
        return {0, -1, 0};
    }
}

// Returns -1 when the report cannot be opened or the run was aborted, otherwise the number of
// errors. The text is gathered in a string and written in one go, so an aborted run still leaves
// the lines it produced.
int run_net_compare(const std::set<int>& board_layers, const NETCMP_OPTIONS& options) {
    REPORT_FILE report;
    CString title;
    title.Format("Net Compare V%s", own_file_version().GetString());
    if (!report.open(title.GetString(), false, nullptr, true))
        return -1;
    // compare_netlists replaces the error list, so the browser must let go of the old one before
    // that.
    close_error_browser();
    std::string text;
    appendf(text,
            "Terminology: REF=reference net, NUT=net under test\nREF layers start at layer %d",
            g_job_setup.reference_start_layer);
    if (!g_job_setup.reference_name.IsEmpty())
        appendf(text, " (%s)", g_job_setup.reference_name.GetString());
    text += "\n\n";
    const NETCMP_RESULT result = compare_netlists(board_layers, options, text);
    CString summary;
    // A negative nut_nets marks an aborted run. Unmatched nets take precedence over the error
    // count: with 40 nets and 2 unmatched the summary reads "38 nets in NUT match, 2 have no
    // match", even if there are shorts as well.
    if (result.nut_nets < 0)
        summary = "Aborted";
    else if (result.unmatched > 0)
        summary.Format("%d nets in NUT match, %d have no match", result.nut_nets - result.unmatched,
                       result.unmatched);
    else if (result.errors > 0)
        summary = count_found_text(result.errors, "error", "found");
    else
        summary.Format("Nets match. %d nets in NUT", result.nut_nets);
    text += "\n";
    text += summary.GetString();
    text += "\n";
    report.puts(text.c_str());
    show_status_text(report.close(summary.GetString()).GetString());
    // The browser shows every kept error, the unmapped nets of a FlagOnlyNUT run too; a run
    // without windows has the summary and the report file.
    if (result.errors > 0 && g_net_compare_errors && g_verbosity >= 1)
        if (const auto& open = result_windows().open_net_compare_errors)
            open();
    return result.nut_nets < 0 ? -1 : result.errors;
}

// Offers the board layers of the hole, pad and outer copper layers below the reference start
// layer. For holes on board layer 0 and outer layers on 1 and 4 the set is 0, 1 and 4.
std::set<int> default_net_compare_layers() {
    std::set<int> set;
    const int ref_start = g_job_setup.reference_start_layer;
    for (int layer = std::min(ref_start - 1, 255); layer >= 1; --layer) {
        const LYDESC& d = LAYER_DESCRIPTORS[layer];
        if (!usable_layer(layer))
            continue;
        if (d.type == k_lt_dri || d.type == k_lt_pth || d.type == k_lt_pad || d.type == k_lt_cpu ||
            d.type == k_lt_cpl)
            set.insert(d.bnum);
    }
    if (set.size() >= 2)
        return set;
    // Fewer than two distinct board layers are too little to follow connections through the board,
    // so the set is rebuilt from all usable layers, those of REF included.
    set.clear();
    for (int layer = highest_layer_in_use(); layer >= 1; --layer)
        if (usable_layer(layer))
            set.insert(LAYER_DESCRIPTORS[layer].bnum);
    return set;
}
