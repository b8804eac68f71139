// HP-GL plots through the translator to RS-274X and the Gerber import: pens and widths as
// apertures, absolute and relative moves, PE polyline-encoded coordinates, arcs and circles as
// chords, scaling; faults (SC with equal bounds, a CT deviation beyond the diameter, bad
// numbers) named with line and column and leaving nothing in the job.
#include "database/ELEMENT_TABLE.h"
#include "database/REGION.h"
#include "database/element_items.h"
#include "database/layer_sets.h"
#include "importers/hpgl_translate.h"
#include "support/foundation_test_folder.h"
#include "support/netlist_job_env.h"

#include <gtest/gtest.h>

#include <string>

namespace {

int count(const std::string& text, const std::string& what) {
    int n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

TEST(HpglTranslate, MovesPensAndWidths) {
    std::string gerber;
    ASSERT_TRUE(Farrow::translate_hpgl("IN;SP1;PW0.5,1;PU0,0;PD400,0,400,400;SP2;PR;PD-400,0;",
                                       gerber, nullptr));
    EXPECT_NE(gerber.find("%ADD10C,0.5000*%"), std::string::npos) << gerber;
    EXPECT_NE(gerber.find("%ADD11C,0.3000*%"), std::string::npos) << gerber;
    // 400 plotter units are 10 mm.
    EXPECT_NE(gerber.find("X10000000Y0D01*"), std::string::npos) << gerber;
    EXPECT_NE(gerber.find("X10000000Y10000000D01*"), std::string::npos);
    EXPECT_NE(gerber.find("X0Y10000000D01*"), std::string::npos) << "relative move";
    EXPECT_EQ(count(gerber, "D01*"), 3);
}

TEST(HpglTranslate, PolylineEncodedCoordinates) {
    // 8-bit PE: "<" pen up, then the pair (0, 0); then (+400, 0) and (0, +400) relative.
    // 400 is 800 after the sign bit: 800 = 32 + 12 * 64 -> digits 32 (non-terminating, 95) and
    // 12 (terminating, 203).
    std::string plot = "IN;PE<";
    plot += char(191);
    plot += char(191);
    plot += char(95);
    plot += char(203);
    plot += char(191);
    plot += char(191);
    plot += char(95);
    plot += char(203);
    plot += ";";
    std::string gerber;
    CString error;
    ASSERT_TRUE(Farrow::translate_hpgl(plot, gerber, &error)) << error.str();
    EXPECT_NE(gerber.find("X0Y0D02*"), std::string::npos) << gerber;
    EXPECT_NE(gerber.find("X10000000Y0D01*"), std::string::npos) << gerber;
    EXPECT_NE(gerber.find("X10000000Y10000000D01*"), std::string::npos) << gerber;
}

TEST(HpglTranslate, InstructionsNotDrawnAreNamed) {
    std::string gerber;
    CString not_drawn;
    ASSERT_TRUE(Farrow::translate_hpgl("IN;PU0,0;LBtext\x03;RA100,100;PD10,0;", gerber, nullptr,
                                       &not_drawn));
    EXPECT_EQ(not_drawn.str(), "LB RA");
    EXPECT_EQ(count(gerber, "D01*"), 1);
}

TEST(HpglTranslate, ArcsAndCirclesAreChords) {
    std::string gerber;
    ASSERT_TRUE(Farrow::translate_hpgl("IN;PU400,0;PD;AA0,0,90,10;PU;CI400,30;", gerber, nullptr));
    // A quarter turn in 10-degree chords, a full circle in 30-degree chords.
    EXPECT_EQ(count(gerber, "D01*"), 9 + 12);
}

struct FAULT_CASE {
    const char* plot;
    const char* error;
};

TEST(HpglTranslate, FaultsNameLineAndColumn) {
    const FAULT_CASE cases[] = {
        {"IN;\nSC0,0,0,100;PD10,10;", "line 2, column 1: SC with equal bounds"},
        {"IN;CT1;PU0,0;CI10,25;", "chord deviation 25"},
        {"IN;PA1e999,0;", "line 1, column 4"},
    };
    for (const FAULT_CASE& c : cases) {
        std::string gerber;
        CString error;
        EXPECT_FALSE(Farrow::translate_hpgl(c.plot, gerber, &error)) << c.plot;
        EXPECT_NE(error.str().find(c.error), std::string::npos) << error.str();
    }
}

class HpglImport : public NetlistJobEnv {
protected:
    TestFolder folder;
};

TEST_F(HpglImport, APlotComesInAsTracesAndAFaultyOneLeavesNothing) {
    folder.write("plot.plt", "IN;SP1;PU0,0;PD400,0,400,400,0,400,0,0;PU;");
    ASSERT_TRUE(import_hpgl(folder.file("plot.plt").c_str(), 1)) << g_last_error_text.str();
    int traces = 0;
    for (int table = 0; table < 2; ++table)
        for (SUBLAYER* s = ELEMENT_TABLES[table].layers[1].head; s; s = s->next)
            for (REGION* r = s->first; r; r = r->next)
                for (ITEM_LINK* i = r->first_item(); i; i = i->next)
                    traces += r->kind == KIND_TRACE;
    EXPECT_EQ(traces, 4);
    folder.write("bad.plt", "IN;SC5,5,0,10;PD10,10;");
    EXPECT_FALSE(import_hpgl(folder.file("bad.plt").c_str(), 2));
    EXPECT_NE(g_last_error_text.str().find("SC with equal bounds"), std::string::npos);
    EXPECT_EQ(highest_layer_in_use(), 1);
}

} // namespace
