#pragma once
// The sink of the reader-only fuzz targets: counts what arrives and keeps nothing, so that
// memory reflects only the reader; and the read those targets make of one file.

#include "foundation/exceptions.h"
#include "gerber_nc_import/GerberReader.h"
#include "gerber_nc_import/IImportSink.h"
#include "gerber_nc_import/IMPORT_TRANSFORM.h"
#include "gerber_nc_import/custom_shape_file.h"
#include "gerber_nc_import/ReaderAperture.h"

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

class CountingSink : public IgnoringImportSink {
public:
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
    bool define_dcode(int32_t, const ReaderAperture& a, bool) override {
        objects += a.primitives.size();
        return true;
    }

    size_t objects = 0;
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
