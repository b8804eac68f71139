#pragma once
// The DXF export: the picked layers as AutoCAD DXF release 2000 (AC1015) drawings, written
// through dxflib's DL_Dxf with a writer of our own that goes through AtomicOutputFile (a failed
// write keeps the old file). One file per group of layers of the same file name (export driver,
// export/gerber_export.cpp); each job layer is a DXF layer of its own.
//
// Coordinates and lengths are database values divided by the database units of the current user
// unit, so the drawing is in the user's unit ($INSUNITS says which). Pads are INSERTs of one
// block per D code ("D10"), top-level step-and-repeat blocks INSERTs with rows and columns of a
// block of their contents ("SnR1", "SnR2", ... numbered in the order met, one number per block
// record in the file). A layer that is positive and has no scratch (even) sublayer is written
// element by element; any other layer, and every layer with "all data as polygons", is written
// as the area of its image (paint minus scratch, a negative layer inverted within its extent
// grown by 2000 resolution units; GRP_QT::load_layer): one HATCH per group, or its outlines.
//
// User-interface thread only. Failures are reported (error 25 for a file that cannot be made,
// the write error of the file); exceptions pass to the driver, which reports them.

#include "foundation/geometry_types.h"
#include "geometry/lPOLYGROUP_CHAIN.h"
#include "platform/CString.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

class DL_Dxf;
class DL_WriterA;
class DL_Attributes;
struct REGION;
struct SR_BLOCK;
struct TEXT_BLOCK;
struct lPOLY_EDGE;

struct DXF_EXPORT_OPTIONS {
    CString file_name; // empty: one file per layer name
    int32_t unit = 0;  // 0 inch, 1 mil, 2 cm, 3 mm, 4 micron
    bool all_as_polygons = false;
    bool polygons_as_outlines = false; // closed LWPOLYLINEs instead of HATCHes
    bool pads_at_trace_ends = true;
    bool round_pads_as_circles = false;
    bool chained_traces = false;
};

// The options of the settings (the DXF option bits) and the current user unit.
DXF_EXPORT_OPTIONS dxf_export_options_from_settings();

// The DXF drawing-unit code ($INSUNITS) of a user unit: inch 1, mil 9, cm 5, mm 4, micron 13.
int dxf_insunits_code(int unit);
// The AutoCAD colour number of a layer colour index (0 to 15).
int dxf_colour_of_index(int index);
// The DXF layer name of a job layer: its file-name part with the characters DXF does not allow
// in names left out and blanks as '_'; "L%d" when nothing is left.
CString dxf_layer_name(int layer);
// "D" and the D-code number.
std::string dxf_pad_block_name(int dcode);
// A layer is written element by element: positive and without an even sublayer in the
// unselected and the selected tables (the option "all data as polygons" aside).
bool is_dxf_element_layer(int layer);

// The writer of one file: every entity writer is a method.
class DXF_WRITE_CONTEXT {
public:
    DXF_WRITE_CONTEXT(DL_Dxf& dxf, DL_WriterA& writer, const DXF_EXPORT_OPTIONS& options);
    ~DXF_WRITE_CONTEXT();

    DL_Dxf& dxf;
    DL_WriterA& writer;
    const DXF_EXPORT_OPTIONS& options;
    int layer = 0;
    std::string layer_name = "0";
    double units = 1.0;  // database units per user unit
    lPOINT offset{0, 0}; // the step-and-repeat offset of nested copies

    // HEADER, TABLES and BLOCKS for the layers of the file.
    void write_dxf_tables(const std::vector<int>& layers);
    // Every element of the layer (unselected table, then selected) into ENTITIES.
    void write_layer_entities(int layer);

    DL_Attributes dxf_attributes() const;
    // "SnR%d": the block's number in this file, given when first asked.
    std::string dxf_step_block_name(const SR_BLOCK* block);
    // The DXF layer name of a job layer in this file (unique within it).
    const std::string& file_layer_name(int layer) const;

    // Entities (export/dxf_entities.cpp).
    void export_dxf_region(REGION* region);
    void write_dxf_pad_block(int dcode);
    // A group as hatches (each boundary loop simple: a group whose rings cross or touch
    // themselves goes as the simple groups covering its area) or as closed outlines.
    void write_dxf_group(const lPOLYGROUP& group, bool outlines);
    // One hatch of the group's outline and holes, as they are.
    void write_dxf_hatch(const lPOLYGROUP& group);
    void write_dxf_group_chain(const lPOLYGROUP_CHAIN& chain, bool outlines);
    void write_dxf_polygon(const lPOLY& poly, bool as_polyline);
    void write_dxf_hatch_edge(const lPOLY_EDGE& edge);
    void write_dxf_edge_vertex(const lPOLY_EDGE& edge);
    void write_dxf_polyline_header(int count, bool closed);
    void write_dxf_trace(const END_PTS& segment, double width);
    void write_dxf_bulge_segment(const END_PTS& segment, bool closed, double bulge, double width);
    void write_dxf_round_pad(int32_t x, int32_t y, int32_t diameter, int32_t hole);
    void write_dxf_arc(const lARC& arc, double width);
    void write_dxf_text(const TEXT_BLOCK& text);
    void write_dxf_chained_traces();

    double u(double db) const { return db / units; }

private:
    void write_pad_dcodes(const std::vector<int>& layers);
    void write_group_width(double width);
    void write_trace_region(REGION* region);
    void write_arc_region(REGION* region);
    void write_swept_region(REGION* region);

    std::vector<int> dcodes_;          // the pad blocks of the file
    std::vector<REGION*> step_blocks_; // the top-level step-and-repeat groups
    std::map<const SR_BLOCK*, int> step_numbers_;
    std::map<int, std::string> layer_names_;
    std::vector<REGION*> collected_; // traces and arcs to chain
    int32_t aperture_size_ = 0;
    double width_ = 0;
};

// The bulge of an edge (positive counter-clockwise, 0 for a straight edge): the arc's height
// over half its chord.
double dxf_edge_bulge(const lPOLY_EDGE& edge);

// Writes one file holding the layers; ".dxf" is appended to the path unless it ends in it.
// Asks before replacing an existing file (false without a message when declined). The path
// written is appended to `written`.
bool write_dxf_file(CString& path, const std::vector<int>& layers, std::vector<CString>& written,
                    const DXF_EXPORT_OPTIONS& options);
// Whether a layer is written as the area of its image (HATCH or outlines) rather than element by
// element: "Export all data as polygons", a negative layer, or a layer with clear parts.
bool dxf_layer_takes_polygon_path(int layer, const DXF_EXPORT_OPTIONS& options);
