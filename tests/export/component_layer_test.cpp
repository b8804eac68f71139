// X2 component layers: a job with components on a component layer exported as X2 parses cleanly
// with an independent parser (@tracespace/parser, run once over a committed fixture), renders in
// gerbv, and reads back into the same designators, rotations, packages and pins; component layers
// outside single-layer X2 files are told about once a run; the reader's messages for malformed
// files, a "%TD" without a ComponentMain flash that carries nothing into the next component,
// single-quadrant arcs and hostile numbers.
#include "components/COMP_ITEM.h"
#include "components/ComponentInfo.h"
#include "components/Package.h"
#include "components/PackageStore.h"
#include "database/ELEMENT_TABLE.h"
#include "database/EL_PLACE.h"
#include "database/LYDESC.h"
#include "database/element_insert.h"
#include "database/layer_types.h"
#include "foundation/messages.h"
#include "gerber_nc_import/COMPONENT_LAYER_READER.h"

#include "gerbv_render.h"
#include "support/export_gerber_env.h"

#include <gtest/gtest.h>

#include "support/checkout_paths.h"
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>

namespace {

// An X2 file's text less the lines that change from run to run (creation date, program version).
std::string without_stamps(const std::string& text) {
    // The last line gets a "\n" even if the text had none, so both sides of a comparison must pass
    // through here or already have this form.
    std::istringstream lines(text);
    std::string out, line;
    while (std::getline(lines, line))
        if (line.find("TF.CreationDate") == std::string::npos &&
            line.find("TF.GenerationSoftware") == std::string::npos)
            out += line + "\n";
    return out;
}

namespace fs = std::filesystem;

// One component of the job as the tests compare them.
struct Placed {
    std::string designator, package;
    // Degrees counterclockwise, taken straight from the record's ccwDegrees.
    double rotation;
    bool mirror;
    lPOINT centre;
    // Each pair is the pin's name and its centre after the component's rotation and placement, in
    // the package's pin order.
    std::vector<std::pair<std::string, lPOINT>> pins; // placed pin centres
};

// Walks each sublayer's regions and their items, and rebuilds for every component what a reader of
// the file could know: identity, placement and placed pins. The export and import tests compare
// jobs through this one view.
std::vector<Placed> components_of_layer(int layer) {
    std::vector<Placed> out;
    for (const SUBLAYER* s = ELEMENT_TABLES[0].layers[layer].head; s; s = s->next)
        for (const REGION* r = s->first; r; r = r->next) {
            if (r->kind != KIND_COMPONENT)
                continue;
            for (const ITEM_LINK* i = r->first_item(); i; i = i->next) {
                // The cast holds because a KIND_COMPONENT region carries COMP_ITEM objects, as
                // add_component puts them there.
                const KRV::ComponentInfo& c = *static_cast<const COMP_ITEM*>(i)->component;
                Placed p{c.refDesignator.str(),
                         c.package_name().str(),
                         c.ccwDegrees,
                         c.mirrorX,
                         c.center,
                         {}};
                // The placed footprint is one chain of polygon groups: first the package's outline
                // groups, then one group per pin. A component without a chain is still listed,
                // with no pins.
                const auto chain = c.placed_footprint();
                int k = 0;
                const KRV::Package* package = c.package();
                for (const lPOLYGROUP* g = chain ? chain->head : nullptr; g; g = g->next, ++k) {
                    // The loop header advances both g and k, so this continue keeps k in step with
                    // the chain while outline groups are passed over.
                    if (k < c.footprint_outline_groups() || !package)
                        continue;
                    // The middle of the bounding box is the pin's centre only for shapes symmetric
                    // about it, such as the square pins of add_package. It stays so at any
                    // rotation, including the 30 degrees of one component.
                    const lRECT b = g->outline()->box;
                    const size_t pin = size_t(k - c.footprint_outline_groups());
                    // A chain with more groups than the package has pins must not index past the
                    // end of the pin list.
                    if (pin < package->pins.size())
                        p.pins.push_back({package->pins[pin].name.str(),
                                          lPOINT((b.xmin + b.xmax) / 2, (b.ymin + b.ymax) / 2)});
                }
                out.push_back(std::move(p));
            }
        }
    // Sorted by designator so that two layers can be compared index by index, whatever order their
    // regions and items were inserted in.
    std::sort(out.begin(), out.end(),
              [](const Placed& a, const Placed& b) { return a.designator < b.designator; });
    return out;
}

// Builds small component jobs on top of the export environment, writes them as X2 and reads files
// back. The package store and the layer descriptions are global, so SetUp and TearDown keep one
// test's contents from reaching the next.
class ComponentLayerTest : public GerberExportEnv {
protected:
    void SetUp() override {
        GerberExportEnv::SetUp();
        // Package numbers are positions in this store. Emptying it makes the first package added
        // number 0, which a test below relies on when it passes 0 directly.
        KRV::g_packages.clear();
    }
    void TearDown() override {
        KRV::g_packages.clear();
        // Only layers 2 and 5 are reset here; a test that describes another layer has to restore
        // it itself.
        layer_desc(2) = LYDESC();
        layer_desc(5) = LYDESC();
        GerberExportEnv::TearDown();
    }

    // A package in mils: a body with one rounded corner and square pins at the given points.
    uint32_t add_package(const char* name, std::vector<std::pair<double, double>> pins) {
        auto p = std::make_unique<KRV::Package>();
        p->name = name;
        p->units = 1; // mil
        // A centre point stands between the two ends of its arc: from (60, 30) counterclockwise
        // around (50, 30) to (50, 40), a radius of 10 mils. The other points are joined by
        // straight edges, and the last joins the first.
        p->outlines.push_back({{{KRV::k_point_vertex, -60, -40},
                                {KRV::k_point_vertex, 60, -40},
                                {KRV::k_point_vertex, 60, 30},
                                {KRV::k_point_centre_ccw, 50, 30},
                                {KRV::k_point_vertex, 50, 40},
                                {KRV::k_point_vertex, -60, 40}}});
        int n = 1;
        for (auto [x, y] : pins) {
            KRV::PackagePin pin;
            // Pins are named "1", "2", "3" in the order given, so the order of the points decides
            // which pin a test finds at which place.
            pin.name = std::to_string(n++).c_str();
            // A square of 10 mils a side with the given point at its middle, so the centre of its
            // box is that point.
            pin.outline.points = {{KRV::k_point_vertex, x - 5, y - 5},
                                  {KRV::k_point_vertex, x + 5, y - 5},
                                  {KRV::k_point_vertex, x + 5, y + 5},
                                  {KRV::k_point_vertex, x - 5, y + 5}};
            p->pins.push_back(pin);
        }
        // The store takes ownership, and the number returned is the new package's position, valid
        // until the store is cleared.
        KRV::g_packages.packages.push_back(std::move(p));
        return uint32_t(KRV::g_packages.size() - 1);
    }
    void add_component(int layer, uint32_t package, const char* designator, lPOINT centre,
                       double rotation, bool mirror) {
        // The region has to be opened first: the insertion below is given only the item and puts
        // it where this call left the cursor.
        EL_PLACE{0, layer, 1}.add_region(KIND_COMPONENT, NO_SLOT);
        auto record = std::make_shared<KRV::ComponentInfo>(package, centre);
        record->refDesignator = designator;
        record->ccwDegrees = rotation;
        record->mirrorX = mirror;
        cursor_insert_item(new COMP_ITEM(std::move(record)));
        ELEMENT_TABLES[0].raise_highest(layer);
    }
    // Four components from two packages, at 0, 90, 30 and 180 degrees, so a round trip shows both
    // the sharing of packages and the handling of rotations. The type decides whether the exporter
    // sees a component layer at all, so it is set before anything is written.
    void build_component_job(int layer, int type) {
        layer_desc(layer).type = uint8_t(type);
        layer_desc(layer).name = "components";
        const uint32_t two = add_package("R0805", {{-40, 0}, {40, 0}});
        // The comma here and the percent sign in "Q%1" are deliberate: both are part of Gerber's
        // own syntax and must be escaped inside attribute values.
        const uint32_t three = add_package("SOT,23", {{-40, -20}, {40, -20}, {0, 30}});
        add_component(layer, two, "R1", at(1, 1), 0, false);
        add_component(layer, two, "R2", at(2, 1), 90, false);
        add_component(layer, three, "Q%1", at(1, 2), 30, false);
        add_component(layer, three, "Q2", at(2.5, 2.5), 180, false);
    }
    // Returns the path of the first file written, or an empty string if there is none. A failed
    // export is reported but does not stop the caller, which therefore checks the path before
    // reading.
    std::string write_x2(int layer, const char* name, bool metric = true) {
        GERBER_EXPORT_REQUEST r =
            request(EXPORT_X2, {layer_named(layer, name, layer_desc(layer).type)});
        r.settings.metric_data = metric;
        const GERBER_EXPORT_RESULT result = export_layers(r);
        EXPECT_TRUE(result.ok) << g_last_error_text.GetString();
        return result.files.empty() ? std::string() : result.files[0].str();
    }
    std::string write_file(const std::string& name, const std::string& text) {
        const std::string path = folder.file(name);
        // The temporary stream is destroyed at the end of this statement, so the file is flushed
        // and closed before its path is handed on. Binary mode keeps the line ends exactly as
        // given.
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }
};

TEST_F(ComponentLayerTest, X2ComponentLayerParsesRendersAndReadsBackTheSameComponents) {
    build_component_job(2, k_lt_cmu);
    const auto source = components_of_layer(2);
    ASSERT_EQ(source.size(), 4u);
    const std::string path = write_x2(2, "components");
    ASSERT_FALSE(path.empty());
    const std::string text = folder.read("components.gbr");
    EXPECT_NE(text.find("%TF.FileFunction,Component,"), std::string::npos) << text;
    EXPECT_NE(text.find("%TO.C,Q\\u00251*%"), std::string::npos) << "values are escaped";
    EXPECT_NE(text.find("%TO.CFtp,SOT\\u002C23*%"), std::string::npos);
    EXPECT_NE(text.find("%TO.CRot,90.000*%"), std::string::npos);
    // The body's rounded corner needs an arc, and arcs are written in multi-quadrant mode only,
    // with signed centre offsets.
    EXPECT_NE(text.find("G75*"), std::string::npos);
    EXPECT_EQ(text.find("G74*"), std::string::npos);

    // An independent parser read every statement of this output once: the output, less its
    // generation and date stamps, is the committed fixture that
    // scripts/check_component_layer_fixture.sh gave to @tracespace/parser, whose summary is
    // committed beside it. QUILLON_WRITE_FIXTURES=1 writes the fixture anew (then run the script).
    const std::string fixture =
        std::string(QUILLON_SOURCE_DIR) + "/tests/export/data/components_x2.gbr";
    const std::string stable = without_stamps(text);
    // With the variable set, the comparison below reads back what was just written and passes by
    // construction; only a run without it tests the output.
    if (std::getenv("QUILLON_WRITE_FIXTURES"))
        std::ofstream(fixture, std::ios::binary) << stable;
    std::ifstream committed(fixture, std::ios::binary);
    ASSERT_TRUE(committed.good()) << fixture;
    EXPECT_EQ(stable, std::string(std::istreambuf_iterator<char>(committed), {}))
        << "the output changed: write the fixture anew and check it with the script";
    std::ifstream summary_file(std::string(QUILLON_SOURCE_DIR) +
                               "/tests/export/data/components_x2.tracespace.json");
    const std::string summary{std::istreambuf_iterator<char>(summary_file), {}};
    EXPECT_NE(summary.find("\"done\":true"), std::string::npos) << summary;
    EXPECT_NE(summary.find("\"unplaced\":[]"), std::string::npos) << summary;
    // One flash per component centre makes 4, the two R0805 add 2 pins each and the two SOT,23 add
    // 3 each: 14. The comma in the searched text keeps 140 from matching.
    EXPECT_NE(summary.find("\"flashes\":14,"), std::string::npos) << summary; // 4 + 2 + 2 + 3 + 3

    // gerbv draws it: the bodies, centres and pins are dark somewhere.
    const RENDERED_IMAGE image =
        render_with_gerbv(path, folder.file("components.png"), 200, 4, 4, 0, 0);
    ASSERT_FALSE(image.dark.empty());
    EXPECT_GT(image.dark_count(), 100);

    // Read back into another layer of a job without packages: the same components, their
    // packages made again from the file, within one unit of the format.
    KRV::g_packages.clear();
    // An empty text means success. With the store just cleared, the packages compared below can
    // come only from the file.
    const CString error = read_component_layer_file(path.c_str(), 5);
    ASSERT_TRUE(error.IsEmpty()) << error.GetString();
    const auto back = components_of_layer(5);
    ASSERT_EQ(back.size(), source.size());
    const int unit = 2; // 6 decimals of a millimetre, database units of 1e-5 inch
    for (size_t k = 0; k < source.size(); ++k) {
        SCOPED_TRACE(source[k].designator);
        EXPECT_EQ(back[k].designator, source[k].designator);
        EXPECT_EQ(back[k].package, source[k].package);
        // The rotation is written with three decimals, as in "90.000", hence a tolerance of one
        // thousandth of a degree.
        EXPECT_NEAR(back[k].rotation, source[k].rotation, 1e-3);
        EXPECT_NEAR(back[k].centre.x, source[k].centre.x, unit);
        EXPECT_NEAR(back[k].centre.y, source[k].centre.y, unit);
        // Checked before the loop, because the loop indexes both pin lists with the source's
        // count.
        ASSERT_EQ(back[k].pins.size(), source[k].pins.size());
        for (size_t p = 0; p < source[k].pins.size(); ++p) {
            EXPECT_EQ(back[k].pins[p].first, source[k].pins[p].first);
            EXPECT_NEAR(back[k].pins[p].second.x, source[k].pins[p].second.x, unit);
            EXPECT_NEAR(back[k].pins[p].second.y, source[k].pins[p].second.y, unit);
        }
    }
    // Four components name two packages, so the reader must reuse a package it has already made
    // under the same name.
    EXPECT_EQ(KRV::g_packages.size(), 2u) << "one package per name";
}

TEST_F(ComponentLayerTest, ComponentsOutsideASingleLayerX2FileAreToldAboutOnce) {
    build_component_job(2, k_lt_cmu);
    layer_desc(5).type = k_lt_cml;
    layer_desc(5).name = "bottom";
    // Package 0 is the R0805 that build_component_job added first.
    add_component(5, 0, "R9", at(3, 3), 0, true);
    // Counts every matching text shown since the test began, so each run is judged by the
    // difference from the count before it.
    const auto told = [this] {
        int n = 0;
        for (const std::string& text : box_texts())
            n += text.find("holds components") != std::string::npos ? 1 : 0;
        return n;
    };
    int before = 0;
    // RS-274X cannot carry components, and an X2 file combining two layers does not either, so
    // both runs have to give the message.
    for (EXPORT_KIND kind : {EXPORT_RS274X, EXPORT_X2}) {
        SCOPED_TRACE(kind);
        GERBER_EXPORT_REQUEST r =
            request(kind, {layer_named(2, "c", k_lt_cmu), layer_named(5, "c", k_lt_cml)});
        // A file name on the request itself puts both layers into this one file.
        r.name = "combined.gbr";
        EXPECT_TRUE(export_layers(r).ok) << g_last_error_text.GetString();
        EXPECT_EQ(told() - before, 1) << "once a run, for two component layers";
        before = told();
    }
}

// X2 copper: a pad on a placed component's pin carries the pin as an object attribute, deleted
// after its flash; a pad on no pin carries none, and RS-274X has no attributes.
TEST_F(ComponentLayerTest, PadsOnComponentPinsCarryThePinInX2) {
    build_component_job(2, k_lt_cmu);
    layer_desc(1).type = k_lt_cpu;
    layer_desc(1).name = "top";
    const int d10 = define(10, k_shape_circle, 0.02);
    // R1 stands at (1, 1) unturned and its pin 1 lies 40 mils to the left: 1 - 0.04 = 0.96.
    add_pad(1, 1, d10, at(0.96, 1));  // R1 pin 1
    // Turned 90 degrees counterclockwise, R2's pin 2 moves from (40, 0) to (0, 40) mils, so from
    // the centre (2, 1) it lands on (2, 1.04).
    add_pad(1, 1, d10, at(2, 1.04));  // R2 (turned 90 degrees) pin 2
    add_pad(1, 1, d10, at(3.5, 3.5)); // on no pin
    const std::string path = write_x2(1, "top");
    ASSERT_FALSE(path.empty());
    const std::string text = folder.read("top.gbr");
    // Gives the text from the attribute up to a flash directly followed by the attribute's
    // deletion, or an empty string if either is missing. Since a match begins with the attribute,
    // it is never empty.
    const auto flash_after = [&](const std::string& attribute) {
        const size_t at_attribute = text.find(attribute);
        if (at_attribute == std::string::npos)
            return std::string();
        const size_t end = text.find("D03*\r\n%TD.P*%", at_attribute);
        return end == std::string::npos ? std::string()
                                        : text.substr(at_attribute, end - at_attribute);
    };
    EXPECT_FALSE(flash_after("%TO.P,R1,1*%").empty()) << text;
    EXPECT_FALSE(flash_after("%TO.P,R2,2*%").empty()) << text;
    // Counting all pin attributes shows that the third pad, which lies on no pin, was given none.
    size_t count = 0;
    for (size_t at = text.find("%TO.P,"); at != std::string::npos; at = text.find("%TO.P,", at + 1))
        ++count;
    EXPECT_EQ(count, 2u) << text;

    GERBER_EXPORT_REQUEST r = request(EXPORT_RS274X, {layer_named(1, "top.art", k_lt_cpu)});
    ASSERT_TRUE(export_layers(r).ok);
    EXPECT_EQ(folder.read("top.art").find("TO."), std::string::npos);
    // TearDown resets only layers 2 and 5, so layer 1 goes back to its default here.
    layer_desc(1) = LYDESC();
}

// The pointers are not owned: texts and messages must outlive the tests, which the namespace-level
// strings below do. The name also serves as file name and test name, so it keeps to letters,
// digits and underscores.
struct MalformedCase {
    const char* name;
    const char* text;
    const char* message; // the start of the error text
    // True if the message is followed by the path and a line number, false if it stands without
    // them.
    bool line_form;
};

class ComponentLayerMalformed : public ComponentLayerTest,
                                public ::testing::WithParamInterface<MalformedCase> {};

// Four integer and six decimal digits in millimetres: X1000000 is 1 mm.
const char* const k_header = "%FSLAX46Y46*%\n%MOMM*%\n%TF.FileFunction,Component,L1,Top*%\n";
// D10 marks component centres, D11 draws body outlines and D12 flashes pins; the cases below rely
// on these numbers. The closing %TD*% drops the aperture attributes, so an aperture defined later
// does not inherit them.
const char* const k_apertures = "%TA.AperFunction,ComponentMain*%\n%ADD10C,0.3*%\n"
                                "%TA.AperFunction,ComponentOutline,Body*%\n%ADD11C,0.1*%\n"
                                "%TA.AperFunction,ComponentPin*%\n%ADD12C,0.3*%\n%TD*%\n";

TEST_P(ComponentLayerMalformed, GivesItsMessage) {
    const MalformedCase& c = GetParam();
    std::string text = c.text;
    const std::string path = write_file(std::string(c.name) + ".gbr", text);
    const std::string error = read_component_layer_file(path.c_str(), 5).str();
    // rfind with position 0 matches only at the very start, so this tests a prefix and leaves room
    // for what follows the message.
    EXPECT_EQ(error.rfind(c.message, 0), 0u) << error;
    if (c.line_form)
        EXPECT_NE(error.find("\n" + path + "\nLine "), std::string::npos) << error;
}

std::string with_body(const char* body) {
    return std::string(k_header) + k_apertures + body;
}

const std::string k_no_fs = "%MOMM*%\n%TA.AperFunction,ComponentMain*%\n";
// A format is present but has no decimals, and it gives the same message as none at all.
const std::string k_narrow_fs = "%FSLAX20Y20*%\n%MOMM*%\n%TA.AperFunction,ComponentMain*%\n";
const std::string k_no_mo = "%FSLAX46Y46*%\n%TA.AperFunction,ComponentMain*%\n";
// The layer number is there but the side, "Top" or "Bot", is missing.
const std::string k_bad_ff = "%FSLAX46Y46*%\n%MOMM*%\n%TF.FileFunction,Component,L1*%\n";
const std::string k_bad_function = with_body("%TA.AperFunction,Conductor*%\n");
// Gerber apertures are numbered from 10 up; lower D codes are reserved for operations.
const std::string k_bad_add = with_body("%ADD9C,0.1*%\n");
const std::string k_bad_d = with_body("D9*\n");
const std::string k_bad_to = with_body("%TO.C*%\n");
const std::string k_no_pin_name = with_body("%TO.C,R1*%\n%TO.P,R1*%\n");
// The pin names R2 while R1 is the component being read.
const std::string k_other_designator = with_body("%TO.C,R1*%\n%TO.P,R2,1*%\n");
const std::string k_bad_draw = with_body("D11*\nX1Y2Z3D01*\n");
const std::string k_undefined = with_body("D20*\nX1Y2D03*\n");
// A pin aperture may flash but not draw: the move with D02 passes and the D01 fails.
const std::string k_pin_draw = with_body("D12*\nX1Y2D02*\nX3Y4D01*\n");
// The reverse of the case before: an outline aperture may draw but not flash.
const std::string k_outline_flash = with_body("D11*\nX1Y2D03*\n");
const std::string k_bad_d_value = with_body("D10*\nX1Y2D07*\n");
// One %TO.P names a single pin, but three pins are flashed before the component ends, so names and
// flashes do not pair up.
const std::string k_missing_pins =
    with_body("%TO.C,R1*%\n%TO.CFtp,R0805*%\nD10*\nX0Y0D03*\nD11*\nX0Y0D02*\nX1000Y0D01*\n"
              "X1000Y1000D01*\nD12*\n%TO.P,R1,1*%\nX0Y0D03*\nX10Y0D03*\nX20Y0D03*\n%TD*%\n");
// No attribute names a package, and the outline is a single segment.
const std::string k_no_package =
    with_body("%TO.C,R1*%\nD10*\nX0Y0D03*\nD11*\nX0Y0D02*\nX1000Y0D01*\n%TD*%\n");
const std::string k_huge_coordinate = with_body("D10*\nX99999999999Y0D03*\n");
// The number fits in 32 bits, so it gets past the parsing that stops the case above. With one
// decimal it means 200,000,000 mm, and it is the conversion to database units that has to refuse
// it.
const std::string k_far_coordinate = "%FSLAX41Y41*%\n%MOMM*%\n" + std::string(k_apertures) +
                                     "%TO.C,R1*%\nD10*\nX2000000000Y0D03*\n%TD*%\n";
// The C library's number parsing accepts "nan" as a value, so a successful conversion alone is no
// proof of a usable rotation.
const std::string k_bad_rotation = with_body("%TO.CRot,nan*%\n");
// G04 is a comment, which the reader could otherwise ignore, so only the line's length can cause
// the error.
const std::string k_long_line = with_body("") + "G04 " + std::string(70000, 'x') + "*\n";

INSTANTIATE_TEST_SUITE_P(
    Messages, ComponentLayerMalformed,
    ::testing::Values(
        MalformedCase{"no_format", k_no_fs.c_str(), "Missing FSLA", false},
        MalformedCase{"no_decimals", k_narrow_fs.c_str(), "Missing FSLA", false},
        MalformedCase{"no_units", k_no_mo.c_str(), "Missing MO", false},
        MalformedCase{"file_function", k_bad_ff.c_str(), "Incorrect FileFunction", true},
        MalformedCase{"aperture_function", k_bad_function.c_str(), "Invalid AperFunction", true},
        MalformedCase{"small_add", k_bad_add.c_str(), "Invalid ADD", true},
        MalformedCase{"small_dcode", k_bad_d.c_str(), "Invalid D Code", true},
        MalformedCase{"short_to", k_bad_to.c_str(), "Incorrect TO statement", true},
        MalformedCase{"no_pin_name", k_no_pin_name.c_str(), "Missing pin name", true},
        MalformedCase{"other_designator", k_other_designator.c_str(),
                      "Reference designator does not match", true},
        MalformedCase{"bad_draw", k_bad_draw.c_str(), "Invalid draw command", true},
        MalformedCase{"undefined_dcode", k_undefined.c_str(), "Undefined D Code: 20", false},
        MalformedCase{"pin_draw", k_pin_draw.c_str(), "Drawing with non-outline D Code", true},
        MalformedCase{"outline_flash", k_outline_flash.c_str(), "Invalid flash: X1Y2D03", false},
        MalformedCase{"d_value", k_bad_d_value.c_str(), "Invalid D value: X1Y2D07", false},
        MalformedCase{"missing_pin_names", k_missing_pins.c_str(), "Missing pin names", true},
        MalformedCase{"no_package", k_no_package.c_str(), "Can't create package", false},
        MalformedCase{"huge_number", k_huge_coordinate.c_str(), "Invalid draw command", true},
        MalformedCase{"far_away", k_far_coordinate.c_str(), "Coordinates out of range", true},
        MalformedCase{"nan_rotation", k_bad_rotation.c_str(), "Invalid rotation", true},
        MalformedCase{"long_line", k_long_line.c_str(), "Line too long", true}),
    [](const ::testing::TestParamInfo<MalformedCase>& info) { return info.param.name; });

TEST_F(ComponentLayerTest, AMissingFileIsNamed) {
    const std::string path = folder.file("absent.gbr");
    // The file never opened, so the message has the path but no line number.
    EXPECT_EQ(read_component_layer_file(path.c_str(), 5).str(), "Can't read " + path);
}

// A component ended without its ComponentMain flash leaves nothing behind for the next one.
TEST_F(ComponentLayerTest, EveryTDClearsTheComponentBeingRead) {
    // GHOST gets a package name, an outline and a pin, but no D10 flash before its %TD*%. R1
    // follows with a flash and an outline of its own and no pins, so anything of GHOST's found in
    // R1 was carried over.
    const std::string path = write_file(
        "carry.gbr",
        with_body("%TO.C,GHOST*%\n%TO.CFtp,GHOSTPKG*%\nD11*\nX0Y0D02*\nX5000000Y0D01*\n"
                  "X5000000Y5000000D01*\nD12*\n%TO.P,GHOST,9*%\nX1000Y1000D03*\n%TD*%\n"
                  "%TO.C,R1*%\n%TO.CFtp,R0805*%\nD10*\nX1000000Y1000000D03*\nD11*\n"
                  "X0Y0D02*\nX2000000Y0D01*\nX2000000Y1000000D01*\nX0Y0D01*\n%TD*%\nM02*\n"));
    ASSERT_TRUE(read_component_layer_file(path.c_str(), 5).IsEmpty());
    const auto back = components_of_layer(5);
    ASSERT_EQ(back.size(), 1u);
    EXPECT_EQ(back[0].designator, "R1");
    EXPECT_EQ(back[0].package, "R0805");
    EXPECT_TRUE(back[0].pins.empty()) << "the ghost's pin stayed with the ghost";
    const KRV::Package* p = KRV::g_packages.find(uint32_t(KRV::g_packages.find_by_name("R0805")));
    ASSERT_NE(p, nullptr);
    ASSERT_EQ(p->outlines.size(), 1u);
    // The D02 start and the three D01 ends make four points, the closing point included. GHOST's
    // three would raise the count.
    EXPECT_EQ(p->outlines[0].points.size(), 4u) << "only R1's own outline";
}

// Single-quadrant offsets are unsigned: the arc's ends give their signs; the file function's
// "Bot" places the components mirrored.
TEST_F(ComponentLayerTest, SingleQuadrantArcsFindTheirCentresAndBotMirrors) {
    const std::string path = write_file(
        "quadrant.gbr",
        "%FSLAX46Y46*%\n%MOMM*%\n%TF.FileFunction,Component,L2,Bot*%\n" + std::string(k_apertures) +
            "G74*\n%TO.C,U1*%\n%TO.CPgn,QUAD*%\nD10*\nX0Y0D03*\nD11*\nX1000000Y0D02*\nG03*\n"
            "X0Y1000000I1000000J0D01*\nG01*\nX0Y0D01*\nX1000000Y0D01*\n%TD*%\n");
    ASSERT_TRUE(read_component_layer_file(path.c_str(), 5).IsEmpty());
    const KRV::Package* p = KRV::g_packages.find(uint32_t(KRV::g_packages.find_by_name("QUAD")));
    ASSERT_NE(p, nullptr);
    const auto& points = p->outlines[0].points;
    ASSERT_GE(points.size(), 3u);
    // Point 0 is the arc's start, point 1 its centre and point 2 its end, the same layout
    // add_package uses. The component's own centre is at the origin, so the arc's centre stays (0,
    // 0) within the package.
    EXPECT_NE(points[1].kind, KRV::k_point_vertex);
    EXPECT_NEAR(points[1].x, 0, 1e-9);
    EXPECT_NEAR(points[1].y, 0, 1e-9);
    const auto back = components_of_layer(5);
    ASSERT_EQ(back.size(), 1u);
    EXPECT_TRUE(back[0].mirror);
}

} // namespace
