/*
 * Reads a netlist twice with one reader and turns it into new layers of the job. The first pass
 * collects apertures into the sink, assign_dcodes gives them D codes, and the second pass looks
 * those up while it inserts pads and traces. The sink also remembers which layers received
 * features, and the finishing steps work from that set: no-connection flags, layer types,
 * compaction, test points and long net names, in this order. An exception in any step skips
 * keep_if, so the rollback scope decides what remains.
 */
#include "importers/netlist_import.h"

#include "database/DCODE_TABLE.h"
#include "database/ELEMENT_TABLE.h"
#include "database/EL_PLACE.h"
#include "database/LYDESC.h"
#include "database/REGION.h"
#include "database/TOOL_TABLE.h"
#include "database/component_attributes.h"
#include "database/db_services.h"
#include "database/element_insert.h"
#include "database/element_items.h"
#include "database/element_walks.h"
#include "database/import_take_back.h"
#include "database/job_file.h"
#include "database/net_names.h"
#include "foundation/APP_SETTINGS.h"
#include "foundation/MESSAGE_SCOPE.h"
#include "foundation/exceptions.h"
#include "foundation/messages.h"
#include "foundation/paths.h"
#include "foundation/progress.h"
#include "gerber_nc_import/file_type_guess.h"
#include "gerber_nc_import/import_entry_points.h"
#include "gerber_nc_import/import_settings.h"
#include "importers/NETLIST_READER.h"
#include "importers/net_info_import.h"
#include "layers_dcodes/layer_compaction.h"
#include "platform/input_files.h"

#include <algorithm>
#include <map>
#include <set>
#include <vector>

namespace {

// In Gerber, aperture D codes begin at 10. It is the floor for new numbers when the file brings no
// higher one.
constexpr int k_min_dcode = 10;

// One distinct aperture of the file. An entry with a number is identified by that number, an entry
// with 0 by its shape and size, until assign_dcodes numbers it.
struct COLLECTED {
    int number = 0; // 0 until assigned
    APERTURE aperture;
};

// The pending aperture in database units; false when it fails the size check.
bool to_database_aperture(const NETLIST_READER& reader, APERTURE& out) {
    const NETLIST_APERTURE& p = reader.aperture;
    int32_t x = 0;
    int32_t y = 0;
    // A size that does not convert returns before out is filled; both callers treat false as
    // fatal.
    if (!reader.to_db(p.x, &x) || !reader.to_db(p.y, &y))
        return false;
    switch (p.shape) {
    case k_shape_drill:
        out.reset(k_shape_drill);
        out.x = x;
        // For a drill, x is the diameter and y the tool number, not a second size. A y of 0 means
        // no tool yet, which assign_dcodes looks for.
        out.y = p.tool;
        out.set_own_tool_type(p.tool_type == 6 ? k_tool_keep : p.tool_type);
        return x > 0;
    case k_shape_fill:
        out.reset(k_shape_fill);
        out.x = 0;
        out.y = 0;
        return true;
    case k_shape_custom:
        // A custom shape is built as a rectangle and then turned by its rotation; the other cases
        // ignore p.rotation.
        out.reset(k_shape_rectangle);
        out.x = x;
        out.y = y;
        return out.rotate(p.rotation, true, false) && out.check_sizes(false);
    case k_shape_rectangle:
    case k_shape_obround:
        out.reset(p.shape);
        out.x = x;
        out.y = y;
        // Equal sides become a one-size shape: a rectangle of 600 by 600 ends as a square with x
        // 600, an obround of that size as a circle.
        if (x == y) {
            out.reset(p.shape == k_shape_rectangle ? k_shape_square : k_shape_circle);
            out.x = x;
        }
        return out.check_sizes(false);
    default:
        out.reset(p.shape);
        // The larger magnitude counts, so a size given on one axis is enough: x 0 and y 500 give
        // 500.
        out.x = std::max(std::abs(x), std::abs(y));
        out.y = (shape_flags(p.shape) & k_sf_two_dimensions) ? y : 0;
        return out.check_sizes(false);
    }
}

// Receives the reader's records in both passes and keeps state between them. collect_aperture has
// to see the apertures first, then assign_dcodes runs once, and after that add_netlist_feature can
// resolve slots.
class NetlistImport : public INetlistSink {
public:
    int first_layer = 1;
    // Job layer for each netlist layer number; 0 means not mapped, and records for such a layer
    // are skipped.
    uint8_t map[256] = {};
    std::vector<COLLECTED> collected;
    // Numbers the file shares with the job but for a different shape. Apertures under these
    // numbers are collected without a number, and slot_for finds them by shape instead.
    std::set<int> set_aside;
    std::set<int> imported_layers;
    int last_layer = -1;

    void collect_aperture(NETLIST_READER& reader) override {
        APERTURE a;
        if (!to_database_aperture(reader, a))
            reader.fatal(CString("Cannot generate shape ") + a.columns_text_spaced());
        int n = reader.aperture.dcode;
        if (n != 0 && find_dcode(n)) {
            if (set_aside.count(n)) {
                n = 0;
            } else {
                const APERTURE* job = find_dcode_aperture(n);
                // Four things make a conflict: the job uses n, the pending x is not 0, the job has
                // an aperture for n, and the two differ beyond the tolerance. A D code the job
                // does not use keeps its number here and is defined again by assign_dcodes.
                if (!dcode_unused(n) && reader.aperture.x != 0 && job && !job->same_as(a, 0.1)) {
                    // The job's elements use D code n for another shape: it stays theirs.
                    set_aside.insert(n);
                    n = 0;
                }
            }
        }
        if (n == 0) {
            for (const COLLECTED& c : collected)
                if (c.number == 0 && c.aperture.same_as(a, 0.1))
                    return;
            collected.push_back({0, a});
            return;
        }
        // The first aperture seen under a number is the one defined; later ones with that number
        // are dropped without a comparison.
        for (const COLLECTED& c : collected)
            if (c.number == n)
                return;
        collected.push_back({n, a});
    }

    void describe_layer(NETLIST_READER&, int access, int type, const CString& name) override {
        const int layer = map[access];
        if (layer < 1)
            return;
        LYDESC& d = LAYER_DESCRIPTORS[layer];
        set_layer_type(layer, type);
        d.bnum = static_cast<uint8_t>(access);
        // Clears the flags left from an earlier use of the layer, so the new data is neither
        // negative, scratch nor filled.
        d.state = static_cast<uint8_t>((d.state | LAYER_VISIBLE) &
                                       ~(LAYER_NEGATIVE | LAYER_SCRATCH | LAYER_FILL));
        d.name = name;
    }

    void add_net_element(NETLIST_READER&, bool) override {}

    void add_netlist_feature(NETLIST_READER& reader, bool trace) override {
        const int layer = map[reader.element.netlist_layer];
        if (layer < 1)
            return;
        if (layer != last_layer) {
            // insert succeeds at the first feature of a layer, before anything is added there, so
            // data found now was on the layer already. The question comes once per layer, even
            // when the records alternate between layers.
            if (imported_layers.insert(layer).second && layer_has_data(layer)) {
                if (!ask_warning(16, 1, layer))
                    throw KRV_EXCEPTION("");
            }
            last_layer = layer;
        }
        const int slot = slot_for(reader);
        const NET_EL& e = reader.element;
        EL_PLACE{0, layer, 0}.add_region(trace ? KIND_TRACE : KIND_PAD, slot);
        const bool added = trace ? add_trace_item(END_PTS{lPOINT(e.x1, e.y1), lPOINT(e.x2, e.y2)})
                                 : add_pad_item(lPOINT(e.x1, e.y1));
        // Without a new element the cursor still stands elsewhere, and the net and pin below would
        // go to the wrong one.
        if (!added)
            return;
        const DBP element = g_walk_cursor;
        if (int32_t* word = item_net_word(element.kind(), element.item))
            *word = netlist_net_word(e);
        if (e.reference)
            set_component_attribute_ids(element, e.reference, e.pin);
    }

    // The job's D code the file names, unless set aside; else the number given to the
    // collected aperture equal to the pending one.
    int slot_for(NETLIST_READER& reader) {
        const int n = reader.aperture.dcode;
        // Has to agree with collect_aperture: a number that was set aside there must not lead to
        // the job's D code here.
        if (n != 0 && find_dcode(n) && !set_aside.count(n))
            return dcode_slot_of(n);
        APERTURE a;
        if (!to_database_aperture(reader, a))
            reader.fatal(CString("Cannot generate shape ") + a.columns_text_spaced());
        for (auto it = collected.rbegin(); it != collected.rend(); ++it)
            if (it->number != 0 && it->aperture.same_as(a, 0.1) && find_dcode(it->number))
                return dcode_slot_of(it->number);
        // Not collected in the survey (it cannot happen for a file read twice): a D code of its
        // own.
        int slot = k_no_dcode_slot;
        if (!get_dcode_slot_for(&slot, a, 5, k_min_dcode, false))
            throw KRV_EXCEPTION("");
        return slot;
    }

    // After the survey: every collected aperture gets a D code of the job.
    void assign_dcodes() {
        int highest = k_min_dcode - 1;
        for (const COLLECTED& c : collected)
            highest = std::max(highest, c.number);
        // New numbers start above the highest one the file uses: collected numbers 0, 45 and 0
        // give 46, and with no numbers at all the start is 10.
        const int start = std::min(highest + 1, 99999);
        int tool = 0;
        for (COLLECTED& c : collected) {
            if (c.aperture.shape == k_shape_drill && c.aperture.y == 0) {
                // The search goes on behind the last tool given, so two drills of this import do
                // not get the same one.
                tool = first_free_tool(tool + 1);
                if (tool < 1 || tool > 255)
                    throw KRV_EXCEPTION(55);
                c.aperture.y = tool;
            }
            if (c.number == 0) {
                int slot = k_no_dcode_slot;
                if (!get_dcode_slot_for(&slot, c.aperture, 5, start, false))
                    throw KRV_EXCEPTION("");
                // The table chooses the number, and slot_for needs it, so it is read back from the
                // slot.
                c.number = g_dcode_table.entries[slot].number;
            } else if (!define_dcode(c.aperture, c.number)) {
                throw KRV_EXCEPTION("");
            }
        }
    }
};

// Every pad of a net whose pads all lie at one point (and that no trace carries) gets the
// no-connection flag: such a net connects nothing.
struct SINGLE_POINT_NETS {
    // Distinct pad positions by net. Being a set, it counts pads stacked at one point on several
    // layers once.
    std::map<int32_t, std::set<std::pair<int32_t, int32_t>>> points;
    std::set<int32_t> carried;
    // Points into the elements themselves, so no element may be removed or moved between the walk
    // and the marking.
    std::vector<int32_t*> pad_words;

    static bool visit(REGION* region, void* context) {
        auto& c = *static_cast<SINGLE_POINT_NETS*>(context);
        for (ITEM_LINK* item = region->first_item(); item; item = item->next) {
            int32_t* word = item_net_word(region->kind, item);
            if (!word || *word == NET_NONE)
                continue;
            // The net number lies above the six low bits: word 321 is net 5, since 5 * 64 + 1 =
            // 321.
            const int32_t net = *word >> 6;
            if (region->kind != KIND_PAD) {
                c.carried.insert(net);
                continue;
            }
            c.pad_words.push_back(word);
            // A pad already flagged adds no point. If a net has only such pads it has no entry in
            // points, which later counts as fewer than two.
            if (!(*word & k_net_no_connection)) {
                const lPOINT p = DBP{region, item}.first_point();
                c.points[net].insert({p.x, p.y});
            }
        }
        return true;
    }
};

void mark_single_point_nets(const std::set<int>& layers) {
    SINGLE_POINT_NETS nets;
    for (int layer : layers)
        walk_layer_data(ELEMENT_TABLES[0].layers[layer], false, false, true,
                        SINGLE_POINT_NETS::visit, &nets);
    // Decided after all layers are walked, because a net with one point on this layer may have a
    // second point or a trace on another.
    for (int32_t* word : nets.pad_words) {
        const int32_t net = *word >> 6;
        if (nets.carried.count(net))
            continue;
        auto it = nets.points.find(net);
        if (it == nets.points.end() || it->second.size() < 2)
            *word |= k_net_no_connection;
    }
}

// Types, names and board layer numbers of the new layers.
void type_imported_layers(const NETLIST_READER& reader, const std::set<int>& layers, int first,
                          int cpu_number, int cpl_number) {
    const int h = reader.highest_access;
    int lo = 0;
    int hi = 0;
    bool fits = false;
    if (cpu_number > 0 && cpl_number > 0) {
        lo = std::min(cpu_number, cpl_number);
        hi = std::max(cpu_number, cpl_number);
        // The file fits when its copper layers find room between the job's outer ones. With outer
        // layers 1 and 8 and h = 4, layers 1 to 3 keep their numbers and layer 4 becomes 8.
        fits = h <= hi - lo;
    }
    for (int layer : layers) {
        const int k = layer - first;
        LYDESC& d = LAYER_DESCRIPTORS[layer];
        bool changed = false;
        if (k == 0) {
            if (!reader.layers_described) {
                set_layer_type(layer, k_lt_dri);
                d.bnum = 0;
                changed = true;
            }
        } else if (k > h) {
            // Via layers follow the copper ones: with h = 4, k = 5 is the first pair.
            const size_t index = size_t(k - h - 1);
            if (index < reader.via_pairs.size()) {
                // The key packs both ends of the via as second * 100 + first, so 401 gives the
                // name L1L4.
                const int key = reader.via_pairs[index];
                set_layer_type(layer, k_lt_via);
                d.name.Format("L%dL%d", key % 100, key / 100);
                d.bnum = static_cast<uint8_t>(std::min(255, (k - h) + (fits ? hi : h)));
                changed = true;
            }
        } else if (k >= 1 && !reader.layers_described) {
            d.bnum = static_cast<uint8_t>(fits ? (k == h ? hi : k + lo - 1) : k);
            changed = true;
        }
        if (changed)
            d.state = static_cast<uint8_t>((d.state | LAYER_VISIBLE) &
                                           ~(LAYER_NEGATIVE | LAYER_SCRATCH | LAYER_FILL));
    }
    // Done after the loop, since these two types depend on h and not on which layers received
    // features.
    if (!reader.layers_described && h >= 2) {
        if (first + 1 <= 255)
            set_layer_type(first + 1, k_lt_cpu);
        if (first + h <= 255)
            set_layer_type(first + h, k_lt_cpl);
    }
}

// The upper, then the lower test points, each on the next free layer after `layer`.
void add_test_point_layers(int layer, const std::vector<NETLIST_TEST_POINT>& upper,
                           const std::vector<NETLIST_TEST_POINT>& lower) {
    const std::vector<NETLIST_TEST_POINT>* lists[2] = {&upper, &lower};
    for (int side = 0; side < 2; ++side) {
        if (layer < 1 || layer > 255 || layer_has_data(layer))
            return;
        // An empty list takes no layer, so the lower points then go on the layer the upper ones
        // would have had.
        if (lists[side]->empty())
            continue;
        const int slot = get_default_fill_dcode(k_min_dcode);
        if (slot == k_no_dcode_slot)
            return;
        LYDESC& d = LAYER_DESCRIPTORS[layer];
        set_layer_type(layer, k_lt_oth);
        d.name.Format("CP%c test points", side == 0 ? 'U' : 'L');
        d.state = LAYER_VISIBLE;
        d.colour = 14;
        for (const NETLIST_TEST_POINT& p : *lists[side]) {
            EL_PLACE{0, layer, 0}.add_region(KIND_PAD, slot);
            add_pad_item(lPOINT(p.x, p.y));
        }
        ++layer;
    }
}

} // namespace

bool import_netlist(const char* path, const CString& display, int first_layer) {
    remember_input_file(path);
    first_layer = std::clamp(first_layer, 1, 255);
    NETLIST_READER reader;
    CString quoted;
    quoted.Format("'%s'", display.GetString());
    if (!reader.open_netlist_file(path, quoted))
        return false;
    // A bad record, a refused warning or a cancel leaves the job as it was.
    IMPORT_SCOPE rollback;
    if (!rollback.saved())
        return false;
    MESSAGE_SCOPE scope;
    report_error(0);
    // The board layer numbers of the job's own outer layers, for fitting the file between them.
    int cpu_number = 0;
    int cpl_number = 0;
    // Read before the build pass adds layers. When several layers have the same outer type the
    // last one counts, and 0 stays where there is none, which turns the fitting off.
    for (int layer = 1; layer <= 255; ++layer) {
        if (!layer_has_data(layer))
            continue;
        if (LAYER_DESCRIPTORS[layer].type == k_lt_cpu)
            cpu_number = LAYER_DESCRIPTORS[layer].bnum;
        if (LAYER_DESCRIPTORS[layer].type == k_lt_cpl)
            cpl_number = LAYER_DESCRIPTORS[layer].bnum;
    }
    const uint8_t options = g_app_settings.get(settings_field::netlist_options);
    reader.nc_rename_counter = nc_rename_start((options & 2) != 0);
    NetlistImport sink;
    sink.first_layer = first_layer;
    // With first_layer 10, netlist layer 0 goes to 10 and layer 3 to 13; from 245 on everything
    // lands on 255.
    for (int n = 0; n < 256; ++n)
        sink.map[n] = static_cast<uint8_t>(std::min(n + first_layer, 255));
    std::vector<CString> nnames;
    std::vector<NETLIST_TEST_POINT> upper;
    std::vector<NETLIST_TEST_POINT> lower;
    bool ok = false;
    try {
        reader.read_netlist_records(NetlistPass::survey, 0, 2, sink, &nnames);
        reader.rewind();
        sink.assign_dcodes();
        // At least two copper layers, so that an upper and a lower side are typed even for a file
        // that names fewer.
        reader.highest_access = std::max(reader.highest_access, 2);
        reader.read_netlist_records(NetlistPass::build, 1, 2, sink, nullptr, &upper, &lower);
        show_progress("Finalizing %s", quoted.GetString());
        mark_single_point_nets(sink.imported_layers);
        // Must come before the compaction: it takes a layer's role from its distance to
        // first_layer, which compaction changes.
        type_imported_layers(reader, sink.imported_layers, first_layer, cpu_number, cpl_number);
        int after = first_layer;
        if (!sink.imported_layers.empty()) {
            // Netlist layers that received nothing leave no gap between the imported layers.
            const int low = *sink.imported_layers.begin(), high = *sink.imported_layers.rbegin();
            // The first layer behind the compacted ones: with high 15 and two layers removed it is
            // 14.
            after = high + 1 - compact_layer_range(low, high);
        }
        add_test_point_layers(after, upper, lower);
        apply_long_net_names(nnames);
        g_job_setup.reference_start_layer = first_layer;
        g_job_setup.reference_name = file_name_of(display.GetString());
        clear_progress_text();
        show_status("Net data imported from %s", quoted.GetString());
        if (g_db_services.refill_net_picker)
            g_db_services.refill_net_picker();
        // An error reported without an exception makes the result false, but the imported data is
        // still kept by the next line.
        ok = g_last_error_code == 0;
        rollback.keep_if(true);
    } catch (...) {
        clear_progress_text();
        report_current_exception();
        ok = false;
    }
    // Compacting moved the imported layers down: only those that still hold data count.
    for (int layer : sink.imported_layers)
        if (layer_has_data(layer))
            ELEMENT_TABLES[0].raise_highest(layer);
    return ok;
}

void install_netlist_import_hooks() {
    install_other_import_reader(k_guess_netlist, [](const CString& path, int layer) {
        return import_netlist(path.GetString(), path, layer);
    });
}
