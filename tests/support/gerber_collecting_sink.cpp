/*
 * Turns the reader's callbacks into plain records that tests can inspect afterwards. Flashes,
 * draws, arcs and polygons get their attributes from make() and are appended at once, while an
 * open region contour diverts draws and arcs into itself until region_contour() closes it.
 * Attributes are therefore those in force when a contour starts, not when it ends.
 */
#include "support/gerber_collecting_sink.h"

int CollectingSink::next_layer() {
    // Several start_new_layer() calls before the next object add one layer, and a call before the
    // very first object adds none, so layer 0 is filled first.
    if (new_layer_pending_ && layer_used_)
        layers.emplace_back();
    new_layer_pending_ = false;
    layer_used_ = true;
    return int(layers.size()) - 1;
}

CollectedObject CollectingSink::make(int kind) {
    CollectedObject o;
    o.layer = next_layer();
    o.kind = kind;
    o.dcode = dcode;
    o.sublayer = sublayer_;
    o.net = net_;
    o.component = component_;
    o.pin = pin_;
    o.step_repeat = step_repeat_depth > 0 ? int(step_repeats.size()) - 1 : -1;
    return o;
}

// Number 0 keeps the current D code.
void CollectingSink::select_dcode(int32_t number) {
    if (number)
        dcode = number;
}

void CollectingSink::flash(const lPOINT& at) {
    CollectedObject o = make(0);
    o.p1 = at;
    objects.push_back(o);
}

bool CollectingSink::draw(const lPOINT& start, const lPOINT& end) {
    // Tested before make(), so a zero-length draw leaves a pending layer pending.
    if (start == end)
        return false;
    if (contour_open_) {
        // Only the first draw adds its start; later ones add just their end, so A-B, B-C gives A,
        // B, C.
        if (contour_.outline.empty())
            contour_.outline.push_back(start);
        contour_.outline.push_back(end);
        contour_.edges.push_back({start, end, false, {}});
        contour_at_ = end;
        return true;
    }
    CollectedObject o = make(1);
    o.p1 = start;
    o.p2 = end;
    objects.push_back(o);
    return true;
}

void CollectingSink::arc(const lARC& a) {
    if (contour_open_) {
        contour_.outline_arcs.push_back(a);
        // The arc runs clockwise from start to end; the contour may travel it either way.
        const lPOINT s = a.start_abs(), e = a.end_abs();
        // For an arc travelled counter-clockwise the edge's ends are swapped to follow the
        // contour, but the stored arc stays clockwise.
        const bool reversed = (a.quadrants & ARC_FROM_CCW) != 0;
        CollectedObject::Edge edge{reversed ? e : s, reversed ? s : e, true, a};
        contour_.edges.push_back(edge);
        contour_at_ = edge.to;
        return;
    }
    CollectedObject o = make(2);
    o.arc = a;
    objects.push_back(o);
}

void CollectingSink::polygon(const std::vector<lPOINT>& outline) {
    CollectedObject o = make(3);
    o.outline = outline;
    objects.push_back(o);
}

void CollectingSink::routing_path(std::unique_ptr<ROUTING_PATH> path) {
    path_layers.push_back(next_layer());
    paths.push_back(std::move(path));
}

void CollectingSink::region_contour(bool start_new, bool finish_current) {
    // Two draws (three points) or a single arc suffice to keep a contour; anything less, or a call
    // without finish_current, drops it.
    if (contour_open_ && finish_current &&
        (contour_.outline.size() >= 3 || !contour_.outline_arcs.empty()))
        objects.push_back(contour_);
    contour_open_ = false;
    if (start_new) {
        contour_ = make(3);
        contour_open_ = true;
    }
}

bool CollectingSink::define_dcode(int32_t number, const ReaderAperture& aperture, bool transcode) {
    // Redefining a number replaces its aperture, also for objects recorded earlier, as they hold
    // only the number.
    apertures[number] = aperture;
    transcoding[number] = transcode;
    return true;
}

int CollectingSink::dcode_shape(int32_t number) {
    const auto it = apertures.find(number);
    return it == apertures.end() ? -1 : it->second.shape;
}

void CollectingSink::step_repeat_push(int nx, int ny, const lPOINT& step) {
    step_repeats.push_back({nx, ny, step});
    ++step_repeat_depth;
}

void CollectingSink::step_repeat_pop(bool close_all) {
    // Entries stay in step_repeats after a pop, so indices held by objects remain valid; surplus
    // pops stop at depth 0.
    step_repeat_depth = close_all ? 0 : std::max(0, step_repeat_depth - 1);
}

int CollectingSink::count(int kind, int32_t d) const {
    int n = 0;
    for (const CollectedObject& o : objects)
        if (o.kind == kind && (d < 0 || o.dcode == d))
            ++n;
    return n;
}
