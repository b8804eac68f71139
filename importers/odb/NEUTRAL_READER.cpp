/*
 * Loads a directory of neutral text files into the job. Units, layers, tools, D codes and net
 * names come first because features are resolved through the tables these fill; then each layer
 * file is walked and its features go through take_feature. That method places a feature with the
 * current transformation, finds its D code slot, selects a region by kind, slot and polarity,
 * inserts the element and gives it its net. Polygons of one surface are held back until
 * finish_surface can sort outlines and holes. At the end the layer types are settled, and the
 * destructor offers unused D codes back to the table.
 */
#include "importers/odb/NEUTRAL_READER.h"

#include "components/COMP_ITEM.h"
#include "components/ComponentInfo.h"
#include "components/PackageStore.h"
#include "components/odb_components.h"
#include "components/odb_package_map.h"
#include "database/APERTURE.h"
#include "database/DCODE_TABLE.h"
#include "database/ELEMENT_TABLE.h"
#include "database/EL_PLACE.h"
#include "database/LAYER_CHOOSER_BASE.h"
#include "database/LYDESC.h"
#include "database/PATH_ITEM.h"
#include "database/TEXT_BLOCK.h"
#include "database/THERMAL_PARAMS.h"
#include "database/TOOL_TABLE.h"
#include "database/element_insert.h"
#include "database/element_items.h"
#include "database/element_walks.h"
#include "database/font_file.h"
#include "database/hole_type_words.h"
#include "database/layer_types.h"
#include "database/net_names.h"
#include "database/sr_blocks.h"
#include "database/text_geometry.h"
#include "foundation/IErrorMessages.h"
#include "foundation/IUserMessages.h"
#include "foundation/NAME_ID_MAP.h"
#include "foundation/exceptions.h"
#include "foundation/progress.h"
#include "foundation/units.h"
#include "geometry/ROUTING_PATH.h"
#include "geometry/lPOLY.h"
#include "geometry/lPOLYGROUP.h"
#include "geometry/lPOLY_COLLECTOR.h"
#include "geometry/lPOLY_EDGE.h"
#include "importers/odb/neutral_definitions.h"
#include "importers/odb/neutral_layer_files.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <memory>
#include <sstream>

namespace fs = std::filesystem;

namespace {

// Limits how deeply feature symbols may be nested; take_feature also refuses a symbol that is
// already being expanded.
constexpr int k_max_symbol_depth = 16;
constexpr double k_mil_width = 0.012; // inches: the stroke of a text of width factor 1

// The size minus one leaves out the string's terminator, so an index past the last letter gives
// '?'.
char shape_letter_of(int shape) {
    return shape >= 0 && shape < int(sizeof(k_shape_letters) - 1) ? k_shape_letters[shape] : '?';
}

// The reverse lookup. A blank in the table never matches, so shapes without a letter cannot be
// reached from a file.
int shape_of_letter(char letter) {
    for (int i = 0; k_shape_letters[i]; ++i)
        if (k_shape_letters[i] == letter && letter != ' ')
            return i;
    return k_shape_undefined;
}

// An angle of something placed mirrored first, then turned, after a transform of that form.
double turned_angle(double own, double transform_angle, bool transform_mirrors) {
    // An own angle of 30 under a transform of 90 gives 120, or 60 when the transform mirrors.
    const double a = transform_mirrors ? transform_angle - own : transform_angle + own;
    // The inner fmod may be negative, so 360 is added before the second: -30 becomes 330. A result
    // that rounding left just below 360 is then returned as 0.
    const double r = std::fmod(std::fmod(a, 360.0) + 360.0, 360.0);
    return std::fabs(r - 360.0) < 1e-9 ? 0.0 : r;
}

// Adapts the import's messages to the component reader's.
class ComponentMessages : public KRV::IErrorMessages {
public:
    explicit ComponentMessages(KRV::IUserMessages* m) : m_(m) {}
    bool Warning(const char* key, bool default_yes, const char* format, ...) override {
        va_list args;
        va_start(args, format);
        CString detail;
        detail.FormatV(format, args);
        va_end(args);
        if (m_)
            m_->Warning(default_yes, key, "%s", detail.GetString());
        // The component reader is told to go on whatever the user interface did with the warning.
        return true;
    }
    void Error(const char* format, ...) override {
        va_list args;
        va_start(args, format);
        CString text;
        text.FormatV(format, args);
        va_end(args);
        if (m_)
            m_->Error("%s", text.GetString());
        // The message is shown first when there is a receiver, and the throw happens in either
        // case, so the component reader never continues after an error.
        throw_error("%s", text.GetString());
    }

private:
    // Borrowed from the reader and may be null.
    KRV::IUserMessages* m_;
};

} // namespace

NEUTRAL_READER::NEUTRAL_READER(const fs::path& directory, KRV::IUserMessages* messages)
    : directory_(directory), messages_(messages) {}

// Slots that no element took are offered back to the table. This runs after a failed load too,
// when a D code may have been made for a feature that was never inserted. The repeat stack is
// released as well, since an exception inside a repeat leaves entries on it.
NEUTRAL_READER::~NEUTRAL_READER() {
    for (int slot : created_slots_)
        if (!used_slots_.count(slot))
            free_dcode_if_unused(slot);
    SR_STACK_ARRAY.release();
}

void NEUTRAL_READER::syntax_error(const std::string& file, const std::string& why) const {
    // Always throws, so callers put nothing after it, not even a return value.
    throw NEUTRAL_SYNTAX_ERROR("Import neutral error: " + why + "\nFile: " + file);
}

lPOINT NEUTRAL_READER::point(double x, double y, bool transform) const {
    const double sx = std::round(x * scale_), sy = std::round(y * scale_);
    // Written as a negated comparison so that NaN fails as well. The limit of 1e9 keeps the
    // conversion to int32_t below its maximum of 2147483647, with room left for a transform.
    if (!(std::fabs(sx) <= 1e9 && std::fabs(sy) <= 1e9))
        throw NEUTRAL_SYNTAX_ERROR("Import neutral error: Point coordinates exceed limits: " +
                                   std::to_string(x) + " " + std::to_string(y));
    const lPOINT p{int32_t(sx), int32_t(sy)};
    // Without the transform the point is in the coordinates of the record itself, which the
    // placement of a symbol needs.
    return transform ? transform_.current().apply(p) : p;
}

// Scales a size but never transforms it. The limit and the handling of NaN are the same as in
// point.
int32_t NEUTRAL_READER::length(double v) const {
    const double s = std::round(v * scale_);
    if (!(std::fabs(s) <= 1e9))
        throw NEUTRAL_SYNTAX_ERROR("Import neutral error: Point coordinates exceed limits: " +
                                   std::to_string(v));
    return int32_t(s);
}

// Called before an element is built. The count runs on over all layers, and load does not reset
// it.
void NEUTRAL_READER::count_element() {
    if (++elements_ > element_limit)
        throw NEUTRAL_SYNTAX_ERROR("Import neutral error: more than " +
                                   std::to_string(element_limit) + " elements");
}

// ---- definitions ----

void NEUTRAL_READER::read_job() {
    const std::string unit = read_neutral_job_units(neutral_definition_text(directory_, "Job.txt", true));
    // A unit that is not listed gives code 0, which is inches.
    const int code = unit == "mils" ? 1 : unit == "cm" ? 2 : unit == "mm" ? 3
                   : unit == "micron" ? 4 : 0;
    // point and length multiply by this, so it has to be set before tools, D codes or features are
    // read.
    scale_ = db_units_per(code);
}

void NEUTRAL_READER::read_layers_setup() {
    for (const NEUTRAL_LAYER_RECORD& r :
         read_neutral_layers_setup(neutral_definition_text(directory_, "LayersSetup.txt", true))) {
        LAYER_RECORD d;
        d.name = r.name;
        d.negative = r.negative;
        d.active = r.active;
        const int type = layer_type_from_abbrev(r.type.c_str());
        // A type name that is not known becomes 255 and does not stop the load.
        d.type = type < 0 ? 255 : type;
        // The lower component layer comes with the type of the upper one and is told apart by its
        // name.
        if (d.type == k_lt_cmu && d.name == "comp_+_bot")
            d.type = k_lt_cml;
        layers_[r.id] = d;
        // The map sorts by id, so the order of the file is kept separately; load assigns the job
        // layers in this order.
        order_.push_back(r.id);
    }
}

void NEUTRAL_READER::read_tools() {
    // A tool is the job's when elements use it or a D code of the job is its drill aperture
    // (whose holes take the tool's diameter).
    const auto job_tool = [](int t) {
        return !g_tool_table.is_unused(t) || g_tool_table.chains[t] != nullptr;
    };
    std::set<int> used;
    for (int t = 1; t <= 255; ++t)
        if (job_tool(t))
            used.insert(t);
    for (const NEUTRAL_TOOL_RECORD& r :
         read_neutral_tools(neutral_definition_text(directory_, "Tools.txt", false))) {
        TOOL_DESC desc;
        // A negative number becomes 0, which is no usable tool and leads to a free one below. A
        // number above 255 becomes 255 and goes through the same checks as any other.
        desc.tool = uint32_t(std::clamp(r.number, 0, 255));
        desc.diameter = length(r.diameter);
        const int type = parse_hole_type(r.hole_type.c_str());
        desc.type = type < 0 ? uint32_t(k_tool_unmapped) : uint32_t(type);
        // A tool the job uses keeps its diameter: the file's tool of that number takes it
        // only when the two agree (changing it would change the job's holes of that tool).
        const int number = int(desc.tool);
        const bool job_uses = number != 0 && job_tool(number);
        // Sizes agree within a thousandth of the diameter, but at least one unit: 5 units for a
        // diameter of 5000. The subtraction is done in 64 bits so it cannot overflow.
        const bool same_size =
            number != 0 && std::abs(int64_t(g_tool_table.diameters[number]) - desc.diameter) <=
                               std::max<int64_t>(1, desc.diameter / 1000);
        if (desc.tool == 0 || !g_tool_table.matches(desc) || (job_uses && !same_size)) {
            // Takes the lowest number that neither the job nor an earlier tool of this file holds.
            int free = 0;
            for (int t = 1; t <= 255 && !free; ++t)
                if (!used.count(t))
                    free = t;
            if (!free) {
                if (messages_)
                    messages_->Error("Cannot map NC tool - too many tools");
                throw_error("Cannot map NC tool - too many tools");
            }
            desc.tool = uint32_t(free);
        }
        // Keyed by the number in the file, because features say T5 even when the job's tool is
        // another. Diameter and type are kept too, since the drill's D code is not made until a
        // feature asks for it.
        tools_[r.number] = int(desc.tool);
        tool_diameters_[r.number] = desc.diameter;
        tool_types_[r.number] = desc.type;
        g_tool_table.set_tool(desc);
        used.insert(int(desc.tool));
    }
}

void NEUTRAL_READER::read_dcodes() {
    const std::map<int, std::string> definitions =
        read_neutral_dcodes(neutral_definition_text(directory_, "DCodes.txt", false));
    for (const auto& [number, text] : definitions) {
        const NEUTRAL_DCODE_DEFINITION d = parse_neutral_dcode(number, text);
        const std::string name = "D" + std::to_string(number);
        // A missing item reads as 0, so a short definition still gives a shape. Item 1 is the
        // angle, and the sizes start at item 2.
        const auto item = [&](size_t i) {
            return i < d.items.size() ? neutral_real_item(d.items[i]) : 0.0;
        };
        const double angle = item(1);
        APERTURE a;
        switch (d.shape) {
        case '?':
            a.reset(k_shape_undefined);
            add_dcode_rotated(a, name, 0, false);
            break;
        case 'C': case 'S': case 'R': case 'O': case 'D': case 'E':
            a.reset(shape_of_letter(d.shape));
            a.x = length(item(2));
            a.y = length(item(3));
            // The y of a round, square, diamond or octagon aperture is the size of its hole: a
            // y as large as x is the same size written twice (a hole that large would leave
            // nothing of the pad).
            if ((shape_flags(a.shape) & k_sf_y_is_hole) && a.y >= a.x)
                a.y = 0;
            add_dcode_rotated(a, name, angle, d.extra_flag);
            break;
        case 'H': {
            THERMAL_PARAMS t;
            t.outer = length(item(2));
            t.inner = length(item(3));
            t.cuts = std::clamp(int(item(4)), 1, 8);
            t.cut = length(item(5));
            // The angle is part of the thermal itself, so add_dcode_rotated below gets 0; passing
            // it again would turn the shape twice.
            t.angle = angle;
            if (!make_thermal_aperture(a, t))
                a.reset(k_shape_undefined);
            add_dcode_rotated(a, name, 0, d.extra_flag);
            break;
        }
        case 'Q':
            // The third length is the corners' radius.
            a.reset(k_shape_rounded_rect);
            a.x = length(item(2));
            a.y = length(item(3));
            // The radius is stored as a plain integer in the data field. A negative one becomes 0,
            // meaning sharp corners.
            a.data = uintptr_t(uint32_t(std::max<int32_t>(0, length(item(4)))));
            add_dcode_rotated(a, name, angle, d.extra_flag);
            break;
        case 'F':
            a.reset(k_shape_fill);
            a.x = -1;
            a.y = 0;
            add_dcode_rotated(a, name, angle, false);
            break;
        // A symbol made of features gets no slot of its own. Its text is kept and read again
        // wherever a pad uses it.
        case 'M': {
            const std::string symbol = d.items.size() > 2 ? d.items[2] : std::string();
            std::string why;
            const fs::path file = neutral_child_path(directory_, symbol + ".txt", &why);
            if (file.empty())
                syntax_error("DCodes.txt D" + std::to_string(number), why + ": " + symbol);
            std::error_code ec;
            // symlink_status does not follow links, so a link is not a regular file and reads as
            // an empty symbol, the same as a file that does not exist.
            const std::string body = fs::is_regular_file(fs::symlink_status(file, ec))
                                         ? read_neutral_file(file)
                                         : std::string();
            // A symbol with no content is replaced by the undefined shape with a warning, so one
            // bad definition does not stop the load.
            if (body.find_first_not_of(" \t\r\n") == std::string::npos) {
                if (messages_)
                    messages_->Warning(true, ("Symbol: " + name + " is not defined").c_str(),
                                       "It will be replaced with undefined shape (?)");
                a.reset(k_shape_undefined);
                add_dcode_rotated(a, name, 0, false);
                break;
            }
            // The symbol's features are placed where the symbol is used, turned and mirrored
            // with it.
            feature_symbols_[name] = FEATURE_SYMBOL{d.extra_flag, angle, body};
            break;
        }
        default:
            break;
        }
    }
}

// ---- D codes ----

int NEUTRAL_READER::add_dcode(const APERTURE& aperture, const std::string& name) {
    const int slot = find_or_make_dcode(aperture, 5, 100, 0);
    // Slots from k_no_dcode_slot upwards mean that no D code could be found or made.
    if (slot >= k_no_dcode_slot)
        throw_error("Cannot create shape: %s", name.c_str());
    dcode_names_[name] = slot;
    // Noted for the destructor, which passes over those slots that also reach used_slots_.
    created_slots_.push_back(slot);
    return slot;
}

int NEUTRAL_READER::add_dcode_rotated(const APERTURE& aperture, const std::string& name,
                                      double angle, bool flag) {
    // With nothing to turn or mirror the aperture goes in unchanged.
    if (angle == 0 && !flag)
        return add_dcode(aperture, name);
    APERTURE turned(aperture);
    turned.rotate_and_mirror(angle, flag, true);
    return add_dcode(turned, name);
}

// The shape F that replaces brushes a trace cannot be drawn with. It is made at the first need and
// then found by its name.
int NEUTRAL_READER::custom_to_f_dcode() {
    const auto found = dcode_names_.find("CustomToF");
    if (found != dcode_names_.end())
        return found->second;
    APERTURE f;
    f.reset(k_shape_fill);
    f.x = -1;
    f.y = 0;
    return add_dcode(f, "CustomToF");
}

int NEUTRAL_READER::text_dcode(int32_t width) {
    // One round D code for each stroke width, so texts of equal width share it.
    const std::string name = "Text" + std::to_string(width);
    const auto found = dcode_names_.find(name);
    if (found != dcode_names_.end())
        return found->second;
    APERTURE c;
    c.reset(k_shape_circle);
    c.x = c.y = std::max(width, 1);
    return add_dcode(c, name);
}

// Looks for a turned variant first, then the plain name, and finally makes the D code of a drill
// tool at its first use. A name none of these know is a syntax error.
int NEUTRAL_READER::dcode_for_symbol(const std::string& name, const std::string& file) {
    // A drill hole is round and needs no turned variant. At depth 0 there is no transform, so the
    // plain D code fits.
    if (!name.empty() && name[0] != 'T' && transform_depth_ > 0) {
        double angle = 0, scale = 1;
        bool mirrored = false;
        transform_.current().decompose(angle, mirrored, scale);
        // Rounding to a millionth of a degree removes the noise of the decomposition, so equal
        // placements give one key and an angle of almost nothing counts as 0. A negative angle is
        // brought into range: -90 becomes 270.
        angle = std::fmod(std::round(angle * 1e6) / 1e6 + 360.0, 360.0);
        if (mirrored || angle != 0) {
            char rotated[256];
            // The variant's name holds the placement: D12 turned by 90 and mirrored is D12-90-1.
            // The next pad placed the same way finds it without making another.
            std::snprintf(rotated, sizeof rotated, "%s-%g-%d", name.c_str(), angle,
                          mirrored ? 1 : 0);
            const auto known = dcode_names_.find(rotated);
            if (known != dcode_names_.end())
                return known->second;
            const auto plain = dcode_names_.find(name);
            if (plain == dcode_names_.end())
                syntax_error(file, "Cannot map shape " + name);
            const APERTURE* source = aperture_of_slot(plain->second);
            if (!source)
                syntax_error(file, "Cannot map shape " + name);
            // Under a mirroring placement a shape's own angle turns the other way,
            // R(a) M R(t) = R(a - t) M, and a standard shape is symmetric about its own axis:
            // only a macro needs the mirror itself.
            APERTURE placed(*source);
            if (mirrored && placed.shape != k_shape_custom && placed.rotation != 0)
                placed.set_rotation(-placed.rotation);
            return add_dcode_rotated(placed, rotated, angle, mirrored);
        }
    }
    const auto known = dcode_names_.find(name);
    if (known != dcode_names_.end())
        return known->second;
    if (!name.empty() && name[0] == 'T') {
        // The digits after the T are the number in the file, which tools_ translates to the tool
        // of the job.
        const int number = std::atoi(name.c_str() + 1);
        const auto tool = tools_.find(number);
        if (tool == tools_.end())
            syntax_error(file, "Cannot find definition for tool T" + std::to_string(number));
        TOOL_DESC desc;
        desc.tool = uint32_t(tool->second);
        desc.diameter = tool_diameters_[number];
        desc.type = tool_types_[number];
        // Built from the file's diameter and type. add_dcode stores it under the plain name, so
        // later uses return before this point.
        APERTURE drill = desc.to_aperture();
        drill.set_own_tool_type(int(desc.type));
        return add_dcode(drill, name);
    }
    syntax_error(file, "Cannot map shape " + name);
}

// ---- elements ----

void NEUTRAL_READER::close_region() {
    // No kind or slot is -1, so the next select_region opens a region even for the same pair.
    region_kind_ = region_slot_ = -1;
}

void NEUTRAL_READER::set_polarity(bool clear) {
    // Dark elements go to list -1 and clear ones to list -2. A region belongs to one list, so a
    // change of polarity also closes the region and drops what the innermost repeat had cached.
    const int polarity = clear ? -2 : -1;
    if (polarity != polarity_) {
        polarity_ = polarity;
        close_region();
        if (!SR_STACK_ARRAY.empty())
            SR_STACK_ARRAY[SR_STACK_ARRAY.size() - 1].cached = nullptr;
    }
}

void NEUTRAL_READER::select_region(int kind, int slot, bool clear) {
    // Must come before the comparison: a change of polarity closes the region, and the test below
    // then fails as it should.
    set_polarity(clear);
    // Successive elements of one kind and slot share a region instead of opening one each.
    if (kind == region_kind_ && slot == region_slot_)
        return;
    EL_PLACE{0, layer_, polarity_}.add_region(kind, slot);
    region_kind_ = kind;
    region_slot_ = slot;
}

namespace {

// Adds neutral edges to the collector, placed by `at`; edges that shrink to a point are left out.
void add_neutral_edges(lPOLY_COLLECTOR& collector, const std::vector<NEUTRAL_EDGE>& edges,
                       const std::function<lPOINT(double, double)>& at) {
    for (const NEUTRAL_EDGE& e : edges) {
        lPOLY_EDGE edge;
        const lPOINT p1 = at(e.x1, e.y1), p2 = at(e.x2, e.y2);
        if (e.arc) {
            const lPOINT pm = at(e.xm, e.ym);
            // An arc is dropped only when its three points coincide. Equal ends with a different
            // middle point are a full circle and have to stay.
            if (p1 == pm && pm == p2)
                continue;
            edge.set_arc_3_points(p1, pm, p2);
        } else {
            if (p1 == p2)
                continue;
            edge.clear();
            edge.start = p1;
            edge.end = p2;
        }
        collector.add_edge(edge);
    }
}

// A closed ring of neutral edges as a polygon; null when degenerate.
std::unique_ptr<lPOLY> ring_polygon(const std::vector<NEUTRAL_EDGE>& edges,
                                    const std::function<lPOINT(double, double)>& at) {
    lPOLY_COLLECTOR collector;
    collector.start();
    add_neutral_edges(collector, edges, at);
    auto poly = std::make_unique<lPOLY>();
    // The collector refuses a ring that leaves no area, for example when rounding pulled its
    // points together. Callers then leave that ring out.
    if (!collector.make_polygon(*poly))
        return nullptr;
    return poly;
}

} // namespace

// Turns the polygons held back for one surface into polygon groups. It must run before the
// transform changes, because the rings are placed with the one in force now; take_feature and
// read_feature_text see to that.
void NEUTRAL_READER::finish_surface() {
    if (surface_.empty())
        return;
    const auto at = [this](double x, double y) { return point(x, y, true); };
    std::vector<std::unique_ptr<lPOLY>> outlines, holes;
    for (const NEUTRAL_FEATURE& f : surface_) {
        if (auto p = ring_polygon(f.outline, at))
            outlines.push_back(std::move(p));
        for (const auto& h : f.holes)
            if (auto p = ring_polygon(h, at))
                holes.push_back(std::move(p));
    }
    // Emptied before any error can be thrown, so the same surface is not processed twice.
    surface_.clear();
    // Outlines from the outermost in: an outline that no other remaining one contains first.
    std::vector<std::unique_ptr<lPOLY>> ordered;
    while (!outlines.empty()) {
        // If each outline seems to lie inside another, for instance with identical rings, the
        // first is taken so that the loop still ends.
        size_t pick = 0;
        for (size_t i = 0; i < outlines.size(); ++i) {
            // A point inside the outline is tested, not a corner, since a corner may lie on the
            // other ring's edge.
            const lPOINT inner = outlines[i]->interior_point();
            bool contained = false;
            for (size_t j = 0; j < outlines.size() && !contained; ++j)
                contained = j != i && outlines[j]->strictly_contains_point(inner.x, inner.y);
            if (!contained) {
                pick = i;
                break;
            }
        }
        ordered.push_back(std::move(outlines[pick]));
        outlines.erase(outlines.begin() + long(pick));
    }
    std::vector<lPOLYGROUP*> groups;
    for (auto& outline : ordered) {
        auto* group = new lPOLYGROUP;
        lPOLY* o = outline.release();
        // The outline goes in by the same call as the holes and has to be the first ring. The
        // group owns its rings, hence the release.
        group->add_hole(o);
        // A hole joins the first outline in this order that contains its inner point, and leaves
        // the list so that no later outline takes it again.
        for (auto it = holes.begin(); it != holes.end();) {
            const lPOINT inner = (*it)->interior_point();
            if (o->strictly_contains_point(inner.x, inner.y)) {
                group->add_hole(it->release());
                it = holes.erase(it);
            } else {
                ++it;
            }
        }
        // Sets the directions of the rings once they are all in, since ring_polygon keeps the
        // direction of the file.
        group->orient(true);
        groups.push_back(group);
    }
    if (!holes.empty()) {
        // The groups are still raw pointers that nothing else owns, so they are deleted before the
        // error is thrown.
        for (lPOLYGROUP* g : groups)
            delete g;
        syntax_error(current_file_, "Could not find container for hole");
    }
    for (lPOLYGROUP* g : groups) {
        count_element();
        select_region(KIND_POLYGON, NO_SLOT, surface_clear_);
        add_polygon_item(g);
        give_net(surface_net_);
    }
}

void NEUTRAL_READER::read_feature_nets() {
    net_words_.clear();
    // A missing file is no error: nothing is read, net_words_ stays empty and give_net does
    // nothing.
    std::ifstream in(directory_ / "FeatureNets.txt", std::ios::binary);
    std::string name;
    while (std::getline(in, name)) {
        while (!name.empty() && (name.back() == '\r' || name.back() == '\n'))
            name.pop_back();
        // A new name is offered a negative number that goes down as the table grows: with 3 names
        // in it, -4. The number used is the one set returns.
        const int number = g_net_table.set(name, -1 - int(g_net_table.size()));
        // The shift is done unsigned because the number may be negative.
        int32_t word = int32_t(uint32_t(number) << 6) | 1;
        if (name == "$NONE$")
            word |= k_net_no_connection;
        // One word is stored for each line, blank ones included, since a net is named by its line
        // number.
        net_words_.push_back(word);
    }
}

void NEUTRAL_READER::give_net(int net) {
    // Nets count from 1: net 3 takes the word at index 2. A 0 means no net, and a number past the
    // list is ignored. The word goes to the element at the cursor, so this must directly follow an
    // insertion.
    if (net > 0 && size_t(net) <= net_words_.size() && g_walk_cursor.region)
        set_net_word(g_walk_cursor, net_words_[size_t(net) - 1]);
}

void NEUTRAL_READER::take_feature(const NEUTRAL_FEATURE& f, const std::string& file, int depth) {
    // Only another polygon of the same surface leaves the surface open. Any other feature
    // completes it first, which keeps the elements in the order of the file.
    if (!(f.kind == NEUTRAL_FEATURE_KIND::polygon && f.in_surface &&
          f.surface == surface_number_))
        finish_surface();
    // A feature's own net comes first; otherwise it takes the net of the pad whose symbol is being
    // expanded.
    const int net = f.net > 0 ? f.net : outer_net_;
    const auto at = [this](double x, double y) { return point(x, y, true); };
    const auto symbol_of = [this](const std::string& s) {
        const auto found = feature_symbols_.find(s);
        return found == feature_symbols_.end() ? nullptr : &found->second;
    };
    switch (f.kind) {
    case NEUTRAL_FEATURE_KIND::pad: {
        if (const FEATURE_SYMBOL* symbol = symbol_of(f.symbol)) {
            // The set catches a symbol that contains itself, directly or through others, and the
            // depth limit stops chains that are merely too long.
            if (expanding_.count(f.symbol) || depth >= k_max_symbol_depth)
                syntax_error(file, "feature symbol " + f.symbol + " includes itself");
            // Not transformed here: the position becomes a transform on the stack, and the outer
            // placement would otherwise be applied twice.
            const lPOINT place = point(f.numbers[0], f.numbers[1], false);
            int pushed = 0;
            // Identity steps are not pushed, so an unturned symbol at the origin keeps depth 0 and
            // uses the plain D codes. The count tells how many to pop afterwards.
            const auto push = [&](const TWO_D_TRANSFORMATION& t) {
                if (!t.is_identity()) {
                    transform_.push(t);
                    ++pushed;
                }
            };
            // The order matters: the pad's position, then the mirror, then the symbol's own angle.
            // Another order would put the features somewhere else.
            push(TWO_D_TRANSFORMATION::translation(place.x, place.y));
            if (symbol->extra_flag)
                push(TWO_D_TRANSFORMATION::mirror(true));
            push(TWO_D_TRANSFORMATION::rotation(symbol->angle));
            transform_depth_ += pushed;
            expanding_.insert(f.symbol);
            // The symbol's own records keep their signs, and take the pad's net.
            const int saved_net = outer_net_;
            outer_net_ = net;
            read_feature_text(symbol->text, f.symbol + ".txt", depth + 1);
            outer_net_ = saved_net;
            expanding_.erase(f.symbol);
            while (pushed--) {
                transform_.pop();
                --transform_depth_;
            }
            return;
        }
        // Resolved before anything is selected or counted, because an unknown symbol throws here.
        const int slot = dcode_for_symbol(f.symbol, file);
        count_element();
        select_region(KIND_PAD, slot, f.clear);
        add_pad_item(at(f.numbers[0], f.numbers[1]));
        give_net(net);
        // Keeps the destructor from offering this D code back.
        used_slots_.insert(slot);
        return;
    }
    case NEUTRAL_FEATURE_KIND::straight:
    case NEUTRAL_FEATURE_KIND::arc: {
        int slot;
        if (symbol_of(f.symbol)) {
            // A symbol made of features cannot serve as a brush, so the draw gets shape F and the
            // user is told.
            slot = custom_to_f_dcode();
            if (messages_)
                messages_->Warning(true, "Custom shape used for drawing",
                                   "Shape will be set to F (D Code %d)",
                                   g_dcode_table.entries[slot].number);
        } else {
            slot = dcode_for_symbol(f.symbol, file);
        }
        const lPOINT p1 = at(f.numbers[0], f.numbers[1]);
        const bool arc = f.kind == NEUTRAL_FEATURE_KIND::arc;
        // An arc's numbers are start, middle and end, so its end is the third pair; for a straight
        // draw it is the second.
        const lPOINT p2 = arc ? at(f.numbers[4], f.numbers[5]) : at(f.numbers[2], f.numbers[3]);
        // A draw that ends where it starts still puts its brush down once: a pad there, as the
        // Gerber import makes of a zero-length draw (dropping it would lose that copper).
        const auto dot = [&] {
            count_element();
            select_region(KIND_PAD, slot, f.clear);
            add_pad_item(p1);
            give_net(net);
            used_slots_.insert(slot);
        };
        if (arc) {
            const lPOINT pm = at(f.numbers[2], f.numbers[3]);
            if (p1 == pm && pm == p2)
                return dot();
            lPOLY_EDGE e;
            e.set_arc_3_points(p1, pm, p2);
            // Three points that make no arc, such as points on one line, are drawn as a straight
            // draw below.
            if (e.is_arc()) {
                e.to_clockwise_form();
                count_element();
                select_region(KIND_ARC, slot, f.clear);
                add_arc_item(static_cast<const lARC&>(e));
                give_net(net);
                used_slots_.insert(slot);
                return;
            }
        }
        // The points are compared after rounding to database units. Past this line the length is
        // never 0, which the division for square brushes depends on.
        if (p1 == p2)
            return dot();
        const APERTURE* a = aperture_of_slot(slot);
        const int shape = a ? int(a->shape) : int(k_shape_undefined);
        count_element();
        if (shape == k_shape_square || shape == k_shape_rectangle) {
            // A square or rectangular brush sweeps a rectangle: the segment lengthened by the
            // brush on both ends, as wide as the brush.
            const double dx = p2.x - p1.x, dy = p2.y - p1.y, len = std::hypot(dx, dy);
            // A square brush of 100 from (0,0) to (1000,0) has ext and half of 50, which gives the
            // corners (-50,50), (1050,50), (1050,-50) and (-50,-50).
            const double ext = (shape == k_shape_square ? a->x : a->y) / 2.0;
            const double half = a->x / 2.0;
            const double ux = dx / len, uy = dy / len;
            const double ax = p1.x - ux * ext, ay = p1.y - uy * ext;
            const double bx = p2.x + ux * ext, by = p2.y + uy * ext;
            const double nx = -uy * half, ny = ux * half;
            lPOLY_COLLECTOR c;
            c.start();
            c.add_point(int32_t(std::lround(ax + nx)), int32_t(std::lround(ay + ny)));
            c.add_point(int32_t(std::lround(bx + nx)), int32_t(std::lround(by + ny)));
            c.add_point(int32_t(std::lround(bx - nx)), int32_t(std::lround(by - ny)));
            c.add_point(int32_t(std::lround(ax - nx)), int32_t(std::lround(ay - ny)));
            auto poly = std::make_unique<lPOLY>();
            // The swept polygon has no D code, so the brush's slot is not noted as used on this
            // path.
            if (c.make_polygon(*poly)) {
                auto* group = new lPOLYGROUP;
                group->add_hole(poly.release());
                group->orient(true);
                select_region(KIND_POLYGON, NO_SLOT, f.clear);
                add_polygon_item(group);
                give_net(net);
            }
            return;
        }
        // Other shapes are drawn with F. The warning comes once for the reader, while the
        // replacement is made for each such trace.
        if (shape != k_shape_circle && shape != k_shape_fill && shape != k_shape_drill) {
            slot = custom_to_f_dcode();
            if (!trace_shape_warned_ && messages_) {
                trace_shape_warned_ = true;
                messages_->Warning(true, "Invalid Trace Shape",
                                   "Traces can only be drawn with C,S or R.\nShape will be "
                                   "changed to F (D Code %d)",
                                   g_dcode_table.entries[slot].number);
            }
        }
        select_region(KIND_TRACE, slot, f.clear);
        add_trace_item(END_PTS(p1, p2));
        give_net(net);
        used_slots_.insert(slot);
        return;
    }
    case NEUTRAL_FEATURE_KIND::polygon: {
        if (f.in_surface) {
            // Polarity is taken from the first polygon of a surface, as the net is below, and
            // holds for the whole surface.
            if (f.surface != surface_number_) {
                surface_number_ = f.surface;
                surface_clear_ = f.clear;
            }
            if (surface_.empty())
                surface_net_ = net;
            surface_.push_back(f);
            return;
        }
        auto outline = ring_polygon(f.outline, at);
        // Without a usable outline the polygon and its holes are left out. A degenerate hole is
        // merely skipped, and the rest of the polygon stays.
        if (!outline)
            return;
        auto* group = new lPOLYGROUP;
        group->add_hole(outline.release());
        for (const auto& h : f.holes)
            if (auto hole = ring_polygon(h, at))
                group->add_hole(hole.release());
        group->orient(true);
        count_element();
        select_region(KIND_POLYGON, NO_SLOT, f.clear);
        add_polygon_item(group);
        give_net(net);
        return;
    }
    case NEUTRAL_FEATURE_KIND::path: {
        // A rout path of a drill tool: the edges as an open polyline, uncompensated, dark.
        const int number = f.symbol.size() > 1 && f.symbol[0] == 'T' ? std::atoi(f.symbol.c_str() + 1)
                                                                      : -1;
        // A symbol that is not a T with a number gives -1 or 0 and normally ends in the error
        // below.
        const auto tool = tools_.find(number);
        if (tool == tools_.end())
            syntax_error(file, "Cannot find definition for tool " + f.symbol);
        lPOLY_COLLECTOR collector;
        collector.start();
        collector.set_open(true);
        add_neutral_edges(collector, f.outline, at);
        lPOLY line;
        // At least two points must remain once edges of no length are dropped, otherwise there is
        // nothing to rout.
        if (collector.vertex_count() < 2 || !collector.get(line))
            return;
        line.flags |= POLY_OPEN;
        ROUTING_PATH path(line, int32_t(tool->second), uint32_t(f.path_word), 0);
        // A path the database cannot hold is left out without a message.
        if (!routing_path_is_storable(path))
            return;
        count_element();
        // The slot of a path region is the number of the job's tool, not a D code slot.
        select_region(KIND_PATH, tool->second, false);
        add_path_item(std::move(path));
        return;
    }
    case NEUTRAL_FEATURE_KIND::text: {
        std::string text = f.items[11];
        while (!text.empty() && text.front() == '\'')
            text.erase(0, 1);
        while (!text.empty() && text.back() == '\'')
            text.pop_back();
        // In the record a tab stands for a line break and a backspace for a comma; they are turned
        // back here.
        for (char& c : text)
            c = c == '\t' ? '\n' : c == '\b' ? ',' : c;
        const std::string& font_name = f.items[9];
        const int font = font_name == "mflex" ? 10 : font_name == "canned_67" ? 11
                       : font_name == "datecode" ? 12 : font_name == "simplex" ? 13 : 6;
        const int32_t height = std::abs(length(neutral_real_item(f.items[5])));
        // The canned_67 font takes its stroke from the height: 1400 gives 100. For the others the
        // factor scales 0.012 inch, so a factor of 0.5 gives 0.006 inch.
        const int32_t width =
            font == 11 ? height / 14
                       : int32_t(std::lround(k_mil_width * db_units_per(0) *
                                             neutral_real_item(f.items[6])));
        const int slot = text_dcode(width);
        double angle = 0, scale = 1;
        bool mirrored = false;
        transform_.current().decompose(angle, mirrored, scale);
        count_element();
        // Sets the polarity without select_region, because create_text_block makes the region for
        // the text itself.
        set_polarity(f.clear);
        TEXT_BLOCK* block = create_text_block(get_insert_list(0, layer_, polarity_), slot);
        // The remembered region is no longer the current one, so the next element has to select
        // its own.
        close_region();
        block->text = CString(text);
        block->origin = at(neutral_real_item(f.items[2]), neutral_real_item(f.items[3]));
        block->style.height = height;
        block->style.angle = turned_angle(neutral_real_item(f.items[7]), angle, mirrored);
        const bool text_mirror = !f.items[8].empty() && f.items[8][0] == 'Y';
        // Two mirrors cancel: a mirrored text inside a mirrored placement reads normally again.
        block->style.flags = (text_mirror != mirrored) ? 1 : 0;
        // Without the font file of an ODB font the text is drawn in the first font.
        const bool have_font = !font_file_path(font).IsEmpty();
        if (!have_font && messages_)
            messages_->Progress("The font %s is not installed: texts use %s", font_name_of(font),
                                font_name_of(0));
        set_text_font(*block, have_font ? font : 0);
        if (!text_element_make_geometry(*block)) {
            // The block was already inserted, so a text without geometry is removed again with the
            // region that holds it.
            delete_region_whole(static_cast<REGION*>(block->owner));
            if (messages_)
                messages_->Warning(true, "Text not drawn",
                                   "The text \"%s\" of %s could not be drawn and is left out",
                                   text.c_str(), file.c_str());
        }
        used_slots_.insert(slot);
        return;
    }
    }
}

void NEUTRAL_READER::read_feature_text(const std::string& text, const std::string& file,
                                       int depth) {
    // Symbols make this call nest, and finish_surface names the current file in its error, so the
    // outer name has to come back afterwards.
    const std::string saved_file = current_file_;
    current_file_ = file;
    read_neutral_features(text, file, [&](const NEUTRAL_FEATURE& f) {
        throw_if_aborted();
        take_feature(f, file, depth);
    });
    // The last surface has no feature after it to complete it. This also happens before a symbol's
    // transforms are popped.
    finish_surface();
    current_file_ = saved_file;
}

void NEUTRAL_READER::read_component_file(const fs::path& file) {
    const std::string name = file.filename().string();
    const size_t at = name.find(".comp.");
    std::string why;
    const fs::path package_file =
        neutral_child_path(directory_, name.substr(0, at) + ".eda.txt", &why);
    std::error_code ec;
    // Components cannot be built without their packages, so the file is passed over without an
    // error.
    if (package_file.empty() || !fs::is_regular_file(fs::symlink_status(package_file, ec)))
        return;
    std::map<int, uint32_t> package_map;
    try {
        KRV::import_odb_package_map(package_file.string().c_str(), package_map);
    } catch (const std::exception& e) {
        syntax_error(package_file.filename().string(), e.what());
    }
    finish_surface();
    select_region(KIND_COMPONENT, NO_SLOT, false);
    double angle = 0, scale = 1;
    bool mirrored = false;
    transform_.current().decompose(angle, mirrored, scale);
    ComponentMessages messages(messages_);
    try {
        KRV::read_odb_components(
            file.string().c_str(),
            [&](KRV::ComponentInfo* raw) {
                // Ownership is taken at once, so the component is freed even if the element limit
                // throws on the next line.
                std::shared_ptr<KRV::ComponentInfo> c(raw);
                count_element();
                c->center = transform_.current().apply(c->center);
                // A mirroring placement reverses the component's own mirror, so one that was
                // already mirrored becomes unmirrored.
                if (mirrored)
                    c->mirrorX = !c->mirrorX;
                // A mirroring transform turns the other way: R(a) M R(c) = R(a - c) M.
                c->ccwDegrees = turned_angle(c->ccwDegrees, angle, mirrored);
                cursor_insert_item(new COMP_ITEM(std::move(c)));
            },
            package_map, messages);
    } catch (const std::runtime_error& e) {
        syntax_error(name, e.what());
    }
    close_region();
}

void NEUTRAL_READER::read_layer(int id, int layer) {
    layer_ = layer;
    // Neither dark nor clear, so the first feature always sets its polarity and opens a region on
    // this layer.
    polarity_ = 0;
    close_region();
    transform_ = TRANSFORMATION_STACK();
    transform_depth_ = 0;
    NEUTRAL_LAYER_VISITOR visitor;
    visitor.file = [this](const fs::path& file, const TWO_D_TRANSFORMATION& t, bool component) {
        transform_ = TRANSFORMATION_STACK();
        transform_.set_current(t);
        // The transform of the walk replaces the whole stack, and the depth only tells
        // dcode_for_symbol whether there is anything to turn.
        transform_depth_ = t.is_identity() ? 0 : 1;
        if (component)
            read_component_file(file);
        else
            read_feature_text(read_neutral_file(file), file.filename().string(), 0);
    };
    // Elements inserted from here on belong to the repeated block. The region is closed at both
    // ends so that no element joins one opened on the other side of the boundary.
    visitor.repeat_begin = [this](int nx, int ny, lPOINT step) {
        SR_PTR e;
        e.nx = nx;
        e.ny = ny;
        e.dx = step.x;
        e.dy = step.y;
        e.block_id = next_block_id();
        SR_STACK_ARRAY.push(e);
        close_region();
    };
    visitor.repeat_end = [this] {
        SR_STACK_ARRAY.pop();
        close_region();
    };
    visitor.poll = [] { throw_if_aborted(); };
    NEUTRAL_LAYER_LIMITS limits;
    walk_neutral_layer_file(directory_, "Layer" + std::to_string(id) + ".txt", scale_, visitor,
                            limits);
    transform_ = TRANSFORMATION_STACK();
    transform_depth_ = 0;
    close_region();
    SR_STACK_ARRAY.release();
}

// ---- the load ----

NEUTRAL_READER::RANGE NEUTRAL_READER::load(int first_layer) {
    // Definitions of an earlier load would otherwise be found under the same names.
    order_.clear();
    layers_.clear();
    feature_symbols_.clear();
    dcode_names_.clear();
    read_job();
    read_layers_setup();
    read_tools();
    read_dcodes();
    read_feature_nets();
    // During the loop last is the next layer to fill, one past the end; it is corrected
    // afterwards.
    RANGE range{first_layer, first_layer};
    std::map<int, LYDESC> originals; // the descriptors of the layers before the load
    for (int id : order_) {
        const int target = range.last;
        if (target < 1 || target > 255)
            throw_error("Too many layers");
        const LAYER_RECORD& r = layers_[id];
        LYDESC& d = LAYER_DESCRIPTORS[target];
        // emplace keeps the first value. When a layer stays empty the next one uses the same
        // target, and the saved descriptor is still the one from before the load.
        originals.emplace(target, d);
        d.name = CString(r.name);
        d.colour = 1;
        d.state = uint8_t((r.active ? LAYER_VISIBLE : 0) | (r.negative ? LAYER_NEGATIVE : 0));
        // Board numbers count from 1 within the loaded range.
        d.bnum = uint8_t(std::clamp(range.last - range.first + 1, 0, 255));
        d.type = uint8_t(r.type);
        if (messages_)
            messages_->Progress("Postprocessing %s", r.name.c_str());
        read_layer(id, target);
        // An empty layer does not advance the range. Starting at 5 with three layers, the second
        // one empty, the targets are 5, 6 and 6, and the range ends as 5 to 6.
        if (layer_has_data(target))
            ++range.last;
    }
    --range.last;
    // A layer that stayed empty keeps the descriptor it had.
    if (const auto o = originals.find(range.last + 1);
        o != originals.end() && !layer_has_data(o->first))
        LAYER_DESCRIPTORS[o->first] = o->second;
    // Runs after the descriptor of an empty last layer is restored, and touches the layers of the
    // range alone.
    postprocess(range);
    close_region();
    SR_STACK_ARRAY.release();
    return range;
}

// Finds the outer layers when the file gives just the plain types. In each row the first match
// becomes the upper type and the last remaining one the lower, whose value is the upper plus one.
// Three signal layers become upper, signal and lower.
void pair_neutral_layer_types(std::vector<uint8_t>& types) {
    const auto first_of = [&](int type) {
        for (size_t i = 0; i < types.size(); ++i)
            if (types[i] == type)
                return int(i);
        return -1;
    };
    const int pairs[5][2] = {{k_lt_sig, k_lt_cpu}, {k_lt_p01, k_lt_cpu}, {k_lt_msu, k_lt_msu},
                             {k_lt_sku, k_lt_sku}, {k_lt_spu, k_lt_spu}};
    for (const auto& pair : pairs) {
        const int a = pair[0], b = pair[1];
        int s = first_of(b);
        // An upper type given by the file is kept; the first plain layer is promoted when there is
        // none.
        if (s < 0) {
            const int f = first_of(a);
            if (f >= 0)
                types[size_t(f)] = uint8_t(b);
        }
        bool has_second = false;
        for (size_t i = 0; i < types.size(); ++i)
            if (int(i) != s && types[i] == b + 1)
                has_second = true;
        // A lower type already present is not doubled.
        if (has_second)
            continue;
        // Searches from the end, so the lower side is the layer furthest from the upper one. A
        // single layer becomes the upper side and gets no partner.
        for (int i = int(types.size()) - 1; i >= 0; --i)
            if (i != s && types[size_t(i)] == a) {
                types[size_t(i)] = uint8_t(b + 1);
                break;
            }
    }
}

void NEUTRAL_READER::postprocess(const RANGE& range) {
    {
        std::vector<uint8_t> types;
        for (int l = std::max(range.first, 1); l <= range.last; ++l)
            types.push_back(LAYER_DESCRIPTORS[l].type);
        pair_neutral_layer_types(types);
        for (int l = std::max(range.first, 1); l <= range.last; ++l)
            LAYER_DESCRIPTORS[l].type = types[size_t(l - std::max(range.first, 1))];
    }
    for (int l = std::max(range.first, 1); l <= range.last; ++l) {
        LYDESC& d = LAYER_DESCRIPTORS[l];
        // Done after the pairing, so negative signal layers still took part in the choice of the
        // outer layers and just the inner ones change here.
        if (d.type == k_lt_sig && d.is_negative())
            d.type = k_lt_p01;
        if (d.type == k_lt_dri) {
            std::vector<std::string> parts;
            std::string part;
            // The tab added at the end closes the last part, which would otherwise be lost.
            for (char c : std::string(d.name.GetString()) + "\t") {
                if (c == '\t') {
                    parts.push_back(part);
                    part.clear();
                } else {
                    part += c;
                }
            }
            // A drill layer may carry its span in the name: drill, tab, top, tab, L3 means a layer
            // called drill from top to L3. The name is shortened even if those layers are not
            // found.
            if (parts.size() == 3) {
                d.name = CString(parts[0]);
                int start = 0, end = 0;
                // Names are compared without regard to case, and if two layers share a name the
                // later one counts.
                for (int k = std::max(range.first, 1); k <= range.last; ++k) {
                    if (LAYER_DESCRIPTORS[k].name.CompareNoCase(parts[1].c_str()) == 0)
                        start = k;
                    if (LAYER_DESCRIPTORS[k].name.CompareNoCase(parts[2].c_str()) == 0)
                        end = k;
                }
                const auto inner = [](int k) {
                    return LAYER_DESCRIPTORS[k].type == k_lt_sig ||
                           LAYER_DESCRIPTORS[k].type == k_lt_p01;
                };
                // A span is set when both ends are found in ascending order and at least one is an
                // inner layer. Drills between the two outer layers go through the whole board and
                // get none.
                if (start && end && (inner(start) || inner(end)) && end > start) {
                    LAYER_RANGE span;
                    span.first = start;
                    span.last = end;
                    d.set_via_span(span);
                }
            }
        }
        d.default_color_index();
    }
}
