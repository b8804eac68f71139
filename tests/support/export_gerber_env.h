#pragma once
// A fixture for the Gerber writers: an empty element store and D-code table, an English
// database (1 inch = `inch` database units), a scratch folder for the output, and builders for
// the elements of a small job.

#include "database/DCODE_TABLE.h"
#include "database/MACRO_BUILDER.h"
#include "database/THERMAL_PARAMS.h"
#include "database/aperture_primitives.h"
#include "export/gerber_export.h"
#include "geometry/lPOLYGROUP.h"
#include "support/database_test_env.h"
#include "support/foundation_test_folder.h"
#include "support/foundation_units_scope.h"

#include <cmath>
#include <memory>
#include <string>

class GerberExportEnv : public DatabaseTestEnv {
protected:
    void SetUp() override {
        DatabaseTestEnv::SetUp();
        units_ = std::make_unique<UnitsScope>(100, k_unit_inch);
        inch = int32_t(db_units_per(k_unit_inch));
        clear_dcode_table();
    }
    void TearDown() override {
        clear_dcode_table();
        units_.reset();
        DatabaseTestEnv::TearDown();
    }

    // Defines D code `number`; returns its slot.
    int define(int number, int shape, double x_inch, double y_inch = 0, double rotation = 0) {
        APERTURE a;
        a.reset(shape);
        a.x = mils(x_inch * 1000);
        a.y = mils(y_inch * 1000);
        a.rotation = rotation;
        EXPECT_TRUE(define_dcode(a, number));
        return dcode_slot_of(number);
    }
    // Defines D code `number` as the macro `name` of the records (finished here).
    void define_macro(PrimListBuffer& records, const char* name, int number) {
        records.finish();
        MACRO_BUILDER builder(name, 2);
        builder.add_list(records.header());
        ASSERT_NE(builder.finish(), nullptr);
        APERTURE a;
        ASSERT_TRUE(builder.assign_to(a));
        ASSERT_TRUE(define_dcode(a, number));
    }
    // Defines D code `number` as a four-cut thermal (sizes in mils); returns its slot, or
    // k_no_dcode_slot (with a test failure) when it cannot be made.
    int define_thermal(int number, double outer, double inner, double cut) {
        THERMAL_PARAMS t;
        t.outer = mils(outer);
        t.inner = mils(inner);
        t.cut = mils(cut);
        t.cuts = 4;
        APERTURE thermal;
        EXPECT_TRUE(make_thermal_aperture(thermal, t));
        EXPECT_TRUE(define_dcode(thermal, number));
        return dcode_slot_of(number);
    }
    int32_t mils(double m) const { return int32_t(std::lround(m * inch / 1000.0)); }
    lPOINT at(double x_inch, double y_inch) const {
        return lPOINT(int32_t(std::lround(x_inch * inch)), int32_t(std::lround(y_inch * inch)));
    }

    void add_pad(int layer, int sublayer, int slot, lPOINT p) {
        pad(0, layer, sublayer, slot, p.x, p.y);
    }
    void add_trace(int layer, int sublayer, int slot, lPOINT a, lPOINT b) {
        trace(0, layer, sublayer, slot, END_PTS(a, b));
    }
    // A clockwise arc about `c` from `from` to `to` (absolute points).
    void add_arc(int layer, int slot, lPOINT c, lPOINT from, lPOINT to) {
        EL_PLACE{0, layer, 1}.add_region(KIND_ARC, slot);
        lARC arc;
        arc.centre = c;
        arc.start = from - c;
        arc.end = to - c;
        arc.radius = int32_t(std::lround(std::hypot(double(arc.start.x), double(arc.start.y))));
        arc.update_quadrants();
        add_arc_item(arc);
    }
    // A rectangle polygon with rectangular holes.
    void add_polygon(int layer, int sublayer, lRECT outline, std::vector<lRECT> holes = {}) {
        EL_PLACE{0, layer, sublayer}.add_region(KIND_POLYGON, NO_SLOT);
        auto* group = new lPOLYGROUP(lPOLY(outline));
        for (const lRECT& h : holes)
            group->add_hole(new lPOLY(h));
        add_polygon_item(group);
    }

    GERBER_EXPORT_REQUEST request(EXPORT_KIND kind, std::vector<EXPORT_LAYER> layers) {
        GERBER_EXPORT_REQUEST r;
        r.kind = kind;
        r.folder = folder.path().string().c_str();
        r.layers = std::move(layers);
        r.quiet = true;
        r.settings.time_stamp_header = false;
        return r;
    }
    static EXPORT_LAYER layer_named(int number, const char* name, int type = 5,
                                    bool negative = false) {
        EXPORT_LAYER l;
        l.layer = number;
        l.name = name;
        l.type = type;
        l.negative = negative;
        return l;
    }

    // How many times `what` stands in `text` (overlaps counted).
    static int count_of(const std::string& text, const std::string& what) {
        int n = 0;
        for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
            ++n;
        return n;
    }

    TestFolder folder;
    int32_t inch = 0;

private:
    std::unique_ptr<UnitsScope> units_;
};
