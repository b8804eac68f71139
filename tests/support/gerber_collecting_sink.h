#pragma once
// An import sink for tests: records every object the Gerber reader hands over, per D code, and
// keeps the apertures and attributes it was given.

#include "geometry/lPOLY_COLLECTOR.h"
#include "gerber_nc_import/IImportSink.h"

#include <map>
#include <memory>
#include <vector>

struct CollectedObject {
    int kind; // 0 flash, 1 draw, 2 arc, 3 polygon (region or rectangle block)
    int32_t dcode;
    int sublayer;
    lPOINT p1, p2;
    lARC arc;
    std::vector<lPOINT> outline;    // polygons: straight vertices, arcs as their ends
    std::vector<lARC> outline_arcs; // the arcs of a region contour, in order
    // Regions: every edge in order; is_arc tells which carry an arc.
    struct Edge {
        lPOINT from, to;
        bool is_arc = false;
        lARC arc;
    };
    std::vector<Edge> edges;
    CString net, component, pin;
    int step_repeat = -1; // index into CollectingSink::step_repeats while inside a block
    int layer = 0;        // index into CollectingSink::layers
};

class CollectingSink : public IImportSink {
public:
    void select_dcode(int32_t number) override;
    void flush_current() override {}
    void flash(const lPOINT& at) override;
    bool draw(const lPOINT& start, const lPOINT& end) override;
    void arc(const lARC& arc) override;
    void polygon(const std::vector<lPOINT>& outline) override;
    void routing_path(std::unique_ptr<ROUTING_PATH> path) override;
    void region_contour(bool start_new, bool finish_current) override;
    bool contour_takes_arcs() override { return contour_open_; }
    void set_sublayer_position(int position) override { sublayer_ = position; }
    bool define_dcode(int32_t number, const ReaderAperture& aperture, bool transcode) override;
    int dcode_shape(int32_t number) override;
    void set_net(const CString& text) override { net_ = text; }
    void reset_net(bool) override { net_ = CString(); }
    void clear_net() override { net_ = CString(); }
    void set_component_name(const CString& text) override { component_ = text; }
    void set_component_pin(const CString& text) override { pin_ = text; }
    void set_layer_negative(bool negative) override { negative_ = negative; }
    int layer_type() override { return layer_type_; }
    void set_layer_type(int type) override {
        layer_type_ = type;
        layers.back().type = type;
    }
    void set_pending_layer_name(const CString& name) override { layer_name_ = name; }
    void set_layer_span(int first, int last) override {
        layers.back().span_first = first;
        layers.back().span_last = last;
    }
    void start_new_layer() override { new_layer_pending_ = true; }
    void step_repeat_push(int nx, int ny, const lPOINT& step) override;
    void step_repeat_pop(bool close_all) override;

    // Counts of a kind, for one D code or (dcode -1) for all.
    int count(int kind, int32_t dcode = -1) const;

    std::vector<CollectedObject> objects;
    std::vector<std::unique_ptr<ROUTING_PATH>> paths;
    std::vector<int> path_layers; // index into layers, per path
    // The layers filled: a new one starts with the first object after start_new_layer when
    // the current one holds objects. Type and span as given last for each.
    struct Layer {
        int type = 255;
        int span_first = 0, span_last = -1;
    };
    std::vector<Layer> layers = std::vector<Layer>(1);
    std::map<int32_t, ReaderAperture> apertures;
    // Whether each definition asked for transcoding.
    std::map<int32_t, bool> transcoding;
    struct StepRepeat {
        int nx, ny;
        lPOINT step;
    };
    std::vector<StepRepeat> step_repeats;
    int step_repeat_depth = 0;
    int32_t dcode = 0;
    int sublayer_ = -1;
    bool negative_ = false;
    int layer_type_ = 255;
    CString layer_name_;
    CString net_, component_, pin_;

private:
    CollectedObject make(int kind);
    // The layer index of the next object or path.
    int next_layer();
    bool contour_open_ = false;
    bool new_layer_pending_ = false;
    bool layer_used_ = false;
    CollectedObject contour_;
    lPOINT contour_at_;
};

// The contour of a region object as a polygon (arcs kept); false when it encloses nothing.
inline bool region_polygon(const CollectedObject& o, lPOLY& out) {
    lPOLY_COLLECTOR c;
    c.start();
    for (const CollectedObject::Edge& e : o.edges) {
        c.add_point(e.from);
        if (e.is_arc)
            c.add_arc(e.arc, (e.arc.quadrants & ARC_FROM_CCW) ? 1 : 0);
        else
            c.add_point(e.to);
    }
    return c.make_polygon(out);
}
