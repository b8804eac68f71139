// Drawing of placed components on a small raster: footprint outlines, the filled first pin, and
// the label segments that appear only from 26 pixels on (2 pixels wide from 125).
#include "components/COMP_ITEM.h"
#include "database/element_insert.h"
#include "foundation/APP_SETTINGS.h"
#include "support/components_packages.h"
#include "support/view_slot_apertures_env.h"
#include "view/ComponentDrawing.h"
#include "view/MonoBitmap.h"
#include "view/RENDER_JOB.h"

#include <gtest/gtest.h>

using namespace components_test;

namespace {

constexpr double k_pixel = 10.0; // database units per pixel
const lRECT k_area(-2000, -2000, 2000, 2000);

class ComponentDrawing : public SlotAperturesEnv {
protected:
    void SetUp() override {
        SlotAperturesEnv::SetUp();
        KRV::g_packages.clear();
        g_app_settings.set(settings_field::pin1_rendering, uint8_t(k_pin1_as_text));
    }
    void TearDown() override {
        KRV::g_component_label_maker = nullptr;
        g_app_settings.set(settings_field::pin1_rendering, uint8_t(k_pin1_as_text));
        KRV::g_packages.clear();
        SlotAperturesEnv::TearDown();
    }

    // A component at the origin on layer 1 whose body is `side` database units square, with
    // pads of 200 units at x = -side/4 and +side/4.
    static void place(double side) {
        clear_database(true, true);
        KRV::g_packages.clear();
        auto package = two_pin_package("P", 1);
        const double s = package->units_scale();
        package->outlines = {square(0, 0, side / 2 / s)};
        package->pins = {{"1", square(-side / 4 / s, 0, 100 / s)},
                         {"2", square(side / 4 / s, 0, 100 / s)}};
        const uint32_t id = add_package(std::move(package));
        EL_PLACE{0, 1, 1}.add_region(KIND_COMPONENT, NO_SLOT);
        auto record = std::make_shared<KRV::ComponentInfo>(id, lPOINT(0, 0));
        record->refDesignator = "U1";
        cursor_insert_item(new COMP_ITEM(record));
    }

    struct Drawn {
        int64_t pixels = 0;
        bool centre = false; // the raster's middle pixel (the origin)
        bool pin1 = false;   // the middle of pin 1
    };
    static Drawn render(double side) {
        // Render jobs take their pixel size in mils.
        RENDER_JOB job(false, &k_area, k_pixel / g_db_units_per_mil, false, nullptr, nullptr, 0,
                       true);
        EXPECT_TRUE(job.ready());
        EXPECT_TRUE(job.render_layer_list({1}));
        MonoBitmap& r = job.raster();
        const int32_t cx = r.width() / 2, cy = r.height() / 2;
        return Drawn{r.count_pixels(), r.get_pixel(cx, cy),
                     r.get_pixel(cx - static_cast<int32_t>(side / 4 / k_pixel), cy)};
    }
};

// The label maker of the tests: the diagonal of the box.
KRV::SEGMENT_LIST diagonal(const CString&, const lRECT& box, int32_t, bool, double) {
    return {END_PTS{{box.xmin, box.ymin}, {box.xmax, box.ymax}}};
}

TEST_F(ComponentDrawing, FootprintsAreOutlinedAndPinOneMayBeFilled) {
    place(2000); // 200 pixels square, pads 20 pixels square
    const Drawn outlined = render(2000);
    EXPECT_FALSE(outlined.centre);
    EXPECT_FALSE(outlined.pin1);
    // Three square outlines: about 4 x 200 + 2 x 4 x 20 pixels.
    EXPECT_NEAR(double(outlined.pixels), 960.0, 960.0 * 0.03);

    g_app_settings.set(settings_field::pin1_rendering, uint8_t(k_pin1_filled));
    const Drawn filled = render(2000);
    EXPECT_TRUE(filled.pin1);
    EXPECT_FALSE(filled.centre);
    EXPECT_NEAR(double(filled.pixels - outlined.pixels), 20.0 * 20 - 80, 60);
}

TEST_F(ComponentDrawing, LabelsNeedTwentySixPixels) {
    KRV::g_component_label_maker = diagonal;
    struct Case {
        double side;   // database units (pixels x 10)
        bool labelled; // the diagonal is drawn
    };
    for (const Case& c : {Case{250, false}, Case{260, true}, Case{1200, true}}) {
        SCOPED_TRACE(c.side);
        KRV::g_component_label_maker = nullptr;
        place(c.side);
        const Drawn bare = render(c.side);
        KRV::g_component_label_maker = diagonal;
        place(c.side);
        const Drawn labelled = render(c.side);
        EXPECT_EQ(labelled.pixels > bare.pixels, c.labelled);
    }
    // From 125 pixels the designator is drawn 2 pixels wide: about twice the thin line.
    auto extra = [&](double side) {
        KRV::g_component_label_maker = nullptr;
        place(side);
        const int64_t bare = render(side).pixels;
        KRV::g_component_label_maker = diagonal;
        place(side);
        return double(render(side).pixels - bare);
    };
    const double thin = extra(1240) / 124, wide = extra(1260) / 126;
    EXPECT_GT(wide, 1.6 * thin);
}

} // namespace
