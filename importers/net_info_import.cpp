/*
 * Turns a netlist file into net numbers on job elements in two phases, one that only looks and one
 * that writes. import_net_info lets the reader fill a sink with records, gives each record its job
 * layer, and passes them to map_net_info. That function builds point indexes and walks the job's
 * regions, where match_region tests each outline and appends its finds to a list. Only when the
 * list has entries are the old nets cleared, the new words written and the long names applied. The
 * finds hold plain pointers to regions and items, so nothing may remove those elements between the
 * two phases.
 */
#include "importers/net_info_import.h"

#include "database/ELEMENT_TABLE.h"
#include "database/LAYER_CHOOSER_BASE.h"
#include "database/LYDESC.h"
#include "database/REGION.h"
#include "database/component_attributes.h"
#include "database/db_services.h"
#include "database/element_insert.h"
#include "database/element_items.h"
#include "database/element_walks.h"
#include "database/import_take_back.h"
#include "database/net_names.h"
#include "foundation/MESSAGE_SCOPE.h"
#include "foundation/NAME_ID_MAP.h"
#include "foundation/exceptions.h"
#include "foundation/messages.h"
#include "foundation/progress.h"
#include "geometry/lPOLYGROUP_CHAIN.h"
#include "platform/input_files.h"
#include "polyops/element_outlines.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <map>
#include <strings.h>
#include <tuple>

namespace {

// The points of one list in rows of equal height (about the square root of the count of rows),
// sorted by row, then x, then y, then their order in the file; each point once. A box query
// visits the rows the box meets and, in each, the points from its left edge to its right.
class POINT_INDEX {
public:
    // The record is borrowed from the caller's vector, which must neither grow nor move while an
    // index over it is in use. The row is filled in by build.
    struct ENTRY {
        int32_t x;
        int32_t y;
        int32_t order; // position in the file, the tie-breaker between points in one outline
        const NET_EL* record;
        int32_t row = 0;
    };

    void build(std::vector<ENTRY> entries) {
        entries_.clear();
        if (entries.empty())
            return;
        int64_t ymin = entries[0].y;
        int64_t ymax = ymin;
        for (const ENTRY& e : entries) {
            ymin = std::min<int64_t>(ymin, e.y);
            ymax = std::max<int64_t>(ymax, e.y);
        }
        ymin_ = ymin;
        // Ten points with y from 0 to 900 give 3 rows of height 900 / 3 + 1 = 301, so y = 900
        // falls in row 2. The added 1 keeps the topmost point inside the last row and the height
        // above zero when all points share one y.
        const int64_t rows = std::max<int64_t>(1, int64_t(std::sqrt(double(entries.size()))));
        row_height_ = std::max<int64_t>(1, (ymax - ymin) / rows + 1);
        for (ENTRY& e : entries)
            e.row = row_of(e.y);
        std::sort(entries.begin(), entries.end(), [](const ENTRY& a, const ENTRY& b) {
            return std::tie(a.row, a.x, a.y, a.order) < std::tie(b.row, b.x, b.y, b.order);
        });
        // After the sort equal points are neighbours with the lowest order first, so comparing
        // with the last kept entry is enough to find duplicates. The kept entry is the one a
        // later, differing net is reported against.
        for (const ENTRY& e : entries) {
            if (!entries_.empty() && entries_.back().x == e.x && entries_.back().y == e.y) {
                const NET_EL* earlier = entries_.back().record;
                if (earlier->net != e.record->net)
                    warn_inconsistent(e, *earlier);
                continue;
            }
            entries_.push_back(e);
        }
    }
    bool empty() const { return entries_.empty(); }

    // The earliest entry inside the box that the outline contains; null for none.
    const ENTRY* find(const lRECT& box, const lPOLYGROUP_CHAIN& outline) const {
        // The result is the lowest order among the contained points, not the first one met, since
        // rows and x come before order in the sort.
        const ENTRY* best = nullptr;
        if (entries_.empty())
            return best;
        // Only the rows that hold points: a box far beyond them visits none.
        const int32_t last_row = std::min(row_of(box.ymax), entries_.back().row);
        for (int32_t row = std::max(row_of(box.ymin), 0); row <= last_row; ++row) {
            // Entries are sorted by row and then x, so a binary search lands on the first point of
            // this row at or right of the box's left edge. The loop below stops at the first entry
            // past the right edge or in another row.
            auto it = std::lower_bound(entries_.begin(), entries_.end(), std::pair(row, box.xmin),
                                       [](const ENTRY& e, const std::pair<int32_t, int32_t>& k) {
                                           return std::pair(e.row, e.x) < k;
                                       });
            for (; it != entries_.end() && it->row == row && it->x <= box.xmax; ++it) {
                // The cheap tests come first: the outline is asked only about points within the
                // box's height that could still replace the best one.
                if (it->y < box.ymin || it->y > box.ymax || (best && best->order < it->order))
                    continue;
                if (outline.contains_point(lPOINT(it->x, it->y)))
                    best = &*it;
            }
        }
        return best;
    }

private:
    static void warn_inconsistent(const ENTRY& later, const NET_EL& earlier) {
        CString where;
        where.Format("%s, %s", format_user_length(later.x).GetString(),
                     format_user_length(later.y).GetString());
        ask_warning(61, 0, where.GetString(), net_name(later.record->net).GetString(),
                    net_name(earlier.net).GetString());
    }

    // The subtraction is done in 64 bits because two 32-bit coordinates can lie further apart than
    // 32 bits hold. Division rounds toward zero, so with a height of 301 a y that is 5 below ymin_
    // still gives row 0, where find's own y test rejects the points, while one 400 below gives -1
    // and no row is visited.
    int32_t row_of(int64_t y) const {
        return int32_t(std::clamp<int64_t>((y - ymin_) / row_height_, -1, INT32_MAX - 1));
    }

    std::vector<ENTRY> entries_;
    int64_t ymin_ = 0;
    int64_t row_height_ = 1;
};

// Negative and scratch layers are ruled out before the type is looked at, whatever their type.
bool layer_takes_nets(int layer) {
    const LYDESC& d = LAYER_DESCRIPTORS[layer];
    if (d.state & (LAYER_NEGATIVE | LAYER_SCRATCH))
        return false;
    return d.type == k_lt_sig || d.type == k_lt_cpu || d.type == k_lt_cpl || d.type == k_lt_dri ||
           d.type == k_lt_pth || d.type == k_lt_pad;
}

// The walk hands its callback a single untyped pointer, so both indexes, the mode, the counts and
// the result list travel together here.
struct MATCH_CONTEXT {
    const POINT_INDEX* own = nullptr;
    const POINT_INDEX* through = nullptr;
    int mode = 0;
    NET_INFO_COUNTS counts;
    std::vector<NET_INFO_MATCH>* matches = nullptr;
    ELEMENT_OUTLINER outliner;
};

// Every path returns true, including those that skip a region or an item.
bool match_region(REGION* region, void* context) {
    auto& c = *static_cast<MATCH_CONTEXT*>(context);
    if (c.mode == 1 && region->kind != KIND_PAD && region->kind != KIND_TRACE)
        return true;
    // The first item stands for the whole region: if it has no net word, none of the region's
    // items are tried.
    if (!item_net_word(region->kind, region->first_item()))
        return true;
    for (ITEM_LINK* item = region->first_item(); item; item = item->next) {
        lPOLYGROUP_CHAIN outline;
        if (c.outliner.add_item(*region, item, lPOINT(0, 0), outline) == 0 || outline.is_empty())
            continue;
        // Counted once an outline exists, hit or not, so visited is the total that matched is
        // measured against in the closing message.
        ++c.counts.visited;
        const lRECT box = outline.get_bbox();
        // A point on the element's own layer takes precedence over a through point, even if the
        // through point came earlier in the file.
        const POINT_INDEX::ENTRY* hit = c.own->find(box, outline);
        if (!hit)
            hit = c.through->find(box, outline);
        if (!hit)
            continue;
        const NET_EL& r = *hit->record;
        // The word is worked out now but only stored in the list, which leaves the element
        // unchanged until the caller decides to write.
        c.matches->push_back({region, item, netlist_net_word(r), r.reference, r.pin});
        ++c.counts.matched;
    }
    return true;
}

// Keeps the net elements and layer names that the reader reports and ignores apertures and
// features. The map belongs to the caller and must be set before reading starts.
class NetInfoSink : public INetlistSink {
public:
    std::vector<NET_EL> records;
    uint8_t* map = nullptr;

    void collect_aperture(NETLIST_READER&) override {}
    void add_netlist_feature(NETLIST_READER&, bool) override {}
    void add_net_element(NETLIST_READER& reader, bool) override {
        records.push_back(reader.element);
    }
    void describe_layer(NETLIST_READER&, int access, int, const CString& name) override {
        // The layer of that name, searched from the highest layer in use down.
        int highest = std::max(ELEMENT_TABLES[0].highest_layer, ELEMENT_TABLES[1].highest_layer);
        // The search stops at 255 because the map's entries are single bytes. If no layer bears
        // the name, the map entry keeps its former value.
        for (int layer = std::min(highest, 255); layer >= 1; --layer)
            if (LAYER_DESCRIPTORS[layer].name.CompareNoCase(name) == 0) {
                map[access] = static_cast<uint8_t>(layer);
                return;
            }
    }
};

} // namespace

int32_t netlist_net_word(const NET_EL& r) {
    const int32_t net = r.net == -2 ? -3 : r.net;
    // The shift is done unsigned because net can be negative. Net 5 as an end point gives 5 * 64 +
    // 1 = 321, and the N/C net -3 gives -192 + 1 = -191.
    int32_t word = int32_t(uint32_t(net) << 6);
    if (!(r.flags & k_net_el_mid_point))
        word |= 1;
    if ((r.flags & k_net_el_no_connection) || net == 0)
        word |= k_net_no_connection;
    return word;
}

NET_INFO_COUNTS map_net_info(const std::vector<NET_EL>& records, int first, int last, int mode,
                             std::vector<NET_INFO_MATCH>& matches) {
    show_progress("Mapping net info");
    first = std::clamp(first, 1, 255);
    // The lower bound is the already clamped first, so a reversed range such as 10 to 3 shrinks to
    // layer 10 alone.
    last = std::clamp(last, first, 255);
    std::vector<POINT_INDEX::ENTRY> through;
    std::map<int, std::vector<POINT_INDEX::ENTRY>> per_layer;
    int32_t order = 0;
    for (const NET_EL& r : records) {
        ++order;
        // A segment's points: both ends; a pad's: its position.
        for (int end = 0; end < ((r.x1 != r.x2 || r.y1 != r.y2) ? 2 : 1); ++end) {
            // Both ends of a segment carry the same order and record, so it does not matter which
            // end an outline contains. Points on netlist layer 0 go to the shared list, and those
            // whose job layer is outside the range are dropped.
            const POINT_INDEX::ENTRY e{end ? r.x2 : r.x1, end ? r.y2 : r.y1, order, &r};
            if (r.netlist_layer == 0)
                through.push_back(e);
            else if (r.job_layer >= first && r.job_layer <= last)
                per_layer[r.job_layer].push_back(e);
        }
    }
    POINT_INDEX through_index;
    through_index.build(std::move(through));
    MATCH_CONTEXT context;
    context.through = &through_index;
    context.mode = mode;
    context.matches = &matches;
    for (int layer = first; layer <= last; ++layer) {
        if (!layer_takes_nets(layer))
            continue;
        auto it = per_layer.find(layer);
        if (through_index.empty() && it == per_layer.end())
            continue;
        POINT_INDEX own;
        if (it != per_layer.end())
            own.build(std::move(it->second));
        // The index lives for one pass of the loop, so the pointer must be set again before each
        // layer's walk.
        context.own = &own;
        // Elements inside step-and-repeat blocks match at their first copy, where the netlist
        // of a panel's first board lies.
        for (int table = 0; table < 2; ++table)
            walk_layer_data(ELEMENT_TABLES[table].layers[layer], false, true, true, match_region,
                            &context);
        throw_if_user_abort();
    }
    return context.counts;
}

void apply_long_net_names(const std::vector<CString>& entries) {
    if (entries.empty())
        return;
    std::map<std::string, int> table = g_net_table.entries();
    bool changed = false;
    for (const CString& entry : entries) {
        const std::string text(entry.GetString());
        const size_t blank = text.find(' ');
        if (blank == std::string::npos)
            continue;
        // The entry "A12 CLOCK_MAIN" looks up "NNAMEA12" and moves its id to "CLOCK_MAIN". The
        // short key is then gone, so a second entry for A12 finds nothing.
        const std::string key = "NNAME" + text.substr(0, blank);
        auto it = table.find(key);
        if (it == table.end())
            continue;
        CString long_name(text.substr(blank).c_str());
        long_name.Trim();
        if (long_name.IsEmpty())
            continue;
        const int id = it->second;
        table.erase(it);
        table[long_name.GetString()] = id;
        changed = true;
    }
    if (!changed)
        return;
    // The table is rebuilt from the edited copy with the same ids, so net words already written to
    // elements still refer to the right nets.
    g_net_table.clear();
    for (const auto& [name, id] : table)
        g_net_table.assign(name, id);
}

bool import_net_info(const char* path, int mode, const uint8_t* layer_map, int first, int last,
                     bool rename_nc) {
    remember_input_file(path);
    if (!path || !*path)
        return true;
    CString quoted;
    quoted.Format("'%s'", path);
    NETLIST_READER reader;
    if (!reader.open_netlist_file(path, mode == 0 ? quoted : CString()))
        return false;
    MESSAGE_SCOPE scope;
    reader.nc_rename_counter = nc_rename_start(rename_nc);
    uint8_t map[256];
    // Each netlist layer starts out as the job layer of the same number. A caller's map replaces
    // this, and layers the file describes by name then override single entries during the read.
    for (int n = 0; n < 256; ++n)
        map[n] = static_cast<uint8_t>(n);
    if (layer_map)
        memcpy(map, layer_map, sizeof map);
    NetInfoSink sink;
    sink.map = map;
    std::vector<CString> nnames;
    // The net names and texts a refused or failed read added do not stay.
    IMPORT_SCOPE rollback;
    if (!rollback.saved())
        return false;
    const bool ok = [&] {
        try {
            reader.read_netlist_records(NetlistPass::net_info, 0, 1, sink, &nnames);
            if (sink.records.empty()) {
                clear_progress_text();
                if (mode != 0)
                    return true;
                report_error(67);
                return false;
            }
            // Done after the whole read, since a layer description can still change the map after
            // records that use that layer have arrived.
            for (NET_EL& r : sink.records)
                r.job_layer = map[r.netlist_layer];
            std::vector<NET_INFO_MATCH> matches;
            const NET_INFO_COUNTS counts = map_net_info(sink.records, first, last, mode, matches);
            clear_progress_text();
            if (counts.matched == 0) {
                // Nothing matched: the job's nets stay as they were.
                if (layer_map)
                    return true;
                report_error(57, path);
                return false;
            }
            // Only now, with matches in hand, are the nets of the range replaced.
            clear_net_numbers(LAYER_CHOOSER_BASE::range_of(first, last));
            // The writing must follow the clearing, which would otherwise wipe the new words.
            // Component attributes are set only for records that name a reference, so other
            // elements keep theirs.
            for (const NET_INFO_MATCH& m : matches) {
                if (int32_t* word = item_net_word(m.region->kind, m.item))
                    *word = m.word;
                if (m.reference)
                    set_component_attribute_ids(DBP{m.region, m.item}, m.reference, m.pin);
            }
            apply_long_net_names(nnames);
            if (g_db_services.refill_net_picker)
                g_db_services.refill_net_picker();
            if (mode == 0)
                show_info(
                    "Netlist info added from '%s'\n%d out of %d elements had matching net info",
                    path, counts.matched, counts.visited);
            return true;
        } catch (...) {
            clear_progress_text();
            report_current_exception();
            return false;
        }
    }();
    // A false result, which includes a caught exception or a user abort, leaves the scope unkept,
    // and it then takes back what the read added.
    if (ok)
        rollback.keep_if(true);
    return ok;
}
