// The component pins a Gerber file gives its flashes and regions (TO.P, TO.C) stay with the
// pads and polygons and are written again by the X2 export, before each flash or region, and
// read back the same. The source lines are cut from KiCad 9's StickHub-F_Cu.gtl (a pin function
// as the third field, two flashes under one pin, a TD that clears everything), with one TO.C of
// a pad without a pin, an oval pad and a region pad added.

#include "database/ELEMENT_TABLE.h"
#include "database/EL_PROP.h"
#include "database/element_items.h"
#include "fine_gerber_import_env.h"
#include "gerber_nc_import/import_dispatch.h"

#include <cmath>
#include <gtest/gtest.h>
#include <map>
#include <string>
#include <vector>

namespace {

const char* const k_source = "%TF.FileFunction,Copper,L1,Top*%\n"
                             "%FSLAX46Y46*%\n"
                             "%MOMM*%\n"
                             "%LPD*%\n"
                             "G01*\n"
                             "%TA.AperFunction,SMDPad,CuDef*%\n"
                             "%ADD10R,0.600000X0.500000*%\n"
                             "%TD*%\n"
                             "%ADD11O,0.600000X0.300000*%\n"
                             "D10*\n"
                             "%TO.P,D4,1,A1*%\n"
                             "%TO.N,GND*%\n"
                             "X150400000Y-96300000D03*\n"
                             "%TO.P,D4,2,A2*%\n"
                             "%TO.N,/U2D+*%\n"
                             "X150400000Y-97200000D03*\n"
                             "%TO.P,J7,MP,MountPin*%\n"
                             "X144275000Y-94950000D03*\n"
                             "X144275000Y-100550000D03*\n"
                             "%TD*%\n"
                             "%TO.C,H1*%\n"
                             "X140000000Y-90000000D03*\n"
                             "%TD*%\n"
                             "X141000000Y-90000000D03*\n"
                             "D11*\n"
                             "%TO.P,R5,2*%\n"
                             "X145000000Y-92000000D03*\n"
                             "%TD*%\n"
                             "%TO.P,U1,5*%\n"
                             "G36*\n"
                             "X142000000Y-90000000D02*\n"
                             "X143000000Y-90000000D01*\n"
                             "X143000000Y-91000000D01*\n"
                             "X142000000Y-90000000D01*\n"
                             "G37*\n"
                             "%TD*%\n"
                             "M02*\n";

// "component/pin" of each pad of the layer by its x in micrometres ("" for a pad without).
std::map<long, std::string> pad_pins(int layer) {
    std::map<long, std::string> out;
    for (int t = 0; t < 2; ++t)
        for (const SUBLAYER* s = ELEMENT_TABLES[t].layers[layer].head; s; s = s->next)
            for (const REGION* r = s->first; r; r = r->next) {
                if (r->kind != KIND_PAD)
                    continue;
                for (const ITEM_LINK* i = r->first_item(); i; i = i->next) {
                    const PAD_ITEM& pad = *static_cast<const PAD_ITEM*>(i);
                    CString name, pin;
                    prop_list_component_name_and_pin(pad.props, name, pin);
                    const long key =
                        std::lround(pad.pos.x / db_units_per(k_unit_mm) * 1000) * 1000 +
                        std::lround(-pad.pos.y / db_units_per(k_unit_mm) * 1000) % 1000;
                    out[key] = name.IsEmpty() && pin.IsEmpty()
                                   ? std::string()
                                   : std::string(name.GetString()) + "/" + pin.GetString();
                }
            }
    return out;
}

// "component/pin" of each polygon of the layer.
std::vector<std::string> polygon_pins(int layer) {
    std::vector<std::string> out;
    for (int t = 0; t < 2; ++t)
        for (const SUBLAYER* s = ELEMENT_TABLES[t].layers[layer].head; s; s = s->next)
            for (const REGION* r = s->first; r; r = r->next) {
                if (r->kind != KIND_POLYGON)
                    continue;
                for (const ITEM_LINK* i = r->first_item(); i; i = i->next) {
                    CString name, pin;
                    prop_list_component_name_and_pin(static_cast<const POLY_ITEM*>(i)->props, name,
                                                     pin);
                    out.push_back(std::string(name.GetString()) + "/" + pin.GetString());
                }
            }
    return out;
}

class X2PadPinsTest : public FineGerberImportEnv {};

TEST_F(X2PadPinsTest, PinsOfTheSourceAreWrittenBeforeTheirFlashesAndReadBack) {
    folder.write("pins.gtl", k_source);
    ASSERT_TRUE(import_gerber_file(folder.file("pins.gtl").c_str(), 1));
    const std::map<long, std::string> read = pad_pins(1);
    // Keys: x in micrometres times 1000 plus the last three digits of -y in micrometres.
    const std::map<long, std::string> expected = {
        {150400000 + 300, "D4/1"},  {150400000 + 200, "D4/2"}, {144275000 + 950, "J7/MP"},
        {144275000 + 550, "J7/MP"}, {140000000 + 0, "H1/"},    {141000000 + 0, ""},
        {145000000 + 0, "R5/2"},
    };
    EXPECT_EQ(read, expected);
    EXPECT_EQ(polygon_pins(1), std::vector<std::string>{"U1/5"});

    const GERBER_EXPORT_RESULT written =
        export_layers(request(EXPORT_X2, {layer_named(1, "out.gtl")}));
    ASSERT_TRUE(written.ok) << g_last_error_text.GetString();
    ASSERT_EQ(written.files.size(), 1u);
    const std::string text = read_whole_file(written.files[0].GetString());
    // Each pin before its flash, deleted after it; the pad without a pin names its component.
    for (const char* in_order :
         {"%TO.P,D4,1*%\r\n", "%TO.P,D4,2*%\r\n", "%TO.P,J7,MP*%\r\n", "%TO.C,H1*%\r\n"}) {
        const size_t at = text.find(in_order);
        EXPECT_NE(at, std::string::npos) << in_order << " not in\n" << text;
        if (at == std::string::npos)
            continue;
        const size_t flash = text.find("D03*", at);
        const size_t deletion = text.find(in_order[4] == 'P' ? "%TD.P*%" : "%TD.C*%", at);
        EXPECT_LT(flash, deletion) << in_order << "\n" << text;
    }
    // The region's pin before its contour, deleted after it.
    const size_t region_pin = text.find("%TO.P,U1,5*%\r\n");
    ASSERT_NE(region_pin, std::string::npos) << text;
    EXPECT_LT(region_pin, text.find("G36*", region_pin)) << text;
    EXPECT_LT(text.find("G37*", region_pin), text.find("%TD.P*%", region_pin)) << text;
    EXPECT_NE(text.find("%TO.P,R5,2*%\r\n"), std::string::npos) << text;
    EXPECT_EQ(count_of(text, "%TO.P,"), 6) << text;
    EXPECT_EQ(count_of(text, "%TO.C,"), 1) << text;

    ASSERT_TRUE(import_gerber_file(written.files[0], 2));
    EXPECT_EQ(pad_pins(2), expected);
    EXPECT_EQ(polygon_pins(2), std::vector<std::string>{"U1/5"});
}

} // namespace
