/*
 * Manages drill and rout tools in parallel arrays indexed by tool number, with a chain per tool of
 * the apertures that use it. The chain runs through each aperture's data field, which can instead
 * hold the aperture's own type code, so one aperture cannot have both at once. The table owns the
 * diameter of a chained tool: the setters change it there and update_chain copies it to the
 * apertures. The searches for a free number combine the stored use counts with the D code uses of
 * the chained apertures.
 */
#include "database/TOOL_TABLE.h"

#include <clocale>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "database/APERTURE.h"
#include "database/DCODE_TABLE.h"
#include "database/db_lengths.h"
#include "database/db_units.h"
#include "foundation/messages.h"
#include "foundation/number_text.h"
#include "foundation/round_to_int.h"

TOOL_TABLE g_tool_table;

namespace {

// Tolerance is 0.1 percent of the smaller magnitude: 10000 agrees with 10009 but not with 10011.
// Signs must be equal, and zero agrees only with zero.
bool diameters_agree(int32_t a, int32_t b) {
    if (a == b)
        return true;
    const double lo = std::min(std::abs(a), std::abs(b));
    const double hi = std::max(std::abs(a), std::abs(b));
    return (a < 0) == (b < 0) && (hi - lo) * 100.0 <= 0.1 * lo;
}

bool valid_tool(int tool) {
    return tool >= 1 && tool <= 255;
}

// The counts belong to the D code entry, so an aperture without an entry there counts as unused.
uint32_t aperture_uses(const APERTURE* a) {
    const DIX_DESC* e = g_dcode_table.entry_of_aperture(a);
    return e ? e->flashes + e->traces + e->arcs : 0;
}

} // namespace

CString TOOL_PARAMS::to_text() const {
    const char* unit = units == 1 ? "English" : units == 2 ? "Metric" : "Unknown";
    CString s(unit);
    // from_text reads the values back by position, so this order is part of the format: unit,
    // feed, retract, speed, depth, then hits and the extra rate.
    for (double v : {feed, retract, speed, depth}) {
        s += '\t';
        s += format_cstring("%.10g", v);
    }
    CString h;
    h.Format("\t%d\t", hits);
    s += h;
    s += format_cstring("%.10g", extra_rate);
    return s;
}

void TOOL_PARAMS::from_text(const char* text) {
    CString t(text ? text : "");
    t.Trim();
    std::vector<CString> items;
    int pos = 0;
    // Testing with <= lets an empty text still yield one empty item, which then sets the units to
    // 0.
    while (pos >= 0 && pos <= t.GetLength()) {
        const int tab = t.Find('\t', pos);
        CString item = tab < 0 ? t.Mid(pos) : t.Mid(pos, tab - pos);
        item.Trim();
        items.push_back(item);
        if (tab < 0)
            break;
        pos = tab + 1;
    }
    if (items.empty())
        return;
    if (items[0] == "English")
        units = 1;
    else if (items[0] == "Metric")
        units = 2;
    else {
        // Without a known unit the numbers have no meaning, so the other fields keep their values.
        units = 0;
        return;
    }
    double* fields[4] = {&feed, &retract, &speed, &depth};
    // A short text changes only what it contains: "Metric" followed by one number sets the units
    // and the feed and leaves the rest.
    for (size_t i = 0; i < 4 && i + 1 < items.size(); ++i)
        *fields[i] = parse_real(items[i + 1]);
    if (items.size() > 5)
        hits = std::atoi(items[5]);
    if (items.size() > 6 && !items[6].IsEmpty())
        extra_rate = parse_real(items[6]);
}

// Compares only what both sides state. A value of 0, a hit count of 1 and units 0 count as
// unstated, so speed 0 matches 300 while 200 does not. This makes it looser than operator==, and
// two records that match a third need not match each other.
bool TOOL_PARAMS::matches(const TOOL_PARAMS& o) const {
    const double a[5] = {speed, feed, extra_rate, retract, depth};
    const double b[5] = {o.speed, o.feed, o.extra_rate, o.retract, o.depth};
    for (int i = 0; i < 5; ++i)
        if (a[i] != 0 && b[i] != 0 && a[i] != b[i])
            return false;
    if (hits != 1 && o.hits != 1 && hits != o.hits)
        return false;
    return units == 0 || o.units == 0 || units == o.units;
}

bool TOOL_PARAMS::operator==(const TOOL_PARAMS& o) const {
    return units == o.units && speed == o.speed && feed == o.feed && extra_rate == o.extra_rate &&
           retract == o.retract && depth == o.depth && hits == o.hits;
}

// Parameters with unit 0 or already in the wanted unit are left alone, so a repeated call does not
// scale twice. Speed and hits are not converted. An English feed of 100 becomes about 42.33.
void convert_tool_params_units(TOOL_PARAMS& p, bool to_metric) {
    if (p.units == 0 || p.units == (to_metric ? 2 : 1))
        return;
    const double rate = to_metric ? 0.4233333333333333 : 2.362204724409449;
    const double depth = to_metric ? 25.4 : 0.03937007874015748;
    p.feed *= rate;
    p.extra_rate *= rate;
    p.retract *= rate;
    p.depth *= depth;
    p.units = to_metric ? 2 : 1;
}

TOOL_DESC TOOL_DESC::from_table(int tool) {
    TOOL_DESC d;
    // Unlike valid_tool, this range check lets tool 0 through; numbers outside the table give a
    // default description.
    if (tool < 0 || tool >= TOOL_TABLE::k_tools)
        return d;
    d.tool = static_cast<uint32_t>(tool);
    d.diameter = g_tool_table.diameters[tool];
    d.type = g_tool_table.types[tool];
    d.params = g_tool_table.params[tool];
    d.type_defaulted = g_tool_table.type_defaulted[tool] != 0;
    return d;
}

TOOL_DESC TOOL_DESC::from_aperture(const APERTURE& a) {
    TOOL_DESC d;
    d.tool = static_cast<uint32_t>(a.y);
    // An aperture with its own type is described by its own diameter and type, even if its tool
    // number is in the table, and gets no table parameters. Otherwise the table's values win over
    // the aperture's x.
    if (a.has_own_tool_type() || !valid_tool(a.y)) {
        d.diameter = a.x;
        d.type = a.has_own_tool_type() ? a.own_tool_type_bits() : k_tool_unmapped;
    } else {
        d.diameter = g_tool_table.diameters[a.y];
        d.type = g_tool_table.types[a.y];
        d.params = g_tool_table.params[a.y];
        d.type_defaulted = g_tool_table.type_defaulted[a.y] != 0;
    }
    return d;
}

APERTURE TOOL_DESC::to_aperture() const {
    APERTURE a;
    a.shape = k_shape_drill;
    a.secondary = k_shape_drill;
    // Same encoding as in set_own_tool_type: the low seven bits hold the type on top of 128, so
    // type 3 is stored as 131.
    a.data = 128 + (type & 0x7F);
    a.x = diameter;
    a.y = static_cast<int32_t>(tool);
    a.rotation = 0;
    return a;
}

// Tool 0, diameter -1 and types from 4 up act as wildcards, on either side. Diameters are compared
// with the tolerance of diameters_agree, not exactly.
bool TOOL_DESC::matches(const TOOL_DESC& o) const {
    if (tool && o.tool && tool != o.tool)
        return false;
    if (diameter != -1 && o.diameter != -1 && !diameters_agree(diameter, o.diameter))
        return false;
    if (type < 4 && o.type < 4 && type != o.type)
        return false;
    return params.matches(o.params);
}

bool TOOL_DESC::operator==(const TOOL_DESC& o) const {
    return tool == o.tool && same_except_tool(o);
}

bool TOOL_DESC::same_except_tool(const TOOL_DESC& o) const {
    return diameter == o.diameter && type == o.type && params == o.params;
}

// Returns true when the number was replaced. An unmapped tool is no conflict because nothing has
// defined it yet. If no tool is free the number becomes 0 and the result is still true, so callers
// need to check for 0.
bool TOOL_DESC::reassign_if_conflicting() {
    if (valid_tool(static_cast<int>(tool)) && g_tool_table.types[tool] == k_tool_unmapped)
        return false;
    const bool conflict = !valid_tool(static_cast<int>(tool)) ||
                          !diameters_agree(diameter, g_tool_table.diameters[tool]) ||
                          (type < 4 && type != g_tool_table.types[tool]);
    if (!conflict)
        return false;
    tool = static_cast<uint32_t>(first_free_tool(1));
    return true;
}

void TOOL_DESC::set_rout(int request, int32_t d, bool force_new) {
    int t;
    if (valid_tool(request) &&
        (g_tool_table.types[request] == k_tool_unmapped || g_tool_table.diameters[request] == d))
        t = request;
    else
        t = g_tool_table.get_rout_tool(d, force_new);
    // get_rout_tool returns -1 when it finds nothing; tool 255 is the fallback. Only that call
    // changes the table, a requested number that is accepted does not.
    tool = static_cast<uint32_t>(t > 0 ? t : 255);
    diameter = d;
    type = k_tool_rout;
}

// Chains and use counts are not cleared here. Entry 0 gets diameter 0, the others the default
// drill diameter.
void TOOL_TABLE::reset() {
    const int32_t d = default_drill_diameter();
    for (int t = 0; t < k_tools; ++t) {
        diameters[t] = t == 0 ? 0 : d;
        types[t] = k_tool_unmapped;
        type_defaulted[t] = 0;
        params[t] = TOOL_PARAMS();
    }
    modified = 0;
}

void TOOL_TABLE::link(int tool, APERTURE* a) {
    if (!valid_tool(tool))
        return;
    // Linking an aperture a second time would point its chain back at itself and make the walks
    // endless, so it is looked for first.
    for (APERTURE* p = chains[tool]; p; p = p->next_in_chain())
        if (p == a)
            return;
    a->secondary = k_shape_undefined;
    a->data = reinterpret_cast<uintptr_t>(chains[tool]);
    chains[tool] = a;
}

bool TOOL_TABLE::unlink(int tool, APERTURE* a) {
    if (!valid_tool(tool))
        return false;
    // Here at points to the link itself, either the chain head or the data field of the previous
    // aperture, so removing the first element needs no special case.
    APERTURE** at = &chains[tool];
    while (*at) {
        if (*at == a) {
            *at = a->next_in_chain();
            a->data = 0;
            return true;
        }
        at = reinterpret_cast<APERTURE**>(&(*at)->data);
    }
    return false;
}

void TOOL_TABLE::set_type(int t, const TOOL_DESC& desc) {
    if (desc.type == k_tool_plated_if_unmapped) {
        // Plated is only a default here: nothing said what the holes are.
        if (types[t] == k_tool_unmapped) {
            types[t] = k_tool_plated;
            type_defaulted[t] = 1;
        }
        return;
    }
    types[t] = static_cast<uint8_t>(desc.type);
    // The default mark survives only together with the plated type; a type that was really stated
    // clears it. k_tool_keep must be filtered out by the caller, or it would be stored as a type.
    type_defaulted[t] = desc.type_defaulted && desc.type == k_tool_plated ? 1 : 0;
}

bool TOOL_TABLE::type_known(int tool) const {
    return valid_tool(tool) && types[tool] != k_tool_unmapped && !type_defaulted[tool];
}

bool TOOL_TABLE::set_tool(const TOOL_DESC& desc) {
    const int t = static_cast<int>(desc.tool);
    if (!valid_tool(t) || !is_valid_size(desc.diameter))
        return false;
    if (diameters[t] != desc.diameter) {
        diameters[t] = desc.diameter;
        // Only a tool with a stored use count marks the table as modified.
        if (uses[t])
            modified = 1;
        update_chain(t);
    }
    // Keep means that only the diameter is taken; type and parameters stay as they are.
    if (desc.type == k_tool_keep)
        return true;
    set_type(t, desc);
    // Units 0 mean that the description carries no parameters, so the table's own are kept.
    if (desc.params.units != 0)
        params[t] = desc.params;
    return true;
}

// More lenient than set_tool: a diameter of -1 or an invalid size is skipped while the type is
// still taken, and the modified mark is not set. An unmapped description changes nothing.
void TOOL_TABLE::merge_tool(const TOOL_DESC& desc) {
    const int t = static_cast<int>(desc.tool);
    if (!valid_tool(t) || desc.type == k_tool_unmapped)
        return;
    bool changed = false;
    if (desc.diameter != -1 && desc.diameter != diameters[t] && is_valid_size(desc.diameter)) {
        diameters[t] = desc.diameter;
        changed = true;
    }
    const uint8_t before = types[t];
    if (desc.type != k_tool_keep)
        set_type(t, desc);
    changed |= before != types[t];
    if (changed)
        update_chain(t);
    if (desc.type != k_tool_keep && desc.params.units != 0)
        params[t] = desc.params;
}

bool TOOL_TABLE::set_diameter(int tool, int32_t d) {
    if (!valid_tool(tool) || !is_valid_size(d))
        return false;
    if (diameters[tool] != d) {
        diameters[tool] = d;
        if (uses[tool])
            modified = 1;
        update_chain(tool);
    }
    return true;
}

// Only the table is scaled. The apertures' x follows when update_chain or rebuild_chains next
// runs.
void TOOL_TABLE::scale_diameters(double factor) {
    for (int t = 1; t < k_tools; ++t)
        diameters[t] = round_to_int(diameters[t] * factor);
    modified = 1;
}

void TOOL_TABLE::rebuild_chains() {
    // The heads are emptied first because the walk below overwrites the links of the old chains.
    for (auto& head : chains)
        head = nullptr;
    for_each_dcode([&](DIX_DESC& e) {
        APERTURE& a = e.aperture;
        if (a.shape != k_shape_drill || !valid_tool(a.y))
            return;
        // Each aperture goes in at the head, so a chain runs in the reverse order of the walk. An
        // own type code in data is replaced by the link, and x is taken from the table.
        a.secondary = k_shape_undefined;
        a.data = reinterpret_cast<uintptr_t>(chains[a.y]);
        chains[a.y] = &a;
        a.x = diameters[a.y];
    });
}

void TOOL_TABLE::update_chain(int tool) {
    for (APERTURE* a = chains[tool]; a; a = a->next_in_chain()) {
        a->x = diameters[tool];
        a->y = tool;
    }
}

void TOOL_TABLE::add_tool_uses(int tool, int n) {
    // A negative n works through unsigned wraparound: 5 plus -2 gives 3. The count must not be
    // taken below zero, or it becomes huge and the tool looks used.
    if (tool >= 0 && tool < k_tools)
        uses[tool] += static_cast<uint32_t>(n);
}

void TOOL_TABLE::for_each_diameter(const std::function<void(int32_t&)>& fn) {
    for (int t = 1; t < k_tools; ++t)
        fn(diameters[t]);
}

void TOOL_TABLE::for_each_used_tool(const std::function<void(const TOOL_DESC&)>& fn) const {
    for (int t = 1; t < k_tools; ++t)
        if (!is_unused(t))
            fn(TOOL_DESC::from_table(t));
}

std::vector<int> TOOL_TABLE::list_free_unmapped_tools() const {
    std::vector<int> out;
    for (int t = 1; t < k_tools; ++t)
        if (is_unmapped_unused(t))
            out.push_back(t);
    return out;
}

// A chained aperture alone does not make a tool used; its D code must have flashes, traces or
// arcs. Numbers outside 1 to 255 give false, so a false result does not prove that the tool is in
// use.
bool TOOL_TABLE::is_unused(int tool) const {
    return valid_tool(tool) && uses[tool] == 0 && chained_use_count(tool) == 0;
}

bool TOOL_TABLE::is_unmapped_unused(int tool) const {
    return valid_tool(tool) && types[tool] == k_tool_unmapped && is_unused(tool);
}

bool TOOL_TABLE::is_unmapped_or_unused(int tool) const {
    return valid_tool(tool) && (types[tool] == k_tool_unmapped || is_unused(tool));
}

// A tool of the wanted diameter may become a Rout tool only when nothing else relies on its type:
// turning a plated drill in use into a rout would change the holes it drills.
int TOOL_TABLE::reusable_rout_tool(int32_t d) const {
    for (int t = 1; t < k_tools; ++t)
        if (diameters[t] == d && (types[t] == k_tool_rout || is_unmapped_or_unused(t)))
            return t;
    return 0;
}

// Without force_new a suitable tool of the same diameter is shared first and a free number is
// taken only after that. With force_new the order is turned round, and sharing is the last resort
// when no number is free. Returns -1 when both fail.
int TOOL_TABLE::get_rout_tool(int32_t d, bool force_new) {
    // Diameter 0 asks for the default. Multiplying before dividing keeps the fraction of 30000 /
    // 32, which is 937.5.
    if (d == 0)
        d = METRIC_UNITS ? RESOLUTION * 2500 : RESOLUTION * 30000 / 32;
    if (!force_new) {
        if (const int t = reusable_rout_tool(d)) {
            types[t] = k_tool_rout;
            type_defaulted[t] = 0;
            return t;
        }
    }
    int t = first_free_tool(1);
    if (t) {
        diameters[t] = d;
    } else {
        if (!force_new)
            return -1;
        t = reusable_rout_tool(d);
        if (t == 0)
            return -1;
    }
    types[t] = k_tool_rout;
    type_defaulted[t] = 0;
    return t;
}

bool TOOL_TABLE::matches(const TOOL_DESC& desc) const {
    const int t = static_cast<int>(desc.tool);
    if (!valid_tool(t))
        return false;
    // An unmapped tool has nothing to contradict, so it fits whatever the description says.
    if (types[t] == k_tool_unmapped)
        return true;
    if (desc.diameter != -1 && !diameters_agree(desc.diameter, diameters[t]))
        return false;
    return desc.type >= 4 || desc.type == types[t];
}

uint32_t chained_use_count(int tool) {
    if (!valid_tool(tool))
        return 0;
    uint32_t n = 0;
    for (const APERTURE* a = g_tool_table.chains[tool]; a; a = a->next_in_chain())
        n += aperture_uses(a);
    return n;
}

uint32_t tool_use_count(int tool) {
    if (!valid_tool(tool))
        return 0;
    return g_tool_table.uses[tool] + chained_use_count(tool);
}

// The tool found may still have a type and diameter from earlier, unlike that of
// first_free_unmapped_tool. Returns 0 when none is free.
int first_free_tool(int start) {
    for (int t = std::max(start, 1); t < TOOL_TABLE::k_tools; ++t)
        if (g_tool_table.is_unused(t))
            return t;
    return 0;
}

int first_free_unmapped_tool(int start) {
    for (int t = std::max(start, 1); t < TOOL_TABLE::k_tools; ++t)
        if (g_tool_table.is_unmapped_unused(t))
            return t;
    return 0;
}

// Types are not checked, so an unmapped tool that still has the default diameter can be found as
// well.
int find_tool_by_diameter(int32_t d) {
    for (int t = 1; t < TOOL_TABLE::k_tools; ++t)
        if (g_tool_table.diameters[t] == d)
            return t;
    return 0;
}

// Tries three choices in turn: a mapped tool of exactly this diameter, an unmapped tool without
// uses, and last a tool with an empty chain. Only the first is sure to have the wanted diameter,
// so the caller must set it for the others.
int find_tool_for_diameter(int32_t d) {
    for (int t = 1; t < TOOL_TABLE::k_tools; ++t)
        if (g_tool_table.types[t] != k_tool_unmapped && g_tool_table.diameters[t] == d)
            return t;
    for (int t = 1; t < TOOL_TABLE::k_tools; ++t)
        if (g_tool_table.is_unmapped_unused(t))
            return t;
    for (int t = 1; t < TOOL_TABLE::k_tools; ++t)
        if (!g_tool_table.chains[t])
            return t;
    return 0;
}

bool check_tool_number(int tool) {
    if (valid_tool(tool))
        return true;
    report_error(157, tool);
    return false;
}

const char* tool_type_name(int type) {
    static const char* const names[6] = {"Plated", "Non-plated", "Tooling", "Via", "?", "Rout"};
    return type >= 0 && type <= 5 ? names[type] : "?";
}

const char* tool_hole_type_name(int tool) {
    return tool >= 0 && tool < TOOL_TABLE::k_tools ? tool_type_name(g_tool_table.types[tool]) : "?";
}

CString tool_description(int tool) {
    // An unmapped tool keeps only the table's starting diameter: nothing defined it.
    if (!valid_tool(tool) || g_tool_table.types[tool] == k_tool_unmapped)
        return "?";
    return format_db_length(g_tool_table.diameters[tool]) + ", " + tool_hole_type_name(tool);
}

// Aperture tool link.

void APERTURE::attach_tool(int type_code) {
    if (!valid_tool(y))
        return;
    // The diameter flows in the direction where it is known: a nonzero x is written to the table
    // and so to the other apertures of the tool, while x 0 is filled from the table.
    if (x != 0) {
        TOOL_DESC d;
        d.tool = static_cast<uint32_t>(y);
        d.diameter = x;
        d.type = static_cast<uint32_t>(type_code);
        // An aperture that carries the type its tool has (a copy of one of the table's own)
        // states nothing new: a default stays a default.
        d.type_defaulted = g_tool_table.type_defaulted[y] && d.type == g_tool_table.types[y];
        g_tool_table.set_tool(d);
    } else {
        x = g_tool_table.diameters[y];
    }
    if (has_own_tool_type())
        data = 0;
    g_tool_table.link(y, this);
}

// The chain is found through y, so this must run before y is changed. An aperture with its own
// type has no link to remove.
bool APERTURE::detach_tool() {
    if (has_own_tool_type() || !valid_tool(y))
        return false;
    return g_tool_table.unlink(y, this);
}

bool APERTURE::find_tool_for_size() {
    const int t = find_tool_for_diameter(x);
    if (!t)
        return false;
    y = t;
    return true;
}

void APERTURE::take_tool_diameter() {
    if (valid_tool(y))
        x = g_tool_table.diameters[y];
}

// The code replaces whatever data held. A chained aperture must be detached first, or the chain is
// cut at this point.
void APERTURE::set_own_tool_type(int type) {
    secondary = k_shape_drill;
    data = static_cast<uintptr_t>(128 + (type & 0x7F));
}

// Copies the tool's present type into the aperture, so later type changes in the table no longer
// affect it.
void APERTURE::fix_own_tool_type() {
    if (shape == k_shape_drill && !has_own_tool_type())
        set_own_tool_type(tool_type());
}

int APERTURE::tool_type() const {
    return valid_tool(y) ? g_tool_table.types[y] : static_cast<int>(k_tool_unmapped);
}

int APERTURE::effective_tool_type() const {
    return has_own_tool_type() ? own_tool_type_bits() : tool_type();
}

// Unmapped on either side fits every type; otherwise the effective types must be equal, so plated
// and via do not match here.
bool APERTURE::tool_types_match(const APERTURE& o) const {
    const int a = effective_tool_type(), b = o.effective_tool_type();
    return a == k_tool_unmapped || b == k_tool_unmapped || a == b;
}

// Vias count as plated, so a via drill satisfies both this test and is_via_drill.
bool APERTURE::is_plated_drill() const {
    const int t = effective_tool_type();
    return shape == k_shape_drill && (t == k_tool_plated || t == k_tool_via);
}

bool APERTURE::is_nonplated_drill() const {
    return shape == k_shape_drill && effective_tool_type() == k_tool_nonplated;
}

bool APERTURE::is_via_drill() const {
    return shape == k_shape_drill && effective_tool_type() == k_tool_via;
}

bool APERTURE::tool_matches(const TOOL_DESC& desc) const {
    return shape == k_shape_drill && TOOL_DESC::from_aperture(*this).matches(desc);
}
