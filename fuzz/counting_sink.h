#pragma once
// The sink of the reader-only fuzz targets: counts what arrives and keeps nothing, so that
// memory reflects only the reader; and the read those targets make of one file.

#include "foundation/exceptions.h"
#include "gerber_nc_import/GerberReader.h"
#include "gerber_nc_import/IImportSink.h"
#include "gerber_nc_import/IMPORT_TRANSFORM.h"
#include "gerber_nc_import/ReaderAperture.h"

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

class CountingSink : public IImportSink {
public:
    void select_dcode(int32_t) override {}
    void flush_current() override {}
    void flash(const lPOINT&) override { ++objects; }
    bool draw(const lPOINT& a, const lPOINT& b) override {
        if (a == b)
            return false;
        ++objects;
        return true;
    }
    void arc(const lARC&) override { ++objects; }
    void polygon(const std::vector<lPOINT>&) override { ++objects; }
    void routing_path(std::unique_ptr<ROUTING_PATH>) override { ++objects; }
    void region_contour(bool start_new, bool) override { open = start_new; }
    bool contour_takes_arcs() override { return open; }
    void set_sublayer_position(int) override {}
    bool define_dcode(int32_t, const ReaderAperture& a, bool) override {
        objects += a.primitives.size();
        return true;
    }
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

    size_t objects = 0;
    bool open = false;
};

// Reads the Gerber file at `path` with the default options into a counting sink; the reader's
// own failures, a user abort and a component layer are normal endings.
inline void read_gerber_into_counting_sink(const std::string& path) {
    IMPORT_OPTIONS options;
    init_gerber_options(options, true);
    READER_FILE file;
    file.path = path.c_str();
    CountingSink sink;
    g_import_transform = IMPORT_TRANSFORM{};
    try {
        GerberReader reader(sink, options, file);
        reader.ReadGerber();
    } catch (const X2ComponentLayer&) {
    } catch (const KRV_EXC_BASE&) {
    }
}
