#pragma once
// The ODB++ export (File > Export > ODB++...): the job's layers as an ODB++ job of one step,
// "pcb", in the standard folder tree: misc/info, matrix/matrix (the layers in stacking order:
// component, silk, paste, mask and copper rows of the top, the inner copper, those of the
// bottom, then drill, rout and document rows), steps/pcb/stephdr, steps/pcb/profile,
// steps/pcb/layers/<layer>/features (with tools for drill and rout layers, components for the
// component layers), steps/pcb/eda/data (the nets with the links of their features, and the
// packages of the components) and steps/pcb/netlists/cadnet/netlist (the pads that carry a net).
//
// Features are in inches, symbol sizes in mils. Pads of round, square, rectangle, obround,
// rounded rectangle, octagon, diamond and ring apertures take the standard symbol names
// ("r", "s", "rect", "oval", "rect..xr", "oct", "di", "donut_r"), turned through their
// orientation; every other aperture (thermals, custom apertures, ...) becomes a user symbol
// (symbols/dcode<n>/features) holding its outline as surfaces. Traces and arcs are lines and
// arcs of their aperture's symbol, polygons surfaces with their holes (islands clockwise, holes
// counter-clockwise), routing paths the lines and arcs of their tool. Texts are written as the
// strokes they are drawn with, step-and-repeat blocks as their copies. Clear (scratch) groups
// have negative polarity; a negative layer is a negative matrix row.
//
// Drill (N) pads: on a drill layer they are holes of the layer's tools. On any other layer
// `n_pads_as_hole` moves them into a drill layer of their own ("<layer>_holes", after the
// layer), else they are round pads of the drill's diameter. The profile is the outline of the
// first board-outline layer (its polygons, or its traces and arcs joined into closed contours);
// a job without one gets a rectangle of the panel size centred on the data.
//
// The job goes to a temporary folder (or file) beside the target, renamed over it when
// everything was written; a target ending in ".tgz" (or ".gz") is written as a gzip-compressed
// tar archive holding the job folder, one ending in ".bz2" as a bzip2-compressed one. Nothing
// of an existing target changes on a failure, and an existing target is replaced only when it
// is an ODB++ job folder (or, for an archive, a file) that neither is nor holds a file the job
// was read from. Elements of a D code without a shape are left out with a warning naming the
// layer and the D code. Failures throw ODB_EXPORT_ERROR naming the layer and element, or the
// file. No Qt; user-interface thread only (it reads the element tables).

#include "export/EXPORT_LAYER.h"

#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

class ODB_EXPORT_ERROR : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct ODB_EXPORT_OPTIONS {
    int32_t panel_width = 0, panel_height = 0; // database units
    bool n_pads_as_hole = true;
};
// The options dialog's stored choices.
ODB_EXPORT_OPTIONS odb_options_from_settings();

struct ODB_EXPORT_RESULT {
    std::vector<std::string> layers; // the matrix rows written, in row order
    int features = 0;                // feature records over all layers
    int skipped = 0;                 // elements of D codes without a shape, left out (warned)
};

// Writes the layers (each with data; empty ones are left out) to `target`.
ODB_EXPORT_RESULT write_odb_job(const std::filesystem::path& target,
                                const std::vector<EXPORT_LAYER>& layers,
                                const ODB_EXPORT_OPTIONS& options);

// A layer name as ODB++ takes it: lower-case letters, digits and "_+-." (anything else becomes
// "_"), at most 64 characters; empty gives "layer<n>".
std::string odb_layer_name(const std::string& name, int layer);
