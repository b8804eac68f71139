#pragma once
// Custom shape files: one custom aperture per file, named after the aperture. The GerberX form
// (a file that begins with "%": an aperture macro, in millimetres when its first line's fourth
// character is "M", in inches when it is "I", else in the job's unit) is read here by the Gerber
// reader, and so is the MDA form (a file that begins with "G": the MDA aperture list of one
// definition, "G04%APR,<units per inch>.%*G04%A<n>:...", ended by "EOP").
//
// Also here: IgnoringImportSink, an import sink that keeps nothing, for reads that only want
// the reader's definitions (and for the reader-only fuzz targets).

#include "gerber_nc_import/IImportSink.h"
#include "platform/CString.h"

#include <memory>
#include <vector>

struct APERTURE;

class IgnoringImportSink : public IImportSink {
public:
    void select_dcode(int32_t) override {}
    void flush_current() override {}
    void flash(const lPOINT&) override {}
    bool draw(const lPOINT& a, const lPOINT& b) override { return a != b; }
    void arc(const lARC&) override {}
    void polygon(const std::vector<lPOINT>&) override {}
    void routing_path(std::unique_ptr<ROUTING_PATH>) override {}
    void region_contour(bool start_new, bool) override { contour_open_ = start_new; }
    bool contour_takes_arcs() override { return contour_open_; }
    void set_sublayer_position(int) override {}
    bool define_dcode(int32_t, const ReaderAperture&, bool) override { return true; }
    int dcode_shape(int32_t) override { return 0; }
    void set_net(const CString&) override {}
    void reset_net(bool) override {}
    void clear_net() override {}
    void set_component_name(const CString&) override {}
    void set_component_pin(const CString&) override {}
    void set_layer_negative(bool) override {}
    int layer_type() override { return 255; }
    void set_layer_type(int) override {}
    void set_pending_layer_name(const CString&) override {}
    void set_layer_span(int, int) override {}
    void start_new_layer() override {}
    void step_repeat_push(int, int, const lPOINT&) override {}
    void step_repeat_pop(bool) override {}

private:
    bool contour_open_ = false;
};

// Reads the Gerber file at `path` into `sink` with the default import options and no import
// transform (the user's is put back afterwards), quietly: no progress, no questions; `shown` is
// the name messages give. True when it was read to its end; a reader error gives false.
bool read_gerber_file_plainly(IImportSink& sink, const CString& path, const CString& shown);

enum class ShapeFileResult { read, failed };

// Reads the custom shape file at `path` into `out`, a custom aperture whose definition is named
// `name` (at most 30 characters) and whose primitives are the file's, at the file's size
// (`form` receives "GerberX" or "MDA"; an MDA one is of the MDA definition type). Otherwise
// *error names the file and why (failed): it cannot be read or defines no usable shape.
ShapeFileResult read_custom_shape_file(const CString& path, const CString& name, APERTURE& out,
                                       CString& form, CString* error);
