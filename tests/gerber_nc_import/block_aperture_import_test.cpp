// Block apertures (%ABD<n>*% ... %AB*%) imported into the job: each case flashes blocks and is
// compared with the same image written by hand without blocks (every point placed, every
// aperture transformation and polarity spelled out). The layers must hold the same elements,
// element for element, in the same polarity parts; the rendered images must be equal pixel for
// pixel. Before, "AB" was read "with warnings" (88) and its objects drawn where they stood.

#include "database/DCODE_TABLE.h"
#include "database/ELEMENT_TABLE.h"
#include "database/LAYER_DATA.h"
#include "database/REGION.h"
#include "database/aperture_services.h"
#include "database/element_items.h"
#include "foundation/APP_SETTINGS.h"
#include "foundation/messages.h"
#include "foundation/units.h"
#include "geometry/lPOLY.h"
#include "geometry/lPOLYGROUP.h"
#include "geometry/lPOLYGROUP_CHAIN.h"
#include "gerber_nc_import/IMPORT_OPTIONS.h"
#include "gerber_nc_import/import_dispatch.h"
#include "polyops/DBP_outlines.h"
#include "support/database_test_env.h"
#include "support/foundation_test_folder.h"
#include "support/foundation_units_scope.h"
#include "support/merged_layer_area.h"
#include "support/test_data_guard.h"
#include "view/MonoBitmap.h"
#include "view/RENDER_JOB.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

namespace {

// Inches, 2.4 digits (10000 is an inch). D10 a 0.01 circle, D12 a right triangle with its right
// angle at its origin (legs 0.2 along X, 0.1 along Y: no turn or mirror leaves it as it was),
// D13 a 0.05 circle.
const char* const k_header = "%FSLAX24Y24*%%MOIN*%";
const char* const k_apertures =
    "%ADD10C,0.01*%%AMTRI*4,1,3,0,0,0.2,0,0,0.1,0,0,0*%%ADD12TRI*%%ADD13C,0.05*%";

// D20: a draw from (0, 0) to (0.2, 0), the triangle flashed at (0.2, 0.1) and a region with
// corners (0, 0.2), (0.1, 0.2), (0, 0.3).
const char* const k_block20 = "%ABD20*%D10*X0Y0D02*X2000Y0D01*D12*X2000Y1000D03*"
                              "G36*X0Y2000D02*X1000Y2000D01*X0Y3000D01*X0Y2000D01*G37*%AB*%";
// D26: a quarter arc counter-clockwise from (0.1, 0) to (0, 0.1) about the origin, and a region
// of a straight edge and a quarter arc (a quarter disc about (0, 0.2)).
const char* const k_block26 =
    "%ABD26*%G75*D10*X1000Y0D02*G03X0Y1000I-1000J0D01*G01*"
    "G36*X0Y2000D02*X1000Y2000D01*G03X0Y3000I-1000J0D01*G01*X0Y2000D01*G37*%AB*%";
// D22: a dark 0.05 disc with a clear 0.01 disc in its middle.
const char* const k_block22 = "%ABD22*%%LPD*%D13*X0Y0D03*%LPC*%D10*X0Y0D03*%AB*%";

// The objects of D20 moved by (x, y), in file digits.
std::string block20_at(int x, int y) {
    const auto xy = [](int a, int b) { return "X" + std::to_string(a) + "Y" + std::to_string(b); };
    return "D10*" + xy(x, y) + "D02*" + xy(x + 2000, y) + "D01*D12*" + xy(x + 2000, y + 1000) +
           "D03*G36*" + xy(x, y + 2000) + "D02*" + xy(x + 1000, y + 2000) + "D01*" +
           xy(x, y + 3000) + "D01*" + xy(x, y + 2000) + "D01*G37*";
}

struct BlockCase {
    const char* name;
    std::string image;  // header statements before the apertures
    std::string blocks; // statements with blocks (after the apertures)
    std::string plain;  // the same image without blocks
};

const BlockCase k_cases[] = {
    {"AFlashPlacesTheBlockOriginOnTheFlashPoint", "",
     std::string(k_block20) + "D20*X10000Y10000D03*X30000Y0D03*",
     block20_at(10000, 10000) + block20_at(30000, 0)},
    // A quarter turn about the flash point (1, 1): (x, y) goes to (1 - y, 1 + x); the
    // triangle turns with its flash.
    {"RotationTurnsTheWholeBlock", "", std::string(k_block20) + "%LR90*%D20*X10000Y10000D03*",
     "%LR90*%D10*X10000Y10000D02*X10000Y12000D01*D12*X9000Y12000D03*"
     "G36*X8000Y10000D02*X8000Y11000D01*X7000Y10000D01*X8000Y10000D01*G37*"},
    {"MirrorMirrorsTheWholeBlock", "", std::string(k_block20) + "%LMX*%D20*X10000Y10000D03*",
     "%LMX*%D10*X10000Y10000D02*X8000Y10000D01*D12*X8000Y11000D03*"
     "G36*X10000Y12000D02*X9000Y12000D01*X10000Y13000D01*X10000Y12000D01*G37*"},
    // Scaling doubles every distance from the flash point and every aperture (the draw too).
    {"ScalingScalesTheWholeBlock", "", std::string(k_block20) + "%LS2*%D20*X10000Y10000D03*",
     "%LS2*%D10*X10000Y10000D02*X14000Y10000D01*D12*X14000Y12000D03*"
     "G36*X10000Y14000D02*X12000Y14000D01*X10000Y16000D01*X10000Y14000D01*G37*"},
    // Mirrored first, then turned: (x, y) goes to (1 - y, 1 - x).
    {"MirrorThenRotation", "", std::string(k_block20) + "%LMX*%%LR90*%D20*X10000Y10000D03*",
     "%LMX*%%LR90*%D10*X10000Y10000D02*X10000Y8000D01*D12*X9000Y8000D03*"
     "G36*X8000Y10000D02*X8000Y9000D01*X7000Y10000D01*X8000Y10000D01*G37*"},
    // An object turned inside its block turns again with the block: a half turn in all.
    {"ObjectsKeepTheirOwnTransformation", "",
     "%ABD21*%%LR90*%D12*X2000Y0D03*%LR0*%%AB*%%LR90*%D21*X10000Y10000D03*",
     "%LR180*%D12*X10000Y12000D03*"},
    // Arcs: a mirror turns their direction, a quarter turn keeps it; regions with arc edges
    // follow.
    {"MirrorTurnsAnArcTheOtherWay", "", std::string(k_block26) + "%LMX*%D26*X10000Y10000D03*",
     "%LMX*%G75*D10*X9000Y10000D02*G02X10000Y11000I1000J0D01*G01*"
     "G36*X10000Y12000D02*X9000Y12000D01*G02X10000Y13000I1000J0D01*G01*X10000Y12000D01*G37*"},
    {"RotationTurnsAnArc", "", std::string(k_block26) + "%LR90*%D26*X10000Y10000D03*",
     "%LR90*%G75*D10*X10000Y11000D02*G03X9000Y10000I0J-1000D01*G01*"
     "G36*X8000Y10000D02*X8000Y11000D01*G03X7000Y10000I0J-1000D01*G01*X8000Y10000D01*G37*"},
    // Polarity: under LPD the block's parts keep theirs; under LPC dark becomes clear and
    // clear dark.
    {"DarkFlashKeepsThePolarities", "", std::string(k_block22) + "%LPD*%D22*X10000Y10000D03*",
     "%LPD*%D13*X10000Y10000D03*%LPC*%D10*X10000Y10000D03*%LPD*%"},
    {"ClearFlashExchangesThePolarities", "",
     std::string(k_block22) + "%LPD*%D13*X30000Y0D03*%LPC*%D22*X30000Y0D03*",
     "%LPD*%D13*X30000Y0D03*%LPC*%D13*X30000Y0D03*%LPD*%D10*X30000Y0D03*%LPC*%"},
    // Nested blocks: D23 flashes D20 at its origin and, turned a quarter, at (-0.5, 0); D23 is
    // flashed once as it is and once turned a quarter (the inner quarter then makes a half).
    {"NestedBlocksComposeTheirPlacements", "",
     std::string(k_block20) + "%ABD23*%D20*X0Y0D03*%LR90*%D20*X-5000Y0D03*%LR0*%%AB*%" +
         "D23*X10000Y10000D03*%LR90*%D23*X0Y0D03*",
     block20_at(10000, 10000) +
         "%LR90*%D10*X5000Y10000D02*X5000Y12000D01*D12*X4000Y12000D03*"
         "G36*X3000Y10000D02*X3000Y11000D01*X2000Y10000D01*X3000Y10000D01*G37*"
         "D10*X0Y0D02*X0Y2000D01*D12*X-1000Y2000D03*"
         "G36*X-2000Y0D02*X-2000Y1000D01*X-3000Y0D01*X-2000Y0D01*G37*"
         "%LR180*%D10*X0Y-5000D02*X-2000Y-5000D01*D12*X-2000Y-6000D03*"
         "G36*X0Y-7000D02*X-1000Y-7000D01*X0Y-8000D01*X0Y-7000D01*G37*%LR0*%"},
    // A block opened inside another is defined there; the outer one flashes it.
    {"ABlockDefinedInsideABlock", "",
     "%ABD24*%%ABD25*%D10*X0Y0D02*X1000Y0D01*%AB*%D25*X0Y0D03*X0Y5000D03*%AB*%"
     "D24*X10000Y0D03*",
     "D10*X10000Y0D02*X11000Y0D01*X10000Y5000D02*X11000Y5000D01*"},
    // The image transformations act on the block's result as on any object: the block's
    // origin is the file's (0, 0) wherever the offset and rotation put it.
    {"ImageRotationAndOffsetMoveTheBlock", "%IR90*%%OFA0.5B0.25*%",
     std::string(k_block20) + "%LR90*%D20*X10000Y10000D03*",
     "%LR90*%D10*X10000Y10000D02*X10000Y12000D01*D12*X9000Y12000D03*"
     "G36*X8000Y10000D02*X8000Y11000D01*X7000Y10000D01*X8000Y10000D01*G37*"},
    // Step and repeat of a flash of a block repeats the block.
    {"StepAndRepeatRepeatsTheBlock", "",
     std::string(k_block20) + "%SRX2Y1I1.0J0*%D20*X0Y0D03*%SR*%",
     "%SRX2Y1I1.0J0*%" + block20_at(0, 0) + "%SR*%"},
    // An aperture definition of the block's D code ends the block.
    {"ADefinitionReplacesTheBlock", "", std::string(k_block20) + "%ADD20C,0.05*%D20*X0Y0D03*",
     "D13*X0Y0D03*"},
};

class BlockApertureImport : public DatabaseTestEnv,
                            public ::testing::WithParamInterface<BlockCase> {
protected:
    void SetUp() override {
        DatabaseTestEnv::SetUp();
        units_ = std::make_unique<UnitsScope>(1000, 0);
        saved_settings_ = g_gerber_import_settings;
        g_import_kind = 0;
        g_verbosity = 0;
        start_job();
    }
    void TearDown() override {
        g_gerber_import_settings = saved_settings_;
        keep_reports_out_of_test_data();
        free_cached_outline();
        clear_database(true, false);
        clear_aperture_tables();
        units_.reset();
        DatabaseTestEnv::TearDown();
    }
    static void start_job() {
        clear_database(true, false);
        clear_aperture_tables();
        install_tool_diameters();
        // The outline of a custom pad is cached by its slot across jobs.
        free_cached_outline();
    }

    // Imports the file into layer 1 of an empty job: the layer's elements (outline vertices,
    // arc centres) by polarity part, and the layer rendered.
    struct Imported {
        std::string elements;
        std::vector<uint8_t> pixels;
        int64_t dark = 0;
    };
    Imported import(const std::string& name, const std::string& image, const std::string& body) {
        start_job();
        folder.write(name, std::string(k_header) + image + k_apertures + body + "M02*");
        EXPECT_TRUE(import_gerber_file(folder.file(name).c_str(), 1)) << name;
        Imported out;
        for (SUBLAYER* s = ELEMENT_TABLES[0].layers[1].head; s; s = s->next) {
            out.elements += s->is_scratch() ? "clear part\n" : "dark part\n";
            out.elements += describe(*s);
        }
        const lRECT area(-inches(1.5), -inches(1.5), inches(3.5), inches(2.5));
        RENDER_JOB job(false, &area, 2.0, false, nullptr, nullptr, 0, true);
        EXPECT_TRUE(job.ready());
        EXPECT_TRUE(job.render_layer_list({1}));
        const MonoBitmap& r = job.raster();
        for (int32_t y = 0; r.has_buffer() && y < r.height(); ++y)
            out.pixels.insert(out.pixels.end(), r.row(y), r.row(y) + r.stride());
        out.dark = job.raster().count_pixels();
        return out;
    }
    static int32_t inches(double v) { return int32_t(v * db_units_per(k_unit_inch)); }

    // The elements of a list, one line each in sorted order: kind and outline (every polygon's
    // vertices sorted, arc vertices with their centres); step-and-repeat groups with their
    // copies and steps around their own lists.
    static std::string describe(const LIST_HOLDER& list) {
        std::vector<std::string> lines;
        for (REGION* r = list.first; r; r = r->next) {
            if (r->kind == KIND_SR) {
                const SR_BLOCK* b = r->sr_block();
                lines.push_back("repeat " + std::to_string(b->nx) + " x " + std::to_string(b->ny) +
                                " by " + std::to_string(b->dx) + ", " + std::to_string(b->dy) +
                                " {\n" + describe(*b) + "}");
                continue;
            }
            for (ITEM_LINK* i = r->first_item(); i; i = i->next) {
                std::string line = "kind " + std::to_string(r->kind) + ":";
                const lPOLYGROUP_CHAIN chain = outline_polygons(DBP{r, i});
                for (const lPOLYGROUP* g = chain.head; g; g = g->next)
                    for (const lPOLY* p = g->polygons; p; p = p->next) {
                        std::vector<std::string> vertices;
                        for (int32_t k = 0; k < p->used; k += p->vertex_size(k)) {
                            const lPOINT v = p->vertex_point(k);
                            std::string t = std::to_string(v.x) + " " + std::to_string(v.y);
                            if (p->is_arc_vertex(k))
                                t += " arc " + std::to_string(p->coords[k + 1]) + " " +
                                     std::to_string(p->coords[k + 2]);
                            vertices.push_back(t);
                        }
                        std::sort(vertices.begin(), vertices.end());
                        line += " [";
                        for (const std::string& v : vertices)
                            line += " (" + v + ")";
                        line += " ]";
                    }
                lines.push_back(line);
            }
        }
        std::sort(lines.begin(), lines.end());
        std::string out;
        for (const std::string& l : lines)
            out += l + "\n";
        return out;
    }

    TestFolder folder;
    std::unique_ptr<UnitsScope> units_;
    GERBER_IMPORT_SETTINGS saved_settings_;
};

TEST_P(BlockApertureImport, FlashesDrawTheBlockAsWrittenOut) {
    const BlockCase& c = GetParam();
    const Imported plain = import("plain.gbr", c.image, c.plain);
    const Imported blocks = import("blocks.gbr", c.image, c.blocks);
    ASSERT_NE(plain.dark, 0) << "the written-out image draws nothing";
    EXPECT_EQ(blocks.elements, plain.elements);
    EXPECT_EQ(blocks.dark, plain.dark);
    EXPECT_TRUE(blocks.pixels == plain.pixels) << "the rendered images differ";
}

INSTANTIATE_TEST_SUITE_P(Cases, BlockApertureImport, ::testing::ValuesIn(k_cases),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
