/*
 * Turns a Gerber file into HPGL text through a sink that the Gerber reader calls for each
 * aperture, flash, draw, arc and polygon. The sink appends straight to the caller's string and
 * tracks the pen's position and state, so that connected strokes run on without lifting. The whole
 * text is built in memory and written to disk only when the read succeeded.
 */
#include "export/cutter_hpgl.h"

#include "foundation/exceptions.h"
#include "foundation/messages.h"
#include "foundation/units.h"
#include "gerber_nc_import/custom_shape_file.h"
#include "platform/AtomicOutputFile.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <string>

namespace {

class HpglSink : public IgnoringImportSink {
public:
    HpglSink(int pad_mode, std::string& out)
        : pad_mode_(pad_mode), out_(out), per_unit_(db_units_per(k_unit_mm) * 0.025) {}

    void select_dcode(int32_t number) override { dcode_ = number; }
    bool define_dcode(int32_t number, const ReaderAperture& a, bool) override {
        // The larger extent stands for the whole aperture, so a 60 by 40 pad is circled as if it
        // were 60 across. A number defined again replaces its earlier size.
        sizes_[number] = std::max(a.x, a.y);
        return true;
    }
    void flash(const lPOINT& at) override {
        if (pad_mode_ == CUTTER_PADS_NONE)
            return;
        move_to(at);
        if (pad_mode_ == CUTTER_PADS_PEN_DOWN) {
            out_ += "PD;PU;";
            return;
        }
        // With 250 database units per plotter unit, a pad of 5000 gets radius 10. An aperture that
        // was not defined, or whose radius rounds to 0, leaves only the pen-up move.
        const auto size = sizes_.find(dcode_);
        const long radius = size == sizes_.end() ? 0 : std::lround(size->second / 2.0 / per_unit_);
        if (radius > 0)
            out_ += "CI" + std::to_string(radius) + ";";
    }
    bool draw(const lPOINT& a, const lPOINT& b) override {
        const lPOINT pa = plotter(a), pb = plotter(b);
        // Points are compared after rounding to plotter units, so strokes whose ends differ by
        // less than the plotter can show may still join into one path.
        if (!down_ || pa != pen_)
            move_to(a);
        if (pb != pen_)
            out_ += "PD" + xy(pb) + ";";
        // A draw that rounds to a single point writes no PD but still counts as down. The next
        // draw or arc writes its own PD, so the path goes on correctly.
        down_ = true;
        pen_ = pb;
        return a != b;
    }
    void arc(const lARC& arc) override {
        const lPOINT start = plotter(arc.start_abs());
        if (!down_ || start != pen_)
            move_to(arc.start_abs());
        // Arcs run clockwise: a negative angle in HPGL.
        const double degrees = arc.sweep_angle() * 180.0 / M_PI;
        char angle[32];
        std::snprintf(angle, sizeof angle, "%.3f", -degrees);
        out_ += "PD;AA" + xy(plotter(arc.centre)) + "," + angle + ";";
        down_ = true;
        pen_ = plotter(arc.end_abs());
    }
    void polygon(const std::vector<lPOINT>& outline) override {
        if (outline.size() < 2)
            return;
        move_to(outline.front());
        // The modulo closes the outline: three points give the edges 0-1, 1-2 and 2-0.
        for (size_t k = 1; k <= outline.size(); ++k)
            draw(outline[k - 1], outline[k % outline.size()]);
    }
    void region_contour(bool start_new, bool finish) override {
        IgnoringImportSink::region_contour(start_new, finish);
        // Lifting at each contour call makes the next contour start with a pen-up move, even where
        // it begins at the pen's position.
        lift();
    }
    bool contour_takes_arcs() override { return true; }

    void lift() {
        if (down_)
            out_ += "PU;";
        down_ = false;
    }

private:
    lPOINT plotter(const lPOINT& db) const {
        return lPOINT(int32_t(std::lround(db.x / per_unit_)),
                      int32_t(std::lround(db.y / per_unit_)));
    }
    static std::string xy(const lPOINT& p) {
        return std::to_string(p.x) + "," + std::to_string(p.y);
    }
    // Leaves the pen up at the new position, so whatever follows has to lower it itself.
    void move_to(const lPOINT& db) {
        pen_ = plotter(db);
        out_ += "PU" + xy(pen_) + ";";
        down_ = false;
    }

    int pad_mode_;
    std::string& out_;
    double per_unit_; // database units per plotter unit
    int32_t dcode_ = 0;
    std::map<int32_t, int32_t> sizes_;
    lPOINT pen_{0, 0};
    bool down_ = false;
};

} // namespace

bool cutter_hpgl_text(const char* gerber_path, int pad_mode, std::string& out) {
    out = "IN;SP1;PA;";
    HpglSink sink(pad_mode, out);
    const bool read = read_gerber_file_plainly(sink, gerber_path, gerber_path);
    // The pen is raised before it is put away. The ending is added even after a failed read, so
    // the return value alone tells whether the text is complete.
    sink.lift();
    out += "SP0;\n";
    return read;
}

bool OutputCutterHPGLFile(const char* gerber_path, const char* hpgl_path, int pad_mode) {
    std::string text;
    if (!cutter_hpgl_text(gerber_path, pad_mode, text)) {
        show_error("The cutter file %s could not be made: its working file %s was not read",
                   hpgl_path, gerber_path);
        return false;
    }
    if (!write_file_atomically(hpgl_path, text.data(), text.size())) {
        report_file_write_error(hpgl_path);
        return false;
    }
    return true;
}
