#pragma once
// The import sink of the element database: what the vector readers hand over is queued per
// D code and becomes elements of the target layer when the D code changes, when the polarity
// changes and at the end of the file (flashes, then draws, then arcs, then polygons of a queue).
// Region contours are collected vertex by vertex into polygons. D-code definitions go through
// the D-code service in import mode, which never changes an aperture the job's elements use: a
// file's D-code number stands for the job slot it was mapped to (g_dcode_transcoder, emptied by
// reset()), and every element of the file takes that slot. Nets go into the element's net word.
//
// One process-wide instance (g_import_sink); user-interface thread only; one import at a time.
// Once an error is recorded (g_last_error_code), every flush discards what is pending, so
// nothing more reaches the database after a failed read. A D code that cannot be created ends
// the import with a KRV_EXCEPTION without text (the table has reported).

#include "geometry/lARC.h"
#include "geometry/lPOLYGROUP_CHAIN.h"
#include "geometry/lPOLY_COLLECTOR.h"
#include "gerber_nc_import/IImportSink.h"

#include <functional>
#include <map>
#include <memory>
#include <tuple>
#include <vector>

class lPOLYGROUP;
struct SR_BLOCK;
struct LIST_HOLDER;

// Usage bit (DIX_DESC::markers) of a polygon-boundary D code of an import (POEX and POIN of a
// Gerber parameter section).
inline constexpr uint32_t k_dcode_boundary_marker = 0x100;

class ImportSink : public IImportSink {
public:
    ImportSink();
    ~ImportSink() override;

    // Before a file: the target table and layer, the sublayer position 0, nets and component
    // texts cleared, an empty queue. one_object_nets: a net applies to the next object only.
    void reset(int table, int layer, bool one_object_nets = false);
    // Emits what is pending and ends open step-and-repeat blocks (end of a file).
    void finish();

    // Objects as emitted when a callback is set (emit mode 1): kind 0 flash (payload lPOINT),
    // 1 draw (END_PTS), 2 arc (lARC), 3 polygon (lPOLYGROUP, still owned by the sink), with the
    // queue's D code, or 4 routing path (ROUTING_PATH, still owned by the sink) with its tool
    // number. Nothing then reaches the database. An empty callback restores mode 0.
    using OBJECT_CALLBACK = std::function<void(int kind, const void* payload, int32_t dcode)>;
    void set_object_callback(OBJECT_CALLBACK callback) { callback_ = std::move(callback); }
    // The flat-file import (File > Import > Gerber Flat): a file whose holes are drawn as
    // separate outlines. Its region outlines of one D code are grouped into outlines with holes
    // before they become polygon elements; otherwise each outline is a polygon of its own. Set
    // for each file after the reset.
    void set_flat_polygons(bool on) { flat_polygons_ = on; }
    bool flat_polygons() const { return flat_polygons_; }

    // Objects emitted since the last reset, by kind (pads, traces, arcs, polygons, routing
    // paths).
    int emitted(int kind) const { return emitted_[kind]; }
    // Text blocks placed since the last reset.
    int texts_placed() const { return texts_placed_; }
    int table() const { return table_; }
    int layer() const { return layer_; }
    bool layer_negative() const { return layer_negative_; }
    int layer_type_code() const { return layer_type_; }
    const CString& pending_layer_name() const { return pending_layer_name_; }
    // The net number of a net text: a whole decimal number below 2^25 as it is, any other text
    // the job's number of that name (g_net_table, registered when new; named nets are negative).
    int net_number(const CString& name);
    // The name the layers this file fills are given (empty: keep their names), and whether a
    // layer name in the file ("LN") takes its place. Kept until the next call.
    void set_file_layer_name(const CString& name, bool ln_names_layer) {
        file_layer_name_ = name;
        ln_names_layer_ = ln_names_layer;
    }
    // The end of a file read to its end: what the file said of its last layer (type, colour,
    // negative image, name) goes to that layer's descriptor (apply_layer_attributes).
    void finish_layer() { apply_layer_attributes(); }

    // For readers whose regions arrive as separate rings (outlines and holes alike): the queued
    // region polygons taken out, grouped into outlines with their holes and checked
    // (CheckImportedPolygons), then emitted as polygon elements now (nothing when an error is
    // recorded), or handed to the caller instead of the database.
    void ImportEmitRegions();
    lPOLYGROUP_CHAIN ImportTakeRegions();

    // IImportSink
    void select_dcode(int32_t number) override;
    void flush_current() override;
    void flash(const lPOINT& at) override;
    bool draw(const lPOINT& start, const lPOINT& end) override;
    void arc(const lARC& arc) override;
    void polygon(const std::vector<lPOINT>& outline) override;
    void routing_path(std::unique_ptr<ROUTING_PATH> path) override;
    // Not placed (false) in emit mode 1.
    bool text_block(const IMPORT_TEXT& text) override;
    void region_contour(bool start_new, bool finish_current) override;
    bool contour_takes_arcs() override { return contour_ != nullptr; }
    void set_sublayer_position(int position) override { position_ = position; }
    // Through the D-code service in import mode (set_current_dcode_aperture): the file's number
    // is mapped to the job's slot its elements use (g_dcode_transcoder).
    bool define_dcode(int32_t number, const ReaderAperture& aperture, bool transcode) override;
    // Flashes, draws and arcs that follow are stored with the D code of their aperture so
    // transformed (found among the job's D codes or made from D2000, once per aperture and
    // transformation of the file).
    void set_load_transform(const LOAD_TRANSFORM& transform) override;
    int dcode_shape(int32_t number) override;
    // Usage bit k_dcode_boundary_marker on the job's entry of the file's D code.
    void mark_boundary_dcode(int32_t number) override;
    // 0 for an ordinary D code; 1 exterior (POEX) and 2 interior (POIN) boundary D codes: an
    // F aperture with X 1 and Y the kind whose entry carries the boundary mark.
    int boundary_kind(int32_t number) const;
    void set_net(const CString& text) override;
    void reset_net(bool one_object) override;
    void clear_net() override { net_ = -64; }
    void set_component_name(const CString& text) override { component_ = text; }
    void set_component_pin(const CString& text) override { pin_ = text; }
    void set_layer_negative(bool negative) override { layer_negative_ = negative; }
    // Applied with the other attributes of the layer (apply_layer_attributes), on a layer that
    // held no data when the file came to it.
    void set_layer_scratch(bool scratch) override;
    int layer_type() override { return layer_type_; }
    void set_layer_type(int type) override { layer_type_ = type; }
    void set_pending_layer_name(const CString& name) override { pending_layer_name_ = name; }
    // Kept for the target layer; applied with the type when its program ends: a span that lies
    // within the job's copper layers as they were at the reset (1 to their count), without
    // covering all of them, makes the layer a via-drill layer ("L<first>L<last> " in front of
    // its name).
    void set_layer_span(int first, int last) override;
    // Applies what the file said of the target layer to its descriptor: on a layer that held no
    // data when the file came to it, the name (the "LN" name when allowed, else the file's layer
    // name) and the negative image bit; on any layer the type (when one was set, with its
    // default colour on such a layer) and span. The next
    // insertion goes to the layer above when the target layer holds data by then (error 158
    // and a KRV_EXCEPTION without text above layer 255; warning 16 when that layer holds data
    // too, whose No throws USER_CANCEL_EXCEPTION).
    void start_new_layer() override;
    void step_repeat_push(int nx, int ny, const lPOINT& step) override;
    void step_repeat_pop(bool close_all) override;

private:
    struct Item {
        int kind;
        lPOINT point;
        END_PTS segment;
        lARC arc;
        std::unique_ptr<lPOLYGROUP> group;
        int32_t net;
        // The component and pin in force when a flash or a region was read (TO.C, TO.P): 0 for
        // none, else 1 + their place in names_. A queue holds thousands of items, and an item
        // without the two texts of its own is 80 bytes instead of 144.
        int32_t names;
    };
    // The component and pin pairs the file's items name, each run of equal pairs once; emptied
    // with the queue by reset().
    std::vector<std::pair<CString, CString>> names_;

    void FlushImportQueue(int32_t new_dcode);
    // The strokes of the boundary group (and of `extra`, interior strokes that become holes)
    // traced into closed polygons and added as polygon elements; an open outline gives warning
    // 2 and is discarded. The group is emptied.
    void FlushBoundaryGroup(std::vector<Item>* extra);
    // The chain's groups emitted as polygon elements at once, at the sublayer position, apart
    // from what the queue holds (which stays queued).
    void emit_polygons_now(lPOLYGROUP_CHAIN& chain, int position);
    // The queue's region polygons moved out onto a chain (their items dropped), grouped.
    lPOLYGROUP_CHAIN take_grouped_polygons(int mode);
    // The job slot of the file's D code: the one its definition was mapped to, else the job's D
    // code of that number (created when missing; a KRV_EXCEPTION without text when it cannot).
    int dcode_slot(int32_t number) const;
    // The slot of the aperture of `slot` under the load transformation (`slot` itself while
    // the transformation is the identity).
    int loaded_slot(int slot);
    void ImportQueueEmit();
    void check_draw_aperture(int slot);
    // Draws whose aperture sweeps a polygon (DrawToPolygon) turned into polygon items.
    void sweep_draws(int slot);
    void append(Item item);
    void resolve_pending_circle();
    void queue_polygon(std::unique_ptr<lPOLYGROUP> group);
    void enter_step_repeat(int position);
    void apply_layer_attributes();
    void enter_pending_layer();

    int table_ = 0;
    int layer_ = 1;
    int position_ = 0;
    int32_t current_dcode_ = 10;
    int32_t queue_dcode_ = 10;
    LOAD_TRANSFORM load_;
    // The slots of transformed apertures by (source slot, mirror, rotation, scale).
    std::map<std::tuple<int, bool, double, double>, int> loaded_slots_;
    int queue_position_ = 0;
    uint32_t kinds_ = 0;
    std::vector<Item> queue_;
    std::unique_ptr<lPOLY_COLLECTOR> contour_;
    bool contour_has_vertex_ = false;
    lARC pending_circle_;
    bool circle_pending_ = false;
    int32_t net_ = -64;
    bool net_set_ = false;
    bool one_object_net_ = false;
    CString component_, pin_;
    bool layer_negative_ = false;
    // The scratch state the file gave the target layer (-1 none), and the one it gave the layer
    // above, which the next insertion enters.
    int layer_scratch_ = -1, next_layer_scratch_ = -1;
    int first_layer_ = 1; // the target layer at the reset
    int layer_type_ = 255;
    CString pending_layer_name_;
    CString file_layer_name_;
    bool ln_names_layer_ = false;
    bool fresh_layer_ = false; // the target layer held no data when the file came to it
    int span_first_ = 0, span_last_ = -1;
    bool new_layer_pending_ = false;
    // The copper layers of the job at the reset, 1 to their count: what a drill span spans.
    int job_first_layer_ = 1, job_last_layer_ = 0;
    // The open step-and-repeat levels, and the blocks made for them so far in the sublayer of
    // blocks_position_. Blocks are made when something is emitted into them, and made again in
    // the new sublayer when the polarity changes inside a block, so that each polarity part of
    // a block is repeated in its own sublayer.
    struct SR_LEVEL {
        int nx, ny;
        lPOINT step;
    };
    std::vector<SR_LEVEL> step_repeat_;
    std::vector<SR_BLOCK*> blocks_;
    int blocks_position_ = 0;
    LIST_HOLDER* saved_override_ = nullptr;
    int emitted_[5] = {0, 0, 0, 0, 0};
    int texts_placed_ = 0;
    OBJECT_CALLBACK callback_;
    bool flat_polygons_ = false;
    // The strokes of an exterior boundary D code waiting for their holes.
    std::vector<Item> boundary_;
    bool has_boundary_ = false;
    int boundary_position_ = 0;
};

extern ImportSink g_import_sink;

// The first layer of an import run under way that reads a board's files onto new layers (a
// folder, a zip archive, a Gerber job file's list); 0 while none is. A drill file's span counts
// the copper layers that run read, so a board imported a second time into the same job keeps
// its through-hole drill (a span over the board's two layers, not two of four); with no copper
// read yet in the run, the job's copper layers count.
void set_import_run_first_layer(int layer);
int import_run_first_layer();

// The D-code table's aperture for a reader's definition (custom apertures get their primitive
// list built here).
bool make_table_aperture(const ReaderAperture& source, APERTURE& out);
