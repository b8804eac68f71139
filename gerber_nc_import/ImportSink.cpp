#include "gerber_nc_import/ImportSink.h"

#include "database/APERTURE.h"
#include "database/DCODE_TABLE.h"
#include "database/DCODE_TRANSCODER.h"
#include "database/ELEMENT_TABLE.h"
#include "database/EL_PLACE.h"
#include "database/LAYER_CHOOSER_BASE.h"
#include "database/LYDESC.h"
#include "database/MACRO_BUILDER.h"
#include "database/PATH_ITEM.h"
#include "database/aperture_primitives.h"
#include "database/component_attributes.h"
#include "database/current_dcode.h"
#include "database/db_lengths.h"
#include "database/element_insert.h"
#include "database/element_items.h"
#include "database/layer_sets.h"
#include "database/layer_types.h"
#include "database/net_names.h"
#include "database/text_geometry.h"
#include "database/via_span.h"
#include "foundation/coord_text.h"
#include "foundation/exceptions.h"
#include "foundation/messages.h"
#include "geometry/EDGE_CHAIN.h"
#include "geometry/lPOLY.h"
#include "geometry/lPOLYGROUP.h"
#include "geometry/lPOLYGROUP_CHAIN.h"
#include "geometry/transform.h"
#include "gerber_nc_import/draw_to_polygon.h"
#include "gerber_nc_import/import_dispatch.h"
#include "gerber_nc_import/imported_polygon_check.h"
#include "polyops/edge_connectivity.h"
#include "polyops/group_polygons.h"
#include "view/aperture_recognition.h"
#include <list>

#include <algorithm>
#include <cmath>
#include <cstdlib>

ImportSink g_import_sink;

namespace {
// The items the queue first makes room for (1.3 MB of address space).
constexpr size_t k_queue_room = 16384;
int g_import_run_first_layer = 0;
} // namespace

void set_import_run_first_layer(int layer) {
    g_import_run_first_layer = layer;
}

int import_run_first_layer() {
    return g_import_run_first_layer;
}

namespace {

constexpr double k_degree = 0.017453292519943295;

void add_thermal_pieces(PrimListBuffer& list, const ReaderPrimitive& p) {
    // A ring cut by two crossing gaps, as the format defines the thermal primitive.
    list.append_ring(1, p.size, p.size2, p.p1.x, p.p1.y);
    for (int k = 0; k < 2; ++k) {
        const double a = (p.rotation + 90.0 * k) * k_degree;
        const double h = p.size / 2.0 + 1;
        const int32_t dx = int32_t(std::lround(h * std::cos(a)));
        const int32_t dy = int32_t(std::lround(h * std::sin(a)));
        list.append_line(0, k_prim_line_square, p.size3, p.p1.x - dx, p.p1.y - dy, p.p1.x + dx,
                         p.p1.y + dy);
    }
}

} // namespace

bool make_table_aperture(const ReaderAperture& source, APERTURE& out) {
    if (source.sub_file >= 0) {
        // A placeholder of the sub-file's name whose definition type marks the subfigure.
        out.reset(k_shape_undefined);
        out.x = source.x;
        if (!out.make_placeholder_custom(source.name.GetString()))
            return false;
        S_HEADER* header = out.macro_header();
        if (!header)
            return false;
        header->mode = 3;
        header->zero2 = uint8_t(source.sub_file);
        return true;
    }
    if (source.shape != k_shape_custom) {
        const int shape = source.shape == k_shape_none ? k_shape_undefined : source.shape;
        out.reset(shape == k_shape_drill ? k_shape_circle : shape);
        out.x = source.x;
        out.y = shape == k_shape_drill ? 0 : source.y;
        out.rotation = source.rotation;
        return true;
    }
    PrimListBuffer list;
    for (const ReaderPrimitive& p : source.primitives) {
        switch (p.kind) {
        case k_prim_circle:
            list.append_circle(p.polarity, p.size, p.p1.x, p.p1.y);
            break;
        case k_prim_rect:
            list.append_rect(p.polarity, p.size, p.size2, p.p1.x, p.p1.y);
            break;
        case k_prim_line_square:
        case k_prim_line_round:
            list.append_line(p.polarity, p.kind, p.size, p.p1.x, p.p1.y, p.p2.x, p.p2.y);
            break;
        case k_prim_ring:
            list.append_ring(p.polarity, p.size, std::max(0, p.size - 2 * p.size2), p.p1.x, p.p1.y);
            break;
        case k_prim_outline:
            list.append_outline(p.polarity, p.outline);
            break;
        case k_prim_polyset:
            if (p.ring)
                list.append_polyset(p.polarity, lPOLYGROUP(*p.ring));
            break;
        case k_prim_arc:
        case k_prim_arc2: {
            int32_t* b = list.append(p.polarity, p.kind, 9)->body();
            const int32_t v[9] = {p.size,         p.arc.start.x, p.arc.start.y,
                                  p.arc.end.x,    p.arc.end.y,   p.arc.centre.x,
                                  p.arc.centre.y, p.arc.radius,  p.arc.quadrants};
            std::copy(v, v + 9, b);
            break;
        }
        case k_reader_prim_thermal:
            add_thermal_pieces(list, p);
            break;
        default:
            break;
        }
    }
    list.finish();
    MACRO_BUILDER builder(source.name.GetString());
    builder.add_list(list.header());
    out.reset(k_shape_custom);
    return builder.assign_to(out);
}

ImportSink::ImportSink() {
    pending_circle_.centre = lPOINT::invalid();
}

ImportSink::~ImportSink() = default;

void ImportSink::reset(int table, int layer, bool one_object_nets) {
    queue_.clear();
    // Room for a long queue asked once: memory the queue does not reach is never touched, and
    // the queue neither moves nor touches a smaller copy of itself on each doubling.
    if (queue_.capacity() < k_queue_room)
        queue_.reserve(k_queue_room);
    names_.clear();
    boundary_.clear();
    has_boundary_ = false;
    kinds_ = 0;
    // A new file: its D-code numbers mean nothing yet.
    g_dcode_transcoder.begin_file(CString());
    table_ = table;
    layer_ = layer;
    position_ = 0;
    queue_position_ = 0;
    current_dcode_ = queue_dcode_ = 10;
    load_ = LOAD_TRANSFORM{};
    loaded_slots_.clear();
    contour_.reset();
    circle_pending_ = false;
    net_ = -64;
    net_set_ = false;
    one_object_net_ = one_object_nets;
    component_ = pin_ = CString();
    layer_negative_ = false;
    layer_scratch_ = next_layer_scratch_ = -1;
    first_layer_ = layer;
    layer_type_ = 255;
    pending_layer_name_ = CString();
    file_layer_name_ = CString();
    ln_names_layer_ = false;
    fresh_layer_ = layer >= 1 && layer <= 255 && !layer_has_data(layer);
    span_first_ = 0;
    span_last_ = -1;
    new_layer_pending_ = false;
    // A drill span names copper layers of the board (1 the top): it is measured against the
    // board's copper layers, not against the numbers of the job's layers (a two-layer board read
    // from a folder fills a dozen layers, and its drill file spans 1 to 2). The board is the one
    // the run under way reads when it has read copper; else the job's copper counts.
    const auto copper_from = [](int first) {
        int n = 0;
        for (int l = std::max(1, first); l <= 255; ++l)
            if (layer_has_data(l) && is_copper_type(layer_desc(l).type))
                ++n;
        return n;
    };
    job_first_layer_ = 1;
    job_last_layer_ = g_import_run_first_layer > 0 ? copper_from(g_import_run_first_layer) : 0;
    if (job_last_layer_ == 0)
        job_last_layer_ = copper_from(1);
    step_repeat_.clear();
    blocks_.clear();
    texts_placed_ = 0;
    for (int& n : emitted_)
        n = 0;
}

void ImportSink::finish() {
    region_contour(false, true);
    FlushImportQueue(current_dcode_);
    // An exterior boundary group still waiting for holes ends with the file.
    if (has_boundary_ && g_last_error_code == 0)
        FlushBoundaryGroup(boundary_kind(queue_dcode_) == 2 ? &queue_ : nullptr);
    queue_.clear();
    kinds_ = 0;
    boundary_.clear();
    has_boundary_ = false;
    step_repeat_pop(true);
}

void ImportSink::set_layer_span(int first, int last) {
    span_first_ = first;
    span_last_ = last;
}

void ImportSink::start_new_layer() {
    FlushImportQueue(current_dcode_);
    if (!callback_)
        apply_layer_attributes();
    new_layer_pending_ = true;
}

void ImportSink::apply_layer_attributes() {
    if (layer_ < 1 || layer_ > 255)
        return;
    LYDESC& desc = layer_desc(layer_);
    // A layer the file merged into keeps its own name and polarity.
    if (fresh_layer_ && !callback_) {
        const CString& name = ln_names_layer_ && !pending_layer_name_.IsEmpty()
                                  ? pending_layer_name_
                                  : file_layer_name_;
        if (!name.IsEmpty())
            desc.set_name(name.GetString());
        if (layer_negative_)
            desc.state |= LAYER_NEGATIVE;
        else
            desc.state &= ~LAYER_NEGATIVE;
        if (layer_scratch_ >= 0) {
            const bool was = (desc.state & LAYER_SCRATCH) != 0;
            if (layer_scratch_)
                desc.state |= LAYER_SCRATCH;
            else
                desc.state &= ~LAYER_SCRATCH;
            // The second layer of a merged pair looks like the first.
            if (was != (layer_scratch_ != 0) && layer_ > 1 && layer_ > first_layer_) {
                const LYDESC& below = layer_desc(layer_ - 1);
                desc.colour = below.colour;
                desc.type = below.type;
                desc.bnum = below.bnum;
            }
        }
    }
    if (layer_type_ == 255)
        return;
    // A span over every layer of the job is an ordinary through-hole drill layer.
    const bool via = span_first_ >= 0 && span_first_ <= span_last_ &&
                     job_first_layer_ <= job_last_layer_ && span_first_ >= job_first_layer_ &&
                     span_last_ <= job_last_layer_ &&
                     (span_first_ > job_first_layer_ || span_last_ < job_last_layer_);
    if (via && name_with_via_span(desc.name, LAYER_RANGE{span_first_, span_last_}))
        layer_type_ = k_lt_via;
    const bool new_type = desc.type != uint8_t(layer_type_);
    desc.type = uint8_t(layer_type_);
    if (fresh_layer_ && new_type)
        desc.default_color_index();
}

void ImportSink::set_layer_scratch(bool scratch) {
    FlushImportQueue(current_dcode_);
    const int now = new_layer_pending_ ? next_layer_scratch_ : layer_scratch_;
    const bool state_now = now >= 0 ? now != 0 : (layer_desc(layer_).state & LAYER_SCRATCH) != 0;
    if (!new_layer_pending_ && layer_has_data(layer_) && state_now != scratch) {
        // What was read so far keeps its layer; the data of the other state goes above it.
        start_new_layer();
    }
    if (new_layer_pending_)
        next_layer_scratch_ = scratch ? 1 : 0;
    else
        layer_scratch_ = scratch ? 1 : 0;
}

void ImportSink::enter_pending_layer() {
    if (!new_layer_pending_)
        return;
    new_layer_pending_ = false;
    const int scratch = next_layer_scratch_;
    next_layer_scratch_ = -1;
    if (!layer_has_data(layer_)) {
        if (scratch >= 0)
            layer_scratch_ = scratch;
        return;
    }
    if (!check_layer_number(layer_ + 1))
        throw KRV_EXCEPTION("");
    ++layer_;
    // The layer above may be another of the job's layers: merge into it only when the user
    // agrees.
    fresh_layer_ = !layer_has_data(layer_);
    if (!fresh_layer_)
        ask_warning_or_abort(16, 1, layer_);
    // What the file said of the layer left behind is no statement about the new one.
    layer_type_ = 255;
    layer_negative_ = false;
    layer_scratch_ = scratch;
    pending_layer_name_ = CString();
    span_first_ = 0;
    span_last_ = -1;
    blocks_.clear();
}

int ImportSink::net_number(const CString& name) {
    return parse_net_text(name);
}

void ImportSink::set_net(const CString& text) {
    if (text.IsEmpty()) {
        net_ = -64;
        return;
    }
    // The whole value is the name: net names may hold blanks and commas.
    // A named net is the job's net of that name, so that "GND" and net 1 stay two nets and
    // the names of several files meet in one table.
    const int number = net_number(text);
    const int32_t flags = net_ == -64 ? 0 : (net_ & 63);
    net_ = int32_t(uint32_t(number) << 6) | (flags & ~32);
    if (text.GetLength() >= 3 && text.Left(3).CompareNoCase("N/C") == 0)
        net_ |= 32;
    net_set_ = true;
}

void ImportSink::reset_net(bool one_object) {
    net_ = -64;
    net_set_ = false;
    one_object_net_ = one_object;
}

void ImportSink::append(Item item) {
    item.net = net_;
    item.names = 0;
    if ((item.kind == 0 || item.kind == 3) && (!component_.IsEmpty() || !pin_.IsEmpty())) {
        if (names_.empty() || names_.back().first != component_ || names_.back().second != pin_)
            names_.emplace_back(component_, pin_);
        item.names = int32_t(names_.size());
    }
    if (one_object_net_)
        net_ = -64;
    kinds_ |= 1u << item.kind;
    queue_.push_back(std::move(item));
}

void ImportSink::select_dcode(int32_t number) {
    if (number)
        current_dcode_ = number;
    FlushImportQueue(current_dcode_);
}

void ImportSink::flush_current() {
    FlushImportQueue(current_dcode_);
}

void ImportSink::flash(const lPOINT& at) {
    if (current_dcode_ != queue_dcode_)
        FlushImportQueue(current_dcode_);
    Item i{};
    i.kind = 0;
    i.point = at;
    append(std::move(i));
}

bool ImportSink::draw(const lPOINT& start, const lPOINT& end) {
    if (start == end)
        return false;
    if (contour_) {
        resolve_pending_circle();
        if (!contour_has_vertex_) {
            contour_->add_point(start);
            contour_has_vertex_ = true;
        }
        contour_->add_point(end);
        return true;
    }
    if (current_dcode_ != queue_dcode_)
        FlushImportQueue(current_dcode_);
    Item i{};
    i.kind = 1;
    i.segment = END_PTS(start, end);
    append(std::move(i));
    return true;
}

void ImportSink::resolve_pending_circle() {
    if (!circle_pending_)
        return;
    circle_pending_ = false;
    contour_->add_arc(pending_circle_, -1);
    contour_has_vertex_ = true;
}

void ImportSink::arc(const lARC& a) {
    if (contour_) {
        resolve_pending_circle();
        if (a.is_full_circle() && !contour_has_vertex_) {
            pending_circle_ = a;
            circle_pending_ = true;
            return;
        }
        // A full circle here comes from multi-quadrant mode, where it is a valid part of the
        // contour (a cut-in round a hole): it is kept, never dropped on a question.
        if (!contour_has_vertex_)
            contour_->add_point(a.start_abs());
        contour_->add_arc(a, -1);
        contour_has_vertex_ = true;
        return;
    }
    if (current_dcode_ != queue_dcode_)
        FlushImportQueue(current_dcode_);
    Item i{};
    i.kind = 2;
    i.arc = a;
    append(std::move(i));
}

void ImportSink::queue_polygon(std::unique_ptr<lPOLYGROUP> group) {
    if (!group || group->is_empty())
        return;
    Item i{};
    i.kind = 3;
    i.group = std::move(group);
    append(std::move(i));
    if (queue_.back().group)
        queue_.back().group->tag = queue_.back().net;
}

void ImportSink::polygon(const std::vector<lPOINT>& outline) {
    lPOLY_COLLECTOR c;
    c.start();
    for (const lPOINT& p : outline)
        c.add_point(p);
    auto poly = std::make_unique<lPOLY>();
    if (!c.make_polygon(*poly))
        return;
    auto group = std::make_unique<lPOLYGROUP>();
    group->add_hole(poly.release());
    queue_polygon(std::move(group));
}

void ImportSink::routing_path(std::unique_ptr<ROUTING_PATH> path) {
    FlushImportQueue(current_dcode_);
    if (!path || g_last_error_code != 0)
        return;
    if (callback_) {
        callback_(4, path.get(), path->tool);
        return;
    }
    enter_pending_layer();
    // A path the store refuses (no tool, no length, beyond the coordinate range) is dropped.
    if (store_routing_path(EL_PLACE{table_, layer_, position_}, std::move(*path)))
        ++emitted_[4];
}

bool ImportSink::text_block(const IMPORT_TEXT& text) {
    FlushImportQueue(current_dcode_);
    if (callback_ || g_last_error_code != 0)
        return false;
    const int slot = dcode_slot(current_dcode_);
    enter_pending_layer();
    enter_step_repeat(position_);
    TEXT_BLOCK* block = create_text_block(get_insert_list(table_, layer_, position_), slot);
    auto* region = static_cast<REGION*>(block->owner);
    block->text = text.text;
    block->origin = text.at;
    block->style.height = text.height;
    block->style.angle = text.angle;
    block->style.flags = text.mirrored ? 1 : 0;
    set_text_font(*block, text.font);
    if (!text_element_make_geometry(*block)) {
        delete_region_whole(region);
        return false;
    }
    ++texts_placed_;
    return true;
}

void ImportSink::region_contour(bool start_new, bool finish_current) {
    if (contour_ && finish_current) {
        if (circle_pending_) {
            circle_pending_ = false;
            if (!contour_has_vertex_) {
                contour_->add_point(pending_circle_.start_abs());
                contour_->add_arc(pending_circle_, -1);
            }
        }
        auto poly = std::make_unique<lPOLY>();
        if (contour_->make_polygon(*poly)) {
            lPOLYGROUP_CHAIN chain;
            auto* group = new lPOLYGROUP;
            group->add_hole(poly.release());
            chain.push_back(group);
            CheckImportedPolygons(chain, layer_);
            while (lPOLYGROUP* g = chain.pop_front())
                queue_polygon(std::unique_ptr<lPOLYGROUP>(g));
        }
    }
    contour_.reset();
    contour_has_vertex_ = false;
    circle_pending_ = false;
    if (start_new) {
        contour_ = std::make_unique<lPOLY_COLLECTOR>();
        contour_->start();
    }
}

bool ImportSink::define_dcode(int32_t number, const ReaderAperture& aperture, bool transcode) {
    // What is queued was drawn with the aperture the D code had until now.
    FlushImportQueue(current_dcode_);
    APERTURE a;
    if (!make_table_aperture(aperture, a))
        a.reset(k_shape_undefined);
    // A macro that is in fact a standard shape is defined as that shape.
    // A subfigure stays one: the plotter draws it from its sub-file.
    const S_HEADER* header = a.shape == k_shape_custom ? a.macro_header() : nullptr;
    if (header && header->mode != 3)
        simplify_custom_aperture_auto(a);
    // The reader's number is the current D code for the service; the user's current D code is
    // put back afterwards.
    const DcodePair saved = g_active_dcode;
    g_active_dcode = {number, k_no_dcode_slot};
    IMPORT_DCODE_DEFINITION how;
    how.auto_transcode = transcode;
    const bool ok = set_current_dcode_aperture(a, how);
    g_active_dcode = saved;
    // A transformed copy of the old aperture is no copy of the new one.
    loaded_slots_.clear();
    return ok;
}

void ImportSink::set_load_transform(const LOAD_TRANSFORM& transform) {
    if (transform == load_)
        return;
    // What is queued was drawn under the transformation until now.
    FlushImportQueue(current_dcode_);
    load_ = transform;
}

int ImportSink::loaded_slot(int slot) {
    if (load_.is_identity() || slot < 0 || slot >= k_dcode_slots)
        return slot;
    const auto key = std::make_tuple(slot, load_.mirror_x, load_.rotation, load_.scale);
    if (const auto it = loaded_slots_.find(key); it != loaded_slots_.end())
        return it->second;
    const DIX_DESC& source = g_dcode_table.entries[slot];
    APERTURE a(source.aperture);
    // Mirrored first, then turned, then scaled.
    if (load_.mirror_x) {
        TRANSFORM_STATE saved;
        current_rotation.set_mirror_and_apply(true);
        a.apply_transform(true);
    }
    if (load_.rotation != 0.0)
        a.rotate(load_.rotation, true, false);
    if (load_.scale != 1.0 && !a.scale(load_.scale, false))
        throw KRV_EXCEPTION(format_string("D%d scaled by %g is not a valid aperture",
                                          int(source.number), load_.scale)
                                .GetString());
    const int made = find_or_make_dcode(a, 4, 2000, 0);
    if (made == k_no_dcode_slot)
        throw KRV_EXCEPTION(
            format_string("no D code is left for the transformed D%d", int(source.number))
                .GetString());
    loaded_slots_[key] = made;
    return made;
}

int ImportSink::dcode_slot(int32_t number) const {
    const int mapped = g_dcode_transcoder.slot_for(number);
    if (mapped != k_no_dcode_slot)
        return mapped;
    int slot = NO_SLOT;
    if (!get_or_create_dcode(&slot, number))
        throw KRV_EXCEPTION("");
    return slot;
}

int ImportSink::dcode_shape(int32_t number) {
    const int mapped = g_dcode_transcoder.slot_for(number);
    const DIX_DESC* e =
        mapped != k_no_dcode_slot ? &g_dcode_table.entries[mapped] : find_dcode(number);
    return e ? e->aperture.shape : -1;
}

void ImportSink::step_repeat_push(int nx, int ny, const lPOINT& step) {
    FlushImportQueue(current_dcode_);
    if (step_repeat_.empty())
        saved_override_ = g_insert_list_override;
    step_repeat_.push_back({nx, ny, step});
}

void ImportSink::step_repeat_pop(bool close_all) {
    if (step_repeat_.empty())
        return;
    FlushImportQueue(current_dcode_);
    if (close_all)
        step_repeat_.clear();
    else
        step_repeat_.pop_back();
    if (blocks_.size() > step_repeat_.size())
        blocks_.resize(step_repeat_.size());
    if (step_repeat_.empty())
        g_insert_list_override = saved_override_;
}

void ImportSink::enter_step_repeat(int position) {
    if (step_repeat_.empty())
        return;
    if (position != blocks_position_)
        blocks_.clear();
    if (blocks_.size() == step_repeat_.size()) {
        g_insert_list_override = blocks_.back();
        return;
    }
    // The levels not made yet go inside the innermost block made so far, or at the top of the
    // sublayer of this polarity.
    LIST_HOLDER* holder = nullptr;
    if (blocks_.empty()) {
        g_insert_list_override = saved_override_;
        holder = get_insert_list(table_, layer_, position);
    } else {
        holder = blocks_.back();
    }
    if (!holder)
        return;
    for (size_t k = blocks_.size(); k < step_repeat_.size(); ++k) {
        const SR_LEVEL& l = step_repeat_[k];
        SR_BLOCK* block = create_sr_block(holder, l.nx, l.ny, l.step.x, l.step.y, 0);
        blocks_.push_back(block);
        holder = block;
    }
    blocks_position_ = position;
    g_insert_list_override = blocks_.back();
}

lPOLYGROUP_CHAIN ImportSink::take_grouped_polygons(int mode) {
    lPOLYGROUP_CHAIN chain;
    for (auto it = queue_.begin(); it != queue_.end();) {
        if (it->kind == 3) {
            if (it->group)
                chain.push_back(it->group.release());
            it = queue_.erase(it);
        } else {
            ++it;
        }
    }
    kinds_ &= ~8u;
    if (!chain.is_empty())
        group_polygons(chain, mode, true);
    return chain;
}

void ImportSink::ImportEmitRegions() {
    if (g_last_error_code != 0 || !(kinds_ & 8u))
        return;
    lPOLYGROUP_CHAIN chain = take_grouped_polygons(1);
    CheckImportedPolygons(chain, layer_);
    if (chain.is_empty())
        return;
    // Emitted on their own, ahead of what else is queued for the D code.
    emit_polygons_now(chain, queue_position_);
}

void ImportSink::emit_polygons_now(lPOLYGROUP_CHAIN& chain, int position) {
    std::vector<Item> others;
    others.swap(queue_);
    const uint32_t other_kinds = kinds_;
    const int other_position = queue_position_;
    kinds_ = 0;
    queue_position_ = position;
    while (lPOLYGROUP* g = chain.pop_front())
        queue_polygon(std::unique_ptr<lPOLYGROUP>(g));
    ImportQueueEmit();
    queue_.clear();
    queue_.swap(others);
    kinds_ = other_kinds;
    queue_position_ = other_position;
}

lPOLYGROUP_CHAIN ImportSink::ImportTakeRegions() {
    return take_grouped_polygons(2);
}

void ImportSink::FlushImportQueue(int32_t new_dcode) {
    g_walk_cursor = DBP{};
    if (g_last_error_code != 0) {
        boundary_.clear();
        has_boundary_ = false;
    } else if (!callback_ && (!queue_.empty() || has_boundary_)) {
        const int kind = boundary_kind(queue_dcode_);
        if (kind == 0) {
            if (has_boundary_)
                FlushBoundaryGroup(nullptr);
            if (!queue_.empty())
                ImportQueueEmit();
        } else if (kind == 1) {
            if (has_boundary_)
                FlushBoundaryGroup(nullptr);
            for (Item& item : queue_)
                if (item.kind == 1 || item.kind == 2)
                    boundary_.push_back(std::move(item));
            has_boundary_ = !boundary_.empty();
            boundary_position_ = queue_position_;
        } else if (has_boundary_) {
            // Consecutive interior D codes collect into one set of holes.
            if (boundary_kind(new_dcode) == 2)
                return;
            FlushBoundaryGroup(&queue_);
        }
    } else if (!queue_.empty()) {
        ImportQueueEmit();
    }
    queue_.clear();
    kinds_ = 0;
    queue_dcode_ = new_dcode;
    queue_position_ = position_;
}

void ImportSink::mark_boundary_dcode(int32_t number) {
    const int mapped = g_dcode_transcoder.slot_for(number);
    DIX_DESC* e = mapped != k_no_dcode_slot ? &g_dcode_table.entries[mapped] : find_dcode(number);
    if (e)
        e->markers |= k_dcode_boundary_marker;
}

int ImportSink::boundary_kind(int32_t number) const {
    const int mapped = g_dcode_transcoder.slot_for(number);
    const DIX_DESC* e =
        mapped != k_no_dcode_slot ? &g_dcode_table.entries[mapped] : find_dcode(number);
    if (!e || !(e->markers & k_dcode_boundary_marker) || e->aperture.shape != k_shape_fill)
        return 0;
    return e->aperture.y == 2 ? 2 : 1;
}

void ImportSink::FlushBoundaryGroup(std::vector<Item>* extra) {
    auto add = [](EDGE_CHAIN& edges, const Item& item) {
        lPOLY_EDGE e;
        if (item.kind == 1) {
            e.start = item.segment.p1;
            e.end = item.segment.p2;
        } else if (item.kind == 2) {
            static_cast<lARC&>(e) = item.arc;
            e.flags = EDGE_ARC | EDGE_CW_FORM;
        } else {
            return;
        }
        edges.append_edge(e);
    };
    const auto ends = [](const Item& item) {
        return item.kind == 2 ? std::pair{item.arc.start_abs(), item.arc.end_abs()}
                              : std::pair{item.segment.p1, item.segment.p2};
    };
    // A path the pen drew without lifting that comes back to where it began is one contour:
    // traced on its own, so that outlines which touch or overlap (polygons side by side on a
    // board) stay apart. The strokes of paths that do not close are traced together.
    const auto trace = [&](const std::vector<const Item*>& items) {
        std::list<lPOLY*> traced;
        EDGE_CHAIN loose;
        size_t first = 0;
        lPOINT start, pen;
        const auto finish_path = [&](size_t end, bool closed) {
            EDGE_CHAIN path;
            for (size_t k = first; k < end; ++k)
                add(closed ? path : loose, *items[k]);
            if (closed && !path.empty()) {
                std::list<lPOLY*> contour;
                traced.splice(traced.end(), connect_edge_chain(contour, path, 0, 0, 0));
            }
        };
        for (size_t k = 0; k < items.size(); ++k) {
            const auto [a, b] = ends(*items[k]);
            // An arc is kept clockwise: the first stroke of a path may have run the other way.
            if (k == first + 1 && a != pen && b != pen && (a == start || b == start))
                std::swap(start, pen);
            if (k > first && (a == pen || b == pen)) {
                pen = a == pen ? b : a;
            } else {
                if (k > first)
                    finish_path(k, false);
                first = k;
                start = a;
                pen = b;
            }
            if (pen == start) {
                finish_path(k + 1, true);
                first = k + 1;
            }
        }
        if (first < items.size())
            finish_path(items.size(), false);
        if (!loose.empty()) {
            std::list<lPOLY*> rest;
            traced.splice(traced.end(), connect_edge_chain(rest, loose, 0, 0, 0));
        }
        std::vector<lPOLY*> out;
        for (lPOLY* p : traced) {
            p->next = nullptr;
            if (p->is_degenerate())
                delete p;
            else
                out.push_back(p);
        }
        return out;
    };
    std::vector<const Item*> outline_items, hole_items;
    for (const Item& item : boundary_)
        outline_items.push_back(&item);
    if (extra)
        for (const Item& item : *extra)
            hole_items.push_back(&item);
    const lPOINT unset{0x7FFFFFFF, 0x7FFFFFFF};
    g_trace_open_point = unset;
    const std::vector<lPOLY*> outlines = trace(outline_items);
    const std::vector<lPOLY*> holes = trace(hole_items);
    boundary_.clear();
    has_boundary_ = false;
    if (!(g_trace_open_point == unset))
        ask_warning(
            2, 0,
            point_to_text(g_trace_open_point.x, g_trace_open_point.y, ", ", true).GetString());
    // The exterior strokes give the outlines, each a polygon of its own even where it lies on
    // another; an interior one is a hole of the smallest outline around it (one inside no
    // outline clears nothing and is dropped).
    std::vector<lPOLYGROUP*> groups;
    std::vector<double> areas;
    for (lPOLY* p : outlines) {
        if (p->is_clockwise())
            p->reverse();
        auto* g = new lPOLYGROUP();
        g->polygons = p;
        groups.push_back(g);
        areas.push_back(std::fabs(p->area()));
    }
    for (lPOLY* h : holes) {
        lPOLYGROUP* best = nullptr;
        double best_area = 0;
        for (size_t k = 0; k < groups.size(); ++k) {
            const lPOLY& o = *groups[k]->outline();
            if (h->box.xmin < o.box.xmin || h->box.ymin < o.box.ymin || h->box.xmax > o.box.xmax ||
                h->box.ymax > o.box.ymax)
                continue;
            if ((!best || areas[k] < best_area) && o.contains_polygon(*h)) {
                best = groups[k];
                best_area = areas[k];
            }
        }
        if (!best) {
            delete h;
            continue;
        }
        if (!h->is_clockwise())
            h->reverse();
        best->add_hole(h);
    }
    lPOLYGROUP_CHAIN chain;
    for (lPOLYGROUP* g : groups)
        chain.push_back(g);
    if (chain.is_empty())
        return;
    // Emitted on their own, on the boundary group's sublayer position.
    emit_polygons_now(chain, boundary_position_);
}

void ImportSink::check_draw_aperture(int slot) {
    // Strokes are drawn with round, square and rectangular apertures (and the zero-width,
    // undefined and drill shapes, which have no shape to sweep), or swept into polygons
    // (diamonds, one-rectangle macros, slanted squares and rectangles outside the Gerber
    // import); others are kept as traces only when the user agrees.
    if (draw_aperture_supported(g_dcode_table.entries[slot].aperture))
        return;
    if (ask_warning(31, 1, int(queue_dcode_)))
        return;
    g_last_error_code = -1;
    queue_.clear();
    throw KRV_EXCEPTION("");
}

void ImportSink::sweep_draws(int slot) {
    // The draws an aperture sweeps into a polygon become polygon items carrying the draw's net.
    const APERTURE& aperture = g_dcode_table.entries[slot].aperture;
    // Round apertures (and rotated ones) sweep nothing: their draws stay draws.
    if (!aperture_may_sweep(aperture))
        return;
    bool draws_left = false;
    for (Item& item : queue_) {
        if (item.kind != 1)
            continue;
        lPOLYGROUP* swept =
            DrawToPolygon(item.segment.p1, item.segment.p2, aperture, g_import_kind);
        if (!swept) {
            draws_left = true;
            continue;
        }
        swept->tag = item.net;
        item.kind = 3;
        item.group.reset(swept);
        kinds_ |= 8u;
    }
    if (!draws_left)
        kinds_ &= ~2u;
}

void ImportSink::ImportQueueEmit() {
    if (callback_) {
        for (int kind = 0; kind <= 3; ++kind)
            for (const Item& item : queue_) {
                if (item.kind != kind)
                    continue;
                const void* payload = kind == 0   ? static_cast<const void*>(&item.point)
                                      : kind == 1 ? static_cast<const void*>(&item.segment)
                                      : kind == 2 ? static_cast<const void*>(&item.arc)
                                                  : static_cast<const void*>(item.group.get());
                callback_(kind, payload, queue_dcode_);
            }
        return;
    }
    int slot = NO_SLOT;
    if (kinds_ & 7) {
        try {
            slot = loaded_slot(dcode_slot(queue_dcode_));
        } catch (...) {
            queue_.clear();
            throw;
        }
    }
    if (kinds_ & 2) {
        check_draw_aperture(slot);
        sweep_draws(slot);
    }
    enter_pending_layer();
    enter_step_repeat(queue_position_);
    const EL_PLACE place{table_, layer_, queue_position_};
    // A flat file's outlines: those lying inside another become its holes.
    if (flat_polygons_ && (kinds_ & 8u)) {
        lPOLYGROUP_CHAIN chain = take_grouped_polygons(1);
        while (lPOLYGROUP* g = chain.pop_front()) {
            Item i{};
            i.kind = 3;
            i.net = g->tag;
            i.group.reset(g);
            queue_.push_back(std::move(i));
            kinds_ |= 8u;
        }
    }
    for (int kind = 0; kind <= 3; ++kind) {
        if (!(kinds_ & (1u << kind)))
            continue;
        g_walk_cursor = DBP{};
        REGION* region = place.add_region(kind, kind == 3 ? NO_SLOT : slot);
        if (!region)
            continue;
        for (Item& item : queue_) {
            if (item.kind != kind)
                continue;
            bool added = false;
            switch (kind) {
            case 0:
                added = add_pad_item(item.point);
                break;
            case 1:
                added = add_trace_item(item.segment);
                break;
            case 2:
                added = add_arc_item(item.arc);
                break;
            case 3:
                added = add_polygon_item(item.group.release());
                break;
            }
            if (!added)
                continue;
            ++emitted_[kind];
            if (kind != 3 && net_word_has_net(item.net))
                if (int32_t* w = item_net_word(kind, g_walk_cursor.item))
                    *w = item.net;
            if (item.names > 0) {
                const auto& [component, pin] = names_[size_t(item.names - 1)];
                set_component_attributes(g_walk_cursor, component.GetString(), pin.GetString());
            }
        }
        delete_region_if_empty(region);
    }
    g_walk_cursor = DBP{};
}
