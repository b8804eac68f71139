#include "database/database_units.h"

#include "database/COMP_ITEM_BASE.h"
#include "database/DCODE_TABLE.h"
#include "database/ELEMENT_TABLE.h"
#include "database/EL_COUNTER.h"
#include "database/EL_PROP.h"
#include "database/PATH_ITEM.h"
#include "database/TEXT_BLOCK.h"
#include "database/TOOL_TABLE.h"
#include "database/db_services.h"
#include "database/element_insert.h"
#include "database/job_setup_records.h"
#include "database/layer_operations.h"
#include "database/undo_recording.h"
#include "foundation/APP_SETTINGS.h"
#include "foundation/BUSY_GUARD.h"
#include "foundation/exceptions.h"
#include "foundation/messages.h"
#include "foundation/round_to_int.h"
#include "foundation/units.h"
#include "geometry/lARC.h"
#include "geometry/transform.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <list>
#include <vector>

namespace {

constexpr double k_limit = 1000000000.0;

struct RegisteredSetting {
    UnitSetting kind;
    bool in_settings; // offset into the settings record, else an address
    uint32_t offset;
    void* address;
};

std::vector<RegisteredSetting>& registered() {
    static std::vector<RegisteredSetting> list;
    return list;
}

std::vector<void (*)()>& conversion_hooks() {
    static std::vector<void (*)()> hooks;
    return hooks;
}

void* setting_address(const RegisteredSetting& s) {
    return s.in_settings ? g_app_settings.image() + s.offset : s.address;
}

int32_t scaled(int32_t v) {
    return round_to_int(v * g_file_scale);
}

lPOINT scaled(const lPOINT& p) {
    return {scaled(p.x), scaled(p.y)};
}

template <class T> T load(const void* p) {
    T v;
    std::memcpy(&v, p, sizeof v);
    return v;
}
template <class T> void store(void* p, const T& v) {
    std::memcpy(p, &v, sizeof v);
}

// Converted items that replace an item of the group being converted; they join their groups
// once the group's own items are done, so that they are neither lost nor converted twice.
struct Replacement {
    int kind;
    int slot;
    ITEM_LINK* item;
};
std::vector<Replacement> g_replacements;

// Links an item into the group of that kind and slot in a list (created when missing) and
// counts it.
void link_item_to_list(LIST_HOLDER* holder, int kind, int slot, ITEM_LINK* item) {
    REGION* r = find_region(holder, kind, slot);
    if (!r) {
        r = new REGION(kind, slot);
        r->holder = holder;
        r->next = holder->first;
        holder->first = r;
    }
    item->next = r->items.next;
    r->items.next = item;
    r->include_item_extent(item);
    g_el_counter.bind(r);
    g_el_counter.add(1);
}

void add_item_to_list(LIST_HOLDER*, int kind, int slot, ITEM_LINK* item) {
    g_replacements.push_back({kind, slot, item});
}

// A new pad or trace that keeps the net word and properties of the item it replaces.
template <class T> T* replacement_like(const ITEM_LINK* like, int like_kind) {
    auto* item = new T;
    auto* source = const_cast<ITEM_LINK*>(like);
    if (const int32_t* net = item_net_word(like_kind, source))
        item->net = *net;
    if (const PROP_LIST* props = item_props(like_kind, source))
        prop_list_copy(item->props, *props);
    return item;
}

// A pad (ends equal) or a trace between the ends, in place of an arc that did not survive.
void replace_arc(LIST_HOLDER* holder, int slot, const ARC_ITEM& arc, const lPOINT& a,
                 const lPOINT& b) {
    if (!is_valid_db_point(a) || !is_valid_db_point(b))
        return;
    if (a == b) {
        PAD_ITEM* pad = replacement_like<PAD_ITEM>(&arc, KIND_ARC);
        pad->pos = a;
        add_item_to_list(holder, KIND_PAD, slot, pad);
    } else {
        TRACE_ITEM* trace = replacement_like<TRACE_ITEM>(&arc, KIND_ARC);
        trace->seg = END_PTS(a, b);
        add_item_to_list(holder, KIND_TRACE, slot, trace);
    }
}

bool valid_nondegenerate(const lARC& arc) {
    return arc_has_valid_points(arc) && arc.start_abs() != arc.end_abs();
}

// Converts one arc item; false when it is to be removed (a replacement may have been added).
bool convert_arc(LIST_HOLDER* holder, int slot, ARC_ITEM& item) {
    lARC& arc = item.arc;
    const lPOINT s = arc.start_abs(), e = arc.end_abs();
    const bool major = arc.is_major();
    if (!arc.is_full_circle() && std::llabs(int64_t(s.x) - e.x) < 6 &&
        std::llabs(int64_t(s.y) - e.y) < 6 && major) {
        // The ends would merge and turn the arc into a circle: convert it piece by piece.
        std::list<lARC> pieces;
        arc.split_at_quadrants(pieces);
        for (lARC& piece : pieces) {
            piece.scale(g_file_scale);
            if (!valid_nondegenerate(piece))
                continue;
            try {
                piece.complete(false);
            } catch (const KRV_EXC_BASE&) {
                continue;
            }
            auto* copy = new ARC_ITEM;
            copy->arc = piece;
            copy->net = item.net;
            prop_list_copy(copy->props, item.props);
            add_item_to_list(holder, KIND_ARC, slot, copy);
        }
        return false;
    }
    arc.scale(g_file_scale);
    const lPOINT a = arc.start_abs(), b = arc.end_abs();
    if (!arc_has_valid_points(arc) || (a == b && !major && !arc.is_full_circle())) {
        replace_arc(holder, slot, item, a, b);
        return false;
    }
    try {
        // A fit may find a closer centre from the one it gave: the arc is kept at the centre
        // that no further fit moves, as a job file read back gives it.
        for (int fit = 0; fit < 4 && arc.complete(false); ++fit) {
        }
    } catch (const KRV_EXC_BASE&) {
        replace_arc(holder, slot, item, a, b);
        return false;
    }
    return true;
}

void scale_by_file_scale(dPOINT* p) {
    p->x *= g_file_scale;
    p->y *= g_file_scale;
}

// A routing path goes through its own transform (path, lead and compensation together) with the
// scaling installed; false, the path to be removed, when it left the range or collapsed.
bool convert_routing_path(ROUTING_PATH& path) {
    TRANSFORM_STATE saved;
    set_transform_function(scale_by_file_scale);
    return path.transform(true) && path.path.count >= 2;
}

// Converts one item in place; false when it is to be removed.
bool convert_item(LIST_HOLDER* holder, REGION* r, ITEM_LINK* item) {
    switch (r->kind) {
    case KIND_PAD: {
        auto* p = static_cast<PAD_ITEM*>(item);
        p->pos = scaled(p->pos);
        return true;
    }
    case KIND_TRACE: {
        auto* t = static_cast<TRACE_ITEM*>(item);
        t->seg.p1 = scaled(t->seg.p1);
        t->seg.p2 = scaled(t->seg.p2);
        return t->seg.p1 != t->seg.p2;
    }
    case KIND_ARC:
        return convert_arc(holder, r->slot, *static_cast<ARC_ITEM*>(item));
    case KIND_POLYGON: {
        auto* p = static_cast<POLY_ITEM*>(item);
        p->group.scale(g_file_scale);
        return !p->group.is_empty();
    }
    case KIND_COMPONENT:
        // The footprint follows from the package and the new database units; only the
        // placement point is stored in database units.
        static_cast<COMP_ITEM_BASE*>(item)->record().scale(g_file_scale);
        return true;
    case KIND_PATH:
        return convert_routing_path(static_cast<PATH_ITEM*>(item)->path);
    default:
        // Blocks have no geometry of their own to convert; they are kept as they are.
        return true;
    }
}

void convert_leaf(LIST_HOLDER* holder, REGION* r) {
    int removed = 0;
    for (ITEM_LINK* link = &r->items; link->next;) {
        ITEM_LINK* item = link->next;
        if (convert_item(holder, r, item)) {
            link = item;
            continue;
        }
        link->next = item->next;
        free_item(r->kind, item);
        ++removed;
    }
    g_el_counter.bind(r);
    if (removed)
        g_el_counter.add(-removed);
    r->recompute_extent();
}

// Scaled copies of every defined aperture; false at the first one that cannot be scaled.
bool scaled_apertures(std::vector<std::pair<DIX_DESC*, APERTURE>>& out) {
    bool ok = true;
    for_each_dcode([&](DIX_DESC& e) {
        if (!ok || e.number == 0)
            return;
        APERTURE copy = e.aperture;
        if (!copy.scale(g_file_scale, true)) {
            report_error(75, e.number);
            ok = false;
            return;
        }
        out.emplace_back(&e, std::move(copy));
    });
    return ok;
}

bool extent_fits_after_scaling() {
    lRECT box = extent_unselected_selected(true, false, true, nullptr);
    if (!validate_rect(box))
        return true;
    for (int32_t v : {box.xmin, box.ymin, box.xmax, box.ymax})
        if (std::fabs(v * g_file_scale) > k_limit)
            return false;
    return true;
}

void convert_tables() {
    for (int t = 0; t < 2; ++t) {
        ELEMENT_TABLE& table = ELEMENT_TABLES[t];
        for (int l = 1; l <= table.highest_layer; ++l)
            for (SUBLAYER* s = table.layers[l].head; s;) {
                // A sublayer whose every element vanishes is freed by its conversion.
                SUBLAYER* next = s->next;
                convert_region_chain(s);
                s = next;
            }
    }
    remove_empty_sublayers_all();
    refresh_highest_layers(0xF);
}

// The whole job by g_file_scale, or nothing (error 75) when an aperture cannot be scaled.
bool convert_job() {
    std::vector<std::pair<DIX_DESC*, APERTURE>> apertures;
    if (!scaled_apertures(apertures))
        return false;
    convert_unit_settings();
    for (auto& [entry, aperture] : apertures) {
        // A scaled copy carries its tool's type itself; a drill aperture that took its tool's
        // description from the tool table goes back into the tool's chain.
        const bool linked =
            entry->aperture.shape == k_shape_drill && !entry->aperture.has_own_tool_type();
        entry->aperture = std::move(aperture);
        if (linked)
            g_tool_table.link(entry->aperture.y, &entry->aperture);
    }
    g_tool_table.scale_diameters(g_file_scale);
    g_tool_table.modified = 0;
    convert_tables();
    // The saved steps hold elements in the old units.
    clear_undo();
    if (job_has_elements())
        g_db_services.mark_data_changed();
    g_db_services.redraw_view();
    return true;
}

// The foundation's unit change converts through this; a refused conversion ends the change
// before the display unit switches, so the job stays whole in its old units.
void convert_for_unit_change() {
    if (!convert_job())
        throw_error_plain(); // error 75 has been reported
}

} // namespace

bool is_fine_resolution() {
    return RESOLUTION == 1000;
}
void set_fine_resolution() {
    RESOLUTION = 1000;
}
void set_coarse_resolution() {
    RESOLUTION = 100;
}

int db_unit_decimals() {
    return is_fine_resolution() ? 7 : 6;
}

CString resolution_text() {
    if (is_fine_resolution())
        return METRIC_UNITS ? "nanometer" : "0.1 microinch";
    return METRIC_UNITS ? "10 nanometer" : "1 microinch";
}

CString extent_limit_text() {
    if (is_fine_resolution())
        return METRIC_UNITS ? "1 meter" : "100 inches";
    return METRIC_UNITS ? "10 meters" : "1000 inches";
}

double metric_to_db_units(double v) {
    return METRIC_UNITS ? v : v / 2.54;
}
double english_to_db_units(double v) {
    return METRIC_UNITS ? v * 2.54 : v;
}
int32_t english_to_db_units_int(int32_t v) {
    return METRIC_UNITS ? round_to_int(v * 2.54) : v;
}
double db_to_english_units(double v) {
    return METRIC_UNITS ? v / 2.54 : v;
}

bool is_valid_db_point(const lPOINT& p) {
    return std::llabs(p.x) <= 1000000000 && std::llabs(p.y) <= 1000000000;
}

bool is_valid_rect(const lRECT& r) {
    return is_valid_db_point({r.xmin, r.ymin}) && is_valid_db_point({r.xmax, r.ymax});
}

bool validate_rect(lRECT& r) {
    if (r.xmin <= r.xmax && r.ymin <= r.ymax && is_valid_rect(r))
        return true;
    r = lRECT(0, 0, 0, 0);
    return false;
}

bool arc_has_valid_points(const lARC& arc) {
    return is_valid_db_point(arc.centre) && is_valid_db_point(arc.start_abs()) &&
           is_valid_db_point(arc.end_abs());
}

bool arc_is_valid(const lARC& arc) {
    if (!arc_has_valid_points(arc) || arc.quadrants >= 64)
        return false;
    // The lengths rounded to whole units, as the arc fit measures them: a fitted arc's radius is
    // the longer end's, the other within a unit of it (its real length up to 1.5 short).
    for (const lPOINT& p : {arc.start, arc.end})
        if (std::llabs(std::llround(vector_length_f(p)) - int64_t(arc.radius)) > 1)
            return false;
    return true;
}

void scale_coordinate_snap(int32_t* v) {
    int64_t w = std::llround(std::fabs(static_cast<double>(*v)) * g_file_scale);
    if (w > 100) {
        if (w % 10 == 9)
            ++w;
        else if (w % 10 == 1)
            --w;
    }
    if (w > INT32_MAX)
        w = INT32_MAX;
    *v = static_cast<int32_t>(*v < 0 ? -w : w);
}

void register_unit_setting(UnitSetting kind, uint32_t settings_offset) {
    registered().push_back({kind, true, settings_offset, nullptr});
}

void register_unit_variable(UnitSetting kind, void* address) {
    registered().push_back({kind, false, 0, address});
}

void add_unit_conversion_hook(void (*hook)()) {
    conversion_hooks().push_back(hook);
}

void convert_unit_settings() {
    for (const RegisteredSetting& s : registered()) {
        void* p = setting_address(s);
        switch (s.kind) {
        case UnitSetting::snapped_length: {
            int32_t v = load<int32_t>(p);
            scale_coordinate_snap(&v);
            store(p, v);
            break;
        }
        case UnitSetting::rounded_length:
            store(p, scaled(load<int32_t>(p)));
            break;
        case UnitSetting::real_times:
            store(p, load<double>(p) * g_file_scale);
            break;
        case UnitSetting::real_divided:
            store(p, load<double>(p) / g_file_scale);
            break;
        case UnitSetting::point:
            store(p, scaled(load<lPOINT>(p)));
            break;
        case UnitSetting::rect: {
            const lRECT r = load<lRECT>(p);
            const lPOINT a = scaled(lPOINT(r.xmin, r.ymin)), b = scaled(lPOINT(r.xmax, r.ymax));
            store(p, lRECT(std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x),
                           std::max(a.y, b.y)));
            break;
        }
        }
    }
    for (void (*hook)() : conversion_hooks())
        hook();
}

void convert_region_chain(LIST_HOLDER* holder) {
    // Replacements made in this list wait until every group of it is converted.
    std::vector<Replacement> outer;
    outer.swap(g_replacements);
    for (REGION* r = holder ? holder->first : nullptr; r;) {
        REGION* next = r->next;
        if (SR_BLOCK* sr = r->sr_block()) {
            convert_region_chain(sr);
            sr->dx = scaled(sr->dx);
            sr->dy = scaled(sr->dy);
        } else if (TEXT_BLOCK* t = r->text_block()) {
            t->origin = scaled(t->origin);
            t->style.height = scaled(t->style.height);
            convert_region_chain(t);
            r->recompute_extent();
        } else if (r->is_leaf()) {
            convert_leaf(holder, r);
        }
        r = next;
    }
    std::vector<Replacement> added;
    added.swap(g_replacements);
    g_replacements.swap(outer);
    for (const Replacement& a : added)
        link_item_to_list(holder, a.kind, a.slot, a.item);
    // Emptied groups go last: removing the last group of a sublayer removes the sublayer.
    for (REGION* r = holder ? holder->first : nullptr; r;) {
        REGION* next = r->next;
        if ((r->is_leaf() && !r->items.next) || (r->kind == KIND_SR && !r->block_first())) {
            unlink_region(r);
            free_region(r);
        }
        r = next;
    }
}

bool job_has_elements() {
    return ELEMENT_TABLES[0].highest_layer != 0 || ELEMENT_TABLES[1].highest_layer != 0;
}

bool convert_database() {
    return convert_job();
}

bool set_units_convert(int unit, bool ask) {
    if (unit > 4 || unit < 0)
        unit = METRIC_UNITS ? k_unit_cm : k_unit_inch;
    const bool to_metric = is_metric_unit(unit);
    if (to_metric == (METRIC_UNITS != 0)) {
        set_display_unit(unit);
        return true;
    }
    // No is a cancel: the job, the unit and the resolution stay as they are.
    if (ask && job_has_elements() && !ask_yes_no("Convert existing data"))
        return false;
    BUSY_GUARD busy(1);
    g_file_scale = unit_system_factor(true, to_metric);
    if (!extent_fits_after_scaling()) {
        set_display_unit(METRIC_UNITS ? k_unit_cm : k_unit_inch);
        report_error(126);
        return false;
    }
    // Nothing may change before every aperture is known to scale: the job converts whole.
    const double factor = g_file_scale;
    const bool metric_before = METRIC_UNITS != 0;
    if (!convert_job()) {
        set_display_unit(metric_before ? k_unit_cm : k_unit_inch);
        return false;
    }
    g_file_scale = factor;
    set_display_unit(unit);
    return true;
}

bool set_database_resolution(bool fine) {
    if (is_fine_resolution() == fine)
        return true;
    g_file_scale = fine ? 10.0 : 0.1;
    if (!extent_fits_after_scaling()) {
        report_error(126);
        return false;
    }
    const int previous = RESOLUTION;
    RESOLUTION = fine ? 1000 : 100;
    set_display_unit(current_user_unit());
    if (!convert_job()) {
        RESOLUTION = previous;
        set_display_unit(current_user_unit());
        return false;
    }
    show_status("Changed to %s resolution", resolution_text().GetString());
    return true;
}

void install_database_units() {
    set_convert_database_units_hook(convert_for_unit_change);
    static bool registered_settings = false;
    if (registered_settings)
        return;
    registered_settings = true;
    register_unit_setting(UnitSetting::snapped_length, settings_field::frame_margin_x.offset);
    register_unit_setting(UnitSetting::snapped_length, settings_field::frame_margin_y.offset);
    register_unit_setting(UnitSetting::snapped_length, settings_field::snap_tolerance.offset);
    register_unit_setting(UnitSetting::rect, settings_field::stored_frame.offset);
    register_unit_setting(UnitSetting::rect, settings_field::job_frame.offset);
    add_unit_conversion_hook([] { scale_job_option_positions(g_file_scale); });
}
